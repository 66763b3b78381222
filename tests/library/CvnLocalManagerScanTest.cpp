/*
 * Runs the library's file scan against small folder trees built on disk and checks what ends up in
 * the catalogue, the option files and the progress flags. The fixture gives a test its own work
 * path and home folder and an empty drive table, so a test names the drives it wants before it
 * starts a scan. Some tests call the scan steps directly on the test thread. Others start the
 * control thread, which runs a quick search of likely music folders and then a full scan of the
 * drives, and wait for it by polling. Stopping, pausing and reopening are checked through the last
 * path, the skip flag and the two plan flags, which decide what the next run still has to do.
 */
#include "library/catalogue/CvnLocalManager.h"
#include "library/scan/UltraScanThread.h"

#include "audio/CvnFormats.h"
#include "core/CvnNotifyMan.h"

#include "ScanTestTree.h"
#include "support/StandInMounts.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace corvane_test;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// Counts from 1, so Numbered("b/", 2) gives "b/s1.mp3" and "b/s2.mp3". The folder is only a prefix
// and needs its own trailing slash; an empty one puts the files at the root of the tree.
std::vector<std::string> Numbered(const std::string& folder, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(folder + "s" + std::to_string(i) + ".mp3");
    return names;
}

// Polls on the calling thread every 2 ms and tests the condition before the deadline, so a
// condition that already holds succeeds whatever the bound. The scan thread may be changing what
// the condition reads, which is why tests pass atomics or ask the library.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds bound = corvane_test::kHangGuard) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A library in a fresh work path, with a home folder of its own and the fixed
// drives the test names.
class LocalManagerScan : public testing::Test {
protected:
    // HOME is changed before the manager exists, so nothing it does can pick up the real home
    // folder. The empty drive table keeps the machine's own drives out of a scan until a test
    // calls UseDrives.
    LocalManagerScan() : FWork(MakeTempFolder()), FHome(MakeTempFolder()), FOldHome(std::getenv("HOME")) {
        ::setenv("HOME", FHome.c_str(), 1);
        FLibrary = std::make_unique<TCvnLocalManager>();
        FLibrary->SetWorkPath(FWork);
        FLibrary->OpenLibrary();
        FLibrary->Scan().SetMountTable(FakeDrives({}));
    }
    // The scan is stopped before the manager goes, and HOME is put back only after that, so no
    // walk sees the old home folder. FLibrary is used without a check: a test that resets it must
    // create a new one before it ends.
    ~LocalManagerScan() override {
        FLibrary->StopScan();
        FLibrary.reset();
        ::setenv("HOME", FOldHome.c_str(), 1);
    }

    void UseDrives(const std::vector<std::string>& roots) {
        FLibrary->Scan().SetMountTable(FakeDrives(roots));
    }

    // Every file of the catalogue as folder + name.
    static std::vector<std::string> CatalogueFiles(TCvnLocalManager& library) {
        // Null list items are skipped. The result follows the order of the catalogue's list, so
        // callers compare it without regard to order.
        std::vector<std::string> files;
        for (int i = 0; i < library.FolderFilesListCount(); ++i)
            if (auto* item = library.FolderFilesListItem(i))
                files.push_back(item->Directory() + item->FileName());
        return files;
    }

    // True means only that the thread is no longer running, not that a plan finished; callers
    // check the flags for that. The wait relies on Running() being set by the time StartScanThread
    // returns, or it could end before the walk began.
    bool RunScanThreadToEnd() {
        FLibrary->StartScanThread();
        return WaitUntil([&] { return !FLibrary->ThreadScanAudioFiles()->Running(); });
    }

    std::string FWork;
    std::string FHome;
    std::string FOldHome;
    std::unique_ptr<TCvnLocalManager> FLibrary;
};

} // namespace

