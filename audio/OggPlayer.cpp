/*
 * Plays one MP3 or Ogg file on demand: the output asks FillBuffer for bytes, which tops up a queue
 * of two decoded chunks and copies from its front. Decoding and refilling share that queue, so
 * whatever moves the stream position must also clear it through ForgetDecoded. Open has to succeed
 * before Play, Pause or Seek have any effect, and Close has to come before the next Open. When the
 * output runs dry, PlayEnded decides whether the song is over. Position and bit rate found while
 * decoding are posted to the events instead of being raised inside the refill.
 */
#include "audio/OggPlayer.h"

#include "audio/mpeg/MPEGFrameHeader.h"
#include "platform/ReadAheadByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

namespace rec = platform::vorbis_record;

constexpr uint16_t kOutputSamples = 2304;
constexpr int64_t kId3v1TagSize = 128;
constexpr int64_t kSeekScanLimit = 1729;
constexpr size_t kFrameHeaderSize = 4;
constexpr size_t kMaxChunkSize = 65535;
// A decoder that keeps returning nothing without saying "end" is taken to have ended.
constexpr int kMaxEmptyReads = 16;

std::string UpperExtension(const std::string& fileName) {
    return platform::UpperCaseAscii(std::filesystem::path(fileName).extension().string());
}

} // namespace

TOggPlayer::TOggPlayer(const TDecoderLibraries& libraries, const platform::PlaybackClock* clock)
    : FLibraries(libraries) {
    BuildVersionText();
    // Without a library the output stays null and the state NotReady. Open then refuses every
    // file, so the methods that use the output are not reached.
    if (FLibraries.Mpg == nullptr && FLibraries.Vorbis == nullptr)
        return;
    FAudioOut = std::make_unique<TAudioOut>(clock);
    FAudioOut->Player().SetBitsPerSample(TBPS::_16);
    FAudioOut->Player().SetNoSamples(kOutputSamples);
    FAudioOut->OnBufferPlayed = [this](uint8_t* buffer, uint16_t& size) { return FillBuffer(buffer, size); };
    FAudioOut->OnPlayed = [this](TAudioOut* sender) { PlayEnded(sender); };
    AllocateDecodeBuffers(kInitialChunkCapacity);
    // Both ready flags are still false here, so an output that cannot start also makes Open refuse
    // every file.
    if (!FAudioOut->ReadyToGo())
        return;
    FMp3Ready = FLibraries.Mpg != nullptr;
    FOggReady = FLibraries.Vorbis != nullptr;
    FState = TOggPlayerState::Ready;
}

TOggPlayer::~TOggPlayer() {
    Close();
}

int TOggPlayer::PriorityValue() const {
    // Indexed by the enumerator's number, so the order must follow TThreadPriority: tpHighest is 5
    // and gives 2.
    static constexpr int kValues[] = {-15, -2, -1, 0, 1, 2, 15};
    return kValues[static_cast<int>(FPriority)];
}

void TOggPlayer::BuildVersionText() {
    FVersionText = "MpgLib.dll : ";
    if (FLibraries.Mpg != nullptr) {
        char text[14] = {};
        FLibraries.Mpg->Version(text, sizeof text);
        // The bounded length keeps the read inside the array even if the text fills it without a
        // terminator.
        FVersionText += std::string(text, strnlen(text, sizeof text));
    } else {
        FVersionText += "N.A.";
    }
    FVersionText += ", Vorbis.dll : ";
    if (FLibraries.Vorbis == nullptr) {
        FVersionText += "N.A.";
        return;
    }
    platform::VorbisVersion version{};
    FLibraries.Vorbis->Version(reinterpret_cast<uint8_t*>(&version));
    FVersionText += "Ver " + std::to_string(version.major) + "." + platform::TwoDigits(version.minor) +
                    " (Engine Ver : " + std::to_string(version.engineMajor) + "." +
                    platform::TwoDigits(version.engineMinor) + ", Date : " + std::to_string(version.year) +
                    "-" + std::to_string(version.month) + "-" + std::to_string(version.day) + ")";
}

