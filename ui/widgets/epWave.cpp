/*
 * Holds wave files in memory and plays them through one shared output device. A player passes its
 * bytes to SoundChannel, which stops the current sound, parses the new one, opens the device in
 * its format and writes all samples as one buffer. When that buffer is done, a callback on the
 * writer thread updates the state under FLock and posts the device work, repeating or closing, to
 * the user-interface thread. Each start and stop raises FGeneration, which lets late callbacks of
 * an earlier sound be recognised and dropped.
 */
#include "ui/epWave.h"

#include "platform/UiExecutor.h"
#include "platform/waveout/WaveOut.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace {

// Reads count bytes, at most 4, lowest byte first: 44 AC (hex) gives 0xAC44, or 44100. There is no
// bounds check, so callers make sure the bytes exist.
uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return value;
}

// The size test comes first, so a tag cut off by the end of the data is simply no match.
bool HasTag(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    return bytes.size() >= at + 4 && std::equal(tag, tag + 4, bytes.begin() + std::ptrdiff_t(at));
}

struct PcmSound {
    platform::PcmFormat format;
    std::vector<uint8_t> samples;
};

// The PCM samples of a RIFF WAVE image; nothing for anything else.
std::optional<PcmSound> ParseWave(const std::vector<uint8_t>& bytes) {
    if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE"))
        return std::nullopt;
    std::optional<platform::PcmFormat> format;
    // Chunks start after the 12 bytes of RIFF tag, length and WAVE tag; the length field there is
    // not consulted.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const size_t size = Le(bytes, at + 4, 4);
        const size_t body = at + 8;
        // A chunk claiming more than the data holds is cut to what is there, so a truncated file
        // still plays its remaining samples.
        const size_t available = std::min(size, bytes.size() - body);
        if (HasTag(bytes, at, "fmt ") && available >= 16) {
            if (Le(bytes, body, 2) != 1) // only uncompressed PCM
                return std::nullopt;
            format = platform::PcmFormat{int(Le(bytes, body + 2, 2)), int(Le(bytes, body + 4, 4)),
                                         int(Le(bytes, body + 14, 2))};
        } else if (HasTag(bytes, at, "data") && format && format->IsValid()) {
            // Rounds down to whole frames: 10 bytes with 4-byte frames give 2 frames, so 8 bytes
            // are kept. A data chunk ahead of a valid fmt chunk is passed over.
            const size_t frames = available / size_t(format->BlockAlign());
            const auto begin = bytes.begin() + std::ptrdiff_t(body);
            return PcmSound{*format, {begin, begin + std::ptrdiff_t(frames * size_t(format->BlockAlign()))}};
        }
        // A size of 5 moves on by 6. The claimed size is used here, not the cut one, so an
        // overlong chunk ends the loop.
        at = body + size + (size & 1); // chunks are padded to even length
    }
    return std::nullopt;
}

// The one channel: a sound started here ends the one before it.
class SoundChannel {
public:
    static SoundChannel& Instance() {
        static SoundChannel channel;
        return channel;
    }

    // Returns false when noStop yields to a playing sound, or when the wave cannot be parsed, has
    // no samples or cannot be opened. In the latter cases the previous sound has already been
    // stopped.
    bool Play(const std::vector<uint8_t>& wave, bool wait, bool loop, bool noStop) {
        if (noStop && IsPlaying())
            return false;
        Stop();
        auto sound = ParseWave(wave);
        if (!sound || sound->samples.empty())
            return false;
        uint64_t generation = 0;
        {
            // The new state is complete before the device opens, so a callback finds its own
            // generation in place.
            std::lock_guard lock(FLock);
            FSound = std::move(*sound);
            FLoop = loop;
            FPlaying = true;
            generation = ++FGeneration;
        }
        if (!FOut.Open(FSound.format, [this, generation](platform::WaveOut::Event event, const void*) {
                if (event == platform::WaveOut::Event::BufferDone)
                    BufferPlayed(generation);
            })) {
            std::lock_guard lock(FLock);
            FPlaying = false;
            return false;
        }
        FOut.Write(FSound.samples.data(), FSound.samples.size());
        if (wait && !loop)
            WaitForEnd();
        return true;
    }

    void Stop() {
        {
            std::lock_guard lock(FLock);
            ++FGeneration; // buffers of the stopped sound report to nobody
            FPlaying = false;
        }
        FDone.notify_all();
        // Closed after FLock is released, because BufferPlayed needs that lock on the writer
        // thread.
        FOut.Close();
    }

