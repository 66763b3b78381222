#include "platform/waveout/WaveSinks.h"

#include "platform/DebugLog.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace platform {

namespace {

class SteadyClock : public PlaybackClock {
public:
    int64_t NowUs() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Plays into nothing at the real-time rate of the format, against a clock.
class NullSink : public WaveSink {
public:
    NullSink(const PcmFormat& format, const PlaybackClock& clock) : FFormat(format), FClock(clock) {}
    const char* Kind() const override { return "null"; }

    void Play(const uint8_t*, size_t bytes, const std::atomic<bool>& interrupt) override {
        const int64_t frames = static_cast<int64_t>(bytes / static_cast<size_t>(FFormat.BlockAlign()));
        // Back to back after the first buffer: a late writer catches up.
        const int64_t start = FPlayedUntilUs != 0 ? FPlayedUntilUs : FClock.NowUs();
        FPlayedUntilUs = start + frames * 1000000 / FFormat.sampleRate;
        // Short real sleeps keep a reset prompt, and work for a virtual clock too.
        while (!interrupt.load(std::memory_order_acquire) && FClock.NowUs() < FPlayedUntilUs) {
            const int64_t left = FPlayedUntilUs - FClock.NowUs();
            std::this_thread::sleep_for(std::chrono::microseconds(std::clamp<int64_t>(left, 100, 5000)));
        }
    }
    void Drop() override { FPlayedUntilUs = 0; }

private:
    PcmFormat FFormat;
    const PlaybackClock& FClock;
    int64_t FPlayedUntilUs = 0;
};

// A canonical 44-byte RIFF/WAVE header; the two sizes are patched whenever the
// device resets or closes, so the file is complete at each of those points.
constexpr long kWavHeaderSize = 44;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class WavSink : public WaveSink {
public:
    static std::unique_ptr<WavSink> Create(const std::string& base, const PcmFormat& format) {
        const std::string path = NextFreeName(base);
        if (path.empty())
            return nullptr;
        std::FILE* file = std::fopen(path.c_str(), "wbe");
        if (file == nullptr)
            return nullptr;
        auto sink = std::unique_ptr<WavSink>(new WavSink(file, path));
        sink->WriteHeader(format);
        return sink;
    }
    ~WavSink() override {
        PatchSizes();
        std::fclose(FFile);
    }

    const char* Kind() const override { return "wav"; }
    std::string Path() const override { return FPath; }

    void Play(const uint8_t* data, size_t bytes, const std::atomic<bool>&) override {
        if (std::fwrite(data, 1, bytes, FFile) == bytes)
            FDataBytes += bytes;
    }
    void Drop() override { PatchSizes(); }

private:
    WavSink(std::FILE* file, std::string path) : FFile(file), FPath(std::move(path)) {}

    static std::string NextFreeName(const std::string& base) {
        constexpr int kMaxFiles = 1000000;
        for (int n = 1; n <= kMaxFiles; ++n) {
            std::string candidate = base + "-" + std::to_string(n) + ".wav";
            std::error_code error;
            if (!std::filesystem::exists(candidate, error) && !error)
                return candidate;
        }
        return {};
    }

    void WriteHeader(const PcmFormat& format) {
        uint8_t header[kWavHeaderSize] = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                          'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
        PutLe(header + 22, static_cast<uint32_t>(format.channels), 2);
        PutLe(header + 24, static_cast<uint32_t>(format.sampleRate), 4);
        PutLe(header + 28, static_cast<uint32_t>(format.sampleRate * format.BlockAlign()), 4);
        PutLe(header + 32, static_cast<uint32_t>(format.BlockAlign()), 2);
        PutLe(header + 34, static_cast<uint32_t>(format.bitsPerSample), 2);
        std::copy_n("data", 4, header + 36);
        std::fwrite(header, 1, sizeof header, FFile);
        PatchSizes();
    }

    void PatchSizes() {
        const uint32_t data =
            static_cast<uint32_t>(std::min<uint64_t>(FDataBytes, 0xFFFFFFFFu - kWavHeaderSize));
        uint8_t size[4];
        PutLe(size, data + kWavHeaderSize - 8, 4);
        std::fseek(FFile, kRiffSizeOffset, SEEK_SET);
        std::fwrite(size, 1, 4, FFile);
        PutLe(size, data, 4);
        std::fseek(FFile, kDataSizeOffset, SEEK_SET);
        std::fwrite(size, 1, 4, FFile);
        std::fseek(FFile, 0, SEEK_END);
        std::fflush(FFile);
    }

    std::FILE* FFile;
    std::string FPath;
    uint64_t FDataBytes = 0;
};

// A device that cannot be opened is reported once through the debug log, not
// by libasound on standard error.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public WaveSink {
public:
    static std::unique_ptr<AlsaSink> Create(const std::string& device, const PcmFormat& format) {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(IgnoreAlsaMessage); });
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return nullptr;
        constexpr unsigned kLatencyUs = 200000;
        const snd_pcm_format_t sampleFormat =
            format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(format.channels),
                               static_cast<unsigned>(format.sampleRate), 1, kLatencyUs) < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return std::unique_ptr<AlsaSink>(new AlsaSink(pcm, format));
    }
    ~AlsaSink() override { snd_pcm_close(FPcm); }

    const char* Kind() const override { return "alsa"; }

    void Play(const uint8_t* data, size_t bytes, const std::atomic<bool>& interrupt) override {
        auto frames = static_cast<snd_pcm_uframes_t>(bytes / static_cast<size_t>(FFormat.BlockAlign()));
        while (frames > 0 && !interrupt.load(std::memory_order_acquire)) {
            snd_pcm_sframes_t written = snd_pcm_writei(FPcm, data, frames);
            if (written < 0)
                written = snd_pcm_recover(FPcm, static_cast<int>(written), 1);
            if (written < 0)
                return; // the device is gone: the buffer counts as played
            frames -= static_cast<snd_pcm_uframes_t>(written);
            data += written * FFormat.BlockAlign();
        }
    }
    void Drop() override {
        snd_pcm_drop(FPcm);
        snd_pcm_prepare(FPcm);
    }
    void Finish() override { snd_pcm_drain(FPcm); }

private:
    AlsaSink(snd_pcm_t* pcm, const PcmFormat& format) : FPcm(pcm), FFormat(format) {}
    snd_pcm_t* FPcm;
    PcmFormat FFormat;
};

std::unique_ptr<WaveSink> OpenNamedSink(const std::string& choice, const PcmFormat& format,
                                        const PlaybackClock& clock) {
    if (choice == "null")
        return std::make_unique<NullSink>(format, clock);
    if (choice.starts_with("wav:") && choice.size() > 4)
        return WavSink::Create(choice.substr(4), format);
    if (choice.empty() || choice == "alsa")
        return AlsaSink::Create("default", format);
    if (choice.starts_with("alsa:") && choice.size() > 5)
        return AlsaSink::Create(choice.substr(5), format);
    return nullptr;
}

} // namespace

const PlaybackClock& SteadyPlaybackClock() {
    static const SteadyClock clock;
    return clock;
}

std::unique_ptr<WaveSink> OpenWaveSink(const std::string& choice, const PcmFormat& format,
                                       const PlaybackClock& clock) {
    if (auto sink = OpenNamedSink(choice, format, clock))
        return sink;
    DebugLog("Audio output \"" + (choice.empty() ? std::string("alsa") : choice) +
             "\" cannot be opened; playing into the null output");
    return std::make_unique<NullSink>(format, clock);
}

} // namespace platform
