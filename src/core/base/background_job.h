#pragma once
// One piece of work on a thread of its own, its end reported on the thread that started it
// (the GUI thread), so that a long copy or check never holds up the window. The work is told
// through a flag when it should stop early; destroying the job stops it and waits for it, so
// that nothing runs on after the window that started it is closed.

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // The work; it looks at the flag now and then and returns early once it is set.
    using Work = std::function<void(std::atomic<bool>* cancel)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    // Asks the work to stop and waits for its thread; `done` is not called then.
    ~BackgroundJob() override;

    // Starts the work unless a work is running (false then). When it has ended, `done` is
    // called on the thread that called start, and `finished` is emitted.
    bool start(Work work, std::function<void()> done = {}, QThread::Priority priority = QThread::LowPriority);
    // The same for a work with a result, handed to `done` (nothing when the work threw).
    template <typename Result>
    bool run(std::function<Result(std::atomic<bool>* cancel)> work, std::function<void(std::optional<Result>)> done,
             QThread::Priority priority = QThread::LowPriority);

    bool running() const { return thread_ != nullptr; }
    // Asks the running work to stop early; its end is still reported.
    void cancel() { cancel_ = true; }
    // Blocks until the running work has ended and its end has been reported.
    void wait();

signals:
    void finished();

private:
    void on_thread_finished();

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::function<void()> done_;
    quint64 generation_ = 0;
};

template <typename Result>
bool BackgroundJob::run(std::function<Result(std::atomic<bool>*)> work, std::function<void(std::optional<Result>)> done,
                        QThread::Priority priority)
{
    auto result = std::make_shared<std::optional<Result>>();
    return start([result, work = std::move(work)](std::atomic<bool>* cancel) { *result = work(cancel); },
                 [result, done = std::move(done)] {
                     if (done) {
                         done(std::move(*result));
                     }
                 },
                 priority);
}

}  // namespace tarvo
