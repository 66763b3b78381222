/*
 * Keeps the opened, playing and failed flags that engines build on, and turns timer ticks and
 * failures into event callbacks. Open and Close both advance the open generation, so a completion
 * posted for one file cannot reach the next. Volume, balance, length and position read as 0 here,
 * and their setters do nothing until an engine overrides them.
 */
#include "audio/CvnPlayKernelObject.h"

#include <chrono>

namespace {

// The cast wraps after 2^32 ms, about 49.7 days, so compare two counts by unsigned subtraction,
// not by order.
uint32_t SystemTickCount() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

} // namespace

TCvnPlayKernelObject::TCvnPlayKernelObject(TCvnPlayCore* core) : FCore(core) {}

TCvnPlayKernelObject::~TCvnPlayKernelObject() {
    SetTimerRunning(false);
}

void TCvnPlayKernelObject::SetWorkPath(const std::string& value) {
    FWorkPath = value;
}

void TCvnPlayKernelObject::SetFileName(const std::string& value) {
    FFileName = value;
}

void TCvnPlayKernelObject::SetMainForm(QWidget* value) {
    FMainForm = value;
}

void TCvnPlayKernelObject::SetPlayDisplayControl(QWidget* value) {
    FPlayDisplayControl = value;
}

void TCvnPlayKernelObject::SetTimerRunning(bool value) {
    // A second start would overwrite FTimer, and the first timer could then no longer be stopped.
    if (value == TimerRunning())
        return;
    if (value) {
        FTimer = platform::Ui().StartTimer(kTimerIntervalMs, true, FLife.Guard([this] { TimerTick(); }));
    } else {
        platform::Ui().StopTimer(FTimer);
        FTimer = 0;
    }
}

void TCvnPlayKernelObject::TimerTick() {
    DoStreamMoved();
}

int32_t TCvnPlayKernelObject::GetVolume() const {
    return 0;
}

void TCvnPlayKernelObject::SetVolume(int32_t) {}

int32_t TCvnPlayKernelObject::GetBalance() const {
    return 0;
}

void TCvnPlayKernelObject::SetBalance(int32_t) {}

int64_t TCvnPlayKernelObject::GetAudioLength() const {
    return 0;
}

void TCvnPlayKernelObject::DoSetAudioPosition(int64_t) {}

int64_t TCvnPlayKernelObject::GetAudioPosition() const {
    return 0;
}

void TCvnPlayKernelObject::DoAfterOpen() {
    if (OnAfterOpen)
        OnAfterOpen(this);
}

void TCvnPlayKernelObject::DoStreamMoved() {
    if (OnStreamMoved)
        OnStreamMoved(this);
}

void TCvnPlayKernelObject::DoPlayComplete() {
    if (OnPlayComplete)
        OnPlayComplete(this);
}

void TCvnPlayKernelObject::EndFailedPlay() {
    MarkPlayFailed();
    platform::Ui().Post(FLife.Guard(FOpenGeneration.Guard([this] { DoPlayComplete(); })));
}

void TCvnPlayKernelObject::Open() {
    // Close is virtual, so a derived engine also lets go of its previous file here.
    if (FOpened)
        Close();
    FOpenGeneration.Next();
    FOpened = true;
    FPlayFailed = false;
}

void TCvnPlayKernelObject::Close() {
    FOpenGeneration.Next();
    FPlayFailed = false;
    if (!FOpened)
        return;
    // A paused file has FPlaying false but its timer still running, hence both tests.
    if (FPlaying || TimerRunning())
        Stop();
    FOpened = false;
}

void TCvnPlayKernelObject::StepForward() {}

void TCvnPlayKernelObject::StepBackward() {}

void TCvnPlayKernelObject::Pause() {
    FPlaying = false;
}

void TCvnPlayKernelObject::Resume() {
    FPlaying = true;
}

void TCvnPlayKernelObject::Play() {
    // Pause clears FPlaying, so Play after Pause gets past this: the running timer is kept and the
    // tick count starts afresh.
    if (FPlaying)
        return;
    SetTimerRunning(true);
    FPlaying = true;
    FPlayTickCount = SystemTickCount();
}

// A paused engine stops too: its heartbeat runs from Play until Stop.
void TCvnPlayKernelObject::Stop() {
    if (!FPlaying && !TimerRunning())
        return;
    FPlaying = false;
    SetTimerRunning(false);
}
