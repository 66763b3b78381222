// How soon sound comes back after a seek in a 60-minute RealMedia file
// without an index (as ffmpeg writes them), through the pipeline the
// RealAudio engine plays with (the goal: 50 ms anywhere in the file). Iteration
// time: from the Seek call until the first sound of the position has been
// written to the output (the `wav:` sink, which takes it at once). A seek
// comes once the load and the walk through the file's packet headers that
// follows it are done, as a user's seek comes after the song has begun.
// Counters: the first seek after a load and a second one to the same
// position. The anchor (BM_StartOfPlay, run it alone with --benchmark_filter
// for its own process) is what any restart costs at the least: from loading
// the file and playing it to its first sound.

#include "platform/UiExecutor.h"
#include "platform/gst/GstAudioPipeline.h"
#include "support/RealMediaClip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr int64_t kNsPerSecond = 1000000000;

// The run's files, removed when it ends.
const std::filesystem::path& Folder() {
    static const struct Scratch {
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() { std::filesystem::remove_all(path); }
        std::filesystem::path path = std::filesystem::temp_directory_path() / "corvane-realaudio-seek";
    } scratch;
    return scratch.path;
}

platform::ManualExecutor& Ui() {
    static platform::ManualExecutor* executor = [] {
        ::setenv("CORVANE_AUDIO", ("wav:" + (Folder() / "out").string()).c_str(), 1);
        auto* ui = new platform::ManualExecutor;
        platform::SetUi(ui);
        return ui;
    }();
    return *executor;
}

// The hour-long file, made once per run from the tests' one-second clip.
const std::string& HourLongFile() {
    static const std::string path = [] {
        std::ifstream fixture(std::string(CORVANE_BENCH_DATA_DIR) + "/audio/tone-ac3.rm", std::ios::binary);
        const std::string clip((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
        std::string file = Folder() / "hour.rm";
        std::ofstream(file, std::ios::binary) << corvane_test::LongRealMediaClip(clip, 3600);
        return file;
    }();
    return path;
}

bool Load(platform::GstAudioPipeline& pipeline) {
    pipeline.Load(HourLongFile());
    return Ui().RunUntil([&] { return !pipeline.Settling() && platform::GstAudioPipeline::LoaderIdle(); },
                         10s) &&
           !pipeline.Broken();
}

// Milliseconds from `start` until something past `fromNs` has been heard.
double MsUntilHeardPast(platform::GstAudioPipeline& pipeline, int64_t fromNs,
                        const std::function<void()>& start) {
    bool heard = false;
    pipeline.OnPositionChanged = [&] { heard = heard || pipeline.PositionNs() > fromNs; };
    const auto begin = Clock::now();
    start();
    if (!Ui().RunUntil([&] { return heard; }, 30s))
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void BM_RealAudioSeek(benchmark::State& state) {
    Ui();
    const int64_t positionNs = state.range(0) * kNsPerSecond;
    double firstMax = 0, againMax = 0;
    for (auto _ : state) {
        platform::GstAudioPipeline pipeline;
        if (!Load(pipeline)) {
            state.SkipWithError("the file did not load");
            return;
        }
        const double first = MsUntilHeardPast(pipeline, positionNs, [&] {
            pipeline.Seek(positionNs);
            pipeline.Play();
        });
        const double again = MsUntilHeardPast(pipeline, positionNs, [&] { pipeline.Seek(positionNs); });
        if (first < 0 || again < 0) {
            state.SkipWithError("no sound after the seek");
            return;
        }
        firstMax = std::max(firstMax, first);
        againMax = std::max(againMax, again);
        state.SetIterationTime(first / 1000);
    }
    state.counters["first_seek_ms_max"] = firstMax;
    state.counters["again_seek_ms_max"] = againMax;
}
BENCHMARK(BM_RealAudioSeek)
    ->Arg(30)
    ->Arg(900)
    ->Arg(1800)
    ->Arg(3500)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_StartOfPlay(benchmark::State& state) {
    Ui();
    for (auto _ : state) {
        platform::GstAudioPipeline pipeline;
        const double ms = MsUntilHeardPast(pipeline, 0, [&] {
            pipeline.Load(HourLongFile());
            pipeline.Play();
        });
        if (ms < 0) {
            state.SkipWithError("no sound");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_StartOfPlay)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
