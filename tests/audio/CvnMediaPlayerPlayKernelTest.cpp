#include "audio/CvnMediaPlayerPlayKernel.h"

#include "GstFixtures.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace corvane_test;
using namespace gst_fixtures;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 22050;             // tone.wma: about a second of 22050 Hz stereo
constexpr int64_t kOneSecond = 10000000; // media time units
constexpr double kFrameSlack = 2048 * 2; // decoder frames at the edges

struct Wma {
    Wma() { kernel.SetFileName(DataPath("audio/tone.wma")); }
    bool PlayToEnd() {
        kernel.Play();
        return events.RunUntilComplete();
    }

    TCvnMediaPlayerPlayKernel kernel{nullptr};
    EngineEvents events{kernel};
};

size_t FullPlayFrames() {
    WavSinkScope sink;
    Wma wma;
    wma.kernel.Open();
    EXPECT_TRUE(wma.PlayToEnd());
    return sink.File(1).Frames();
}

} // namespace

TEST(CvnMediaPlayerPlayKernel, PlaysAWmaFileIntoTheOutputAndCompletesOnce) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    WavSinkScope sink;
    Wma wma;
    EXPECT_EQ(wma.kernel.PlayType(), TCvnPlayKernelType::mpkMediaPlayer);
    wma.kernel.Open();
    EXPECT_EQ(wma.events.afterOpens, 1);
    EXPECT_EQ(wma.kernel.AudioLength(), 0); // known once the file is loaded, off this thread
    ASSERT_TRUE(wma.events.RunUntil([&] { return wma.kernel.AudioLength() > 0; }));
    EXPECT_NEAR(double(wma.kernel.AudioLength()), double(kOneSecond), kOneSecond * 0.05);
    EXPECT_EQ(wma.kernel.AudioPosition(), 0);
    ASSERT_TRUE(wma.PlayToEnd());
    wma.events.Settle();
    EXPECT_EQ(wma.events.completions, 1);
    EXPECT_FALSE(wma.kernel.PlayFailed());
    EXPECT_EQ(wma.kernel.AudioPosition(), wma.kernel.AudioLength());
    const WavFile wav = sink.File(1);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, kRate);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_NEAR(double(wav.Frames()), double(kRate), kFrameSlack);
    EXPECT_GT(Peak(wav, 0), 2000);
}

TEST(CvnMediaPlayerPlayKernel, PauseHoldsThePositionAndResumeLosesNothing) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    const size_t fullFrames = FullPlayFrames();
    WavSinkScope sink;
    Wma wma;
    wma.kernel.Open();
    wma.kernel.Play();
    ASSERT_TRUE(wma.events.RunUntil([&] { return wma.kernel.AudioPosition() > kOneSecond / 4; }));
    wma.kernel.Pause();
    wma.events.Settle(); // what the device holds plays out
    const int64_t paused = wma.kernel.AudioPosition();
    wma.events.Settle();
    EXPECT_EQ(wma.kernel.AudioPosition(), paused);
    EXPECT_LT(paused, wma.kernel.AudioLength());
    EXPECT_EQ(wma.events.completions, 0);
    wma.kernel.Resume();
    ASSERT_TRUE(wma.events.RunUntilComplete());
    wma.events.Settle();
    EXPECT_EQ(wma.events.completions, 1);
    EXPECT_EQ(sink.File(1).Frames(), fullFrames);
}

