#include "platform/gst/GstAudioPipeline.h"

#include "support/RealMediaClip.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kMs = 1000000;

struct Pipeline {
    Pipeline() {
        pipeline.OnEnded = [this] { ++ended; };
    }
    bool RunUntil(const std::function<bool()>& done) { return TestUi().RunUntil(done, kHangGuard); }
    // Loads and waits (without blocking) until the build is back.
    bool Load(const std::string& path) {
        pipeline.Load(path);
        return RunUntil([this] { return !pipeline.Settling(); }) && !pipeline.Broken();
    }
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

// The left channel of 16-bit interleaved samples, from a frame on.
std::vector<int> LeftChannel(const WavFile& wav, size_t fromFrame = 0) {
    const std::vector<int16_t> samples = wav.Samples();
    std::vector<int> left;
    for (size_t i = fromFrame * size_t(wav.channels); i < samples.size(); i += size_t(wav.channels))
        left.push_back(samples[i]);
    return left;
}

std::vector<int> ReadSamples(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<int> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

// How far apart two decodes of the same sound are: the lag of `ours` within
// maxLag samples either way at which its samples come closest to
// `reference`, and the largest difference there.
struct Alignment {
    int lag = 0;
    int difference = std::numeric_limits<int>::max();
};

Alignment Align(const std::vector<int>& ours, const std::vector<int>& reference, int maxLag) {
    Alignment best;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        int difference = 0;
        for (size_t i = size_t(std::max(0, -lag)); i < reference.size(); ++i) {
            const size_t at = i + size_t(lag); // wraps back for a negative lag
            difference = std::max(difference, at < ours.size() ? std::abs(ours[at] - reference[i]) : 1 << 16);
        }
        if (difference < best.difference)
            best = {lag, difference};
    }
    return best;
}

// Plays a file from a position to its end into the `wav:` sink.
WavFile PlayToEnd(const std::string& path, int64_t fromNs = 0) {
    WavSinkScope sink;
    Pipeline p;
    if (!p.Load(path))
        return {};
    if (fromNs > 0)
        p.pipeline.Seek(fromNs);
    p.pipeline.Play();
    if (!p.RunUntil([&] { return p.ended > 0; }))
        return {};
    return sink.File(1);
}

// Bytes this process has read from files so far.
uint64_t BytesRead() {
    std::istringstream io(ReadFile("/proc/self/io"));
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return 0;
}

size_t ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return size_t(std::distance(tasks, std::filesystem::directory_iterator()));
}

} // namespace

// Loading a plugin can take seconds on a busy machine: that happens in
// CanMake, which the engines call when they start, never within the bounded
// wait of a Load, where a good file would count as unplayable.
TEST(GstAudioPipeline, CanMakeLoadsThePluginsOfWhatItFinds) {
    EXPECT_FALSE(platform::GstAudioPipeline::CanMake({"spectrum", "corvane-no-such-element"}));
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"level"}));
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "level");
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(gst_plugin_is_loaded(plugin));
    gst_object_unref(plugin);
}

TEST(GstAudioPipeline, AnErrorWhilePlayingEndsThePlayOnceAndFallsSilent) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    // At the sound card's pace the error lands well before the end of the
    // one-second tone, however late the test's thread gets to post it.
    WavSinkScope sink(WavSinkScope::Pace::RealTime);
    Pipeline p;
    ASSERT_TRUE(p.Load(DataPath("audio/tone.wma")));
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
    ASSERT_TRUE(p.Load(DataPath("audio/tone.wma")));
    PostError(p.pipeline.Element());
    p.Settle();
    EXPECT_EQ(p.ended, 0);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
}

// Each unload frees the pipeline and stops its streaming threads and the
// device's writer; stopping and unloading return also while the appsink waits
// for the user-interface thread to take its full queue.
TEST(GstAudioPipeline, ManyLoadsAndUnloadsWhilePlayingLeaveNoPipelinesOrThreadsBehind) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    const auto cycle = [&](bool waitForSound) {
        ASSERT_TRUE(p.Load(DataPath("audio/tone.wma")));
        gpointer element = p.pipeline.Element();
        g_object_add_weak_pointer(G_OBJECT(element), &element);
        p.pipeline.Play();
        if (waitForSound) {
            ASSERT_TRUE(p.RunUntil([&] { return p.pipeline.PositionNs() > 0; }));
        } else { // nobody takes the samples: the streaming thread blocks in the appsink
            std::this_thread::sleep_for(20ms);
            p.pipeline.Stop();
        }
        p.pipeline.Unload();
        EXPECT_FALSE(p.pipeline.Loaded());
        ASSERT_TRUE(p.RunUntil([] { return platform::GstAudioPipeline::LoaderIdle(); }));
        EXPECT_EQ(element, nullptr) << "the unloaded pipeline was not freed";
    };
    for (int i = 0; i < 2; ++i)
        cycle(true);
    const size_t threads = ThreadCount();
    for (int i = 0; i < 30; ++i)
        cycle(i % 2 == 0);
    p.Settle();
    EXPECT_EQ(p.ended, 0); // an unloaded file has no end to report
    // GStreamer keeps a few idle pooled threads; a leak grows with the cycles.
    EXPECT_LE(ThreadCount(), threads + 4);
}