void TOggPlayer::AllocateDecodeBuffers(size_t capacity) {
    for (auto& chunk : FChunks)
        chunk.assign(capacity, 0);
    // Half a chunk of encoded input: 2304 bytes for the initial 4608. ReadFrame caps its reads at
    // this size.
    FReadBuffer.assign(capacity / 2, 0);
}

bool TOggPlayer::Open(const std::string& fileName) {
    if ((!FMp3Ready && !FOggReady) || FOpened)
        return false;
    const std::string extension = UpperExtension(fileName);
    size_t needed = 0;
    if (extension == ".MP3" && FMp3Ready && OpenMp3(fileName)) {
        needed = kInitialChunkCapacity;
    } else if (extension == ".OGG" && FOggReady && OpenOgg(fileName)) {
        needed = RecordField(rec::kChunkSize);
    } else {
        return false;
    }
    FOpened = true;
    FFileName = fileName;
    // A new generation separates this file's posted reports from those of an earlier one.
    FGeneration.Next();
    FCurrentBitRate = FBitRate;
    FAudioOut->Player().SetChannels(FChannels == 1 ? TChannels::Mono : TChannels::Stereo);
    FAudioOut->Player().SetSampleRate(FSampleRate);
    // The buffers only grow; a large size needed by one Ogg file stays for the files after it.
    if (FChunks[0].size() < needed)
        AllocateDecodeBuffers(needed);
    ForgetDecoded();
    FState = TOggPlayerState::Opened;
    FLastReportedPosition = 0;
    if (OnPosChange)
        OnPosChange(this, 0);
    return true;
}

bool TOggPlayer::OpenMp3(const std::string& fileName) {
    bool found = false;
    FMp3Info = TMP3FileInfo{};
    GetMP3FileInfo(fileName, found, FMp3Info);
    // Later arithmetic divides by the sample rate and derives positions from the bit rate, so a
    // file without both is refused here.
    if (!found || FMp3Info.Header.SampleRate <= 0 || FMp3Info.Header.BitRate <= 0)
        return false;
    auto file = platform::FileByteStream::Open(fileName);
    // The decoder stream is opened last, after every other check, so no failure path has to close
    // it.
    if (!file || FLibraries.Mpg->OpenStream(&FMpgHandle) == -1)
        return false;
    FFile = std::make_unique<platform::ReadAheadByteStream>(std::move(file));
    FKind = TOggStreamKind::MP3;
    FSampleRate = static_cast<uint32_t>(FMp3Info.Header.SampleRate);
    // The header gives kilobits per second, the player keeps bits: 128 becomes 128000.
    FBitRate = FMp3Info.Header.BitRate * 1000;
    FLength = static_cast<uint32_t>(std::max(FMp3Info.Length, 0));
    FChannels = FMp3Info.Header.ChannelMode == 3 ? 1 : 2;
    FFirstFrame = FMp3Info.Header.Position;
    // An ID3v1 tag fills the last 128 bytes of the file and must not reach the decoder as sound.
    FEndOfAudio = FMp3Info.FileSize - (FMp3Info.HasTag ? kId3v1TagSize : 0);
    FFrameReadLength = FMp3Info.Header.FrameLength + kFrameHeaderSize;
    FFramesToSkip = 0;
    FFlushingDecoder = false;
    FFile->Seek(static_cast<uint64_t>(FFirstFrame));
    return true;
}

bool TOggPlayer::OpenOgg(const std::string& fileName) {
    FRecord.fill(0);
    // The record carries its own size, which has to be in place before the library receives it.
    const uint32_t size = rec::kSize;
    std::memcpy(FRecord.data() + rec::kSizeField, &size, sizeof size);
    if (FLibraries.Vorbis->DecOpen(FRecord.data(), &FInfo, fileName.c_str()) != 0)
        return false;
    uint16_t channels = 0;
    std::memcpy(&channels, FRecord.data() + rec::kChannels, sizeof channels);
    const uint32_t chunk = RecordField(rec::kChunkSize);
    // The library has already opened the file, so a refusal must close it here: FOpened is still
    // false and Close would do nothing. The upper limit matches the largest size a 16-bit count
    // can hold.
    if (chunk == 0 || chunk > kMaxChunkSize || RecordField(rec::kSampleRate) == 0) {
        FLibraries.Vorbis->DecClose(FRecord.data());
        return false;
    }
    FKind = TOggStreamKind::Ogg;
    FLength = RecordField(rec::kLength);
    FBitRate = static_cast<int32_t>(RecordField(rec::kBitRate));
    FSampleRate = RecordField(rec::kSampleRate);
    FChannels = channels == 1 ? 1 : 2;
    FEndOfStream = false;
    return true;
}

