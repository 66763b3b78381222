/*
 * Walks small folder trees built in temporary folders and compares what the handlers reported with
 * the expected folders, files and batches. A test first sets options, extensions, start folders
 * and the mount table, then runs the walk with ScanNow, whose results are read as soon as it
 * returns, or with Start, which needs WaitFor or Stop before the final state is checked. Handlers
 * and test share a WalkRecord, plus atomics where both threads are active at once. A stopped walk
 * leaves its folder in LastPath and sets SkipLast, and the next walk resumes from that pair.
 */
#include "library/scan/UltraScanFrame.h"
#include "library/scan/UltraScanThread.h"

#include "core/TextEngine.h"
#include "platform/MountTable.h"

#include "ScanTestTree.h"
#include "support/StandInMounts.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace corvane_test;
using ::testing::ElementsAre;

namespace {

using Opt = TUltraScanOption;

// A scanner over the start folder root, without the gentle pauses.
struct ScanFixture {
    // Ends with "/", so file names are appended to it directly. It must be declared before record,
    // which is initialised from it.
    std::string root = MakeTempFolder();
    TUltraScanFrame frame;
    // With root as the base, the start folder itself is recorded as "" and a file below it as, for
    // example, "a/a.mp3".
    WalkRecord record{root};

    // Attach stores the address of record in the frame's handlers, so a fixture has to stay where
    // it was built. Tests that assign a handler afterwards replace the recording one.
    ScanFixture() {
        frame.SetSleeped(false);
        frame.SetScanMode(TUltraScanMode::fsmDynamic);
        // sfoSpecialPath makes the walk start from Paths(). Tests that leave it out start from the
        // drives of the mount table instead.
        frame.SetOptions({Opt::sfoUseExt, Opt::sfoSpecialPath, Opt::sfoSubDir});
        frame.SetExts("*.MP3;*.OGG;");
        frame.Paths() = {root};
        // The start folder is also the only drive, so nothing below it counts as another mount
        // unless a test sets a new table.
        frame.SetMountTable(FakeDrives({root}));
        record.Attach(frame);
    }
};

// Counts from 1: Numbered("", 3, ".mp3") gives s1.mp3, s2.mp3 and s3.mp3, and a count of 0 gives
// an empty list. Up to 9 the sorted order equals the numeric one; from 10 on, s10 would sort
// before s2.
std::vector<std::string> Numbered(const std::string& folder, int count, const std::string& ext) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(folder + "s" + std::to_string(i) + ext);
    return names;
}

} // namespace

TEST(UltraScanFrame, NineWantedFilesGiveBatchesOfFourFourAndOne) {
    ScanFixture scan;
    MakeTree(scan.root, Numbered("", 9, ".mp3"));
    scan.frame.ScanNow();
    // An assertion, because the lines below index three batches and must not run with fewer.
    ASSERT_EQ(scan.record.batches.size(), 3u);
    EXPECT_EQ(scan.record.batches[0].size(), 4u);
    EXPECT_EQ(scan.record.batches[1].size(), 4u);
    // 9 = 4 + 4 + 1: the files left over at the end of the walk are still delivered, as a short
    // batch.
    EXPECT_EQ(scan.record.batches[2].size(), 1u);
    EXPECT_EQ(scan.record.batches[0][0], "s1.mp3"); // bare names with FirstFile on
    EXPECT_TRUE(scan.frame.Files().empty());
    EXPECT_TRUE(scan.frame.Finished());

    scan.record.batches.clear();
    scan.frame.SetScanMode(TUltraScanMode::fsmStatic);
    scan.frame.ScanNow();
    // Static mode never calls OnRefresh, yet it still asks OnFindFile about each candidate. The
    // record of found files was not cleared, so it holds 9 + 9 = 18.
    EXPECT_TRUE(scan.record.batches.empty());
    EXPECT_EQ(scan.record.found.size(), 18u);
}

TEST(UltraScanFrame, UnwantedFilesNeverReachABatch) {
    ScanFixture scan;
    MakeTree(scan.root, {"a.mp3", "b.mp3"});
    // Both files have a wanted extension and are asked about; the handler's false alone keeps
    // b.mp3 out of the batch.
    scan.record.wanted = [](const std::string& file) { return file.ends_with("a.mp3"); };
    scan.frame.ScanNow();
    ASSERT_EQ(scan.record.batches.size(), 1u);
    EXPECT_THAT(scan.record.batches[0], ElementsAre("a.mp3"));
}

