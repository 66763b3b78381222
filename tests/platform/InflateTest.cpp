#include "platform/Inflate.h"

#include "support/ZlibFixtures.h"

#include <gtest/gtest.h>

#include <string>

// Whole streams come back whole; anything else comes back as nothing, and a
// stream that would grow past the bound is stopped there.
TEST(Inflate, GivesTheWholeDataOrNothing) {
    const std::string text(100000, 'x');
    const std::string zipped = fixtures::Compressed(text);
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
