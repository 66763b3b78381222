/*
 * Checks the MP3 header and file-information code against bytes built in memory and small files in
 * a temporary folder. The tests climb in layers: a 32-bit header word is decoded, a stream is
 * searched for a frame that a second header confirms, a bit rate or an encoder's frame count is
 * turned into a length in milliseconds, and last a whole file is read with its tags. Expected
 * values follow from the fixtures' frame sizes, such as 417 bytes for 128 kbit/s at 44100 Hz, so
 * changing those fixtures shifts the numbers here too.
 */
#include "audio/mpeg/MP3FileInfo.h"
#include "audio/mpeg/MPEGFrameHeader.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using fixtures::Mp3Frames;

TEST(MPEGFrameHeader, DecodesHeaders) {
    struct Case {
        uint32_t value;
        bool valid;
        int version, layer, bitRate, sampleRate, channelMode, frameLength;
        bool padding;
    };
    // Version 3 stands for MPEG 2.5, as in the 11025 Hz row. A refused header still reports the
    // fields that could be read: bit-rate index 15 gives bit rate 0 but keeps 44100 Hz, while a
    // reserved version or a missing sync leaves the compared fields at zero.
    const Case cases[] = {
        {0xFFFB9064, true, 1, 3, 128, 44100, 1, 417, false},
        {0xFFFB9264, true, 1, 3, 128, 44100, 1, 418, true},
        {0xFFF380C4, true, 2, 3, 64, 22050, 3, 208, false},
        {0xFFE380C4, true, 3, 3, 64, 11025, 3, 417, false},
        {0xFFFF9064, true, 1, 1, 288, 44100, 1, 312, false},
        {0xFFFD9064, true, 1, 2, 160, 44100, 1, 522, false},
        {0xFFF79064, true, 2, 1, 144, 22050, 1, 312, false},
        {0xFFFBF064, false, 1, 3, 0, 44100, 1, 0, false}, // bit-rate index 15
        {0xFFFB0064, false, 1, 3, 0, 44100, 1, 0, false}, // free format
        {0xFFFB9C64, false, 1, 3, 128, 0, 1, 0, false},   // sample-rate index 3
        {0xFFF99064, false, 1, 0, 0, 44100, 1, 0, false}, // reserved layer
        {0xFFEB9064, false, 0, 0, 0, 0, 0, 0, false},     // reserved version
        {0xFF7B9064, false, 0, 0, 0, 0, 0, 0, false},     // no sync
    };
    for (const auto& c : cases) {
        TMPEGFrameHeader header;
        // The position belongs to the search, not to the decoder. The odd start value shows that
        // decoding leaves it alone, whether the header is valid or not.
        header.Position = 99;
        EXPECT_EQ(DecodeFrameHeader(c.value, header), c.valid) << std::hex << c.value;
        EXPECT_EQ(header.Version, c.version) << std::hex << c.value;
        EXPECT_EQ(header.Layer, c.layer) << std::hex << c.value;
        EXPECT_EQ(header.BitRate, c.bitRate) << std::hex << c.value;
        EXPECT_EQ(header.SampleRate, c.sampleRate) << std::hex << c.value;
        // Without a version the channel mode is left open, so those rows do not pin it.
        if (c.version != 0) {
            EXPECT_EQ(header.ChannelMode, c.channelMode) << std::hex << c.value;
        }
        EXPECT_EQ(header.FrameLength, c.frameLength) << std::hex << c.value;
        EXPECT_EQ(header.Padding, c.padding) << std::hex << c.value;
        EXPECT_EQ(header.Position, 99);
    }
}