    bool IsPlaying() {
        std::lock_guard lock(FLock);
        return FPlaying;
    }

private:
    // Writer thread: only notes the end and hands further work to the
    // user-interface thread, which owns the device.
    void BufferPlayed(uint64_t generation) {
        std::lock_guard lock(FLock);
        if (generation != FGeneration)
            return;
        if (FLoop) {
            platform::Ui().Post([this, generation] { Requeue(generation); });
            return;
        }
        // Ends a waiting Play without help from the user-interface thread, which may be the one
        // blocked in WaitForEnd; the posted close runs once that thread is free again.
        FPlaying = false;
        FDone.notify_all();
        platform::Ui().Post([this, generation] { CloseIfIdle(generation); });
    }

    void Requeue(uint64_t generation) {
        // Another sound may have started or stopped between posting and running, so the generation
        // is checked again before the same samples are queued for the next round.
        if (Current(generation))
            FOut.Write(FSound.samples.data(), FSound.samples.size());
    }

    void CloseIfIdle(uint64_t generation) {
        // Without this check a late close would cut off a newer sound.
        if (Current(generation))
            FOut.Close();
    }

    bool Current(uint64_t generation) {
        std::lock_guard lock(FLock);
        return generation == FGeneration;
    }

    void WaitForEnd() {
        const auto bytesPerSecond = int64_t(FSound.format.sampleRate) * FSound.format.BlockAlign();
        // With 44100 Hz and 4-byte frames, 352800 bytes at 176400 per second make 2000 ms, so the
        // wait lasts 4 seconds at most.
        const auto length = std::chrono::milliseconds(int64_t(FSound.samples.size()) * 1000 / bytesPerSecond);
        std::unique_lock lock(FLock);
        FDone.wait_for(lock, length + std::chrono::seconds(2), [this] { return !FPlaying; });
    }

    platform::WaveOut FOut;
    // Guards FLoop, FPlaying and FGeneration, which both threads use.
    std::mutex FLock;
    std::condition_variable FDone;
    PcmSound FSound;
    bool FLoop = false;
    bool FPlaying = false;
    uint64_t FGeneration = 0;
};

} // namespace

bool TepWave::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // On failure the old bytes stay and OnChange is not called. The content is not checked here; a
    // file that is no wave only fails when played.
    if (!in)
        return false;
    LoadFromBytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    return true;
}

bool TepWave::SaveToFile(const std::string& fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(FData.data()), std::streamsize(FData.size()));
    return bool(out);
}

void TepWave::LoadFromBytes(std::vector<uint8_t> bytes) {
    FData = std::move(bytes);
    Changed();
}

void TepWave::Assign(const TepWave* source) {
    if (source != nullptr && source != this)
        FData = source->FData;
    Changed();
}

void TepWave::Changed() {
    FModified = true;
    if (OnChange)
        OnChange(*this);
}

TepWavePlayer::TepWavePlayer(QObject* parent) : QObject(parent) {}

TepWavePlayer::~TepWavePlayer() {
    // The channel is shared, so this also ends a sound started by another player.
    wave_channel::Stop();
}

void TepWavePlayer::SetOptions(TepWavePlayOpts options) {
    FOptions = options;
}

void TepWavePlayer::Play() {
    // Runs before the options and wave are read, so a handler can still change them or disable the
    // player.
    if (BeforePlay)
        BeforePlay(*this);
    if (FEnabled) {
        // Options are bit masks: wpoAsync is 2 and wpoLoop is 8, so both together are 10. Waiting
        // depends on wpoAsync being absent, not on wpoSync being set.
        const auto has = [this](TepWavePlayOpt opt) { return (FOptions & WavePlayOpt(opt)) != 0; };
        if (FWave.Bytes().empty())
            wave_channel::Stop();
        else
            // A looping sound only ends when stopped, so it never blocks.
            SoundChannel::Instance().Play(FWave.Bytes(), !has(TepWavePlayOpt::wpoAsync),
                                          has(TepWavePlayOpt::wpoLoop), has(TepWavePlayOpt::wpoNoStop));
    }
    // Also called when the player is disabled or the sound failed to start; with wpoAsync the
    // sound may still be playing.
    if (AfterPlay)
        AfterPlay(*this);
}

namespace wave_channel {

bool IsPlaying() {
    return SoundChannel::Instance().IsPlaying();
}

void Stop() {
    SoundChannel::Instance().Stop();
}

} // namespace wave_channel