TEST_F(LocalManagerScan, MissingOptionFilesGiveTheDefaults) {
    const auto general = FLibrary->GeneralMusicPaths();
    // The size is asserted first because front() and back() may not be called on an empty list.
    ASSERT_EQ(general.size(), 16u);
    EXPECT_EQ(general.front(), "MP3/");
    EXPECT_EQ(general.back(), "MY DOWNLOADS/");
    const auto excluded = FLibrary->ExcludeRootPaths();
    EXPECT_EQ(excluded.front(), "Inetpub");
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), "Program Files"), excluded.end());
    for (const char* linux : {"proc", "sys", "usr", "var", "lost+found", "snap"})
        EXPECT_NE(std::find(excluded.begin(), excluded.end(), linux), excluded.end()) << linux;
    std::vector<std::string> exts;
    TCvnLocalManager::SplitExtList(TCvnFormats::ScanFileExts(), exts);
    EXPECT_EQ(FLibrary->ScanFileExts(), exts);
    EXPECT_EQ(exts.size(), 7u);
}

TEST_F(LocalManagerScan, OptionFilesReadCrLfAndLfLinesAsTheyAre) {
    // Gives four entries: the blanks around " My Songs " stay, the empty line counts as an entry,
    // and "last" counts without a line end.
    WriteFile(FWork + "GeneralMusicPaths.dat", "Music/\r\n My Songs \r\n\r\nlast");
    // A file that exists but is empty means an empty list, unlike a missing file, which brings the
    // defaults.
    WriteFile(FWork + "ExcludeRootPaths.dat", "");
    WriteFile(FWork + "ScanFileExts.dat", "*.MP3\n*.OGG\n");
    FLibrary->LoadScanOptions();
    EXPECT_THAT(FLibrary->GeneralMusicPaths(), ElementsAre("Music/", " My Songs ", "", "last"));
    EXPECT_TRUE(FLibrary->ExcludeRootPaths().empty());
    EXPECT_THAT(FLibrary->ScanFileExts(), ElementsAre("*.MP3", "*.OGG"));
}

// A CR before a line end cannot be written back (lines end with LF alone), so
// it is read as part of the line end; a CR inside a line stays.
TEST_F(LocalManagerScan, OptionLinesLoadSaveAndLoadBackAsFirstLoaded) {
    // Both CRs before the first LF go, the one between "a" and "b" stays, and the one at the very
    // end of the file goes as if a line end followed. A CR kept at a line end would be lost on the
    // next load, and the two loads would differ.
    WriteFile(FWork + "GeneralMusicPaths.dat", "Music/\r\r\na\rb/\r\nlast\r");
    FLibrary->LoadScanOptions();
    EXPECT_THAT(FLibrary->GeneralMusicPaths(), ElementsAre("Music/", "a\rb/", "last"));
    ASSERT_TRUE(FLibrary->SaveScanOptions());
    FLibrary->LoadScanOptions();
    EXPECT_THAT(FLibrary->GeneralMusicPaths(), ElementsAre("Music/", "a\rb/", "last"));
}

// A long list is read whole and written back whole; a file beyond any list of
// ours is refused and never written over.
TEST_F(LocalManagerScan, LongOptionFilesAreKeptWholeAndHugeOnesLeftAlone) {
    std::string lines;
    for (int i = 0; i < 60000; ++i) // beyond the 1 MiB that reading once stopped at
        lines += "Folder number " + std::to_string(i) + "/\n";
    // The text is 1,248,890 bytes: 16 fixed bytes in a line, 960,000 together, plus 288,890
    // digits. That is above 1 MiB, which is 1,048,576.
    WriteFile(FWork + "GeneralMusicPaths.dat", lines);
    FLibrary->LoadScanOptions();
    EXPECT_EQ(FLibrary->GeneralMusicPaths().size(), 60000u);
    ASSERT_TRUE(FLibrary->SaveScanOptions());
    EXPECT_EQ(ReadFile(FWork + "GeneralMusicPaths.dat"), lines);

    const std::string huge = FWork + "ExcludeRootPaths.dat";
    WriteFile(huge, "sparse");
    // Growing the file pads it with zero bytes to 68,157,440 bytes without the test having to
    // write them.
    std::filesystem::resize_file(huge, uint64_t{65} << 20);
    FLibrary->LoadScanOptions();
    EXPECT_EQ(FLibrary->ExcludeRootPaths().size(), 23u); // the defaults
    FLibrary->SetExcludeRootPaths({"x"});
    // The save reports success although it passes over this list. Had the one entry "x" been
    // written, the file would have shrunk to a few bytes, so the unchanged size proves that it was
    // left alone.
    EXPECT_TRUE(FLibrary->SaveScanOptions());
    EXPECT_EQ(std::filesystem::file_size(huge), uint64_t{65} << 20);
}

