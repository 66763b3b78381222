#include "platform/LegacyText.h"

#include "platform/DebugLog.h"
#include "platform/TextParsing.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <iconv.h>

namespace platform {

namespace {

constexpr const char* kSortCodePage = "GB18030";
constexpr const char* kWesternCodePage = "CP1252";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// Length of the valid UTF-8 sequence at the start of s, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The code point of the valid UTF-8 sequence of the given length at the start of s.
uint32_t CodePointOf(std::string_view s, size_t length) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (length == 1)
        return lead;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return code;
}

// Calls take(code point) for each character of valid UTF-8 text.
template <typename Take> void ForEachCodePoint(std::string_view text, Take take) {
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        take(CodePointOf(text, length), length);
        text.remove_prefix(length);
    }
}

bool IsCjkCodePage(const std::string& codePage) {
    // Asked once per tag text: remember the last answer.
    thread_local std::string checked;
    thread_local bool cjk = false;
    if (codePage == checked)
        return cjk;
    checked = codePage;
    std::string name;
    for (char c : codePage)
        name.push_back(UpperAscii(c));
    cjk = false;
    for (const char* prefix :
         {"GB", "BIG5", "CP936", "CP950", "CP949", "CP932", "SHIFT_JIS", "SJIS", "EUC-CN", "EUC-TW", "EUC-KR",
          "EUC-JP", "EUCCN", "EUCTW", "EUCKR", "EUCJP", "UHC", "JOHAB"})
        cjk = cjk || name.starts_with(prefix);
    return cjk;
}

bool IsCjkCharacter(uint32_t code) {
    return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) ||
           (code >= 0x20000 && code <= 0x2FFFF);
}

// The letters of the alphabets whose words are written with two-byte UTF-8.
enum class Alphabet { None, Latin, Greek, Cyrillic, Hebrew, Arabic };

Alphabet AlphabetOf(uint32_t code) {
    if (code >= 0xC0 && code <= 0x17F && code != 0xD7 && code != 0xF7)
        return Alphabet::Latin;
    if (code >= 0x386 && code <= 0x3CE && code != 0x3A2)
        return Alphabet::Greek;
    if (code >= 0x400 && code <= 0x45F)
        return Alphabet::Cyrillic;
    if (code >= 0x5D0 && code <= 0x5EA)
        return Alphabet::Hebrew;
    if (code >= 0x620 && code <= 0x64A)
        return Alphabet::Arabic;
    return Alphabet::None;
}

// True when valid UTF-8 text reads as writing in one alphabet: accented
// letters beside ASCII letters, or at least four letters of another
// alphabet. Two or three such letters alone are what CJK legacy text looks
// like when it happens to be valid UTF-8.
bool ReadsAsOneAlphabet(std::string_view utf8) {
    constexpr int MinLettersAlone = 4;
    Alphabet alphabet = Alphabet::None;
    int letters = 0;
    bool asciiLetters = false;
    bool mixed = false;
    ForEachCodePoint(utf8, [&](uint32_t code, size_t) {
        if (code < 0x80) {
            asciiLetters = asciiLetters || (code | 0x20) - 'a' < 26;
            return;
        }
        const Alphabet of = AlphabetOf(code);
        mixed = mixed || of == Alphabet::None || (alphabet != Alphabet::None && of != alphabet);
        alphabet = of;
        ++letters;
    });
    if (mixed || alphabet == Alphabet::None)
        return false;
    return alphabet == Alphabet::Latin ? asciiLetters : letters >= MinLettersAlone;
}

bool HasOnlyShortSequences(std::string_view utf8) {
    bool shortOnly = true;
    bool multiByte = false;
    ForEachCodePoint(utf8, [&](uint32_t, size_t length) {
        shortOnly = shortOnly && length <= 2;
        multiByte = multiByte || length == 2;
    });
    return shortOnly && multiByte;
}

