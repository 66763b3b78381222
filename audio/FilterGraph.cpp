/*
 * Translates between the units of the graph's callers and those of the GStreamer pipeline that
 * does the playing: media time to nanoseconds, hundredths of a decibel to linear gain. Volume and
 * balance are kept here as two separate numbers, and ApplyGain merges them into one gain per
 * channel whenever either changes.
 */
#include "audio/FilterGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t kNsPerMediaUnit = 100;
constexpr int32_t kMinBasicVolume = -10000;
constexpr int32_t kMaxBalance = 10000;

// Hundredths of a decibel below full scale as a 0..65535 gain.
uint32_t Gain(int32_t hundredthsOfDb) {
    // Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: 0 gives 65535,
    // -600 gives 32845, and -10000 still gives 1 rather than 0.
    return static_cast<uint32_t>(std::lrint(65535.0 * std::pow(10.0, hundredthsOfDb / 2000.0)));
}

} // namespace

TFilterGraph::TFilterGraph(const platform::PlaybackClock* clock, std::vector<std::string> required)
    : FPipeline(clock, std::move(required)) {
    FPipeline.OnEnded = [this] {
        if (OnGraphComplete)
            OnGraphComplete();
    };
}

std::vector<std::string> TFilterGraph::RequiredElements() {
    // The decoder is chosen by decodebin, but naming one of libav's has its
    // plugin loaded when the engine starts rather than within the first load.
    return {"filesrc",      "decodebin",     "asfdemux",   "avdec_wmav2",
            "audioconvert", "audioresample", "capsfilter", "appsink"};
}

void TFilterGraph::SetActive(bool value) {
    // Setting the same value again must not unload the file or reset its volume and balance.
    if (value == FActive)
        return;
    FActive = value;
    FPipeline.Unload();
    FBasicVolume = 0;
    FBalance = 0;
    ApplyGain();
}

bool TFilterGraph::RenderFile(const std::string& fileName) {
    if (!FActive)
        return false;
    FPipeline.Load(fileName);
    return true;
}

void TFilterGraph::Run() {
    FPipeline.Play();
}

void TFilterGraph::Pause() {
    FPipeline.Pause();
}

void TFilterGraph::Stop() {
    FPipeline.Stop();
}

void TFilterGraph::DisconnectAll() {
    FPipeline.Unload();
}

void TFilterGraph::SetVolume(int32_t value) {
    if (!FActive)
        return;
    FBasicVolume = std::clamp(value - kFullVolume, kMinBasicVolume, 0);
    ApplyGain();
}

void TFilterGraph::SetBalance(int32_t value) {
    if (!FActive)
        return;
    FBalance = std::clamp(value, -kMaxBalance, kMaxBalance);
    ApplyGain();
}

void TFilterGraph::ApplyGain() {
    // Balance only ever lowers one side: at full volume a balance of 2000 leaves the right at
    // 65535 and cuts the left to a tenth.
    const uint32_t left = Gain(FBasicVolume - std::max(FBalance, 0));
    const uint32_t right = Gain(FBasicVolume + std::min(FBalance, 0));
    FPipeline.SetVolume(left | right << 16);
}

int64_t TFilterGraph::Duration() const {
    return FPipeline.DurationNs() / kNsPerMediaUnit;
}

int64_t TFilterGraph::CurrentPosition() const {
    return FPipeline.PositionNs() / kNsPerMediaUnit;
}

int64_t TFilterGraph::StopPosition() const {
    return Duration();
}

void TFilterGraph::SetCurrentPosition(int64_t position) {
    // The upper bound keeps the multiplication below from overflowing 64 bits.
    constexpr int64_t kLatest = INT64_MAX / kNsPerMediaUnit;
    FPipeline.Seek(std::clamp<int64_t>(position, 0, kLatest) * kNsPerMediaUnit);
}
