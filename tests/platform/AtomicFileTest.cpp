/*
 * Checks that a save replaces its files entirely or not at all, first for single files and then
 * for groups tied together by a journal. Writes and removals made while a FileGroup is open are
 * staged and take effect when the outermost group commits. After an interruption,
 * RollForwardJournal must run first and RemoveStrayTemporaries second, because the journal may
 * still need temporaries that the second call would delete.
 */
#include "platform/AtomicFile.h"

#include "support/CrashPoints.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using corvane_test::CrashRun;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::RunSaveStoppingAtStep;
using corvane_test::TemporaryFilesIn;
using corvane_test::WriteFile;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A file
// that cannot be examined gives 0 from the zeroed struct, which equals none of the modes expected
// below.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, NewFilesArePrivateAndALockedOutModeIsNotCopied) {
    const std::string folder = MakeTempFolder();
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "new", "x"));
    EXPECT_EQ(ModeOf(folder + "new"), 0600u);

    WriteFile(folder + "shared", "old");
    ::chmod((folder + "shared").c_str(), 0644);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "shared", "new"));
    // An existing file passes its mode on to its replacement, so a shared file stays shared.
    EXPECT_EQ(ModeOf(folder + "shared"), 0644u);

    WriteFile(folder + "locked", "old");
    ::chmod((folder + "locked").c_str(), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "locked", "new"));
    // Copying mode 0 would leave a file its owner cannot open, so the mode of a new file is used
    // instead.
    EXPECT_EQ(ModeOf(folder + "locked"), 0600u);
}

// The calls name no group: they join whichever one is open. Results are not checked here, except
// for the inner commit, since the caller judges the outcome by the files on disk.
void SaveGroup(const std::string& folder) {
    platform::FileGroup group(folder + "save.journal");
    platform::WriteFileAtomically(folder + "a", "new a");
    {
        platform::FileGroup joined(folder + "other.journal"); // joins the outer group
        platform::WriteFileAtomically(folder + "sub/b", "new b");
        // Succeeds without putting anything in place; "sub/b" lands together with the rest when
        // the outer group commits.
        EXPECT_TRUE(joined.Commit());
    }
    platform::RemoveFileAtomically(folder + "c");
    group.Commit();
}

// Folds the state into one string: "old a|old b|c" before the save and "new a|new b|" after it,
// where the empty last part means that c was removed.
std::string Contents(const std::string& folder) {
    return ReadFile(folder + "a") + "|" + ReadFile(folder + "sub/b") + "|" +
           (std::filesystem::exists(folder + "c") ? "c" : "");
}

// Stopped after any step, the next start (roll forward, then strays removed)
// sees the old files or the new ones, never a mix, and no temporary file.
TEST(FileGroup, LandsWholeOrNotAtAllWhereverItStops) {
    const auto prepared = []() {
        const std::string folder = MakeTempFolder();
        WriteFile(folder + "a", "old a");
        WriteFile(folder + "sub/b", "old b");
        WriteFile(folder + "c", "old c");
        return folder;
    };
    std::vector<std::string> seen;
    // Has no upper bound: each round stops one step later, in a fresh folder, until a run gets
    // through without being stopped.
    for (int step = 1;; ++step) {
        const std::string folder = prepared();
        const CrashRun run = RunSaveStoppingAtStep(step, [&]() { SaveGroup(folder); });
        ASSERT_NE(run, CrashRun::Failed);
        EXPECT_TRUE(platform::RollForwardJournal(folder + "save.journal"));
        platform::RemoveStrayTemporaries(folder, {});
        platform::RemoveStrayTemporaries(folder + "sub", {});
        const std::string contents = Contents(folder);
        EXPECT_TRUE(contents == "old a|old b|c" || contents == "new a|new b|")
            << "step " << step << ": " << contents;
        EXPECT_THAT(TemporaryFilesIn({folder, folder + "sub"}), IsEmpty()) << "step " << step;
        // Notes a state only when it differs from the previous one, so seen lists the changes and
        // not the steps.
        if (seen.empty() || seen.back() != contents)
            seen.push_back(contents);
        if (run == CrashRun::Finished)
            break;
    }
    // Exactly one change from old to new: both outcomes occurred, and no later stopping point fell
    // back to the old files.
    EXPECT_THAT(seen, ElementsAre("old a|old b|c", "new a|new b|"));
}

TEST(FileGroup, AFailedStageReplacesNothing) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "a", "old a");
    WriteFile(folder + "plain", "a file, not a folder");
    platform::FileGroup group(folder + "save.journal");
    EXPECT_TRUE(platform::WriteFileAtomically(folder + "a", "new a"));
    // "plain" is a file, so nothing can be created below it. The write before it succeeded only as
    // a stage, and this failure makes the whole group fail at Commit.
    EXPECT_FALSE(platform::WriteFileAtomically(folder + "plain/b", "b"));
    EXPECT_FALSE(group.Commit());
    EXPECT_EQ(ReadFile(folder + "a"), "old a");
    EXPECT_THAT(TemporaryFilesIn({folder}), IsEmpty());
}

// A journal that makes no sense (or points outside its folder) is set aside
// and acted on in no way.
TEST(FileGroup, ADamagedJournalIsSetAsideUnused) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "a", "old a");
    // The fields end in zero bytes, added one by one because a zero inside a plain literal would
    // cut the string short. The temporary's name starts with "../" and so points outside the
    // journal's folder.
    const std::string outside = std::string("CorvaneFileGroup 1\n") + "R" + '\0' + "../.x.saving.AAAAAA" +
                                '\0' + "a" + '\0' + "end" + '\0';
    WriteFile(folder + "save.journal", outside);
    // True although nothing was applied: a damaged journal counts as dealt with once it is
    // renamed, and its bytes are kept unchanged.
    EXPECT_TRUE(platform::RollForwardJournal(folder + "save.journal"));
    EXPECT_FALSE(std::filesystem::exists(folder + "save.journal"));
    EXPECT_EQ(ReadFile(folder + "save.journal.damaged"), outside);
    EXPECT_EQ(ReadFile(folder + "a"), "old a");
}

TEST(FileGroup, StrayRemovalSparesTemporariesAJournalStillNames) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + ".a.saving.KEEP01", "named");
    WriteFile(folder + ".b.saving.GONE01", "stray");
    WriteFile(folder + ".c.saving.toolong1", "not ours");
    WriteFile(folder + "save.journal", std::string("CorvaneFileGroup 1\n") + "R" + '\0' + ".a.saving.KEEP01" +
                                           '\0' + "a" + '\0' + "end" + '\0');
    // KEEP01 is spared because the journal names it, and GONE01 goes. "toolong1" has eight
    // characters where a temporary's ending has six, so that file is not taken for one.
    platform::RemoveStrayTemporaries(folder, {folder + "save.journal"});
    EXPECT_TRUE(std::filesystem::exists(folder + ".a.saving.KEEP01"));
    EXPECT_FALSE(std::filesystem::exists(folder + ".b.saving.GONE01"));
    EXPECT_TRUE(std::filesystem::exists(folder + ".c.saving.toolong1"));
}

} // namespace
