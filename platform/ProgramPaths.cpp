#include "platform/ProgramPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Created without any access for others, so it is never open to them, not
// even for a moment; the chmod only restores what a strict umask took from the
// owner. Its parents are ordinary folders (~/.local/share, say).
void MakePrivateFolder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) == 0)
        ::chmod(folder.c_str(), 0700);
}

} // namespace

std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
            home = entry->pw_dir;
    }
    return WithoutTrailingSlash(std::move(home));
}

std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
    std::string folder = EnvOrEmpty(variable);
    if (folder.empty() || folder.front() != '/')
        return HomeFolder() + "/" + defaultBelowHome;
    return WithoutTrailingSlash(std::move(folder));
}

std::string ProgramFolder() {
    if (std::string dir = EnvOrEmpty("CORVANE_PROGRAM_DIR"); !dir.empty())
        return WithTrailingSlash(dir);
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return WithTrailingSlash(std::filesystem::current_path(error).string());
    return WithTrailingSlash(exe.parent_path().string());
}

std::string WorkPath() {
    std::string path = EnvOrEmpty("CORVANE_HOME");
    if (path.empty())
        path = XdgFolder("XDG_DATA_HOME", ".local/share") + "/CorvaneJukebox";
    path = WithTrailingSlash(path);
    // The throwing overload would end the program on a name too long or a link loop.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        MakePrivateFolder(path);
    return path;
}

} // namespace platform
