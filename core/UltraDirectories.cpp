/*
 * Looks up the system's folders through the standard library and the platform layer on every call
 * and keeps no result.
 */
#include "core/UltraDirectories.h"

#include "core/CvnUtils.h"

#include <filesystem>

std::string TUltraDirectories::CurrentDirectory() const {
    // With an error code, an unreadable current folder gives an empty path instead of an
    // exception.
    std::error_code error;
    return AddTrailingBackslash(std::filesystem::current_path(error).string());
}

std::string TUltraDirectories::WindowsDirectory() const {
    return platform::WindowsFolder();
}

std::string TUltraDirectories::SystemDirectory() const {
    return platform::SystemFolder();
}

std::string TUltraDirectories::TempPath() const {
    return platform::TempFolder();
}

std::string TUltraDirectories::ProgramFiles() const {
    return platform::ProgramFilesFolder();
}

std::string TUltraDirectories::ShellFolder(platform::ShellFolder folder) const {
    return AddTrailingBackslash(platform::ShellFolderPath(folder));
}
