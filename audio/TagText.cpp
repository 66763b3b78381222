#include "audio/TagText.h"

#include "platform/LegacyText.h"
#include "platform/TextParsing.h"

std::string_view CutAtNul(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

std::string_view TrimTagText(std::string_view bytes) {
    return platform::TrimBlanksAndControls(bytes);
}

std::string LegacyTagField(std::string_view field) {
    return platform::LegacyTagTextToUtf8(TrimTagText(CutAtNul(field)));
}

int32_t NumberOrZero(std::string_view text) {
    return platform::ParseInt32(TrimTagText(text)).value_or(0);
}
