/*
 * Checks the Vorbis and MPEG decoders through their tables of C functions, using streams of known
 * length and level. A Vorbis stream is a raw byte record: the caller fills in its size, opening
 * adds the format, and reads and seeks update the position until it is closed. The helpers reach
 * its fields by offset and count the frames left. The MPEG decoder works from a handle instead and
 * is fed pieces of a file, with its output drained after each piece.
 */
#include "platform/mpglib/MpgLib.h"
#include "platform/vorbislib/VorbisLib.h"

#include "support/OggEncoder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

using namespace corvane_test;
namespace rec = platform::vorbis_record;

namespace {

uint32_t Field(const std::vector<uint8_t>& record, size_t offset) {
    uint32_t value;
    // Copied rather than cast, since an offset into a byte record need not be aligned for a
    // uint32_t. The offset must leave four bytes within the record.
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

std::vector<uint8_t> NewRecord() {
    // The filler is not zero, so a field the library fails to write cannot pass for a real 0, as
    // in the check of the starting position.
    std::vector<uint8_t> record(rec::kSize, 0xAA);
    const uint32_t size = rec::kSize, zero = 0;
    std::memcpy(record.data() + rec::kSizeField, &size, 4);
    std::memcpy(record.data() + rec::kReservedField, &zero, 4);
    return record;
}

// Frames decoded from the rest of the stream; every read within the chunk size.
uint64_t ReadToEnd(std::vector<uint8_t>& record, int channels) {
    // The spare bytes keep a slightly too long read inside the buffer, so that the check on its
    // size can report it.
    std::vector<uint8_t> buffer(Field(record, rec::kChunkSize) + 64);
    uint64_t bytes = 0;
    uint32_t got = 0;
    while (platform::VorbisStaticApi().DecRead(record.data(), buffer.data(), &got) == 0) {
        EXPECT_GT(got, 0u);
        EXPECT_LE(got, Field(record, rec::kChunkSize));
        bytes += got;
    }
    EXPECT_EQ(got, 0u);
    // Two bytes for each channel's sample: 132300 bytes of stereo are 33075 frames.
    return bytes / (2 * channels);
}

} // namespace

// A surround stream plays as stereo: each channel goes to its side, the
// centre to both, at -3 dB for the centre and the surrounds, without the LFE,
// and scaled so that nothing clips.
TEST(VorbisLib, SurroundStreamsAreMixedDownToStereo) {
    constexpr double k = std::numbers::sqrt2 / 2;
    constexpr long kRate = 22050;
    constexpr int kFrames = 11025;
    constexpr double kAmplitude = 0.5;
    // Each side's weights add up to one: in 5.1 the front counts 1, the centre and the surround k
    // each, all divided by 1 + 2k = 2.414. So a front tone comes out at 0.414 and a centre or
    // surround tone at 0.293. In 7.1 a third k joins the sum.
    const struct {
        const char* name;
        int channels;
        int toneChannel;
        double left; // the output's peak, as a share of the tone's
        double right;
    } cases[] = {
        {"5.1 front left", 6, 0, 1 / (1 + 2 * k), 0},
        {"5.1 centre", 6, 1, k / (1 + 2 * k), k / (1 + 2 * k)},
        {"5.1 front right", 6, 2, 0, 1 / (1 + 2 * k)},
        {"5.1 left surround", 6, 3, k / (1 + 2 * k), 0},
        {"5.1 right surround", 6, 4, 0, k / (1 + 2 * k)},
        {"5.1 LFE", 6, 5, 0, 0},
        {"3.0 centre", 3, 1, k / (1 + k), k / (1 + k)},
        {"quad rear left", 4, 2, k / (1 + k), 0},
        {"7.1 rear right", 8, 6, 0, k / (1 + 3 * k)},
    };
    const auto& api = platform::VorbisStaticApi();
    const std::string folder = MakeTempFolder();
    for (const auto& c : cases) {
        const std::string path = folder + "surround.ogg";
        // Only one channel sounds, so the peaks show that channel's weight alone. The file is
        // written anew for each case, after the previous stream was closed.
        WriteFile(path, fixtures::EncodeOgg(c.channels, kRate, kFrames, [&](int channel, size_t frame) {
                      return channel == c.toneChannel
                                 ? float(kAmplitude * std::sin(2 * std::numbers::pi * 441 * frame / kRate))
                                 : 0.0F;
                  }));
        auto record = NewRecord();
        void* info = nullptr;
        ASSERT_EQ(api.DecOpen(record.data(), &info, path.c_str()), 0) << c.name;
        // The channel count is two bytes wide; Field would read four and take in its neighbours.
        uint16_t channels = 0;
        std::memcpy(&channels, record.data() + rec::kChannels, 2);
        EXPECT_EQ(channels, 2) << c.name;
        EXPECT_EQ(Field(record, rec::kChunkSize), 1152u * 2 * 2) << c.name;
        std::vector<uint8_t> buffer(Field(record, rec::kChunkSize));
        uint64_t frames = 0;
        int peaks[2] = {0, 0};
        for (uint32_t got = 0; api.DecRead(record.data(), buffer.data(), &got) == 0;) {
            for (uint32_t i = 0; i + 1 < got; i += 2) {
                int16_t value = 0;
                std::memcpy(&value, buffer.data() + i, 2);
                // Samples alternate between the sides: byte offset 6 is sample 3, an odd one, and
                // so the right side.
                int& peak = peaks[(i / 2) % 2];
                peak = std::max(peak, std::abs(int(value)));
            }
            frames += got / 4;
        }
        api.DecClose(record.data());
        EXPECT_EQ(frames, uint64_t(kFrames)) << c.name;
        // A full-weight tone would peak at 16384, so the front left case expects about 6786. The
        // tolerance covers the loss in encoding.
        EXPECT_NEAR(peaks[0] / (kAmplitude * 32768), c.left, 0.03) << c.name;
        EXPECT_NEAR(peaks[1] / (kAmplitude * 32768), c.right, 0.03) << c.name;
    }
}

TEST(VorbisLib, OpenFillsTheRecordAndReadsDecodeTheWholeStream) {
    struct Case {
        const char* file;
        uint32_t rate;
        uint16_t channels;
        uint64_t frames;
    } cases[] = {{"audio/tone-stereo.ogg", 22050, 2, 33075}, {"audio/tone-mono.ogg", 11025, 1, 11025}};
    const auto& api = platform::VorbisStaticApi();
    for (const Case& c : cases) {
        auto record = NewRecord();
        void* info = nullptr;
        ASSERT_EQ(api.DecOpen(record.data(), &info, DataPath(c.file).c_str()), 0) << c.file;
        EXPECT_NE(info, nullptr);
        EXPECT_EQ(Field(record, rec::kSampleRate), c.rate);
        uint16_t channels;
        std::memcpy(&channels, record.data() + rec::kChannels, 2);
        EXPECT_EQ(channels, c.channels);
        // In milliseconds: 33075 frames at 22050 Hz are 1500, and 11025 at 11025 Hz are 1000.
        EXPECT_EQ(Field(record, rec::kLength), c.frames * 1000 / c.rate);
        EXPECT_EQ(Field(record, rec::kPosition), 0u);
        EXPECT_EQ(Field(record, rec::kChunkSize), 1152u * 2 * c.channels);
        EXPECT_GT(Field(record, rec::kBitRate), 0u);
        EXPECT_EQ(ReadToEnd(record, c.channels), c.frames);
        // Reading to the end must carry the position all the way to the stated length.
        EXPECT_EQ(Field(record, rec::kPosition), Field(record, rec::kLength));
        api.DecClose(record.data());
    }
}

TEST(VorbisLib, SeekMovesInMillisecondsAndRefusesWhatItCannotDo) {
    const auto& api = platform::VorbisStaticApi();
    auto record = NewRecord();
    void* info = nullptr;
    ASSERT_EQ(api.DecOpen(record.data(), &info, DataPath("audio/tone-stereo.ogg").c_str()), 0);
    EXPECT_EQ(api.DecSeek(record.data(), 1000), 0);
    EXPECT_EQ(Field(record, rec::kPosition), 1000u);
    // 1000 ms is frame 22050, so exactly 11025 frames remain; a seek that stopped at a nearby
    // block would miss this.
    EXPECT_EQ(ReadToEnd(record, 2), 33075u - 22050u);
    // Far beyond the stream's 1500 ms.
    EXPECT_NE(api.DecSeek(record.data(), 60000), 0);
    api.DecClose(record.data());
    EXPECT_NE(api.DecSeek(record.data(), 0), 0); // closed
}

TEST(VorbisLib, RefusesBadRecordsMissingFilesAndDamagedData) {
    const auto& api = platform::VorbisStaticApi();
    void* info = nullptr;
    auto wrongSize = NewRecord();
    wrongSize[1] = 0;
    EXPECT_NE(api.DecOpen(wrongSize.data(), &info, DataPath("audio/tone-stereo.ogg").c_str()), 0);
    auto record = NewRecord();
    EXPECT_NE(api.DecOpen(record.data(), &info, "/nonexistent/x.ogg"), 0);
    const std::string junk = MakeTempFolder() + "junk.ogg";
    WriteFile(junk, std::string(5000, 'x'));
    EXPECT_NE(api.DecOpen(record.data(), &info, junk.c_str()), 0);
    EXPECT_NE(api.EncOpen(record.data(), "/tmp/x.ogg", 44100, 2), 0);
}

TEST(VorbisLib, VersionRecordNamesTheEngineInUse) {
    platform::VorbisVersion version{};
    platform::VorbisStaticApi().Version(reinterpret_cast<uint8_t*>(&version));
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.engineMajor, 1);
    EXPECT_GE(version.engineMinor, 3);
    EXPECT_GE(version.year, 2026);
}

