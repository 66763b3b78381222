#pragma once

#include <array>
#include <string>
#include <string_view>

namespace id3v2 {

struct TLanguageRow {
    const char* Code;
    const char* Name;
};

inline constexpr size_t LanguageRowCount = 427;

// Three-letter codes with their English names, in ascending code order; the
// table lives in the generated LanguageTable.cpp.
extern const std::array<TLanguageRow, LanguageRowCount> LanguageRows;

// The English name of a language code (any case); empty for an unknown code.
// A code listed twice gives its first row's name.
std::string LanguageName(std::string_view code);

} // namespace id3v2