TEST(MPEGFrameHeader, FindsTheFirstConfirmedFrame) {
    // A well-formed header with no frame behind it. The next header would have to start 417 bytes
    // on, which falls inside the first real frame (bytes 204 to 620), so the search must reject it
    // and go on.
    const std::string falseSync = std::string("\xFF\xFB\x90\x64", 4) + std::string(200, '\x11');
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        int64_t position;
    };
    // Positions count from the start of the bytes: 100 + 3 = 103 and 4 + 200 = 204. The explicit
    // length 3 keeps the zero byte in the string, where a plain literal would end. Two frames in a
    // row are enough, but one complete frame is not, as nothing confirms it. A failed search
    // leaves position 0. The 0xFF run has sync bits at each offset, but always with bit-rate index
    // 15.
    const Case cases[] = {
        {"junk then frames", std::string(100, '\x20') + std::string("\xFF\x00\xFF", 3) + Mp3Frames(3), true,
         103},
        {"false sync first", falseSync + Mp3Frames(3), true, 204},
        {"frames at the start", Mp3Frames(2) + std::string(200, '\0'), true, 0},
        {"single frame at the end", std::string(300, '\0') + Mp3Frames(1), false, 0},
        {"frames past the scan limit", std::string(5000, '\0') + Mp3Frames(3), false, 0},
        {"empty", "", false, 0},
        {"ten bytes", "0123456789", false, 0},
        {"lone header", "\xFF\xFB\x90\x64", false, 0},
        {"all sync bytes", std::string(3000, '\xFF'), false, 0},
    };
    for (const auto& c : cases) {
        platform::MemoryByteStream stream(c.bytes);
        TMPEGFrameHeader header;
        EXPECT_EQ(FindFirstFrame(stream, LengthScanLimit, header), c.found) << c.name;
        EXPECT_EQ(header.Position, c.position) << c.name;
        if (c.found) {
            EXPECT_EQ(header.BitRate, 128) << c.name;
        }
    }
}

// The scan limit counts from where the stream stands: from 5000 the frames are 1000 bytes away and
// in reach, though from 0 they would be too far. The position reported is still absolute, 6000 and
// not 1000.
TEST(MPEGFrameHeader, SearchStartsAtTheStreamPosition) {
    const std::string bytes = std::string(6000, '\0') + Mp3Frames(3);
    platform::MemoryByteStream stream(bytes);
    stream.Seek(5000);
    TMPEGFrameHeader header;
    ASSERT_TRUE(FindFirstFrame(stream, LengthScanLimit, header));
    EXPECT_EQ(header.Position, 6000);
}

// Of 8 MiB at most 12288 bytes may be read. The 0xFF fill is the harder case, since each offset
// passes the sync test and is refused only by a later field.
TEST(MPEGFrameHeader, SearchOfALargeFileWithoutFramesReadsOnlyItsLimit) {
    for (const char fill : {'\0', '\xFF'}) {
        const std::string bytes(8 << 20, fill);
        fixtures::CountingStream stream(bytes);
        TMPEGFrameHeader header;
        EXPECT_FALSE(FindFirstFrame(stream, LengthScanLimit, header));
        EXPECT_LE(stream.BytesRead(), 3u * 4096u);
    }
}

// Bytes times 8 over kbit/s gives milliseconds: 1000000 * 8 / 128 = 62500. The flag takes off the
// 128 bytes of an ID3v1 tag first: 999872 * 8 / 128 = 62492. A zero bit rate, or a position past
// the size, gives 0.
TEST(MPEGFrameHeader, ConstantBitRateLength) {
    EXPECT_EQ(ConstantBitRateLength(1000000, 0, true, 128), 62492);
    EXPECT_EQ(ConstantBitRateLength(1000000, 0, false, 128), 62500);
    EXPECT_EQ(ConstantBitRateLength(1000000, 0, true, 0), 0);
    EXPECT_EQ(ConstantBitRateLength(100, 300, false, 128), 0);
    // (size - position) * 8 no longer fits 32 bits above 256 MiB.
    EXPECT_EQ(ConstantBitRateLength(300'000'000, 0, false, 128), 18'750'000);
    // 2^40 bytes at 8 kbit/s last 2^40 ms, so the result stops at the largest int32_t instead of
    // wrapping.
    EXPECT_EQ(ConstantBitRateLength(int64_t{1} << 40, 0, false, 8), std::numeric_limits<int32_t>::max());
}