TEST_F(LocalManagerScan, SavedOptionsLoadBackAndAnEmptyExtensionListStaysEmpty) {
    FLibrary->SetGeneralMusicPaths({"A/", "B/"});
    FLibrary->SetScanFileExts({});
    EXPECT_TRUE(FLibrary->SaveLibrary());
    // An empty extension list is held as one entry of a single space. The same entry comes back
    // after reopening, so the choice of no extensions is not replaced by the defaults.
    EXPECT_THAT(FLibrary->ScanFileExts(), ElementsAre(" "));

    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    EXPECT_THAT(reopened.GeneralMusicPaths(), ElementsAre("A/", "B/"));
    EXPECT_THAT(reopened.ScanFileExts(), ElementsAre(" "));
    EXPECT_EQ(reopened.ExcludeRootPaths(), FLibrary->ExcludeRootPaths());
}

// Without OpenLibrary the option lists were never loaded, so writing them would replace the user's
// file with lists that never came from it. The save still succeeds.
TEST_F(LocalManagerScan, ALibraryThatNeverReadItsOptionsLeavesTheFilesAlone) {
    WriteFile(FWork + "GeneralMusicPaths.dat", "Mine/\n");
    TCvnLocalManager unopened;
    unopened.SetWorkPath(FWork);
    EXPECT_TRUE(unopened.SaveLibrary());
    EXPECT_EQ(ReadFile(FWork + "GeneralMusicPaths.dat"), "Mine/\n");
}

// Empty parts between semicolons are dropped, but a part holding a space is kept: "*.A B; ;" gives
// "*.A B" and " ". Joining puts a semicolon after the last part too, which the split then ignores.
TEST(LocalManagerScanExts, SplitAndJoin) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"*.MP3;*.OGG;", {"*.MP3", "*.OGG"}},
        {";;*.MP3;;", {"*.MP3"}},
        {"*.A B; ;", {"*.A B", " "}},
        {"", {}},
        {"*.WMA", {"*.WMA"}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry to show that the split appends. If it cleared the list
        // first, the erase below would take a real part and the comparison would fail.
        std::vector<std::string> parts{"kept"};
        TCvnLocalManager::SplitExtList(c.text, parts);
        parts.erase(parts.begin());
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    EXPECT_EQ(TCvnLocalManager::JoinExtList({"*.MP3", "*.OGG"}), "*.MP3;*.OGG;");
    EXPECT_EQ(TCvnLocalManager::JoinExtList({}), "");
}

TEST_F(LocalManagerScan, FoundFilesAreAddedOnceAndPlaylistsAndRefusedFilesNever) {
    const std::string folder = MakeTempFolder();
    MakeTree(folder, {"a.mp3", "list.m3u"});
    TUltraScanFrame& scan = FLibrary->Scan();
    EXPECT_TRUE(FLibrary->ScanFindFile(&scan, folder + "a.mp3"));
    // The second call also returns true while the count stays at 1: the result says that the file
    // is in the catalogue, not that it was newly added.
    EXPECT_TRUE(FLibrary->ScanFindFile(&scan, folder + "a.mp3"));
    EXPECT_EQ(FLibrary->GetFileCount(), 1);
    EXPECT_FALSE(FLibrary->ScanFindFile(&scan, folder + "list.m3u"));
    EXPECT_FALSE(FLibrary->ScanFindFile(&scan, folder + "vanished.mp3"));
    WriteFile(folder + "bad\nname.mp3", "x"); // cannot be stored: the library refuses it
    EXPECT_FALSE(FLibrary->ScanFindFile(&scan, folder + "bad\nname.mp3"));
    EXPECT_EQ(FLibrary->GetFileCount(), 1);
}