uint32_t TOggPlayer::RecordField(size_t offset) const {
    uint32_t value;
    // Copying the bytes out reads the field correctly whatever its alignment in the record.
    std::memcpy(&value, FRecord.data() + offset, sizeof value);
    return value;
}

void TOggPlayer::Close() {
    if (!FOpened)
        return;
    // Stop comes first because it resets the MP3 decoder through FMpgHandle, which must still be
    // open, and closes the output before its source goes away.
    Stop();
    if (FKind == TOggStreamKind::MP3) {
        FFile.reset();
        FLibraries.Mpg->CloseStream(FMpgHandle);
        FMpgHandle = -1;
    } else {
        FLibraries.Vorbis->DecClose(FRecord.data());
    }
    FGeneration.Next(); // reports posted for this file are dropped
    FFileName.clear();
    FState = TOggPlayerState::Ready;
    FKind = TOggStreamKind::None;
    FOpened = false;
}

void TOggPlayer::Play() {
    if (!FOpened || FState == TOggPlayerState::Playing)
        return;
    if (FState == TOggPlayerState::Paused)
        return Pause(false);
    // The decoder itself needs no reset here for MP3: Open, Stop, Seek and PlayEnded each leave it
    // freshly opened.
    if (FState == TOggPlayerState::Opened || FState == TOggPlayerState::Stopped)
        Rewind();
    if (StartOutput())
        FState = TOggPlayerState::Playing;
    else
        PlayEnded(FAudioOut.get());
}

void TOggPlayer::Rewind() {
    ForgetDecoded();
    // Cleared only here, so sound decoded before a seek still counts for this play.
    FGaveSound = false;
    if (FKind == TOggStreamKind::MP3) {
        FFile->Seek(static_cast<uint64_t>(FFirstFrame));
        FFramesToSkip = 0;
        FFlushingDecoder = false;
    } else {
        FLibraries.Vorbis->DecSeek(FRecord.data(), 0);
        FEndOfStream = false;
    }
}

void TOggPlayer::ForgetDecoded() {
    // The chunk lengths may keep old values; with a count of zero nobody reads them.
    FStoredChunks = 0;
    FFirstChunkTaken = 0;
    FOutOfData = false;
}

bool TOggPlayer::StartOutput() {
    // Cleared for each start, so that PlayEnded judges this run and not an earlier one.
    FOutOfData = false;
    return FAudioOut->Start();
}

// The decoder keeps what it read of the stream so far: after a jump in the
// file it starts afresh.
void TOggPlayer::ResetMp3Decoder() {
    FLibraries.Mpg->CloseStream(FMpgHandle);
    if (FLibraries.Mpg->OpenStream(&FMpgHandle) == -1)
        FOutOfData = true;
    // A fresh decoder holds nothing to flush. Left set, the flag would keep DecodeMp3Frame from
    // reading the file again.
    FFlushingDecoder = false;
}

void TOggPlayer::Pause(bool pause) {
    if (pause && FState == TOggPlayerState::Playing) {
        FAudioOut->Pause();
        FState = TOggPlayerState::Paused;
    } else if (!pause && FState == TOggPlayerState::Paused) {
        // A seek while paused left nothing queued: the output starts afresh.
        if (FAudioOut->QueuedCount() == 0 && !(DataRemains() && StartOutput())) {
            // The state is still Paused at this point, and PlayEnded leaves it so unless it finds
            // that the song has ended.
            PlayEnded(FAudioOut.get());
            return;
        }
        FAudioOut->Restart();
        FState = TOggPlayerState::Playing;
    }
}

bool TOggPlayer::DataRemains() const {
    if (FStoredChunks > 0)
        return true;
    // Reading the whole file is not the end: the decoder may still hold sound that only flushing
    // brings out.
    if (FKind == TOggStreamKind::MP3)
        return FFile->Position() < static_cast<uint64_t>(FEndOfAudio) || FFlushingDecoder;
    return RecordField(rec::kPosition) < FLength && !FEndOfStream;
}

