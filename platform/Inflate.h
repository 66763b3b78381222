#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Inflates a zlib stream (RFC 1950) whole. Nothing when the data is damaged,
// cut short, or would inflate to more than maxBytes: what outside data
// claims never decides how much is allocated.
std::optional<std::string> Inflate(std::string_view compressed, size_t maxBytes);

} // namespace platform
