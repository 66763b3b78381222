/*
 * Checks the bounds and copying rules of byte streams held in memory and read from files. A read
 * or seek beyond the end is refused as a whole and leaves the position alone, so a caller can try
 * again with a smaller amount.
 */
#include "platform/ByteStream.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::FileByteStream;
using platform::MemoryByteStream;

TEST(ByteStream, ReadBytesRefusesMoreThanRemainsWithoutMoving) {
    MemoryByteStream stream("abcdef");
    ASSERT_TRUE(stream.Seek(4));
    // At 4 of 6 bytes two remain, so asking for three yields nothing rather than a short result.
    EXPECT_FALSE(stream.ReadBytes(3).has_value());
    EXPECT_EQ(stream.Position(), 4u);
    EXPECT_EQ(stream.ReadBytes(2).value(), "ef");
    EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(ByteStream, SeekPastEndIsRefused) {
    MemoryByteStream stream("abc");
    // The position just behind the last byte is valid and means that nothing remains; 4 would lie
    // beyond it.
    EXPECT_TRUE(stream.Seek(3));
    EXPECT_FALSE(stream.Seek(4));
    EXPECT_EQ(stream.Position(), 3u);
    EXPECT_FALSE(stream.Skip(1));
}

TEST(ByteStream, CopiesOfAnOwningStreamOutliveIt) {
    // Short enough to live inside the string object itself, which moves with it.
    auto owning = MemoryByteStream::Owning("abc");
    ASSERT_TRUE(owning->Seek(1));
    MemoryByteStream copy = *owning;
    MemoryByteStream assigned("unrelated");
    assigned = *owning;
    // Destroys the original string. The copies must hold their own bytes instead of pointing into
    // it, and both continue from position 1.
    owning.reset();
    EXPECT_EQ(copy.ReadBytes(2).value(), "bc");
    EXPECT_EQ(assigned.ReadBytes(2).value(), "bc");

    const std::string bytes = "viewed";
    const MemoryByteStream view(bytes);
    MemoryByteStream viewCopy = view;
    EXPECT_EQ(viewCopy.ReadBytes(6).value(), "viewed");
}

TEST(ByteStream, FileStreamReadsLikeMemory) {
    const std::string path = corvane_test::MakeTempFolder() + "f.bin";
    // The length is given because the leading zero byte would otherwise end the string at once.
    corvane_test::WriteFile(path, std::string("\x00\x01\xFFxyz", 6));
    auto file = FileByteStream::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 6u);
    ASSERT_TRUE(file->Seek(2));
    EXPECT_EQ(file->ReadBytes(4).value(), "\xFFxyz");
    char byte = 0;
    // At the end, Read reports 0 bytes, whereas ReadBytes refuses any amount it cannot deliver in
    // full.
    EXPECT_EQ(file->Read(&byte, 1), 0u);
}

TEST(ByteStream, OpenRefusesFoldersFifosAndMissingFiles) {
    const std::string folder = corvane_test::MakeTempFolder();
    const std::string fifo = folder + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(FileByteStream::Open(folder));
    EXPECT_FALSE(FileByteStream::Open(fifo)); // must not block waiting for a writer
    EXPECT_FALSE(FileByteStream::Open(folder + "missing"));
}
