#pragma once

#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One decoded MPEG audio frame header (MPEG-1, MPEG-2 and MPEG-2.5, Layers I-III).
struct TMPEGFrameHeader {
    int64_t Position = 0;    // file offset of the header's first byte
    uint8_t Version = 0;     // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved (invalid)
    uint8_t Layer = 0;       // 1, 2 or 3; 0 reserved (invalid)
    int32_t SampleRate = 0;  // Hz
    int32_t BitRate = 0;     // kbit/s; 0 for the free and the forbidden index
    uint8_t ChannelMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool Copyright = false;
    bool Original = false;
    bool ErrorProtection = false; // the protection bit as stored: true means no CRC follows
    bool Padding = false;
    uint16_t FrameLength = 0; // bytes
};

// The search limits callers pass to FindFirstFrame.
inline constexpr int64_t LengthScanLimit = 4096;

// Decodes a header read big-endian. Every field but Position and ChannelMode is
// cleared first. True when the result is valid.
bool DecodeFrameHeader(uint32_t value, TMPEGFrameHeader& header);

// Version, layer, bit rate and sample rate all known.
bool IsValidFrameHeader(const TMPEGFrameHeader& header);

// The frame's length in bytes from its layer, version, rates and padding; 0
// without a sample rate.
uint16_t GetFrameLength(const TMPEGFrameHeader& header);

// Finds the first frame header at or after the stream's position whose
// following frame also starts with a valid header, searching no further than
// scanLimit bytes from where it started. The header's Position is a stream
// offset. False (and a cleared header) when there is none. With frameStart,
// the frame's first bytes (up to FrameStartSize: where encoders keep their
// VBR headers) are given too, read from what the search has buffered.
inline constexpr size_t FrameStartSize = 54;
bool FindFirstFrame(platform::ByteStream& stream, int64_t scanLimit, TMPEGFrameHeader& header,
                    std::string* frameStart = nullptr);

// Milliseconds of a file taken to have its first frame's bit rate throughout:
// the bytes from the first frame to the end (less a trailing ID3v1 tag) over
// the bit rate. 0 without a bit rate; never negative, never past int32.
int32_t ConstantBitRateLength(int64_t fileSize, int64_t firstFramePosition, bool hasId3v1Tag,
                              int32_t bitRate);

// Samples one frame holds: 384 in Layer I, 1152 in Layer II and in MPEG-1
// Layer III, 576 in MPEG-2 and 2.5 Layer III.
int32_t SamplesPerFrame(const TMPEGFrameHeader& header);

// The number of frames that a variable-bit-rate encoder records in the first
// frame (a Xing or Info header after the side information, or a VBRI header
// 32 bytes after the frame header), from the frame's first bytes; 0 when the
// frame holds no such count.
uint32_t EncoderFrameCount(std::string_view frameStart, const TMPEGFrameHeader& first);

struct TMP3Length {
    int32_t Milliseconds = 0;
    int32_t AverageBitRate = 0; // kbit/s over the audio bytes
};

// The length of an MP3 file whose first frame is first and begins with the
// bytes frameStart. When that frame carries an encoder's frame count (a VBR
// file, where the first frame's bit rate says nothing of the rest) the length
// is frames x samples per frame over the sample rate; otherwise the whole file
// is taken to have the first frame's bit rate (ConstantBitRateLength).
TMP3Length MP3Length(int64_t fileSize, const TMPEGFrameHeader& first, std::string_view frameStart,
                     bool hasId3v1Tag);