TEST(CvnMediaPlayerPlayKernel, SeekingMovesWithoutStartingAndKeepsTheEnd) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    WavSinkScope sink;
    Wma wma;
    wma.kernel.Open();
    ASSERT_TRUE(wma.events.RunUntil([&] { return wma.kernel.AudioLength() > 0; }));
    const int64_t length = wma.kernel.AudioLength();
    wma.kernel.SetAudioPosition(kOneSecond / 2);
    EXPECT_EQ(wma.kernel.AudioPosition(), kOneSecond / 2);
    EXPECT_EQ(wma.kernel.AudioLength(), length);
    EXPECT_FALSE(wma.kernel.Playing());
    wma.events.Settle();
    EXPECT_EQ(wma.kernel.AudioPosition(), kOneSecond / 2);
    ASSERT_TRUE(wma.PlayToEnd());
    EXPECT_NEAR(double(sink.File(1).Frames()), kRate * (double(length) / kOneSecond - 0.5), kFrameSlack);

    // Stepping while playing moves by 10 ms, never before the start.
    wma.kernel.Stop();
    wma.kernel.SetAudioPosition(50000);
    wma.kernel.Play();
    wma.kernel.Pause();
    wma.kernel.Resume();
    wma.kernel.StepBackward();
    EXPECT_EQ(wma.kernel.AudioPosition(), 0);
    wma.kernel.StepForward();
    EXPECT_EQ(wma.kernel.AudioPosition(), 100000);
}

// Closing lets go of the file as well: an open file keeps its drive from
// being unmounted.
TEST(CvnMediaPlayerPlayKernel, StopSilencesWithoutCompletionAndCloseLetsGoOfTheFile) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    WavSinkScope sink;
    Wma wma;
    wma.kernel.Open();
    wma.kernel.Play();
    ASSERT_TRUE(wma.events.RunUntil([&] { return wma.kernel.AudioPosition() > 0; }));
    ASSERT_TRUE(FileIsOpen(wma.kernel.FileName()));
    wma.kernel.Stop();
    wma.events.Settle();
    EXPECT_FALSE(wma.kernel.Playing());
    EXPECT_FALSE(wma.kernel.TimerRunning());
    EXPECT_EQ(wma.events.completions, 0);
    EXPECT_LT(sink.File(1).Frames(), size_t(kRate));
    wma.kernel.Close();
    EXPECT_TRUE(wma.events.RunUntil([&] { return !FileIsOpen(wma.kernel.FileName()); }));
}

// Volume is hundredths of a decibel (10000 = full), balance takes up to 10 dB
// off one side; both apply to a file opened after they were set.
TEST(CvnMediaPlayerPlayKernel, VolumeAndBalanceSetWhileClosedApplyToTheNextFile) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    struct Case {
        int32_t volume;
        int32_t balance;
        int32_t basicAudio;
        double left;
        double right;
    } cases[] = {{10000, 0, 0, 1.0, 1.0},
                 {9400, 0, -600, 0.501, 0.501},
                 {10000, 1000, 0, 0.316, 1.0},
                 {8000, -1000, -2000, 0.1, 0.0316}};
    int fullPeak = 0;
    for (const Case& c : cases) {
        WavSinkScope sink;
        Wma wma;
        wma.kernel.SetVolume(c.volume);
        wma.kernel.SetBalance(c.balance);
        EXPECT_EQ(wma.kernel.Volume(), 0); // nothing to read while closed
        wma.kernel.Open();
        EXPECT_EQ(wma.kernel.Volume(), c.volume);
        EXPECT_EQ(wma.kernel.Balance(), c.balance);
        EXPECT_EQ(wma.kernel.Graph()->BasicAudioVolume(), c.basicAudio);
        ASSERT_TRUE(wma.PlayToEnd());
        const WavFile wav = sink.File(1);
        if (fullPeak == 0)
            fullPeak = Peak(wav, 0);
        EXPECT_NEAR(Peak(wav, 0), fullPeak * c.left, fullPeak * 0.01 + 2) << c.volume << "/" << c.balance;
        EXPECT_NEAR(Peak(wav, 1), fullPeak * c.right, fullPeak * 0.01 + 2) << c.volume << "/" << c.balance;
    }
}

TEST(CvnMediaPlayerPlayKernel, UnplayableFilesEndLikeFinishedOnesWithOneCompletion) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    const std::string garbage = MakeTempFolder() + "garbage.wma";
    WriteFile(garbage, std::string(3000, '\x5A'));
    const std::string paths[] = {garbage, DamagedCopy("tone.wma", 3000, ".wma"),
                                 MakeTempFolder() + "gone.wma"};
    for (const std::string& path : paths) {
        WavSinkScope sink;
        Wma wma;
        wma.kernel.SetFileName(path);
        wma.kernel.Open();
        EXPECT_EQ(wma.events.afterOpens, 1) << path;
        ASSERT_TRUE(wma.PlayToEnd()) << path;
        wma.events.Settle();
        EXPECT_EQ(wma.events.completions, 1) << path;
        // Damage after the start is no failure: the file plays up to it.
        EXPECT_EQ(wma.kernel.PlayFailed(), path != paths[1]) << path;
    }
}

