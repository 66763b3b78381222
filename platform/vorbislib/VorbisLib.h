#pragma once

#include <cstddef>
#include <cstdint>

// "Vorbis.DLL": an Ogg Vorbis file decoder over libvorbisfile. The caller owns
// a 256-byte decoder record and passes it to every call; the decoder keeps its
// state in it. Lengths, positions and seeks are in milliseconds; output is
// 16-bit signed little-endian interleaved PCM, mono or stereo: streams of three
// to eight channels are mixed down to stereo, and the record says 2 channels.
extern "C" {

// Opens the file at path (zero-terminated) into record, whose size field must
// hold 256; *info points at the stream's vorbis_info. 0 on success.
int32_t vbDecOpen(uint8_t* record, void** info, const char* path);
// Decodes at most the record's chunk size into buffer and sets *bytes. 0 while
// data comes (bytes > 0); non-zero, with bytes 0, at the end of the stream or
// on damage that cannot be decoded past.
int32_t vbDecRead(uint8_t* record, uint8_t* buffer, uint32_t* bytes);
// Moves to position (milliseconds); non-zero when refused.
int32_t vbDecSeek(uint8_t* record, uint32_t position);
void vbDecClose(uint8_t* record);
// Fills the 8-byte version record.
void vbVersion(uint8_t* version);
// There is no encoder in this library: these refuse (non-zero).
int32_t vbEncOpen(uint8_t* record, const char* path, int32_t sampleRate, int32_t channels);
int32_t vbEncWrite(uint8_t* record, const uint8_t* pcm, uint32_t bytes);
int32_t vbEncClose(uint8_t* record);
}

namespace platform {

// Layout of the decoder record (little-endian fields at fixed byte offsets).
namespace vorbis_record {
inline constexpr size_t kSize = 256;
inline constexpr size_t kSizeField = 0;      // uint32: 256, set by the caller
inline constexpr size_t kReservedField = 4;  // uint32: 0, set by the caller
inline constexpr size_t kLength = 12;        // uint32: milliseconds
inline constexpr size_t kPosition = 16;      // uint32: milliseconds
inline constexpr size_t kChunkSize = 20;     // uint32: the most bytes one read delivers
inline constexpr size_t kBitRate = 24;       // uint32: bits per second
inline constexpr size_t kSampleRate = 28;    // uint32: Hz
inline constexpr size_t kChannels = 32;      // uint16: 1 or 2, as delivered
inline constexpr size_t kDecoderHandle = 40; // the library's own: its decoder state
} // namespace vorbis_record

// The 8-byte version record.
struct VorbisVersion {
    uint8_t major;
    uint8_t minor;
    uint8_t engineMajor;
    uint8_t engineMinor;
    uint8_t day;
    uint8_t month;
    uint16_t year;
};
static_assert(sizeof(VorbisVersion) == 8);

struct VorbisApi {
    decltype(&vbDecOpen) DecOpen;
    decltype(&vbDecRead) DecRead;
    decltype(&vbDecSeek) DecSeek;
    decltype(&vbDecClose) DecClose;
    decltype(&vbVersion) Version;
    decltype(&vbEncOpen) EncOpen;
    decltype(&vbEncWrite) EncWrite;
    decltype(&vbEncClose) EncClose;
};

inline constexpr const char* kVorbisLibFileName = "Vorbis.DLL";

// The table of the statically linked library (tests only).
const VorbisApi& VorbisStaticApi();

} // namespace platform