TEST(UltraScanFrame, ExtensionsMatchInAnyCase) {
    struct Case {
        const char* name;
        bool candidate;
    } cases[] = {
        {"lower.mp3", true},  {"UPPER.MP3", true}, {"Mixed.Mp3", true},
        {"song.ogg", true},   {"noext", false},    {"song.mp", false},
        {"song.mp33", false}, {"song.", false},    {"two.dots.mp3", true},
    };
    ScanFixture scan;
    scan.frame.SetExts("*.mp3;*.OGG;"); // patterns written in lower case match too
    for (const Case& c : cases)
        MakeTree(scan.root, {c.name});
    scan.frame.ScanNow();
    // The extension is tested before OnFindFile, so a name missing from found was refused by its
    // pattern. "song.mp" and "song.mp33" are one character short and one too long, which a mere
    // prefix comparison would let through.
    for (const Case& c : cases) {
        const bool asked =
            std::find(scan.record.found.begin(), scan.record.found.end(), c.name) != scan.record.found.end();
        EXPECT_EQ(asked, c.candidate) << c.name;
    }
}

TEST(UltraScanFrame, FilesComeFirstThenSortedSubFoldersDepthFirst) {
    ScanFixture scan;
    MakeTree(scan.root, {"b/", "b/z.mp3", "A/", "A/deep/", "A/deep/d.mp3", "c/", "top.mp3", "C2/"});
    scan.frame.ScanNow();
    // Sorting ignores case: byte order would put "C2/" before "b/". "A/deep/" comes before "b/"
    // because a folder's whole subtree is finished first, and folders without files, such as "c/",
    // are reported too.
    EXPECT_THAT(scan.record.folders, ElementsAre("", "A/", "A/deep/", "b/", "c/", "C2/"));
    EXPECT_THAT(scan.record.found, ElementsAre("top.mp3", "A/deep/d.mp3", "b/z.mp3"));
}

TEST(UltraScanFrame, WithoutSubDirOnlyTheStartFoldersAreWalked) {
    ScanFixture scan;
    MakeTree(scan.root, {"top.mp3", "sub/", "sub/s.mp3"});
    scan.frame.SetOptions({Opt::sfoUseExt, Opt::sfoSpecialPath});
    scan.frame.ScanNow();
    // The start folder is still reported through OnPath; only the descent into "sub/" is switched
    // off.
    EXPECT_THAT(scan.record.folders, ElementsAre(""));
    EXPECT_THAT(scan.record.found, ElementsAre("top.mp3"));
}

TEST(UltraScanFrame, NeverEntersHiddenFoldersLinkedFoldersOrOtherMounts) {
    ScanFixture scan;
    MakeTree(scan.root, {"music/", "music/a.mp3", ".cache/", ".cache/hidden.mp3", "mnt/", "mnt/other.mp3",
                         "elsewhere/", "elsewhere/e.mp3"});
    // Following this link would lead back to the start folder and from there into music again,
    // without end.
    std::filesystem::create_directory_symlink("..", scan.root + "music/loop");
    // The target is walked under its own name as well, so following the link would report e.mp3
    // twice.
    std::filesystem::create_directory_symlink(scan.root + "elsewhere", scan.root + "linked");
    // A link to a file counts as a file and is reported under the link's name, while the dangling
    // one below is not reported at all.
    std::filesystem::create_symlink(scan.root + "music/a.mp3", scan.root + "music/alias.mp3");
    std::filesystem::create_symlink(scan.root + "missing.mp3", scan.root + "dangling.mp3");
    // Turns "mnt" into a drive of its own, so the walk that starts at root has to stop at its
    // edge.
    scan.frame.SetMountTable(FakeDrives({scan.root, scan.root + "mnt"}));
    scan.frame.ScanNow();
    EXPECT_THAT(scan.record.folders, ElementsAre("", "elsewhere/", "music/"));
    EXPECT_THAT(scan.record.found, ElementsAre("elsewhere/e.mp3", "music/a.mp3", "music/alias.mp3"));
    EXPECT_TRUE(scan.frame.Finished());
}

