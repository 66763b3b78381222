#include "audio/CvnFlashPlayKernel.h"

#include <chrono>

namespace {

constexpr int32_t kFlashVolumeMax = 99;

uint32_t SteadyTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

TCvnFlashPlayKernel::TCvnFlashPlayKernel(TCvnPlayCore* core, std::unique_ptr<TShockwaveFlash> control,
                                         TTickSource ticks)
    : TCvnPlayKernelObject(core), FControl(std::move(control)),
      FTicks(ticks ? std::move(ticks) : SteadyTicks), FLastCheckTick(FTicks()) {
    SetPlayType(TCvnPlayKernelType::mpkFlashPlayer);
    SetMinVolume(0);
    SetMaxVolume(kFlashVolumeMax);
}

TCvnFlashPlayKernel::~TCvnFlashPlayKernel() = default;

void TCvnFlashPlayKernel::Open() {
    TCvnPlayKernelObject::Open();
    FGeneration.Next();
    FCompletionPosted = false;
    if (!FControl)
        return;
    FControl->LoadMovie(0, FileName());
    FControl->GotoFrame(0);
    FControl->SetVisible(false);
    FControl->SetLoop(false);
    DoAfterOpen();
}

void TCvnFlashPlayKernel::Close() {
    TCvnPlayKernelObject::Close();
    FGeneration.Next(); // a completion on its way belongs to the closed movie
    if (!FControl)
        return;
    FControl->StopPlay();
    FControl->Stop();
    FControl->GotoFrame(0);
}

// Without a control (always on Linux) the movie cannot play: it ends at once
// as a failure, so a list of songs goes on past it.
void TCvnFlashPlayKernel::Play() {
    const bool wasPlaying = Playing();
    TCvnPlayKernelObject::Play();
    FCompletionPosted = false;
    if (!FControl) {
        if (!wasPlaying)
            EndFailedPlay();
        return;
    }
    FControl->Play();
    FLastCheckTick = FTicks();
    FLastSeenFrame = FControl->CurrentFrame();
}

void TCvnFlashPlayKernel::Pause() {
    TCvnPlayKernelObject::Pause();
    if (!FControl)
        return;
    FPausedFrame = FControl->CurrentFrame();
    FControl->StopPlay();
}

void TCvnFlashPlayKernel::Resume() {
    TCvnPlayKernelObject::Resume();
    if (!FControl)
        return;
    FControl->GotoFrame(FPausedFrame);
    FControl->Play();
}

void TCvnFlashPlayKernel::Stop() {
    TCvnPlayKernelObject::Stop();
    if (!FControl)
        return;
    FControl->Stop();
    FControl->StopPlay();
    FControl->GotoFrame(0);
}

void TCvnFlashPlayKernel::StepForward() {
    TCvnPlayKernelObject::StepForward();
    if (FControl)
        FControl->Forward();
}

void TCvnFlashPlayKernel::StepBackward() {
    TCvnPlayKernelObject::StepBackward();
    if (FControl)
        FControl->Back();
}

int64_t TCvnFlashPlayKernel::GetAudioLength() const {
    return FControl ? FControl->TotalFrames() : 0;
}

int64_t TCvnFlashPlayKernel::GetAudioPosition() const {
    if (!FControl)
        return 0;
    const int32_t frame = FControl->CurrentFrame();
    NudgeWhenStalled();
    if (int64_t(frame) + 1 >= FControl->TotalFrames())
        CompleteOnce();
    return frame;
}

void TCvnFlashPlayKernel::DoSetAudioPosition(int64_t value) {
    if (!FControl)
        return;
    FCompletionPosted = false;
    FControl->GotoFrame(static_cast<int32_t>(value));
    FControl->Play();
}

// Some movies stop advancing on their own: once a second while playing, a
// movie still on the frame seen last is moved on and played again.
void TCvnFlashPlayKernel::NudgeWhenStalled() const {
    const uint32_t now = FTicks();
    if (!Playing() || now - FLastCheckTick < kCheckIntervalMs)
        return;
    const int32_t current = FControl->CurrentFrame();
    if (current == FLastSeenFrame) {
        FControl->GotoFrame(current + kFrameStep);
        FControl->Play();
        FLastSeenFrame += kFrameStep;
    } else {
        FLastSeenFrame = current;
    }
    FLastCheckTick = now;
}

// The position is read about once a second, so the last frame is seen many
// times: the movie is complete once, raised through a post so that whoever
// reads the position is not re-entered.
void TCvnFlashPlayKernel::CompleteOnce() const {
    if (FCompletionPosted)
        return;
    FCompletionPosted = true;
    auto* self = const_cast<TCvnFlashPlayKernel*>(this);
    platform::Ui().Post(Life().Guard(FGeneration.Guard([self] { self->DoPlayComplete(); })));
}
