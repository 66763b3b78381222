#pragma once

#include "audio/CvnPlayKernelObject.h"
#include "audio/ShockwaveFlash.h"

#include <cstdint>
#include <functional>
#include <memory>

// The play core's engine for Flash movies (.SWF), over a Shockwave Flash
// control when one is installed (never on Linux: then every operation does
// what the engine base does and nothing more). Position is the current frame,
// length the frame count. A movie that stands still for a second while
// playing is nudged on by a few frames. Volume and balance are ignored.
//
// Threads: user-interface thread only.
class TCvnFlashPlayKernel : public TCvnPlayKernelObject {
public:
    // Milliseconds since some fixed start, wrapping at 32 bits.
    using TTickSource = std::function<uint32_t()>;

    explicit TCvnFlashPlayKernel(TCvnPlayCore* core,
                                 std::unique_ptr<TShockwaveFlash> control = CreateShockwaveFlash(),
                                 TTickSource ticks = {});
    ~TCvnFlashPlayKernel() override;

    TShockwaveFlash* Control() const { return FControl.get(); }

    void Open() override;
    void Close() override;
    void StepForward() override;
    void StepBackward() override;
    void Pause() override;
    void Resume() override;
    void Play() override;
    void Stop() override;

protected:
    int64_t GetAudioLength() const override;
    // Also watches for a stalled movie and for the last frame.
    int64_t GetAudioPosition() const override;
    void DoSetAudioPosition(int64_t value) override;

private:
    static constexpr uint32_t kCheckIntervalMs = 1000;
    static constexpr int32_t kFrameStep = 24;

    void NudgeWhenStalled() const;
    void CompleteOnce() const;

    std::unique_ptr<TShockwaveFlash> FControl;
    TTickSource FTicks;
    int32_t FPausedFrame = 0;
    mutable uint32_t FLastCheckTick;
    mutable int32_t FLastSeenFrame = 0;
    mutable bool FCompletionPosted = false; // for the play-through under way
    platform::OpenGeneration FGeneration;
};
