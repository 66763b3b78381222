#include "platform/MissingDrive.h"

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The path without "." and ".." parts and without a trailing "/".
fs::path Normal(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// A path whose status cannot be told (no permission to look) counts as there.
bool IsThere(const fs::path& path) {
    std::error_code error;
    return fs::status(path, error).type() != fs::file_type::not_found;
}

} // namespace

bool IsRemovableMountParent(std::string_view folder) {
    const fs::path path = Normal(std::string(folder));
    const fs::path parent = path.parent_path();
    return path == "/media" || path == "/mnt" || parent == "/media" || parent == "/run/media";
}

bool IsOnMissingDrive(const std::string& folder) {
    fs::path path = Normal(folder);
    if (!path.is_absolute() || IsThere(path))
        return false;
    while (path.has_relative_path() && !IsThere(path))
        path = path.parent_path();
    std::error_code error;
    const bool empty = fs::is_directory(path, error) && fs::is_empty(path, error) && !error;
    return empty || IsRemovableMountParent(path.string());
}

} // namespace platform
