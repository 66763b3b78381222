#include "platform/WindowedByteStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using platform::MemoryByteStream;
using platform::WindowedByteStream;

namespace {

// Memory bytes that count the reads made of them.
class CountedReads : public MemoryByteStream {
public:
    explicit CountedReads(std::string_view bytes, int& reads) : MemoryByteStream(bytes), FReads(reads) {}
    size_t Read(void* buffer, size_t count) override {
        ++FReads;
        return MemoryByteStream::Read(buffer, count);
    }

private:
    int& FReads;
};

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + i / 7);
    return bytes;
}

} // namespace

TEST(WindowedByteStream, ReadsTheSameBytesAsItsSource) {
    const std::string bytes = Pattern(5 * WindowedByteStream::kWindowSize + 77);
    int reads = 0;
    WindowedByteStream stream(std::make_unique<CountedReads>(bytes, reads));
    EXPECT_EQ(stream.Size(), bytes.size());
    std::mt19937 random(1);
    std::string buffer(WindowedByteStream::kWindowSize * 2, '\0');
    for (int step = 0; step < 1000; ++step) {
        if (step % 3 == 0) {
            ASSERT_TRUE(
                stream.Seek(step % 7 == 0 ? bytes.size() - random() % 300 : random() % (bytes.size() + 1)));
        }
        const size_t at = stream.Position();
        const size_t count = step % 50 == 0 ? buffer.size() : random() % 5000;
        const size_t read = stream.Read(buffer.data(), count);
        ASSERT_EQ(read, std::min(count, bytes.size() - at)) << step;
        ASSERT_EQ(buffer.substr(0, read), bytes.substr(at, read)) << step;
        EXPECT_EQ(stream.Position(), at + read);
    }
    EXPECT_FALSE(stream.Seek(bytes.size() + 1));
}

// What the tag pass reads of an MP3 file: the ID3v2 header and the frames at
// the start of the tag, the end of the tag after a picture it steps over, the
// header again and a probe for a second tag after it, the window where the
// first frame is looked for, and the ID3v1 tag at the end (its marker, then
// the whole block).
TEST(WindowedByteStream, ATagPassCostsAReadForTheTagAndFramesAndOneForTheEnd) {
    const struct {
        const char* name;
        size_t tagSize;
        int sourceReads;
    } cases[] = {
        {"a tag with padding", 2000, 2},
        {"a tag that fills the first block", WindowedByteStream::kHeadSize - 10, 3},
        {"a tag with a cover", 150000, 3},
    };
    for (const auto& c : cases) {
        const std::string bytes = Pattern(c.tagSize + 3'000'000);
        int reads = 0;
        WindowedByteStream stream(std::make_unique<CountedReads>(bytes, reads));
        std::string buffer(4096, '\0');
        const auto readAt = [&](uint64_t at, size_t count) {
            ASSERT_TRUE(stream.Seek(at));
            ASSERT_EQ(stream.Read(buffer.data(), count), count);
            EXPECT_EQ(buffer.substr(0, count), bytes.substr(at, count)) << c.name << " at " << at;
        };
        readAt(0, 10);
        for (uint64_t frame = 10; frame < 300; frame += 40)
            readAt(frame, 40);
        readAt(c.tagSize - 300, 300);
        readAt(0, 10);
        readAt(c.tagSize, 10);
        readAt(c.tagSize, 4096);
        readAt(bytes.size() - 128, 3);
        readAt(bytes.size() - 128, 128);
        EXPECT_EQ(reads, c.sourceReads) << c.name;
    }
}
