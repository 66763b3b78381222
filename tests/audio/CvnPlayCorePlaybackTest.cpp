#include "audio/CvnPlayCore.h"

#include "GstFixtures.h"
#include "KitFixtures.h"
#include "audio/CvnMediaPlayerPlayKernel.h"
#include "audio/CvnRealPlayerPlayKernel.h"
#include "platform/ProgramPaths.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        return TestUi().RunUntil([&] { return completions >= count; }, kHangGuard);
    }
    // Calls one transport command and fails when it is held up: the bound
    // lies below the pipeline's 3 s wait for a stuck state change, the fault
    // this looks for, and far above what a busy machine adds to a command (a
    // reload waits only for the first samples). A command that never returns
    // is failed by the test watchdog.
    void Call(const char* what, const std::function<void()>& command, int round) {
        const auto start = Clock::now();
        command();
        EXPECT_LT(Clock::now() - start, 2s) << what << " in round " << round;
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
    constexpr int kRounds = 6 * int(std::size(kDelays)); // each delay six times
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
    p.core.Play();
    EXPECT_TRUE(p.RunUntilComplete(1));
    PlayingCore::RunFor(50ms);
    EXPECT_EQ(p.completions, 1);
}

INSTANTIATE_TEST_SUITE_P(GStreamerEngines, CvnPlayCorePauseSoonAfterPlay,
                         testing::Values("tone.wma", "tone-ac3.rm"), FileName);

class CvnPlayCorePauseTiming : public testing::TestWithParam<const char*> {};

double MillisecondsOf(Clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// The length of what the engine plays of a song, from the samples it writes
// to a file (the wav sink is unpaced, so this takes no real time).
double PlayedLengthMs(const char* file) {
    WavSinkScope sink;
    PlayingCore p(file);
    p.core.Play();
    EXPECT_TRUE(p.RunUntilComplete(1)) << file;
    const WavFile wav = sink.File(1);
    EXPECT_TRUE(wav.valid) << file;
    return wav.sampleRate > 0 ? double(wav.Frames()) * 1000.0 / wav.sampleRate : 0;
}

// What was held during a pause plays afterwards, nothing of it skipped or
// played at once, and nothing is heard while paused: the end comes no sooner
// than the song's length plus the pause after Play. A loaded machine can only
// make the end later, so the test holds on any machine; how close it comes to
// exactly that is the playback benchmark's figure.
TEST_P(CvnPlayCorePauseTiming, APauseHoldsTheSoundAndResumeSkipsNothing) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    const double lengthMs = PlayedLengthMs(GetParam());
    ASSERT_GT(lengthMs, 500.0);
    PlayingCore p(GetParam());
    const auto start = Clock::now();
    p.core.Play();
    PlayingCore::RunFor(300ms);
    p.core.Pause();
    const auto pausedAt = Clock::now();
    PlayingCore::RunFor(200ms); // what was heard before the pause is reported
    const int64_t held = p.core.AudioPosition();
    PlayingCore::RunFor(800ms);
    EXPECT_EQ(p.core.AudioPosition(), held) << "the position moved while paused";
    const auto resumedAt = Clock::now();
    p.core.Resume();
    ASSERT_TRUE(p.RunUntilComplete(1));
    const double playedMs = MillisecondsOf(Clock::now() - start);
    const double pauseMs = MillisecondsOf(resumedAt - pausedAt);
    // The slack covers an engine that carries a pause out on its own thread a
    // little after the call; the faults this catches move the end by 50 ms or more.
    constexpr double kSlackMs = 40;
    EXPECT_GE(playedMs, lengthMs + pauseMs - kSlackMs)
        << "the song is " << lengthMs << " ms long and was held " << pauseMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, CvnPlayCorePauseTiming,
                         testing::Values("tone.mp3", "tone-stereo.ogg", "tone.wma", "tone-ac3.rm"), FileName);

} // namespace

// GStreamer's start on a cold plugin registry takes seconds. A song chosen
// while the program's warm-up still runs must not hold the window thread, and
// plays once GStreamer is ready. GStreamer starts once per process, so the
// test runs itself again in a fresh process with a registry of its own.
class CvnPlayCoreColdGStreamer : public testing::TestWithParam<const char*> {};

TEST_P(CvnPlayCoreColdGStreamer, ASongChosenDuringTheWarmUpDoesNotHoldTheWindowAndPlaysOnceReady) {
    const char* registry = std::getenv("CORVANE_TEST_COLD_GST_REGISTRY");
    if (registry == nullptr) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
        const CommandResult child = RunCommand(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
            kHangGuard * 3,
            EnvironmentWith({{"CORVANE_TEST_COLD_GST_REGISTRY", MakeTempFolder() + "registry.bin"}}));
        EXPECT_EQ(child.exitCode, 0) << child.output;
        return;
    }
    ::setenv("GST_REGISTRY", registry, 1);
    WavSinkScope sink;
    std::vector<std::string> elements = TFilterGraph::RequiredElements();
    const std::vector<std::string> real = TRealAudio::RequiredElements();
    elements.insert(elements.end(), real.begin(), real.end());
    platform::GstAudioPipeline::WarmUp(elements); // as the program starts

    auto form = NewMainForm();
    TCvnPlayCore core;
    int completions = 0;
    core.SetOnPlayComplete([&completions](TCvnPlayKernelObject*) { ++completions; });
    const auto start = Clock::now();
    core.SetMainForm(form.get());
    core.SetFileName(DataPath(std::string("audio/") + GetParam()));
    core.Close();
    core.Open();
    core.Play();
    const auto held = Clock::now() - start;
    EXPECT_FALSE(platform::GstAudioPipeline::LoaderIdle())
        << "the warm-up was over before the song was chosen: nothing was shown";
    EXPECT_LT(held, 250ms) << "the window thread waited for GStreamer";

    ASSERT_TRUE(TestUi().RunUntil([&] { return completions > 0; }, kHangGuard));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(core.PlayFailed());
    EXPECT_GT(sink.File(1).Frames(), 0u);
    core.Stop();
    core.Close();
}

INSTANTIATE_TEST_SUITE_P(GStreamerEngines, CvnPlayCoreColdGStreamer,
                         testing::Values("tone.wma", "tone-ac3.rm"), FileName);
