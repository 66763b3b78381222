#pragma once

#include "platform/UiExecutor.h"
#include "platform/waveout/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// GStreamer's own tag names, declared here so this header does not pull GLib
// into every file that plays sound.
typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier)
typedef struct _GstSample GstSample;   // NOLINT(bugprone-reserved-identifier)

namespace platform {

// Plays one local audio file through GStreamer: a file source, decodebin,
// conversion to 16-bit PCM, and an appsink whose samples this object writes to
// a WaveOut, so the sound goes where CORVANE_AUDIO says and takes the WaveOut's
// software volume. Position is what has been heard (buffers the WaveOut has
// played), length what the pipeline reports; both in nanoseconds.
//
// Threads: every call on the user-interface thread, and none of them waits on
// a streaming thread that may be waiting for a pull (only loading and seeking
// wait, bounded, for a pipeline that a flush has set going). GStreamer's
// streaming threads and the WaveOut's writer thread only count and post to that thread;
// events are raised from posts, guarded so that a late one for a file unloaded
// meanwhile, or for a destroyed pipeline, does nothing.
class GstAudioPipeline {
public:
    using Event = std::function<void()>;

    explicit GstAudioPipeline(const PlaybackClock* clock = nullptr);
    ~GstAudioPipeline();
    GstAudioPipeline(const GstAudioPipeline&) = delete;
    GstAudioPipeline& operator=(const GstAudioPipeline&) = delete;

    // Whether every named element factory exists and its plugin loads
    // (initialises GStreamer once per process; its registry lives under
    // XDG_CACHE_HOME). The plugins stay loaded, so a Load that follows
    // spends its bounded wait on the file alone.
    static bool CanMake(const std::vector<std::string>& factories);

    // Builds the pipeline for a local file and waits (bounded) until it is
    // ready to play. False when it cannot be decoded: nothing is loaded, and
    // each Play ends at once, as a broken file ends.
    bool Load(const std::string& path);
    void Unload();
    bool Loaded() const { return FPipeline != nullptr; }
    // The GStreamer pipeline while loaded, for diagnostics (null otherwise).
    GstElement* Element() const { return FPipeline; }

    // Starts or goes on playing; after the end it starts over.
    void Play();
    // Holds the sound where it is; Play goes on from there.
    void Pause();
    // Silences at once; Play goes on from what was heard last.
    void Stop();
    // Moves to a position (clamped to the length when known).
    void Seek(int64_t positionNs);
    int64_t PositionNs() const { return FHeardNs; }
    int64_t DurationNs() const;
    bool Ended() const { return FEnded; }
    // The file could not be decoded (or read again): it plays nothing.
    bool Broken() const { return FBroken; }

    // Left volume in the low 16 bits, right in the high 16 bits.
    void SetVolume(uint32_t leftRight) { FOutput.SetVolume(leftRight); }
    uint32_t Volume() const { return FOutput.Volume(); }

    // Once per play-through, when the last sound has been heard or when the
    // file broke (a broken stream ends like a finished one, never in silence).
    Event OnEnded;
    // After buffers have been heard (the position moved).
    Event OnPositionChanged;

private:
    struct Heard {
        std::vector<uint8_t> bytes;
        int64_t endNs;
    };

    friend struct GstCallbacks;

    bool Start();
    bool Build(const std::string& path);
    void DropPipeline();
    bool RestartAt(int64_t positionNs);
    void Queue(const uint8_t* data, size_t size, int64_t startNs);
    bool WaitForState();
    void SchedulePump();
    void Pump();
    void CollectHeard();
    void DropQueued();
    bool WriteNextSample();
    bool EnsureOutput(GstSample* sample);
    void Finish();
    void Raise(const Event& event);
    void SilenceOutput();

    std::atomic<bool> FPumpPosted{false};
    std::atomic<int> FDoneBuffers{0};
    std::atomic<bool> FFailed{false};

    GstElement* FPipeline = nullptr;
    GstElement* FConvert = nullptr;
    GstElement* FSink = nullptr;
    WaveOut FOutput;
    PcmFormat FFormat;
    std::deque<Heard> FQueued;
    bool FRunning = false;
    bool FEnded = false;
    bool FBroken = false; // the last Load failed
    std::string FPath;
    int64_t FSkipUntilNs = 0; // a restarted file drops what decodes before this
    int64_t FStandsAtNs = -1; // where the pipeline was loaded or moved to, until a pull (-1: moved on)
    int64_t FHeardNs = 0;
    int64_t FWrittenNs = 0;
    mutable int64_t FDurationNs = 0;
    OpenGeneration FGeneration;
    LifeToken FLife;
};

} // namespace platform
