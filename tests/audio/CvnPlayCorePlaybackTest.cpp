#include "audio/CvnPlayCore.h"

#include "GstFixtures.h"
#include "KitFixtures.h"
#include "audio/CvnMediaPlayerPlayKernel.h"
#include "audio/CvnRealPlayerPlayKernel.h"
#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace corvane_test;
using namespace gst_fixtures;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The program's engines behind the play core, with one song loaded, counting
// completions. The sound goes to the null sink, which plays at the real-time rate.
struct PlayingCore {
    explicit PlayingCore(const std::string& file) : form(NewMainForm()) {
        core.SetOnPlayComplete([this](TCvnPlayKernelObject*) { ++completions; });
        core.SetWorkPath(platform::ProgramFolder());
        core.SetMainForm(form.get());
        core.SetFileName(DataPath("audio/" + file));
        core.Close();
        core.Open();
    }
    ~PlayingCore() {
        core.Stop();
        core.Close();
        core.SetFileName("");
    }
    PlayingCore(const PlayingCore&) = delete;
    PlayingCore& operator=(const PlayingCore&) = delete;

    // Runs the user-interface queue for a while, as the program's loop would.
    static void RunFor(std::chrono::milliseconds time) {
        TestUi().RunUntil([] { return false; }, time);
    }
    bool RunUntilComplete(int count) {
        return TestUi().RunUntil([&] { return completions >= count; }, 10s);
    }
    // Calls one transport command and fails when it takes longer than the
    // bound; a command that never returns is failed by the test watchdog.
    void Call(const char* what, const std::function<void()>& command, int round) {
        const auto start = Clock::now();
        command();
        EXPECT_LT(Clock::now() - start, 1s) << what << " in round " << round;
    }
    // From Play to the completion, with `meanwhile` run right after Play.
    std::chrono::milliseconds PlayToEnd(const std::function<void()>& meanwhile) {
        const int before = completions;
        const auto start = Clock::now();
        core.Play();
        meanwhile();
        EXPECT_TRUE(RunUntilComplete(before + 1));
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    fixtures::StaticKitScope kit;
    std::unique_ptr<QWidget> form;
    TCvnPlayCore core;
    int completions = 0;
};

std::string FileName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (c == '.' || c == '-')
            c = '_';
    }
    return name;
}

class CvnPlayCorePauseSoonAfterPlay : public testing::TestWithParam<const char*> {};

// A pause that comes while the pipeline is still starting, or has just filled
// its sink, must never leave a Resume or the next Play waiting for ever.
TEST_P(CvnPlayCorePauseSoonAfterPlay, NeverHangsAndTheSongStillPlaysToItsEnd) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    PlayingCore p(GetParam());
    constexpr std::chrono::milliseconds kDelays[] = {0ms, 1ms, 5ms, 20ms, 100ms, 200ms};
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        p.Call(
            "Close and Open", [&] { p.core.Close(), p.core.Open(); }, round);
        p.Call(
            "Play", [&] { p.core.Play(); }, round);
        PlayingCore::RunFor(kDelays[round % std::size(kDelays)]);
        p.Call(
            "Pause", [&] { p.core.Pause(); }, round);
        PlayingCore::RunFor(2ms);
        p.Call(
            "Resume", [&] { p.core.Resume(); }, round);
    }
    EXPECT_EQ(p.completions, 0);
    p.core.Close();
    p.core.Open();
    p.PlayToEnd([] {});
    PlayingCore::RunFor(50ms);
    EXPECT_EQ(p.completions, 1);
}

INSTANTIATE_TEST_SUITE_P(GStreamerEngines, CvnPlayCorePauseSoonAfterPlay,
                         testing::Values("tone.wma", "tone-ac3.rm"), FileName);

class CvnPlayCorePauseTiming : public testing::TestWithParam<const char*> {};

// What was held during a pause plays afterwards, nothing of it skipped,
// repeated or played at once: the end comes as much later as the pause lasted.
// The bound leaves room for a busy machine under the sanitizers, and a second
// measure is taken when the first strays (the faults this catches move the
// end by 50 ms to a second every time); the benchmark holds the engines to 20 ms.
TEST_P(CvnPlayCorePauseTiming, AOneSecondPauseMovesTheEndOneSecondLater) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    PlayingCore p(GetParam());
    // A first start loads code and data that later starts find ready.
    p.core.Play();
    PlayingCore::RunFor(100ms);
    const auto moved = [&p] {
        p.core.Close(); // as the media center plays a song again
        p.core.Open();
        const auto straight = p.PlayToEnd([] {});
        p.core.Close();
        p.core.Open();
        const auto paused = p.PlayToEnd([&] {
            PlayingCore::RunFor(300ms);
            p.core.Pause();
            PlayingCore::RunFor(1000ms);
            p.core.Resume();
        });
        return (paused - straight).count();
    };
    constexpr int64_t kBoundMs = 60;
    const int64_t first = moved();
    const int64_t best = std::abs(first - 1000) <= kBoundMs ? first : moved();
    EXPECT_NEAR(double(best), 1000.0, double(kBoundMs)) << "the first measure moved it " << first << " ms";
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, CvnPlayCorePauseTiming,
                         testing::Values("tone.mp3", "tone-stereo.ogg", "tone.wma", "tone-ac3.rm"), FileName);

} // namespace
