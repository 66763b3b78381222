#include "audio/TagText.h"

#include "platform/LegacyText.h"

#include <charconv>

std::string_view CutAtNul(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

std::string_view TrimTagText(std::string_view bytes) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!bytes.empty() && isBlank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && isBlank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

std::string LegacyTagField(std::string_view field) {
    return platform::LegacyToUtf8(TrimTagText(CutAtNul(field)));
}

int32_t NumberOrZero(std::string_view text) {
    text = TrimTagText(text);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}
