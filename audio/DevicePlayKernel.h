#pragma once

#include "audio/CvnPlayKernelObject.h"

// An engine that plays through a player device of its own (a filter graph, a
// RealAudio control). The device hears each change of the engine's state
// once: Play starts it from a stop, Pause holds it only while it plays,
// Resume runs it on only when it was held, and Stop stops it when it was
// playing or held. Without a device a song cannot play: it ends at once as a
// failure.
//
// Threads: user-interface thread only.
class DevicePlayKernel : public TCvnPlayKernelObject {
public:
    using TCvnPlayKernelObject::TCvnPlayKernelObject;

    void Pause() override;
    void Resume() override;
    void Play() override;
    void Stop() override;

protected:
    virtual bool HasDevice() const = 0;
    virtual void StartDevice() = 0;
    virtual void PauseDevice() = 0;
    virtual void ResumeDevice() = 0;
    virtual void StopDevice() = 0;
};
