/*
 * Routes playback to one engine at a time, chosen by the type of the file. SetFileName closes the
 * current engine, fetches the one for the new type, hands it the stored paths, windows and
 * handlers, and then converts volume and balance into its range. Engines are made on first use and
 * kept until the core is destroyed, so FEngine is a plain pointer into storage the core owns. The
 * other calls go straight to FEngine and have no engine to act on before the first file of a known
 * type.
 */
#include "audio/CvnPlayCore.h"

#include "audio/CvnFlashPlayKernel.h"
#include "audio/CvnMediaPlayerPlayKernel.h"
#include "audio/CvnOggPlayKernel.h"
#include "audio/CvnRealPlayerPlayKernel.h"
#include "audio/CvnXAudioPlayKernel.h"
#include "audio/CvnFormat.h"
#include "core/CvnUtils.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace {

// The engines are freed in this order when the core goes.
constexpr uint8_t kReleaseOrder[] = {EngineDirectShow, EngineRealAudio, EngineFlash, EngineDecoderKit,
                                     EngineOggPlayer};

} // namespace

TCvnPlayCore::TCvnPlayCore(TEngineFactory factory) : FFactory(std::move(factory)) {}

TCvnPlayCore::~TCvnPlayCore() {
    // Cleared first, so that a call reaching the core while the engines are being freed finds no
    // current engine.
    FEngine = nullptr;
    for (uint8_t kind : kReleaseOrder)
        FSlots[kind].reset();
    FPlainEngines.clear();
}

std::unique_ptr<TCvnPlayKernelObject> TCvnPlayCore::ProgramEngine(uint8_t kind, TCvnPlayCore* core) {
    switch (kind) {
    case EngineDecoderKit:
        return std::make_unique<TCvnXAudioPlayKernel>(core);
    case EngineDirectShow:
        return std::make_unique<TCvnMediaPlayerPlayKernel>(core);
    case EngineRealAudio:
        return std::make_unique<TCvnRealPlayerPlayKernel>(core);
    case EngineFlash:
        return std::make_unique<TCvnFlashPlayKernel>(core);
    case EngineOggPlayer:
        return std::make_unique<TCvnOggPlayKernel>(core);
    default:
        return std::make_unique<TCvnPlayKernelObject>(core);
    }
}

// Only the current engine hears of the change now; the others get the stored value from HandOver
// when they are next chosen. The main window and display control work the same way.
void TCvnPlayCore::SetWorkPath(const std::string& value) {
    FWorkPath = value;
    if (FEngine)
        FEngine->SetWorkPath(value);
}

void TCvnPlayCore::SetMainForm(QWidget* value) {
    FMainForm = value;
    if (FEngine)
        FEngine->SetMainForm(value);
}

void TCvnPlayCore::SetPlayDisplayControl(QWidget* value) {
    FPlayDisplayControl = value;
    if (FEngine)
        FEngine->SetPlayDisplayControl(value);
}

// A missing file empties the current engine's file name but keeps the engine. An unknown type
// changes nothing, so the former file stays set. Otherwise the old engine is closed even when the
// same one is chosen again.
void TCvnPlayCore::SetFileName(const std::string& value) {
    if (!IsExistingFile(value)) {
        if (FEngine)
            FEngine->SetFileName("");
        return;
    }
    TCvnFormat format;
    format.SetExtension(FileExtension(value));
    if (format.SongType() == TCvnSongType::mafNone)
        return;
    if (FEngine)
        FEngine->Close();
    FEngine = EngineFor(format.EngineKind());
    HandOver(*FEngine, value);
    CarryVolumeAndBalance(*FEngine);
}

TCvnPlayKernelObject* TCvnPlayCore::EngineFor(uint8_t kind) {
    // Kinds without a slot get a new plain engine each time, held in FPlainEngines because FEngine
    // does not own what it points to.
    if (kind >= kSlotCount) {
        FPlainEngines.push_back(std::make_unique<TCvnPlayKernelObject>(this));
        return FPlainEngines.back().get();
    }
    if (!FSlots[kind])
        FSlots[kind] = FFactory(kind, this);
    return FSlots[kind].get();
}

// The order matters: an engine may set itself up when it gets the work path or
// the main window, before it learns the file.
void TCvnPlayCore::HandOver(TCvnPlayKernelObject& engine, const std::string& fileName) {
    engine.SetWorkPath(FWorkPath);
    engine.SetMainForm(FMainForm);
    engine.SetFileName(fileName);
    engine.SetPlayDisplayControl(FPlayDisplayControl);
    engine.OnAfterOpen = FOnAfterOpen;
    engine.OnPlayComplete = FOnPlayComplete;
    engine.OnStreamMoved = FOnStreamMoved;
    // Looks up the core's handler at the time of the event, so one assigned later works without a
    // setter. The other events are copies, which is why they need setters that update the engine.
    engine.OnSetMaxValue = [this](TCvnPlayKernelObject*) {
        if (OnSetMaxValue)
            OnSetMaxValue(this);
    };
}