namespace {

// A VBR encoder's first frame (here at a low bit rate, which a constant-bit-rate
// reading would take for the whole file) followed by count ordinary frames.
const std::string Mpeg1Low{"\xFF\xFB\x10\x64", 4};    // 32 kbit/s, 44100 Hz, joint stereo: 104 bytes
const std::string Mpeg2Low{"\xFF\xF3\x40\xC4", 4};    // 32 kbit/s, 22050 Hz, mono: 104 bytes
const std::string Mpeg2Header{"\xFF\xF3\x80\xC4", 4}; // 64 kbit/s: 208 bytes

// The offset counts from the frame's first byte, so 36 means the 4-byte header and 32 bytes of
// side information. The frames that follow must match the version of the first one; a first frame
// other than Mpeg1Low gets MPEG-2 frames.
std::string VbrFile(const std::string& first, size_t offset, const std::string& encoderHeader, int count) {
    const bool mpeg1 = first == Mpeg1Low;
    return fixtures::Mp3FrameWith(first, 104, offset, encoderHeader) +
           (mpeg1 ? Mp3Frames(count) : Mp3Frames(count, Mpeg2Header, 208));
}

} // namespace

// 50 * 1152 / 44100 s gives 1306 ms, and 100 * 576 / 22050 s gives 2612 ms. The average bit rate
// then comes from the bytes: 20954 * 8 / 1306 = 128, close to the ordinary frames and far from the
// first frame's 32.
TEST(MP3FileInfo, VbrLengthComesFromTheEncodersFrameCount) {
    using fixtures::VbriHeader;
    using fixtures::XingHeader;
    // The rows that fall back expect 20954 * 8 / 32 = 5238 ms, about four times the true length,
    // so the two ways of reckoning cannot be confused. Offset 21 is 4 + 17, where a mono MPEG-1
    // frame keeps its Xing header; this first frame is joint stereo, so it must not be looked for
    // there.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t length;
        int32_t averageBitRate;
    };
    // 50 frames of 1152 samples at 44100 Hz and 100 of 576 at 22050 Hz.
    const Case cases[] = {
        {"MPEG-1 Xing after 32 bytes of side information", VbrFile(Mpeg1Low, 36, XingHeader(50), 50), 1306,
         (104 + 50 * 417) * 8 / 1306},
        {"MPEG-1 Info", VbrFile(Mpeg1Low, 36, XingHeader(50, "Info"), 50), 1306, (104 + 50 * 417) * 8 / 1306},
        {"MPEG-1 VBRI", VbrFile(Mpeg1Low, 36, VbriHeader(50), 50), 1306, (104 + 50 * 417) * 8 / 1306},
        {"MPEG-2 mono Xing after 9 bytes of side information", VbrFile(Mpeg2Low, 13, XingHeader(100), 100),
         2612, (104 + 100 * 208) * 8 / 2612},
        {"MPEG-2 VBRI", VbrFile(Mpeg2Low, 36, VbriHeader(100), 100), 2612, (104 + 100 * 208) * 8 / 2612},
        // Without a count the first frame's bit rate stands for the whole file.
        {"no encoder header", VbrFile(Mpeg1Low, 36, "", 50), (104 + 50 * 417) * 8 / 32, 32},
        {"Xing without the frame count flag", VbrFile(Mpeg1Low, 36, XingHeader(50, "Xing", 0x2), 50),
         (104 + 50 * 417) * 8 / 32, 32},
        {"Xing at the wrong place", VbrFile(Mpeg1Low, 21, XingHeader(50), 50), (104 + 50 * 417) * 8 / 32, 32},
        {"a count the file cannot hold", VbrFile(Mpeg1Low, 36, XingHeader(0xFFFFFFFF), 50),
         (104 + 50 * 417) * 8 / 32, 32},
    };
    for (const auto& c : cases) {
        platform::MemoryByteStream stream(c.bytes);
        TMP3FileInfo info;
        ASSERT_TRUE(ReadMP3StreamInfo(stream, info)) << c.name;
        EXPECT_EQ(info.Length, c.length) << c.name;
        EXPECT_EQ(info.AverageBitRate, c.averageBitRate) << c.name;
        EXPECT_EQ(info.Header.BitRate, 32) << c.name << ": the frame header keeps its own bit rate";
    }
}

