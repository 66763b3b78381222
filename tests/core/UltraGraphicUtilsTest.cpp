/*
 * Checks the rectangle helpers by value: intersection from a table, then validity, normalizing and
 * clearing on one rectangle changed in turn.
 */
#include "core/UltraGraphicUtils.h"

#include <gtest/gtest.h>

namespace {

using G = TUltraGraphicUtils;

TEST(UltraGraphicUtils, IntersectRects) {
    struct Case {
        TUltraRect a, b, expected;
    };
    // Edges run left, top, right, bottom. In the third case the larger left, 11, passes the
    // smaller right, 10, so the result is all zeros.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}}, // touching: zero width, not cleared
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 0, 0, 0}},
        {{-5, -5, 5, 5}, {-10, -1, 0, 1}, {-5, -1, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::IntersectRects(c.a, c.b), c.expected);
}

TEST(UltraGraphicUtils, ValidityZeroAndNormalizing) {
    // Left 10 exceeds right 0 and top 20 exceeds bottom 5, so normalizing has to swap both pairs.
    TUltraRect r{10, 20, 0, 5};
    EXPECT_FALSE(G::IsValidRect(r));
    G::NormalizeRect(r);
    EXPECT_EQ(r, (TUltraRect{0, 5, 10, 20}));
    EXPECT_TRUE(G::IsValidRect(r));
    EXPECT_TRUE(G::IsValidRect({3, 3, 3, 3}));
    EXPECT_FALSE(G::IsZeroRect(r));
    G::ClearRect(r);
    EXPECT_TRUE(G::IsZeroRect(r));
}

} // namespace