TEST_F(LocalManagerScan, AFileThatVanishesOrIsLockedIsSkippedAndTheWalkGoesOn) {
    const std::string folder = MakeTempFolder();
    MakeTree(folder, {"a.mp3", "b.mp3", "c.mp3", "locked.mp3", "sub/", "sub/d.mp3"});
    const bool canLock = ::geteuid() != 0; // permissions do not stop root
    if (canLock)
        std::filesystem::permissions(folder + "locked.mp3", std::filesystem::perms::none);
    TUltraScanFrame& scan = FLibrary->Scan();
    scan.SetSleeped(false);
    scan.SetOptions(
        {TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSpecialPath, TUltraScanOption::sfoSubDir});
    scan.SetExts("*.MP3;");
    scan.Paths() = {folder};
    // Removing b.mp3 while a.mp3 is being reported makes it vanish in the middle of the walk.
    // Whether or not its name was already read from the folder, it must not reach the catalogue,
    // and c.mp3 and the subfolder must still be visited.
    scan.OnFindFile = [&](TUltraScanFrame* sender, const std::string& file) {
        if (file.ends_with("a.mp3"))
            std::filesystem::remove(folder + "b.mp3");
        return FLibrary->ScanFindFile(sender, file);
    };
    // ScanNow walks on the calling thread and returns when the walk is over, so the catalogue can
    // be read straight after it.
    scan.ScanNow();
    std::vector<std::string> expected{folder + "a.mp3", folder + "c.mp3", folder + "sub/d.mp3"};
    if (!canLock)
        expected.push_back(folder + "locked.mp3");
    EXPECT_THAT(CatalogueFiles(*FLibrary), UnorderedElementsAreArray(expected));
    EXPECT_TRUE(scan.Finished());
}

TEST_F(LocalManagerScan, QuickSearchFindsMusicFoldersInAnyCaseUnderDrivesHomeDesktopAndDocuments) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"mp3/", "Other/"});
    MakeTree(FHome, {"Music/", "downloads/", "Desktop/", "Documents/", "Documents/My Music/", "Films/"});
    // The link leads to the folder that is already found as Music/. The expected list holds that
    // folder once, under its real name, so its files are not walked twice.
    std::filesystem::create_directory_symlink(FHome + "Music", FHome + "MUSICS");
    UseDrives({drive});
    FLibrary->ScanMusicFolders();
    // The order is drives, home, Desktop, then Documents, and the names keep their spelling on
    // disk: "MP3/" from the list matches "mp3/". Desktop is taken as a whole, while Documents only
    // gives the music folder inside it.
    EXPECT_THAT(FLibrary->Scan().Paths(), ElementsAre(drive + "mp3/", FHome + "Music/", FHome + "downloads/",
                                                      FHome + "Desktop/", FHome + "Documents/My Music/"));

    FLibrary->SetGeneralMusicPaths({"FILMS/"});
    FLibrary->ScanMusicFolders();
    // The second call replaces the paths of the first. Desktop/ stays although the new list does
    // not name it, because it does not depend on the list of music folder names.
    EXPECT_THAT(FLibrary->Scan().Paths(), ElementsAre(FHome + "Films/", FHome + "Desktop/"));
}

TEST_F(LocalManagerScan, ExclusionsHoldSystemFoldersAndNamesFoundOnADrive) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"usr/", "Program Files/", "SYS/"});
    UseDrives({drive});
    FLibrary->BuildScanExclusions();
    auto keys = [](TTextEngine& store) {
        std::vector<std::string> all;
        for (int i = 0; i < store.GetCount(); ++i) {
            std::string key;
            store.GetKey(i, key);
            all.push_back(key);
        }
        return all;
    };
    const auto paths = keys(FLibrary->Scan().ExcludePaths());
    for (const char* folder : {"/usr/", "/usr/lib/", "/opt/"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), folder), paths.end()) << folder;
    EXPECT_NE(std::find(paths.begin(), paths.end(), std::string(std::getenv("TMPDIR")) + "/"), paths.end());
    // Only names present at the root of the drive are held, so "proc" is absent. The drive's
    // "SYS/" is matched in any case and appears as "sys", the spelling of the exclusion list.
    EXPECT_THAT(keys(FLibrary->Scan().ExcludeRootPaths()), ElementsAre("Program Files", "sys", "usr"));
}

