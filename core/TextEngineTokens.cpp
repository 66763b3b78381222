#include "core/TextEngineTokens.h"

#include "core/CvnUtils.h"

#include <algorithm>
#include <cstring>

namespace text_tokens {

namespace {

const std::string_view ListKeyJointText = "||||";

// Texts shorter than this are cheaper inline than in the pool.
constexpr size_t ShortestPooled = 4;
constexpr size_t IdDigits = 8;
constexpr size_t MostDecimalDigits = 9;

// The form and the joint after a token share one tag byte.
char Tag(Form form, Joint joint) {
    return static_cast<char>(static_cast<uint8_t>(form) << 2 | static_cast<uint8_t>(joint));
}

// Writes value's digits, at least width of them, at out; how many.
size_t WriteDigits(uint32_t value, size_t width, char* out) {
    std::array<char, 16> digits{};
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (; count < width; ++count)
        digits[count] = '0';
    std::reverse_copy(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count), out);
    return count;
}

// Up to a tag and a five-byte length.
using Head = std::array<char, 6>;

// How a token of these bytes is held, when not as a text, and its value.
std::optional<Form> NumberForm(std::string_view token, uint32_t& value) {
    const bool negative = token.size() == IdDigits + 1 && token[0] == '-';
    const std::string_view digits = negative ? token.substr(1) : token;
    if (digits.empty() || digits.size() > MostDecimalDigits)
        return std::nullopt;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (digits.size() == IdDigits)
        return negative ? Form::NegativeId : Form::IdKey;
    if (negative || (digits[0] == '0' && digits.size() > 1))
        return std::nullopt;
    return Form::Decimal;
}

// Writes one token at out; the bytes written. A text long enough for the
// pool gets its number from intern(token).
template <typename Intern> size_t PackToken(std::string_view token, Joint joint, char* out, Intern intern) {
    uint32_t value = 0;
    Form form = Form::Pooled;
    if (token.empty())
        form = Form::Empty;
    else if (const auto number = NumberForm(token, value))
        form = *number;
    else if (token.size() < ShortestPooled)
        form = Form::Inline;
    out[0] = Tag(form, joint);
    switch (form) {
    case Form::Empty:
        return 1;
    case Form::Inline: {
        const size_t length = 1 + PutLength(out + 1, token.size());
        std::memcpy(out + length, token.data(), token.size());
        return length + token.size();
    }
    case Form::Pooled:
        return 1 + PutLength(out + 1, intern(token));
    default:
        return 1 + PutLength(out + 1, value);
    }
}

// Where the next byte that may start a joint ('{' or '|') lies at or after
// from; the text's size when there is none. Eight bytes at a time, as most
// of a record is text between joints.
size_t NextJointByte(std::string_view text, size_t from) {
    constexpr uint64_t Ones = 0x0101010101010101ULL;
    constexpr uint64_t Highs = 0x8080808080808080ULL;
    const auto hasByte = [](uint64_t word, char c) {
        const uint64_t x = word ^ (Ones * static_cast<uint8_t>(c));
        return (x - Ones) & ~x & Highs;
    };
    size_t at = from;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        if (hasByte(word, FieldSeparator[0]) || hasByte(word, ListKeyJointText[0]))
            break;
    }
    for (; at < text.size(); ++at) {
        if (text[at] == FieldSeparator[0] || text[at] == ListKeyJointText[0])
            return at;
    }
    return at;
}

// The joint that starts at text[at], if any.
Joint JointAt(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(FieldSeparator))
        return Joint::Field;
    if (rest.starts_with(ListKeyJointText))
        return Joint::ListKey;
    return Joint::EndOfText;
}

// Calls take(token, index, joint) for each token of text, in order.
template <typename Take> void ForEachToken(std::string_view text, Take take) {
    size_t start = 0;
    size_t index = 0;
    for (size_t at = NextJointByte(text, 0); at < text.size(); at = NextJointByte(text, at + 1)) {
        const Joint joint = JointAt(text, at);
        if (joint == Joint::EndOfText)
            continue;
        take(text.substr(start, at - start), index++, joint);
        at += FieldSeparator.size() - 1;
        start = at + 1;
    }
    take(text.substr(start), index, Joint::EndOfText);
}

} // namespace

