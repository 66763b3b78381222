/*
 * Trims, folds case, splits lines and converts numbers without consulting the locale. The trimming
 * functions and SplitLines return views into the caller's bytes, so that text must outlive the
 * results. SplitLines reserves with CountLines and fills through ForEachLine, so both must keep
 * the same idea of a line.
 */
#include "platform/TextParsing.h"

#include <algorithm>
#include <charconv>

namespace platform {

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = text.find_first_not_of(kBlanks);
    // Text of blanks only must leave here: substr throws when its start is npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimBlanksAndControls(std::string_view text) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // be trimmed as blanks.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Passing both ends makes texts of different length unequal instead of reading past the
    // shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

size_t CountLines(std::string_view text) {
    if (text.empty())
        return 0;
    // Starts at one for the line no LF has to announce; an LF adds a line only when text follows
    // it. "a\nb\n" gives 2: the LF at 1 counts, the one at 3 is last and does not.
    size_t count = 1;
    // memchr per line, not a test per byte.
    for (size_t end = text.find('\n'); end != std::string_view::npos && end + 1 < text.size();
         end = text.find('\n', end + 1))
        ++count;
    return count;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(CountLines(text));
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    // from_chars takes "-" but not "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would accept the minus itself, so "+-5" would otherwise parse as -5.
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // An overflow such as "2147483648" sets error; trailing characters, as in "12x", leave stop
    // short of end.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace platform
