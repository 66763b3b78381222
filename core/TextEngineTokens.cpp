#include "core/TextEngineTokens.h"

#include "core/CvnUtils.h"

#include <algorithm>
#include <array>

namespace text_tokens {

namespace {

// What follows a field: the end of the text or one of the two joints.
enum Joint : uint8_t { EndOfText = 0, FieldJoint = 1, ListKeyJoint = 2 };
const std::string_view ListKeyJointText = "||||";

// How a field is held; the kind and the joint after it share one tag byte.
enum Kind : uint8_t {
    Empty = 0,
    Inline = 1,    // length, then the bytes
    Pooled = 2,    // number in the pool
    IdKey = 3,     // eight digits
    NegativeId = 4, // "-" and eight digits
    Decimal = 5,   // digits without a leading zero
};
// Texts shorter than this are cheaper inline than in the pool.
constexpr size_t ShortestPooled = 4;
constexpr size_t IdDigits = 8;
constexpr size_t MostDecimalDigits = 9;

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !text.empty();
}

uint32_t DigitsValue(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<uint32_t>(c - '0');
    return value;
}

void AppendDigits(std::string& text, uint32_t value, size_t width) {
    std::array<char, 16> digits{};
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (; count < width; ++count)
        digits[count] = '0';
    // Appended at once: a character at a time is the cost of every number read back.
    std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count));
    text.append(digits.data(), count);
}

void PackField(std::string_view field, Joint joint, TStringPool& pool, std::string& packed) {
    const auto tag = [&](Kind kind) { packed += static_cast<char>(kind << 2 | joint); };
    if (field.empty()) {
        tag(Empty);
    } else if (field.size() == IdDigits && AllDigits(field)) {
        tag(IdKey);
        AppendLength(packed, DigitsValue(field));
    } else if (field.size() == IdDigits + 1 && field[0] == '-' && AllDigits(field.substr(1))) {
        tag(NegativeId);
        AppendLength(packed, DigitsValue(field.substr(1)));
    } else if (field.size() <= MostDecimalDigits && AllDigits(field) && (field[0] != '0' || field.size() == 1)) {
        tag(Decimal);
        AppendLength(packed, DigitsValue(field));
    } else if (field.size() < ShortestPooled) {
        tag(Inline);
        AppendLength(packed, field.size());
        packed += field;
    } else {
        tag(Pooled);
        AppendLength(packed, pool.Intern(field));
    }
}

// The joint that starts at text[at], if any.
Joint JointAt(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(FieldSeparator))
        return FieldJoint;
    if (rest.starts_with(ListKeyJointText))
        return ListKeyJoint;
    return EndOfText;
}

} // namespace

void AppendLength(std::string& out, size_t length) {
    while (length >= 0x80) {
        out += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    out += static_cast<char>(length);
}

size_t ReadLength(std::string_view bytes, size_t& at) {
    size_t length = 0;
    for (int shift = 0; at < bytes.size(); shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes[at++]);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return length;
}

void Pack(std::string_view text, TStringPool& pool, std::string& packed) {
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != FieldSeparator[0] && c != ListKeyJointText[0])
            continue;
        const Joint joint = JointAt(text, at);
        if (joint == EndOfText)
            continue;
        PackField(text.substr(start, at - start), joint, pool, packed);
        at += FieldSeparator.size() - 1;
        start = at + 1;
    }
    PackField(text.substr(start), EndOfText, pool, packed);
}

size_t Unpack(std::string_view packed, const TStringPool& pool, std::string& text) {
    size_t at = 0;
    while (at < packed.size()) {
        const auto tag = static_cast<uint8_t>(packed[at++]);
        switch (static_cast<Kind>(tag >> 2)) {
        case Empty:
            break;
        case Inline: {
            const size_t length = ReadLength(packed, at);
            text += packed.substr(at, length);
            at += length;
            break;
        }
        case Pooled:
            text += pool.View(static_cast<uint32_t>(ReadLength(packed, at)));
            break;
        case IdKey:
            AppendDigits(text, static_cast<uint32_t>(ReadLength(packed, at)), IdDigits);
            break;
        case NegativeId:
            text += '-';
            AppendDigits(text, static_cast<uint32_t>(ReadLength(packed, at)), IdDigits);
            break;
        case Decimal:
            AppendDigits(text, static_cast<uint32_t>(ReadLength(packed, at)), 1);
            break;
        }
        switch (static_cast<Joint>(tag & 3)) {
        case FieldJoint:
            text += FieldSeparator;
            break;
        case ListKeyJoint:
            text += ListKeyJointText;
            break;
        default:
            return at;
        }
    }
    return at;
}

} // namespace text_tokens
