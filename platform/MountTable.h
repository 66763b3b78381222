#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a mounted file system counts as a drive: block-device file systems are
// fixed drives, network file systems remote drives, everything else (proc,
// sysfs, tmpfs, overlay, squashfs, autofs, ...) is no drive at all.
enum class DriveType { Fixed, Remote, Skipped };

struct MountEntry {
    std::string MountPoint; // absolute, escapes decoded, no trailing "/" except the root
    std::string FsType;
    std::string Source;
    DriveType Type = DriveType::Skipped;
};

// A snapshot of the mounted file systems, in the order of /proc/self/mountinfo
// (a later entry on the same mount point hides an earlier one). Immutable, so
// a snapshot may be shared between threads.
class MountTable {
public:
    MountTable() = default;
    explicit MountTable(std::vector<MountEntry> entries) : FEntries(std::move(entries)) {}

    // The table described by a mountinfo text; malformed lines are skipped.
    static MountTable Parse(std::string_view mountinfoText);
    // The table of this process, read from /proc/self/mountinfo now (or from
    // the file that CORVANE_MOUNTINFO names).
    static MountTable ReadSystem();

    const std::vector<MountEntry>& Entries() const { return FEntries; }

    // The mount that holds an absolute path: the longest mount point that is
    // the path itself or a whole-component prefix of it (so /media/u/STICK
    // holds /media/u/STICK/a but not /media/u/STICK2/a); null for a relative
    // path or when nothing holds it.
    const MountEntry* MountOf(std::string_view path) const;

private:
    std::vector<MountEntry> FEntries;
};

// True when folder is a folder that holds at least one entry.
bool IsFolderWithEntries(const std::string& folder);

// True when path lies on a drive that is not there now, as against a path
// gone from a drive that is: the mount of table that holds path has a mount
// point that is gone or empty, or (the drive has left the table, so a parent
// mount holds the path now) the nearest folder of path that exists lies below
// that parent's mount point and holds nothing but mount points. An unmounted
// drive leaves its mount point as an empty folder, or takes it away. A table
// read before the drive left still tells it by the first test.
bool IsOnMissingDrive(const MountTable& table, const std::string& path);

// The process-wide snapshot: read on first use, refreshed only on request
// (when a scan starts). Any thread.
std::shared_ptr<const MountTable> CurrentMounts();
void RefreshMounts();

} // namespace platform
