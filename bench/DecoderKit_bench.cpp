// MP3 playback as the program plays it, through the decoder kit, against
// libmpg123 alone: CPU time (all threads) and instructions (user space, all
// threads; where the machine gives no counter, the label says so) to open and
// play a 5-minute 44.1 kHz stereo MP3 through a kit player into the unpaced
// wav sink, beside opening and decoding the same file straight with libmpg123.
// The goal: within 1.1 times. A third run decodes straight into the same
// sink, to tell the sink's share apart. The files are encoded at the start of
// the run with GStreamer's lame encoder from music-like sound (two drifting
// tones and a little noise, different in each channel): 128 and 320 kbit/s
// constant and lame's VBR at quality 2, each behind a Xing header. Run each
// benchmark in its own process (--benchmark_filter) for the anchor to stand
// apart from the kit.

#include "platform/decoderkit/DecoderKit.h"
#include "platform/waveout/WaveOut.h"

#include <benchmark/benchmark.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <linux/perf_event.h>
#include <mpg123.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 300;
constexpr int kRate = 44100;
constexpr int kChannels = 2;

const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "corvane-kit-bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Two drifting tones and a little noise, different in each channel.
std::vector<int16_t> MusicLikeSound() {
    std::vector<int16_t> samples(size_t(kSeconds) * kRate * kChannels);
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i / kChannels) / kRate;
        const int channel = int(i % kChannels);
        const double value = 0.3 * std::sin(2 * M_PI * (220 + 40 * std::sin(t / 3) + channel * 110) * t) +
                             0.2 * std::sin(2 * M_PI * 1375 * t) + jitter(noise);
        samples[i] = int16_t(std::lround(value * 32767 * 0.8));
    }
    return samples;
}

// Encodes the sound with lamemp3enc's settings (`encoder`) behind a Xing header.
std::string EncodedMp3(const std::string& name, const std::string& encoder) {
    const fs::path file = WorkFolder() / (name + ".mp3");
    if (fs::exists(file))
        return file.string();
    gst_init(nullptr, nullptr);
    const std::string description =
        "appsrc name=pcm format=time caps=audio/x-raw,format=S16LE,rate=" + std::to_string(kRate) +
        ",channels=" + std::to_string(kChannels) + ",layout=interleaved ! audioconvert ! lamemp3enc " +
        encoder + " ! xingmux ! filesink location=" + file.string() + ".part";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (pipeline == nullptr)
        return {};
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "pcm");
    std::vector<int16_t> sound = MusicLikeSound();
    const size_t bytes = sound.size() * sizeof(int16_t);
    auto* held = new std::vector<int16_t>(std::move(sound));
    GstBuffer* buffer =
        gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, held->data(), bytes, 0, bytes, held,
                                    [](gpointer data) { delete static_cast<std::vector<int16_t>*>(data); });
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = GstClockTime(kSeconds) * GST_SECOND;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    gst_object_unref(source);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* done = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                                  GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool encoded = done != nullptr && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
    if (done != nullptr && !encoded) {
        GError* error = nullptr;
        gst_message_parse_error(done, &error, nullptr);
        std::fprintf(stderr, "encoding %s: %s\n", name.c_str(), error != nullptr ? error->message : "?");
        g_clear_error(&error);
    }
    if (done != nullptr)
        gst_message_unref(done);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!encoded)
        return {};
    fs::rename(file.string() + ".part", file);
    return file.string();
}

const std::string& Mp3At128() {
    static const std::string path = EncodedMp3("cbr-128", "target=bitrate cbr=true bitrate=128");
    return path;
}
const std::string& Mp3At320() {
    static const std::string path = EncodedMp3("cbr-320", "target=bitrate cbr=true bitrate=320");
    return path;
}
const std::string& Mp3Vbr() {
    static const std::string path = EncodedMp3("vbr-q2", "target=quality quality=2");
    return path;
}

// User-space instructions of this process's threads, those started while it
// counts included (they fold into the count as they end).
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attributes{};
        attributes.size = sizeof(attributes);
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        attributes.inherit = 1;
        FFd = int(::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (FFd >= 0)
            ::close(FFd);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool Available() const { return FFd >= 0; }
    uint64_t Read() const {
        uint64_t value = 0;
        return FFd >= 0 && ::read(FFd, &value, sizeof(value)) == ssize_t(sizeof(value)) ? value : 0;
    }

private:
    int FFd = -1;
};

// Runs the benchmark's loop, counting the instructions of its iterations.
template <typename Body> void CountedRuns(benchmark::State& state, const std::string& mp3, Body body) {
    if (mp3.empty()) {
        state.SkipWithError("GStreamer's lame encoder (gstreamer1.0-plugins-good) made no file");
        return;
    }
    const InstructionCounter counter;
    const uint64_t before = counter.Read();
    for (auto _ : state)
        body();
    if (!counter.Available()) {
        state.SetLabel("no instruction counter on this machine");
        return;
    }
    state.counters["instructions"] =
        benchmark::Counter(double(counter.Read() - before), benchmark::Counter::kAvgIterations);
}

