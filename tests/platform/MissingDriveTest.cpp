#include "platform/MissingDrive.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// Where the system makes (and removes) the mount points of removable drives.
TEST(MissingDrive, RemovableMountParentsAreTheFoldersThatHoldMountPoints) {
    for (const char* parent : {"/media", "/media/", "/media/u", "/run/media/u/", "/mnt"})
        EXPECT_TRUE(IsRemovableMountParent(parent)) << parent;
    for (const char* other : {"/", "/media/u/STICK", "/run/media", "/run", "/mnt/nas", "/home/u", "media/u"})
        EXPECT_FALSE(IsRemovableMountParent(other)) << other;
}

// An unmount leaves its mount point as an empty folder; a folder removed
// from a drive that is there leaves a folder that holds other things.
TEST(MissingDrive, IsToldByTheDeepestFolderThatIsThere) {
    const std::string work = corvane_test::MakeTempFolder();
    std::filesystem::create_directories(work + "drive");
    std::filesystem::create_directories(work + "music/kept");
    EXPECT_TRUE(IsOnMissingDrive(work + "drive/music/rock/"));
    EXPECT_FALSE(IsOnMissingDrive(work + "music/gone/"));
    EXPECT_FALSE(IsOnMissingDrive(work + "music/kept/")) << "a folder that is there";
    EXPECT_FALSE(IsOnMissingDrive("drive/music/")) << "a relative path";
}

} // namespace
