#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class IniFile;

enum class RegistryHive { CurrentUser, LocalMachine };

// One key of the program's file-backed stand-in for the Windows registry. It
// holds only what the program itself reads and writes under outside
// programs' keys (the peer-to-peer client's share list, the outside player).
//
// Each hive is one ini file in the work path's "registry/" folder
// ("HKEY_CURRENT_USER.ini", "HKEY_LOCAL_MACHINE.ini"): a key is a section
// named by its path ("Software\Kazaa\LocalContent"), a value is a line of it.
// Key paths and value names compare case-insensitively (ASCII); the empty
// value name is the key's default value. Values are byte strings kept exactly
// (blanks, quotes, line breaks and all). Every change rewrites the hive file
// at once, through a temporary file and a rename.
//
// A key reads its hive when it is opened and sees later changes made through
// itself; another key object opened later sees them too. One thread at a time.
class RegistryKey {
public:
    // The key at path ("A\B\", leading and trailing "\" ignored), or none when
    // it does not exist and create is false; the root itself is never opened. A key exists when it, or a key
    // below it, was created.
    static std::optional<RegistryKey> Open(RegistryHive hive, std::string_view path, bool create);
    // The same in a hive that is given, for example one held in memory.
    static std::optional<RegistryKey> OpenIn(std::unique_ptr<IniFile> hive, std::string_view path,
                                             bool create);

    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;
    ~RegistryKey();

    // The key's path without leading or trailing "\".
    const std::string& Path() const { return FPath; }

    // The value, or none when it does not exist.
    std::optional<std::string> ReadValue(std::string_view name) const;
    // The value, empty when it does not exist.
    std::string ReadString(std::string_view name) const;
    bool ValueExists(std::string_view name) const;
    // False when the hive file could not be written.
    bool WriteString(std::string_view name, std::string_view value);
    // False when the value did not exist or the hive file could not be written.
    bool DeleteValue(std::string_view name);

private:
    RegistryKey(std::unique_ptr<IniFile> hive, std::string path);

    std::unique_ptr<IniFile> FHive;
    std::string FPath;
};

// The folder of the hive files: the work path's "registry/", created private when missing.
std::string RegistryFolder();

} // namespace platform
