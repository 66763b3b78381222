#pragma once

#include "audio/DevicePlayKernel.h"
#include "audio/FilterGraph.h"

#include <memory>
#include <string>
#include <vector>

// The play core's engine for Windows Media audio (.WMA): plays through a
// filter graph built afresh at every Open. Length and position are media
// times in 100-nanosecond units; volume is 7000..10000 (hundredths of a
// decibel, 10000 = full), balance -1000..1000 (0 = centre).
//
// Closing lets go of the file (an open file keeps its drive from being
// unmounted).
//
// When the graph's GStreamer elements are known to be missing the engine has
// no graph: every operation does what the engine base does and nothing more.
// When that is found out only by a load, the file turns out broken, and its
// Play ends as a failure all the same.
//
// Threads: user-interface thread only.
class TCvnMediaPlayerPlayKernel : public DevicePlayKernel {
public:
    explicit TCvnMediaPlayerPlayKernel(
        TCvnPlayCore* core, const std::vector<std::string>& elements = TFilterGraph::RequiredElements(),
        const platform::PlaybackClock* clock = nullptr);
    ~TCvnMediaPlayerPlayKernel() override;

    // Null when the graph's elements are known to be missing.
    TFilterGraph* Graph() const { return FGraph.get(); }

    void SetVolume(int32_t value) override;
    void SetBalance(int32_t value) override;

    void Open() override;
    void Close() override;
    void StepForward() override;
    void StepBackward() override;

protected:
    int32_t GetVolume() const override;
    int32_t GetBalance() const override;
    int64_t GetAudioLength() const override;
    int64_t GetAudioPosition() const override;
    void DoSetAudioPosition(int64_t value) override;
    bool HasDevice() const override { return FGraph != nullptr; }
    void StartDevice() override { FGraph->Run(); }
    void PauseDevice() override { FGraph->Pause(); }
    void ResumeDevice() override { FGraph->Run(); }
    void StopDevice() override { FGraph->Stop(); }
    // The graph has played the file to its end.
    virtual void GraphComplete();

private:
    static constexpr int32_t kMinVolume = 7000;
    static constexpr int32_t kMaxVolume = 10000;
    static constexpr int32_t kMaxBalance = 1000;

    bool CanSeek() const { return Opened() && FSeeking != nullptr; }
    void SeekTo(int64_t position);

    std::unique_ptr<TFilterGraph> FGraph;
    IMediaSeeking* FSeeking = nullptr;
    // The last volume and balance asked for: every newly opened file takes them.
    int32_t FVolume = kMaxVolume;
    int32_t FBalance = 0;
};
