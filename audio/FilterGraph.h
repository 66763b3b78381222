#pragma once

#include "platform/gst/GstAudioPipeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Seeking in a filter graph, in media time: 100-nanosecond units.
class IMediaSeeking {
public:
    virtual ~IMediaSeeking() = default;
    virtual int64_t Duration() const = 0;
    virtual int64_t CurrentPosition() const = 0;
    virtual int64_t StopPosition() const = 0;
    // Moves the current position (absolute); the stop position stays.
    virtual void SetCurrentPosition(int64_t position) = 0;
};

// The filter graph that plays Windows Media audio: a GStreamer pipeline (ASF
// demuxer, WMA decoders) behind the calls a DirectShow graph offers. An
// inactive graph plays nothing and takes no volume or balance; activating it
// makes a new, empty graph that RenderFile builds for one file.
//
// Volume is the graph's audio volume + 10000 (0..10000, hundredths of a
// decibel above -100 dB); balance is -10000..10000 hundredths of a decibel
// taken off the right (negative) or the left (positive) channel.
//
// Threads: user-interface thread only; OnGraphComplete is raised there.
class TFilterGraph : private IMediaSeeking {
public:
    static constexpr int32_t kFullVolume = 10000;

    // A file rendered while a required element is missing turns out broken.
    explicit TFilterGraph(const platform::PlaybackClock* clock = nullptr,
                          std::vector<std::string> required = RequiredElements());

    // The GStreamer elements a graph for Windows Media audio is made of.
    static std::vector<std::string> RequiredElements();

    bool Active() const { return FActive; }
    void SetActive(bool value);

    // Starts building the graph for the file and returns at once; false when
    // the graph is inactive. Length and position read 0 until it is built, and
    // a run asked for meanwhile starts then.
    bool RenderFile(const std::string& fileName);
    // The rendered file turned out undecodable: a run ends at once.
    bool Broken() const { return FPipeline.Broken(); }
    void Run();
    void Pause();
    void Stop();
    void DisconnectAll();

    int32_t Volume() const { return FBasicVolume + kFullVolume; }
    void SetVolume(int32_t value);
    int32_t Balance() const { return FBalance; }
    void SetBalance(int32_t value);
    // The audio volume as the graph's audio interface holds it (-10000..0).
    int32_t BasicAudioVolume() const { return FBasicVolume; }

    // The graph's seeking while it is active, else null.
    IMediaSeeking* QueryMediaSeeking() { return FActive ? this : nullptr; }

    // The graph has played its file to the end (or the file broke while playing).
    std::function<void()> OnGraphComplete;

private:
    int64_t Duration() const override;
    int64_t CurrentPosition() const override;
    int64_t StopPosition() const override;
    void SetCurrentPosition(int64_t position) override;

    void ApplyGain();

    platform::GstAudioPipeline FPipeline;
    bool FActive = false;
    int32_t FBasicVolume = 0;
    int32_t FBalance = 0;
};
