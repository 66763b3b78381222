#include "platform/gst/GstAudioPipeline.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <chrono>
#include <filesystem>

using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kMs = 1000000;

struct Pipeline {
    Pipeline() {
        pipeline.OnEnded = [this] { ++ended; };
    }
    bool RunUntil(const std::function<bool()>& done) { return TestUi().RunUntil(done, 10s); }
    void Settle() {
        TestUi().RunUntil([] { return false; }, 50ms);
    }

    platform::GstAudioPipeline pipeline;
    int ended = 0;
};

void PostError(GstElement* element) {
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "damaged stream");
    gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, "test"));
    g_error_free(error);
}

} // namespace

TEST(GstAudioPipeline, AnErrorWhilePlayingEndsThePlayOnceAndFallsSilent) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    ASSERT_TRUE(p.pipeline.Load(DataPath("audio/tone.wma")));
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.pipeline.PositionNs() > 200 * kMs; }));
    PostError(p.pipeline.Element());
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
    EXPECT_TRUE(p.pipeline.Ended());
    EXPECT_LT(p.pipeline.PositionNs(), p.pipeline.DurationNs());
    EXPECT_LT(sink.File(1).Frames(), 22050u * 9 / 10);
}

TEST(GstAudioPipeline, AnErrorWhilePausedEndsTheNextPlay) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    ASSERT_TRUE(p.pipeline.Load(DataPath("audio/tone.wma")));
    PostError(p.pipeline.Element());
    p.Settle();
    EXPECT_EQ(p.ended, 0);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
}

// This clip has no index, so playing it again restarts it from the file; with
// the file gone by then, the play ends at once instead of waiting in silence.
TEST(GstAudioPipeline, PlayingAgainAFileGoneSinceEndsAtOnce) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"rmdemux"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    const std::string path = MakeTempFolder() + "clip.rm";
    WriteFile(path, ReadFile(DataPath("audio/tone-ac3.rm")));
    ASSERT_TRUE(p.pipeline.Load(path));
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended == 1; }));
    std::filesystem::remove(path);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended == 2; }));
    EXPECT_TRUE(p.pipeline.Broken());
    p.Settle();
    EXPECT_EQ(p.ended, 2);
}
