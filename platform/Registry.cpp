/*
 * Opening a key loads its hive's ini file, trims the path and looks for that section or one below
 * it, adding an empty section when asked to. The key then owns the IniFile, and its reads and
 * writes pass names through StoredName and values through EncodeValue or DecodeValue. Each change
 * ends with Close, whose result tells the caller whether it was written.
 */
#include "platform/Registry.h"

#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"

#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

// An ini line is "name=value" and its reader trims blanks and one pair of
// quotes: every value is written quoted, with "\", CR and LF escaped, so that
// any byte string comes back as it went in.
std::string EncodeValue(std::string_view value) {
    std::string text;
    for (const char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    return text;
}

std::string DecodeValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            value += text[i];
            continue;
        }
        const char next = text[++i];
        // The value C:\new is stored as C:\\new: the first backslash consumes the second, so the n
        // stays a letter and does not become a line break.
        value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return value;
}

// The default value has no name of its own in an ini line.
constexpr std::string_view DefaultValueName = "@";

std::string_view StoredName(std::string_view name) {
    return name.empty() ? DefaultValueName : name;
}

std::string NormalisedPath(std::string_view path) {
    // "\Software\Kazaa\" becomes "Software\Kazaa"; a path of backslashes alone becomes empty,
    // which OpenIn turns down.
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool KeyExists(const IniFile& hive, const std::string& path) {
    if (hive.SectionExists(path))
        return true;
    // The added backslash keeps siblings apart: for "Software\Kaz" the section "Software\Kaz\X"
    // counts, "Software\Kazaa" does not.
    const std::string below = path + "\\";
    const auto names = hive.SectionNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return StartsWithIgnoringCase(name, below); });
}

std::string HiveFile(RegistryHive hive) {
    return RegistryFolder() +
           (hive == RegistryHive::CurrentUser ? "HKEY_CURRENT_USER.ini" : "HKEY_LOCAL_MACHINE.ini");
}

} // namespace

std::string RegistryFolder() {
    std::string folder = WorkPath() + "registry/";
    // Only a folder made just now gets the chmod, which undoes a strict umask; an existing one
    // keeps its mode.
    if (::mkdir(folder.c_str(), 0700) == 0)
        ::chmod(folder.c_str(), 0700);
    return folder;
}

std::optional<RegistryKey> RegistryKey::Open(RegistryHive hive, std::string_view path, bool create) {
    return OpenIn(std::make_unique<IniFile>(HiveFile(hive)), path, create);
}

std::optional<RegistryKey> RegistryKey::OpenIn(std::unique_ptr<IniFile> file, std::string_view path,
                                               bool create) {
    std::string key = NormalisedPath(path);
    if (key.empty())
        return std::nullopt;
    if (KeyExists(*file, key))
        return RegistryKey(std::move(file), std::move(key));
    if (!create)
        return std::nullopt;
    // A key with no values yet is an empty section, which the ini form keeps.
    file->WriteString(key, DefaultValueName, "");
    file->DeleteKey(key, DefaultValueName);
    // Confirms that the empty section outlived the delete and that the hive was written, so no key
    // is returned that exists in memory only.
    if (!file->SectionExists(key) || !file->Close())
        return std::nullopt;
    return RegistryKey(std::move(file), std::move(key));
}

RegistryKey::RegistryKey(std::unique_ptr<IniFile> hive, std::string path)
    : FHive(std::move(hive)), FPath(std::move(path)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete IniFile to
// destroy it, and the header only declares that class.
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

std::optional<std::string> RegistryKey::ReadValue(std::string_view name) const {
    auto text = FHive->ReadValue(FPath, StoredName(name));
    if (!text)
        return std::nullopt;
    return DecodeValue(*text);
}

std::string RegistryKey::ReadString(std::string_view name) const {
    return ReadValue(name).value_or(std::string());
}

bool RegistryKey::ValueExists(std::string_view name) const {
    return FHive->ValueExists(FPath, StoredName(name));
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value) {
    // EncodeValue leaves quotes alone, since the reader strips just the outer pair added here: a
    // value with its own quotes comes back with them.
    FHive->WriteQuoted(FPath, StoredName(name), EncodeValue(value));
    return FHive->Close();
}

bool RegistryKey::DeleteValue(std::string_view name) {
    // Checked first, so deleting an absent value returns false without rewriting the file.
    if (!ValueExists(name))
        return false;
    FHive->DeleteKey(FPath, StoredName(name));
    return FHive->Close();
}

} // namespace platform
