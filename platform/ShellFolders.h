#pragma once

#include <string>
#include <string_view>

namespace platform {

// The user's special folders, in the order of their indexes. Those without a
// Linux counterpart are always empty.
enum class ShellFolder {
    ApplicationData,
    Cache,
    Cookies,
    Desktop,
    Favorites,
    Fonts,
    History,
    NetHood,
    Personal,
    Programs,
    Recent,
    SendTo,
    StartMenu,
    Startup,
    Templates,
};

// The folder as an absolute path without a trailing "/", or empty: Desktop,
// Personal (documents) and Templates from the XDG user directories
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop, ~/Documents, ~/Templates),
// ApplicationData $XDG_DATA_HOME, Cache $XDG_CACHE_HOME, Fonts
// ~/.local/share/fonts. A folder that does not exist, or that is the home
// folder itself, is empty.
std::string ShellFolderPath(ShellFolder folder);

// The value of one XDG_*_DIR line of a user-dirs.dirs text with $HOME
// expanded; empty when the key is missing or its value is neither absolute nor
// below $HOME (such values are invalid for that file).
std::string UserDirFromText(std::string_view userDirsText, std::string_view key, const std::string& home);

// Stand-ins for the system folders, each ending with "/".
std::string WindowsFolder();      // /usr/
std::string SystemFolder();       // /usr/lib/
std::string ProgramFilesFolder(); // /opt/
std::string TempFolder();         // $TMPDIR or /tmp/

} // namespace platform