// Waits for the kit's end-of-stream notification.
class EndWatch {
public:
    static void Post(void* context, uint32_t id, uintptr_t wParam, intptr_t lParam) {
        auto* watch = static_cast<EndWatch*>(context);
        XA_Message message{};
        if (control_win32_params_to_message(nullptr, &message, id, wParam, lParam) != 0 ||
            message.code != XA_MSG_NOTIFY_PLAYER_STATE || message.data.state != XA_PLAYER_STATE_EOS)
            return;
        std::lock_guard lock(watch->FLock);
        watch->FEnded = true;
        watch->FWake.notify_all();
    }
    void Wait() {
        std::unique_lock lock(FLock);
        FWake.wait(lock, [this] { return FEnded; });
        FEnded = false;
    }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FEnded = false;
};

// The unpaced sink writes PATH-1.wav at each open; removed after each run, untimed.
fs::path UseWavSink() {
    const fs::path out = WorkFolder() / "played";
    ::setenv("CORVANE_AUDIO", ("wav:" + out.string()).c_str(), 1);
    return out.string() + "-1.wav";
}

void BM_KitPlaysIntoUnpacedSink(benchmark::State& state, const std::string& (*file)()) {
    const std::string& mp3 = file();
    const fs::path written = UseWavSink();
    EndWatch watch;
    const XA_NotificationTarget target{&EndWatch::Post, &watch};
    CountedRuns(state, mp3, [&] {
        XA_Player* player = nullptr;
        player_new(&player, &target);
        control_message_send_S(player, XA_MSG_COMMAND_INPUT_OPEN, mp3.c_str());
        control_message_send_N(player, XA_MSG_COMMAND_PLAY);
        watch.Wait();
        player_delete(player);
        state.PauseTiming();
        fs::remove(written);
        state.ResumeTiming();
    });
}

void BM_Mpg123DecodesIntoTheSameSink(benchmark::State& state, const std::string& (*file)()) {
    const std::string& mp3 = file();
    const fs::path written = UseWavSink();
    constexpr size_t kChunk = 4 * 1152 * 4;
    std::vector<unsigned char> pcm(size_t(kSeconds + 1) * kRate * 4 +
                                   kChunk); // all of it, as the sink holds it
    CountedRuns(state, mp3, [&] {
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_open(decoder, mp3.c_str());
        std::mutex lock;
        std::condition_variable wake;
        size_t played = 0;
        platform::WaveOut out;
        out.Open(platform::PcmFormat{kChannels, kRate, 16}, [&](platform::WaveOut::Event event, const void*) {
            if (event != platform::WaveOut::Event::BufferDone)
                return;
            std::lock_guard guard(lock);
            ++played;
            wake.notify_one();
        });
        size_t queued = 0, at = 0, got = 0;
        int result = MPG123_OK;
        while ((result == MPG123_OK || result == MPG123_NEW_FORMAT) && at + kChunk <= pcm.size()) {
            result = mpg123_read(decoder, pcm.data() + at, kChunk, &got);
            if (got > 0 && out.Write(pcm.data() + at, got))
                ++queued;
            at += got;
        }
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [&] { return played == queued; });
        }
        out.Close();
        mpg123_delete(decoder);
        state.PauseTiming();
        fs::remove(written);
        state.ResumeTiming();
    });
}

void BM_Mpg123DecodesTheSameFile(benchmark::State& state, const std::string& (*file)()) {
    const std::string& mp3 = file();
    std::vector<unsigned char> pcm(1152 * 4);
    CountedRuns(state, mp3, [&] {
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_open(decoder, mp3.c_str());
        for (size_t got = 0;;) {
            const int result = mpg123_read(decoder, pcm.data(), pcm.size(), &got);
            benchmark::DoNotOptimize(pcm.data());
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_delete(decoder);
    });
}

using Mp3File = const std::string& (*)();
using Mp3Benchmark = void (*)(benchmark::State&, Mp3File);

// Each benchmark on each file: CPU time per file, the median of several runs.
const bool kRegistered = [] {
    const std::pair<const char*, Mp3Benchmark> benchmarks[] = {
        {"BM_KitPlaysIntoUnpacedSink", &BM_KitPlaysIntoUnpacedSink},
        {"BM_Mpg123DecodesTheSameFile", &BM_Mpg123DecodesTheSameFile},
        {"BM_Mpg123DecodesIntoTheSameSink", &BM_Mpg123DecodesIntoTheSameSink}};
    const std::pair<const char*, Mp3File> files[] = {
        {"cbr128", &Mp3At128}, {"cbr320", &Mp3At320}, {"vbrq2", &Mp3Vbr}};
    for (const auto& [name, function] : benchmarks) {
        for (const auto& [fileName, file] : files)
            benchmark::RegisterBenchmark((std::string(name) + "/" + fileName).c_str(), function, file)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    }
    return true;
}();

} // namespace