// The core stops and closes a song as soon as the next one is chosen: the end
// that a broken file has already posted must not arrive as the next song's end.
TEST(CvnMediaPlayerPlayKernel, TheEndOfABrokenFileDoesNotOutliveItsSong) {
    ASSERT_GST_ELEMENTS(TFilterGraph::RequiredElements());
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "random.wma", std::string(3000, '\x5A'));
    WriteFile(folder + "empty.wma", "");
    for (const char* name : {"random.wma", "empty.wma"}) {
        WavSinkScope sink;
        Wma wma;
        wma.kernel.SetFileName(folder + name);
        wma.kernel.Open();
        ASSERT_TRUE(wma.events.RunUntil([&] { return wma.kernel.Graph()->Broken(); })) << name;
        wma.kernel.Play();
        wma.kernel.Stop();
        wma.kernel.Close();
        wma.events.Settle();
        EXPECT_EQ(wma.events.completions, 0) << name;
    }
}

// Without its elements the engine plays nothing: each Play ends at once as a
// failure, posted, so that a list goes on.
TEST(CvnMediaPlayerPlayKernel, WithoutItsElementsEachPlayEndsAtOnceAsAFailure) {
    WavSinkScope sink;
    ASSERT_FALSE(platform::GstAudioPipeline::CanMake({"filesrc", "corvane-no-such-element"}));
    TCvnMediaPlayerPlayKernel kernel(nullptr, {"filesrc", "corvane-no-such-element"});
    EngineEvents events(kernel);
    EXPECT_EQ(kernel.Graph(), nullptr);
    kernel.SetFileName(DataPath("audio/tone.wma"));
    kernel.SetVolume(9000);
    kernel.Open();
    kernel.Play();
    EXPECT_EQ(events.completions, 0); // posted, never raised inside Play
    kernel.Play();
    kernel.SetAudioPosition(kOneSecond / 2);
    kernel.StepForward();
    events.Settle();
    EXPECT_EQ(events.completions, 1);
    EXPECT_TRUE(kernel.PlayFailed());
    EXPECT_TRUE(kernel.Opened());
    EXPECT_TRUE(kernel.Playing());
    EXPECT_EQ(kernel.AudioLength(), 0);
    EXPECT_EQ(kernel.AudioPosition(), 0);
    EXPECT_EQ(kernel.Volume(), 0);
    kernel.Pause();
    kernel.Stop();
    kernel.Close();
    events.Settle();
    EXPECT_EQ(events.afterOpens, 0);
    EXPECT_EQ(events.completions, 1);
    EXPECT_FALSE(std::filesystem::exists(sink.Path(1)));
}

// The engine does not wait to know whether its elements can be made: one
// found missing only by the file's load makes the song end as a failure, once.
TEST(CvnMediaPlayerPlayKernel, ElementsFoundMissingByTheLoadEndThePlayAsAFailure) {
    WavSinkScope sink;
    TCvnMediaPlayerPlayKernel kernel(nullptr, {"filesrc", "corvane-unchecked-element"});
    EngineEvents events(kernel);
    ASSERT_NE(kernel.Graph(), nullptr) << "not known to be missing yet";
    kernel.SetFileName(DataPath("audio/tone.wma"));
    kernel.Open();
    kernel.Play();
    ASSERT_TRUE(events.RunUntilComplete());
    events.Settle();
    EXPECT_EQ(events.completions, 1);
    EXPECT_TRUE(kernel.PlayFailed());
    EXPECT_FALSE(std::filesystem::exists(sink.Path(1))) << "nothing was played";
    EXPECT_TRUE(platform::GstAudioPipeline::KnownMissing({"corvane-unchecked-element"}));
}
