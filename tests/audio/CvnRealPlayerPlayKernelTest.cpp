/*
 * Plays a short RealMedia clip through the engine and judges the result by the events raised and
 * the WAV files the sink captures. The engine works through a control that belongs to the main
 * window; Open hooks the control's position reports, and completion is drawn from them. Loading,
 * playing and failures are reported later, through the event loop, so the tests run events before
 * they check. Tests that need the real GStreamer elements ask for them first.
 */
#include "audio/CvnRealPlayerPlayKernel.h"

#include "GstFixtures.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace corvane_test;
using namespace gst_fixtures;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 32000; // tone-ac3.rm: about a second of 32000 Hz mono AC-3
// An AC-3 frame holds 1536 samples, so the tolerance is two frames: 3072 samples, or 96 ms at
// 32000 Hz.
constexpr double kFrameSlack = 1536 * 2;

std::string Clip() {
    return DataPath("audio/tone-ac3.rm");
}

// An engine handed a main window, as the play core hands it one; the window
// owns the process's control and is freed after the engine.
struct Real {
    explicit Real(const std::string& file = Clip()) {
        kernel.SetMainForm(form.get());
        kernel.SetFileName(file);
    }
    bool PlayToEnd() {
        kernel.Play();
        return events.RunUntilComplete();
    }

    // The order of these members matters: they are destroyed in reverse, so the events go before
    // the engine they watch, and the engine before the window that owns its control.
    std::unique_ptr<QWidget> form = NewMainForm();
    TCvnRealPlayerPlayKernel kernel{nullptr};
    EngineEvents events{kernel};
};

} // namespace

TEST(CvnRealPlayerPlayKernel, PlaysARealMediaFileIntoTheOutputAndCompletesOnce) {
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    WavSinkScope sink;
    Real real;
    ASSERT_NE(real.kernel.Control(), nullptr);
    EXPECT_EQ(real.kernel.PlayType(), TCvnPlayKernelType::mpkRealPlayer);
    real.kernel.Open();
    EXPECT_EQ(real.events.afterOpens, 1);
    EXPECT_EQ(real.kernel.AudioLength(), 0); // known once the clip is loaded, off this thread
    ASSERT_TRUE(real.events.RunUntil([&] { return real.kernel.AudioLength() > 0; }));
    EXPECT_NEAR(double(real.kernel.AudioLength()), 1010, 50);
    ASSERT_TRUE(real.PlayToEnd());
    // Keeps events running past the end, so that a second completion would be counted.
    real.events.Settle();
    EXPECT_EQ(real.events.completions, 1);
    EXPECT_EQ(real.kernel.AudioPosition(), real.kernel.AudioLength());
    const WavFile wav = sink.File(1);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, kRate);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_NEAR(double(wav.Frames()), double(kRate), kFrameSlack);
}

TEST(CvnRealPlayerPlayKernel, PauseSeekAndVolumeActOnTheClip) {
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    WavSinkScope sink;
    Real real;
    real.kernel.Open();
    real.kernel.SetVolume(99);
    EXPECT_EQ(real.kernel.Volume(), 99);
    real.kernel.SetBalance(20); // ignored
    EXPECT_EQ(real.kernel.Balance(), 0);
    real.kernel.Play();
    real.kernel.Pause();
    real.kernel.SetAudioPosition(500);
    real.events.Settle();
    EXPECT_EQ(real.kernel.AudioPosition(), 500);
    EXPECT_FALSE(real.kernel.Playing());
    real.kernel.SetVolume(50);
    real.kernel.Resume();
    ASSERT_TRUE(real.events.RunUntilComplete());
    const WavFile half = sink.File(1);
    // The seek to 500 skips the start of the clip. With a length of 1010 ms, 510 ms remain, which
    // makes 32000 * 510 / 1000 = 16320 frames.
    EXPECT_NEAR(double(half.Frames()), kRate * (real.kernel.AudioLength() - 500) / 1000.0, kFrameSlack);

    real.kernel.Close();
    real.kernel.SetVolume(99);
    real.kernel.Open();
    real.events.completions = 0;
    // Here the engine has been opened but not played, and this Stop must leave the hook in place:
    // the run below still has to complete.
    real.kernel.Stop();
    ASSERT_TRUE(real.PlayToEnd());
    // Output level follows the volume linearly, so a peak of 9900 at volume 99 would become 5000
    // at 50. The 99 was set while the engine was closed and has to last through Open.
    EXPECT_NEAR(Peak(half, 0), Peak(sink.File(2), 0) * 50 / 99, 3);
}

