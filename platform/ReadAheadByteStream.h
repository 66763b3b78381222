#pragma once

#include "platform/ByteStream.h"

#include <memory>
#include <vector>

namespace platform {

// Reads its source in blocks, so that many small reads (a frame at a time, or
// a byte at a time while searching) cost one read of the source per block.
class ReadAheadByteStream : public ByteStream {
public:
    static constexpr size_t kBlockSize = 64 * 1024;

    explicit ReadAheadByteStream(std::unique_ptr<ByteStream> source);

    uint64_t Size() const override { return FSource->Size(); }
    uint64_t Position() const override { return FPosition; }
    bool Seek(uint64_t pos) override;
    size_t Read(void* buffer, size_t count) override;

private:
    bool FillBlock();

    std::unique_ptr<ByteStream> FSource;
    std::vector<uint8_t> FBlock;
    uint64_t FBlockStart = 0;
    size_t FBlockLength = 0;
    uint64_t FPosition = 0;
};

} // namespace platform
