#pragma once

#include "audio/CvnPlayKernelObject.h"

#include <cstdint>
#include <memory>

class TXAPlayer;

// The engine of MP3 files (and what the decoder kit accepts under .M3U and
// .PLS): plays through the decoder kit with one TXAPlayer, and takes position,
// length and the end of the file from the kit's input-position notifications.
// Position and length are in the kit's units (milliseconds).
//
// Threads: user-interface thread only; notifications arrive through the
// player's hidden window.
class TCvnXAudioPlayKernel : public TCvnPlayKernelObject {
public:
    explicit TCvnXAudioPlayKernel(TCvnPlayCore* core);
    ~TCvnXAudioPlayKernel() override;

    // The play core sets the work path before every file: the kit is set up here.
    void SetWorkPath(const std::string& value) override;
    void SetPlayDisplayControl(QWidget* value) override;
    void SetVolume(int32_t value) override;
    void SetBalance(int32_t value) override;

    void Open() override;
    void Close() override;
    void StepForward() override;
    void StepBackward() override;
    void Pause() override;
    void Resume() override;
    void Play() override;
    void Stop() override;

    TXAPlayer& Player() { return *FPlayer; }

protected:
    int32_t GetVolume() const override;
    int32_t GetBalance() const override;
    int64_t GetAudioLength() const override;
    int64_t GetAudioPosition() const override;
    void DoSetAudioPosition(int64_t value) override;

private:
    void InputPosition(uint32_t offset, uint32_t range);
    void KitError(int32_t source);
    void EndFailedPlayOnce();
    void PlayUnlessFailed();
    void SeekTo(int64_t position);
    void StartDisplay(QWidget* control);

    std::unique_ptr<TXAPlayer> FPlayer;
    int64_t FLength = 0;
    int64_t FPosition = 0;
    int32_t FBalance;
    int32_t FVolume;
    bool FFirstNotice = false;
    bool FCompleted = false;   // the open file has raised OnPlayComplete
    bool FInputFailed = false; // the kit could not open or read the open file
    bool FFilterAdded = false; // the effects filter is in the kit's output chain
    bool FKitReady = false;    // the kit is loaded and has a player
};
