#include "core/StringPool.h"

#include <gtest/gtest.h>

#include <string>

// A pool makes its areas at the first text; before that it holds nothing and
// names nothing, and afterwards each text keeps the number it got first,
// also once the table has grown many times over.
TEST(StringPool, NumbersEachTextOnceFromZeroBeforeAndAfterItGrows) {
    TStringPool pool;
    EXPECT_EQ(pool.Count(), 0U);
    EXPECT_EQ(pool.View(0), "");

    constexpr uint32_t Texts = 200;
    for (uint32_t i = 0; i < Texts; ++i)
        ASSERT_EQ(pool.Intern("text " + std::to_string(i)), i);
    EXPECT_EQ(pool.Count(), Texts);
    for (uint32_t i = 0; i < Texts; ++i) {
        EXPECT_EQ(pool.Intern("text " + std::to_string(i)), i);
        EXPECT_EQ(pool.View(i), "text " + std::to_string(i));
    }
    EXPECT_EQ(pool.Intern(""), Texts);
    EXPECT_EQ(pool.View(Texts + 1), "");
}
