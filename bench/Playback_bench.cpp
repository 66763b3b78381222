// How promptly playback answers the user: how long the Ogg engine's Pause,
// Seek and Stop hold the user-interface thread (the goal: 20 ms each), and how
// far a one-second pause moves the end of a song on each engine from one
// second later (the goal: within 20 ms). The sound goes to the null sink,
// which plays at the real-time rate.

#include "audio/CvnFormat.h"
#include "audio/CvnOggPlayKernel.h"
#include "audio/CvnPlayCore.h"
#include "audio/KitFixtures.h"
#include "platform/ProgramPaths.h"
#include "platform/UiExecutor.h"

#include "BenchApplication.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const TDecoderLibraries kStaticLibraries{&platform::MpgLibStaticApi(), &platform::VorbisStaticApi()};

// The user-interface thread of the benchmark: its queue runs while it waits.
platform::ManualExecutor& Ui() {
    static platform::ManualExecutor* executor = [] {
        ::setenv("CORVANE_AUDIO", "null", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* ui = new platform::ManualExecutor;
        platform::SetUi(ui);
        return ui;
    }();
    return *executor;
}

void RunFor(std::chrono::milliseconds time) {
    Ui().RunUntil([] { return false; }, time);
}

std::string Fixture(const std::string& name) {
    return std::string(CORVANE_BENCH_DATA_DIR) + "/audio/" + name;
}

double MillisecondsOf(const std::function<void()>& call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_OggPauseSeekStop(benchmark::State& state) {
    Ui();
    TCvnOggPlayKernel kernel(nullptr, kStaticLibraries);
    kernel.SetFileName(Fixture("tone-stereo.ogg"));
    kernel.Open();
    double pause = 0, seek = 0, stop = 0;
    for (auto _ : state) {
        kernel.Play();
        RunFor(50ms);
        const double paused = MillisecondsOf([&] { kernel.Pause(); });
        kernel.Resume();
        RunFor(20ms);
        const double sought = MillisecondsOf([&] { kernel.SetAudioPosition(700); });
        RunFor(20ms);
        const double stopped = MillisecondsOf([&] { kernel.Stop(); });
        pause = std::max(pause, paused);
        seek = std::max(seek, sought);
        stop = std::max(stop, stopped);
        state.SetIterationTime(std::max({paused, sought, stopped}) / 1000);
    }
    kernel.Close();
    state.counters["pause_ms_max"] = pause;
    state.counters["seek_ms_max"] = seek;
    state.counters["stop_ms_max"] = stop;
}
BENCHMARK(BM_OggPauseSeekStop)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

std::unique_ptr<TCvnPlayKernelObject> BenchEngine(uint8_t kind, TCvnPlayCore* core) {
    if (kind == EngineOggPlayer)
        return std::make_unique<TCvnOggPlayKernel>(core, kStaticLibraries);
    return TCvnPlayCore::ProgramEngine(kind, core);
}

// Iteration time: how far the end moved from one second later.
void BM_OneSecondPauseMovesTheEnd(benchmark::State& state, const char* file) {
    Ui();
    EnsureOffscreenApplication();
    fixtures::StaticKitScope kit;
    QWidget form;
    TCvnPlayCore core(BenchEngine);
    int completions = 0;
    core.SetOnPlayComplete([&](TCvnPlayKernelObject*) { ++completions; });
    core.SetWorkPath(platform::ProgramFolder());
    core.SetMainForm(&form);
    core.SetFileName(Fixture(file));
    const auto playToEnd = [&](bool withPause) {
        core.Close();
        core.Open();
        const int before = completions;
        const auto start = Clock::now();
        core.Play();
        if (withPause) {
            RunFor(300ms);
            core.Pause();
            RunFor(1000ms);
            core.Resume();
        }
        if (!Ui().RunUntil([&] { return completions > before; }, 10s))
            state.SkipWithError("the song never ended");
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    playToEnd(false); // the first play loads what later ones find ready
    double worst = 0;
    double sum = 0;
    for (auto _ : state) {
        const double straight = playToEnd(false);
        const double paused = playToEnd(true);
        const double error = paused - straight - 1000;
        worst = std::max(worst, std::abs(error));
        sum += error;
        state.SetIterationTime(std::abs(error) / 1000);
    }
    state.counters["error_ms_mean"] = sum / double(state.iterations());
    core.Stop();
    core.Close();
    core.SetFileName("");
    state.counters["error_ms_max"] = worst;
}
const bool kRegistered = [] {
    for (const char* file : {"tone.mp3", "tone-stereo.ogg", "tone.wma", "tone-ac3.rm"})
        benchmark::RegisterBenchmark(("BM_OneSecondPauseMovesTheEnd/" + std::string(file)).c_str(),
                                     BM_OneSecondPauseMovesTheEnd, file)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