size_t PutLength(char* out, size_t length) {
    size_t count = 0;
    while (length >= 0x80) {
        out[count++] = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    out[count++] = static_cast<char>(length);
    return count;
}

void AppendLength(std::string& out, size_t length) {
    Head bytes{};
    out.append(bytes.data(), PutLength(bytes.data(), length));
}

LastToken ReadLastToken(std::string_view packed) {
    LastToken last;
    size_t at = 0;
    Token token;
    while (true) {
        const size_t start = at;
        const Joint before = token.After;
        if (!ReadToken(packed, at, token))
            break;
        last = {token, start, before};
    }
    return last;
}

std::string_view TokenText(const Token& token, const TStringPool& pool, TokenDigits& digits) {
    switch (token.HeldAs) {
    case Form::Empty:
        return {};
    case Form::Inline:
        return token.Bytes;
    case Form::Pooled:
        return pool.View(token.Number);
    case Form::IdKey:
        return {digits.data(), WriteDigits(token.Number, IdDigits, digits.data())};
    case Form::NegativeId:
        digits[0] = '-';
        return {digits.data(), 1 + WriteDigits(token.Number, IdDigits, digits.data() + 1)};
    case Form::Decimal:
        return {digits.data(), WriteDigits(token.Number, 1, digits.data())};
    }
    return {};
}

std::string_view JointText(Joint joint) {
    switch (joint) {
    case Joint::Field:
        return FieldSeparator;
    case Joint::ListKey:
        return ListKeyJointText;
    case Joint::EndOfText:
        break;
    }
    return {};
}

namespace {

// Packs text at the end of packed, written in place: no token takes more
// than two bytes beyond its text (a tag, and a number of at most five bytes
// where the text has four or more), and the joints between tokens take four
// bytes of text and none packed.
template <typename Intern> void PackInPlace(std::string_view text, std::string& packed, Intern intern) {
    constexpr size_t MostBytesBeyondText = 2;
    const size_t start = packed.size();
    packed.resize(start + text.size() + MostBytesBeyondText);
    char* out = packed.data() + start;
    size_t written = 0;
    ForEachToken(text, [&](std::string_view token, size_t index, Joint joint) {
        written += PackToken(token, joint, out + written,
                             [&](std::string_view pooled) { return intern(pooled, index); });
    });
    packed.resize(start + written);
}

} // namespace

void Pack(std::string_view text, TStringPool& pool, std::string& packed) {
    PackInPlace(text, packed, [&](std::string_view pooled, size_t /*index*/) { return pool.Intern(pooled); });
}

void TPacker::Pack(std::string_view text, std::string& packed) {
    PackInPlace(text, packed, [&](std::string_view pooled, size_t index) {
        if (index >= RememberedTokens)
            return FPool.Intern(pooled);
        Pooled& last = FLast[index];
        if (last.Text != pooled) {
            last.Text.assign(pooled);
            last.Number = FPool.Intern(pooled);
        }
        return last.Number;
    });
}

size_t Unpack(std::string_view packed, const TStringPool& pool, std::string& text) {
    size_t at = 0;
    Token token;
    TokenDigits digits;
    while (ReadToken(packed, at, token)) {
        text += TokenText(token, pool, digits);
        text += JointText(token.After);
        if (token.After == Joint::EndOfText)
            return at;
    }
    return at;
}

size_t UnpackedSize(std::string_view packed, const TStringPool& pool) {
    size_t at = 0;
    size_t size = 0;
    Token token;
    TokenDigits digits;
    while (ReadToken(packed, at, token)) {
        size += TokenText(token, pool, digits).size() + JointText(token.After).size();
        if (token.After == Joint::EndOfText)
            break;
    }
    return size;
}

std::string_view TPackedFields::Text() {
    if (Whole() && FFirst.HeldAs == Form::Pooled)
        return FPool.View(FFirst.Number);
    if (Whole() && FFirst.HeldAs == Form::Inline)
        return FFirst.Bytes;
    FText.clear();
    size_t at = FStart;
    Token token;
    TokenDigits digits;
    while (at < FEnd && ReadToken(FPacked, at, token)) {
        FText += TokenText(token, FPool, digits);
        if (token.After == Joint::ListKey)
            FText += ListKeyJointText;
    }
    return FText;
}

} // namespace text_tokens
