#pragma once

// Bytes of small audio files built in the tests: MPEG frames, ID3 tags and Ogg pages.

#include "platform/ByteStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// 128 kbit/s, 44100 Hz, MPEG-1 Layer III, joint stereo: 417-byte frames.
inline const std::string Mp3Header128k = "\xFF\xFB\x90\x64";
inline constexpr size_t Mp3Frame128kLength = 417;

// count frames of the given header, each frameLength bytes long.
std::string Mp3Frames(int count, const std::string& header = Mp3Header128k,
                      size_t frameLength = Mp3Frame128kLength);

// One frame of the given header and length with content placed at offset
// (an encoder's Xing or VBRI header, for example).
std::string Mp3FrameWith(const std::string& header, size_t frameLength, size_t offset,
                         const std::string& content);

// A Xing (or Info) header with the given flags, frame count and byte count,
// and a VBRI header with a frame count, as encoders write them.
std::string XingHeader(uint32_t frames, const std::string& tag = "Xing", uint32_t flags = 0x3);
std::string VbriHeader(uint32_t frames);

// An ID3v1 tag of 128 bytes with its fields NUL-padded.
std::string Id3v1Block(const std::string& title, const std::string& artist = "",
                       const std::string& album = "", const std::string& year = "",
                       const std::string& comment = "", uint8_t genre = 0);

// An ID3v2 frame (versions 3 and 4: 10-byte header, plain big-endian size).
std::string Id3v2Frame(const std::string& id, const std::string& data);
// An ID3v2 tag of exactly totalSize bytes (header included) holding frames,
// padded with zeros; version is the major version byte.
std::string Id3v2Tag(size_t totalSize, const std::string& frames = "", uint8_t version = 3);

// One Ogg page with a correct checksum; the packets are laced in order.
std::string OggPage(const std::vector<std::string>& packets, uint64_t granule, uint32_t sequence,
                    uint8_t headerType = 0);
// One packet laced over as many pages as it takes, at most segmentsPerPage
// segments a page, numbered from firstSequence; every page after the first
// carries the continued-packet flag.
std::vector<std::string> OggPacketPages(const std::string& packet, size_t segmentsPerPage,
                                        uint32_t firstSequence);
// Vorbis identification and comment packets.
std::string VorbisIdentification(uint8_t channels, uint32_t sampleRate, int32_t nominalBitRate);
std::string VorbisComments(const std::string& vendor, const std::vector<std::string>& comments);

// A byte stream that counts how many bytes were read through it.
class CountingStream : public platform::ByteStream {
public:
    explicit CountingStream(std::string_view bytes) : FInner(bytes) {}
    uint64_t Size() const override { return FInner.Size(); }
    uint64_t Position() const override { return FInner.Position(); }
    bool Seek(uint64_t pos) override { return FInner.Seek(pos); }
    size_t Read(void* buffer, size_t count) override {
        const size_t n = FInner.Read(buffer, count);
        FBytesRead += n;
        return n;
    }
    uint64_t BytesRead() const { return FBytesRead; }

private:
    platform::MemoryByteStream FInner;
    uint64_t FBytesRead = 0;
};

} // namespace fixtures
