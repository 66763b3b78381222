/*
 * Pins down the rules of ManualExecutor, the queue that stands in for the user interface thread in
 * tests. Closures posted from any thread wait until the test drains the queue, and timers fire
 * only as the test advances a virtual clock, so no test here depends on real timing. Guarded
 * closures are dropped at run time once their owner or generation is gone.
 */
#include "platform/UiExecutor.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::ManualExecutor;

TEST(UiExecutor, PostsFromWorkersRunOnlyWhenDrainedInOrder) {
    ManualExecutor ui;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            ui.Post([&seen, i] { seen.push_back(i); });
    });
    // After the join all three posts are in the queue, so an empty list proves that posting alone
    // runs nothing.
    worker.join();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ui.Drain(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST(UiExecutor, DrainStopsAtLimitForSelfRepostingWork) {
    ManualExecutor ui;
    // The closure refers to itself by reference and queues itself on each run, so the queue never
    // empties and just the limit of 50 ends the drain.
    std::function<void()> again = [&] { ui.Post(again); };
    ui.Post(again);
    EXPECT_EQ(ui.Drain(50), 50u);
}

TEST(UiExecutor, AHeldQueueRunsNothingUntilReleasedThenKeepsItsOrder) {
    ManualExecutor ui;
    std::vector<int> seen;
    ui.Post([&] { seen.push_back(1); });
    ui.SetHeld(true);
    ui.Post([&] { seen.push_back(2); });

    EXPECT_EQ(ui.RunPending(), 0u);
    // The condition stays false, so this has to give up after its 5 ms instead of waiting on the
    // held queue.
    EXPECT_FALSE(ui.RunUntil([] { return false; }, std::chrono::milliseconds(5)));
    EXPECT_EQ(ui.Drain(), 0u);
    EXPECT_TRUE(seen.empty());

    ui.SetHeld(false);
    EXPECT_EQ(ui.Drain(), 2u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(UiExecutor, VirtualClockFiresTimersInTimeOrder) {
    ManualExecutor ui;
    std::vector<std::string> fired;
    const auto tick =
        ui.StartTimer(1000, true, [&] { fired.push_back("tick@" + std::to_string(ui.NowMs())); });
    ui.SingleShot(1500, [&] { fired.push_back("once@" + std::to_string(ui.NowMs())); });
    // Stops 1 ms short of the third tick at 3000, and each closure must see the clock at its own
    // due time, not at 2999.
    ui.AdvanceBy(2999);
    EXPECT_EQ(fired, (std::vector<std::string>{"tick@1000", "once@1500", "tick@2000"}));
    ui.StopTimer(tick);
    ui.AdvanceBy(5000);
    EXPECT_EQ(fired.size(), 3u);
    // The repeating timer was stopped and the single shot left the list when it fired.
    EXPECT_EQ(ui.ActiveTimerCount(), 0u);
}

TEST(UiExecutor, LateClosuresForDeadOwnersOrOldFilesDoNothing) {
    ManualExecutor ui;
    int runs = 0;
    auto token = std::make_unique<platform::LifeToken>();
    ui.Post(token->Guard([&] { ++runs; }));
    token.reset();
    platform::OpenGeneration generation;
    generation.Next();
    ui.Post(generation.Guard([&] { ++runs; }));
    generation.Next(); // another file opened meanwhile
    ui.Post(generation.Guard([&] { runs += 10; }));
    ui.Drain();
    // Either stale closure would add 1, so exactly 10 shows that just the current generation's
    // closure ran.
    EXPECT_EQ(runs, 10);
}

TEST(UiExecutor, TestMainInstallsAFreshExecutor) {
    int runs = 0;
    // Posts through the global executor and drains through the test's accessor, which must both
    // lead to the same queue.
    platform::Ui().Post([&] { ++runs; });
    corvane_test::TestUi().Drain();
    EXPECT_EQ(runs, 1);
}