// What was queued is dropped unheard: the next Play starts from the beginning.
void TOggPlayer::Stop() {
    if (FState != TOggPlayerState::Playing && FState != TOggPlayerState::Paused)
        return;
    FAudioOut->Close();
    if (FKind == TOggStreamKind::MP3)
        ResetMp3Decoder();
    FState = TOggPlayerState::Stopped;
}

// The decoder moves first: when it refuses, what is queued plays on. Then the
// queue is dropped, so the next sound written is the target's.
void TOggPlayer::Seek(uint32_t position) {
    // Positions past the length are ignored, not clamped; the length itself is allowed.
    if (!FOpened || position > FLength)
        return;
    const bool wasPlaying = FState == TOggPlayerState::Playing;
    if (FKind == TOggStreamKind::MP3) {
        ResetMp3Decoder();
        // DecodeMp3 throws away this many decoded frames after a jump made while playing.
        FFramesToSkip = wasPlaying ? kFramesSkippedAfterSeek : 0;
        // At 128000 bits per second this is 16 bytes per millisecond, so 10000 ms lands 160000
        // bytes after the first frame. With a varying bit rate the target is an estimate from the
        // current rate.
        const int64_t bytesPerMs = FCurrentBitRate / 1000 / 8;
        FFile->Seek(
            static_cast<uint64_t>(std::min<int64_t>(FFirstFrame + bytesPerMs * position, FEndOfAudio)));
        // The computed offset usually falls inside a frame, so the scan moves reading to a real
        // header and takes the read length from it.
        TMPEGFrameHeader header;
        if (FindFirstFrame(*FFile, kSeekScanLimit, header)) {
            FFile->Seek(static_cast<uint64_t>(header.Position));
            FFrameReadLength = header.FrameLength + kFrameHeaderSize;
        }
    } else if (FLibraries.Vorbis->DecSeek(FRecord.data(), position) != 0) {
        return;
    } else {
        FEndOfStream = false;
    }
    FAudioOut->Drop();
    ForgetDecoded();
    // Recorded as already reported, so that decoding does not post the same tenth of a second
    // again: 12345 ms is kept as 123.
    FLastReportedPosition = position / 100;
    if (OnPosChange)
        OnPosChange(this, position);
    if (wasPlaying && !StartOutput())
        PlayEnded(FAudioOut.get());
}

uint32_t TOggPlayer::Position() const {
    if (!FOpened)
        return 0;
    return FKind == TOggStreamKind::MP3 ? Mp3Position() : RecordField(rec::kPosition);
}

// The output's refill: up to two decoded chunks, in order, as far as they fit.
bool TOggPlayer::FillBuffer(uint8_t* buffer, uint16_t& size) {
    if (FKind == TOggStreamKind::MP3)
        DecodeMp3();
    else if (FKind == TOggStreamKind::Ogg)
        DecodeOgg();
    // With two chunks of 4608 bytes and a request for 6000, the first is copied whole and 1392
    // bytes of the second follow. FFirstChunkTaken then stays at 1392 and the next refill goes on
    // from there.
    size_t copied = 0;
    while (FStoredChunks > 0 && copied < size) {
        const size_t available = FChunkLengths[0] - FFirstChunkTaken;
        const size_t taken = std::min<size_t>(available, size - copied);
        std::memcpy(buffer + copied, FChunks[0].data() + FFirstChunkTaken, taken);
        copied += taken;
        FFirstChunkTaken += taken;
        if (FFirstChunkTaken < FChunkLengths[0])
            break;
        // Swapping hands the used buffer back as the free slot without copying any sound.
        std::swap(FChunks[0], FChunks[1]);
        FChunkLengths[0] = FChunkLengths[1];
        FFirstChunkTaken = 0;
        --FStoredChunks;
    }
    size = static_cast<uint16_t>(copied);
    // An empty refill is what later tells PlayEnded that the decoder ran dry, even if the position
    // never reached the length.
    FOutOfData = copied == 0;
    return copied > 0;
}

