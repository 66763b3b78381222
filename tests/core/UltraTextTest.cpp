/*
 * Checks how TUltraText reads dates and integers from loose text and doubles ampersands. Each
 * table pairs an input with its expected result, and the input is printed when a case fails.
 */
#include "core/UltraText.h"

#include <gtest/gtest.h>

namespace {

// Uses a fresh parser for each text and returns the date as yyyy-mm-dd, so that cases compare as
// plain strings.
std::string ParsedDate(const std::string& text) {
    TUltraText parser;
    parser.SetText(text);
    return parser.ParseDate().toString(Qt::ISODate).toStdString();
}

TEST(UltraText, ParseDateReadsDigitGroups) {
    const std::pair<const char*, const char*> cases[] = {
        {"2003", "2003-01-01"},       {"2003-7-4", "2003-07-04"},  {"2003/12", "2003-12-01"},
        {"12/25/2003", "2003-12-25"}, {"7 1999", "1999-07-01"},    {"(c) 1998 Label", "1998-01-01"},
        {"85", "1900-01-01"},         {"0085", "1900-01-01"},      {"", "1900-01-01"},
        {"unknown", "1900-01-01"},    {"2/29/2004", "2004-02-29"},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(ParsedDate(text), date) << text;
}

// With the year last the month comes first, so 31.12.2003 fails on month 31. 2/29/2003 fails
// because 2003 is no leap year, while 2/29/2004 is read above.
TEST(UltraText, ParseDateGivesTheNoDateForImpossibleDates) {
    // Tag text from outside files: an impossible date must give the no-date value, never an error.
    for (const char* text : {"13/1/2003", "31.12.2003", "2003-02-30", "2/29/2003", "2003-0-1", "0/5/2003",
                             "99999", "12/25/10000", "12345678901", "2003-99999999999"})
        EXPECT_EQ(ParsedDate(text), "1900-01-01") << text;
}

TEST(UltraText, ToIntDef) {
    TUltraText text;
    // The whole text must be a number that fits 32 bits; otherwise the default, 5, comes back.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 5}, {"abc", 5}, {"12", 12}, {"-3", -3}, {"12a", 5}, {"3/12", 5}, {"99999999999", 5},
    };
    for (const auto& [value, expected] : cases) {
        text.SetText(value);
        EXPECT_EQ(text.ToIntDef(5), expected) << value;
    }
}

TEST(UltraText, EscapeAmpersands) {
    TUltraText text;
    // A pair of ampersands gains just one more: "A&&B" becomes three, not four.
    const std::pair<const char*, const char*> cases[] = {
        {"Tom & Jerry", "Tom && Jerry"},
        {"A&B", "A&&B"},
        {"A&&B", "A&&&B"},
        {"end&", "end&&"},
        {"none", "none"},
    };
    for (const auto& [value, escaped] : cases) {
        text.SetText(value);
        EXPECT_EQ(text.EscapeAmpersands(), escaped) << value;
    }
}

} // namespace
