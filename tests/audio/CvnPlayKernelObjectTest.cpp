/*
 * Drives the base play engine through opening, playing, pausing, stopping and closing, and checks
 * the state it reports. Its timer raises OnStreamMoved as a heartbeat, and the tests move time on
 * through TestUi().AdvanceBy. The active timer count belongs to that shared environment, so the
 * exact counts hold only if engines of earlier tests have released their timers.
 */
#include "audio/CvnPlayKernelObject.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using corvane_test::TestUi;

namespace {

// Both handlers capture this object's address, so it must stay in place while the engine can raise
// events.
struct Counter {
    int beats = 0;
    int completions = 0;
    void Attach(TCvnPlayKernelObject& engine) {
        engine.OnStreamMoved = [this, &engine](TCvnPlayKernelObject* sender) {
            EXPECT_EQ(sender, &engine);
            ++beats;
        };
        engine.OnPlayComplete = [this](TCvnPlayKernelObject*) { ++completions; };
    }
};

} // namespace

TEST(CvnPlayKernelObject, DoNothingEngineHasItsDefaultsAndAcceptsEveryOperation) {
    TCvnPlayKernelObject engine(nullptr);
    EXPECT_EQ(engine.PlayType(), TCvnPlayKernelType::mpkNone);
    EXPECT_EQ(engine.MaxVolume(), 99);
    EXPECT_EQ(engine.MinVolume(), 0);
    EXPECT_EQ(engine.MaxBalance(), 100);
    EXPECT_EQ(engine.MinBalance(), 0);
    EXPECT_EQ(engine.AudioInterval(), 1000);
    EXPECT_EQ(engine.SegmentLength(), 100);
    EXPECT_EQ(engine.PlayTickCount(), 0u);
    EXPECT_FALSE(engine.Opened());
    EXPECT_FALSE(engine.Playing());
    engine.SetFileName("/music/a.wpl");
    engine.Open();
    engine.Play();
    engine.SetVolume(50);
    engine.SetBalance(10);
    engine.SetAudioPosition(1234);
    engine.StepForward();
    engine.StepBackward();
    EXPECT_TRUE(engine.Opened());
    EXPECT_TRUE(engine.Playing());
    EXPECT_TRUE(engine.TimerRunning());
    EXPECT_NE(engine.PlayTickCount(), 0u);
    // The calls above asked for 50, 10 and 1234, yet the getters still read 0: this engine accepts
    // such values without keeping them.
    EXPECT_EQ(engine.Volume(), 0);
    EXPECT_EQ(engine.Balance(), 0);
    EXPECT_EQ(engine.AudioLength(), 0);
    EXPECT_EQ(engine.AudioPosition(), 0);
    EXPECT_EQ(engine.FileName(), "/music/a.wpl");
}

TEST(CvnPlayKernelObject, HeartbeatRunsFromPlayUntilStopAlsoWhilePaused) {
    TCvnPlayKernelObject engine(nullptr);
    Counter counter;
    counter.Attach(engine);
    engine.Open();
    TestUi().AdvanceBy(5000);
    EXPECT_EQ(counter.beats, 0);
    engine.Play();
    // With an interval of 1000, beats fall at 1000 and 2000. The paused stretch runs to 3500 and
    // takes in the one at 3000, the resumed one runs to 4500 and takes in the one at 4000.
    TestUi().AdvanceBy(2500);
    EXPECT_EQ(counter.beats, 2);
    engine.Pause();
    EXPECT_FALSE(engine.Playing());
    TestUi().AdvanceBy(1000);
    EXPECT_EQ(counter.beats, 3);
    engine.Resume();
    EXPECT_TRUE(engine.Playing());
    TestUi().AdvanceBy(1000);
    EXPECT_EQ(counter.beats, 4);
    engine.Stop();
    TestUi().AdvanceBy(5000);
    EXPECT_EQ(counter.beats, 4);
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);
}

TEST(CvnPlayKernelObject, StopOrCloseWhilePausedEndsTheHeartbeat) {
    for (const bool byClose : {false, true}) {
        TCvnPlayKernelObject engine(nullptr);
        Counter counter;
        counter.Attach(engine);
        engine.Open();
        engine.Play();
        engine.Pause();
        byClose ? engine.Close() : engine.Stop();
        TestUi().AdvanceBy(3000);
        // A timer left running would have beaten three times in 3000.
        EXPECT_EQ(counter.beats, 0) << byClose;
        EXPECT_FALSE(engine.TimerRunning());
    }
}

TEST(CvnPlayKernelObject, CloseOfAPlayingEngineStopsWithoutCompletion) {
    TCvnPlayKernelObject engine(nullptr);
    Counter counter;
    counter.Attach(engine);
    engine.Open();
    engine.Play();
    engine.Close();
    EXPECT_FALSE(engine.Opened());
    EXPECT_FALSE(engine.Playing());
    EXPECT_FALSE(engine.TimerRunning());
    EXPECT_EQ(counter.completions, 0);
}

TEST(CvnPlayKernelObject, SecondPlayKeepsTheFirstTickCountAndTimerRunningIsSettable) {
    TCvnPlayKernelObject engine(nullptr);
    engine.Play();
    const uint32_t first = engine.PlayTickCount();
    // Lets the clock move on, since a second Play that overwrote the tick count could otherwise
    // store the same value and go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.Play();
    EXPECT_EQ(engine.PlayTickCount(), first);
    engine.SetTimerRunning(false);
    EXPECT_FALSE(engine.TimerRunning());
    EXPECT_TRUE(engine.Playing());
    engine.SetTimerRunning(true);
    // Exactly one timer: neither the second Play nor switching it back on may add another.
    EXPECT_EQ(TestUi().ActiveTimerCount(), 1u);
}

TEST(CvnPlayKernelObject, DestroyingTheEngineStopsItsTimer) {
    int beats = 0;
    {
        TCvnPlayKernelObject engine(nullptr);
        engine.OnStreamMoved = [&](TCvnPlayKernelObject*) { ++beats; };
        engine.Play();
    }
    // The engine went out of scope while still playing, without Stop or Close, so its destructor
    // has to end the timer.
    TestUi().AdvanceBy(3000);
    EXPECT_EQ(beats, 0);
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);
}
