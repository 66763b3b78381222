/*
 * Each transition notes whether the engine was playing (for Stop, also whether its timer ran)
 * before the base class changes that state. The device then hears only real changes, since
 * afterwards the old state could no longer be told.
 */
#include "audio/DevicePlayKernel.h"

void DevicePlayKernel::Play() {
    const bool wasPlaying = Playing();
    TCvnPlayKernelObject::Play();
    if (wasPlaying)
        return;
    if (HasDevice())
        StartDevice();
    else
        EndFailedPlay();
}

void DevicePlayKernel::Resume() {
    const bool wasPlaying = Playing();
    TCvnPlayKernelObject::Resume();
    if (HasDevice() && !wasPlaying)
        ResumeDevice();
}

void DevicePlayKernel::Pause() {
    const bool wasPlaying = Playing();
    TCvnPlayKernelObject::Pause();
    if (HasDevice() && wasPlaying)
        PauseDevice();
}

// A paused device stops too, as the engine's heartbeat does.
void DevicePlayKernel::Stop() {
    const bool wasStarted = Playing() || TimerRunning();
    TCvnPlayKernelObject::Stop();
    if (HasDevice() && wasStarted)
        StopDevice();
}
