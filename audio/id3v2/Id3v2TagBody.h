#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {
class ByteStream;
}

namespace id3v2 {

// The body of a tag as the frame scan looks at it: bytes are fetched from the
// stream only where the scan looks, so a frame it steps over (a cover picture
// of a hundred kilobytes) costs no reading.
class TTagBody {
public:
    // The size bytes of stream from start on; fewer when a read comes short.
    TTagBody(platform::ByteStream& stream, uint64_t start, size_t size);

    size_t Size() const { return FSize; }
    // The bytes from offset on, at most length of them, cut to the body. The
    // view lasts until the next call. A read that comes short (the file shrank,
    // or a read failed) ends the body there.
    std::string_view Bytes(size_t offset, size_t length);
    // How many zero bytes begin at offset.
    size_t ZerosAt(size_t offset);

private:
    platform::ByteStream& FStream;
    uint64_t FStart;
    size_t FSize;
    // Not cleared: only what was read is used, so a large frame costs no zero-fill.
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity = 0;
};

} // namespace id3v2
