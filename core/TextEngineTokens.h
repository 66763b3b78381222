#pragma once

#include "core/StringPool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The packed form in which a store holds its keys and values in memory. A
// record text is cut into tokens at the field separator and at "||||" (the
// joints of the library's list keys); a token that is an id or a plain
// number is held as its value, a longer text as its number in a string pool
// shared by the stores of one library, so that a name that several stores
// and records carry costs its bytes once. Unpacking gives back the very bytes
// that were packed, and a text packed into one pool always packs to the same
// bytes.
namespace text_tokens {

// What follows a token: the end of the text or one of the two joints.
enum class Joint : uint8_t { EndOfText = 0, Field = 1, ListKey = 2 };

// How a token is held.
enum class Form : uint8_t {
    Empty = 0,
    Inline = 1,     // length, then the bytes
    Pooled = 2,     // number in the pool
    IdKey = 3,      // eight digits
    NegativeId = 4, // "-" and eight digits
    Decimal = 5,    // digits without a leading zero, nine at most
};

struct Token {
    Form HeldAs = Form::Empty;
    Joint After = Joint::EndOfText;
    // The value of a number, or the number of a pooled text.
    uint32_t Number = 0;
    // The bytes of an inline text.
    std::string_view Bytes;

    // The token's number as its digits read, for a token held as a number.
    std::optional<int32_t> Value() const {
        switch (HeldAs) {
        case Form::IdKey:
        case Form::Decimal:
            return static_cast<int32_t>(Number);
        case Form::NegativeId:
            return -static_cast<int32_t>(Number);
        default:
            return std::nullopt;
        }
    }
};

// A record: the packed key's and value's lengths, then both packed forms.
void AppendLength(std::string& out, size_t length);
// The same written at out, five bytes at the most; how many.
size_t PutLength(char* out, size_t length);
inline size_t ReadLength(std::string_view bytes, size_t& at) {
    size_t length = 0;
    for (int shift = 0; at < bytes.size(); shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes[at++]);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return length;
}

// Reads the token at packed[at] and moves at past it; false at the end.
// Inline: every walk of packed records reads token after token.
inline bool ReadToken(std::string_view packed, size_t& at, Token& token) {
    if (at >= packed.size())
        return false;
    const auto tag = static_cast<uint8_t>(packed[at++]);
    token.HeldAs = static_cast<Form>(tag >> 2);
    token.After = static_cast<Joint>(tag & 3);
    token.Number = 0;
    token.Bytes = {};
    if (token.HeldAs == Form::Empty)
        return true;
    token.Number = static_cast<uint32_t>(ReadLength(packed, at));
    if (token.HeldAs == Form::Inline) {
        token.Bytes = packed.substr(std::min(at, packed.size()), token.Number);
        at += token.Number;
    }
    return true;
}
// The last token of a packed text (a list key's id), where it starts, and
// the joint before it (EndOfText when it is the only token).
struct LastToken {
    Token Last;
    size_t Start = 0;
    Joint Before = Joint::EndOfText;
};
LastToken ReadLastToken(std::string_view packed);

// Room for the text of a token held as a number.
using TokenDigits = std::array<char, 16>;
// The token's text, without the joint after it: its bytes, its text in the
// pool, or its number's digits, written into digits.
std::string_view TokenText(const Token& token, const TStringPool& pool, TokenDigits& digits);
// The text of a joint; empty for the end of the text.
std::string_view JointText(Joint joint);

// Appends the packed form of text to packed.
void Pack(std::string_view text, TStringPool& pool, std::string& packed);
// Appends the text of packed bytes (as Pack made them) to text; the number of
// packed bytes read.
size_t Unpack(std::string_view packed, const TStringPool& pool, std::string& text);
// The length of the text that Unpack would give.
size_t UnpackedSize(std::string_view packed, const TStringPool& pool);

// Packs a run of texts, such as the keys (or the values) of a store file in
// order: a token to be pooled that equals the token at the same place in the
// text packed just before takes its number without a look-up in the pool, as
// a store's records come in runs (the songs of an album, the files of a
// folder).
class TPacker {
public:
    explicit TPacker(TStringPool& pool) : FPool(pool) {}
    void Pack(std::string_view text, std::string& packed);

private:
    struct Pooled {
        std::string Text;
        uint32_t Number = 0;
    };
    static constexpr size_t RememberedTokens = 16;

    TStringPool& FPool;
    std::array<Pooled, RememberedTokens> FLast;
};

// The fields of a packed text (the parts between field separators) one at a
// time, without unpacking the text: a field held as one number or one pooled
// text is handed out as such.
class TPackedFields {
public:
    TPackedFields(std::string_view packed, const TStringPool& pool) : FPacked(packed), FPool(pool) {}

    // Moves to the next field; false, with an empty field, when none is left.
    bool Next() {
        FStart = FAt;
        FTokens = 0;
        if (!ReadToken(FPacked, FAt, FFirst)) {
            FFirst = Token{};
            FEnd = FAt;
            return false;
        }
        FTokens = 1;
        Token token = FFirst;
        while (token.After == Joint::ListKey && ReadToken(FPacked, FAt, token))
            ++FTokens;
        FEnd = FAt;
        return true;
    }
    // The field's value when it is held as one number (its text is digits
    // that fit 32 bits); other texts that read as numbers are the caller's.
    std::optional<int32_t> HeldNumber() const { return Whole() ? FFirst.Value() : std::nullopt; }
    // The field's number in the pool when it is held as one pooled text.
    std::optional<uint32_t> PooledText() const {
        if (Whole() && FFirst.HeldAs == Form::Pooled)
            return FFirst.Number;
        return std::nullopt;
    }
    // The field's bytes, valid until the next call.
    std::string_view Text();
    // Whether the field is one token, with no "||||" inside.
    bool Whole() const { return FTokens == 1; }
    // The field's first token.
    const Token& First() const { return FFirst; }
    // The field's packed bytes, the joint after it included.
    std::string_view Packed() const { return FPacked.substr(FStart, FEnd - FStart); }

private:
    std::string_view FPacked;
    const TStringPool& FPool;
    size_t FAt = 0;
    // The field's bytes in FPacked, its first token and its number of tokens.
    size_t FStart = 0;
    size_t FEnd = 0;
    Token FFirst;
    size_t FTokens = 0;
    std::string FText;
};

} // namespace text_tokens
