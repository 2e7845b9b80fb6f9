// One piece of work on a thread of its own: it runs, reports on the starting thread, can be
// cancelled, and is waited for when the job goes away.

#include "core/base/background_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <memory>

using tarvo::BackgroundJob;

namespace {

// Runs the event loop until the condition holds or a generous time has passed.
bool spin_until(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

// Work that runs until it is told to stop, saying that it started.
BackgroundJob::Work until_cancelled(std::atomic<bool>& started, std::atomic<bool>& saw_cancel)
{
    return [&started, &saw_cancel](std::atomic<bool>* cancel) {
        started = true;
        while (!*cancel) {
            QThread::msleep(1);
        }
        saw_cancel = true;
    };
}

}  // namespace

TEST(BackgroundJob, RunsOffTheStartingThreadAndReportsOnIt)
{
    BackgroundJob job;
    QThread* worker = nullptr;
    QThread* reported_on = nullptr;
    std::optional<int> result;
    int finished = 0;
    QObject::connect(&job, &BackgroundJob::finished, [&finished] { ++finished; });
    ASSERT_TRUE(job.run<int>(
        [&worker](std::atomic<bool>*) {
            worker = QThread::currentThread();
            return 42;
        },
        [&](std::optional<int> value) {
            reported_on = QThread::currentThread();
            result = value;
        }));
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(spin_until([&] { return finished == 1; }));
    EXPECT_FALSE(job.running());
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(reported_on, QThread::currentThread());

    // The job can run again once done.
    ASSERT_TRUE(job.run<int>([](std::atomic<bool>*) { return 7; }, [&](std::optional<int> value) { result = value; }));
    ASSERT_TRUE(spin_until([&] { return finished == 2; }));
    EXPECT_EQ(result, 7);
}

TEST(BackgroundJob, OneWorkAtATimeAndAFailedWorkReportsNoResult)
{
    BackgroundJob job;
    std::atomic<bool> started{false}, saw_cancel{false};
    ASSERT_TRUE(job.start(until_cancelled(started, saw_cancel)));
    EXPECT_FALSE(job.start([](std::atomic<bool>*) {})) << "a second work while one runs";
    job.cancel();
    job.wait();
    EXPECT_TRUE(saw_cancel);
    EXPECT_FALSE(job.running());

    bool reported = false;
    std::optional<int> result = 1;
    ASSERT_TRUE(job.run<int>([](std::atomic<bool>*) -> int { throw std::runtime_error("disk gone"); },
                             [&](std::optional<int> value) {
                                 reported = true;
                                 result = value;
                             }));
    ASSERT_TRUE(spin_until([&] { return reported; }));
    EXPECT_FALSE(result.has_value());
}

TEST(BackgroundJob, CancelledWorkStopsEarlyAndIsStillReported)
{
    BackgroundJob job;
    std::atomic<bool> started{false}, saw_cancel{false};
    bool reported = false;
    ASSERT_TRUE(job.start(until_cancelled(started, saw_cancel), [&reported] { reported = true; }));
    ASSERT_TRUE(spin_until([&] { return started.load(); }));
    job.cancel();
    ASSERT_TRUE(spin_until([&] { return reported; }));
    EXPECT_TRUE(saw_cancel);
    // The next work starts with the flag down.
    std::atomic<bool> flag_at_start{true};
    ASSERT_TRUE(job.start([&flag_at_start](std::atomic<bool>* cancel) { flag_at_start = cancel->load(); }));
    job.wait();
    EXPECT_FALSE(flag_at_start);
}

TEST(BackgroundJob, DestroyedWhileRunningStopsTheWorkWaitsAndReportsNothing)
{
    std::atomic<bool> started{false}, saw_cancel{false};
    bool reported = false;
    auto job = std::make_unique<BackgroundJob>();
    ASSERT_TRUE(job->start(until_cancelled(started, saw_cancel), [&reported] { reported = true; }));
    ASSERT_TRUE(spin_until([&] { return started.load(); }));
    job.reset();
    // The work has ended by the time the job is gone, and its report never comes.
    EXPECT_TRUE(saw_cancel);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}
