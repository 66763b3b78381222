/*
 * Reads a read-ahead stream in 500 pseudo-random steps and compares the bytes, counts and
 * positions with the string it was built on.
 */
#include "platform/ReadAheadByteStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using platform::MemoryByteStream;
using platform::ReadAheadByteStream;

TEST(ReadAheadByteStream, ReadsTheSameBytesAsItsSourceAcrossBlocksAndSeeks) {
    // Three full blocks and a tail of 123 bytes, so the last block is a short one.
    std::string bytes(3 * ReadAheadByteStream::kBlockSize + 123, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + i / 7);
    ReadAheadByteStream stream(MemoryByteStream::Owning(bytes));
    EXPECT_EQ(stream.Size(), bytes.size());
    std::mt19937 random(1);
    std::string buffer(ReadAheadByteStream::kBlockSize * 2, '\0');
    for (int step = 0; step < 500; ++step) {
        if (step % 3 == 0) {
            // The + 1 lets a seek land at the very end, where the next read has to give 0 bytes.
            ASSERT_TRUE(stream.Seek(random() % (bytes.size() + 1)));
        }
        const size_t at = stream.Position();
        // Each fiftieth read asks for two whole blocks, more than one block can serve.
        const size_t count = step % 50 == 0 ? buffer.size() : random() % 700;
        const size_t read = stream.Read(buffer.data(), count);
        ASSERT_EQ(read, std::min(count, bytes.size() - at));
        ASSERT_EQ(buffer.substr(0, read), bytes.substr(at, read)) << step;
        EXPECT_EQ(stream.Position(), at + read);
    }
    EXPECT_FALSE(stream.Seek(bytes.size() + 1));
}
