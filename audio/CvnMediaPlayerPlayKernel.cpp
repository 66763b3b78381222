#include "audio/CvnMediaPlayerPlayKernel.h"

#include <algorithm>

TCvnMediaPlayerPlayKernel::TCvnMediaPlayerPlayKernel(TCvnPlayCore* core,
                                                     const std::vector<std::string>& elements,
                                                     const platform::PlaybackClock* clock)
    : DevicePlayKernel(core) {
    SetPlayType(TCvnPlayKernelType::mpkMediaPlayer);
    SetMinVolume(kMinVolume);
    SetMaxVolume(kMaxVolume);
    SetMinBalance(-kMaxBalance);
    SetMaxBalance(kMaxBalance);
    // Whether the elements can be made is found out on GStreamer's loading
    // thread, behind its start, and never waited for here: only elements
    // already known to be missing leave the engine without a graph, and a
    // file rendered before the answer is known turns out broken when they are.
    if (platform::GstAudioPipeline::KnownMissing(elements))
        return;
    FGraph = std::make_unique<TFilterGraph>(clock, elements);
    FGraph->OnGraphComplete = [this] { GraphComplete(); };
}

TCvnMediaPlayerPlayKernel::~TCvnMediaPlayerPlayKernel() {
    Close();
    if (FGraph)
        FGraph->DisconnectAll();
}

void TCvnMediaPlayerPlayKernel::Open() {
    TCvnPlayKernelObject::Open();
    if (!FGraph)
        return;
    FGraph->SetActive(false);
    FGraph->SetActive(true);
    FSeeking = FGraph->QueryMediaSeeking();
    FGraph->RenderFile(FileName());
    // The volume and balance sent while no file was open belong to this one.
    FGraph->SetVolume(FVolume);
    FGraph->SetBalance(FBalance);
    SetAudioPosition(0);
    DoAfterOpen();
}

void TCvnMediaPlayerPlayKernel::Close() {
    TCvnPlayKernelObject::Close();
    if (FGraph)
        FGraph->SetActive(false);
}

void TCvnMediaPlayerPlayKernel::StepForward() {
    TCvnPlayKernelObject::StepForward();
    if (Playing() && CanSeek())
        SeekTo(std::min(FSeeking->CurrentPosition() + int64_t(SegmentLength()) * AudioInterval(),
                        FSeeking->StopPosition()));
}

void TCvnMediaPlayerPlayKernel::StepBackward() {
    TCvnPlayKernelObject::StepBackward();
    if (Playing() && CanSeek())
        SeekTo(
            std::max<int64_t>(FSeeking->CurrentPosition() - int64_t(SegmentLength()) * AudioInterval(), 0));
}

void TCvnMediaPlayerPlayKernel::DoSetAudioPosition(int64_t value) {
    SeekTo(value);
}

// The graph is held still while it moves, and runs on when it was playing.
void TCvnMediaPlayerPlayKernel::SeekTo(int64_t position) {
    if (!FGraph)
        return;
    const bool wasPlaying = Playing();
    if (wasPlaying)
        FGraph->Pause();
    if (FSeeking != nullptr)
        FSeeking->SetCurrentPosition(position);
    if (wasPlaying)
        FGraph->Run();
}

int64_t TCvnMediaPlayerPlayKernel::GetAudioLength() const {
    return CanSeek() ? FSeeking->Duration() : 0;
}

int64_t TCvnMediaPlayerPlayKernel::GetAudioPosition() const {
    return CanSeek() ? FSeeking->CurrentPosition() : 0;
}

int32_t TCvnMediaPlayerPlayKernel::GetVolume() const {
    return Opened() && FGraph ? FGraph->Volume() : 0;
}

int32_t TCvnMediaPlayerPlayKernel::GetBalance() const {
    return Opened() && FGraph ? FGraph->Balance() : 0;
}

void TCvnMediaPlayerPlayKernel::SetVolume(int32_t value) {
    FVolume = value;
    if (Opened() && FGraph)
        FGraph->SetVolume(value);
}

void TCvnMediaPlayerPlayKernel::SetBalance(int32_t value) {
    FBalance = value;
    if (Opened() && FGraph)
        FGraph->SetBalance(value);
}

void TCvnMediaPlayerPlayKernel::GraphComplete() {
    if (FGraph && FGraph->Broken())
        MarkPlayFailed();
    DoPlayComplete();
}
