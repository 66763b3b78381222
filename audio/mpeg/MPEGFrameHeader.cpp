/*
 * Decodes 32-bit MPEG audio headers, searches a stream for the first believable frame and works
 * out a file's playing time. FindFirstFrame slides a four-byte window over a BufferedReader,
 * passes it to DecodeFrameHeader and accepts a candidate only after decoding the header that
 * follows it. MP3Length takes the header and first frame bytes found this way; EncoderFrameCount
 * looks there for a recorded frame count, and without a usable one the first frame's bit rate
 * decides. Reserved codes and indexes without a rate come out of the tables as 0, which
 * IsValidFrameHeader rejects.
 */
#include "audio/mpeg/MPEGFrameHeader.h"

#include "audio/id3v1/MP3Id3v1.h"
#include "audio/id3v2/Id3v2Text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <limits>
#include <vector>

namespace {

using RateRow = std::array<int32_t, 16>;

// Bit rates in kbit/s by index (ISO/IEC 11172-3 and 13818-3); 0 and 15 have none.
constexpr RateRow Mpeg1Layer1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr RateRow Mpeg1Layer2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr RateRow Mpeg1Layer3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr RateRow LowRateLayer1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr RateRow LowRateLayers23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// Sample rates by version (1..3) and index; index 3 is reserved.
constexpr int32_t SampleRates[4][4] = {
    {0, 0, 0, 0}, {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

// Version and layer codes as the header stores them.
constexpr uint8_t VersionByCode[4] = {3, 0, 2, 1};
constexpr uint8_t LayerByCode[4] = {0, 3, 2, 1};

// The top 11 bits, all set in a header. SyncByte covers only the first 8 of them, so finding that
// byte does not yet prove a header.
constexpr uint32_t SyncMask = 0xFFE00000;
constexpr uint8_t SyncByte = 0xFF;

// Where encoders put their frame count in the first frame. Xing and Info
// headers follow the side information (whose size depends on version and
// channels; encoders leave a CRC out of the count), VBRI headers sit at a fixed
// place.
constexpr std::string_view XingTag = "Xing";
constexpr std::string_view InfoTag = "Info";
constexpr std::string_view VbriTag = "VBRI";
constexpr uint32_t XingFramesFlag = 0x1;
constexpr size_t XingFlagsOffset = 4;
constexpr size_t XingFramesOffset = 8;
constexpr size_t VbriOffset = 4 + 32;
constexpr size_t VbriFramesOffset = 14;
static_assert(FrameStartSize == VbriOffset + VbriFramesOffset + 4, "the frame start reaches the VBRI count");

constexpr uint8_t MonoChannelMode = 3;
// No valid frame is shorter (Layer I at 32 kbit/s and 48000 Hz).
constexpr int64_t SmallestFrameLength = 32;

// Counted from the frame's first byte, with the 4 header bytes included: 36 for MPEG-1 stereo, 21
// for MPEG-1 mono and for lower-rate stereo, 13 for lower-rate mono. Every mode but mono counts as
// two channels.
size_t SideInformationEnd(const TMPEGFrameHeader& header) {
    const bool mono = header.ChannelMode == MonoChannelMode;
    if (header.Version == 1)
        return 4 + (mono ? 17 : 32);
    return 4 + (mono ? 9 : 17);
}

// The bytes from the first frame to the end of the file, less an ID3v1 tag.
int64_t AudioBytes(int64_t fileSize, int64_t firstFramePosition, bool hasId3v1Tag) {
    const int64_t bytes =
        fileSize - firstFramePosition - (hasId3v1Tag ? static_cast<int64_t>(TMP3Id3v1::TagSize) : 0);
    return std::max<int64_t>(bytes, 0);
}

// Only the upper end is clamped. The callers pass nothing negative, since AudioBytes stops at 0
// and the frame count is unsigned.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// No frame is looked for this close to the end of the file.
constexpr int64_t TailWithoutSync = 97;
constexpr int64_t TailWithoutHeader = 96;

// The index must be below 16, which the 4-bit field guarantees, as nothing is checked here.
// Versions 2 and 3 share their tables, and so do Layers II and III within them.
int32_t BitRateOf(uint8_t version, uint8_t layer, uint32_t index) {
    if (layer == 0)
        return 0;
    if (version == 1)
        return (layer == 1 ? Mpeg1Layer1 : layer == 2 ? Mpeg1Layer2 : Mpeg1Layer3)[index];
    return (layer == 1 ? LowRateLayer1 : LowRateLayers23)[index];
}

// Takes count bits starting at bit low: Bits(0xFFFB9000, 12, 4) is 9. The count must stay below
// 32, or the shift is undefined.
uint32_t Bits(uint32_t value, int low, int count) {
    return (value >> low) & ((1u << count) - 1);
}

// Byte-wise reading over a 4 KB buffer, so the byte-by-byte search costs a few
// reads of the stream. Leaves the stream at the search's position when done.
class BufferedReader {
public:
    explicit BufferedReader(platform::ByteStream& stream)
        : FStream(stream), FPosition(static_cast<int64_t>(stream.Position())), FBuffer(BufferSize) {}
    // Reading moves FPosition, while the stream stands wherever the last Fill left it, so the two
    // are brought together here. The stream must outlive the reader.
    ~BufferedReader() {
        FStream.Seek(
            static_cast<uint64_t>(std::min<int64_t>(FPosition, static_cast<int64_t>(FStream.Size()))));
    }
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    int64_t Position() const { return FPosition; }
    // Touches neither stream nor buffer. The next ReadByte refills only when the new position lies
    // outside the buffered range.
    void Seek(int64_t position) { FPosition = position; }

    bool ReadByte(uint8_t& byte) {
        if ((FPosition < FStart || FPosition >= FStart + FFilled) && !Fill())
            return false;
        byte = FBuffer[static_cast<size_t>(FPosition - FStart)];
        ++FPosition;
        return true;
    }

    // Up to count bytes at position into bytes, leaving the position as it was.
    void ReadFrameStart(int64_t position, size_t count, std::string& bytes) {
        const int64_t resume = FPosition;
        FPosition = position;
        bytes.clear();
        for (uint8_t byte = 0; bytes.size() < count && ReadByte(byte);)
            bytes += static_cast<char>(byte);
        FPosition = resume;
    }

    bool ReadWord(uint32_t& word) {
        word = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = 0;
            if (!ReadByte(byte))
                return false;
            word = word << 8 | byte;
        }
        return true;
    }

private:
    static constexpr size_t BufferSize = 4096;

    bool Fill() {
        FStart = FPosition;
        // Emptied before the seek, so that after a failure ReadByte cannot serve old bytes as if
        // they belonged to the new FStart.
        FFilled = 0;
        if (FPosition < 0 || !FStream.Seek(static_cast<uint64_t>(FPosition)))
            return false;
        FFilled = static_cast<int64_t>(FStream.Read(FBuffer.data(), FBuffer.size()));
        return FFilled > 0;
    }

    platform::ByteStream& FStream;
    int64_t FPosition;
    int64_t FStart = 0;
    int64_t FFilled = 0;
    std::vector<uint8_t> FBuffer;
};

} // namespace

bool IsValidFrameHeader(const TMPEGFrameHeader& header) {
    return header.Version > 0 && header.Layer > 0 && header.BitRate > 0 && header.SampleRate > 0;
}

uint16_t GetFrameLength(const TMPEGFrameHeader& header) {
    if (header.SampleRate <= 0)
        return 0;
    const int32_t padding = header.Padding ? 1 : 0;
    const int32_t br = header.BitRate;
    const int32_t sr = header.SampleRate;
    int32_t length = 0;
    if (header.Layer == 1)
        length = (12000 * br / sr + padding) * 4;
    else if (header.Layer == 3 && header.Version != 1)
        length = 72000 * br / sr + padding;
    else
        length = 144000 * br / sr + padding;
    return static_cast<uint16_t>(length);
}

bool DecodeFrameHeader(uint32_t value, TMPEGFrameHeader& header) {
    // The position cannot be told from the header word, so the caller's value survives the
    // clearing. The channel mode survives only if decoding stops at the sync or version test.
    const int64_t position = header.Position;
    const uint8_t channelMode = header.ChannelMode;
    header = TMPEGFrameHeader{};
    header.Position = position;
    header.ChannelMode = channelMode;
    if ((value & SyncMask) != SyncMask)
        return false;
    header.Version = VersionByCode[Bits(value, 19, 2)];
    if (header.Version == 0)
        return false;
    header.Layer = LayerByCode[Bits(value, 17, 2)];
    header.SampleRate = SampleRates[header.Version][Bits(value, 10, 2)];
    header.ErrorProtection = Bits(value, 16, 1) != 0;
    header.Copyright = Bits(value, 3, 1) != 0;
    header.Original = Bits(value, 2, 1) != 0;
    header.ChannelMode = static_cast<uint8_t>(Bits(value, 6, 2));
    header.Padding = Bits(value, 9, 1) != 0;
    // Needs Version and Layer set above, and GetFrameLength in turn needs both rates and the
    // padding, so this order matters. For 0xFFFB9000 the result is MPEG-1 Layer III, 128 kbit/s,
    // 44100 Hz, 417 bytes.
    header.BitRate = BitRateOf(header.Version, header.Layer, Bits(value, 12, 4));
    header.FrameLength = GetFrameLength(header);
    return IsValidFrameHeader(header);
}

bool FindFirstFrame(platform::ByteStream& stream, int64_t scanLimit, TMPEGFrameHeader& header,
                    std::string* frameStart) {
    BufferedReader in(stream);
    const int64_t size = static_cast<int64_t>(stream.Size());
    const int64_t limit = in.Position() + scanLimit;
    const auto mayLookFurther = [&] {
        return in.Position() < size - TailWithoutHeader && in.Position() < limit;
    };
    for (;;) {
        // Skip to the next sync byte, within the scan limit as well.
        uint8_t byte = 0;
        bool atSync = false;
        while (!atSync && in.Position() < size - TailWithoutSync && in.Position() < limit &&
               in.ReadByte(byte))
            atSync = byte == SyncByte;
        // The sync byte is already consumed, so three more bytes complete the header word.
        uint32_t window = SyncByte;
        for (int i = 0; atSync && i < 3; ++i) {
            atSync = in.ReadByte(byte);
            window = window << 8 | byte;
        }
        if (!atSync)
            break;

        bool decoded = false;
        while (!decoded && mayLookFurther()) {
            // The first-byte test spares most windows a full decode; DecodeFrameHeader checks the
            // remaining sync bits. After a miss the window moves on by one byte, so headers at any
            // alignment are found.
            decoded = (window >> 24) == SyncByte && DecodeFrameHeader(window, header);
            if (!decoded) {
                if (!in.ReadByte(byte))
                    break;
                window = window << 8 | byte;
            }
        }
        if (!decoded)
            break;
        // The window holds the last four bytes read, so the header began 4 bytes before the
        // reading position.
        header.Position = in.Position() - 4;

        // A header counts only when the next frame starts with one as well.
        const int64_t next = header.Position + header.FrameLength;
        TMPEGFrameHeader second;
        uint32_t nextWord = 0;
        // Without room for a following header the candidate is turned down, so a file holding a
        // single frame yields no result.
        if (next + 4 <= size) {
            in.Seek(next);
            if (in.ReadWord(nextWord) && DecodeFrameHeader(nextWord, second)) {
                if (frameStart != nullptr)
                    in.ReadFrameStart(header.Position, std::min<size_t>(header.FrameLength, FrameStartSize),
                                      *frameStart);
                return true;
            }
        }
        // Resumes one byte after the rejected candidate, not after its supposed frame, because the
        // real header may begin inside it.
        in.Seek(header.Position + 1);
        if (!mayLookFurther())
            break;
    }
    // Rejected candidates have left their fields in header, which the caller must not see.
    header = TMPEGFrameHeader{};
    return false;
}

int32_t ConstantBitRateLength(int64_t fileSize, int64_t firstFramePosition, bool hasId3v1Tag,
                              int32_t bitRate) {
    if (bitRate <= 0)
        return 0;
    // One kbit/s is one bit per millisecond, so bits over the rate are milliseconds: 4,000,000
    // bytes at 128 kbit/s last 250,000 ms.
    return ClampToInt32(AudioBytes(fileSize, firstFramePosition, hasId3v1Tag) * 8 / bitRate);
}

// Splits the cases just as GetFrameLength does; the two must agree, or lengths in bytes and in
// time drift apart.
int32_t SamplesPerFrame(const TMPEGFrameHeader& header) {
    constexpr int32_t LayerISamples = 384;
    constexpr int32_t FullSamples = 1152;
    if (header.Layer == 1)
        return LayerISamples;
    if (header.Layer == 3 && header.Version != 1)
        return FullSamples / 2;
    return FullSamples;
}

uint32_t EncoderFrameCount(std::string_view frameStart, const TMPEGFrameHeader& first) {
    const size_t xing = SideInformationEnd(first);
    // The offset is capped because substr throws when it starts past the end; a short frame start
    // then gives an empty tag that matches neither name.
    const std::string_view xingTag = frameStart.substr(std::min(xing, frameStart.size()), 4);
    // The size is tested before the flags are read. For MPEG-1 stereo the tag is at 36, the flags
    // at 40 and the count at 44, so 48 bytes are needed. The count is there only when its flag bit
    // is set.
    if ((xingTag == XingTag || xingTag == InfoTag) && frameStart.size() >= xing + XingFramesOffset + 4 &&
        (id3v2::BigEndian(frameStart.substr(xing + XingFlagsOffset)) & XingFramesFlag) != 0)
        return id3v2::BigEndian(frameStart.substr(xing + XingFramesOffset));
    if (frameStart.size() >= VbriOffset + VbriFramesOffset + 4 && frameStart.substr(VbriOffset, 4) == VbriTag)
        return id3v2::BigEndian(frameStart.substr(VbriOffset + VbriFramesOffset));
    return 0;
}

TMP3Length MP3Length(int64_t fileSize, const TMPEGFrameHeader& first, std::string_view frameStart,
                     bool hasId3v1Tag) {
    const uint32_t frames = EncoderFrameCount(frameStart, first);
    const int64_t audioBytes = AudioBytes(fileSize, first.Position, hasId3v1Tag);
    // A damaged count that the file could not hold is not believed.
    if (frames == 0 || frames > audioBytes / SmallestFrameLength || first.SampleRate <= 0)
        return {ConstantBitRateLength(fileSize, first.Position, hasId3v1Tag, first.BitRate), first.BitRate};
    // The product needs 64 bits: 10,000 frames of 1152 samples times 1000 is 11,520,000,000, which
    // at 44100 Hz gives 261,224 ms.
    const int32_t milliseconds =
        ClampToInt32(int64_t{frames} * SamplesPerFrame(first) * 1000 / first.SampleRate);
    // Bits per millisecond are kbit/s again, now averaged over the audio bytes. The test prevents
    // a division by zero when the length rounds down to 0.
    return {milliseconds, milliseconds > 0 ? ClampToInt32(audioBytes * 8 / milliseconds) : 0};
}