TEST_F(LocalManagerScan, ControlThreadRunsBothPlansAndSetsTheirFlags) {
    const std::string drive = MakeTempFolder();
    // The home folder is not on a listed drive, so m.mp3 has to come from the quick search. On the
    // drive, usr/ is an excluded root name, so system.mp3 must stay out although its extension
    // fits.
    MakeTree(drive, {"data/", "data/song.mp3", "usr/", "usr/system.mp3"});
    MakeTree(FHome, {"Music/", "Music/m.mp3"});
    UseDrives({drive});
    ASSERT_TRUE(RunScanThreadToEnd());
    EXPECT_TRUE(FLibrary->QuickSearched());
    EXPECT_TRUE(FLibrary->MyComputerScanned());
    EXPECT_FALSE(FLibrary->MyComputerScanning());
    EXPECT_THAT(CatalogueFiles(*FLibrary),
                UnorderedElementsAreArray({FHome + "Music/m.mp3", drive + "data/song.mp3"}));

    FLibrary->StartScanThread(); // a scanned computer starts no thread
    EXPECT_FALSE(FLibrary->ThreadScanAudioFiles()->Started());
}

// The settings keep what a save holds: a kill before the scan's results are
// saved must not leave them claiming a scan that the library lacks.
TEST_F(LocalManagerScan, ScanProgressIsClaimedOnlyOnceASaveHoldsIt) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"data/", "data/song.mp3"});
    UseDrives({drive});
    // These values are set through the setters before the run, so they count as saved at once. The
    // thread's own changes do not: after the run the saved progress still shows "/old/" and true,
    // with both plan flags false, until SaveLibrary succeeds.
    FLibrary->SetLastPath("/old/");
    FLibrary->SetSkipLast(true);
    ASSERT_TRUE(RunScanThreadToEnd());
    ASSERT_TRUE(FLibrary->MyComputerScanned());
    EXPECT_EQ(FLibrary->SavedScanProgress(), (TScanProgress{false, false, "/old/", true}));

    ASSERT_TRUE(FLibrary->SaveLibrary());
    const TScanProgress saved{true, true, FLibrary->LastPath(), FLibrary->SkipLast()};
    EXPECT_EQ(FLibrary->SavedScanProgress(), saved);

    // A restart holds at once, and a save packed before it no longer speaks.
    FLibrary->SetMyComputerScanned(false);
    EXPECT_FALSE(FLibrary->SavedScanProgress().MyComputerScanned);
    EXPECT_TRUE(FLibrary->SavedScanProgress().QuickSearched);
}

TEST_F(LocalManagerScan, StoppedFullScanResumesAtItsFolderInTheNextRun) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"a/", "a/a.mp3", "b/", "c/", "c/c.mp3"});
    MakeTree(drive, Numbered("b/", 6));
    UseDrives({drive});
    // With the quick search marked as done, the thread runs the full scan alone, so the last path
    // checked below belongs to that plan.
    FLibrary->SetQuickSearched(true);
    std::atomic<bool> inB{false};
    FLibrary->Scan().OnPath = [&](void*, const std::string& path) {
        if (path == drive + "b/")
            inB = true;
    };
    FLibrary->StartScanThread();
    ASSERT_TRUE(WaitUntil([&] { return inB.load(); }));
    // StopScan returns only after the thread has ended, so the last path and the catalogue are
    // settled when they are read. The stopped folder itself is kept as the last path, because part
    // of its files may still be missing.
    FLibrary->StopScan();
    EXPECT_FALSE(FLibrary->ThreadScanAudioFiles()->Running());
    EXPECT_FALSE(FLibrary->MyComputerScanned());
    EXPECT_EQ(FLibrary->LastPath(), drive + "b/");
    EXPECT_TRUE(FLibrary->SkipLast());
    EXPECT_THAT(CatalogueFiles(*FLibrary), ::testing::Contains(drive + "a/a.mp3"));
    EXPECT_THAT(CatalogueFiles(*FLibrary), ::testing::Not(::testing::Contains(drive + "c/c.mp3")));

    FLibrary->Scan().OnPath = nullptr;
    ASSERT_TRUE(RunScanThreadToEnd());
    EXPECT_TRUE(FLibrary->MyComputerScanned());
    EXPECT_FALSE(FLibrary->SkipLast());
    // One file in a/, six in b/ and one in c/. The second run enters b/ again, and files already
    // catalogued there are not counted twice.
    EXPECT_EQ(CatalogueFiles(*FLibrary).size(), 8u);
}