void TOggPlayer::StoreChunk(size_t bytes) {
    // The decoder has already written into the slot at FStoredChunks; this only records it.
    // Callers must make sure that fewer than two are stored. The length is capped at the buffer
    // size so that FillBuffer cannot copy past it.
    FGaveSound = true;
    FChunkLengths[FStoredChunks] = std::min(bytes, FChunks[FStoredChunks].size());
    ++FStoredChunks;
}

void TOggPlayer::DecodeOgg() {
    // Counts the empty reads of one refill in total, not in a row; the sixteenth marks the stream
    // as ended and so bounds the loop.
    int emptyReads = 0;
    while (FStoredChunks < 2 && !FEndOfStream) {
        uint32_t bytes = 0;
        if (FLibraries.Vorbis->DecRead(FRecord.data(), FChunks[FStoredChunks].data(), &bytes) != 0 ||
            (bytes == 0 && ++emptyReads >= kMaxEmptyReads)) {
            FEndOfStream = true;
            break;
        }
        if (bytes > 0)
            StoreChunk(bytes);
        ReportBitRate(static_cast<int32_t>(RecordField(rec::kBitRate)));
        const uint32_t position = RecordField(rec::kPosition);
        ReportPosition(position);
        // This stops only the current refill. FEndOfStream stays unset, because StreamEnded and
        // DataRemains compare the position with the length themselves.
        if (position >= FLength)
            break;
    }
}

void TOggPlayer::DecodeMp3() {
    while (FStoredChunks < 2) {
        int32_t outputLength = 0;
        bool askedRate = false;
        const int32_t result = DecodeMp3Frame(FChunks[FStoredChunks].data(), outputLength, askedRate);
        if (result < 0)
            return; // nothing more to read or to flush
        if (askedRate) {
            const int32_t bitRate = FLibraries.Mpg->GetBitRate();
            // Going on without StoreChunk discards the frame, since the next one is decoded into
            // the same slot. A count of 6 drops six frames and the seventh is kept.
            if (bitRate == 0 || FFramesToSkip > 0) {
                FFramesToSkip = std::max(FFramesToSkip - 1, 0);
                continue;
            }
            TakeMp3BitRate(bitRate);
        }
        const bool atEnd = FFile->Position() >= static_cast<uint64_t>(FEndOfAudio);
        if (result != 0) {
            // From here on the decoder is flushed; another read could run past the audio into the
            // tag.
            if (atEnd)
                FFlushingDecoder = true;
            continue;
        }
        ReportPosition(Mp3Position());
        if (outputLength > 0)
            StoreChunk(static_cast<size_t>(outputLength));
        if (atEnd)
            FFlushingDecoder = true;
    }
}

// One decoder call (two when it needs more input): its result, or -1 when the
// file is read and the decoder holds nothing more. Once the file is read the
// decoder is asked for what it still holds, so the last frames play too.
int32_t TOggPlayer::DecodeMp3Frame(uint8_t* output, int32_t& outputLength, bool& askedRate) {
    const auto capacity = static_cast<int32_t>(FChunks[0].size());
    const platform::MpgLibApi& mpg = *FLibraries.Mpg;
    if (FFlushingDecoder) {
        // Null input of length 0 asks only for output the decoder still holds. Any result but 0
        // means it has no more, and the -1 ends the loop in DecodeMp3.
        const int32_t result = mpg.DecodeChunk(FMpgHandle, nullptr, 0, output, capacity, &outputLength);
        askedRate = result == 0;
        return result == 0 ? 0 : -1;
    }
    size_t read = ReadFrame();
    if (read == 0) {
        FFlushingDecoder = true;
        // Reporting "needs more input" makes DecodeMp3 call again, and that call takes the
        // flushing branch.
        return 1;
    }
    int32_t result = mpg.DecodeChunk(FMpgHandle, FReadBuffer.data(), static_cast<int32_t>(read), output,
                                     capacity, &outputLength);
    // The decoder wants more input before it can give a frame, so a second read follows at once,
    // unless the audio is used up. In that case the caller sees the end and turns to flushing.
    if (result == 1) {
        if (FFile->Position() >= static_cast<uint64_t>(FEndOfAudio))
            return 1;
        read = ReadFrame();
        if (read == 0) {
            FFlushingDecoder = true;
            return 1;
        }
        result = mpg.DecodeChunk(FMpgHandle, FReadBuffer.data(), static_cast<int32_t>(read), output, capacity,
                                 &outputLength);
        askedRate = true;
    } else if (result == 0) {
        askedRate = true;
    }
    return result;
}