// Posts from the streaming and writer threads may still be queued when the
// pipeline goes: they must find nothing to call.
TEST(GstAudioPipeline, PostsQueuedForADestroyedPipelineDoNothing) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    int events = 0;
    for (int i = 0; i < 5; ++i) {
        auto pipeline = std::make_unique<platform::GstAudioPipeline>();
        pipeline->OnEnded = pipeline->OnPositionChanged = [&events] { ++events; };
        pipeline->Load(DataPath("audio/tone.wma"));
        pipeline->Play();
        std::this_thread::sleep_for(20ms); // samples and buffer ends are posted meanwhile
        pipeline.reset();
        TestUi().RunUntil([] { return false; }, 20ms);
    }
    EXPECT_EQ(events, 0);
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
    ASSERT_TRUE(p.Load(path));
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended == 1; }));
    std::filesystem::remove(path);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended == 2; }));
    EXPECT_TRUE(p.pipeline.Broken());
    p.Settle();
    EXPECT_EQ(p.ended, 2);
}

// Cut or overwritten files either refuse to load or play what they can; each
// play, the first and the one that starts over, ends exactly once.
TEST(GstAudioPipeline, DamagedFilesEndEachPlayOnce) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "rmdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    struct Case {
        const char* fixture;
        size_t keep;
        bool junkAfter; // else the file is cut there
    } cases[] = {{"tone.wma", 0, true},       {"tone.wma", 100, false},    {"tone.wma", 1500, true},
                 {"tone.wma", 4000, false},   {"tone-ac3.rm", 60, true},   {"tone-ac3.rm", 300, false},
                 {"tone-ac3.rm", 1200, true}, {"tone-ac3.rm", 3000, false}};
    const std::string folder = MakeTempFolder();
    for (const Case& c : cases) {
        std::string bytes = ReadFile(DataPath(std::string("audio/") + c.fixture));
        bytes.resize(c.keep + (c.junkAfter ? bytes.size() - c.keep : 0));
        for (size_t i = c.keep; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) ^ 0x5A);
        const std::string path = folder + "damaged-" + std::to_string(c.keep) + "-" + c.fixture;
        WriteFile(path, bytes);
        Pipeline p;
        p.pipeline.Load(path);
        p.pipeline.Play(); // also before the build is back
        ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; })) << path;
        p.pipeline.Play(); // starts over from the damaged start
        ASSERT_TRUE(p.RunUntil([&] { return p.ended > 1; })) << path;
        p.Settle();
        EXPECT_EQ(p.ended, 2) << path;
    }
}

// Loading returns before the pipeline is built; a play asked for meanwhile
// starts when it is, and loses nothing of the file.
TEST(GstAudioPipeline, LoadReturnsAtOnceAndAnEarlyPlayStartsWhenTheBuildIsBack) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    size_t fullFrames = 0;
    {
        WavSinkScope sink;
        Pipeline p;
        ASSERT_TRUE(p.Load(DataPath("audio/tone.wma")));
        p.pipeline.Play();
        ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
        fullFrames = sink.File(1).Frames();
    }
    WavSinkScope sink;
    Pipeline p;
    p.pipeline.Load(DataPath("audio/tone.wma"));
    EXPECT_TRUE(p.pipeline.Settling());
    EXPECT_EQ(p.pipeline.Element(), nullptr);
    EXPECT_EQ(p.pipeline.DurationNs(), 0);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
    EXPECT_GT(p.pipeline.DurationNs(), 0);
    EXPECT_EQ(sink.File(1).Frames(), fullFrames);
}

// Whatever is asked while a load or seek is out, only the latest file and
// position count: one end, for the last file, from the last position.
TEST(GstAudioPipeline, RequestsWhileLoadingFollowInOrder) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    const std::string broken = MakeTempFolder() + "broken.wma";
    WriteFile(broken, std::string(3000, '\x5A'));
    p.pipeline.Load(broken);
    p.pipeline.Play();
    p.pipeline.Load(DataPath("audio/tone.wma"));
    p.pipeline.Seek(500 * kMs);
    EXPECT_EQ(p.pipeline.PositionNs(), 500 * kMs);
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
    EXPECT_FALSE(p.pipeline.Broken());
    EXPECT_NEAR(double(sink.File(1).Frames()), 22050 * (double(p.pipeline.DurationNs()) / 1e9 - 0.5), 4096);
}

