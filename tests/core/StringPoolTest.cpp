#include "core/StringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// Stores load side by side into one pool: texts interned from several
// threads at once, many of them by all, still get one number each, the
// numbers run from zero without a gap, and each reads back as its text.
TEST(StringPool, ThreadsInterningAtOnceGetOneNumberPerText) {
    TStringPool pool;
    constexpr uint32_t Texts = 20000;
    constexpr size_t Threads = 4;
    std::vector<std::vector<uint32_t>> numbers(Threads, std::vector<uint32_t>(Texts));
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < Threads; ++t) {
            threads.emplace_back([&pool, &numbers, t] {
                // Each thread in an order of its own, so that they meet on new texts.
                for (uint32_t i = 0; i < Texts; ++i) {
                    const uint32_t text = t % 2 == 0 ? i : Texts - 1 - i;
                    numbers[t][text] = pool.Intern("shared text " + std::to_string(text));
                }
            });
        }
    }
    ASSERT_EQ(pool.Count(), Texts);
    std::vector<bool> taken(Texts);
    for (uint32_t text = 0; text < Texts; ++text) {
        const uint32_t number = numbers[0][text];
        for (size_t t = 1; t < Threads; ++t)
            ASSERT_EQ(numbers[t][text], number) << text;
        ASSERT_LT(number, Texts);
        ASSERT_FALSE(taken[number]) << "number given twice: " << number;
        taken[number] = true;
        ASSERT_EQ(pool.View(number), "shared text " + std::to_string(text));
    }
}
