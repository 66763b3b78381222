/*
 * Finds the user's special folders: LinuxCounterpart turns an index into a candidate path, and
 * UsableFolder empties it unless it is an existing folder other than home. For entries of the
 * user-dirs file, UserDirFromText picks the line, UnquoteShellValue removes the shell quoting and
 * ExpandHome makes the path absolute. The system and temporary folders skip the existence check.
 */
#include "platform/ShellFolders.h"

#include "platform/ByteStream.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kHomeVariable = "$HOME";
// A few lines of assignments; anything much larger is not that file.
constexpr uint64_t kMaxUserDirsSize = 64 * 1024;

// The file is written as shell assignments: a double-quoted value in which a
// backslash escapes the next character.
std::string UnquoteShellValue(std::string_view value) {
    // The length test keeps a single quote character from being taken as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out.push_back(value[i]);
    }
    return out;
}

std::string ExpandHome(const std::string& value, const std::string& home) {
    if (value == kHomeVariable)
        return home;
    // The slash is required, so "$HOMEWORK/x" is not taken for a path below home. With home
    // "/home/u", "$HOME/Music" gives "/home/u/Music".
    if (value.starts_with(std::string(kHomeVariable) + "/"))
        return home + value.substr(kHomeVariable.size());
    if (value.starts_with("/"))
        return value;
    return {};
}

std::string XdgUserDir(std::string_view key, const char* defaultBelowHome) {
    const std::string home = HomeFolder();
    // When the file gives no text, no line matches and the default below home is used.
    const std::string text =
        ReadWholeFile(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", kMaxUserDirsSize)
            .value_or("");
    std::string folder = UserDirFromText(text, key, home);
    return folder.empty() ? home + "/" + defaultBelowHome : folder;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a link to home counts as home; a
    // failed comparison counts as different.
    return std::filesystem::equivalent(a, b, error);
}

// An existing folder other than the home folder itself, else empty.
std::string UsableFolder(std::string folder) {
    std::error_code error;
    // Pointing an entry at the home folder is how user-dirs.dirs switches that folder off, hence
    // it counts as none.
    if (folder.empty() || !std::filesystem::is_directory(folder, error) || IsSameFolder(folder, HomeFolder()))
        return {};
    return WithoutTrailingSlash(std::move(folder));
}

std::string LinuxCounterpart(ShellFolder folder) {
    switch (folder) {
    case ShellFolder::ApplicationData:
        return XdgFolder("XDG_DATA_HOME", ".local/share");
    case ShellFolder::Cache:
        return XdgFolder("XDG_CACHE_HOME", ".cache");
    case ShellFolder::Desktop:
        return XdgUserDir("XDG_DESKTOP_DIR", "Desktop");
    case ShellFolder::Fonts:
        return HomeFolder() + "/.local/share/fonts";
    case ShellFolder::Personal:
        return XdgUserDir("XDG_DOCUMENTS_DIR", "Documents");
    case ShellFolder::Templates:
        return XdgUserDir("XDG_TEMPLATES_DIR", "Templates");
    default:
        return {};
    }
}

} // namespace

// The lines are walked in place: the file is read once per folder asked for.
std::string UserDirFromText(std::string_view userDirsText, std::string_view key, const std::string& home) {
    std::optional<std::string_view> value;
    ForEachLine(userDirsText, [&](std::string_view line) {
        // ForEachLine goes on after a match, so later lines are passed over and the first one for
        // the key wins.
        if (value)
            return;
        const std::string_view trimmed = TrimBlanks(line);
        // Splitting at the first "=" leaves any further ones in the value.
        const auto equals = trimmed.find('=');
        if (trimmed.starts_with("#") || equals == std::string_view::npos ||
            TrimBlanks(trimmed.substr(0, equals)) != key)
            return;
        value = TrimBlanks(trimmed.substr(equals + 1));
    });
    // Unquoting comes first because ExpandHome tests how the value begins, and the raw text
    // usually begins with a quote.
    return value ? ExpandHome(UnquoteShellValue(*value), home) : std::string();
}

std::string ShellFolderPath(ShellFolder folder) {
    return UsableFolder(LinuxCounterpart(folder));
}

std::string WindowsFolder() {
    return "/usr/";
}

std::string SystemFolder() {
    return "/usr/lib/";
}

std::string ProgramFilesFolder() {
    return "/opt/";
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as its meaning would shift with the working directory.
    return WithTrailingSlash(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
}

} // namespace platform
