#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decoding of the byte fields of ID3v2 frames. Every function takes the bytes
// the frame actually holds; nothing reads past them.
namespace id3v2 {

// Text encodings named by a frame's first byte. 1 and 2 are UTF-16 (1 with a
// byte-order mark, 2 big-endian); 3 is UTF-8. Any other value is read as
// UTF-16 like 1.
enum class TTextEncoding : uint8_t { Latin1 = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

bool IsTwoByteEncoding(uint8_t encoding);

// The most entries a list of the tag reader takes (artists, languages, pairs).
// A tag names a handful; a frame of nothing but separators, or thousands of
// small frames, would otherwise grow a list to many times the tag's bytes.
inline constexpr size_t MaxListEntries = 1000;

// The text as UTF-8 without trailing NULs. Encoding 0 is kept when it is valid
// UTF-8 and otherwise read in the legacy code page; UTF-8 has each broken
// sequence replaced by U+FFFD; UTF-16 is decoded in
// full, by its byte-order mark when it has one (encoding 2 defaults to
// big-endian, the others to little-endian); unpaired surrogates become U+FFFD
// and a lone last byte is dropped.
std::string DecodeText(std::string_view bytes, uint8_t encoding);

// The bytes of a terminated string at the start of rest: up to its terminator
// (a zero byte, or a zero two-byte unit for the UTF-16 encodings), or all of
// rest when there is none. rest loses the string and its terminator.
std::string_view TakeTerminated(std::string_view& rest, uint8_t encoding);

// The first byte of rest (0 when empty); rest loses it.
uint8_t TakeByte(std::string_view& rest);

// Four bytes at the start of rest as a big-endian number, missing bytes read as
// zero; rest loses what was read.
uint32_t TakeBigEndian32(std::string_view& rest);

// Up to four bytes as a big-endian number.
uint32_t BigEndian(std::string_view bytes);

// A 28-bit size stored seven bits per byte, the bytes combined with OR as the
// tag header has always been read. Every reader that measures a tag uses it,
// so they agree on where the tag ends.
uint32_t SynchsafeSize(const uint8_t* bytes);

} // namespace id3v2