TEST(UltraScanFrame, AFolderThatCannotBeReadIsReportedAndPassed) {
    ScanFixture scan;
    MakeTree(scan.root,
             {"first.mp3", "gone/", "gone/g.mp3", "later/", "later/l.mp3", "locked/", "locked/k.mp3"});
    // The folder vanishes between the listing of its parent and its own walk.
    scan.record.wanted = [&](const std::string& file) {
        // Files of a folder are handled before its subfolders, so "gone" is removed after the
        // parent was listed but before its turn comes.
        if (file.ends_with("first.mp3"))
            std::filesystem::remove_all(scan.root + "gone");
        return true;
    };
    const bool canLock = ::geteuid() != 0; // permissions do not stop root
    if (canLock)
        std::filesystem::permissions(scan.root + "locked", std::filesystem::perms::none);
    scan.frame.ScanNow();
    if (canLock)
        std::filesystem::permissions(scan.root + "locked", std::filesystem::perms::owner_all);
    // OnPath is called before a folder is opened, so the vanished and the locked folder both
    // appear here although neither can be listed.
    EXPECT_THAT(scan.record.folders, ElementsAre("", "gone/", "later/", "locked/"));
    // For root, locked/k.mp3 is found as well, so the list of files is checked by parts and not as
    // a whole.
    EXPECT_EQ(scan.record.found.front(), "first.mp3");
    EXPECT_NE(std::find(scan.record.found.begin(), scan.record.found.end(), "later/l.mp3"),
              scan.record.found.end());
    EXPECT_TRUE(scan.frame.Finished());
}

TEST(UltraScanFrame, ExclusionsArePrefixesAndFirstLevelNames) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"usr/", "usr/u.mp3", "USR2/", "Data/", "Data/Music/", "Data/Music/usr/",
                     "Data/Music/usr/deep.mp3", "sys/", "sys/s.mp3", "keep/", "keep/k.mp3", "keeper/"});
    // Built without ScanFixture because this walk must start at the drives: sfoSpecialPath is left
    // out and Paths() stays unset.
    TUltraScanFrame frame;
    WalkRecord record{drive};
    record.Attach(frame);
    frame.SetSleeped(false);
    frame.SetOptions({Opt::sfoUseExt, Opt::sfoSubDir});
    frame.SetExts("*.MP3;");
    frame.SetMountTable(FakeDrives({drive}));
    // A full path compared as a prefix: with its closing "/" it covers "keep/" but not "keeper/".
    frame.ExcludePaths().Put(drive + "keep/", " ");
    // Matches whole names directly below a drive: "usr/" is left out, while "USR2/" and the deeper
    // "Data/Music/usr/" are walked.
    frame.ExcludeRootPaths().Put("usr", " ");
    // Written in upper case to show that "sys/" is matched regardless of case.
    frame.ExcludeRootPaths().Put("SYS", " ");
    frame.ScanNow();
    EXPECT_THAT(record.folders,
                ElementsAre("", "Data/", "Data/Music/", "Data/Music/usr/", "keeper/", "USR2/"));
    EXPECT_THAT(record.found, ElementsAre("Data/Music/usr/deep.mp3"));
}

TEST(UltraScanFrame, TheDocumentsFolderIsExcludedOnlyWithRootKeys) {
    const std::string home = std::getenv("HOME");
    MakeTree(home + "/",
             {"Documents/", "Documents/Songs/", "Documents/Songs/d.mp3", "Music/", "Music/m.mp3"});
    TUltraScanFrame frame;
    WalkRecord record{home + "/"};
    record.Attach(frame);
    frame.SetSleeped(false);
    frame.SetOptions({Opt::sfoUseExt, Opt::sfoSpecialPath, Opt::sfoSubDir});
    frame.SetExts("*.MP3;");
    // Given without a closing "/", unlike the base of the record; the walk adds it, as the
    // relative paths below show.
    frame.Paths() = {home};
    frame.SetMountTable(FakeDrives({"/"}));
    frame.ScanNow();
    EXPECT_THAT(record.found, ElementsAre("Documents/Songs/d.mp3", "Music/m.mp3"));

    record.found.clear();
    // The key matches no folder. Its presence alone is what makes the walk leave out Documents, so
    // only Music remains.
    frame.ExcludeRootPaths().Put("no-such-folder", " ");
    frame.ScanNow();
    EXPECT_THAT(record.found, ElementsAre("Music/m.mp3"));
    std::filesystem::remove_all(home + "/Documents");
    std::filesystem::remove_all(home + "/Music");
}

