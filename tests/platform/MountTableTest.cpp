#include "platform/MountTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// A mountinfo as a desktop with a USB stick, network shares, a snap and a
// container-style bind mount shows it.
constexpr std::string_view kMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:5 / /proc rw,nosuid,nodev,noexec shared:12 - proc proc rw\n"
    "24 22 0:21 / /tmp rw shared:13 - tmpfs tmpfs rw\n"
    "25 22 0:22 / /sys rw shared:2 - sysfs sysfs rw\n"
    "30 22 8:17 / /media/u/STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
    "31 22 8:18 / /media/u/STICK2 rw shared:41 - exfat /dev/sdb2 rw\n"
    "32 22 0:50 / /mnt/nas rw master:3 - nfs4 nas:/export rw\n"
    "33 22 0:51 / /mnt/share\\040music\\134x rw - cifs //srv/music rw\n"
    "34 22 7:0 / /snap/core/1 ro,nodev - squashfs /dev/loop0 ro\n"
    "35 22 0:60 / /home/u/remote rw - fuse.sshfs u@host:/ rw\n"
    "36 22 0:61 /sub /home/u/data rw shared:5 master:7 - btrfs /dev/sdc1 rw\n"
    "37 22 0:62 / /net rw - autofs systemd-1 rw\n"
    "40 22 0:65 / /tank/music rw - zfs tank/music rw,xattr\n"
    "38 22 0:63 / / rw - overlay overlay rw\n"
    "this line is damaged\n"
    "39 22 0:64 / /broken rw no-separator ext4 /dev/sdd1\n";

TEST(MountTable, ParsesDrivesTypesAndEscapes) {
    const MountTable table = MountTable::Parse(kMountInfo);
    struct Case {
        const char* mountPoint;
        const char* fsType;
        DriveType type;
    };
    const Case expected[] = {
        {"/", "ext4", DriveType::Fixed},
        {"/proc", "proc", DriveType::Skipped},
        {"/tmp", "tmpfs", DriveType::Skipped},
        {"/sys", "sysfs", DriveType::Skipped},
        {"/media/u/STICK", "vfat", DriveType::Fixed},
        {"/media/u/STICK2", "exfat", DriveType::Fixed},
        {"/mnt/nas", "nfs4", DriveType::Remote},
        {"/mnt/share music\\x", "cifs", DriveType::Remote},
        {"/snap/core/1", "squashfs", DriveType::Skipped},
        {"/home/u/remote", "fuse.sshfs", DriveType::Remote},
        {"/home/u/data", "btrfs", DriveType::Fixed},
        {"/net", "autofs", DriveType::Skipped},
        {"/tank/music", "zfs", DriveType::Fixed},
        {"/", "overlay", DriveType::Skipped},
    };
    ASSERT_EQ(table.Entries().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].mountPoint);
        EXPECT_EQ(table.Entries()[i].MountPoint, expected[i].mountPoint);
        EXPECT_EQ(table.Entries()[i].FsType, expected[i].fsType);
        EXPECT_EQ(table.Entries()[i].Type, expected[i].type);
    }
    EXPECT_EQ(table.Entries()[4].Source, "/dev/sdb1");
}

TEST(MountTable, MountOfTakesLongestWholeComponentMatch) {
    const MountTable table = MountTable::Parse(kMountInfo);
    struct Case {
        const char* path;
        const char* mountPoint; // nullptr: none
    };
    const Case cases[] = {
        {"/media/u/STICK/Music/a.mp3", "/media/u/STICK"},
        {"/media/u/STICK", "/media/u/STICK"},
        {"/media/u/STICK2/a.mp3", "/media/u/STICK2"},
        {"/media/u/STICKY/a.mp3", "/"},
        {"/mnt/share music\\x/a.mp3", "/mnt/share music\\x"},
        {"/home/u/Music/a.mp3", "/"},
        {"Music/a.mp3", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MountEntry* mount = table.MountOf(c.path);
        if (c.mountPoint == nullptr) {
            EXPECT_EQ(mount, nullptr);
            continue;
        }
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(mount->MountPoint, c.mountPoint);
    }
    // The overlay mounted last on "/" hides the ext4 root beneath it.
    EXPECT_EQ(table.MountOf("/home/u/a.mp3")->FsType, "overlay");
}

TEST(MountTable, SystemSnapshotHasARoot) {
    const auto mounts = CurrentMounts();
    ASSERT_NE(mounts->MountOf("/"), nullptr);
    RefreshMounts();
    EXPECT_NE(CurrentMounts(), mounts);
}

// A trial of the whole program hands it one folder as its only drive.
TEST(MountTable, NamedStandInTableReplacesTheSystemOne) {
    const std::string table = corvane_test::MakeTempFolder() + "mountinfo";
    corvane_test::WriteFile(table, "22 1 8:2 / /srv/trial\\040home rw - ext4 /dev/sda2 rw\n");
    ::setenv("CORVANE_MOUNTINFO", table.c_str(), 1);
    RefreshMounts();
    const auto mounts = CurrentMounts();
    ::unsetenv("CORVANE_MOUNTINFO");
    RefreshMounts();
    ASSERT_EQ(mounts->Entries().size(), 1u);
    EXPECT_EQ(mounts->Entries()[0].MountPoint, "/srv/trial home");
    EXPECT_EQ(mounts->MountOf("/usr/bin"), nullptr);
    EXPECT_NE(CurrentMounts()->MountOf("/"), nullptr);
}

} // namespace

// A file missing from the disk is on a drive that is not there when the mount
// that holds it has no folder or an empty one, or when its nearest folder
// that exists holds nothing but mount points (where an unmounted drive left
// its mount point empty, or took it away); otherwise it is gone from a drive
// that is there.
TEST(MountTable, AMissingFileIsOnAMissingDriveOnlyWhereADriveWent) {
    const std::string root = corvane_test::MakeTempFolder();
    for (const char* folder : {"stick/", "media/left/", "media2/other/", "home/Music/"})
        std::filesystem::create_directories(root + folder);
    corvane_test::WriteFile(root + "media2/other/x.mp3", "x");
    corvane_test::WriteFile(root + "home/Music/b.mp3", "x");
    const std::string base = root.substr(0, root.size() - 1);
    const MountTable table({{base, "ext4", "/dev/sda1", DriveType::Fixed},
                            {root + "stick", "vfat", "/dev/sdb1", DriveType::Fixed},
                            {root + "gone", "vfat", "/dev/sdc1", DriveType::Fixed},
                            {root + "media2/other", "vfat", "/dev/sdd1", DriveType::Fixed}});
    const std::pair<std::string, bool> cases[] = {
        {root + "stick/Music/a.mp3", true},      // in the table, its mount point empty
        {root + "gone/a.mp3", true},             // in the table, its mount point gone
        {root + "media/left/Music/a.mp3", true}, // the empty folder an unmount left
        {root + "media/left/a.mp3", true},
        {root + "media2/vanished/a.mp3", true}, // beside other drives' mount points only
        {root + "media/vanished/a.mp3", false}, // beside a folder that is no mount point
        {root + "home/Music/a.mp3", false},     // its folder holds other files
        {root + "home/Gone/a.mp3", false},      // its parent holds another folder
        {"/not/under/any/mount.mp3", false},
    };
    for (const auto& [path, missing] : cases)
        EXPECT_EQ(IsOnMissingDrive(table, path), missing) << path;
}