TEST(MP3FileInfo, ReadsFrameTagAndLengthAfterAnId3v2Tag) {
    const std::string path = corvane_test::MakeTempFolder() + "song.mp3";
    // The tag is longer than a search reaches (frames 5000 bytes in are already too far), so the
    // frame is found only if the search starts behind the tag.
    const std::string id3v2 = fixtures::Id3v2Tag(20 * 1024);
    const std::string audio = Mp3Frames(20);
    corvane_test::WriteFile(path,
                            id3v2 + audio + fixtures::Id3v1Block("Title", "Artist", "Album", "1999", "", 17));

    bool found = false;
    TMP3FileInfo info;
    GetMP3FileInfo(path, found, info);
    ASSERT_TRUE(found);
    EXPECT_EQ(info.FileName, "song.mp3");
    EXPECT_EQ(info.Header.Position, static_cast<int64_t>(id3v2.size()));
    EXPECT_EQ(info.FileSize, static_cast<int64_t>(id3v2.size() + audio.size() + 128));
    EXPECT_TRUE(info.HasTag);
    EXPECT_EQ(info.Title, "Title");
    EXPECT_EQ(info.Year, "1999");
    EXPECT_EQ(info.Genre, 17);
    // 20 * 417 = 8340 bytes at 128 kbit/s give 521 ms. Neither the tag in front nor the 128 bytes
    // at the end count as sound, though both count in the file size.
    EXPECT_EQ(info.Length, static_cast<int32_t>(audio.size() * 8 / 128));
    EXPECT_FALSE(info.ReadOnly);
    EXPECT_NE(info.FileAge, 0);

    // With the owner's write permission gone, a second call on the same info must turn the flag
    // from false to true.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    GetMP3FileInfo(path, found, info);
    EXPECT_TRUE(info.ReadOnly);
}

TEST(MP3FileInfo, FilesWithoutFramesAreNotFound) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "junk.mp3", std::string(3000, 'j'));
    corvane_test::WriteFile(folder + "lone.mp3", "\xFF\xFB\x90\x64");
    corvane_test::WriteFile(folder + "empty.mp3", "");
    // The last name is empty, so the path is the folder itself: something that exists but is no
    // file to read.
    for (const char* name : {"junk.mp3", "lone.mp3", "empty.mp3", "missing.mp3", ""}) {
        // Both start values are the opposite of what is expected, so they pass only if the call
        // overwrites them even when it fails.
        bool found = true;
        TMP3FileInfo info;
        info.Title = "stale";
        GetMP3FileInfo(folder + name, found, info);
        EXPECT_FALSE(found) << name;
        EXPECT_TRUE(info.Title.empty()) << name;
        EXPECT_EQ(info.Genre, TMP3FileInfo::UnknownGenre) << name;
    }
}

// The high word holds the date as years since 1980, month and day; the low word holds the time
// with seconds halved. So 2004 becomes 24, tm_mon 2 becomes month 3, and 31 seconds become 15.
TEST(MP3FileInfo, DosDateTimePacksLocalTime) {
    std::tm local{};
    local.tm_year = 2004 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    // Lets mktime decide about daylight saving. Going through local time keeps the expected fields
    // the same in any time zone.
    local.tm_isdst = -1;
    const int64_t seconds = std::mktime(&local);
    const uint32_t packed = static_cast<uint32_t>(DosDateTime(seconds));
    EXPECT_EQ(packed >> 16, (24u << 9) | (3u << 5) | 15u);
    EXPECT_EQ(packed & 0xFFFF, (13u << 11) | (45u << 5) | 15u);
    EXPECT_EQ(DosDateTime(0), 0); // before 1980
    EXPECT_EQ(DosDateTime(int64_t{1} << 50), 0) << "past 2107 the form has no year for it";
}
