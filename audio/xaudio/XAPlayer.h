#pragma once

#include "platform/UiExecutor.h"
#include "platform/decoderkit/DecoderKit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// Raised when the player cannot set itself up with a kit that is there.
class EXAException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the decoder kit's messages to the user go: the user interface installs
// its message boxes; until then they go to the debug log.
class TXAMessageBox {
public:
    virtual ~TXAMessageBox() = default;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
};
TXAMessageBox& XAMessageBox();
void SetXAMessageBox(TXAMessageBox* box); // nullptr restores the debug log

class TXAPlayer;
using TXANotifyEvent = std::function<void(TXAPlayer* sender)>;
using TXAValueEvent = std::function<void(TXAPlayer* sender, uint32_t value)>;
using TXAPairEvent = std::function<void(TXAPlayer* sender, uint32_t first, uint32_t second)>;
using TXATripleEvent =
    std::function<void(TXAPlayer* sender, uint32_t first, uint32_t second, uint32_t third)>;
using TXATextEvent = std::function<void(TXAPlayer* sender, const std::string& text)>;
using TXANamedValueEvent = std::function<void(TXAPlayer* sender, const std::string& name, int32_t value)>;
using TXANamedTextEvent =
    std::function<void(TXAPlayer* sender, const std::string& name, const std::string& value)>;
using TXAModuleInfoEvent = std::function<void(TXAPlayer* sender, int32_t id, int32_t nbDevices,
                                              const std::string& name, const std::string& description)>;
using TXADeviceInfoEvent =
    std::function<void(TXAPlayer* sender, int32_t moduleId, int32_t index, uint32_t flags,
                       const std::string& name, const std::string& description)>;
using TXATimecodeEvent = std::function<void(TXAPlayer* sender, uint8_t h, uint8_t m, uint8_t s, uint8_t f)>;
using TXAInputPositionEvent = std::function<void(TXAPlayer* sender, uint32_t offset, uint32_t range)>;
using TXAOutputVolumeEvent =
    std::function<void(TXAPlayer* sender, uint8_t masterLevel, uint8_t pcmLevel, uint8_t balance)>;
using TXAStreamParametersEvent =
    std::function<void(TXAPlayer* sender, uint32_t frequency, uint32_t bitrate, uint32_t nbChannels)>;
using TXASourceMessageEvent =
    std::function<void(TXAPlayer* sender, int32_t source, int32_t code, const std::string& msg)>;
using TXAPrivateDataEvent =
    std::function<void(TXAPlayer* sender, int32_t source, int32_t type, const void* data, uint32_t size)>;
using TXAFeedbackAudioEvent =
    std::function<void(TXAPlayer* sender, uint32_t when, uint32_t frequency, uint32_t nbChannels,
                       uint32_t nbSamples, const int8_t* samples)>;