// A drive whose folder is moved away during the full scan leaves the computer
// unscanned; put back before the next start, every file of it is catalogued.
TEST_F(LocalManagerScan, ADriveMovedAwayMidScanIsScannedWholeAtTheNextStart) {
    const std::string drive = MakeTempFolder() + "drive/";
    // The trailing slash is cut off before the suffix is added, so ".../drive/" becomes
    // ".../drive.away", a sibling on the same file system that a plain rename can reach.
    const std::string away = drive.substr(0, drive.size() - 1) + ".away";
    std::vector<std::string> files;
    for (const std::string folder : {"a/", "b/", "c/"}) {
        for (const std::string& name : Numbered(folder, 4)) {
            MakeTree(drive, {name});
            files.push_back(drive + name);
        }
    }
    StandInMounts mounts({drive});
    FLibrary->Scan().SetMountTable(nullptr);
    // The hook runs on the walking thread as b/ is entered, before its files are reported. That is
    // why exactly the four files of a/ are in the catalogue afterwards.
    FLibrary->Scan().OnPath = [&](void*, const std::string& path) {
        if (path == drive + "b/")
            std::filesystem::rename(drive, away);
    };
    ASSERT_TRUE(RunScanThreadToEnd());
    EXPECT_TRUE(FLibrary->QuickSearched());
    EXPECT_FALSE(FLibrary->MyComputerScanned()) << "a scan that lost its drive counted as finished";
    EXPECT_EQ(CatalogueFiles(*FLibrary).size(), 4u);
    const std::string lastPath = FLibrary->LastPath();
    const bool skipLast = FLibrary->SkipLast();
    ASSERT_TRUE(FLibrary->CloseLibrary());
    FLibrary.reset();

    std::filesystem::rename(away, drive);
    FLibrary = std::make_unique<TCvnLocalManager>();
    FLibrary->SetWorkPath(FWork);
    FLibrary->OpenLibrary();
    FLibrary->SetQuickSearched(true);
    // The new manager starts without the progress of the old one, so the test carries it over by
    // hand. The old hook went with the old manager, so the drive is not moved again. The four
    // files saved earlier and the eight still missing make up the twelve expected.
    FLibrary->SetLastPath(lastPath);
    FLibrary->SetSkipLast(skipLast);
    ASSERT_TRUE(RunScanThreadToEnd());
    EXPECT_TRUE(FLibrary->MyComputerScanned());
    EXPECT_THAT(CatalogueFiles(*FLibrary), UnorderedElementsAreArray(files));
}

// The plan flags follow how each plan's walk ended; the files of a drive gone
// during the quick search were not walked by the full scan either.
TEST(ScanControlThread, PlanFlagsFollowHowEachWalkEnded) {
    using End = TScanPlanEnd;
    const struct {
        End QuickSearch;
        End FullScan;
        bool QuickSearched;
        bool MyComputerScanned;
    } cases[] = {
        {End::Finished, End::Finished, true, true},    {End::Unfinished, End::Finished, false, true},
        {End::Finished, End::Unfinished, true, false}, {End::Finished, End::DriveLost, true, false},
        {End::DriveLost, End::Finished, false, false},
    };
    for (const auto& c : cases) {
        TScanPlanState plan;
        TUltraScanFrame scan;
        TCvnScanFileThread thread(plan, scan, {[&c] { return c.QuickSearch; }, [&c] { return c.FullScan; }});
        // Execute is called directly on the test thread, so the running mark that a starter would
        // set is set by hand first.
        thread.SetRunning(true);
        thread.Execute();
        EXPECT_EQ(plan.QuickSearched(), c.QuickSearched);
        EXPECT_EQ(plan.MyComputerScanned(), c.MyComputerScanned);
    }
}

