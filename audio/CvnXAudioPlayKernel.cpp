#include "audio/CvnXAudioPlayKernel.h"

#include "audio/xaudio/FXFilterModule.h"
#include "audio/xaudio/XADisplayModule.h"
#include "audio/xaudio/XAPlayer.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kCentreBalance = 50;
constexpr int32_t kStartVolume = 80;
constexpr int32_t kUnchanged = XA_LEVEL_UNCHANGED;
constexpr int64_t kStep = 100;
constexpr int32_t kFeedbackEventRate = 40;

} // namespace

TCvnXAudioPlayKernel::TCvnXAudioPlayKernel(TCvnPlayCore* core)
    : TCvnPlayKernelObject(core), FPlayer(std::make_unique<TXAPlayer>()), FBalance(kCentreBalance),
      FVolume(kStartVolume) {
    SetMinVolume(0);
    SetMaxVolume(100);
    SetMinBalance(0);
    SetMaxBalance(100);
}

TCvnXAudioPlayKernel::~TCvnXAudioPlayKernel() {
    FPlayer->StopFeedbackHandler();
    FPlayer->OutputClose();
    FPlayer->InputClose();
    FPlayer->Shutdown();
}

void TCvnXAudioPlayKernel::SetWorkPath(const std::string& value) {
    TCvnPlayKernelObject::SetWorkPath(value);
    FPlayer->SetWorkPath(value);
    FKitReady = FPlayer->Initialize();
    FPlayer->SendCommand47(1);
    // The output chain keeps its filters from file to file: add the effects once.
    if (FKitReady && !FFilterAdded) {
        FPlayer->AddOutputFilter(platform::XAudioModuleText(&FXFilterModuleRegister), 0);
        FFilterAdded = true;
    }
    FPlayer->OnInputPosition = [this](TXAPlayer*, uint32_t offset, uint32_t range) {
        InputPosition(offset, range);
    };
    FPlayer->OnError = [this](TXAPlayer*, int32_t source, int32_t, const std::string&) { KitError(source); };
    FBalance = kCentreBalance;
    FVolume = kStartVolume;
    FPlayer->SetOutputVolume(kCentreBalance, kStartVolume, kUnchanged);
}

void TCvnXAudioPlayKernel::SetPlayDisplayControl(QWidget* value) {
    TCvnPlayKernelObject::SetPlayDisplayControl(value);
    if (value != nullptr)
        StartDisplay(value);
}

void TCvnXAudioPlayKernel::StartDisplay(QWidget* control) {
    FPlayer->SetFeedbackEnvironmentInteger("CLIENT.MAIN-WINDOW", reinterpret_cast<intptr_t>(control));
    FPlayer->SetFeedbackEnvironmentInteger("DISPLAY.LEFT", 0);
    FPlayer->SetFeedbackEnvironmentInteger("DISPLAY.TOP", 0);
    FPlayer->SetFeedbackHandlerModule(platform::XAudioModuleText(&XADisplayModuleRegister));
    FPlayer->SetFeedbackHandlerName(kXADisplayModuleName);
    FPlayer->SetFeedbackAudioEventRate(kFeedbackEventRate);
    FPlayer->StartFeedbackHandler();
}

// Completes once per opened file, and only when the length is known.
void TCvnXAudioPlayKernel::InputPosition(uint32_t offset, uint32_t range) {
    FLength = range;
    FPosition = offset;
    if (!FFirstNotice) {
        FFirstNotice = true;
        if (OnSetMaxValue)
            OnSetMaxValue(this);
    }
    if (FLength > 0 && FPosition + 1 >= FLength && !FCompleted) {
        FCompleted = true;
        DoPlayComplete();
    }
}

// A file the kit cannot open never plays, and an output that cannot open
// never plays it: either ends the song as a failure once it has been asked to
// play, so that nothing waits in silence for an end that never comes.
void TCvnXAudioPlayKernel::KitError(int32_t source) {
    if (source == XA_ERROR_SOURCE_INPUT)
        FInputFailed = true;
    else if (source != XA_ERROR_SOURCE_OUTPUT)
        return;
    if (Playing())
        EndFailedPlayOnce();
}

void TCvnXAudioPlayKernel::EndFailedPlayOnce() {
    if (std::exchange(FCompleted, true))
        return;
    EndFailedPlay();
}

void TCvnXAudioPlayKernel::Open() {
    TCvnPlayKernelObject::Open();
    FPlayer->InputOpen(FileName());
    FFirstNotice = false;
    FCompleted = false;
    FInputFailed = false;
}

void TCvnXAudioPlayKernel::Close() {
    TCvnPlayKernelObject::Close();
    FPlayer->InputClose();
    FInputFailed = false;
}

void TCvnXAudioPlayKernel::Play() {
    TCvnPlayKernelObject::Play();
    PlayUnlessFailed();
}

// The kit's refusal may have come while the song was paused.
void TCvnXAudioPlayKernel::Resume() {
    TCvnPlayKernelObject::Resume();
    PlayUnlessFailed();
}

// Without a usable kit nothing can play: the song ends at once as a failure.
void TCvnXAudioPlayKernel::PlayUnlessFailed() {
    if (FInputFailed || !FKitReady)
        EndFailedPlayOnce();
    else
        FPlayer->Play();
}

void TCvnXAudioPlayKernel::Pause() {
    TCvnPlayKernelObject::Pause();
    FPlayer->Pause();
}

void TCvnXAudioPlayKernel::Stop() {
    TCvnPlayKernelObject::Stop();
    FPlayer->Stop();
}

// A position beyond the length is the end.
void TCvnXAudioPlayKernel::SeekTo(int64_t position) {
    FPosition = std::clamp<int64_t>(position, 0, FLength);
    FPlayer->Seek(static_cast<uint32_t>(FPosition), static_cast<uint32_t>(FLength));
}

void TCvnXAudioPlayKernel::StepForward() {
    TCvnPlayKernelObject::StepForward();
    SeekTo(std::min(FPosition + kStep, FLength));
}

void TCvnXAudioPlayKernel::StepBackward() {
    TCvnPlayKernelObject::StepBackward();
    SeekTo(std::max<int64_t>(FPosition - kStep, 0));
}

void TCvnXAudioPlayKernel::DoSetAudioPosition(int64_t value) {
    SeekTo(value);
}

int64_t TCvnXAudioPlayKernel::GetAudioLength() const {
    return FLength;
}

int64_t TCvnXAudioPlayKernel::GetAudioPosition() const {
    return FPosition;
}

void TCvnXAudioPlayKernel::SetVolume(int32_t value) {
    FVolume = value;
    FPlayer->SetOutputVolume(kUnchanged, value, kUnchanged);
}

// The last volume set: the kit answers a volume query only later, by notification.
int32_t TCvnXAudioPlayKernel::GetVolume() const {
    return FVolume;
}

void TCvnXAudioPlayKernel::SetBalance(int32_t value) {
    FBalance = value;
    FPlayer->SetOutputVolume(value, kUnchanged, kUnchanged);
}

int32_t TCvnXAudioPlayKernel::GetBalance() const {
    return FBalance;
}
