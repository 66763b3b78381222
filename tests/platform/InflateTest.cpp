#include "platform/Inflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace {

std::string Compressed(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace

// Whole streams come back whole; anything else comes back as nothing, and a
// stream that would grow past the bound is stopped there.
TEST(Inflate, GivesTheWholeDataOrNothing) {
    const std::string text(100000, 'x');
    const std::string zipped = Compressed(text);
    std::string damaged = zipped;
    damaged.back() ^= 0x55; // its checksum no longer matches
    const struct {
        const char* name;
        std::string compressed;
        size_t maxBytes;
        bool whole;
    } cases[] = {
        {"within the bound", zipped, 1 << 20, true},
        {"exactly the bound", zipped, text.size(), true},
        {"one byte past the bound", zipped, text.size() - 1, false},
        {"cut short", zipped.substr(0, zipped.size() - 4), 1 << 20, false},
        {"damaged", damaged, 1 << 20, false},
        {"not zlib", "plain text", 1 << 20, false},
        {"empty", "", 1 << 20, false},
    };
    for (const auto& c : cases) {
        const auto inflated = platform::Inflate(c.compressed, c.maxBytes);
        EXPECT_EQ(inflated.has_value(), c.whole) << c.name;
        if (inflated && c.whole) {
            EXPECT_EQ(*inflated, text) << c.name;
        }
    }
}
