#include "platform/waveout/WaveSinks.h"

#include "platform/DebugLog.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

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

    size_t Play(const uint8_t*, size_t bytes, const WaveInterrupt& interrupt) override {
        const int64_t frames = static_cast<int64_t>(bytes / static_cast<size_t>(FFormat.BlockAlign()));
        // A buffer follows the previous one, or starts now when the device fell
        // silent meanwhile (a pause, a late writer): silence is never made up
        // for by playing faster.
        const int64_t start = std::max(FPlayedUntilUs, FClock.NowUs());
        const int64_t end = start + UsOf(frames);
        // Short real sleeps keep a pause or reset prompt, and work for a virtual clock too.
        while (!interrupt.set.load(std::memory_order_acquire) && FClock.NowUs() < end) {
            const int64_t left = end - FClock.NowUs();
            std::this_thread::sleep_for(std::chrono::microseconds(std::clamp<int64_t>(left, 100, 5000)));
        }
        const int64_t stop = interrupt.set.load(std::memory_order_acquire)
                                 ? std::min(FClock.NowUs(), interrupt.atUs.load(std::memory_order_relaxed))
                                 : FClock.NowUs();
        const int64_t heardUs = std::clamp<int64_t>(stop - start, 0, end - start);
        const int64_t played = heardUs >= end - start ? frames : heardUs * FFormat.sampleRate / 1000000;
        FPlayedUntilUs = start + UsOf(played);
        return static_cast<size_t>(played) * static_cast<size_t>(FFormat.BlockAlign());
    }
    void Drop() override { FPlayedUntilUs = 0; }

private:
    int64_t UsOf(int64_t frames) const { return frames * 1000000 / FFormat.sampleRate; }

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

    // Unpaced: a pause simply stops the writing.
    size_t Play(const uint8_t* data, size_t bytes, const WaveInterrupt&) override {
        if (std::fwrite(data, 1, bytes, FFile) == bytes)
            FDataBytes += bytes;
        return bytes;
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

// A WAV file written at the real-time rate, as a device would play it: a
// pause, a seek or a volume change then lands inside a song, where a user
// meets it, rather than after a song that the unpaced file took in at once.
class PacedWavSink : public WaveSink {
public:
    PacedWavSink(std::unique_ptr<WavSink> file, const PcmFormat& format, const PlaybackClock& clock)
        : FFile(std::move(file)), FPace(format, clock) {}
    const char* Kind() const override { return "wav"; }
    std::string Path() const override { return FFile->Path(); }

    size_t Play(const uint8_t* data, size_t bytes, const WaveInterrupt& interrupt) override {
        const size_t played = FPace.Play(data, bytes, interrupt);
        return FFile->Play(data, played, interrupt);
    }
    void Drop() override {
        FPace.Drop();
        FFile->Drop();
    }

private:
    std::unique_ptr<WavSink> FFile;
    NullSink FPace;
};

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
        snd_pcm_uframes_t bufferFrames = 0;
        snd_pcm_uframes_t periodFrames = 0;
        if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(format.channels),
                               static_cast<unsigned>(format.sampleRate), 1, kLatencyUs) < 0 ||
            snd_pcm_get_params(pcm, &bufferFrames, &periodFrames) < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        snd_pcm_hw_params_t* params = nullptr;
        bool canPause = false;
        if (snd_pcm_hw_params_malloc(&params) == 0) {
            canPause =
                snd_pcm_hw_params_current(pcm, params) == 0 && snd_pcm_hw_params_can_pause(params) == 1;
            snd_pcm_hw_params_free(params);
        }
        return std::unique_ptr<AlsaSink>(new AlsaSink(pcm, format, bufferFrames, canPause));
    }
    ~AlsaSink() override { snd_pcm_close(FPcm); }

    const char* Kind() const override { return "alsa"; }

    // Writes only what the device has room for, waiting a few milliseconds at
    // a time, so that a pause or reset is never stuck behind a blocking write.
    size_t Play(const uint8_t* data, size_t bytes, const WaveInterrupt& interrupt) override {
        const size_t frameBytes = static_cast<size_t>(FFormat.BlockAlign());
        const snd_pcm_uframes_t frames = bytes / frameBytes;
        snd_pcm_uframes_t done = 0;
        while (done < frames && !interrupt.set.load(std::memory_order_acquire)) {
            const snd_pcm_sframes_t room = snd_pcm_avail_update(FPcm);
            if (room < 0) {
                if (snd_pcm_recover(FPcm, static_cast<int>(room), 1) < 0)
                    return bytes; // the device is gone: the buffer counts as played
                continue;
            }
            if (room == 0) {
                snd_pcm_wait(FPcm, kWaitMs);
                continue;
            }
            const snd_pcm_uframes_t chunk = std::min<snd_pcm_uframes_t>(frames - done, room);
            const snd_pcm_sframes_t written = WriteFrames(data + done * frameBytes, chunk);
            if (written < 0)
                return bytes;
            done += static_cast<snd_pcm_uframes_t>(written);
        }
        return done * frameBytes;
    }

    // A device that cannot pause is stopped; what it held unheard is written
    // again at the restart.
    void Pause() override {
        if (FCanPause && snd_pcm_state(FPcm) == SND_PCM_STATE_RUNNING && snd_pcm_pause(FPcm, 1) == 0)
            return;
        snd_pcm_sframes_t unheard = 0;
        if (snd_pcm_delay(FPcm, &unheard) < 0)
            unheard = 0;
        const size_t unheardBytes = std::min(static_cast<size_t>(std::max<snd_pcm_sframes_t>(unheard, 0)) *
                                                 static_cast<size_t>(FFormat.BlockAlign()),
                                             FRecent.size());
        FReplay.assign(FRecent.end() - static_cast<std::ptrdiff_t>(unheardBytes), FRecent.end());
        snd_pcm_drop(FPcm);
        snd_pcm_prepare(FPcm);
        FRecent.clear();
    }
    void Restart() override {
        if (snd_pcm_state(FPcm) == SND_PCM_STATE_PAUSED) {
            snd_pcm_pause(FPcm, 0);
            return;
        }
        const std::vector<uint8_t> replay = std::move(FReplay);
        FReplay.clear();
        const size_t frameBytes = static_cast<size_t>(FFormat.BlockAlign());
        // It fits: the device held it before the pause.
        if (!replay.empty())
            WriteFrames(replay.data(), replay.size() / frameBytes);
    }
    void Drop() override {
        snd_pcm_drop(FPcm);
        snd_pcm_prepare(FPcm);
        FRecent.clear();
        FReplay.clear();
    }
    void Finish() override { snd_pcm_drain(FPcm); }

