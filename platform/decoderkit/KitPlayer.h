#pragma once

#include "platform/decoderkit/DecoderKit.h"
#include "platform/waveout/WaveOut.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpg123_handle_struct;

namespace platform::decoderkit {

struct Command {
    int code = 0;
    intptr_t values[3] = {0, 0, 0};
    std::string text;
};

// One player of the kit. Control messages queue up in order and a thread of
// the player's own carries them out: it decodes with libmpg123, runs the
// output chain and keeps a few buffers queued on the waveform output, whose
// writer thread only counts the buffers played. Notifications are posted from
// the player's thread; the post never waits.
class KitPlayer {
public:
    explicit KitPlayer(const XA_NotificationTarget& target);
    ~KitPlayer(); // ends the thread and waits for it
    KitPlayer(const KitPlayer&) = delete;
    KitPlayer& operator=(const KitPlayer&) = delete;

    void Send(Command command);
    void SetPriority(int priority) { FPriority.store(priority); }
    int Priority() const { return FPriority.load(); }

private:
    enum class State { Stopped, Playing, Paused, EndOfStream };
    struct Buffer {
        std::vector<uint8_t> bytes;
        uint64_t endSample = 0; // the file's sample index after this buffer
    };
    struct FeedbackHandler {
        XA_FeedbackHandlerModule module{};
        bool registered = false;
        void* instance = nullptr;
        std::string name;
        std::map<std::string, intptr_t> environment;
        uint32_t eventRate = 0;
        uint64_t nextEventSample = 0;
        std::vector<int8_t> samples;
    };
    struct Filter {
        XA_OutputFilterModule module{};
        XA_ModuleRegisterFunction function = nullptr;
        XA_OutputStage stage{};
    };

    void Run();
    bool HasWork() const; // under FLock
    void Execute(const Command& command);
    void TakePlayed();
    void CollectPlayed();
    void Feed();
    bool DecodeInto(Buffer& buffer);

    void OpenInput(const std::string& path);
    void ReleaseInput();
    void CloseInputFile();
    void Play();
    void Pause();
    void Stop();
    void Seek(intptr_t offset, intptr_t range);
    void ResetOutput();
    void CloseOutput();
    bool OpenOutput();
    void RewindTo(uint64_t sample);
    off_t Reopen();
    void SetVolume(intptr_t balance, intptr_t pcm, intptr_t master);
    void ApplyVolume();
    void AddOutputFilter(const std::string& moduleText);
    void RunFilters(Buffer& buffer);
    void SetFeedbackModule(const std::string& moduleText);
    void StartFeedback();
    void StopFeedback();
    void SendFeedback(const Buffer& buffer, uint64_t startSample);
    void SetState(State state);

    uint32_t Milliseconds(uint64_t sample) const;
    void Post(int code, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);
    void PostPosition(uint32_t offset);
    void PostError(int source, int code);

    static int WriteToOutput(XA_OutputStage* stage, void* buffer, uint32_t size, intptr_t bytesPerSample,
                             intptr_t channels, intptr_t frequency);

    const XA_NotificationTarget FTarget;
    std::atomic<int> FPriority{3};

    // Shared with the caller's thread and the output's writer thread.
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<Command> FCommands;
    bool FQuit = false;
    std::atomic<uint32_t> FBuffersDone{0};
    std::atomic<bool> FResetting{false};

    // The player's thread only.
    mpg123_handle_struct* FInput = nullptr;
    std::FILE* FInputFile = nullptr;
    long FRate = 0;
    int FChannels = 0;
    uint64_t FLengthSamples = 0;
    uint32_t FLengthMs = 0;
    uint32_t FInputSerial = 0;
    State FState = State::Stopped;
    bool FEndOfInput = false;
    uint64_t FDecodedSample = 0;
    uint64_t FPlayedSample = 0;
    uint32_t FLastPostedMs = 0;
    std::vector<Buffer> FBuffers;
    std::deque<Buffer*> FFree;
    std::deque<Buffer*> FQueued;
    WaveOut FOutput;
    int FBalance = 50, FPcmLevel = 100, FMasterLevel = 100;
    std::vector<Filter> FFilters; // in chain order; the links are redone after each addition
    XA_OutputStage FTerminal{};
    FeedbackHandler FFeedback;

    std::thread FThread; // last: starts once everything above exists
};

} // namespace platform::decoderkit