// The engine gets volume and balance twice: once rescaled, once more through
// the setters.
void TCvnPlayCore::CarryVolumeAndBalance(TCvnPlayKernelObject& engine) {
    // Must run before the core's range is overwritten below, as it needs the old one. The starting
    // 80 of 0..100 becomes 52428 in 0..65535, or 9400 in 7000..10000.
    const int32_t volume =
        Rescale(FCurrVolume, FMinVolume, FMaxVolume, engine.MinVolume(), engine.MaxVolume());
    FMinVolume = engine.MinVolume();
    FMaxVolume = engine.MaxVolume();
    engine.SetVolume(volume);
    FCurrVolume = volume;
    // Moves the same way: 50 of 0..100 becomes 0 in -1000..1000.
    const int32_t balance =
        Rescale(FCurrBalance, FMinBalance, FMaxBalance, engine.MinBalance(), engine.MaxBalance());
    FMinBalance = engine.MinBalance();
    FMaxBalance = engine.MaxBalance();
    engine.SetBalance(balance);
    FCurrBalance = balance;
    SetCurrVolume(FCurrVolume);
    SetCurrBalance(FCurrBalance);
}

int32_t TCvnPlayCore::Rescale(int32_t value, int32_t min, int32_t max, int32_t eMin, int32_t eMax) {
    double ratio;
    // An empty range would divide by zero. The differences are taken in double because those of
    // two 32-bit limits can overflow an int32_t.
    if (max == min)
        ratio = value <= min ? 0.0 : 1.0;
    else
        ratio = (double(value) - min) / (double(max) - min);
    // A value far outside its range must not overflow the conversion back.
    const double rescaled = eMin + std::nearbyint(ratio * (double(eMax) - eMin));
    // Only the 32-bit limits are enforced, not the new range: 150 of 0..100 gives 98302 in
    // 0..65535.
    return static_cast<int32_t>(std::clamp<double>(rescaled, INT32_MIN, INT32_MAX));
}

// Also keeps the value as the one carried to the next engine.
void TCvnPlayCore::SetCurrVolume(int32_t value) {
    FCurrVolume = value;
    if (FEngine)
        FEngine->SetVolume(value);
}

void TCvnPlayCore::SetCurrBalance(int32_t value) {
    FCurrBalance = value;
    if (FEngine)
        FEngine->SetBalance(value);
}

void TCvnPlayCore::SetAudioPosition(int64_t value) {
    if (FEngine)
        FEngine->SetAudioPosition(value);
}

// Reaches the engine only: FCurrBalance keeps its value, and that is what the next file gets.
void TCvnPlayCore::SetBalance(int32_t value) {
    if (FEngine)
        FEngine->SetBalance(value);
}

void TCvnPlayCore::SetTimerRunning(bool value) {
    if (FEngine)
        FEngine->SetTimerRunning(value);
}

// Changes the engine's limit but not FMaxVolume, which takes it over at the next SetFileName of a
// known type.
void TCvnPlayCore::SetKnlMaxVolume(int32_t value) {
    if (FEngine)
        FEngine->SetMaxVolume(value);
}

void TCvnPlayCore::SetKnlMinVolume(int32_t value) {
    if (FEngine)
        FEngine->SetMinVolume(value);
}

void TCvnPlayCore::SetOnAfterOpen(TNotifyEvent value) {
    // The parameter is moved from here, so the engine must be given a copy of the member.
    FOnAfterOpen = std::move(value);
    if (FEngine)
        FEngine->OnAfterOpen = FOnAfterOpen;
}

void TCvnPlayCore::SetOnPlayComplete(TNotifyEvent value) {
    FOnPlayComplete = std::move(value);
    if (FEngine)
        FEngine->OnPlayComplete = FOnPlayComplete;
}

void TCvnPlayCore::SetOnStreamMoved(TNotifyEvent value) {
    FOnStreamMoved = std::move(value);
    if (FEngine)
        FEngine->OnStreamMoved = FOnStreamMoved;
}

void TCvnPlayCore::Open() {
    if (FEngine)
        FEngine->Open();
}

void TCvnPlayCore::Close() {
    if (FEngine)
        FEngine->Close();
}

void TCvnPlayCore::Play() {
    if (FEngine)
        FEngine->Play();
}

void TCvnPlayCore::Pause() {
    if (FEngine)
        FEngine->Pause();
}

void TCvnPlayCore::Resume() {
    if (FEngine)
        FEngine->Resume();
}

void TCvnPlayCore::Stop() {
    if (FEngine)
        FEngine->Stop();
}
