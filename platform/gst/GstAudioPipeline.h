#pragma once

#include "platform/UiExecutor.h"
#include "platform/waveout/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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
// GStreamer: building a pipeline, its preroll, seeking and dropping it happen
// on one loading thread shared by every pipeline, in the order asked, and each
// result comes back as a post. Until a load or seek is back, the pipeline takes
// no samples; a Play meanwhile starts when it is back. GStreamer's streaming
// threads and the WaveOut's writer thread only count and post to the
// user-interface thread; events are raised from posts, guarded so that a late
// one for a file unloaded meanwhile, or for a destroyed pipeline, does nothing.
class GstAudioPipeline {
public:
    using Event = std::function<void()>;

    // A load also checks the required element factories (on the loading
    // thread): when one is missing the file turns out Broken.
    explicit GstAudioPipeline(const PlaybackClock* clock = nullptr, std::vector<std::string> required = {});
    // Waits for the loading thread to drop this pipeline's elements, so that
    // nothing of it calls back once it is gone.
    ~GstAudioPipeline();
    GstAudioPipeline(const GstAudioPipeline&) = delete;
    GstAudioPipeline& operator=(const GstAudioPipeline&) = delete;

    // Starts GStreamer, its plugin registry and the named elements' plugins on
    // the loading thread and returns at once: the program calls it at start-up,
    // so the first song that needs them finds them ready.
    static void WarmUp(std::vector<std::string> factories);
    // Whether every named element factory exists and its plugin loads
    // (initialises GStreamer once per process; its registry lives under
    // XDG_CACHE_HOME). The plugins stay loaded, so a Load that follows
    // spends its bounded wait on the file alone. It waits for GStreamer: never
    // on the user-interface thread.
    static bool CanMake(const std::vector<std::string>& factories);
    // Whether a factory named is known to be missing from an earlier check
    // (WarmUp, CanMake or a load); false while that is not known. Never waits.
    static bool KnownMissing(const std::vector<std::string>& factories);
    // Whether the loading thread has done everything handed to it so far (tests).
    static bool LoaderIdle();

    // Starts building the pipeline for a local file and returns at once. A
    // file that cannot be decoded turns out Broken when the build is back:
    // each Play then ends at once, as a broken file ends.
    void Load(const std::string& path);
    void Unload();
    bool Loaded() const { return FSession != nullptr; }
    // A load or seek has not come back yet.
    bool Settling() const { return FPendingJobs > 0; }
    // The GStreamer pipeline once built and settled, for diagnostics (null otherwise).
    GstElement* Element() const;

    // Starts or goes on playing; after the end it starts over.
    void Play();
    // Holds the sound where it is; Play goes on from there.
    void Pause();
    // Silences at once; Play goes on from what was heard last.
    void Stop();
    // Moves to a position (clamped to the length when known).
    void Seek(int64_t positionNs);
    int64_t PositionNs() const { return FHeardNs; }
    // 0 until the build is back.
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

    // The elements of one load and what their threads report; shared with the
    // loading thread, which alone builds, moves and drops them.
    struct Session;
    // What a job on the loading thread came back with.
    struct Outcome {
        enum class Kind : uint8_t { Ready, Restarted, Broken } kind = Kind::Ready;
        int64_t skipUntilNs = 0; // a restarted file drops what decodes before this
        // Where in the file a file restarted from within it resumed (-1: from
        // its start): the time of its first sound.
        int64_t resumedAtNs = -1;
    };

private:
    struct Heard {
        std::vector<uint8_t> bytes;
        int64_t endNs;
    };

    GstElement* Sink() const;
    void Hand(std::function<Outcome(Session&)> job);
    void Settled(Outcome outcome);
    void Queue(const uint8_t* data, size_t size, int64_t startNs);
    void SchedulePump();
    void Pump();
    void CollectHeard();
    void DropQueued();
    bool WriteNextSample();
    bool EnsureOutput(GstSample* sample);
    void Finish();
    void Raise(const Event& event);
    void SilenceOutput();
    bool Failed() const;

    std::atomic<bool> FPumpPosted{false};
    std::atomic<int> FDoneBuffers{0};

    std::shared_ptr<Session> FSession;
    int FPendingJobs = 0; // loads and seeks handed to the loading thread, not back yet
    WaveOut FOutput;
    PcmFormat FFormat;
    std::deque<Heard> FQueued;
    bool FRunning = false;
    bool FEnded = false;
    bool FBroken = false; // the last load failed, or the file could not be read again
    std::string FPath;
    std::vector<std::string> FRequired;
    int64_t FSkipUntilNs = 0;  // a restarted file drops what decodes before this
    int64_t FResumedAtNs = -1; // the file time of the next sample, when it resumed within the file
    int64_t FTimeBaseNs = 0;   // what to add to the pipeline's times for the file's
    int64_t FStandsAtNs = -1;  // where the pipeline was loaded or moved to, until a pull (-1: moved on)
    int64_t FHeardNs = 0;
    int64_t FWrittenNs = 0;
    mutable int64_t FDurationNs = 0;
    OpenGeneration FGeneration;
    LifeToken FLife;
};

} // namespace platform
