/*
 * Finds a language's English name by a linear search for the lowered code. Table codes are
 * compared as stored, so they must be lower case.
 */
#include "audio/id3v2/LanguageNames.h"

#include "platform/TextParsing.h"

#include <algorithm>

namespace id3v2 {

std::string LanguageName(std::string_view code) {
    const std::string lower = platform::LowerCaseAscii(code);
    const auto row = std::find_if(LanguageRows.begin(), LanguageRows.end(),
                                  [&](const TLanguageRow& r) { return lower == r.Code; });
    return row == LanguageRows.end() ? std::string() : std::string(row->Name);
}

} // namespace id3v2
