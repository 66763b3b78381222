#pragma once

#include "audio/CvnPlayKernelObject.h"
#include "audio/OggPlayer.h"

#include <memory>

// The play core's engine for Ogg Vorbis files: drives one TOggPlayer. Volume
// is 0..65535 and goes to the output split by the balance (0..100, 50 even).
// Length and position are the player's milliseconds.
//
// The song is complete once, when its last buffer has played (the player's
// end of play), reported through a post so that the handler may close or
// reopen this engine; a report for a file closed meanwhile is dropped. A
// file that gave no sound from its start ends as a failure; so does one the
// player cannot open, when it is played.
//
// Threads: user-interface thread only.
class TCvnOggPlayKernel : public TCvnPlayKernelObject {
public:
    explicit TCvnOggPlayKernel(TCvnPlayCore* core,
                               const TDecoderLibraries& libraries = ProgramDecoderLibraries(),
                               const platform::PlaybackClock* clock = nullptr);
    ~TCvnOggPlayKernel() override;

    TOggPlayer& Player() { return *FPlayer; }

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

    // Left and right device volume for volume and balance: the side away from
    // the balance is scaled down (rounded half to even).
    static uint32_t SplitVolume(int32_t volume, int32_t balance);

protected:
    int32_t GetVolume() const override;
    int32_t GetBalance() const override { return FBalance; }
    int64_t GetAudioLength() const override { return FLength; }
    int64_t GetAudioPosition() const override { return FPosition; }
    void DoSetAudioPosition(int64_t value) override;

private:
    static constexpr int32_t kStep = 100;

    void PosChanged(uint32_t newPos);
    void PlayEnded();
    void SeekTo(int64_t position);

    std::unique_ptr<TOggPlayer> FPlayer;
    int64_t FLength = 0;
    int64_t FPosition = 0;
    int32_t FBalance = 50;
    bool FOpenFailed = false; // the player refused the open file
    platform::OpenGeneration FGeneration;
};
