#pragma once

#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane_test {

// A canonical 44-byte-header PCM WAVE file as the `wav:` audio sink writes it.
struct WavFile {
    bool valid = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint32_t declaredDataBytes = 0;
    std::string data;

    size_t Frames() const { return channels > 0 ? data.size() / (size_t(channels) * bitsPerSample / 8) : 0; }
    // 16-bit samples, interleaved.
    std::vector<int16_t> Samples() const {
        std::vector<int16_t> samples(data.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(uint8_t(data[2 * i]) | (uint8_t(data[2 * i + 1]) << 8));
        return samples;
    }

    // The largest magnitude of one channel's samples, or of all of them when channel is -1.
    int Peak(int channel = -1) const {
        const auto samples = Samples();
        const size_t step = channel < 0 ? 1 : size_t(channels);
        int peak = 0;
        for (size_t i = channel < 0 ? 0 : size_t(channel); i < samples.size(); i += step)
            peak = std::max(peak, std::abs(int(samples[i])));
        return peak;
    }

    static WavFile Parse(const std::string& bytes) {
        WavFile wav;
        if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
            bytes.compare(36, 4, "data") != 0)
            return wav;
        auto le = [&](size_t at, int width) {
            uint32_t value = 0;
            for (int i = width - 1; i >= 0; --i)
                value = value << 8 | uint8_t(bytes[at + i]);
            return value;
        };
        wav.channels = int(le(22, 2));
        wav.sampleRate = int(le(24, 4));
        wav.bitsPerSample = int(le(34, 2));
        wav.declaredDataBytes = le(40, 4);
        wav.data = bytes.substr(44);
        wav.valid = le(4, 4) == bytes.size() - 8 && wav.declaredDataBytes == wav.data.size();
        return wav;
    }
};

// Routes the audio output of one test into numbered WAV files of a fresh
// folder; File(n) is what the n-th open of the device wrote.
class WavSinkScope {
public:
    // A paced sink takes the sound at the real-time rate, as a sound card
    // does; the plain one as fast as it comes.
    enum class Pace { AsFastAsItComes, RealTime };
    explicit WavSinkScope(Pace pace = Pace::AsFastAsItComes) : FBase(MakeTempFolder() + "out") {
        const char* kind = pace == Pace::RealTime ? "pacedwav:" : "wav:";
        ::setenv("CORVANE_AUDIO", (kind + FBase).c_str(), 1);
    }
    ~WavSinkScope() { ::setenv("CORVANE_AUDIO", "null", 1); }
    WavSinkScope(const WavSinkScope&) = delete;
    WavSinkScope& operator=(const WavSinkScope&) = delete;

    std::string Path(int n) const { return FBase + "-" + std::to_string(n) + ".wav"; }
    WavFile File(int n) const { return WavFile::Parse(ReadFile(Path(n))); }

private:
    std::string FBase;
};

} // namespace corvane_test
