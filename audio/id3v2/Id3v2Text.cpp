/*
 * Turns the bytes of ID3v2 frames into UTF-8 text and numbers. The Take functions consume the
 * front of the caller's view, so fields must be taken in the order they are stored. DecodeText
 * then converts a piece by its encoding byte. It shares IsTwoByteEncoding with TakeTerminated, so
 * both agree on the width of a character unit, even for unknown encoding values.
 */
#include "audio/id3v2/Id3v2Text.h"

#include "audio/TagText.h"
#include "platform/LegacyText.h"

namespace id3v2 {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Expects no surrogates, which DecodeUtf16 replaces beforehand. For example, U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](size_t i) -> char32_t {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    size_t i = 0;
    if (bytes.size() >= 2) {
        const char32_t mark = unitAt(0);
        if (mark == 0xFEFF || mark == 0xFFFE) {
            // Reading FEFF means the assumed order was right, FFFE that it must flip. unitAt
            // captures bigEndian by reference, so later units follow the new order.
            bigEndian = bigEndian == (mark == 0xFEFF);
            i = 2;
        }
    }
    std::string out;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below skips the
            // low half.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    // A lone last byte is half a unit: like every reader that takes whole
    // units, this one drops it rather than mark the text as damaged.
    return out;
}

} // namespace

bool IsTwoByteEncoding(uint8_t encoding) {
    return encoding != static_cast<uint8_t>(TTextEncoding::Latin1) &&
           encoding != static_cast<uint8_t>(TTextEncoding::Utf8);
}

std::string DecodeText(std::string_view bytes, uint8_t encoding) {
    std::string text;
    if (IsTwoByteEncoding(encoding))
        text = DecodeUtf16(bytes, encoding == static_cast<uint8_t>(TTextEncoding::Utf16BigEndian));
    else if (encoding == static_cast<uint8_t>(TTextEncoding::Utf8))
        text = Utf8WithReplacements(bytes); // declared UTF-8: never read in the legacy code page
    else if (encoding == static_cast<uint8_t>(TTextEncoding::Latin1))
        text = platform::LegacyTagTextToUtf8(bytes);
    else
        text = platform::LegacyToUtf8(bytes);
    // Done after decoding, when a zero UTF-16 unit has become a single NUL.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::string_view TakeTerminated(std::string_view& rest, uint8_t encoding) {
    const size_t step = IsTwoByteEncoding(encoding) ? 2 : 1;
    const auto isTerminator = [&](size_t at) {
        return rest[at] == '\0' && (step == 1 || rest[at + 1] == '\0');
    };
    size_t end = 0;
    // Moves by whole units, so in 41 00 00 42 the two middle zeros belong to different units and
    // end nothing.
    while (end + step <= rest.size() && !isTerminator(end))
        end += step;
    if (end + step > rest.size()) {
        const std::string_view all = rest;
        rest = {};
        return all;
    }
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end + step);
    return text;
}

uint8_t TakeByte(std::string_view& rest) {
    if (rest.empty())
        return 0;
    const auto byte = static_cast<uint8_t>(rest.front());
    rest.remove_prefix(1);
    return byte;
}

uint32_t TakeBigEndian32(std::string_view& rest) {
    uint32_t value = 0;
    // Bytes 01 02 alone give 0x01020000, because TakeByte supplies zeros at the end.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | TakeByte(rest);
    return value;
}

uint32_t BigEndian(std::string_view bytes) {
    uint32_t value = 0;
    // Unlike TakeBigEndian32, a short input is not padded: 01 02 gives 0x0102.
    for (const char byte : bytes.substr(0, 4))
        value = value << 8 | static_cast<uint8_t>(byte);
    return value;
}

uint32_t SynchsafeSize(const uint8_t* bytes) {
    // Needs four readable bytes; 00 00 02 01 gives 2 * 128 + 1 = 257.
    return static_cast<uint32_t>(bytes[0]) << 21 | static_cast<uint32_t>(bytes[1]) << 14 |
           static_cast<uint32_t>(bytes[2]) << 7 | bytes[3];
}

} // namespace id3v2
