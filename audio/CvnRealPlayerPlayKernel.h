#pragma once

#include "audio/DevicePlayKernel.h"
#include "audio/RealAudio.h"

#include <QPointer>

#include <string>
#include <vector>

// The play core's engine for RealAudio formats (.RA, .RM, .RAM, .MNS, .RMP):
// drives the process's one RealAudio control, which the main window owns and
// which is made on the first hand-over of a main window unless its GStreamer
// elements are known to be missing (a clip loaded while they are missing
// turns out broken). Without a control every operation does what the
// engine base does and nothing more. Length and position are the control's
// milliseconds; volume 0..99; balance is ignored.
//
// Threads: user-interface thread only.
class TCvnRealPlayerPlayKernel : public DevicePlayKernel {
public:
    explicit TCvnRealPlayerPlayKernel(
        TCvnPlayCore* core, const std::vector<std::string>& elements = TRealAudio::RequiredElements(),
        const platform::PlaybackClock* clock = nullptr);
    ~TCvnRealPlayerPlayKernel() override;

    // The shared control this engine uses; null when there is none.
    TRealAudio* Control() const { return FControl.data(); }

    void SetMainForm(QWidget* value) override;
    void SetVolume(int32_t value) override;

    void Open() override;
    void Close() override;

protected:
    int32_t GetVolume() const override;
    int64_t GetAudioLength() const override;
    int64_t GetAudioPosition() const override;
    void DoSetAudioPosition(int64_t value) override;
    bool HasDevice() const override { return !FControl.isNull(); }
    void StartDevice() override { FControl->DoPlay(); }
    void PauseDevice() override { FControl->DoPause(); }
    void ResumeDevice() override { FControl->DoResume(); }
    // The control no longer reports to a stopped engine.
    void StopDevice() override;
    // The control's position moved: the clip is complete once lPos reaches a
    // known length.
    virtual void PositionChange(int32_t lPos, int32_t lLen);

private:
    void Hook();
    void Unhook();

    std::vector<std::string> FElements;
    const platform::PlaybackClock* FClock;
    QPointer<TRealAudio> FControl;
    bool FHooked = false;
};