TEST(UltraScanFrame, DrivesAreFixedMountsInPathOrderEachDeviceOnce) {
    const std::string root = MakeTempFolder();
    MakeTree(root, {"a/", "b/", "c/", "d/", "e/"});
    using platform::DriveType;
    const platform::MountTable table({
        {root + "b", "ext4", "/dev/sdb1", DriveType::Fixed},
        {"/", "ext4", "/dev/sda1", DriveType::Fixed},
        {root + "a", "ext4", "/dev/sdb1", DriveType::Fixed}, // a bind mount of b's device
        {root + "c", "nfs", "server:/music", DriveType::Remote},
        {root + "d", "tmpfs", "tmpfs", DriveType::Skipped},
        {root + "e", "ext4", "/dev/sdc1", DriveType::Fixed},
        {root + "e", "tmpfs", "tmpfs", DriveType::Skipped}, // hides the one below
    });
    // Keeps the order of the returned drives, so the checks below cover the sorting as well as the
    // selection.
    const auto mountPoints = [](const std::vector<const platform::MountEntry*>& drives) {
        std::vector<std::string> points;
        for (const auto* drive : drives)
            points.push_back(drive->MountPoint);
        return points;
    };
    // a and b share /dev/sdb1, and a is kept because it comes first in path order, although b is
    // listed first. e is absent because a later entry on the same mount point hides the fixed one.
    EXPECT_THAT(mountPoints(TUltraScanFrame::Drives(table, false)), ElementsAre("/", root + "a"));
    // The flag adds remote mounts and nothing else: c joins, while the skipped d and e stay out.
    EXPECT_THAT(mountPoints(TUltraScanFrame::Drives(table, true)), ElementsAre("/", root + "a", root + "c"));
}

TEST(UltraScanFrame, StopRecordsTheFolderAndTheNextWalkResumesThere) {
    ScanFixture scan;
    // Created in an order unlike the sorted walk order, so a resume that
    // followed the listing order would skip folders never walked.
    MakeTree(scan.root, {"z/", "z/z.mp3", "m/", "m/m1.mp3", "m/m2.mp3", "m/inner/", "m/inner/i.mp3", "a/",
                         "a/a.mp3", "top.mp3"});
    // Runs on the walking thread, inside the walk it stops. The record adds the file before
    // asking, so m1.mp3 is still listed, and the walk ends before m2.mp3.
    scan.record.wanted = [&](const std::string& file) {
        if (file.ends_with("m1.mp3"))
            scan.frame.Stop();
        return true;
    };
    scan.frame.ScanNow();
    // The resume point is a folder, not a file, so it names "m/" and not how far the walk got
    // inside it.
    EXPECT_EQ(scan.frame.LastPath(), scan.root + "m/");
    EXPECT_TRUE(scan.frame.SkipLast());
    EXPECT_FALSE(scan.frame.Finished());
    EXPECT_THAT(scan.record.found, ElementsAre("top.mp3", "a/a.mp3", "m/m1.mp3"));

    scan.record.found.clear();
    scan.record.wanted = [](const std::string&) { return true; };
    scan.frame.ScanNow();
    // The resumed folder is walked again from its first file, so m1.mp3 is reported a second time
    // rather than m2.mp3 being lost. "a/" and the files of the start folder are passed over.
    EXPECT_THAT(scan.record.found, ElementsAre("m/m1.mp3", "m/m2.mp3", "m/inner/i.mp3", "z/z.mp3"));
    // Reaching the resume point ends resume mode; otherwise the following walk would skip folders
    // again.
    EXPECT_FALSE(scan.frame.SkipLast());
    EXPECT_TRUE(scan.frame.Finished());
}

TEST(UltraScanFrame, ADeletedResumePointStartsAFreshWalk) {
    ScanFixture scan;
    MakeTree(scan.root, {"a/", "a/a.mp3", "b/", "b/b.mp3"});
    // This folder was never created. Searching for it would skip every folder, so the walk has to
    // drop the resume point before it starts.
    scan.frame.SetLastPath(scan.root + "gone/");
    scan.frame.SetSkipLast(true);
    scan.frame.ScanNow();
    EXPECT_THAT(scan.record.found, ElementsAre("a/a.mp3", "b/b.mp3"));
    EXPECT_FALSE(scan.frame.SkipLast());
}

