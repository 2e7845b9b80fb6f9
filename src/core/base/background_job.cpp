#include "core/base/background_job.h"

#include <QtDebug>
#include <exception>

namespace tarvo {

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent)
{
}

BackgroundJob::~BackgroundJob()
{
    if (thread_ != nullptr) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool BackgroundJob::start(Work work, std::function<void()> done, QThread::Priority priority)
{
    if (running()) {
        return false;
    }
    cancel_ = false;
    done_ = std::move(done);
    thread_ = QThread::create([this, work = std::move(work)] {
        // An exception must not leave the thread: the work's end is reported without a result.
        try {
            work(&cancel_);
        } catch (const std::exception& error) {
            qWarning().noquote() << "A background job failed:" << error.what();
        }
    });
    // Queued: the end is handled on this object's thread, after the worker has let go. A
    // report that wait() has made already is not made again for a later job.
    const quint64 generation = ++generation_;
    connect(
        thread_, &QThread::finished, this,
        [this, generation] {
            if (generation == generation_) {
                on_thread_finished();
            }
        },
        Qt::QueuedConnection);
    thread_->start(priority);
    return true;
}

void BackgroundJob::wait()
{
    if (thread_ != nullptr) {
        thread_->wait();
        on_thread_finished();
    }
}

void BackgroundJob::on_thread_finished()
{
    if (thread_ == nullptr) {
        return;  // reported already by wait()
    }
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done();
    }
    emit finished();
}

}  // namespace tarvo