// The end is seen through the control's position reports, which Stop unhooks
// until the next Open.
TEST(CvnRealPlayerPlayKernel, CompletionComesFromThePositionReportsWhileHooked) {
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    Real real;
    real.kernel.Open();
    ASSERT_TRUE(real.events.RunUntil([&] { return real.kernel.AudioLength() > 0; })); // loaded
    TRealAudio& control = *real.kernel.Control();
    // A position at or past the length is the end. A length of 0 means no end can be told, so 0/0
    // does not complete although the position has reached the length.
    struct Case {
        int32_t position;
        int32_t length;
        int completions;
    } cases[] = {{4999, 5000, 0}, {5000, 5000, 1}, {6000, 5000, 1}, {0, 0, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        real.events.completions = 0;
        // Calls the hook as the control would; the completion is raised inside this call, with no
        // events run in between.
        control.OnPositionChange(&control, c.position, c.length);
        EXPECT_EQ(real.events.completions, c.completions) << c.position << "/" << c.length;
    }

    WavSinkScope sink;
    real.kernel.Play();
    real.kernel.Stop();
    EXPECT_FALSE(control.OnPositionChange);
    real.events.completions = 0;
    real.kernel.Play(); // plays on, but no longer sees the end
    real.events.Settle(300ms);
    EXPECT_EQ(real.events.completions, 0);
    // Sound did reach the output, so the lack of a completion comes from the missing hook and not
    // from a failed Play.
    EXPECT_GT(sink.File(1).Frames(), 0u);
}

TEST(CvnRealPlayerPlayKernel, TheControlIsSharedAndGoesWithItsWindow) {
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    auto form = NewMainForm();
    TCvnRealPlayerPlayKernel first(nullptr);
    first.SetMainForm(nullptr);
    EXPECT_EQ(first.Control(), nullptr); // no window to own it yet
    first.SetMainForm(form.get());
    ASSERT_NE(first.Control(), nullptr);
    EXPECT_EQ(first.Control()->parent(), form.get());
    {
        auto other = NewMainForm();
        // An element that does not exist would rule out making a control, yet this engine gets
        // one: a control already there is shared without regard to the engine's own elements.
        TCvnRealPlayerPlayKernel second(nullptr, {"corvane-no-such-element"});
        second.SetMainForm(other.get());
        EXPECT_EQ(second.Control(), first.Control());
        second.SetFileName(Clip());
        second.Open();
    } // an engine gone while opened leaves the control without its hook
    EXPECT_FALSE(first.Control()->OnPositionChange);
    // Deleting the window deletes its child control, and the engine must then report null instead
    // of a stale pointer. Open and Play have to cope with that.
    form.reset();
    EXPECT_EQ(first.Control(), nullptr);
    first.SetFileName(Clip());
    first.Open();
    first.Play();
    EXPECT_EQ(first.AudioLength(), 0);
}

// Without its elements there is no control: each Play ends at once as a
// failure, posted, so that a list goes on.
TEST(CvnRealPlayerPlayKernel, WithoutItsElementsEachPlayEndsAtOnceAsAFailure) {
    WavSinkScope sink;
    auto form = NewMainForm();
    // The test rests on this name being absent; one missing element is enough to go without a
    // control.
    ASSERT_FALSE(platform::GstAudioPipeline::CanMake({"filesrc", "corvane-no-such-element"}));
    TCvnRealPlayerPlayKernel kernel(nullptr, {"filesrc", "corvane-no-such-element"});
    EngineEvents events(kernel);
    kernel.SetMainForm(form.get());
    EXPECT_EQ(kernel.Control(), nullptr);
    kernel.SetFileName(Clip());
    kernel.Open();
    kernel.SetVolume(50);
    kernel.Play();
    EXPECT_EQ(events.completions, 0); // posted, never raised inside Play
    kernel.SetAudioPosition(500);
    events.Settle();
    EXPECT_EQ(events.completions, 1);
    EXPECT_TRUE(kernel.PlayFailed());
    // The failed Play still counts as playing until Stop is called.
    EXPECT_TRUE(kernel.Playing());
    EXPECT_EQ(kernel.AudioLength(), 0);
    EXPECT_EQ(kernel.AudioPosition(), 0);
    EXPECT_EQ(kernel.Volume(), 0);
    kernel.Stop();
    kernel.Close();
    events.Settle();
    EXPECT_EQ(events.afterOpens, 0);
    // Stop and Close after the failure add no second completion.
    EXPECT_EQ(events.completions, 1);
    EXPECT_FALSE(std::filesystem::exists(sink.Path(1)));
}

// A metafile plays its first local clip; network addresses are never fetched,
// and a metafile with nothing local ends at once like a broken file.
TEST(CvnRealPlayerPlayKernel, MetafilesPlayOnlyLocalClips) {
    ASSERT_GST_ELEMENTS(TRealAudio::RequiredElements());
    const std::string folder = MakeTempFolder();
    std::filesystem::copy_file(Clip(), folder + "clip.rm");
    struct Case {
        const char* text;
        std::string clip;
    } cases[] = {
        {"rtsp://example.com/a.rm\n# note\n\nhttp://example.com/b.rm\r\nclip.rm\n", folder + "clip.rm"},
        {"file://", ""},
        {"missing.rm\nother.ram\n", ""},
        {"pnm://example.com/a.ra\n", ""},
    };
    const std::string absolute = "file://" + folder + "clip.rm\n";
    // The table keeps only a pointer into this string, so the string must stay alive and unchanged
    // until the loop is done.
    cases[1].text = absolute.c_str();
    cases[1].clip = folder + "clip.rm";
    for (const Case& c : cases) {
        WriteFile(folder + "list.ram", c.text);
        // This second metafile names a clip that exists, yet the case listing it expects an empty
        // result: one metafile is not followed into another.
        WriteFile(folder + "other.ram", "clip.rm\n");
        EXPECT_EQ(TRealAudio::LocalClipOfMetafile(folder + "list.ram"), c.clip) << c.text;
    }

    WavSinkScope sink;
    WriteFile(folder + "list.ram", "rtsp://example.com/a.rm\n" + folder + "clip.rm\n");
    Real local(folder + "list.ram");
    local.kernel.Open();
    ASSERT_TRUE(local.PlayToEnd());
    EXPECT_FALSE(local.kernel.PlayFailed());
    EXPECT_NEAR(double(sink.File(1).Frames()), double(kRate), kFrameSlack);

    WriteFile(folder + "remote.ram", "rtsp://example.com/a.rm\n");
    Real remote(folder + "remote.ram");
    remote.kernel.Open();
    ASSERT_TRUE(remote.PlayToEnd());
    remote.events.Settle();
    EXPECT_EQ(remote.events.completions, 1);
    EXPECT_TRUE(remote.kernel.PlayFailed());
    // The local clip took the first output file, so a second one would show that the remote list
    // had played something.
    EXPECT_FALSE(std::filesystem::exists(sink.Path(2)));
}