// A seek hands the flush (or, for a clip without an index, the restart) to
// the loading thread: the call returns before it is done, the position reads
// the target at once, and playing goes on from there.
TEST(GstAudioPipeline, SeeksReturnAtOnceAndPlayOnFromTheTarget) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"rmdemux"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    WavSinkScope sink;
    Pipeline p;
    ASSERT_TRUE(p.Load(DataPath("audio/tone-ac3.rm")));
    const int64_t duration = p.pipeline.DurationNs();
    p.pipeline.Play();
    ASSERT_TRUE(p.RunUntil([&] { return p.pipeline.PositionNs() > 100 * kMs; }));
    const int64_t heard = p.pipeline.PositionNs();
    p.pipeline.Seek(duration / 2);
    EXPECT_TRUE(p.pipeline.Settling());
    EXPECT_EQ(p.pipeline.PositionNs(), duration / 2);
    ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
    p.Settle();
    EXPECT_EQ(p.ended, 1);
    // What was heard before the seek, what the device held then (a few
    // buffers), and the second half.
    const WavFile wav = sink.File(1);
    const double expected = wav.sampleRate * double(heard + duration / 2) / 1e9;
    EXPECT_GT(double(wav.Frames()), expected - wav.sampleRate * 0.05);
    EXPECT_LT(double(wav.Frames()), expected + wav.sampleRate * 0.3);
}

// A RealMedia file without an index (as ffmpeg writes them) cannot seek in
// its demuxer: a seek starts the file again from its headers and the last
// keyframe before the position, found in the file once, instead of decoding
// it all from the start. In a 60-minute file each seek plays from the
// position to the end within 20 ms, and once the keyframes are known a seek
// reads no more than the headers and the file from shortly before the position.
TEST(GstAudioPipeline, RealMediaWithoutAnIndexResumesNearTheSeekPosition) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"rmdemux"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    constexpr double kBytesPerSecond = 4000; // 32 kbit/s
    const std::string path = MakeTempFolder() + "hour.rm";
    WriteFile(path, LongRealMediaClip(ReadFile(DataPath("audio/tone-ac3.rm")), 3600));
    WavSinkScope sink;
    Pipeline p;
    ASSERT_TRUE(p.Load(path));
    const int64_t duration = p.pipeline.DurationNs();
    ASSERT_GE(duration, 3600000 * kMs);
    const int64_t positionsMs[] = {3590000, 3595017};
    for (int play = 1; play <= 2; ++play) {
        const uint64_t readBefore = BytesRead();
        p.pipeline.Seek(positionsMs[play - 1] * kMs);
        p.pipeline.Play();
        ASSERT_TRUE(p.RunUntil([&] { return p.ended == play; }));
        const uint64_t read = BytesRead() - readBefore;
        const double left = double(duration - positionsMs[play - 1] * kMs) / 1e9;
        if (play == 2) {
            EXPECT_LT(double(read), kBytesPerSecond * (left + 1));
        }
        const WavFile wav = sink.File(play);
        EXPECT_NEAR(double(wav.Frames()) / wav.sampleRate, left, 0.02) << play;
    }
}

// The walk through an index-less RealMedia file's packets comes after its
// load, so a seek finds it done and reads only what it plays; a file left
// before its load came back is never walked.
TEST(GstAudioPipeline, RealMediaIsWalkedAfterItsLoadAndNotOnceLeft) {
    const std::string path = MakeTempFolder() + "hour.rm";
    WriteFile(path, LongRealMediaClip(ReadFile(DataPath("audio/tone-ac3.rm")), 3600));
    const auto fileBytes = double(std::filesystem::file_size(path));
    const auto loaderIdle = [] { return platform::GstAudioPipeline::LoaderIdle(); };
    WavSinkScope sink;
    Pipeline p;

    uint64_t readBefore = BytesRead();
    ASSERT_TRUE(p.Load(path));
    ASSERT_TRUE(p.RunUntil(loaderIdle));
    EXPECT_GT(double(BytesRead() - readBefore), fileBytes / 2);
    readBefore = BytesRead();
    p.pipeline.Seek(3590000 * kMs);
    ASSERT_TRUE(p.RunUntil([&] { return !p.pipeline.Settling(); }));
    EXPECT_LT(double(BytesRead() - readBefore), fileBytes / 10);

    readBefore = BytesRead();
    p.pipeline.Load(path);
    p.pipeline.Unload();
    ASSERT_TRUE(p.RunUntil(loaderIdle));
    EXPECT_LT(double(BytesRead() - readBefore), fileBytes / 10);
}

