#pragma once

#include <cstdio>
#include <string>

// "Prefix 000042": numbered names that sort in number order, as the library's
// benchmarks give their generated artists, albums, songs and folders.
inline std::string NumberedName(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %06d", prefix, n);
    return text;
}
