/*
 * Serves reads from one cached block of the source and refills it at the wanted position when that
 * lies outside. Seek moves only FPosition; the source itself is moved by FillBlock.
 */
#include "platform/ReadAheadByteStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

ReadAheadByteStream::ReadAheadByteStream(std::unique_ptr<ByteStream> source)
    : FSource(std::move(source)), FBlock(kBlockSize), FPosition(FSource->Position()) {}

bool ReadAheadByteStream::Seek(uint64_t pos) {
    if (pos > Size())
        return false;
    FPosition = pos;
    return true;
}

size_t ReadAheadByteStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const bool inBlock = FPosition >= FBlockStart && FPosition < FBlockStart + FBlockLength;
        // A read may span blocks: with a full block at 0, 10 bytes from 65530 take 6 from it, then
        // 4 after a refill at 65536.
        if (!inBlock && !FillBlock())
            break;
        const auto offset = static_cast<size_t>(FPosition - FBlockStart);
        const size_t n = std::min(count - done, FBlockLength - offset);
        std::memcpy(out + done, FBlock.data() + offset, n);
        done += n;
        FPosition += n;
    }
    return done;
}

bool ReadAheadByteStream::FillBlock() {
    FBlockStart = FPosition;
    FBlockLength = FSource->Seek(FPosition) ? FSource->Read(FBlock.data(), FBlock.size()) : 0;
    return FBlockLength > 0;
}

} // namespace platform
