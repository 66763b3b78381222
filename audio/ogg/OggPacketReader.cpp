/*
 * Follows one Ogg packet through the segments and pages that carry it. ReadBytes and Skip
 * alternate between NextBytes, which opens the next non-empty segment and crosses into a new page
 * when needed, and Take, which consumes bytes from that segment. FPosition, FSegmentLeft and
 * FNextSegment describe the place reached and must move together. Once the packet has ended or a
 * page proves unusable, further requests for bytes fail.
 */
#include "audio/ogg/OggPacketReader.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr uint8_t ContinuedPacketFlag = 0x01;
constexpr uint8_t FullSegment = 255;

} // namespace

OggPacketReader::OggPacketReader(platform::ByteStream& stream, uint64_t pageStart) : FStream(stream) {
    const auto page = ReadPageHeader(stream, pageStart);
    FBroken = !page;
    if (page) {
        FPage = *page;
        FPosition = page->BodyStart;
    }
}

std::optional<OggPacketReader::TPageHeader> OggPacketReader::ReadPageHeader(platform::ByteStream& stream,
                                                                            uint64_t pageStart) {
    if (!stream.Seek(pageStart))
        return std::nullopt;
    const auto header = stream.ReadBytes(ogg::PageHeaderSize);
    if (!header || !header->starts_with(ogg::CapturePattern) || (*header)[ogg::VersionOffset] != '\0')
        return std::nullopt;
    // The segment table has one byte per segment, so the body starts at pageStart + 27 + the
    // segment count.
    const auto segments = stream.ReadBytes(static_cast<uint8_t>((*header)[ogg::SegmentCountOffset]));
    if (!segments)
        return std::nullopt;
    TPageHeader page;
    page.HeaderType = static_cast<uint8_t>((*header)[ogg::HeaderTypeOffset]);
    page.Lacing.assign(segments->begin(), segments->end());
    page.BodyStart = stream.Position();
    return page;
}

// Adds up the lacing values: a page at 0 with the single value 30 has its body at 28 and ends at
// 58. The end is not compared with the stream's size.
std::optional<uint64_t> OggPacketReader::PageEnd(platform::ByteStream& stream, uint64_t pageStart) {
    const auto page = ReadPageHeader(stream, pageStart);
    if (!page)
        return std::nullopt;
    uint64_t bodySize = 0;
    for (const uint8_t lacing : page->Lacing)
        bodySize += lacing;
    return page->BodyStart + bodySize;
}

bool OggPacketReader::NextBytes() {
    // Loops because a segment may be empty: a 255-byte packet is laced as 255, 0, and the 0 only
    // marks its end.
    while (!FBroken && FSegmentLeft == 0) {
        if (FLastSegment)
            return false;
        // All segments are used up, so FPosition is at the end of the page body, where the next
        // page header begins.
        if (FNextSegment == FPage.Lacing.size()) {
            // The packet goes on in the next page, which must say it continues one.
            const auto page = ReadPageHeader(FStream, FPosition);
            FBroken = !page || (page->HeaderType & ContinuedPacketFlag) == 0;
            if (FBroken)
                return false;
            FPage = *page;
            FNextSegment = 0;
            FPosition = page->BodyStart;
            continue;
        }
        const uint8_t lacing = FPage.Lacing[FNextSegment++];
        FSegmentLeft = lacing;
        FLastSegment = lacing < FullSegment;
    }
    return !FBroken;
}

bool OggPacketReader::Take(uint64_t count, std::string* out) {
    if (out != nullptr) {
        const size_t start = out->size();
        out->resize(start + static_cast<size_t>(count));
        // Seeks each time, since reading a page header or other use of the shared stream may have
        // moved it.
        if (!FStream.Seek(FPosition) || !FStream.ReadExact(out->data() + start, static_cast<size_t>(count)))
            return false;
    }
    FPosition += count;
    FSegmentLeft -= count;
    return true;
}

std::optional<std::string> OggPacketReader::ReadBytes(size_t count) {
    // Checked before reserving, so a damaged length cannot ask for more memory than the file has
    // bytes left.
    if (count > Remaining())
        return std::nullopt;
    std::string bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        if (!NextBytes() || !Take(std::min<uint64_t>(FSegmentLeft, count - bytes.size()), &bytes))
            return std::nullopt;
    }
    return bytes;
}

bool OggPacketReader::Skip(uint64_t count) {
    while (count > 0) {
        if (!NextBytes())
            return false;
        const uint64_t step = std::min(FSegmentLeft, count);
        // Without an output string Take only moves the counters and cannot fail, so its result is
        // not needed.
        Take(step, nullptr);
        count -= step;
    }
    return true;
}

uint64_t OggPacketReader::Remaining() const {
    const uint64_t size = FStream.Size();
    // Skipping can carry FPosition past the end of the file; the test keeps the unsigned
    // subtraction from wrapping around.
    return FPosition < size ? size - FPosition : 0;
}
