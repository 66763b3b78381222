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

// value in decimal with a leading zero below 10 ("07", "12"), as clock times and versions show it.
std::string TwoDigits(int value);

// A decimal 32-bit integer with an optional sign and nothing else around it;
// none for empty text, other characters or a value out of range.
std::optional<int32_t> ParseInt32(std::string_view text);

} // namespace platform
