#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// text without the blanks, tabs and carriage returns around it.
std::string_view TrimBlanks(std::string_view text);

// text without the blanks and control characters (every byte up to 0x20) around it.
std::string_view TrimBlanksAndControls(std::string_view text);

// Letter case is folded for a..z only and every other byte is kept as it is, so
// UTF-8 and legacy-encoded names stay intact whatever the process locale is.
char UpperAscii(char c);
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The lines of text without their ends (LF, with any CRs before it); a last
// line end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// How many lines SplitLines finds, for readers that size their storage once.
size_t CountLines(std::string_view text);

// Gives visit each line of text as SplitLines splits it, without collecting them.
template <typename Visit> void ForEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Every CR before the end belongs to it: a line file's writer ends
        // lines with LF alone, so a CR kept here would be lost at the next
        // load, and the line would not read back as it was saved.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// value in decimal with a leading zero below 10 ("07", "12"), as clock times and versions show it.
std::string TwoDigits(int value);

// A decimal 32-bit integer with an optional sign and nothing else around it;
// none for empty text, other characters or a value out of range.
std::optional<int32_t> ParseInt32(std::string_view text);

} // namespace platform
