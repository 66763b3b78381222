#include "audio/id3v2/Id3v2TagBody.h"

#include "platform/ByteStream.h"

#include <algorithm>
#include <cstring>

namespace id3v2 {

namespace {

// Padding is looked through in pieces that grow from this size: the scan asks
// at every frame start, where the first byte is almost always the answer.
constexpr size_t FirstZeroScanPiece = 16;
constexpr size_t LargestZeroScanPiece = 4096;

// How many zero bytes begin bytes, eight at a time where it can.
size_t LeadingZeros(std::string_view bytes) {
    size_t zeros = 0;
    for (uint64_t word = 0; zeros + sizeof word <= bytes.size(); zeros += sizeof word) {
        std::memcpy(&word, bytes.data() + zeros, sizeof word);
        if (word != 0)
            break;
    }
    while (zeros < bytes.size() && bytes[zeros] == '\0')
        ++zeros;
    return zeros;
}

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
    for (size_t piece = FirstZeroScanPiece;; piece = std::min(piece * 4, LargestZeroScanPiece)) {
        const std::string_view bytes = Bytes(offset + zeros, piece);
        const size_t run = LeadingZeros(bytes);
        zeros += run;
        if (bytes.empty() || run < bytes.size())
            return zeros;
    }
}

} // namespace id3v2
