#include "audio/id3v2/LanguageNames.h"

#include <algorithm>

namespace id3v2 {

std::string LanguageName(std::string_view code) {
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const auto row = std::find_if(LanguageRows.begin(), LanguageRows.end(),
                                  [&](const TLanguageRow& r) { return lower == r.Code; });
    return row == LanguageRows.end() ? std::string() : std::string(row->Name);
}

} // namespace id3v2
