#pragma once

#include "audio/AudioOut.h"
#include "audio/DecoderLibraries.h"
#include "audio/mpeg/MP3FileInfo.h"
#include "platform/ByteStream.h"
#include "platform/UiExecutor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TThreadPriority : uint8_t {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

enum class TOggPlayerState : uint8_t { NotReady, Ready, Opened, Stopped, Playing, Paused };

enum class TOggStreamKind : uint8_t { None, MP3, Ogg };

// The own decoder driver: decodes Ogg Vorbis (through Vorbis.DLL) or MP3
// (through MPGLib.DLL) inside the output's refill requests and plays the PCM
// through TAudioOut. Length and position are milliseconds on both paths.
//
// Pause holds the output where it is and resuming goes on from there; Stop
// and Seek drop what the output has queued, so a seek is heard at its target
// at once. None of them waits for the output.
//
// Threads: user-interface thread only; what it reports while decoding
// (position, bit rate) reaches its events through posts to that thread.
class TOggPlayer {
public:
    using TNotifyEvent = std::function<void(TOggPlayer* sender)>;
    using TPosChangeEvent = std::function<void(TOggPlayer* sender, uint32_t newPos)>;
    using TBitRateChangeEvent = std::function<void(TOggPlayer* sender, int32_t bitRate)>;

    explicit TOggPlayer(const TDecoderLibraries& libraries = ProgramDecoderLibraries(),
                        const platform::PlaybackClock* clock = nullptr);
    ~TOggPlayer();
    TOggPlayer(const TOggPlayer&) = delete;
    TOggPlayer& operator=(const TOggPlayer&) = delete;

    // Stored and reported only: decoding runs inside the output's refills on
    // the user-interface thread, whose priority we leave alone.
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority value) { FPriority = value; }
    // The priority as a Windows thread priority number (-15 .. 15).
    int PriorityValue() const;

    bool Open(const std::string& fileName);
    void Close();
    void Play();
    void Pause(bool pause);
    void Stop();
    void Seek(uint32_t position);
    uint32_t Length() const { return FLength; }
    uint32_t Position() const;
    // Whether the play from the start of the file has decoded any sound.
    bool GaveSound() const { return FGaveSound; }

    TOggPlayerState State() const { return FState; }
    TOggStreamKind Kind() const { return FKind; }
    const std::string& FileName() const { return FFileName; }
    const std::string& VersionText() const { return FVersionText; }
    // Null when neither decoder library is there.
    TAudioOut* AudioOut() const { return FAudioOut.get(); }

    TPosChangeEvent OnPosChange;
    TNotifyEvent OnPlayEnd;
    TBitRateChangeEvent OnBitRateChange;
    TNotifyEvent OnNewFFTData; // never raised

private:
    static constexpr size_t kInitialChunkCapacity = 4608;
    static constexpr int kFramesSkippedAfterSeek = 6;

    void BuildVersionText();
    bool OpenMp3(const std::string& fileName);
    bool OpenOgg(const std::string& fileName);
    void AllocateDecodeBuffers(size_t capacity);
    void Rewind();
    void ForgetDecoded();
    bool StartOutput();
    void ResetMp3Decoder();
    bool DataRemains() const;

    bool FillBuffer(uint8_t* buffer, uint16_t& size);
    void DecodeOgg();
    void DecodeMp3();
    int32_t DecodeMp3Frame(uint8_t* output, int32_t& outputLength, bool& askedRate);
    size_t ReadFrame();
    void TakeMp3BitRate(int32_t bitRate);
    uint32_t Mp3Position() const;
    void StoreChunk(size_t bytes);
    void ReportBitRate(int32_t bitRate);
    void ReportPosition(uint32_t position);
    void PlayEnded(TAudioOut* sender);
    bool StreamEnded();
    uint32_t RecordField(size_t offset) const;

    TDecoderLibraries FLibraries;
    TThreadPriority FPriority = TThreadPriority::tpHighest;
    TOggPlayerState FState = TOggPlayerState::NotReady;
    TOggStreamKind FKind = TOggStreamKind::None;
    bool FOpened = false;
    std::string FFileName;
    bool FMp3Ready = false;
    bool FOggReady = false;
    std::unique_ptr<TAudioOut> FAudioOut;

    // Decoded chunks waiting for the output, in order; the first may be partly
    // taken already (a chunk that did not fit waits for the next buffer).
    std::array<std::vector<uint8_t>, 2> FChunks;
    std::array<size_t, 2> FChunkLengths{};
    size_t FStoredChunks = 0;
    size_t FFirstChunkTaken = 0;
    std::vector<uint8_t> FReadBuffer;
    bool FOutOfData = false; // the decoder gave nothing for a whole buffer
    bool FGaveSound = false;

    uint32_t FSampleRate = 0;
    int32_t FBitRate = 0;
    uint32_t FLength = 0;
    int FChannels = 0;
    int32_t FCurrentBitRate = 0;
    uint32_t FLastReportedPosition = 0; // position div 100

    // MP3 path.
    std::unique_ptr<platform::ByteStream> FFile;
    TMP3FileInfo FMp3Info;
    int32_t FMpgHandle = -1;
    int64_t FFirstFrame = 0;
    int64_t FEndOfAudio = 0;
    size_t FFrameReadLength = 0;
    int FFramesToSkip = 0;
    bool FFlushingDecoder = false; // the file is read: the decoder gives out what it holds

    // Ogg path.
    std::array<uint8_t, platform::vorbis_record::kSize> FRecord{};
    void* FInfo = nullptr;
    bool FEndOfStream = false;

    std::string FVersionText;
    platform::OpenGeneration FGeneration;
    platform::LifeToken FLife;
};