TEST_F(LocalManagerScan, AStoppedQuickSearchIsRedoneNextTime) {
    MakeTree(FHome, {"Music/"});
    // 300 files make the walk long enough for the stop to land inside the folder. The next run
    // then has to bring the count to exactly 300, with nothing missing and nothing added twice.
    MakeTree(FHome, Numbered("Music/", 300));
    std::atomic<bool> entered{false};
    FLibrary->Scan().OnPath = [&](void*, const std::string&) { entered = true; };
    FLibrary->StartScanThread();
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    FLibrary->StopScan();
    EXPECT_FALSE(FLibrary->QuickSearched());
    EXPECT_FALSE(FLibrary->MyComputerScanned());
    EXPECT_EQ(FLibrary->LastPath(), FHome + "Music/");
    EXPECT_LT(CatalogueFiles(*FLibrary).size(), 300u);

    FLibrary->Scan().OnPath = nullptr;
    ASSERT_TRUE(RunScanThreadToEnd());
    EXPECT_TRUE(FLibrary->QuickSearched());
    EXPECT_EQ(CatalogueFiles(*FLibrary).size(), 300u);
}

TEST_F(LocalManagerScan, PausedFullScanHoldsStillAndStopsWithinASecond) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, Numbered("", 40));
    UseDrives({drive});
    FLibrary->SetQuickSearched(true);
    FLibrary->StartScanThread();
    ASSERT_TRUE(WaitUntil([&] { return FLibrary->GetFileCount() > 0; }));

    // The acknowledgement is cleared before the request. Cleared after it, the thread's answer
    // could be wiped out and the wait below would run to its bound.
    FLibrary->SetFileScanThreadPauseOk(false);
    FLibrary->PauseScan();
    ASSERT_TRUE(WaitUntil([&] { return FLibrary->FileScanThreadPauseOk(); }));
    const int held = FLibrary->GetFileCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(FLibrary->GetFileCount(), held);

    const auto before = std::chrono::steady_clock::now();
    // The scan is still paused here and nobody resumes it, so StopScan has to get the waiting
    // thread to leave by itself.
    FLibrary->StopScan();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(FLibrary->MyComputerScanned());
}

// The pause protocol of the user interface, repeated at every moment of a
// short run: a requester that sees the control thread running is always
// answered, also when the walk ends before it could acknowledge.
TEST_F(LocalManagerScan, EveryPauseRequestIsAnsweredAndNoneOutlivesItsResume) {
    const std::string drive = MakeTempFolder();
    MakeTree(drive, {"a.mp3"});
    UseDrives({drive});
    for (int round = 0; round < 25; ++round) {
        // Both flags are reset in each round because a computer marked as scanned starts no
        // thread.
        FLibrary->SetQuickSearched(false);
        FLibrary->SetMyComputerScanned(false);
        FLibrary->StartScanThread();
        // The delay grows from 0 to 9,600 microseconds, 24 times 400, so that the request meets
        // the start, the middle and the end of a run, or comes after it.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 400));
        // Cleared before Running() is read: a thread that is ending answers too, and clearing
        // after the check could wipe out that answer. If the thread has already ended, no request
        // is made.
        FLibrary->SetFileScanThreadPauseOk(false);
        if (FLibrary->ThreadScanAudioFiles()->Running()) {
            FLibrary->PauseScan();
            ASSERT_TRUE(WaitUntil([&] { return FLibrary->FileScanThreadPauseOk(); }, std::chrono::seconds(5)))
                << "round " << round;
            FLibrary->ResumeScan();
        }
        ASSERT_TRUE(WaitUntil([&] { return !FLibrary->ThreadScanAudioFiles()->Running(); }))
            << "round " << round;
        // A pause that outlived its resume would hold the walk, so the wait above would fail or
        // this flag would stay unset.
        EXPECT_TRUE(FLibrary->MyComputerScanned()) << "round " << round;
    }
}