// The next frame-read-length bytes, or 0 when fewer remain.
size_t TOggPlayer::ReadFrame() {
    // The cap matters because a frame length taken from a header or a bit rate could exceed the
    // buffer.
    const size_t wanted = std::min(FFrameReadLength, FReadBuffer.size());
    const size_t read = FFile->Read(FReadBuffer.data(), wanted);
    return read < wanted ? 0 : read;
}

void TOggPlayer::TakeMp3BitRate(int32_t bitRate) {
    if (bitRate == FCurrentBitRate)
        return;
    const int64_t padding = FMp3Info.Header.Padding ? 1 : 0;
    // Frame length of MPEG-1 Layer III: 128000 * 144 / 44100 is 417, plus 1 for padding and 4 for
    // a header makes 422. The padding is that of the first frame, as found when the file was
    // opened.
    FFrameReadLength =
        static_cast<size_t>(int64_t(bitRate) * 144 / int64_t(FSampleRate) + padding) + kFrameHeaderSize;
    ReportBitRate(bitRate);
}

uint32_t TOggPlayer::Mp3Position() const {
    // The reverse of the sum in Seek: 160000 bytes at 128 kbps are 10000 ms. It measures what has
    // been read from the file, which runs ahead of what is heard, and it shifts when the current
    // bit rate changes.
    const int64_t kbps = FCurrentBitRate / 1000;
    if (kbps <= 0)
        return 0;
    const int64_t bytes = std::max<int64_t>(static_cast<int64_t>(FFile->Position()) - FFirstFrame, 0);
    return static_cast<uint32_t>(std::min<int64_t>(bytes * 8 / kbps, UINT32_MAX));
}

void TOggPlayer::ReportBitRate(int32_t bitRate) {
    if (bitRate == FCurrentBitRate)
        return;
    // The field changes at once because Mp3Position and Seek calculate with it; only the event
    // waits. Both guards are there because the posted call runs later, when this player or its
    // file may be gone.
    FCurrentBitRate = bitRate;
    platform::Ui().Post(FLife.Guard(FGeneration.Guard([this, bitRate] {
        if (OnBitRateChange)
            OnBitRateChange(this, bitRate);
    })));
}

void TOggPlayer::ReportPosition(uint32_t position) {
    // At most one report per tenth of a second: 1234 and 1290 both give 12, so the second is
    // dropped.
    if (!OnPosChange || position / 100 == FLastReportedPosition)
        return;
    FLastReportedPosition = position / 100;
    platform::Ui().Post(FLife.Guard(FGeneration.Guard([this, position] {
        if (OnPosChange)
            OnPosChange(this, position);
    })));
}

// The output closed after its last buffer. It ended when the stream is used
// up, when the decoder gave nothing more, or when the output cannot take the
// stream's format at all (a damaged or cut file ends like a finished one).
void TOggPlayer::PlayEnded(TAudioOut*) {
    if (!FOpened)
        return;
    // Resetting the decoder leaves the file position alone, so StreamEnded can still judge by it
    // afterwards.
    if (FKind == TOggStreamKind::MP3)
        ResetMp3Decoder();
    const bool ended = StreamEnded() || FOutOfData || !FAudioOut->ReadyToGo();
    if (ended) {
        // The state is set before the events, so a handler already sees a stopped player. The full
        // length is reported first and the end after it, both directly and not through a post.
        FState = TOggPlayerState::Stopped;
        if (OnPosChange)
            OnPosChange(this, FLength);
        if (OnPlayEnd)
            OnPlayEnd(this);
    } else if (FState != TOggPlayerState::Paused) {
        // The output closed although the stream has more to give: playing stops, but no end is
        // announced.
        FState = TOggPlayerState::Stopped;
    }
}

bool TOggPlayer::StreamEnded() {
    if (FKind == TOggStreamKind::MP3)
        return FFile->Position() >= static_cast<uint64_t>(FEndOfAudio);
    return RecordField(rec::kPosition) >= FLength || FEndOfStream;
}