// Binds the decoder kit ("xaudio.dll" in the program folder) at run time,
// checks its version, creates a kit player that reports to a hidden window of
// ours, sends control messages and turns the kit's notifications into events.
// A kit that is missing, or lacks an entry point, makes every call a no-op.
//
// Threads: user-interface thread only. The kit's threads post notifications
// to the hidden window through the executor; they are dispatched here.
class TXAPlayer {
public:
    TXAPlayer();
    ~TXAPlayer(); // Shutdown
    TXAPlayer(const TXAPlayer&) = delete;
    TXAPlayer& operator=(const TXAPlayer&) = delete;

    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& value) { FWorkPath = value; }
    const std::string& DLLName() const { return FDLLName; }
    void SetDLLName(const std::string& value) { FDLLName = value; }
    // Non-zero while this instance has the kit loaded.
    uintptr_t DLLHandle() const { return reinterpret_cast<uintptr_t>(FDLLHandle); }
    int32_t Priority() const;
    void SetPriority(int32_t value);

    bool LoadDecoderLibrary(const std::string& path);
    // Deletes the kit player first (waiting for its threads), then frees the kit.
    void UnloadDecoderLibrary();
    void* GetProc(const char* name) const;
    // Loads and checks the kit and creates the kit player; true when all is there.
    bool Initialize();
    void Shutdown();

    // Control messages; each returns the send result, 0 without a kit player.
    int32_t Play();
    int32_t Pause();
    int32_t Stop();
    int32_t Seek(uint32_t offset, uint32_t range);
    int32_t InputOpen(const std::string& path);
    int32_t InputClose();
    int32_t OutputClose();
    int32_t AddOutputFilter(const std::string& moduleText, int32_t value);
    int32_t SendCommand47(int32_t value);
    int32_t SetOutputVolume(int32_t balance, int32_t pcmLevel, int32_t masterLevel);
    int32_t QueryOutputVolume();
    int32_t SetFeedbackHandlerModule(const std::string& moduleText);
    int32_t StartFeedbackHandler();
    int32_t StopFeedbackHandler();
    int32_t SetFeedbackAudioEventRate(int32_t rate);
    int32_t SetFeedbackHandlerName(const std::string& name);
    int32_t SetFeedbackEnvironmentInteger(const std::string& name, intptr_t value);

    // The hidden window's procedure: raises the event of a kit notification.
    // Notifications made before the latest input open or close belong to a
    // file already closed and raise nothing.
    void DispatchMessage(uint32_t id, uintptr_t wParam, intptr_t lParam);

    TXANotifyEvent OnReady;
    TXAValueEvent OnAck;
    TXAPairEvent OnNack;
    TXAValueEvent OnPong;
    TXANotifyEvent OnExited;
    TXAValueEvent OnPlayerState;
    TXAValueEvent OnPlayerMode;
    TXANamedValueEvent OnPlayerEnvironmentInteger;
    TXANamedTextEvent OnPlayerEnvironmentString;
    TXAValueEvent OnInputState;
    TXATextEvent OnInputName;
    TXAValueEvent OnInputCaps;
    TXAInputPositionEvent OnInputPosition;
    TXAValueEvent OnInputPositionRange;
    TXATimecodeEvent OnInputTimecode;
    TXAValueEvent OnInputTimecodeGranularity;
    TXAValueEvent OnInputModule;
    TXAModuleInfoEvent OnInputModuleInfo;
    TXADeviceInfoEvent OnInputDeviceInfo;
    TXAModuleInfoEvent OnInputFilterInfo;
    TXAValueEvent OnOutputState;
    TXATextEvent OnOutputName;
    TXAValueEvent OnOutputCaps;
    TXAPairEvent OnOutputPosition;
    TXATimecodeEvent OnOutputTimecode;
    TXAOutputVolumeEvent OnOutputVolume;
    TXAValueEvent OnOutputBalance;
    TXAValueEvent OnOutputPcmLevel;
    TXAValueEvent OnOutputMasterLevel;
    TXAValueEvent OnOutputChannels;
    TXAValueEvent OnOutputPorts;
    TXAValueEvent OnOutputModule;
    TXAModuleInfoEvent OnOutputModuleInfo;
    TXADeviceInfoEvent OnOutputDeviceInfo;
    TXAModuleInfoEvent OnOutputFilterInfo; // never raised
    TXATextEvent OnStreamMimeType;
    TXAValueEvent OnStreamDuration;
    TXAStreamParametersEvent OnStreamParameters;
    TXAValueEvent OnStreamProperties; // never raised
    TXAValueEvent OnCodecQuality;
    TXATripleEvent OnCodecEqualizer;
    TXAValueEvent OnCodecModule;
    TXAModuleInfoEvent OnCodecModuleInfo;
    TXADeviceInfoEvent OnCodecDeviceInfo;
    TXAValueEvent OnNotificationMask;
    TXAValueEvent OnDebugLevel;
    TXASourceMessageEvent OnProgress;
    TXASourceMessageEvent OnDebug;
    TXASourceMessageEvent OnError;
    TXAPrivateDataEvent OnPrivateData;
    TXAValueEvent OnFeedbackAudioEventRate;
    TXAValueEvent OnFeedbackHandlerState;
    TXAValueEvent OnFeedbackHandlerModule;
    TXAModuleInfoEvent OnFeedbackHandlerModuleInfo;
    TXATextEvent OnFeedbackHandlerName;
    TXAModuleInfoEvent OnFeedbackHandlerInfo;
    TXANamedValueEvent OnFeedbackHandlerEnvironmentInteger;
    TXANamedTextEvent OnFeedbackHandlerEnvironmentString;
    TXAFeedbackAudioEvent OnFeedbackAudioEvent;
    TXAPairEvent OnFeedbackTagEvent;

private:
    struct HiddenWindow;
    static constexpr int32_t kDefaultPriority = 3;

    static void PostToWindow(void* context, uint32_t id, uintptr_t wParam, intptr_t lParam);
    bool HasPlayer() const;
    bool CheckVersion();
    void RaiseEvent(const XA_Message& message);
    int32_t InputCommand(int32_t result);
    // One control message through a kit entry point; 0 without a kit player.
    template <typename Entry, typename... Args> int32_t Send(Entry entry, Args... args) const;

    std::string FWorkPath;
    std::string FDLLName = platform::kXAudioFileName;
    void* FDLLHandle = nullptr;
    int32_t FPriority = kDefaultPriority;
    XA_Player* FPlayer = nullptr;
    std::unique_ptr<HiddenWindow> FWindow;
    // Counts the inputs opened and closed, as the kit player counts them in its
    // notifications: from 0 for each kit player.
    uint32_t FInputSerial = 0;
};
