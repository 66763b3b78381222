#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small rules shared by the tag readers for the fixed-width and length-prefixed
// texts they find in files.

// The bytes before the first NUL (all of them when there is none).
std::string_view CutAtNul(std::string_view bytes);

// Without blanks and control characters (every byte up to 0x20) at both ends.
std::string_view TrimTagText(std::string_view bytes);

// The decimal number a trimmed text holds (a sign allowed); 0 when it holds none.
int32_t NumberOrZero(std::string_view text);

// The UTF-8 sequence at the start of a non-empty text: its length when it is
// well formed; otherwise the bytes that one U+FFFD stands for (the longest
// start of a well-formed sequence, at least one byte), so the byte after a
// broken sequence is read for itself.
struct TUtf8Sequence {
    size_t Length;
    bool WellFormed;
};
TUtf8Sequence FirstUtf8Sequence(std::string_view text);

// Text declared UTF-8 with each broken sequence replaced by U+FFFD.
std::string Utf8WithReplacements(std::string_view bytes);

// A fixed-width legacy text field: cut at its first NUL, trimmed, then read as
// legacy text (kept when valid UTF-8, else converted from the legacy code page).
std::string LegacyTagField(std::string_view field);
