/*
 * Exercises the catalogue manager with its stores kept as files in the Librarys folder of a work
 * path: opening, saving and damage first, then adding, renaming and deleting files and folders.
 * Both suite names stand for the same fixture, which supplies the manager, its work path and
 * helpers that list or inspect the store files. Edits change the stores in memory, and a save or
 * close writes them to disk, so tests that check files must save first. Adds answer with an id,
 * and 0 means refused. Ids here follow from what the stores still hold, so the expected numbers
 * depend on the order of adds and deletes.
 */
#include "library/catalogue/CvnLocalManager.h"

#include "audio/CvnFormats.h"
#include "core/TextEngine.h"

#include "platform/UserNotices.h"
#include "LibraryTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using corvane_test::LibraryFixture;

using LocalManagerStores = LibraryFixture;
using LocalManagerFolders = LibraryFixture;

TEST_F(LocalManagerStores, FreshWorkPathCreatesTheFolderAndWritesNoStoreOnClose) {
    FLibrary.OpenLibrary();
    EXPECT_TRUE(FLibrary.CacheLoaded());
    // Ten id and name stores plus the two lists make twelve, loaded even when no file exists yet.
    // Closing drops them, so the same call returns nothing at the end.
    EXPECT_EQ(FLibrary.CacheNames().size(), 12u);
    EXPECT_EQ(FLibrary.GetDirCount(), 0);
    EXPECT_TRUE(FLibrary.CloseLibrary());
    EXPECT_TRUE(std::filesystem::is_directory(FWork + "Librarys"));
    EXPECT_TRUE(StoreFiles().empty());
    EXPECT_TRUE(FLibrary.CacheNames().empty());
}