// One conversion descriptor per thread and direction; iconv_t is not shareable.
class Converter {
public:
    Converter(std::string from, std::string to) : FFrom(std::move(from)), FTo(std::move(to)) {
        FHandle = iconv_open(FTo.c_str(), FFrom.c_str());
    }
    ~Converter() {
        if (Valid())
            iconv_close(FHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    bool Is(const std::string& from, const std::string& to) const { return FFrom == from && FTo == to; }

    // Converts input; a byte that cannot be converted is replaced by
    // `replacement` and skipped.
    std::string Convert(std::string_view input, std::string_view replacement) {
        std::string out;
        out.reserve(input.size() * 2);
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
            // Taken before append, whose allocation may leave errno changed.
            const int error = result == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, outPtr);
            if (result != static_cast<size_t>(-1) || error == E2BIG)
                continue;
            // EILSEQ or EINVAL: one byte cannot start a character here. What the
            // converter holds back comes before it, and a reset would drop it.
            Flush(out);
            out.append(replacement);
            ++in;
            --inLeft;
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
        Flush(out);
        return out;
    }

private:
    // Some converters (glibc's CP1255 and CP1258) hold the last character back
    // in case a combining mark follows; this writes it out.
    void Flush(std::string& out) {
        char buffer[64];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        iconv(FHandle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, outPtr);
    }

    std::string FFrom;
    std::string FTo;
    iconv_t FHandle;
};

Converter& ThreadConverter(int slot, const std::string& from, const std::string& to) {
    thread_local std::unique_ptr<Converter> converters[3];
    auto& converter = converters[slot];
    if (!converter || !converter->Is(from, to))
        converter = std::make_unique<Converter>(from, to);
    return *converter;
}

enum Slot { kToUtf8 = 0, kFromUtf8 = 1, kToSort = 2 };

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t length = Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string CodePageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view modifier =
        locale.find('@') == std::string_view::npos ? std::string_view{} : locale.substr(locale.find('@') + 1);
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    const size_t underscore = locale.find('_');
    const std::string_view language = locale.substr(0, underscore);
    const std::string_view territory =
        underscore == std::string_view::npos ? std::string_view{} : locale.substr(underscore + 1);
    struct Row {
        std::string_view Language;
        std::string_view Territory; // empty: any
        std::string_view Modifier;  // empty: any
        const char* CodePage;
    };
    // The Windows ANSI code page of each language; the first matching row wins.
    static constexpr Row Rows[] = {{"zh", "CN", "", "GB18030"},
                                   {"zh", "SG", "", "GB18030"},
                                   {"zh", "TW", "", "BIG5"},
                                   {"zh", "HK", "", "BIG5"},
                                   {"ja", "", "", "CP932"},
                                   {"ko", "", "", "CP949"},
                                   {"sr", "", "latin", "CP1250"},
                                   // Cyrillic
                                   {"ru", "", "", "CP1251"},
                                   {"uk", "", "", "CP1251"},
                                   {"be", "", "", "CP1251"},
                                   {"bg", "", "", "CP1251"},
                                   {"mk", "", "", "CP1251"},
                                   {"sr", "", "", "CP1251"},
                                   {"kk", "", "", "CP1251"},
                                   {"ky", "", "", "CP1251"},
                                   {"mn", "", "", "CP1251"},
                                   {"tt", "", "", "CP1251"},
                                   {"ba", "", "", "CP1251"},
                                   {"tg", "", "", "CP1251"},
                                   {"el", "", "", "CP1253"},
                                   {"tr", "", "", "CP1254"},
                                   {"az", "", "", "CP1254"},
                                   {"he", "", "", "CP1255"},
                                   {"iw", "", "", "CP1255"},
                                   {"ar", "", "", "CP1256"},
                                   {"fa", "", "", "CP1256"},
                                   {"ur", "", "", "CP1256"},
                                   {"vi", "", "", "CP1258"},
                                   {"th", "", "", "CP874"},
                                   // Baltic
                                   {"lt", "", "", "CP1257"},
                                   {"lv", "", "", "CP1257"},
                                   {"et", "", "", "CP1257"},
                                   // Central European
                                   {"pl", "", "", "CP1250"},
                                   {"cs", "", "", "CP1250"},
                                   {"sk", "", "", "CP1250"},
                                   {"hu", "", "", "CP1250"},
                                   {"sl", "", "", "CP1250"},
                                   {"hr", "", "", "CP1250"},
                                   {"bs", "", "", "CP1250"},
                                   {"ro", "", "", "CP1250"},
                                   {"sq", "", "", "CP1250"}};
    for (const Row& row : Rows) {
        if (row.Language == language && (row.Territory.empty() || row.Territory == territory) &&
            (row.Modifier.empty() || row.Modifier == modifier))
            return row.CodePage;
    }
    return kWesternCodePage;
}

