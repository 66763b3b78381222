#pragma once

#include "audio/CvnPlayKernelObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

// The playback facade: picks the engine for each file by its type, hands it
// everything it needs, relays its events, and carries the volume and balance
// from one engine's range into the next one's.
//
// MaxVolume, MinVolume and CurrVolume (and the balance fields) are in the
// units of the engine chosen last: 0..100 at 80 (balance 0..100 at 50) before
// any file. Position and length are in the current engine's own units; only
// their ratio means anything.
//
// Threads: user-interface thread only.
class TCvnPlayCore {
public:
    using TNotifyEvent = TCvnPlayKernelObject::TNotifyEvent;
    using TCoreNotifyEvent = std::function<void(TCvnPlayCore* sender)>;
    // Makes the engine of one kind (EngineDecoderKit .. EngineOggPlayer).
    using TEngineFactory =
        std::function<std::unique_ptr<TCvnPlayKernelObject>(uint8_t kind, TCvnPlayCore* core)>;

    explicit TCvnPlayCore(TEngineFactory factory = ProgramEngine);
    ~TCvnPlayCore();
    TCvnPlayCore(const TCvnPlayCore&) = delete;
    TCvnPlayCore& operator=(const TCvnPlayCore&) = delete;

    // The program's engines.
    static std::unique_ptr<TCvnPlayKernelObject> ProgramEngine(uint8_t kind, TCvnPlayCore* core);

    // The engine playing now; null before the first file of a known type.
    TCvnPlayKernelObject* Engine() const { return FEngine; }

    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& value);
    std::string FileName() const { return FEngine ? FEngine->FileName() : std::string(); }
    void SetFileName(const std::string& value);
    QWidget* MainForm() const { return FMainForm; }
    void SetMainForm(QWidget* value);
    QWidget* PlayDisplayControl() const { return FPlayDisplayControl; }
    void SetPlayDisplayControl(QWidget* value);

    int64_t AudioLength() const { return FEngine ? FEngine->AudioLength() : 0; }
    int64_t AudioPosition() const { return FEngine ? FEngine->AudioPosition() : 0; }
    void SetAudioPosition(int64_t value);
    int32_t Balance() const { return FEngine ? FEngine->Balance() : 0; }
    void SetBalance(int32_t value);
    bool Playing() const { return FEngine && FEngine->Playing(); }
    // The last end of song was a failure: the file could not be played.
    bool PlayFailed() const { return FEngine && FEngine->PlayFailed(); }
    bool TimerRunning() const { return FEngine && FEngine->TimerRunning(); }
    void SetTimerRunning(bool value);
    int32_t KnlMaxVolume() const { return FEngine ? FEngine->MaxVolume() : 0; }
    void SetKnlMaxVolume(int32_t value);
    int32_t KnlMinVolume() const { return FEngine ? FEngine->MinVolume() : 0; }
    void SetKnlMinVolume(int32_t value);
    uint32_t PlayTickCount() const { return FEngine ? FEngine->PlayTickCount() : 0; }

    // Read by the media center's navigation; the core does not use them.
    bool Shuffled() const { return FShuffled; }
    void SetShuffled(bool value) { FShuffled = value; }
    bool Repeated() const { return FRepeated; }
    void SetRepeated(bool value) { FRepeated = value; }

    int32_t MaxVolume() const { return FMaxVolume; }
    void SetMaxVolume(int32_t value) { FMaxVolume = value; }
    int32_t MinVolume() const { return FMinVolume; }
    void SetMinVolume(int32_t value) { FMinVolume = value; }
    int32_t CurrVolume() const { return FCurrVolume; }
    void SetCurrVolume(int32_t value);
    int32_t MaxBalance() const { return FMaxBalance; }
    void SetMaxBalance(int32_t value) { FMaxBalance = value; }
    int32_t MinBalance() const { return FMinBalance; }
    void SetMinBalance(int32_t value) { FMinBalance = value; }
    int32_t CurrBalance() const { return FCurrBalance; }
    void SetCurrBalance(int32_t value);

    // The engine's copy while there is an engine; handed to each engine chosen.
    const TNotifyEvent& OnAfterOpen() const { return FEngine ? FEngine->OnAfterOpen : FOnAfterOpen; }
    void SetOnAfterOpen(TNotifyEvent value);
    const TNotifyEvent& OnPlayComplete() const { return FEngine ? FEngine->OnPlayComplete : FOnPlayComplete; }
    void SetOnPlayComplete(TNotifyEvent value);
    const TNotifyEvent& OnStreamMoved() const { return FEngine ? FEngine->OnStreamMoved : FOnStreamMoved; }
    void SetOnStreamMoved(TNotifyEvent value);
    // Relayed from the engine's OnSetMaxValue, with the core as sender.
    TCoreNotifyEvent OnSetMaxValue;

    void Open();
    void Close();
    void Play();
    void Pause();
    void Resume();
    void Stop();

    // A value of the range [min, max] placed at the same point of [eMin, eMax],
    // rounded half to even. An empty old range puts the value at the bottom
    // of the new one when it is at or below min, else at the top.
    static int32_t Rescale(int32_t value, int32_t min, int32_t max, int32_t eMin, int32_t eMax);

private:
    static constexpr size_t kSlotCount = 5;

    TCvnPlayKernelObject* EngineFor(uint8_t kind);
    void HandOver(TCvnPlayKernelObject& engine, const std::string& fileName);
    void CarryVolumeAndBalance(TCvnPlayKernelObject& engine);

    TEngineFactory FFactory;
    std::array<std::unique_ptr<TCvnPlayKernelObject>, kSlotCount> FSlots;
    std::vector<std::unique_ptr<TCvnPlayKernelObject>> FPlainEngines;
    TCvnPlayKernelObject* FEngine = nullptr;

    std::string FWorkPath;
    QWidget* FMainForm = nullptr;
    QWidget* FPlayDisplayControl = nullptr;
    bool FShuffled = false;
    bool FRepeated = true;
    int32_t FMaxVolume = 100;
    int32_t FMinVolume = 0;
    int32_t FCurrVolume = 80;
    int32_t FMaxBalance = 100;
    int32_t FMinBalance = 0;
    int32_t FCurrBalance = 50;
    TNotifyEvent FOnAfterOpen;
    TNotifyEvent FOnPlayComplete;
    TNotifyEvent FOnStreamMoved;
};
