/*
 * Plays queued PCM buffers on a writer thread that drives a sink. The owner's calls only change
 * the queue and flags under FLock and wake the writer, which calls the sink and the callback with
 * the lock released. An interrupt flag cuts short the buffer being played, so that a pause or
 * reset need not wait for its end. A buffer stays at the front of the queue until it is fully
 * played, which lets a pause resume it and a reset return it.
 */
#include "platform/waveout/WaveOut.h"

#include "platform/waveout/WaveSinks.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kFullScale = 0xFFFF;

std::string SinkChoiceFromEnvironment() {
    const char* choice = std::getenv("CORVANE_AUDIO");
    return choice ? choice : "";
}

// Mono takes the left gain, as a one-channel wave device takes the low word.
void ScaleSamples(uint8_t* bytes, size_t size, const PcmFormat& format, const uint32_t gains[2]) {
    const size_t width = static_cast<size_t>(format.bitsPerSample / 8);
    for (size_t i = 0; i < size / width; ++i) {
        // Stereo samples alternate left and right, so even indexes take the first gain and odd
        // ones the second.
        const int64_t gain = gains[format.channels == 2 ? i % 2 : 0];
        if (width == 1) {
            const int centred = static_cast<int>(bytes[i]) - 128;
            // Unsigned 8-bit silence is 128, so scaling works on the distance from it: at gain
            // 32768, byte 228 is 100 above, becomes 50 above, and is stored as 178.
            bytes[i] = static_cast<uint8_t>(centred * gain / kFullScale + 128);
        } else {
            int16_t sample;
            std::memcpy(&sample, bytes + 2 * i, 2);
            sample = static_cast<int16_t>(sample * gain / kFullScale);
            std::memcpy(bytes + 2 * i, &sample, 2);
        }
    }
}

} // namespace

// Open relies on this: with these widths and channel counts a frame is 1 to 4 bytes, so the
// divisions by sample width and frame size never meet zero.
bool PcmFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           sampleRate > 0 && sampleRate <= 384000;
}

WaveOut::WaveOut(const PlaybackClock* clock) : FClock(clock ? clock : &SteadyPlaybackClock()) {}

WaveOut::~WaveOut() {
    // Joins the writer; destroying a thread that is still joinable would end the program.
    Close();
}

bool WaveOut::Open(const PcmFormat& format, Callback callback) {
    if (IsOpen() || !format.IsValid())
        return false;
    FFormat = format;
    FCallback = std::move(callback);
    FSink = OpenWaveSink(SinkChoiceFromEnvironment(), format, *FClock);
    FClosing = false;
    FResetRequested = false;
    FPaused = FSinkPaused = false;
    FInterrupt.set.store(false, std::memory_order_release);
    // Started last, because the writer uses the fields set above without further setup, and
    // because a joinable thread is what IsOpen reports.
    FWriter = std::thread([this] { WriterLoop(); });
    return true;
}

bool WaveOut::Write(const void* data, size_t bytes) {
    if (!IsOpen())
        return false;
    {
        std::lock_guard lock(FLock);
        // A trailing partial frame is cut off: 10 bytes of 16-bit stereo queue as 8. A buffer cut
        // to 0 bytes still gets its BufferDone.
        FQueue.push_back(Pending{data, bytes - bytes % static_cast<size_t>(FFormat.BlockAlign())});
    }
    FWake.notify_one();
    return true;
}

void WaveOut::Pause() {
    if (!IsOpen())
        return;
    {
        std::lock_guard lock(FLock);
        FPaused = true;
        Interrupt();
    }
    FWake.notify_all();
}

void WaveOut::Restart() {
    if (!IsOpen())
        return;
    {
        std::lock_guard lock(FLock);
        // If the writer has not yet acted on the pause, both pause flags are equal again and the
        // sink is never paused; the interrupted buffer simply goes on.
        FPaused = false;
    }
    FWake.notify_all();
}

bool WaveOut::Paused() const {
    std::lock_guard lock(FLock);
    return FPaused;
}

void WaveOut::Reset() {
    if (!IsOpen())
        return;
    std::unique_lock lock(FLock);
    FResetRequested = true;
    Interrupt();
    FWake.notify_all();
    // The writer clears the flag only after the last BufferDone, so the callback must not wait for
    // the thread that called Reset.
    FWake.wait(lock, [this] { return !FResetRequested; });
}

