/*
 * Checks TUltraShell on real files: deleting by path, with the flags choosing between removal and
 * the trash, and opening folders. The results are read back from the disk and from the test
 * opener, which records what was opened instead of showing it.
 */
#include "core/UltraShell.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(UltraShell, DeletePathRemovesOrTrashes) {
    const std::string folder = platform::HomeFolder() + "/del/";
    corvane_test::WriteFile(folder + "gone.mp3", "x");
    // A file two levels down makes the delete of "tree" work through folders that are not empty.
    corvane_test::WriteFile(folder + "tree/sub/a.mp3", "x");
    corvane_test::WriteFile(folder + "trashed.mp3", "x");

    EXPECT_TRUE(TUltraShell::DeletePath(folder + "gone.mp3", 0));
    EXPECT_FALSE(fs::exists(folder + "gone.mp3"));
    EXPECT_TRUE(TUltraShell::DeletePath(folder + "tree", TUltraShell::kDeleteSilently));
    EXPECT_FALSE(fs::exists(folder + "tree"));
    EXPECT_TRUE(TUltraShell::DeletePath(folder + "trashed.mp3", 7));
    EXPECT_FALSE(fs::exists(folder + "trashed.mp3"));
    // The trash lies under the XDG data folder, and the file keeps its name there.
    EXPECT_TRUE(
        fs::exists(platform::XdgFolder("XDG_DATA_HOME", ".local/share") + "/Trash/files/trashed.mp3"));
    EXPECT_FALSE(TUltraShell::DeletePath(folder + "never-there.mp3", 0));
}

TEST(UltraShell, DeletePathRefusesEmptyAndRelativePaths) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "keep.mp3", "x");
    // The current folder belongs to the whole process, so it is put back before the test ends.
    // Moving into the temp folder makes "keep.mp3" name a real file: the refusal then comes from
    // the path being relative, not from a missing file.
    const std::string before = fs::current_path();
    fs::current_path(folder);
    EXPECT_FALSE(TUltraShell::DeletePath("keep.mp3", 0));
    EXPECT_FALSE(TUltraShell::DeletePath("", 0));
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(folder + "keep.mp3"));
}

TEST(UltraShell, OpenFolderOnlyOpensFolders) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "a.mp3", "x");
    EXPECT_FALSE(TUltraShell::OpenFolder(folder + "a.mp3"));
    EXPECT_TRUE(corvane_test::TestOpener().Opened.empty());
    EXPECT_TRUE(TUltraShell::OpenFolder(folder));
    // The count includes whatever the shared opener recorded before, hence the check above that it
    // starts empty.
    EXPECT_EQ(corvane_test::TestOpener().Opened.size(), 1U);
    EXPECT_TRUE(TUltraShell::IsDirectory(folder));
    EXPECT_FALSE(TUltraShell::IsDirectory(folder + "a.mp3"));
    EXPECT_FALSE(TUltraShell::IsDirectory(folder + "missing"));
}

} // namespace