private:
    static constexpr int kWaitMs = 5;

    AlsaSink(snd_pcm_t* pcm, const PcmFormat& format, snd_pcm_uframes_t bufferFrames, bool canPause)
        : FPcm(pcm), FFormat(format), FCanPause(canPause),
          FRecentLimit(bufferFrames * static_cast<size_t>(format.BlockAlign())) {}

    // Frames written, or a negative error once the device is gone. What the
    // device may still hold is remembered for a pause that has to stop it.
    snd_pcm_sframes_t WriteFrames(const uint8_t* data, snd_pcm_uframes_t frames) {
        snd_pcm_sframes_t written = snd_pcm_writei(FPcm, data, frames);
        if (written < 0)
            written = snd_pcm_recover(FPcm, static_cast<int>(written), 1);
        if (written <= 0)
            return written;
        FRecent.insert(FRecent.end(), data, data + written * FFormat.BlockAlign());
        if (FRecent.size() > 2 * FRecentLimit)
            FRecent.erase(FRecent.begin(), FRecent.end() - static_cast<std::ptrdiff_t>(FRecentLimit));
        return written;
    }

    snd_pcm_t* FPcm;
    PcmFormat FFormat;
    bool FCanPause;
    size_t FRecentLimit;          // the device's buffer in bytes
    std::vector<uint8_t> FRecent; // the latest bytes written, at least FRecentLimit of them
    std::vector<uint8_t> FReplay; // what a stopped pause took back unheard
};

constexpr std::string_view kPacedWavPrefix = "pacedwav:";

std::unique_ptr<WaveSink> OpenNamedSink(const std::string& choice, const PcmFormat& format,
                                        const PlaybackClock& clock) {
    if (choice == "null")
        return std::make_unique<NullSink>(format, clock);
    if (choice.starts_with("wav:") && choice.size() > 4)
        return WavSink::Create(choice.substr(4), format);
    if (choice.starts_with(kPacedWavPrefix) && choice.size() > kPacedWavPrefix.size())
        if (auto file = WavSink::Create(choice.substr(kPacedWavPrefix.size()), format))
            return std::make_unique<PacedWavSink>(std::move(file), format, clock);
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
