/*
 * Checks the small content classes of the ID3v2 reader apart from any tag: a list of pairs with
 * one selected entry, the default purchase date, and the lookup of language names by code. The
 * list is driven through its public index, since its description and value always refer to the
 * selected pair.
 */
#include "audio/id3v2/LanguageNames.h"
#include "audio/id3v2/MP3Id30wner.h"
#include "audio/id3v2/MP3Id3PairList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(MP3Id3PairList, AddSelectsTheFirstPairAndIndexSelects) {
    TMP3Id3UDText texts;
    texts.Add("d1", "v1");
    texts.Add("d2", "v2");
    EXPECT_EQ(texts.ItemCount(), 2);
    EXPECT_EQ(texts.ItemIndex(), 0);
    EXPECT_EQ(texts.Description(), "d1");
    EXPECT_EQ(texts.Value(), "v1");
    texts.SetItemIndex(1);
    EXPECT_EQ(texts.Description(), "d2");
    EXPECT_EQ(texts.Value(), "v2");
    // With two pairs the valid indexes are 0 and 1. An index just past either end is accepted, and
    // both texts then read as empty.
    for (const int outside : {2, -1}) {
        texts.SetItemIndex(outside);
        EXPECT_EQ(texts.Description(), "");
        EXPECT_EQ(texts.Value(), "");
    }
    texts.Clear();
    EXPECT_EQ(texts.ItemCount(), 0);
    // Adding to the cleared list must select the new pair again, although the index was last set
    // to -1.
    texts.Add("d3", "v3");
    EXPECT_EQ(texts.ItemCount(), 1);
    EXPECT_EQ(texts.Value(), "v3");
}

TEST(MP3Id30wner, ClearedDateIsFirstOfJanuary1900) {
    using namespace std::chrono;
    TMP3Id30wner owner;
    owner.Clear();
    EXPECT_EQ(owner.DatePurchased(), year_month_day(year{1900}, January, day{1}));
}

// The lookup ignores case (FRE), two codes may share a name (chi and zho), and a code that is too
// short, empty or too long gives an empty name.
TEST(LanguageName, LooksUpTheTableInOrder) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"eng", "English"},
                 {"FRE", "French"},
                 {"chi", "Chinese"},
                 {"zho", "Chinese"},
                 {"ine", "Indo-European (Other)"},
                 {"mak", "Macedonian"},
                 {"ssw", "Siswant"},
                 {"gdh", "Gaelic (Scots)"},
                 {"xx", ""},
                 {"", ""},
                 {"engl", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(id3v2::LanguageName(c.code), c.name) << c.code;
}

TEST(LanguageName, TableIsInCodeOrderWithEveryRowNamed) {
    const auto& rows = id3v2::LanguageRows;
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return std::strcmp(a.Code, b.Code) < 0; }));
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& row) { return *row.Name != '\0'; }));
    EXPECT_STREQ(rows.front().Code, "aar");
    EXPECT_STREQ(rows.back().Code, "zun");
}