// Adding one file touches the ids and names of its folder and of the file itself, plus the folder
// list. The artist, album and song stores stay unchanged and so get no file.
TEST_F(LocalManagerStores, OneAddWritesExactlyTheStoresItTouchedScrambled) {
    FLibrary.OpenLibrary();
    ASSERT_EQ(FLibrary.AddFileByPath("/music/a.mp3"), 1);
    ASSERT_TRUE(FLibrary.SaveLibrary());
    const std::vector<std::string> expected = {"DirIdsCache.dat", "DirNamesCache.dat", "FileIdsCache.dat",
                                               "FileNamesCache.dat", "FolderFilesListCache.dat"};
    EXPECT_EQ(StoreFiles(), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(StoredMagic(name), -20030523) << name;

    // Saving again without an edit writes nothing new.
    const auto written = std::filesystem::last_write_time(FWork + "Librarys/DirIdsCache.dat");
    // Without this pause a needless rewrite could land within the same file system timestamp as
    // the first save, and the comparison below would miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(FLibrary.SaveLibrary());
    EXPECT_EQ(std::filesystem::last_write_time(FWork + "Librarys/DirIdsCache.dat"), written);
}

TEST_F(LocalManagerStores, SavedLibraryOpensAgainInAFreshManager) {
    FLibrary.OpenLibrary();
    const int32_t fileId = FLibrary.AddFileByPath("/music/a.mp3");
    const int32_t songId = AddSong("Beatles", "Abbey Road", "Something", fileId);
    // No save comes before this, so closing must write the pending edits itself for the second
    // manager to find them.
    ASSERT_TRUE(FLibrary.CloseLibrary());

    // A second manager over the same work path shares no memory with the first, so whatever it
    // finds was read from disk.
    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    EXPECT_EQ(reopened.FindDirId("/music/"), 1);
    EXPECT_EQ(reopened.FindFileId("a.mp3", 1), fileId);
    EXPECT_EQ(reopened.FindArtistId("Beatles"), 1);
    TCvnSongDetail song;
    ASSERT_TRUE(reopened.GetSongDetail(songId, song));
    EXPECT_EQ(song.SongName(), "Something");
    EXPECT_EQ(reopened.FolderFilesListCount(), 1);
    EXPECT_EQ(reopened.ArtistSongsListCount(), 1);
}

// Only the edge reads and writes the store files: the stores open from the
// files' bytes and save to bytes without a file, and a damaged store is
// named for its caller, not moved.
TEST_F(LocalManagerStores, StoresOpenAndSaveThroughTheirBytesAlone) {
    FLibrary.OpenLibrary();
    const int32_t first = FLibrary.AddFileByPath("/music/a.mp3");
    ASSERT_TRUE(FLibrary.CloseLibrary());
    TCvnLocalManager::TStoreFiles files;
    for (const std::string& name : StoreFiles())
        files.emplace(name, corvane_test::ReadFile(FWork + "Librarys/" + name));
    // No song was added, so the save made no such file and this inserts a new entry. The damage is
    // then limited to one store while the folder and file stores still load.
    files["SongIdsCache.dat"] = "not a store";

    const std::string elsewhere = FWork + "elsewhere/";
    TCvnLocalManager fromBytes;
    fromBytes.SetWorkPath(elsewhere);
    fromBytes.LoadCachesFrom(files, {});
    EXPECT_EQ(fromBytes.FindFileId("a.mp3", 1), first);
    EXPECT_EQ(fromBytes.DamagedStoreFiles(), std::vector<std::string>{"SongIdsCache.dat"});
    // Adding still works with one store damaged, and the new name joins folder 1, which came from
    // the loaded bytes.
    const int32_t second = fromBytes.AddFileByPath("/music/b.mp3");
    TCvnLocalManager::TStoreFiles saved;
    ASSERT_TRUE(fromBytes.SaveCachesTo(saved));
    EXPECT_TRUE(saved.contains("FileIdsCache.dat"));
    // The work path was set but its folder never appeared, which shows that neither loading nor
    // saving bytes touches the disk.
    EXPECT_FALSE(std::filesystem::exists(elsewhere));

    // Laying the saved bytes over the loaded ones keeps any store that the save did not hand back.
    for (auto& [name, bytes] : saved)
        files[name] = bytes;
    TCvnLocalManager reopened;
    reopened.SetWorkPath(elsewhere);
    reopened.LoadCachesFrom(files, {});
    EXPECT_EQ(reopened.FindFileId("b.mp3", 1), second);
}

TEST_F(LocalManagerStores, SaveReportsAStoreThatCannotBeWritten) {
    // A plain file that already has the folder's name keeps the folder from being created. The add
    // still gets id 1 because it works in memory, and the trouble shows only in the results of
    // save and close.
    corvane_test::WriteFile(FWork + "Librarys", "a file where the folder should be");
    FLibrary.OpenLibrary();
    ASSERT_EQ(FLibrary.AddFileByPath("/music/a.mp3"), 1);
    EXPECT_FALSE(FLibrary.SaveLibrary());
    EXPECT_FALSE(FLibrary.CloseLibrary());
}

TEST_F(LocalManagerStores, DamagedStoreFileIsKeptAsideAndTheLibraryStartsEmpty) {
    corvane_test::WriteFile(FWork + "Librarys/DirIdsCache.dat", "not a store");
    FLibrary.OpenLibrary();
    EXPECT_EQ(FLibrary.GetDirCount(), 0);
    // The unreadable bytes survive unchanged under the longer name, so a later save cannot
    // overwrite them. The store itself counts as empty, and adding starts from id 1.
    EXPECT_EQ(corvane_test::ReadFile(FWork + "Librarys/DirIdsCache.dat.damaged"), "not a store");
    EXPECT_EQ(FLibrary.AddFileByPath("/music/a.mp3"), 1);
}

TEST_F(LocalManagerStores, DeleteAllCachesLeavesNoFileAndEmptyStores) {
    FLibrary.OpenLibrary();
    AddSong("Beatles", "Abbey Road", "Something", FLibrary.AddFileByPath("/music/a.mp3"));
    ASSERT_TRUE(FLibrary.SaveLibrary());
    // Makes sure there are files to delete, as the check after the deletion would otherwise pass
    // without proving anything.
    ASSERT_FALSE(StoreFiles().empty());

    // One call clears both the files and the stores in memory, and both scan flags read true
    // afterwards. The name look-up is checked besides the counts because names have stores of
    // their own.
    FLibrary.DeleteAllCaches();
    EXPECT_TRUE(StoreFiles().empty());
    EXPECT_TRUE(FLibrary.MyComputerScanned());
    EXPECT_TRUE(FLibrary.QuickSearched());
    EXPECT_EQ(FLibrary.GetDirCount(), 0);
    EXPECT_EQ(FLibrary.GetFileCount(), 0);
    EXPECT_EQ(FLibrary.GetArtistCount(), 0);
    EXPECT_EQ(FLibrary.GetSongCount(), 0);
    EXPECT_EQ(FLibrary.FindArtistId("Beatles"), 0);
    ASSERT_TRUE(FLibrary.SaveLibrary());
    EXPECT_TRUE(StoreFiles().empty()) << "emptied stores are not written back";
}

TEST_F(LocalManagerStores, LockLibraryKeepsOtherThreadsOut) {
    FLibrary.OpenLibrary();
    std::atomic<bool> added{false};
    // Declared outside the block so that the thread object outlives the lock and can be joined
    // after its release.
    std::thread scan;
    {
        auto lock = FLibrary.LockLibrary();
        scan = std::thread([&] {
            FLibrary.AddFileByPath("/music/a.mp3");
            added = true;
        });
        // Gives the other thread time to start and reach its add, which has to wait for as long as
        // this block holds the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(added.load());
        // This thread looks things up while it holds the lock itself, so the look-ups must not
        // wait for a lock their own thread already has.
        EXPECT_EQ(FLibrary.FindFileId("a.mp3", FLibrary.FindDirId("/music/")), 0);
    }
    // Joining inside the block would hang: the scan would wait for the lock and this thread for
    // the scan.
    scan.join();
    EXPECT_TRUE(added.load());
}

TEST_F(LocalManagerFolders, AddingAFileTwiceGivesOneIdAndPathsCompareExactly) {
    FLibrary.OpenLibrary();
    const int32_t first = FLibrary.AddFileByPath("/music/a.mp3");
    // With a save between the two adds, the duplicate must also be recognised once the stores have
    // been written out.
    ASSERT_TRUE(FLibrary.SaveLibrary());
    EXPECT_EQ(FLibrary.AddFileByPath("/music/a.mp3"), first);
    EXPECT_EQ(FLibrary.GetFileCount(), 1);

    // Linux paths are case-sensitive: another spelling is another folder and file.
    const int32_t other = FLibrary.AddFileByPath("/MUSIC/A.MP3");
    EXPECT_NE(other, first);
    EXPECT_EQ(FLibrary.GetDirCount(), 2);
    EXPECT_EQ(FLibrary.FindDirId("/MUSIC/"), 2);
}

TEST_F(LocalManagerFolders, FolderTitlesAndRecords) {
    EXPECT_EQ(TCvnLocalManager::MakeDirTitle("/home/u/Music/"), "Music");
    // The title is the last part of the path. The root has no such part, so it keeps its slash
    // rather than get an empty title.
    EXPECT_EQ(TCvnLocalManager::MakeDirTitle("/"), "/");

    FLibrary.OpenLibrary();
    const int32_t fileId = FLibrary.AddFileByPath("/a.mp3");
    TCvnDirectoryDetail dir;
    ASSERT_TRUE(FLibrary.GetDirDetail(FLibrary.FindDirId("/"), dir));
    EXPECT_EQ(dir.DirTitle(), "/");
    EXPECT_EQ(dir.Directory(), "/");
    TCvnSongFileDetail file;
    ASSERT_TRUE(FLibrary.GetFileDetail(fileId, file));
    EXPECT_EQ(file.FileName(), "a.mp3");
    EXPECT_EQ(file.SongType(), TCvnSongType::mafNone) << "a file missing on disk is still catalogued";
    EXPECT_EQ(file.SongLength(), 0);

    // A failed look-up must leave the caller's record as it was, so a marker name is set first and
    // checked afterwards.
    file.SetFileName("unchanged");
    EXPECT_FALSE(FLibrary.GetFileDetail(99, file));
    EXPECT_EQ(file.FileName(), "unchanged");
}

// The content is not audio, so the Ogg type can only come from the file's extension and the length
// of 4321 only from the argument.
TEST_F(LocalManagerFolders, ExistingFileGetsItsTypeAndALengthReadBeforeTheLock) {
    corvane_test::WriteFile(FWork + "Music/b.ogg", "not really audio");
    FLibrary.OpenLibrary();
    const int32_t fileId = FLibrary.AddFileByPath(FWork + "Music/b.ogg", 4321);
    TCvnFolderFilesListDetail* entry = FLibrary.FolderFilesListItem(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FileId(), fileId);
    EXPECT_EQ(entry->SongType(), TCvnSongType::mafOgg);
    EXPECT_EQ(entry->SongLength(), 4321);
    EXPECT_EQ(entry->DirTitle(), "Music");
    // The list has one entry, at index 0. Positions past either end give a null pointer, so
    // callers can test the result instead of checking the range first.
    EXPECT_EQ(FLibrary.FolderFilesListItem(1), nullptr);
    EXPECT_EQ(FLibrary.FolderFilesListItem(-1), nullptr);
}

TEST_F(LocalManagerFolders, ExistingFileGetsTheLengthItsTagsGive) {
    const std::string path = FWork + "Music/song.mp3";
    corvane_test::WriteFile(path, corvane_test::ReadFile(corvane_test::DataPath("id3v2/lame-v23.mp3")));
    TCvnFormats formats;
    formats.SetFileName(path);
    formats.ReadLength();
    // A length of 0 is also what a missing file gets, so comparing two zeros below would prove
    // nothing.
    ASSERT_GT(formats.Detail()->SongLength(), 0);

    FLibrary.OpenLibrary();
    TCvnSongFileDetail file;
    // No length is passed here, so the add has to read it from the file, and it must agree with
    // what the format reader found.
    ASSERT_TRUE(FLibrary.GetFileDetail(FLibrary.AddFileByPath(path), file));
    EXPECT_EQ(file.SongType(), TCvnSongType::mafMP3);
    EXPECT_EQ(file.SongLength(), formats.Detail()->SongLength());
}

// The next id is the highest one still held plus one. With 3 deleted the highest is 2, so 3 is
// given again. Deleting 1 leaves 3 as the highest, so the next is 4 and the gap at 1 stays open.
TEST_F(LocalManagerFolders, IdOfTheDeletedHighestFileIsHandedOutAgain) {
    FLibrary.OpenLibrary();
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        FLibrary.AddFileByPath(std::string("/music/") + name);
    FLibrary.DeleteFile(3);
    EXPECT_EQ(FLibrary.AddFileByPath("/music/new.mp3"), 3);
    FLibrary.DeleteFile(1);
    EXPECT_EQ(FLibrary.AddFileByPath("/music/newer.mp3"), 4);
}

// Ids are keyed by eight digits: past 99999999 a key would no longer sort
// last, and every later add would take the same id again.
TEST_F(LocalManagerFolders, IdsEndAtEightDigitsInsteadOfRepeating) {
    TTextEngine store;
    std::filesystem::create_directories(FWork + "Librarys");
    store.New(FWork + "Librarys/ArtistIdsCache.dat");
    // Planting the key directly brings the store to its limit at once. The next id would be
    // 99999999, which is refused.
    ASSERT_TRUE(store.Put("99999998", "Old"));
    ASSERT_TRUE(store.Save());
    FLibrary.OpenLibrary();
    // 99999999 is no id a store may hold (it would leave nothing after it).
    TCvnSongData data;
    data.SetArtistName("Beyond");
    EXPECT_EQ(FLibrary.AddArtist(data), 0);
    data.SetArtistName("Further");
    // A second name is refused too, so the first refusal left nothing behind that a later add
    // could build on.
    EXPECT_EQ(FLibrary.AddArtist(data), 0);
    EXPECT_EQ(FLibrary.GetArtistCount(), 1);
    EXPECT_EQ(FLibrary.FindArtistId("Beyond"), 0);
}

// Real files whose names cannot be stored are named for the user, each once;
// a path that names no file is simply refused.
TEST_F(LocalManagerFolders, RefusedPathsStoreNothingAndUnstorableNamesAreNamedOnce) {
    FLibrary.OpenLibrary();
    const std::vector<std::string> unstorable{"/mu\x7B\xFF\xFF\x7Bsic/a.mp3",
                                              "/music/a\x7B\xFF\xFF\x7B.mp3",
                                              "/music/line\nbreak.mp3",
                                              "/music/cr\r.mp3",
                                              "/two\nlines/a.mp3",
                                              "/music/" + std::string(MaxStoredFieldLength + 1, 'x')};
    // The second round repeats the same paths, yet the lists below still hold six names in the
    // order of first refusal.
    for (int round = 0; round < 2; ++round) {
        // The first path has no file name and the second no folder. Both give 0 but are missing
        // from the left-out list.
        for (const std::string& path : {std::string("/music/"), std::string("a.mp3")})
            EXPECT_EQ(FLibrary.AddFileByPath(path), 0) << path;
        for (const std::string& path : unstorable)
            EXPECT_EQ(FLibrary.AddFileByPath(path), 0) << path;
    }
    EXPECT_EQ(FLibrary.LeftOutFiles(), unstorable);
    EXPECT_EQ(platform::Notices().TakeUntold().LeftOut, unstorable) << "each told to the user once";
    // Some refused names lie in a folder that could be stored. It is not added either, so a
    // refused file leaves no empty folder behind.
    EXPECT_EQ(FLibrary.GetDirCount(), 0);
    EXPECT_EQ(FLibrary.GetFileCount(), 0);
    EXPECT_EQ(FLibrary.FindFileId("", 0), 0);
    ASSERT_TRUE(FLibrary.SaveLibrary());
    EXPECT_TRUE(StoreFiles().empty());

    // The record's own folder id is what counts. It is unset here, and the path passed beside it
    // does not make up for that.
    TCvnSongFileDetail file;
    file.SetFileName("a.mp3");
    EXPECT_EQ(FLibrary.AddFile("/music/", file), 0) << "no folder id";
}

TEST_F(LocalManagerFolders, RenameFileKeepsTheFolderAndRefusesATakenName) {
    FLibrary.OpenLibrary();
    const int32_t a = FLibrary.AddFileByPath("/music/a.mp3");
    const int32_t c = FLibrary.AddFileByPath("/music/c.mp3");
    // Only the name part of the new path is used: the file becomes b.mp3 but stays in folder 1,
    // and the view entry changes along with the record.
    ASSERT_TRUE(FLibrary.RenameFile(a, "/elsewhere/b.mp3"));
    EXPECT_EQ(FLibrary.FindFileId("b.mp3", 1), a);
    EXPECT_EQ(FLibrary.FindFileId("a.mp3", 1), 0);
    TCvnSongFileDetail file;
    ASSERT_TRUE(FLibrary.GetFileDetail(a, file));
    EXPECT_EQ(file.FileName(), "b.mp3");
    EXPECT_EQ(file.DirId(), 1);
    EXPECT_EQ(FLibrary.FolderFilesListItem(0)->FileName(), "b.mp3");
    EXPECT_EQ(FLibrary.FolderFilesListItem(0)->Directory(), "/music/");

    // The name is already held by another id in the same folder. Both files must keep their names
    // and ids after the refusal.
    EXPECT_FALSE(FLibrary.RenameFile(a, "/music/c.mp3")) << "c.mp3 is another file";
    EXPECT_EQ(FLibrary.FindFileId("c.mp3", 1), c);
    EXPECT_EQ(FLibrary.FindFileId("b.mp3", 1), a);
    EXPECT_FALSE(FLibrary.RenameFile(a, "/music/bad\n.mp3"));
}

TEST_F(LocalManagerFolders, RenamedFolderTitleReordersItsFiles) {
    FLibrary.OpenLibrary();
    FLibrary.AddFileByPath("/b/one.mp3");
    FLibrary.AddFileByPath("/c/two.mp3");
    FLibrary.AddFileByPath("/c/three.mp3");
    ASSERT_EQ(FLibrary.FolderFilesListItem(0)->DirTitle(), "b");
    // The list is ordered by folder title, so turning c into a moves its files ahead of b. Within
    // the folder they keep the order of adding: two.mp3 stays before three.mp3, which sorting by
    // name would reverse.
    ASSERT_TRUE(FLibrary.RenameDirTitle(FLibrary.FindDirId("/c/"), "a"));
    std::vector<std::string> order;
    order.reserve(3);
    for (int i = 0; i < FLibrary.FolderFilesListCount(); ++i)
        order.push_back(FLibrary.FolderFilesListItem(i)->FileName());
    EXPECT_EQ(order, (std::vector<std::string>{"two.mp3", "three.mp3", "one.mp3"}));
    EXPECT_EQ(FLibrary.FindDirId("/c/"), 2) << "the folder keeps its path";
    EXPECT_FALSE(FLibrary.RenameDirTitle(77, "x"));
}

TEST_F(LocalManagerFolders, DeleteDirectoryEventsComeFirstAndCanReadEverything) {
    FLibrary.OpenLibrary();
    FLibrary.AddFileByPath("/albums/x.mp3");
    const int32_t a = FLibrary.AddFileByPath("/music/a.mp3");
    const int32_t b = FLibrary.AddFileByPath("/music/b.mp3");
    const int32_t dirId = FLibrary.FindDirId("/music/");
    std::vector<std::string> events;
    // The handlers read the library back while the delete is running, so events must fire before
    // any record goes. Otherwise the index count would fall below 2 or a name would read as gone.
    FLibrary.OnDeleteDirectory = [&](TCvnLocalManager* sender, int32_t id) {
        EXPECT_EQ(sender, &FLibrary);
        std::vector<int> indexes;
        FLibrary.GetFolderFilesIndexes(id, indexes);
        TCvnDirectoryDetail dir;
        events.push_back("dir " + std::to_string(indexes.size()) + " " +
                         (FLibrary.GetDirDetail(id, dir) ? dir.Directory() : "gone"));
    };
    FLibrary.OnDeleteFile = [&](TCvnLocalManager*, int32_t id) {
        TCvnSongFileDetail file;
        events.push_back("file " + (FLibrary.GetFileDetail(id, file) ? file.FileName() : "gone"));
    };
    std::vector<int> indexes;
    FLibrary.GetFolderFilesIndexes(dirId, indexes);
    // The file in the other folder sits at position 0, and a and b at 1 and 2. Going from the
    // highest down, a caller can remove entries without shifting those still to come.
    EXPECT_EQ(indexes, (std::vector<int>{2, 1})) << "highest position first";

    // The 0 among the ids is no file: it is passed over without an event, and the files after it
    // are still deleted.
    FLibrary.DeleteDirectory(dirId, {a, 0, b});
    EXPECT_EQ(events, (std::vector<std::string>{"dir 2 /music/", "file a.mp3", "file b.mp3"}));
    EXPECT_EQ(FLibrary.FindDirId("/music/"), 0);
    EXPECT_EQ(FLibrary.FindFileId("a.mp3", dirId), 0);
    EXPECT_EQ(FLibrary.GetDirCount(), 1);
    EXPECT_EQ(FLibrary.GetFileCount(), 1);
}

// A folder deleted with only some of its files listed takes the rest along:
// its id is handed out again, and a new folder must not inherit them.
TEST_F(LocalManagerFolders, DeletedFolderLeavesNoFilesForTheNextFolderOfItsId) {
    FLibrary.OpenLibrary();
    const int32_t listed = FLibrary.AddFileByPath("/old/a.mp3");
    const int32_t unlisted = FLibrary.AddFileByPath("/old/b.mp3");
    const int32_t dirId = FLibrary.FindDirId("/old/");
    // Only a.mp3 is listed, but b.mp3 belongs to the same folder and must go too.
    FLibrary.DeleteDirectory(dirId, {listed});
    TCvnSongFileDetail file;
    EXPECT_FALSE(FLibrary.GetFileDetail(unlisted, file));

    ASSERT_EQ(FLibrary.AddFolder("/new/", "new"), dirId);
    // The name is the same as the unlisted file's, and the folder id is the same as well. A
    // leftover record would match this add, and the file would be taken for one already known.
    const int32_t added = FLibrary.AddFileByPath("/new/b.mp3");
    EXPECT_GT(added, 0);
    EXPECT_EQ(FLibrary.GetFileCount(), 1) << "the new file is listed";
    ASSERT_NE(FLibrary.FolderFilesListItem(0), nullptr);
    EXPECT_EQ(FLibrary.FolderFilesListItem(0)->FileId(), added);
}

TEST_F(LocalManagerFolders, FileTheTrashRefusesStaysInTheCatalogue) {
    corvane_test::WriteFile(FWork + "Music/a.mp3", "x");
    FLibrary.OpenLibrary();
    const int32_t fileId = FLibrary.AddFileByPath(FWork + "Music/a.mp3");
    // With this set, deleting a file from the catalogue also asks the remover to take it off the
    // disk.
    FLibrary.SetLocalFileDeleted(true);
    std::vector<std::string> removed;
    bool removerWorks = false;
    // The remover here only notes the path and returns the flag, so the file stays on disk both
    // times. The catalogue goes by the returned value: false keeps the entry, true lets it go.
    FLibrary.SetFileRemover([&](const std::string& path) {
        removed.push_back(path);
        return removerWorks;
    });
    FLibrary.DeleteFile(fileId);
    EXPECT_EQ(removed, std::vector<std::string>{FWork + "Music/a.mp3"});
    EXPECT_EQ(FLibrary.GetFileCount(), 1);

    removerWorks = true;
    FLibrary.DeleteFile(fileId);
    EXPECT_EQ(FLibrary.GetFileCount(), 0);
    EXPECT_EQ(FLibrary.FindFileId("a.mp3", 1), 0);
}

} // namespace