void WaveOut::Close() {
    if (!IsOpen())
        return;
    bool holdsSound;
    {
        std::lock_guard lock(FLock);
        // A paused device may hold unheard sound in the sink even with an empty queue, and that
        // would never play out.
        holdsSound = !FQueue.empty() || FPaused;
    }
    if (holdsSound)
        Reset(); // else the sink lets its last buffer play out
    {
        std::lock_guard lock(FLock);
        FClosing = true;
    }
    FWake.notify_all();
    FWriter.join();
    FSink.reset();
}

std::string WaveOut::SinkKind() const {
    return FSink ? FSink->Kind() : "";
}

std::string WaveOut::SinkPath() const {
    return FSink ? FSink->Path() : "";
}

void WaveOut::WriterLoop() {
    FCallback(Event::Opened, nullptr);
    bool wasReset = false;
    std::unique_lock lock(FLock);
    while (true) {
        FWake.wait(lock, [this] {
            return FClosing || FResetRequested || FPaused != FSinkPaused || (!FPaused && !FQueue.empty());
        });
        if (FResetRequested) {
            lock.unlock();
            FSink->Drop();
            // Takes FLock itself, so it must run while the loop has released it.
            ReturnAllQueued();
            lock.lock();
            FResetRequested = false;
            wasReset = true;
            FWake.notify_all();
            continue;
        }
        if (FPaused != FSinkPaused) {
            // Records the state about to be carried out; if the owner changes FPaused during the
            // sink call, the flags differ and the loop comes round again.
            FSinkPaused = FPaused;
            lock.unlock();
            if (FSinkPaused)
                FSink->Pause();
            else
                FSink->Restart();
            lock.lock();
            continue;
        }
        if (FQueue.empty() || FPaused) {
            if (FClosing)
                break; // nothing left to play
            continue;
        }
        // Set again by a pause or reset that comes while this buffer plays.
        FInterrupt.set.store(false, std::memory_order_release);
        // A copy, since the owner may append to the queue while the lock is released; only this
        // thread removes entries, so the front stays the same buffer.
        const Pending buffer = FQueue.front();
        lock.unlock();
        const size_t played = PlayRest(buffer);
        lock.lock();
        if (FResetRequested)
            continue; // this buffer comes back with the others
        // If 1000 of 4000 bytes were played, the entry stays in front with played at 1000, and the
        // next round plays the other 3000.
        if (buffer.played + played < buffer.bytes) {
            FQueue.front().played = buffer.played + played; // a pause cut it short
            continue;
        }
        FQueue.pop_front();
        wasReset = false;
        lock.unlock();
        FCallback(Event::BufferDone, buffer.data);
        lock.lock();
    }
    lock.unlock();
    // After a reset with no buffer completed since, the sink has been emptied and there is nothing
    // to play out.
    if (!wasReset)
        FSink->Finish();
    FCallback(Event::Closed, nullptr);
}

void WaveOut::Interrupt() {
    // The time is stored before the flag's release store, so a sink that reads the flag with
    // acquire also sees the time.
    FInterrupt.atUs.store(FClock->NowUs(), std::memory_order_relaxed);
    FInterrupt.set.store(true, std::memory_order_release);
}

size_t WaveOut::PlayRest(const Pending& buffer) {
    const uint8_t* rest = static_cast<const uint8_t*>(buffer.data) + buffer.played;
    const size_t size = buffer.bytes - buffer.played;
    return FSink->Play(WithGain(rest, size), size, FInterrupt);
}

void WaveOut::ReturnAllQueued() {
    std::deque<Pending> returned;
    {
        std::lock_guard lock(FLock);
        // Swapped out under the lock so that the callbacks run without it.
        returned.swap(FQueue);
    }
    for (const Pending& buffer : returned)
        FCallback(Event::BufferDone, buffer.data);
}

const uint8_t* WaveOut::WithGain(const uint8_t* bytes, size_t size) {
    const uint32_t volume = Volume();
    if (volume == 0xFFFFFFFFu)
        return bytes;
    // Scales a copy: the caller's data stays untouched, and the rest of a paused buffer is not
    // scaled twice.
    FScaled.assign(bytes, bytes + size);
    const uint32_t gains[2] = {volume & kFullScale, volume >> 16};
    ScaleSamples(FScaled.data(), FScaled.size(), FFormat, gains);
    return FScaled.data();
}

} // namespace platform
