#pragma once

#include <QImage>

#include <string>

namespace platform {

// Pictures from outside (skin images, album art) are decoded from their content,
// never trusted by their extension, and under an allocation limit so a header that
// claims a huge picture is refused before its pixels are allocated.
inline constexpr int DefaultImageAllocationLimitMB = 64;

// The picture in the file, or a null image when it is absent or cannot be decoded;
// then error, when given, receives the reader's reason.
QImage ReadImageFile(const std::string& path, int allocationLimitMB = DefaultImageAllocationLimitMB,
                     std::string* error = nullptr);

// The path of the entry of folder whose name equals name ignoring ASCII letter
// case (an exact match wins), or empty when there is none. Skin file names are
// written in mixed case, and a skin copied from elsewhere may spell them otherwise.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

} // namespace platform
