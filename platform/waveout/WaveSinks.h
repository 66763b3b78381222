#pragma once

#include "platform/waveout/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Where a WaveOut's samples go. Used only by the device's writer thread.
class WaveSink {
public:
    virtual ~WaveSink() = default;
    virtual const char* Kind() const = 0;
    virtual std::string Path() const { return {}; }
    // Plays whole frames and returns how many bytes it played: all of them,
    // unless interrupt was set meanwhile.
    virtual size_t Play(const uint8_t* data, size_t bytes, const WaveInterrupt& interrupt) = 0;
    // Holds what is still playing, to go on with at Restart.
    virtual void Pause() {}
    virtual void Restart() {}
    // Forgets what is still playing: the device was reset.
    virtual void Drop() = 0;
    // Lets what is still playing finish: the device closes after its last buffer.
    virtual void Finish() {}
};

// The sink that choice (the value of CORVANE_AUDIO) names, opened for format;
// the null sink, with one debug-log line, when that one cannot be opened.
std::unique_ptr<WaveSink> OpenWaveSink(const std::string& choice, const PcmFormat& format,
                                       const PlaybackClock& clock);

// Real steady time.
const PlaybackClock& SteadyPlaybackClock();

} // namespace platform
