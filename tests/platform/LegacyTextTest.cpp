/*
 * Checks how text bytes of uncertain encoding become UTF-8, how the code page for that is chosen,
 * and how sort keys and first-character bytes are made from text. The choice depends on the
 * process environment, so guard objects change variables for one scope and their destructors put
 * the old values back. A later guard overrides an earlier one on the same variable and must end
 * first, which the reverse destruction order of locals gives. The last tests cover tag text, where
 * bytes that are valid UTF-8 may still be GBK.
 */
#include "platform/LegacyText.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Sets (or, with nullptr, removes) one environment variable for a scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : FName(name) {
        // getenv returns a pointer that a later setenv or unsetenv may invalidate, so the value is
        // copied into FOld before Set runs.
        if (const char* old = std::getenv(name))
            FOld = old;
        Set(value);
    }
    // An empty optional means the variable was not there, so it is removed again; one that held an
    // empty string is set back to that.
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
    // Only the pointer is kept and the destructor reads it again, so the name must outlive the
    // guard, as the string literals used here do.
    const char* FName;
    std::optional<std::string> FOld;
};

struct CodePageGuard : EnvGuard {
    explicit CodePageGuard(const char* name) : EnvGuard("CORVANE_CODEPAGE", name) {}
};

// No override and only LANG naming the locale.
struct LocaleGuard {
    // A CodePageGuard meant to act together with this guard has to be created after it, since
    // FCodePage removes the override.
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

// No guard is set, so the environment of the test run has to lead to a Chinese code page. D6 opens
// a two-byte UTF-8 sequence but D0 is no continuation byte, which makes the text invalid and due
// for conversion.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LocaleCase. Failed cases then print their strings instead of the bytes of the struct.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << '"' << c.Locale << "\" -> " << c.CodePage;
}

class LocaleCodePage : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleCodePage, FollowsTheWindowsCodePageOfTheLanguage) {
    EXPECT_EQ(CodePageOfLocale(GetParam().Locale), GetParam().CodePage);
}

// The rows pin down which parts of a locale name count. The territory separates zh_CN from zh_TW,
// and @latin moves sr_RS from CP1251 to CP1250. The language has to match as a whole: zhx_CN is
// not taken for zh and ends at CP1252, as do C.UTF-8 and the empty name.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleCodePage,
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
        // GoogleTest wants parameter names that are unique, not empty and free of punctuation, so
        // de_DE.UTF-8@euro turns into de_DE_UTF_8_euro. Two locales that differ only in
        // punctuation would collide.
        std::string name = info.param.Locale;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name.empty() ? std::string("empty") : name;
    });

// Four different answers are expected within one process, so LegacyCodePage has to follow the
// environment as it changes; a result cached from the first call would fail here.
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
    // The block has ended, so LC_ALL and LC_CTYPE are unset again and ru_RU alone would give
    // CP1251; the named page wins over it.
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
    // The literals are split before b because a hex escape takes in every hex digit that follows.
    // The held-back yod (E9) has to come out before the replacement for 81, and the alef (E0) at
    // the end of the text.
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
    // Each half is 4000 bytes of GBK and 6000 of UTF-8, so the first conversion reads 8001 bytes
    // and gives 12003. The 0x80 may consume only itself: taking the next D6 with it would shift
    // the pairs after it.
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
    // In GB18030 the three are B0 A2, B1 B1 and D6 D0, so the first byte settles the order; by
    // UTF-8 bytes 阿 (E9) would come last.
    EXPECT_LT(CompareSortKeys(a, b), 0);
    EXPECT_LT(CompareSortKeys(b, z), 0);
    EXPECT_EQ(CompareSortKeys(SortKey("beatles"), SortKey("BEATLES")), 0);
}

TEST(LegacyText, SortKeyKeepsInvalidBytes) {
    // FF cannot occur in UTF-8, yet it is carried into the key as it is and the letters on both
    // sides are still folded.
    EXPECT_EQ(SortKey(std::string("x\xFFy", 3)), std::string("X\xFFY", 3));
}

TEST(LegacyText, Gb2312BytesOfFirstChar) {
    EXPECT_EQ(Gb2312BytesOfFirstChar("\xE5\xAD\xA6\xE4\xB9\xA0"), "\xD1\xA7"); // 学
    EXPECT_EQ(Gb2312BytesOfFirstChar("abc"), "a");
    // D1 A7 alone would be valid UTF-8 (U+0467). The trailing CF, a lead byte without its
    // continuation, makes the text invalid, so the bytes count as GB2312 already and the first
    // pair is returned.
    EXPECT_EQ(Gb2312BytesOfFirstChar(std::string("\xD1\xA7\xCF", 3)), "\xD1\xA7");
    EXPECT_EQ(Gb2312BytesOfFirstChar(""), "");
}

