#pragma once

#include "platform/ByteStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// RFC 3533 page header: capture pattern, version, header type, granule
// position, serial number, sequence number, checksum, segment count, then
// the segment table.
namespace ogg {
inline constexpr std::string_view CapturePattern = "OggS";
inline constexpr size_t PageHeaderSize = 27;
inline constexpr size_t VersionOffset = 4;
inline constexpr size_t HeaderTypeOffset = 5;
inline constexpr size_t GranuleOffset = 6;
inline constexpr size_t SegmentCountOffset = 26;
} // namespace ogg

// Reads one packet of an Ogg stream across the pages it is laced over: the
// bytes of its segments, page after page, until a segment shorter than 255
// bytes ends it. Bytes are read from the stream only as asked for, so a long
// packet (a cover picture in the comments) costs no memory. Page checksums
// are not checked. Not shared between threads.
class OggPacketReader {
public:
    // The packet that begins the body of the page at pageStart.
    OggPacketReader(platform::ByteStream& stream, uint64_t pageStart);

    // The offset just after the page at pageStart; nothing when no page is there.
    static std::optional<uint64_t> PageEnd(platform::ByteStream& stream, uint64_t pageStart);

    // count bytes of the packet, or nothing when the packet or the file ends first.
    std::optional<std::string> ReadBytes(size_t count);
    bool Skip(uint64_t count);
    // The most bytes the packet can still hold: what the file holds after the
    // reading position.
    uint64_t Remaining() const;

private:
    struct TPageHeader {
        uint8_t HeaderType = 0;
        std::vector<uint8_t> Lacing;
        uint64_t BodyStart = 0;
    };
    static std::optional<TPageHeader> ReadPageHeader(platform::ByteStream& stream, uint64_t pageStart);

    // Makes bytes of the packet available in the current segment; false at
    // the packet's end or where the pages stop making sense.
    bool NextBytes();
    // Moves count bytes (at most FSegmentLeft) forward, copying them to out when given.
    bool Take(uint64_t count, std::string* out);

    platform::ByteStream& FStream;
    TPageHeader FPage;
    size_t FNextSegment = 0;
    uint64_t FPosition = 0;    // file offset of the next byte of the packet
    uint64_t FSegmentLeft = 0; // bytes of the current segment not yet read
    bool FLastSegment = false; // the current segment ends the packet
    bool FBroken = false;
};
