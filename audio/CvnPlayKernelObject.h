#pragma once

#include "platform/UiExecutor.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TCvnPlayCore;

// Which engine family an engine belongs to; nothing reads it.
enum class TCvnPlayKernelType : uint8_t {
    mpkMediaPlayer,
    mpkRealPlayer,
    mpkFlashPlayer,
    mpkOGGPlayer,
    mpkNone
};

// The common base of the playback engines that the play core chooses between,
// and itself the engine that plays nothing. It keeps the Opened/Playing state
// and a 1000 ms position timer that raises OnStreamMoved from Play until Stop
// (also while paused). Engines that replace Open .. Stop call the base first.
//
// Threads: user-interface thread only; the timer is an executor timer.
class TCvnPlayKernelObject {
public:
    using TNotifyEvent = std::function<void(TCvnPlayKernelObject* sender)>;

    explicit TCvnPlayKernelObject(TCvnPlayCore* core);
    virtual ~TCvnPlayKernelObject();
    TCvnPlayKernelObject(const TCvnPlayKernelObject&) = delete;
    TCvnPlayKernelObject& operator=(const TCvnPlayKernelObject&) = delete;

    TCvnPlayKernelType PlayType() const { return FPlayType; }
    TCvnPlayCore* Core() const { return FCore; }

    const std::string& WorkPath() const { return FWorkPath; }
    virtual void SetWorkPath(const std::string& value);
    const std::string& FileName() const { return FFileName; }
    virtual void SetFileName(const std::string& value);
    QWidget* MainForm() const { return FMainForm; }
    virtual void SetMainForm(QWidget* value);
    QWidget* PlayDisplayControl() const { return FPlayDisplayControl; }
    virtual void SetPlayDisplayControl(QWidget* value);

    bool Playing() const { return FPlaying; }
    bool Opened() const { return FOpened; }
    // The open file's end of song was a failure: the file could not be
    // opened or decoded from its start. Cleared by Open and Close.
    bool PlayFailed() const { return FPlayFailed; }

    int64_t AudioLength() const { return GetAudioLength(); }
    int64_t AudioPosition() const { return GetAudioPosition(); }
    void SetAudioPosition(int64_t value) { DoSetAudioPosition(value); }
    int32_t Volume() const { return GetVolume(); }
    int32_t Balance() const { return GetBalance(); }

    int32_t MaxVolume() const { return FMaxVolume; }
    void SetMaxVolume(int32_t value) { FMaxVolume = value; }
    int32_t MinVolume() const { return FMinVolume; }
    void SetMinVolume(int32_t value) { FMinVolume = value; }
    int32_t MaxBalance() const { return FMaxBalance; }
    void SetMaxBalance(int32_t value) { FMaxBalance = value; }
    int32_t MinBalance() const { return FMinBalance; }
    void SetMinBalance(int32_t value) { FMinBalance = value; }
    int32_t AudioInterval() const { return FAudioInterval; }
    void SetAudioInterval(int32_t value) { FAudioInterval = value; }
    int32_t SegmentLength() const { return FSegmentLength; }
    void SetSegmentLength(int32_t value) { FSegmentLength = value; }

    bool TimerRunning() const { return FTimer != 0; }
    void SetTimerRunning(bool value);
    // System tick count (milliseconds since start-up) at the last start of play.
    uint32_t PlayTickCount() const { return FPlayTickCount; }

    virtual void SetVolume(int32_t value);
    virtual void SetBalance(int32_t value);

    virtual void Open();
    virtual void Close();
    virtual void StepForward();
    virtual void StepBackward();
    virtual void Pause();
    virtual void Resume();
    virtual void Play();
    virtual void Stop();

    TNotifyEvent OnAfterOpen;
    TNotifyEvent OnStreamMoved;
    TNotifyEvent OnPlayComplete;
    TNotifyEvent OnSetMaxValue;

protected:
    virtual void TimerTick();
    virtual int32_t GetVolume() const;
    virtual int32_t GetBalance() const;
    virtual int64_t GetAudioLength() const;
    virtual int64_t GetAudioPosition() const;
    virtual void DoSetAudioPosition(int64_t value);

    void DoAfterOpen();
    void DoStreamMoved();
    void DoPlayComplete();
    // The end of song that comes next is a failure.
    void MarkPlayFailed() { FPlayFailed = true; }
    // Ends a file that cannot be played like a finished one: one completion,
    // posted so that its handler may close or reopen the engine, and dropped
    // when the file is closed before it runs.
    void EndFailedPlay();

    void SetPlayType(TCvnPlayKernelType value) { FPlayType = value; }
    const platform::LifeToken& Life() const { return FLife; }

private:
    static constexpr int kTimerIntervalMs = 1000;

    TCvnPlayCore* FCore;
    TCvnPlayKernelType FPlayType = TCvnPlayKernelType::mpkNone;
    std::string FWorkPath;
    std::string FFileName;
    QWidget* FMainForm = nullptr;
    QWidget* FPlayDisplayControl = nullptr;
    bool FPlaying = false;
    bool FOpened = false;
    bool FPlayFailed = false;
    int32_t FMaxVolume = 99;
    int32_t FMinVolume = 0;
    int32_t FMaxBalance = 100;
    int32_t FMinBalance = 0;
    int32_t FAudioInterval = 1000;
    int32_t FSegmentLength = 100;
    uint32_t FPlayTickCount = 0;
    platform::TimerId FTimer = 0;
    platform::OpenGeneration FOpenGeneration;
    platform::LifeToken FLife;
};