namespace {

struct LegacyTitle {
    std::string Legacy;
    std::string Utf8;
};

// Real two- and three-character song titles in GBK. Most of the first ones
// happen to be valid UTF-8 of two-byte sequences (远夜, D4 B6 D2 B9, reads as
// "Զҹ"); the last ones are not.
const std::vector<LegacyTitle> GbkTitles = {
    {"\xD4\xB6\xD2\xB9", "\xE8\xBF\x9C\xE5\xA4\x9C"},
    {"\xC6\xAE\xD1\xA9", "\xE9\xA3\x98\xE9\x9B\xAA"},
    {"\xD0\xA1\xD1\xA9", "\xE5\xB0\x8F\xE9\x9B\xAA"},
    {"\xD1\xA9\xD2\xB9", "\xE9\x9B\xAA\xE5\xA4\x9C"},
    {"\xD2\xB9\xC9\xAB", "\xE5\xA4\x9C\xE8\x89\xB2"},
    {"\xC9\xBD\xCB\xAE", "\xE5\xB1\xB1\xE6\xB0\xB4"},
    {"\xCD\xAF\xD2\xA5", "\xE7\xAB\xA5\xE8\xB0\xA3"},
    {"\xD2\xB9\xDD\xBA", "\xE5\xA4\x9C\xE8\x8E\xBA"},
    {"\xD4\xB6\xC9\xBD", "\xE8\xBF\x9C\xE5\xB1\xB1"},
    {"\xD1\xA9\xC9\xBD", "\xE9\x9B\xAA\xE5\xB1\xB1"},
    {"\xD2\xAF\xD2\xAF", "\xE7\x88\xB7\xE7\x88\xB7"},
    {"\xCE\xA2\xD0\xA6", "\xE5\xBE\xAE\xE7\xAC\x91"},
    {"\xCD\xB5\xCD\xB5", "\xE5\x81\xB7\xE5\x81\xB7"},
    {"\xC4\xAB\xC9\xAB", "\xE5\xA2\xA8\xE8\x89\xB2"},
    {"\xD1\xA7\xD0\xA3", "\xE5\xAD\xA6\xE6\xA0\xA1"},
    {"\xCA\xAB\xC6\xAA", "\xE8\xAF\x97\xE7\xAF\x87"},
    {"\xC4\xBE\xC5\xBC", "\xE6\x9C\xA8\xE5\x81\xB6"},
    {"\xD2\xA3\xD4\xB6", "\xE9\x81\xA5\xE8\xBF\x9C"},
    {"\xC9\xBD\xC2\xB7", "\xE5\xB1\xB1\xE8\xB7\xAF"},
    {"\xC4\xB0\xC2\xB7", "\xE9\x99\x8C\xE8\xB7\xAF"},
    {"\xC2\xB7\xD2\xA3", "\xE8\xB7\xAF\xE9\x81\xA5"},
    {"\xC6\xAE\xD2\xA1", "\xE9\xA3\x98\xE6\x91\x87"},
    {"\xC4\xAC\xC4\xAC", "\xE9\xBB\x98\xE9\xBB\x98"},
    {"\xC7\xA7\xC9\xBD", "\xE5\x8D\x83\xE5\xB1\xB1"},
    {"\xC7\xB3\xC7\xB3", "\xE6\xB5\x85\xE6\xB5\x85"},
    {"\xCC\xA9\xC9\xBD", "\xE6\xB3\xB0\xE5\xB1\xB1"},
    {"\xC2\xAE\xC9\xBD", "\xE5\xBA\x90\xE5\xB1\xB1"},
    {"\xCB\xAD\xCB\xB5", "\xE8\xB0\x81\xE8\xAF\xB4"},
    {"\xD2\xBB\xD2\xB9", "\xE4\xB8\x80\xE5\xA4\x9C"},
    {"\xD2\xBB\xC2\xB7", "\xE4\xB8\x80\xE8\xB7\xAF"},
    {"\xCE\xA8\xD2\xBB", "\xE5\x94\xAF\xE4\xB8\x80"},
    {"\xD2\xB9\xD2\xB9", "\xE5\xA4\x9C\xE5\xA4\x9C"},
    {"\xD0\xA1\xD0\xA1", "\xE5\xB0\x8F\xE5\xB0\x8F"},
    {"\xD0\xBB\xD0\xBB", "\xE8\xB0\xA2\xE8\xB0\xA2"},
    {"\xC3\xBC\xC3\xAB", "\xE7\x9C\x89\xE6\xAF\x9B"},
    {"\xD0\xA1\xC2\xB7", "\xE5\xB0\x8F\xE8\xB7\xAF"},
    {"\xD4\xB6\xC2\xB7", "\xE8\xBF\x9C\xE8\xB7\xAF"},
    {"\xC9\xBD\xD2\xB0", "\xE5\xB1\xB1\xE9\x87\x8E"},
    {"\xD0\xA6\xD2\xBB\xD0\xA6", "\xE7\xAC\x91\xE4\xB8\x80\xE7\xAC\x91"},
    {"\xCE\xA2\xCE\xA2\xD0\xA6", "\xE5\xBE\xAE\xE5\xBE\xAE\xE7\xAC\x91"},
    {"\xC7\xA7\xC9\xBD\xD1\xA9", "\xE5\x8D\x83\xE5\xB1\xB1\xE9\x9B\xAA"},
    {"\xD2\xBB\xD2\xB9\xD1\xA9", "\xE4\xB8\x80\xE5\xA4\x9C\xE9\x9B\xAA"},
    {"\xBC\xC5\xC4\xAF", "\xE5\xAF\x82\xE5\xAF\x9E"},
    {"\xD1\xA9\xBB\xA8", "\xE9\x9B\xAA\xE8\x8A\xB1"},
    {"\xCF\xB8\xD3\xEA", "\xE7\xBB\x86\xE9\x9B\xA8"},
    {"\xD3\xA2\xD0\xDB", "\xE8\x8B\xB1\xE9\x9B\x84"},
    {"\xD4\xB5\xB7\xD6", "\xE7\xBC\x98\xE5\x88\x86"},
    {"\xC5\xAE\xC8\xCB\xBB\xA8", "\xE5\xA5\xB3\xE4\xBA\xBA\xE8\x8A\xB1"},
    {"\xD2\xBB\xBC\xF4\xC3\xB7", "\xE4\xB8\x80\xE5\x89\xAA\xE6\xA2\x85"},
    {"\xC4\xC1\xD1\xF2\xC7\xFA", "\xE7\x89\xA7\xE7\xBE\x8A\xE6\x9B\xB2"},
    {"\xD4\xA7\xD1\xEC", "\xE9\xB8\xB3\xE9\xB8\xAF"},
    {"\xBA\xFB\xB5\xFB", "\xE8\x9D\xB4\xE8\x9D\xB6"},
    {"\xC9\xBD\xE9\xAB\xCA\xF7", "\xE5\xB1\xB1\xE6\xA5\x82\xE6\xA0\x91"},
    {"\xCD\xAF\xC4\xEA", "\xE7\xAB\xA5\xE5\xB9\xB4"},
    {"\xCD\xAC\xD7\xC0", "\xE5\x90\x8C\xE6\xA1\x8C"},
    {"\xCF\xA6\xD1\xF4", "\xE5\xA4\x95\xE9\x98\xB3"},
    {"\xCF\xB2\xBB\xB6", "\xE5\x96\x9C\xE6\xAC\xA2"},
};

} // namespace

