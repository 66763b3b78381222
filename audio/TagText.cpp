/*
 * Cuts, trims and converts raw tag bytes, and repairs text that is declared UTF-8. LegacyTagField
 * chains the cut, the trim and the legacy conversion. Utf8WithReplacements instead walks its input
 * with FirstUtf8Sequence, which judges one sequence at a time.
 */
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
    // The cut comes first, so blanks just before the NUL are trimmed too: "Abc ", NUL, "xyz" gives
    // "Abc".
    return platform::LegacyTagTextToUtf8(TrimTagText(CutAtNul(field)));
}

int32_t NumberOrZero(std::string_view text) {
    return platform::ParseInt32(TrimTagText(text)).value_or(0);
}

TUtf8Sequence FirstUtf8Sequence(std::string_view text) {
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byteAt(0);
    if (lead < 0x80)
        return {1, true};
    // The range of the second byte depends on the lead (no overlong forms, no
    // surrogates, nothing past U+10FFFF); later ones are 80..BF.
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 is overlong and ED A0 80 a surrogate, so both fail at their second byte with
        // {1, false}.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return {1, false};
    }
    for (size_t i = 1; i < length; ++i) {
        // E2 82 41 gives {2, false}, which leaves 41 to be read as a letter.
        if (i >= text.size() || byteAt(i) < low || byteAt(i) > high)
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    return {length, true};
}

std::string Utf8WithReplacements(std::string_view bytes) {
    constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string text;
    text.reserve(bytes.size());
    // Well-formed runs are copied whole: a text is mostly well-formed.
    size_t wellFormed = 0;
    while (wellFormed < bytes.size()) {
        const TUtf8Sequence sequence = FirstUtf8Sequence(bytes.substr(wellFormed));
        if (sequence.WellFormed) {
            wellFormed += sequence.Length;
            continue;
        }
        text.append(bytes.substr(0, wellFormed)).append(Replacement);
        // A broken sequence is at least one byte long, so the loop always advances.
        bytes.remove_prefix(wellFormed + sequence.Length);
        wellFormed = 0;
    }
    return text.append(bytes);
}