TEST(MpgLib, FeedsFramesAndDecodesTheWholeStream) {
    const auto& api = platform::MpgLibStaticApi();
    const std::string mp3 = ReadFile(DataPath("audio/tone.mp3"));
    ASSERT_FALSE(mp3.empty());
    int32_t handle = 0;
    ASSERT_EQ(api.OpenStream(&handle), 0);
    // Room for 1152 stereo frames of 16-bit samples, the most one MPEG audio frame decodes to:
    // 1152 * 4 = 4608 bytes.
    std::vector<uint8_t> out(4608);
    uint64_t bytes = 0;
    int32_t length = 0;
    // Pieces of 421 bytes do not line up with the frames, so the decoder has to keep a partial
    // frame until the next piece completes it.
    for (size_t at = 0; at < mp3.size(); at += 421) {
        const auto* input = reinterpret_cast<const uint8_t*>(mp3.data() + at);
        int32_t result = api.DecodeChunk(handle, input, int32_t(std::min<size_t>(421, mp3.size() - at)),
                                         out.data(), int32_t(out.size()), &length);
        // A result of 0 means there was output and there may be more, so the call is repeated
        // without new input until 1 asks for the next piece. Feeding on without draining would
        // leave decoded sound behind.
        while (result == 0) {
            EXPECT_LE(length, 4608);
            bytes += uint64_t(length);
            result = api.DecodeChunk(handle, nullptr, 0, out.data(), int32_t(out.size()), &length);
        }
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(api.GetBitRate(), 32000);
    // One second at 32000 Hz, give or take the encoder's delay and padding frames.
    EXPECT_NEAR(double(bytes / 4), 32000.0, 1152.0 * 2);
    api.CloseStream(handle);
    // A closed handle answers 2, which a caller can tell from the 1 that asks for more input.
    EXPECT_EQ(api.DecodeChunk(handle, nullptr, 0, out.data(), int32_t(out.size()), &length), 2);
    char version[14];
    api.Version(version, sizeof version);
    // A length below the buffer's size shows that the text was ended within it.
    EXPECT_LT(std::strlen(version), sizeof version);
    EXPECT_GT(std::strlen(version), 0u);
}
