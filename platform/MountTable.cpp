#include "platform/MountTable.h"

#include "platform/TextParsing.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

constexpr std::array kRemoteTypes{"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p"};
// File systems that may sit on a block device but hold no user files of their
// own: read-only images (snaps, live media) and layered container roots.
constexpr std::array kSkippedTypes{"squashfs", "overlay", "autofs", "proc", "sysfs", "tmpfs", "devtmpfs"};
// Local disk file systems whose source names a pool, not a device node.
constexpr std::array kPoolTypes{"zfs"};

template <size_t N> bool IsOneOf(std::string_view value, const std::array<const char*, N>& names) {
    for (const char* name : names)
        if (value == name)
            return true;
    return false;
}

DriveType Classify(const std::string& fsType, const std::string& source) {
    if (IsOneOf(fsType, kRemoteTypes))
        return DriveType::Remote;
    if (IsOneOf(fsType, kSkippedTypes))
        return DriveType::Skipped;
    if (IsOneOf(fsType, kPoolTypes))
        return DriveType::Fixed;
    return source.starts_with("/dev/") ? DriveType::Fixed : DriveType::Skipped;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// The fields of a line as blanks and tabs separate them, into fields (one
// vector for every line, so that splitting allocates nothing per line).
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    constexpr std::string_view kSeparators = " \t\n\v\f\r";
    fields.clear();
    for (size_t start = line.find_first_not_of(kSeparators); start != std::string_view::npos;) {
        const size_t end = line.find_first_of(kSeparators, start);
        fields.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(kSeparators, end);
    }
}

// "36 35 98:0 /root /mnt/point rw,noatime master:1 - ext4 /dev/sda1 rw": the
// mount point is the fifth field; type and source follow the "-" that ends the
// optional fields.
bool ParseLine(std::string_view line, std::vector<std::string_view>& fields, MountEntry& entry) {
    constexpr size_t kMountPointField = 4;
    constexpr size_t kFirstOptionalField = 6;
    SplitFields(line, fields);
    if (fields.size() < kFirstOptionalField + 3)
        return false;
    size_t dash = kFirstOptionalField;
    while (dash < fields.size() && fields[dash] != "-")
        ++dash;
    if (dash + 2 >= fields.size())
        return false;
    entry.MountPoint = DecodeOctalEscapes(fields[kMountPointField]);
    entry.FsType = std::string(fields[dash + 1]);
    entry.Source = DecodeOctalEscapes(fields[dash + 2]);
    entry.Type = Classify(entry.FsType, entry.Source);
    return entry.MountPoint.starts_with("/");
}

bool Holds(std::string_view mountPoint, std::string_view path) {
    if (!path.starts_with(mountPoint))
        return false;
    return mountPoint == "/" || path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

std::mutex gCurrentLock;
std::shared_ptr<const MountTable> gCurrent;

} // namespace

MountTable MountTable::Parse(std::string_view mountinfoText) {
    std::vector<MountEntry> entries;
    std::vector<std::string_view> fields;
    ForEachLine(mountinfoText, [&](std::string_view line) {
        MountEntry entry;
        if (ParseLine(line, fields, entry))
            entries.push_back(std::move(entry));
    });
    return MountTable(std::move(entries));
}

// CORVANE_MOUNTINFO names a file read in place of the system's table, so that
// a trial of the whole program gives it drives of its own rather than every
// disk of the machine it runs on.
MountTable MountTable::ReadSystem() {
    const char* standIn = std::getenv("CORVANE_MOUNTINFO");
    std::ifstream in(standIn != nullptr && *standIn != '\0' ? standIn : "/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

const MountEntry* MountTable::MountOf(std::string_view path) const {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : FEntries) {
        if (Holds(entry.MountPoint, path) &&
            (best == nullptr || entry.MountPoint.size() >= best->MountPoint.size()))
            best = &entry;
    }
    return best;
}

bool IsFolderWithEntries(const std::string& folder) {
    std::error_code error;
    const std::filesystem::directory_iterator it(folder, error);
    return !error && it != std::filesystem::directory_iterator();
}

namespace {

// True when folder can be read and each of its entries is a mount point of table.
bool HoldsOnlyMountPoints(const std::filesystem::path& folder, const MountTable& table) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string entry = it->path().string();
        const MountEntry* holder = table.MountOf(entry);
        if (holder == nullptr || holder->MountPoint != entry)
            return false;
    }
    return !error;
}

} // namespace

bool IsOnMissingDrive(const MountTable& table, const std::string& path) {
    const MountEntry* holder = table.MountOf(path);
    if (holder == nullptr)
        return false;
    if (holder->MountPoint != "/" && !IsFolderWithEntries(holder->MountPoint))
        return true;
    const std::filesystem::path mountPoint(holder->MountPoint);
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    while (folder != mountPoint && folder.has_relative_path() &&
           !std::filesystem::is_directory(folder, error))
        folder = folder.parent_path();
    if (folder == mountPoint || !folder.has_relative_path())
        return false;
    return HoldsOnlyMountPoints(folder, table);
}

std::shared_ptr<const MountTable> CurrentMounts() {
    std::lock_guard lock(gCurrentLock);
    if (!gCurrent)
        gCurrent = std::make_shared<const MountTable>(MountTable::ReadSystem());
    return gCurrent;
}

void RefreshMounts() {
    auto fresh = std::make_shared<const MountTable>(MountTable::ReadSystem());
    std::lock_guard lock(gCurrentLock);
    gCurrent = std::move(fresh);
}

} // namespace platform
