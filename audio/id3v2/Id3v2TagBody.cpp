#include "audio/id3v2/Id3v2TagBody.h"

#include "platform/ByteStream.h"

#include <algorithm>

namespace id3v2 {

namespace {

// Padding is looked through in pieces of this size.
constexpr size_t ZeroScanPiece = 512;

} // namespace

TTagBody::TTagBody(platform::ByteStream& stream, uint64_t start, size_t size)
    : FStream(stream), FStart(start), FSize(size) {}

std::string_view TTagBody::Bytes(size_t offset, size_t length) {
    if (offset >= FSize)
        return {};
    length = std::min(length, FSize - offset);
    if (length > FCapacity) {
        FBuffer.reset(new char[length]);
        FCapacity = length;
    }
    const size_t read = FStream.Seek(FStart + offset) ? FStream.Read(FBuffer.get(), length) : 0;
    if (read < length)
        FSize = offset + read;
    return {FBuffer.get(), read};
}

size_t TTagBody::ZerosAt(size_t offset) {
    size_t zeros = 0;
    for (;;) {
        const std::string_view piece = Bytes(offset + zeros, ZeroScanPiece);
        const size_t run = std::min(piece.find_first_not_of('\0'), piece.size());
        zeros += run;
        if (piece.empty() || run < piece.size())
            return zeros;
    }
}

} // namespace id3v2
