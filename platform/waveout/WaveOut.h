#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct PcmFormat {
    int channels = 2;
    int sampleRate = 44100;
    int bitsPerSample = 16;

    int BlockAlign() const { return channels * (bitsPerSample / 8); }
    bool IsValid() const;
};

// The clock the paced `null` sink plays against: steady time in the program, a
// virtual clock that the test moves in tests.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    virtual int64_t NowUs() const = 0;
};

class WaveSink;

// Cuts short the buffer a sink is playing: set by a pause or reset, at atUs on
// the device's clock (a paced sink counts as heard only what played until then).
struct WaveInterrupt {
    std::atomic<bool> set{false};
    std::atomic<int64_t> atUs{0};
};

// The waveform-audio output device: open it with a PCM format, queue buffers
// that it plays in order, get a callback as each one has been played, pause and
// restart it (the sound holds where it is and goes on from there), reset it
// (every queued buffer comes back at once), close it. Volume is a software gain
// per channel.
//
// Where the sound goes is chosen at each Open by CORVANE_AUDIO: `alsa` (ALSA's
// "default" device, also when the variable is unset) or `alsa:DEVICE`, `null`
// (played at the real-time rate into nothing), or `wav:PATH` (unpaced; each
// open writes the next free file PATH-1.wav, PATH-2.wav, ...). A device that
// cannot be opened falls back to `null` with one debug-log line.
//
// Threads: every call comes from one owning thread. The callback runs on the
// device's writer thread, which stands for the sound driver's callback thread:
// it must not block and should only count and post.
class WaveOut {
public:
    enum class Event { Opened, BufferDone, Closed };
    // buffer: the data pointer given to Write for BufferDone, nullptr otherwise.
    using Callback = std::function<void(Event event, const void* buffer)>;

    explicit WaveOut(const PlaybackClock* clock = nullptr);
    ~WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // False when the format is not PCM we can play or the device is open already.
    bool Open(const PcmFormat& format, Callback callback);
    // Queues bytes (whole sample frames) that must stay valid until their
    // BufferDone; false when the device is not open.
    bool Write(const void* data, size_t bytes);
    // Holds the sound where it is, mid-buffer if need be; buffers written
    // meanwhile wait. Returns at once: the writer falls silent within a few
    // milliseconds. Harmless when closed or paused.
    void Pause();
    // Goes on from where Pause held the sound, nothing skipped or repeated.
    void Restart();
    bool Paused() const;
    // Stops at once and returns every queued buffer (BufferDone for each,
    // before Reset returns). The device stays open, and paused if it was.
    void Reset();
    // Resets when buffers are queued or the device is paused, else lets the
    // last one play out; then closes the device (Closed before Close returns).
    // Harmless when closed.
    void Close();

    bool IsOpen() const { return FWriter.joinable(); }
    // The sink playing now: "alsa", "null" or "wav"; empty when closed.
    std::string SinkKind() const;
    // The file the `wav` sink writes; empty for other sinks.
    std::string SinkPath() const;

    // Left volume in the low 16 bits, right in the high 16 bits; full scale by
    // default. Takes effect from the next buffer played; kept across opens.
    void SetVolume(uint32_t leftRight) { FVolume.store(leftRight, std::memory_order_relaxed); }
    uint32_t Volume() const { return FVolume.load(std::memory_order_relaxed); }

private:
    struct Pending {
        const void* data;
        size_t bytes;
        size_t played = 0; // what a pause cut short already played
    };

    void WriterLoop();
    void Interrupt(); // under FLock
    size_t PlayRest(const Pending& buffer);
    void ReturnAllQueued();
    const uint8_t* WithGain(const uint8_t* bytes, size_t size);

    const PlaybackClock* FClock;
    std::unique_ptr<WaveSink> FSink;
    PcmFormat FFormat;
    Callback FCallback;
    std::atomic<uint32_t> FVolume{0xFFFFFFFFu};
    std::vector<uint8_t> FScaled; // writer thread only

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<Pending> FQueue;
    bool FClosing = false;
    bool FResetRequested = false;
    bool FPaused = false;     // asked for by the owner
    bool FSinkPaused = false; // carried out by the writer
    WaveInterrupt FInterrupt;
    std::thread FWriter;
};

} // namespace platform
