#include "platform/LegacyText.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {
struct CodePageGuard {
    explicit CodePageGuard(const char* name) { ::setenv("CORVANE_CODEPAGE", name, 1); }
    ~CodePageGuard() { ::unsetenv("CORVANE_CODEPAGE"); }
};
} // namespace

TEST(LegacyText, ValidUtf8IsKept) {
    EXPECT_EQ(LegacyToUtf8("Caf\xC3\xA9 \xE5\xAD\xA6"), "Caf\xC3\xA9 \xE5\xAD\xA6");
}

TEST(LegacyText, GbkBytesConvertByDefault) {
    // "中文" in GBK (not valid UTF-8, unlike some short GBK texts)
    EXPECT_EQ(LegacyToUtf8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(LegacyText, Cp1252WhenNamed) {
    CodePageGuard guard("CP1252");
    EXPECT_EQ(LegacyToUtf8("Caf\xE9"), "Caf\xC3\xA9");
}

TEST(LegacyText, UnknownCodePageFallsBackToGb18030) {
    CodePageGuard guard("NO-SUCH-PAGE");
    EXPECT_EQ(LegacyCodePage(), "GB18030");
    EXPECT_EQ(LegacyToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
}

TEST(LegacyText, UnconvertibleBytesBecomeReplacementCharacters) {
    // 0x80 and 0xFF are not characters in GB18030; the trailing lead byte is incomplete.
    EXPECT_EQ(LegacyToUtf8("a\x80"
                           "b\xFF"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(LegacyToUtf8("ab\xD1"), "ab\xEF\xBF\xBD");
}

TEST(LegacyText, LongTextConvertsWholeAcrossOutputBuffers) {
    // Far more output than one conversion step holds, with a bad byte deep inside.
    std::string gbk;
    std::string utf8;
    for (int i = 0; i < 2000; ++i) {
        gbk += "\xD6\xD0";
        utf8 += "\xE4\xB8\xAD";
    }
    EXPECT_EQ(LegacyToUtf8(gbk + "\x80" + gbk), utf8 + "\xEF\xBF\xBD" + utf8);
    EXPECT_EQ(Utf8ToLegacy(utf8), gbk);
}

TEST(LegacyText, SortKeyFoldsAsciiAndOrdersChineseByPinyin) {
    EXPECT_EQ(SortKey("abc Z"), "ABC Z");
    // 阿 (a) < 北 (b) < 中 (z) in GB18030 byte order
    const std::string a = SortKey("\xE9\x98\xBF"), b = SortKey("\xE5\x8C\x97"), z = SortKey("\xE4\xB8\xAD");
    EXPECT_LT(CompareSortKeys(a, b), 0);
    EXPECT_LT(CompareSortKeys(b, z), 0);
    EXPECT_EQ(CompareSortKeys(SortKey("beatles"), SortKey("BEATLES")), 0);
}

TEST(LegacyText, SortKeyKeepsInvalidBytes) {
    EXPECT_EQ(SortKey(std::string("x\xFFy", 3)), std::string("X\xFFY", 3));
}

TEST(LegacyText, Gb2312BytesOfFirstChar) {
    EXPECT_EQ(Gb2312BytesOfFirstChar("\xE5\xAD\xA6\xE4\xB9\xA0"), "\xD1\xA7"); // 学
    EXPECT_EQ(Gb2312BytesOfFirstChar("abc"), "a");
    EXPECT_EQ(Gb2312BytesOfFirstChar(std::string("\xD1\xA7\xCF", 3)), "\xD1\xA7");
    EXPECT_EQ(Gb2312BytesOfFirstChar(""), "");
}
