#pragma once

#include <string>

namespace platform {

// Moves a file or folder to the user's trash (the freedesktop trash of the
// file system that holds it). True on success.
bool MoveToTrash(const std::string& path);

} // namespace platform