TEST(UltraScanFrame, AResumePointThatIsAStartFolderIsMetOnEntry) {
    ScanFixture scan;
    const std::string second = MakeTempFolder();
    MakeTree(scan.root, {"first.mp3"});
    MakeTree(second, {"second.mp3"});
    scan.frame.Paths() = {scan.root, second};
    // The resume point is itself a start folder, so it must be compared on entering a start folder
    // and not just among the subfolders of a listing.
    scan.frame.SetLastPath(second);
    scan.frame.SetSkipLast(true);
    scan.frame.ScanNow();
    // The second folder lies outside the record's base, so its path is recorded in full.
    EXPECT_THAT(scan.record.found, ElementsAre(second + "second.mp3"));
    EXPECT_TRUE(scan.frame.Finished());
}

TEST(UltraScanFrame, AResumePointNeverMetEndsResumeModeUnfinished) {
    ScanFixture scan;
    const std::string outside = MakeTempFolder();
    MakeTree(scan.root, {"a/", "a/a.mp3"});
    // Unlike a deleted resume point, this folder exists, so the walk does look for it, but it lies
    // below no start folder.
    scan.frame.SetLastPath(outside);
    scan.frame.SetSkipLast(true);
    scan.frame.ScanNow();
    EXPECT_TRUE(scan.record.found.empty());
    // Nothing was walked, so the walk does not count as finished. Clearing SkipLast keeps the next
    // one from skipping everything again.
    EXPECT_FALSE(scan.frame.SkipLast());
    EXPECT_FALSE(scan.frame.Finished());
}

TEST(UltraScanFrame, ResumeStartsAtTheDriveOfTheResumePointOrAfreshWhenItIsGone) {
    const std::string first = MakeTempFolder();
    const std::string second = MakeTempFolder();
    MakeTree(first, {"one.mp3"});
    MakeTree(second, {"music/", "music/two.mp3"});
    TUltraScanFrame frame;
    // No base is given, so paths are recorded in full and show which drive they came from.
    WalkRecord record;
    record.Attach(frame);
    frame.SetSleeped(false);
    frame.SetOptions({Opt::sfoUseExt, Opt::sfoSubDir});
    frame.SetExts("*.MP3;");
    frame.SetMountTable(FakeDrives({first, second}));
    frame.SetLastPath(second + "music/");
    frame.SetSkipLast(true);
    frame.ScanNow();
    // The walk begins at the drive holding the resume point, so one.mp3 on the earlier drive is
    // not reported.
    EXPECT_THAT(record.found, ElementsAre(second + "music/two.mp3"));

    record.found.clear();
    // The resume folder still exists on disk, but its drive has left the table, and that is enough
    // for a fresh walk.
    frame.SetMountTable(FakeDrives({first}));
    frame.SetLastPath(second + "music/");
    frame.SetSkipLast(true);
    frame.ScanNow();
    EXPECT_THAT(record.found, ElementsAre(first + "one.mp3"));
    EXPECT_TRUE(frame.Finished());
}

TEST(UltraScanFrame, StartWalksEveryTimeAlsoAfterScanNow) {
    ScanFixture scan;
    MakeTree(scan.root, {"a.mp3"});
    scan.frame.ScanNow();
    scan.frame.Start();
    scan.frame.WaitFor();
    scan.frame.Start();
    scan.frame.WaitFor();
    // One file seen by three walks: ScanNow once and Start twice.
    EXPECT_EQ(scan.record.found.size(), 3u);
    // A walk that ran to its end keeps its walk object, merely no longer running; Stop is what
    // releases it.
    ASSERT_NE(scan.frame.Thread(), nullptr);
    EXPECT_FALSE(scan.frame.Thread()->Running());
}

TEST(UltraScanFrame, AStalePauseDoesNotHoldUpANewWalk) {
    ScanFixture scan;
    MakeTree(scan.root, {"a.mp3"});
    // If Start kept this flag, the walk would wait for someone to clear it and WaitFor below would
    // not return.
    scan.frame.Thread()->SetPaused(true); // acknowledged by nobody
    scan.frame.Start();
    scan.frame.WaitFor();
    EXPECT_THAT(scan.record.found, ElementsAre("a.mp3"));
}