namespace {

// The locale that decides character classes, by POSIX precedence.
std::string_view CharacterLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

bool IsKnownCodePage(const std::string& name) {
    // Opening a converter costs more than a short conversion: remember the last answer.
    thread_local std::string checked;
    thread_local bool known = false;
    if (name != checked) {
        const iconv_t probe = iconv_open("UTF-8", name.c_str());
        known = probe != reinterpret_cast<iconv_t>(-1);
        if (known)
            iconv_close(probe);
        checked = name;
        if (!known)
            DebugLog("unknown code page \"" + name + "\", using the locale's");
    }
    return known;
}

} // namespace

// Tag texts ask once per text: the answer is worked out again only when the
// settings it comes from change.
std::string LegacyCodePage() {
    const char* named = std::getenv("CORVANE_CODEPAGE");
    const std::string_view setting = named != nullptr ? named : "";
    const std::string_view locale = CharacterLocale();
    thread_local std::string lastSetting;
    thread_local std::string lastLocale;
    thread_local std::string codePage;
    if (codePage.empty() || setting != lastSetting || locale != lastLocale) {
        lastSetting = setting;
        lastLocale = locale;
        codePage = !setting.empty() && IsKnownCodePage(lastSetting) ? lastSetting : CodePageOfLocale(locale);
    }
    return codePage;
}

std::string LegacyToUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    auto& converter = ThreadConverter(kToUtf8, LegacyCodePage(), "UTF-8");
    return converter.Convert(bytes, kReplacement);
}

std::string LegacyTagTextToUtf8(std::string_view bytes) {
    if (!IsValidUtf8(bytes))
        return LegacyToUtf8(bytes);
    // The text itself decides most cases (plain ASCII among them), before the
    // code page is looked up in the environment.
    if (!HasOnlyShortSequences(bytes) || ReadsAsOneAlphabet(bytes))
        return std::string(bytes);
    const std::string codePage = LegacyCodePage();
    if (!IsCjkCodePage(codePage))
        return std::string(bytes);
    auto& converter = ThreadConverter(kToUtf8, codePage, "UTF-8");
    const std::string converted = converter.Convert(bytes, kReplacement);
    bool allCjk = true;
    ForEachCodePoint(
        converted, [&](uint32_t code, size_t) { allCjk = allCjk && (code < 0x80 || IsCjkCharacter(code)); });
    return allCjk ? converted : std::string(bytes);
}

std::string Utf8ToLegacy(std::string_view utf8) {
    auto& converter = ThreadConverter(kFromUtf8, "UTF-8", LegacyCodePage() + "//TRANSLIT");
    return converter.Convert(utf8, "?");
}

std::string SortKey(std::string_view name) {
    std::string key;
    key.reserve(name.size() + name.size() / 2);
    auto& converter = ThreadConverter(kToSort, "UTF-8", kSortCodePage);
    std::string run; // valid UTF-8 waiting for conversion
    const auto flushRun = [&] {
        if (!run.empty()) {
            key += converter.Convert(run, "?");
            run.clear();
        }
    };
    while (!name.empty()) {
        const size_t length = Utf8SequenceLength(name);
        if (length == 0) {
            flushRun();
            key.push_back(name.front());
            name.remove_prefix(1);
            continue;
        }
        if (length == 1) {
            flushRun();
            key.push_back(UpperAscii(name.front()));
        } else {
            run.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    flushRun();
    return key;
}

int CompareSortKeys(std::string_view a, std::string_view b) {
    const int c = a.compare(b); // char_traits<char>::compare is unsigned-byte order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Gb2312BytesOfFirstChar(std::string_view text) {
    if (text.empty())
        return {};
    const size_t length = Utf8SequenceLength(text);
    if (length == 0 || !IsValidUtf8(text))
        return std::string(text.substr(0, 2));
    if (length == 1)
        return std::string(text.substr(0, 1));
    auto& converter = ThreadConverter(kToSort, "UTF-8", kSortCodePage);
    return converter.Convert(text.substr(0, length), "?");
}

} // namespace platform
