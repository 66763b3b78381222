/*
 * Deletes paths and passes folder opening to the platform layer, reporting failure as false.
 */
#include "core/UltraShell.h"

#include "platform/Opener.h"
#include "platform/Trash.h"

#include <filesystem>

bool TUltraShell::DeletePath(const std::string& path, uint32_t options) {
    namespace fs = std::filesystem;
    // symlink_status looks at the link itself, so a dangling link counts as existing and can be
    // deleted.
    std::error_code error;
    // A relative path would depend on whatever the current folder happens to be.
    if (path.empty() || path.front() != '/' || !fs::exists(fs::symlink_status(path, error)))
        return false;
    if ((options & kDeleteToTrash) != 0)
        return platform::MoveToTrash(path);
    // A failure midway can leave a folder partly removed.
    fs::remove_all(path, error);
    return !error;
}

bool TUltraShell::OpenFolder(const std::string& path) {
    return platform::OpenFolder(path);
}

bool TUltraShell::IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}
