// The own decoder driver against libvorbisfile: a 5-minute Ogg Vorbis file
// decoded as fast as it goes (an unpaced output) beside the raw library: CPU
// time (all threads) per file, the median of several runs, also reported as
// times real time. (The program plays MP3 through the decoder kit, not this
// driver: DecoderKit_bench times that path.)

#include "audio/OggPlayer.h"
#include "platform/UiExecutor.h"
#include "support/OggEncoder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 300;
constexpr int kRate = 44100;

// Runs posts as soon as they come; the benchmark needs no timers.
class PromptExecutor : public platform::UiExecutor {
public:
    platform::TimerId StartTimer(int, bool, platform::Closure) override { return 0; }
    void StopTimer(platform::TimerId) override {}
    void RunUntilDone(const bool& done) {
        while (!done) {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FPosted; });
            FPosted = false;
            lock.unlock();
            RunPending();
        }
    }

protected:
    void Wake() override {
        std::lock_guard lock(FLock);
        FPosted = true;
        FWake.notify_one();
    }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FPosted = false;
};

// The null sink against a clock that is always far ahead: it never waits.
class UnpacedClock : public platform::PlaybackClock {
public:
    int64_t NowUs() const override { return FNow.fetch_add(3'600'000'000) + 3'600'000'000; }

private:
    mutable std::atomic<int64_t> FNow{0};
};

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data())) + "/";
    }();
    return folder;
}

// Music-like test sound: two drifting tones and a little noise.
std::vector<float> Sound(int channel) {
    std::vector<float> samples(size_t(kSeconds) * kRate);
    std::mt19937 noise(7 + channel);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        samples[i] = float(0.3 * std::sin(2 * M_PI * (220 + 40 * std::sin(t / 3) + channel * 110) * t) +
                           0.2 * std::sin(2 * M_PI * 1375 * t)) +
                     jitter(noise);
    }
    return samples;
}

// Encodes the test sound at about 128 kbit/s with libvorbisenc.
std::string OggFile() {
    static const std::string path = [] {
        const std::string file = Folder() + "five-minutes.ogg";
        const std::vector<float> channels[2] = {Sound(0), Sound(1)};
        std::ofstream(file, std::ios::binary) << fixtures::EncodeOgg(
            2, kRate, channels[0].size(), [&](int channel, size_t frame) { return channels[channel][frame]; },
            0.4F);
        return file;
    }();
    return path;
}

void ReportRealTime(benchmark::State& state, double audioSeconds) {
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DriverDecode(benchmark::State& state, const std::string& path) {
    PromptExecutor executor;
    platform::SetUi(&executor);
    UnpacedClock clock;
    const TDecoderLibraries libraries{&platform::MpgLibStaticApi(), &platform::VorbisStaticApi()};
    ::setenv("CORVANE_AUDIO", "null", 1);
    double seconds = 0;
    for (auto _ : state) {
        TOggPlayer player(libraries, &clock);
        bool ended = false;
        player.OnPlayEnd = [&](TOggPlayer*) { ended = true; };
        if (!player.Open(path)) {
            state.SkipWithError("cannot open");
            break;
        }
        seconds = player.Length() / 1000.0;
        player.Play();
        executor.RunUntilDone(ended);
    }
    platform::SetUi(nullptr);
    ReportRealTime(state, seconds);
}

void BM_RawVorbisfile(benchmark::State& state) {
    const std::string path = OggFile();
    std::vector<char> buffer(4608);
    for (auto _ : state) {
        OggVorbis_File file;
        ov_fopen(path.c_str(), &file);
        int section = 0;
        while (ov_read(&file, buffer.data(), int(buffer.size()), 0, 2, 1, &section) > 0)
            benchmark::DoNotOptimize(buffer.data());
        ov_clear(&file);
    }
    ReportRealTime(state, kSeconds);
}

} // namespace

BENCHMARK_CAPTURE(BM_DriverDecode, Ogg, OggFile())
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawVorbisfile)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
