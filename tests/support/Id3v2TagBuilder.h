#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small builders of ID3v2 tag bytes for the tests and the fuzz seeds.
namespace id3v2_test {

inline std::string BigEndian(uint32_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

inline std::string Synchsafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out += static_cast<char>((value >> shift) & 0x7F);
    return out;
}

// A version 2.3 frame (plain size) or, with major 4, a version 2.4 frame.
inline std::string Frame(std::string_view id, std::string_view data, int major = 3) {
    const auto size = static_cast<uint32_t>(data.size());
    return std::string(id) + (major == 4 ? Synchsafe(size) : BigEndian(size, 4)) + std::string(2, '\0') +
           std::string(data);
}

// A version 2.2 frame: three-letter id and 24-bit size.
inline std::string Frame22(std::string_view id, std::string_view data) {
    return std::string(id) + BigEndian(static_cast<uint32_t>(data.size()), 3) + std::string(data);
}

// A text frame's data: the encoding byte, then the bytes.
inline std::string Text(uint8_t encoding, std::string_view bytes) {
    return static_cast<char>(encoding) + std::string(bytes);
}

// ASCII as UTF-16 code units, little-endian unless told otherwise.
inline std::string Utf16(std::string_view ascii, bool bigEndian = false) {
    std::string out;
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

inline const std::string Utf16LeMark{"\xFF\xFE", 2};
inline const std::string Utf16BeMark{"\xFE\xFF", 2};

// The 10-byte tag header and the body; the size field says body.size()
// unless declaredSize is given.
inline std::string Tag(std::string_view body, int major = 3, uint8_t flags = 0, int64_t declaredSize = -1) {
    const auto size = static_cast<uint32_t>(declaredSize < 0 ? body.size() : declaredSize);
    return "ID3" + std::string{static_cast<char>(major), '\0', static_cast<char>(flags)} + Synchsafe(size) +
           std::string(body);
}

} // namespace id3v2_test
