// The decoder kit against libmpg123 alone: CPU time (all threads) to open and
// play a 5-minute MP3 through a kit player into the unpaced wav sink, beside opening and decoding
// the same file straight with libmpg123. The goal: within 1.1 times. A third
// run decodes straight into the same sink, to tell the sink's share apart.

#include "platform/decoderkit/DecoderKit.h"
#include "platform/waveout/WaveOut.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 300; // of the one-second tone

const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "corvane-kit-bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

std::string BigEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// No MP3 encoder is at hand: five minutes of the committed one-second tone,
// frame after frame, behind the "Info" frame that counts them, as an encoder
// writes it (the tone is 32 kbit/s at 32000 Hz: 144-byte joint-stereo frames).
const std::string& FiveMinuteMp3() {
    static const std::string path = [] {
        constexpr size_t kFrameBytes = 144;
        constexpr size_t kSideInfoEnd = 36;
        std::ifstream tone(std::string(CORVANE_BENCH_DATA_DIR) + "/audio/tone.mp3", std::ios::binary);
        const std::string frames{std::istreambuf_iterator<char>(tone), std::istreambuf_iterator<char>()};
        const auto frameCount = static_cast<uint32_t>(frames.size() / kFrameBytes * kRepeats);
        std::string info = frames.substr(0, 4);
        info.resize(kSideInfoEnd, '\0');
        info += "Info" + BigEndian32(3) + BigEndian32(frameCount) + BigEndian32(frameCount * kFrameBytes);
        info.resize(kFrameBytes, '\0');
        const fs::path file = WorkFolder() / "five-minutes.mp3";
        std::ofstream out(file, std::ios::binary);
        out << info;
        for (int i = 0; i < kRepeats; ++i)
            out.write(frames.data(), std::streamsize(frames.size()));
        return file.string();
    }();
    return path;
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

void BM_KitPlaysIntoUnpacedSink(benchmark::State& state) {
    const std::string& mp3 = FiveMinuteMp3();
    const fs::path written = UseWavSink();
    EndWatch watch;
    const XA_NotificationTarget target{&EndWatch::Post, &watch};
    for (auto _ : state) {
        XA_Player* player = nullptr;
        player_new(&player, &target);
        control_message_send_S(player, XA_MSG_COMMAND_INPUT_OPEN, mp3.c_str());
        control_message_send_N(player, XA_MSG_COMMAND_PLAY);
        watch.Wait();
        player_delete(player);
        state.PauseTiming();
        fs::remove(written);
        state.ResumeTiming();
    }
}

void BM_Mpg123DecodesIntoTheSameSink(benchmark::State& state) {
    const std::string& mp3 = FiveMinuteMp3();
    const fs::path written = UseWavSink();
    constexpr size_t kChunk = 4 * 1152 * 4;
    std::vector<unsigned char> pcm(size_t(kRepeats) * 32000 * 4 + kChunk); // all of it, as the sink holds it
    for (auto _ : state) {
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_open(decoder, mp3.c_str());
        std::mutex lock;
        std::condition_variable wake;
        size_t played = 0;
        platform::WaveOut out;
        out.Open(platform::PcmFormat{2, 32000, 16}, [&](platform::WaveOut::Event event, const void*) {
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
    }
}

void BM_Mpg123DecodesTheSameFile(benchmark::State& state) {
    const std::string& mp3 = FiveMinuteMp3();
    std::vector<unsigned char> pcm(1152 * 4);
    for (auto _ : state) {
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
    }
}

} // namespace

// CPU time per file, the median of several runs each.
BENCHMARK(BM_KitPlaysIntoUnpacedSink)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Mpg123DecodesTheSameFile)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Mpg123DecodesIntoTheSameSink)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