TEST(LegacyTagText, GbkTitlesReadRightUnderAChineseCodePage) {
    CodePageGuard guard("GB18030");
    // A validity test alone would leave titles such as D4 B6 D2 B9 unconverted. 寂寞 (BC C5 C4 AF)
    // is the other kind: BC is a continuation byte, so it is invalid UTF-8 from the start.
    for (const LegacyTitle& title : GbkTitles)
        EXPECT_EQ(LegacyTagTextToUtf8(title.Legacy), title.Utf8) << "title " << title.Utf8;
}

TEST(LegacyTagText, UnderAWesternCodePageOnlyInvalidUtf8IsConverted) {
    CodePageGuard guard("CP1252");
    EXPECT_EQ(LegacyTagTextToUtf8("Caf\xE9 cr\xE8me"), "Caf\xC3\xA9 cr\xC3\xA8me");
    EXPECT_EQ(LegacyTagTextToUtf8(GbkTitles.front().Legacy), GbkTitles.front().Legacy)
        << "valid UTF-8 is kept unless the code page is a CJK one";
}

// Genuine UTF-8 stays as it is whatever the code page: Latin with accents,
// Cyrillic and Greek words, CJK text (three-byte sequences).
TEST(LegacyTagText, Utf8StaysUnderChineseAndWesternCodePages) {
    // The Cyrillic words are the hard cases under GB18030: the bytes of мама, D0 BC D0 B0 twice,
    // also form GBK pairs, just as the short titles above do, so two-byte sequences alone must not
    // trigger a conversion.
    const std::vector<std::string> texts = {
        "Caf\xC3\xA9",                                      // Café
        "\xC3\xA9t\xC3\xA9",                                // été
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", // Привет
        "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0",                 // мама
        "\xCE\xB1\xCE\xB3\xCE\xAC\xCF\x80\xCE\xB7",         // αγάπη
        "\xE8\xBF\x9C\xE5\xA4\x9C",                         // 远夜
        "plain ASCII",
    };
    for (const char* codePage : {"GB18030", "CP1252"}) {
        CodePageGuard guard(codePage);
        for (const std::string& text : texts)
            EXPECT_EQ(LegacyTagTextToUtf8(text), text) << codePage;
    }
}
