#pragma once

#include "platform/ByteStream.h"

#include <cstdint>
#include <memory>

namespace platform {

// Serves the small reads of a tag reader from two blocks of its source: a
// window, read anew where a small read misses it, and the file's last bytes
// (where an ID3v1 tag sits), read once. A tag, its header and the first audio
// frames after it then cost one read of the source; a tag larger than the
// window costs one more for the rest, which is read straight through.
class WindowedByteStream : public ByteStream {
public:
    static constexpr size_t kWindowSize = 8 * 1024;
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
    size_t ReadThrough(uint8_t* out, size_t count);

    std::unique_ptr<ByteStream> FSource;
    Block FWindow{kWindowSize};
    Block FTail{kTailSize};
    bool FTailRead = false;
    uint64_t FPosition = 0;
};

} // namespace platform
