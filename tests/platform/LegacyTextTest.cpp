#include "platform/LegacyText.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <optional>
#include <string>

using namespace platform;

namespace {

// Sets (or, with nullptr, removes) one environment variable for a scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = old;
        Set(value);
    }
    ~EnvGuard() { Set(FOld ? FOld->c_str() : nullptr); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    void Set(const char* value) {
        if (value == nullptr)
            ::unsetenv(FName);
        else
            ::setenv(FName, value, 1);
    }
    const char* FName;
    std::optional<std::string> FOld;
};

struct CodePageGuard : EnvGuard {
    explicit CodePageGuard(const char* name) : EnvGuard("CORVANE_CODEPAGE", name) {}
};

// No override and only LANG naming the locale.
struct LocaleGuard {
    explicit LocaleGuard(const char* lang) : FLang("LANG", lang) {}
    CodePageGuard FCodePage{nullptr};
    EnvGuard FAll{"LC_ALL", nullptr};
    EnvGuard FCType{"LC_CTYPE", nullptr};
    EnvGuard FLang;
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

TEST(LegacyText, UnknownCodePageFallsBackToTheLocales) {
    LocaleGuard locale("zh_CN.UTF-8");
    CodePageGuard guard("NO-SUCH-PAGE");
    EXPECT_EQ(LegacyCodePage(), "GB18030");
    EXPECT_EQ(LegacyToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
}

struct LocaleCase {
    const char* Locale;
    const char* CodePage;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << '"' << c.Locale << "\" -> " << c.CodePage;
}

class CodePageOfLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(CodePageOfLocaleTest, FollowsTheWindowsCodePageOfTheLanguage) {
    EXPECT_EQ(CodePageOfLocale(GetParam().Locale), GetParam().CodePage);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CodePageOfLocaleTest,
    testing::Values(LocaleCase{"zh_CN.UTF-8", "GB18030"}, LocaleCase{"zh_SG", "GB18030"},
                    LocaleCase{"zh_TW.Big5", "BIG5"}, LocaleCase{"zh_HK.UTF-8", "BIG5"},
                    LocaleCase{"ja_JP.UTF-8", "CP932"}, LocaleCase{"ko_KR.EUC-KR", "CP949"},
                    LocaleCase{"ru_RU.UTF-8", "CP1251"}, LocaleCase{"sr_RS", "CP1251"},
                    LocaleCase{"sr_RS.UTF-8@latin", "CP1250"}, LocaleCase{"hr_HR", "CP1250"},
                    LocaleCase{"el_GR.UTF-8", "CP1253"}, LocaleCase{"az_AZ", "CP1254"},
                    LocaleCase{"he_IL.UTF-8", "CP1255"}, LocaleCase{"fa_IR", "CP1256"},
                    LocaleCase{"vi_VN", "CP1258"}, LocaleCase{"th_TH.UTF-8", "CP874"},
                    LocaleCase{"lv_LV.UTF-8", "CP1257"}, LocaleCase{"de_DE.UTF-8@euro", "CP1252"},
                    LocaleCase{"zhx_CN", "CP1252"}, LocaleCase{"C.UTF-8", "CP1252"},
                    LocaleCase{"", "CP1252"}),
    [](const testing::TestParamInfo<LocaleCase>& info) {
        std::string name = info.param.Locale;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name.empty() ? std::string("empty") : name;
    });

TEST(LegacyText, CodePageComesFromTheLocaleUnlessNamed) {
    LocaleGuard locale("ru_RU.UTF-8");
    EXPECT_EQ(LegacyCodePage(), "CP1251");
    {
        // LC_CTYPE outranks LANG, LC_ALL outranks both.
        EnvGuard ctype("LC_CTYPE", "el_GR.UTF-8");
        EXPECT_EQ(LegacyCodePage(), "CP1253");
        EnvGuard all("LC_ALL", "ja_JP.UTF-8");
        EXPECT_EQ(LegacyCodePage(), "CP932");
    }
    CodePageGuard named("CP1252");
    EXPECT_EQ(LegacyCodePage(), "CP1252");
}

TEST(LegacyText, WesternLocaleReadsLatin1TagText) {
    LocaleGuard locale("fr_FR.UTF-8");
    EXPECT_EQ(LegacyToUtf8("Caf\xE9 No\xEBl"), "Caf\xC3\xA9 No\xC3\xABl");
}

TEST(LegacyText, HeldBackLastCharacterIsFlushed) {
    // glibc's CP1258 and CP1255 keep a character back in case a combining mark
    // follows: at the end of the text and before a byte that cannot be read.
    CodePageGuard vietnamese("CP1258");
    EXPECT_EQ(LegacyToUtf8("Caf\xE9 No\xEBl"), "Caf\xC3\xA9 No\xC3\xABl");
    CodePageGuard hebrew("CP1255");
    EXPECT_EQ(LegacyToUtf8("a\xE9\x81"
                           "b\xE0"),
              "a\xD7\x99\xEF\xBF\xBD"
              "b\xD7\x90");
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
