#pragma once

#include "platform/ByteStream.h"

#include <cstdint>
#include <memory>

namespace platform {

// Serves the small reads of a tag reader from three blocks of its source:
// the file's first bytes (where the ID3v2 tag begins) and its last bytes
// (where an ID3v1 tag sits), each read once, and a window, read anew where a
// small read misses both. A tag, its header and the first audio frames after
// it then cost one read of the source; a tag larger than the first block (a
// cover picture, which the tag reader steps over) costs one more where it
// ends, and every later look at its header is served from the first block.
class WindowedByteStream : public ByteStream {
public:
    static constexpr size_t kWindowSize = 8 * 1024;
    static constexpr size_t kHeadSize = 8 * 1024;
    static constexpr size_t kTailSize = 128;

    explicit WindowedByteStream(std::unique_ptr<ByteStream> source);

    uint64_t Size() const override { return FSource->Size(); }
    uint64_t Position() const override { return FPosition; }
    bool Seek(uint64_t pos) override;
    size_t Read(void* buffer, size_t count) override;

private:
    struct Block {
        explicit Block(size_t capacity) : bytes(new uint8_t[capacity]), capacity(capacity) {}
        bool Holds(uint64_t pos) const { return pos >= start && pos < start + length; }

        std::unique_ptr<uint8_t[]> bytes; // not cleared: only what was read is used
        size_t capacity;
        uint64_t start = 0;
        size_t length = 0;
    };

    void Fill(Block& block, uint64_t start);
    // The first or the last block when it holds pos (each read when first
    // needed), else the window when it does; nothing otherwise.
    Block* BlockHolding(uint64_t pos);
    size_t ReadThrough(uint8_t* out, size_t count);

    std::unique_ptr<ByteStream> FSource;
    Block FHead{kHeadSize};
    bool FHeadRead = false;
    Block FWindow{kWindowSize};
    Block FTail{kTailSize};
    bool FTailRead = false;
    uint64_t FPosition = 0;
};

} // namespace platform
