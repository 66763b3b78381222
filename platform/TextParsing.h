#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// text without the blanks, tabs and carriage returns around it.
std::string_view TrimBlanks(std::string_view text);

// A decimal 32-bit integer with an optional sign and nothing else around it;
// none for empty text, other characters or a value out of range.
std::optional<int32_t> ParseInt32(std::string_view text);

} // namespace platform
