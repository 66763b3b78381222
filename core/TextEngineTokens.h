#pragma once

#include "core/StringPool.h"

#include <cstdint>
#include <string>
#include <string_view>

// The packed form in which a store holds its keys and values in memory. A
// record text is cut into fields at the field separator and at "||||" (the
// joints of the library's list keys); a field that is an id or a plain number
// is held as its value, a longer text as its number in a string pool shared
// by the stores of one library, so that a name that several stores and
// records carry costs its bytes once. Unpacking gives back the very bytes
// that were packed.
namespace text_tokens {

// Appends the packed form of text to packed.
void Pack(std::string_view text, TStringPool& pool, std::string& packed);
// Appends the text of packed bytes (as Pack made them) to text; the number of
// packed bytes read.
size_t Unpack(std::string_view packed, const TStringPool& pool, std::string& text);

// A record: the packed key's and value's lengths, then both packed forms.
void AppendLength(std::string& out, size_t length);
size_t ReadLength(std::string_view bytes, size_t& at);

} // namespace text_tokens