TEST_F(LocalManagerScan, BatchesReachTheUserInterfaceAsPostedCopies) {
    MakeTree(FHome, {"Music/", "Music/one/"});
    MakeTree(FHome, Numbered("Music/one/", 5));
    TCvnNotifyMan notify;
    std::vector<std::string> shown;
    notify.Register(FLibrary.get(), [&](void*) {
        // On the walking thread: copy the batch, hand it over, never wait.
        std::vector<std::string> names = FLibrary->Scan().Files();
        std::string folder = FLibrary->Scan().CurrPath();
        // The names and the folder are captured by value because the walk goes on and changes the
        // batch. Only posted calls touch the shown list, so it needs no lock.
        platform::Ui().Post([&shown, names, folder] {
            for (const auto& name : names)
                shown.push_back(folder + name);
        });
    });
    FLibrary->SetNotifyMan(&notify);
    FLibrary->SetDynamicRefreshed(true);
    ASSERT_TRUE(RunScanThreadToEnd());
    // The posted calls run here on the test thread; the list is complete only once the queue is
    // drained.
    TestUi().Drain();
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.front(), FHome + "Music/one/s1.mp3");
}

// A home folder holding a few hundred real MP3 and Ogg files, some of them in
// hidden folders, quick-searched into the catalogue and read back from disk.
TEST_F(LocalManagerScan, QuickSearchOfARealHomeFolderSurvivesSaveAndReopen) {
    const std::vector<std::string> fixtures{"real-v23.mp3", "real-v24.mp3", "real.ogg"};
    std::vector<std::string> expected;
    const auto fill = [&](const std::string& folder, int count, bool visible) {
        std::filesystem::create_directories(FHome + folder);
        for (int i = 0; i < count; ++i) {
            // The fixtures take turns: track0 and track1 are MP3 files, track2 is an Ogg file,
            // track3 is an MP3 file again. The visible folders get 270 files in this way, 180 MP3
            // and 90 Ogg.
            const std::string& fixture = fixtures[static_cast<size_t>(i) % fixtures.size()];
            const std::string path = FHome + folder + "track" + std::to_string(i) +
                                     std::filesystem::path(fixture).extension().string();
            std::filesystem::copy_file(DataPath("audio/" + fixture), path);
            if (visible)
                expected.push_back(path);
        }
    };
    fill("Music/", 60, true);
    fill("Music/Artist One/Album/", 90, true);
    fill("Music/Artist Two/", 45, true);
    fill("Downloads/", 75, true);
    // Neither a hidden folder inside a music folder nor a music folder inside a hidden one may be
    // walked, so these 40 files are left out of the expected list.
    fill("Music/.private/", 20, false);
    fill(".stash/Music/", 20, false);
    FLibrary->SetMyComputerScanned(true); // the quick search alone
    // StartScanThread starts nothing once the computer is marked as scanned, so the thread is
    // started by hand. The running mark comes first, or the wait below could see it unset and end
    // before the search began.
    FLibrary->ThreadScanAudioFiles()->SetRunning(true);
    FLibrary->ThreadScanAudioFiles()->Start();
    ASSERT_TRUE(
        WaitUntil([&] { return !FLibrary->ThreadScanAudioFiles()->Running(); }, std::chrono::seconds(40)));
    EXPECT_TRUE(FLibrary->QuickSearched());
    // The library is closed and released before a second manager opens the same work path, so what
    // is checked below was read back from disk.
    ASSERT_TRUE(FLibrary->CloseLibrary());
    FLibrary.reset();

    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    EXPECT_THAT(CatalogueFiles(reopened), UnorderedElementsAreArray(expected));
    EXPECT_EQ(reopened.GetFileCount(), static_cast<int>(expected.size()));
    for (const std::string& path : expected) {
        const auto slash = path.rfind('/');
        // Folder names are looked up with their trailing slash, so the path is split just behind
        // the last one. An id above 0 means that the entry was found.
        const int32_t dirId = reopened.FindDirId(path.substr(0, slash + 1));
        ASSERT_GT(dirId, 0) << path;
        const int32_t fileId = reopened.FindFileId(path.substr(slash + 1), dirId);
        ASSERT_GT(fileId, 0) << path;
        TCvnSongFileDetail file;
        ASSERT_TRUE(reopened.GetFileDetail(fileId, file));
        if (path.ends_with(".mp3")) { // the length read outside the lock (Ogg lengths are not read)
            EXPECT_GT(file.SongLength(), 0) << path;
        }
    }
    FLibrary = std::make_unique<TCvnLocalManager>(); // for the fixture's clean-up
}
