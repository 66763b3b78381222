#pragma once

#include <string>
#include <string_view>

// Replaces the file at path with bytes so that a crash or a full disk leaves
// either the old file or the new one, never a mix: the bytes go to a fresh
// file in the same folder, reach the disk, and only then take the old name.
// False (with the old file untouched and no stray file left) on any failure.
bool WriteFileDurably(const std::string& path, std::string_view bytes);
