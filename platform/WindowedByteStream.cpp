/*
 * Serves reads from three cached blocks, head, tail and a movable window, so that small reads
 * seldom reach the source. Read asks BlockHolding for a block and on a miss refills the window or,
 * for a large remainder, reads straight into the caller's buffer. FPosition is separate from the
 * source's own position, so the source is sought before each read.
 */
#include "platform/WindowedByteStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

WindowedByteStream::WindowedByteStream(std::unique_ptr<ByteStream> source)
    : FSource(std::move(source)), FPosition(FSource->Position()) {}

bool WindowedByteStream::Seek(uint64_t pos) {
    if (pos > Size())
        return false;
    FPosition = pos;
    return true;
}

size_t WindowedByteStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    // The inner min keeps the subtraction from wrapping if the source is now shorter than
    // FPosition. At position 90 of 100, a count of 50 becomes 10.
    count = static_cast<size_t>(std::min<uint64_t>(count, Size() - std::min(FPosition, Size())));
    size_t done = 0;
    while (done < count) {
        Block* block = BlockHolding(FPosition);
        if (block == nullptr && count - done >= kWindowSize)
            return done + ReadThrough(out + done, count - done);
        if (block == nullptr) {
            Fill(FWindow, FPosition);
            if (!FWindow.Holds(FPosition))
                break; // the source gave nothing: it shrank or failed
            block = &FWindow;
        }
        const auto offset = static_cast<size_t>(FPosition - block->start);
        // Stops at the block's end; the loop finds the next block for the rest.
        const size_t n = std::min(count - done, block->length - offset);
        std::memcpy(out + done, block->bytes.get() + offset, n);
        done += n;
        FPosition += n;
    }
    return done;
}

WindowedByteStream::Block* WindowedByteStream::BlockHolding(uint64_t pos) {
    if (!FHeadRead && pos < kHeadSize) {
        Fill(FHead, 0);
        // Set even after a short read: the head is fetched once, and positions it lacks fall to
        // the other blocks.
        FHeadRead = true;
    }
    const uint64_t tailStart = Size() - std::min<uint64_t>(kTailSize, Size());
    if (!FTailRead && pos >= tailStart && !FHead.Holds(pos) && !FWindow.Holds(pos)) {
        Fill(FTail, tailStart);
        FTailRead = true;
    }
    for (Block* block : {&FHead, &FTail, &FWindow})
        if (block->Holds(pos))
            return block;
    return nullptr;
}

void WindowedByteStream::Fill(Block& block, uint64_t start) {
    block.start = start;
    block.length = FSource->Seek(start) ? FSource->Read(block.bytes.get(), block.capacity) : 0;
}

size_t WindowedByteStream::ReadThrough(uint8_t* out, size_t count) {
    const size_t read = FSource->Seek(FPosition) ? FSource->Read(out, count) : 0;
    FPosition += read;
    return read;
}

} // namespace platform