// A WMA decoder's first two frames are the codec's lead-in, not the file's
// sound, and its last frame's second half comes out only at the end of the
// stream: a song plays from its first sound to its last, sample for sample
// as ffmpeg decodes it, its last frame not cut at the container's stated
// length. The references are the left channel of ffmpeg's first 1,024 and
// last frame's samples of each file (ffmpeg -i F -af "pan=mono|c0=c0" -f s16le).
TEST(GstAudioPipeline, WmaSongsPlayFromTheirFirstSoundToTheirLastAsFfmpegDecodesThem) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    struct Case {
        const char* file;
        int sampleRate;
        size_t ffmpegFrames;
        size_t codecFrame; // samples per WMA frame at this rate
    } cases[] = {{"tone", 22050, 21504, 1024}, {"tone-44k", 44100, 20480, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = std::string("audio/") + c.file;
        const WavFile wav = PlayToEnd(DataPath(name + ".wma"));
        ASSERT_TRUE(wav.valid);
        ASSERT_EQ(wav.sampleRate, c.sampleRate);
        const Alignment start =
            Align(LeftChannel(wav), ReadSamples(DataPath(name + "-wma-start.s16")), c.sampleRate / 1000);
        EXPECT_LE(start.difference, 2) << "at a lag of " << start.lag << " samples";
        ASSERT_EQ(wav.Frames(), c.ffmpegFrames);
        const Alignment end = Align(LeftChannel(wav, c.ffmpegFrames - c.codecFrame),
                                    ReadSamples(DataPath(name + "-wma-end.s16")), 0);
        EXPECT_LE(end.difference, 2);
    }
}

// A seek into a WMA song's last frames plays the rest of its sound and ends
// once; a seek to its stated length, past its last sound, plays nothing.
// ffmpeg's decode of each file holds `ffmpegFrames` frames.
TEST(GstAudioPipeline, SeekingToTheEndOfAWmaSongPlaysWhatIsLeftAndEndsOnce) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    struct Case {
        const char* file;
        int64_t seekMs; // past its length: to the length
        int sampleRate;
        size_t ffmpegFrames;
    } cases[] = {{"tone.wma", 950, 22050, 21504},
                 {"tone.wma", 5000, 22050, 21504},
                 {"tone-44k.wma", 450, 44100, 20480},
                 {"tone-44k.wma", 5000, 44100, 20480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " from " << c.seekMs << " ms");
        WavSinkScope sink;
        Pipeline p;
        ASSERT_TRUE(p.Load(DataPath(std::string("audio/") + c.file)));
        p.pipeline.Seek(c.seekMs * kMs);
        p.pipeline.Play();
        ASSERT_TRUE(p.RunUntil([&] { return p.ended > 0; }));
        p.Settle();
        EXPECT_EQ(p.ended, 1);
        EXPECT_EQ(p.pipeline.PositionNs(), p.pipeline.DurationNs());
        const WavFile wav = sink.File(1);
        const double left = double(c.ffmpegFrames) - double(c.sampleRate) * double(c.seekMs) / 1000;
        EXPECT_NEAR(double(wav.Frames()), std::max(left, 0.0), c.sampleRate / 1000);
    }
}

// A seek lands on the sound of its position: what plays from there is what
// playing through has there, and then the rest of the song. WMA fills quiet
// high bands with pseudo-random noise whose sequence runs on across a seek,
// so the two differ by a few dozen steps there; one sample off would differ
// by more than 150 on this tone.
TEST(GstAudioPipeline, SeekingInAWmaSongPlaysTheSoundOfThePosition) {
    ASSERT_TRUE(platform::GstAudioPipeline::CanMake({"asfdemux", "avdec_wmav2"}))
        << "scripts/install-deps installs gstreamer1.0-plugins-ugly and gstreamer1.0-libav";
    for (const char* file : {"tone.wma", "tone-44k.wma"}) {
        SCOPED_TRACE(file);
        const std::string path = DataPath(std::string("audio/") + file);
        const WavFile whole = PlayToEnd(path);
        const WavFile fromSeek = PlayToEnd(path, 300 * kMs);
        ASSERT_TRUE(whole.valid && fromSeek.valid);
        const size_t seekFrame = size_t(whole.sampleRate) * 3 / 10;
        std::vector<int> there = LeftChannel(whole, seekFrame);
        there.resize(std::min<size_t>(there.size(), 1024));
        const int oneMs = whole.sampleRate / 1000;
        const Alignment alignment = Align(LeftChannel(fromSeek), there, oneMs);
        EXPECT_LE(alignment.difference, 64) << "at a lag of " << alignment.lag << " samples";
        EXPECT_NEAR(double(fromSeek.Frames()), double(whole.Frames() - seekFrame), oneMs);
    }
}
