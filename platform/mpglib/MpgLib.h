#pragma once

#include <cstdint>

// "MPGLib.DLL": an MPEG audio frame decoder fed with raw stream bytes, over
// libmpg123's feed mode. Output is 16-bit signed interleaved PCM.
extern "C" {

// Opens a decoding stream; 0 and a handle, or -1 on failure.
int32_t MpgLib_OpenStream(int32_t* handle);
// Feeds input bytes (input may be null when inputLength is 0, to take what is
// buffered) and decodes into output: 0 when output was produced (outputLength
// bytes), 1 when more input is needed, 2 on an error or an unknown handle.
int32_t MpgLib_DecodeChunk(int32_t handle, const uint8_t* input, int32_t inputLength, uint8_t* output,
                           int32_t outputCapacity, int32_t* outputLength);
// Bit rate in bits per second of the frame decoded last by any stream; 0 before any.
int32_t MpgLib_GetBitRate();
void MpgLib_CloseStream(int32_t handle);
// The library's version text, cut to size - 1 characters and NUL-terminated.
void MpgLib_Version(char* text, int32_t size);
// Forgets the buffered input of a stream; 0 on success.
int32_t MpgLib_Flush(int32_t handle);
}

namespace platform {

// The entry points of MPGLib.DLL as a table: filled by dlsym from the shared
// library in the program, or from the static library in tests.
struct MpgLibApi {
    decltype(&MpgLib_OpenStream) OpenStream;
    decltype(&MpgLib_DecodeChunk) DecodeChunk;
    decltype(&MpgLib_GetBitRate) GetBitRate;
    decltype(&MpgLib_CloseStream) CloseStream;
    decltype(&MpgLib_Version) Version;
    decltype(&MpgLib_Flush) Flush;
};

inline constexpr const char* kMpgLibFileName = "MPGLib.DLL";

// The table of the statically linked library (tests only).
const MpgLibApi& MpgLibStaticApi();

} // namespace platform