TEST(UltraScanFrame, StopWhilePausedReturnsWithinASecond) {
    ScanFixture scan;
    MakeTree(scan.root, Numbered("", 5, ".mp3"));
    std::atomic<int> acknowledgements{0};
    scan.frame.OnPauseThreadOk = [&](TUltraScanFrame*) { ++acknowledgements; };
    // Replaces the recording handler and pauses at the start folder, before any of its files is
    // considered; that is why found is still empty below.
    scan.frame.OnPath = [&](void*, const std::string&) { scan.frame.Thread()->SetPaused(true); };
    scan.frame.Start();
    // Waiting for three calls shows that the paused walk keeps acknowledging. It also makes sure
    // that Stop meets a walk that is really held.
    while (acknowledgements < 3) // repeated while paused
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(scan.frame.PauseThreadOk());
    EXPECT_TRUE(scan.record.found.empty());

    const auto before = std::chrono::steady_clock::now();
    scan.frame.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(scan.frame.Thread(), nullptr); // the walk object of a stopped walk is released
    // The walk was held in its start folder, so that folder becomes the resume point even though
    // no file was handled.
    EXPECT_EQ(scan.frame.LastPath(), scan.root);
    EXPECT_TRUE(scan.frame.SkipLast());
}

// A handler may stop the walk while another thread is already waiting for it
// in Stop: the walking thread must not queue behind that waiter.
TEST(UltraScanFrame, AHandlerStopsTheWalkWhileAnotherThreadWaitsForIt) {
    ScanFixture scan;
    MakeTree(scan.root, Numbered("", 3, ".mp3"));
    std::atomic<bool> inHandler{false};
    scan.record.wanted = [&](const std::string&) {
        // Fetched once, before the other thread calls Stop, because Thread() gives null after a
        // stopped walk is released.
        const auto walk = scan.frame.Thread();
        inHandler = true;
        // The walking thread itself waits here, so Running must turn false as soon as a stop is
        // requested, not when the thread ends. Otherwise this loop would never finish.
        while (walk && walk->Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the other thread is now waiting
        scan.frame.Stop();
        return false;
    };
    scan.frame.Start();
    // Stop is called only once the walk is inside the handler, so both calls are sure to overlap.
    while (!inHandler)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scan.frame.Stop();
    EXPECT_EQ(scan.frame.Thread(), nullptr);
    EXPECT_FALSE(scan.frame.Finished());
}

TEST(UltraScanFrame, PauseHoldsTheWalkUntilCleared) {
    ScanFixture scan;
    MakeTree(scan.root, Numbered("", 3, ".mp3"));
    std::atomic<bool> acknowledged{false};
    scan.frame.OnPauseThreadOk = [&](TUltraScanFrame*) { acknowledged = true; };
    // The tree has no subfolders, so OnPath fires once and clearing the pause a single time lets
    // the walk run to its end.
    scan.frame.OnPath = [&](void*, const std::string&) { scan.frame.Thread()->SetPaused(true); };
    scan.frame.Start();
    while (!acknowledged)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Three files take far less than this, so a walk that ignored the pause would be over and
    // Running would be false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(scan.frame.Thread()->Running());
    scan.frame.Thread()->SetPaused(false);
    scan.frame.WaitFor();
    EXPECT_EQ(scan.record.found.size(), 3u);
    EXPECT_TRUE(scan.frame.Finished());
}

TEST(UltraScanFrame, AnErrorInAHandlerEndsAnAsynchronousWalkCleanly) {
    ScanFixture scan;
    MakeTree(scan.root, {"a.mp3"});
    // An exception that leaves a thread's function terminates the whole program, so the walk has
    // to catch it, end, and count as unfinished.
    scan.frame.OnFindFile = [](TUltraScanFrame*, const std::string&) -> bool {
        throw std::runtime_error("x");
    };
    scan.frame.Start();
    scan.frame.WaitFor();
    EXPECT_FALSE(scan.frame.Thread()->Running());
    EXPECT_FALSE(scan.frame.Finished());
}

TEST(UltraScanFrame, LikedFoldersAloneHaveTheirFilesConsidered) {
    ScanFixture scan;
    MakeTree(scan.root, {"x.mp3", "My Music/", "My Music/m.mp3", "My Music/Sub/", "My Music/Sub/s.mp3",
                         "Other/", "Other/o.mp3"});
    scan.frame.SetOptions({Opt::sfoUseExt, Opt::sfoSpecialPath, Opt::sfoSubDir, Opt::sfoUseLike});
    // Matched anywhere in the path and in any case, so "music" covers "My Music/" and, through its
    // parent, "My Music/Sub/".
    scan.frame.LikedPath() = {"music"};
    scan.frame.ScanNow();
    EXPECT_THAT(scan.record.found, ElementsAre("My Music/m.mp3", "My Music/Sub/s.mp3"));
    // Folders that are not liked are still entered and reported, since a liked one may lie deeper;
    // only their files are passed over.
    EXPECT_THAT(scan.record.folders, ElementsAre("", "My Music/", "My Music/Sub/", "Other/"));
}

// A drive that goes away while it is walked fails the walk, however it goes:
// its folder moved away, emptied, or the drive gone from the mount table
// (which the walk reads afresh). A folder gone from a drive that stays does not.
TEST(UltraScanFrame, ADriveGoneDuringTheWalkLeavesItUnfinished) {
    struct DriveCase {
        const char* Name;
        std::function<void(const std::string& drive, StandInMounts& mounts)> Act;
        bool Lost;
    };
    const DriveCase cases[] = {
        {"FolderMovedAway",
         [](const std::string& drive, StandInMounts&) {
             // The drive path ends with "/", so parent_path only strips that: ".../drive/" becomes
             // ".../drive" and the folder moves to ".../drive.away" beside it.
             std::filesystem::rename(drive, std::filesystem::path(drive).parent_path().string() + ".away");
         },
         true},
        {"FolderEmptied",
         [](const std::string& drive, StandInMounts&) {
             // Moves the folders up beside the drive, whose own folder stays in place but empty,
             // as a mount point looks after an unmount.
             for (const char* folder : {"a", "b", "c", "d"})
                 std::filesystem::rename(drive + folder, drive + "../" + folder);
         },
         true},
        {"LeftTheMountTable", [](const std::string&, StandInMounts& mounts) { mounts.Write({}); }, true},
        {"AFolderOfItVanished",
         [](const std::string& drive, StandInMounts&) { std::filesystem::remove_all(drive + "c/"); }, false},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One level below the temporary folder, so the cases that move things out of the drive
        // still stay inside it.
        const std::string drive = MakeTempFolder() + "drive/";
        MakeTree(drive, {"a/", "a/1.mp3", "b/", "b/2.mp3", "c/", "c/3.mp3", "d/", "d/4.mp3"});
        // No table is set on the frame here, so the walk reads the mounts itself and notices when
        // they change.
        StandInMounts mounts({drive});
        TUltraScanFrame frame;
        frame.SetSleeped(false);
        frame.SetOptions({Opt::sfoUseExt, Opt::sfoSubDir});
        frame.SetExts("*.MP3;");
        WalkRecord record(drive);
        record.Attach(frame);
        // Acts on entering "b/": by then a/1.mp3 has been reported and the listing already names
        // "c/" and "d/", so the drive is lost in the middle of the walk.
        frame.OnPath = [&](void*, const std::string& path) {
            if (path == drive + "b/")
                c.Act(drive, mounts);
        };
        frame.ScanNow();
        EXPECT_EQ(frame.DriveLost(), c.Lost);
        EXPECT_EQ(frame.Finished(), !c.Lost);
        EXPECT_THAT(record.found, ::testing::Contains("a/1.mp3")) << "the walk went through the drive";
    }
}

TEST(UltraScanFilters, SizeFilterSkipsSmallFilesOnlyWhenIncluded) {
    const std::string root = MakeTempFolder();
    WriteFile(root + "small.mp3", "x");
    TUltraScanFilters none;
    none.SetParam(root + "small.mp3");
    // Without an included filter type nothing can match, however small the file is.
    EXPECT_FALSE(none.Matched());

    TUltraScanFilters sized({TUltraScanIncludeFilterType::iftLimitFileSize});
    sized.SetParam(root + "small.mp3");
    EXPECT_TRUE(sized.Matched());
    EXPECT_TRUE(sized.NeedSkip());
    EXPECT_EQ(sized.FilterResult(), ""); // a skipping match stops the run before copying
    // The size limit applies to files only: with the type set to paths, the same one-byte file no
    // longer matches.
    sized.SetFilterType(TUltraScanFilterType::usftPath);
    sized.SetParam(root + "small.mp3");
    EXPECT_FALSE(sized.Matched());
}
