/*
 * Checks that posted calls and timers run only while the Qt event loop turns, and that a hold
 * delays posts without losing them. Each test builds a core application and an executor, then
 * drives the loop by hand through RunEventsUntil until the expected counts are reached.
 */
#include "platform/QtExecutor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs the event loop until done() holds or the bound has passed.
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Each test runs its own core application around the executor.
class QtExecutorLoop : public testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv, so these members stand before FApp and
    // outlive it. The name takes 16 characters and a terminating zero.
    int FArgc = 1;
    char FName[17] = "qt-executor-test";
    char* FArgv[2] = {FName, nullptr};
    QCoreApplication FApp{FArgc, FArgv};
};

TEST_F(QtExecutorLoop, WorkerPostsAndTimersRunInTheEventLoop) {
    platform::QtExecutor ui;

    int posted = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            ui.Post([&posted] { ++posted; });
    });
    worker.join();
    EXPECT_EQ(posted, 0) << "nothing runs outside the event loop";

    int ticks = 0;
    int once = 0;
    platform::TimerId tick = 0;
    // The callback captures tick by reference because the id is known only once StartTimer
    // returns; the loop is not running yet, so tick is set before the first firing.
    tick = ui.StartTimer(2, true, [&] {
        if (++ticks == 3)
            ui.StopTimer(tick); // a timer may stop itself
    });
    ui.SingleShot(1, [&] { ++once; });
    ui.StopTimer(12345); // unknown: harmless
    ASSERT_TRUE(RunEventsUntil([&] { return posted == 100 && ticks == 3 && once == 1; }));
    RunEventsUntil([] { return false; }, 50ms); // time for a wrong extra firing
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
}

TEST_F(QtExecutorLoop, ReleasingTheHoldRunsWhatWaitedWithoutAnotherPost) {
    platform::QtExecutor ui;

    int posted = 0;
    ui.SetHeld(true);
    ui.Post([&posted] { ++posted; });
    RunEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(posted, 0) << "held";

    ui.SetHeld(false);
    // No further post is made, so lifting the hold must itself get the waiting call run.
    EXPECT_TRUE(RunEventsUntil([&] { return posted == 1; }));
}

} // namespace
