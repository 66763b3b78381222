// Files of the work path that cannot be read, or that are damaged, lose
// nothing: an unreadable file is never replaced or deleted, a damaged one is
// kept aside and the catalogue mended around it without reusing ids.

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "platform/ByteStream.h"
#include "platform/UserNotices.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

namespace {

// The order matters: the album is looked up under its artist, and the song needs the ids of file,
// artist and album. An id above 0 means that the record exists, so repeated calls share one artist
// and one album instead of adding duplicates.
void AddSongFile(TCvnLocalManager& library, const std::string& path, const std::string& song) {
    const int32_t fileId = library.AddFileByPath(path);
    TCvnSongData data;
    data.SetArtistName("Artist");
    data.SetAlbumName("Album");
    data.SetSongName(song);
    int32_t artistId = library.FindArtistId("Artist");
    data.SetArtistId(artistId > 0 ? artistId : library.AddArtist(data));
    int32_t albumId = library.FindAlbumId(data.ArtistId(), "Album");
    data.SetAlbumId(albumId > 0 ? albumId : library.AddAlbum(data));
    library.AddSong(fileId, data);
}

// A work path as a user's would be: a library of three songs, scan options,
// a recently played song and two playlists.
std::string UsedWorkPath() {
    // The tests below rely on the ids that come out of this: files and songs 1 to 3, artist 1 and
    // folder /music/ 1. The next file therefore gets 4 and the next folder 2.
    const std::string work = MakeTempFolder();
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    for (int i = 1; i <= 3; ++i)
        AddSongFile(library, "/music/song" + std::to_string(i) + ".mp3", "Song " + std::to_string(i));
    library.SetGeneralMusicPaths({"Mine/"});
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. The
    // habits are still used after the library has closed; they are saved by a call of their own.
    EXPECT_TRUE(library.CloseLibrary());
    TCvnMyHabitsManager& habits = *library.MyHabits();
    habits.AddRecentlyPlayed(1, 1)->SetTitle("Song 1");
    for (const char* title : {"One", "Two"}) {
        TCvnPlaylistManager* playlist = habits.AddPlaylist();
        playlist->SetTitle(title);
        playlist->AddItem()->SetFileId(2);
    }
    EXPECT_TRUE(habits.SaveHabits());
    return work;
}

// What a session does that would write every file: edits, then saves.
void EditAndSave(const std::string& work, bool& librarySaved, bool& habitsSaved) {
    // Loads and saves with whatever read fault the caller has set, and reports both results
    // through the parameters. Each kind of file gets a change, as a save without changes would
    // prove nothing about overwriting.
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    TCvnMyHabitsManager& habits = *library.MyHabits();
    habits.LoadHabits();
    AddSongFile(library, "/music/new.mp3", "New");
    library.SetGeneralMusicPaths({"Other/"});
    librarySaved = library.SaveLibrary();
    habits.AddRecentlyPlayed(4, 4);
    // Covers removal as well as rewriting. The list that is then at index 0 may be missing if the
    // playlists could not be read, hence the null check.
    habits.DeletePlaylist(0);
    if (TCvnPlaylistManager* playlist = habits.GetPlaylist(0))
        playlist->DeleteItem(0);
    habitsSaved = habits.SaveHabits();
}

// Maps each full path to the file's bytes, so that two snapshots can be compared after a session.
// The work path ends in a slash, so work + "Librarys/..." gives the same keys.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[item.path().string()] = ReadFile(item.path().string());
    return files;
}

struct UnreadableCase {
    const char* Name;
    const char* File; // below the work path
    platform::ReadFault Fault;
    bool LibraryReadOnly; // nothing of the library may be written then
};

void PrintTo(const UnreadableCase& unreadable, std::ostream* out) {
    *out << unreadable.Name << ": " << unreadable.File
         << (unreadable.Fault == platform::ReadFault::Open ? " (no permission)" : " (I/O error)");
}

class UnreadableFile : public testing::TestWithParam<UnreadableCase> {
protected:
    // The hook is set for the whole process. Clearing it here, and not at the end of the test
    // body, also covers a test that an ASSERT ends early, and keeps the fault from reaching later
    // tests.
    void TearDown() override { platform::SetReadFaultHook({}); }
};

TEST_P(UnreadableFile, IsNeverReplacedOrDeleted) {
    const UnreadableCase& unreadable = GetParam();
    const std::string work = UsedWorkPath();
    const std::string path = work + unreadable.File;
    const auto before = FilesBelow(work);
    // Guards the case table: with a misspelt file name the fault would never strike and the test
    // would check nothing.
    ASSERT_TRUE(before.contains(path));
    // Path and fault are captured by value, because the hook stays set until TearDown, when the
    // locals of the test body are already gone.
    platform::SetReadFaultHook([path, fault = unreadable.Fault](const std::string& read) {
        return read == path ? fault : platform::ReadFault::None;
    });

    // Both start as true, so the checks for a failed save pass only if EditAndSave really reported
    // a failure.
    bool librarySaved = true;
    bool habitsSaved = true;
    EditAndSave(work, librarySaved, habitsSaved);

    // The hook is still set here, so the snapshot relies on the helper ReadFile reading past it.
    const auto after = FilesBelow(work);
    ASSERT_TRUE(after.contains(path));
    EXPECT_EQ(after.at(path), before.at(path));
    // Each line checks one group of cases: a library store that cannot be read must fail the
    // library save, and a habit file the habits save. The result of the other save is left open.
    EXPECT_FALSE(unreadable.LibraryReadOnly && librarySaved);
    EXPECT_FALSE(!unreadable.LibraryReadOnly && habitsSaved);
    if (unreadable.LibraryReadOnly) {
        // One unreadable store makes the whole library read-only, so every store must keep its
        // bytes, not just the one with the fault. Saving the others would leave stores that no
        // longer agree with each other. This instance only supplies the store names and opens
        // nothing.
        TCvnLocalManager names;
        names.FillCacheNames();
        for (const std::string& name : names.CacheNames()) {
            const std::string store = work + "Librarys/" + TCvnLocalManager::CacheFileName(name);
            EXPECT_EQ(after.at(store), before.at(store)) << name;
        }
    }
}

// Library stores and habit files are each tried with both kinds of fault: a file that cannot be
// opened and one that fails while being read.
INSTANTIATE_TEST_SUITE_P(
    WorkPath, UnreadableFile,
    testing::Values(
        UnreadableCase{"FileIdsStoreNoPermission", "Librarys/FileIdsCache.dat", platform::ReadFault::Open,
                       true},
        UnreadableCase{"SongNamesStoreIoError", "Librarys/SongNamesCache.dat", platform::ReadFault::Read,
                       true},
        UnreadableCase{"RecentlyPlayedNoPermission", "RecentlyPlayed.dat", platform::ReadFault::Open, false},
        UnreadableCase{"RecentlyPlayedIoError", "RecentlyPlayed.dat", platform::ReadFault::Read, false},
        UnreadableCase{"PlaylistFileNoPermission", "Playlists/Playlist00000000.dat",
                       platform::ReadFault::Open, false},
        UnreadableCase{"PlaylistIndexIoError", "Playlists/Playlist.ini", platform::ReadFault::Read, false}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.Name); });

// An unreadable scan option file gives the defaults for the session and is
// not written back over; the rest of the library saves.
TEST(UnreadableOptionFile, KeepsItsBytesAndTheDefaultsServe) {
    const std::string work = UsedWorkPath();
    const std::string path = work + "GeneralMusicPaths.dat";
    const std::string before = ReadFile(path);
    platform::SetReadFaultHook([path](const std::string& read) {
        return read == path ? platform::ReadFault::Open : platform::ReadFault::None;
    });
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // The saved file held a single path, so 16 entries show that the defaults are in use and not
    // what was saved.
    EXPECT_EQ(library.GeneralMusicPaths().size(), 16u);
    // Makes a change that a save would normally write. Without it the unchanged bytes at the end
    // would prove nothing.
    library.SetGeneralMusicPaths({"Other/"});
    EXPECT_TRUE(library.SaveLibrary());
    // There is no fixture to clear the hook here, so the test does it itself.
    platform::SetReadFaultHook({});
    EXPECT_EQ(ReadFile(path), before);
}

// --- damaged store files -------------------------------------------------------

struct DamagedCase {
    const char* Name;
    std::vector<std::string> Damaged; // store files overwritten with garbage
};

void PrintTo(const DamagedCase& damaged, std::ostream* out) {
    *out << damaged.Name << ": " << testing::PrintToString(damaged.Damaged);
}

// The parameterised tests run under the name Librarys/DamagedStore, so the plain tests named
// DamagedStore further down form a suite of their own.
class DamagedStore : public testing::TestWithParam<DamagedCase> {};

// Whatever was damaged, the three songs' files and songs read back, and new
// ids never land on an id that something still points at.
TEST_P(DamagedStore, IsKeptAsideAndTheCatalogueMendedWithoutReusingIds) {
    const std::string work = UsedWorkPath();
    for (const std::string& file : GetParam().Damaged)
        WriteFile(work + "Librarys/" + file, "not a store");
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    for (const std::string& file : GetParam().Damaged)
        EXPECT_EQ(ReadFile(work + "Librarys/" + file + ".damaged"), "not a store");

    // Goes from id to record and back to the id. This needs the id store and the name store to
    // agree, so mending only one of the two would fail here.
    for (int32_t id = 1; id <= 3; ++id) {
        TCvnSongFileDetail file;
        EXPECT_TRUE(library.GetFileDetail(id, file)) << "file " << id;
        EXPECT_EQ(library.FindFileId(file.FileName(), file.DirId()), id);
        TCvnSongDetail song;
        EXPECT_TRUE(library.GetSongDetail(id, song)) << "song " << id;
        EXPECT_EQ(library.FindSongId(song.SongName(), song.ArtistId(), song.AlbumId()), id);
    }
    // A known path must get its old id back, and a new one the first id after the three in use. A
    // counter that restarted at 1 after the damage would hand out an id that a song still points
    // at.
    EXPECT_EQ(library.AddFileByPath("/music/song1.mp3"), 1);
    EXPECT_EQ(library.AddFileByPath("/music/new.mp3"), 4);
    EXPECT_EQ(library.FolderFilesListCount(), 4);
    // Adding a file adds no song, so the songs stay at three while the files rise to four.
    EXPECT_EQ(library.ArtistSongsListCount(), 3);
    // Unlike an unreadable store, a damaged one does not block saving, because its bytes are kept
    // in the copy.
    EXPECT_FALSE(library.ReadOnly());
}

// Single stores can be mended from their partner. In the pairs both the ids and the names of a
// record type are lost, so the records have to come from elsewhere, such as the list stores.
INSTANTIATE_TEST_SUITE_P(
    Librarys, DamagedStore,
    testing::Values(DamagedCase{"FileIds", {"FileIdsCache.dat"}},
                    DamagedCase{"FileNames", {"FileNamesCache.dat"}},
                    DamagedCase{"FileIdsAndNames", {"FileIdsCache.dat", "FileNamesCache.dat"}},
                    DamagedCase{"DirPair", {"DirIdsCache.dat", "DirNamesCache.dat"}},
                    DamagedCase{"SongPair", {"SongIdsCache.dat", "SongNamesCache.dat"}},
                    DamagedCase{"ArtistAndAlbumIds", {"ArtistIdsCache.dat", "AlbumIdsCache.dat"}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.Name); });

// --- another store's file in a store's place -----------------------------------

struct ForeignCase {
    const char* Name;
    const char* Copied; // this store file ...
    const char* Over;   // ... copied over this one
};

void PrintTo(const ForeignCase& foreign, std::ostream* out) {
    *out << foreign.Name << ": " << foreign.Copied << " over " << foreign.Over;
}

class ForeignStore : public testing::TestWithParam<ForeignCase> {};

// A well-formed store of the wrong kind is set aside like a damaged one, and
// the catalogue it stood for is rebuilt from the other stores: no bogus
// folder, file or song shows, and the next save does not write it back.
TEST_P(ForeignStore, IsKeptAsideAndItsStoreRebuilt) {
    const std::string work = UsedWorkPath();
    const std::string library = work + "Librarys/";
    // The bytes are kept for two checks: the copy set aside must equal them, and the store written
    // on closing must not.
    const std::string foreign = ReadFile(library + GetParam().Copied);
    WriteFile(library + GetParam().Over, foreign);
    TCvnLocalManager reopened;
    reopened.SetWorkPath(work);
    reopened.OpenLibrary();
    EXPECT_EQ(ReadFile(library + GetParam().Over + ".damaged"), foreign);

    // ASSERT, since the loop below reads three entries from each list.
    ASSERT_EQ(reopened.FolderFilesListCount(), 3);
    ASSERT_EQ(reopened.ArtistSongsListCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TCvnFolderFilesListDetail* file = reopened.FolderFilesListItem(i);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->Directory(), "/music/");
        EXPECT_EQ(file->FileName(), "song" + std::to_string(i + 1) + ".mp3");
        // The list entry and the file stores have to name the same id; a list rebuilt with fresh
        // ids would show the right names and still fail here.
        EXPECT_EQ(reopened.FindFileId(file->FileName(), file->DirId()), file->FileId());
        const TCvnArtistSongsListDetail* song = reopened.ArtistSongsListItem(i);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->ArtistName(), "Artist");
        EXPECT_EQ(song->AlbumName(), "Album");
        TCvnSongFileDetail songFile;
        EXPECT_TRUE(reopened.GetFileDetail(song->FileId(), songFile)) << "song " << song->SongId();
    }
    // Artist and folder keep the ids they had before the swap, so records that refer to them stay
    // valid.
    EXPECT_EQ(reopened.FindArtistId("Artist"), 1);
    EXPECT_EQ(reopened.FindDirId("/music/"), 1);
    EXPECT_EQ(reopened.AddFileByPath("/music/new.mp3"), 4);
    EXPECT_TRUE(reopened.CloseLibrary());
    EXPECT_NE(ReadFile(library + GetParam().Over), foreign);
}

// All cases but DirNamesOverArtistIds swap files within one group: list for list, ids for ids or
// names for names. Those are the hardest to tell apart, as the files are built alike.
INSTANTIATE_TEST_SUITE_P(
    Librarys, ForeignStore,
    testing::Values(
        ForeignCase{"SongListOverFileList", "ArtistSongsListCache.dat", "FolderFilesListCache.dat"},
        ForeignCase{"FileListOverSongList", "FolderFilesListCache.dat", "ArtistSongsListCache.dat"},
        ForeignCase{"AlbumIdsOverFileIds", "AlbumIdsCache.dat", "FileIdsCache.dat"},
        ForeignCase{"FileIdsOverSongIds", "FileIdsCache.dat", "SongIdsCache.dat"},
        ForeignCase{"ArtistIdsOverDirIds", "ArtistIdsCache.dat", "DirIdsCache.dat"},
        ForeignCase{"ArtistNamesOverDirNames", "ArtistNamesCache.dat", "DirNamesCache.dat"},
        ForeignCase{"DirNamesOverArtistIds", "DirNamesCache.dat", "ArtistIdsCache.dat"},
        ForeignCase{"SongNamesOverFileNames", "SongNamesCache.dat", "FileNamesCache.dat"},
        ForeignCase{"FileNamesOverAlbumNames", "FileNamesCache.dat", "AlbumNamesCache.dat"}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.Name); });

// With nothing left to rebuild the files from, the next file id still starts
// above every file id the songs point at, and list entries of files that are
// gone are dropped.
TEST(DamagedStore, WithoutASourceNewIdsStartAboveEveryIdStillInUse) {
    // Ids, names and file list are all lost, so the only trace of file ids 1 to 3 is in the songs.
    // Starting again at 1 would attach an existing song to the new file.
    const std::string work = UsedWorkPath();
    WriteFile(work + "Librarys/FileIdsCache.dat", "x");
    WriteFile(work + "Librarys/FileNamesCache.dat", "x");
    WriteFile(work + "Librarys/FolderFilesListCache.dat", "x");
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    EXPECT_EQ(library.AddFileByPath("/music/new.mp3"), 4);
}

// An entry put into a list's file behind the library's back.
void PutIntoListFile(const std::string& path, const std::string& key, const std::string& value) {
    // Works on the file directly, past the library's own checks, so the entry can refer to records
    // that do not exist. The result is still a well-formed store that loads without being set
    // aside.
    TTextEngine list(TTextEngine::KeyCase::Exact);
    ASSERT_TRUE(list.LoadFromFile(path));
    list.Put(key, value);
    list.SetScrambled(true);
    ASSERT_TRUE(list.Save());
}

// The damaged store is what sets off the mending. The tests pick one other than the list they
// altered, so the list itself is loaded and then cleaned.
void OpenWithDamagedStore(TCvnLocalManager& library, const std::string& work, const std::string& storeFile) {
    WriteFile(work + "Librarys/" + storeFile, "x");
    library.SetWorkPath(work);
    library.OpenLibrary();
}

TEST(DamagedStore, ListEntriesOfRecordsThatAreGoneAreDropped) {
    const std::string work = UsedWorkPath();
    TCvnFolderFilesListDetail ghost;
    // No file has id 9, while folder 1 does exist. The missing file record is therefore the reason
    // for dropping the entry, and the count goes back from four to three.
    ghost.SetFileId(9);
    ghost.SetFileName("ghost.mp3");
    ghost.SetDirId(1);
    PutIntoListFile(work + "Librarys/FolderFilesListCache.dat", "ghost||||00000009", ghost.ToText());
    TCvnLocalManager library;
    OpenWithDamagedStore(library, work, "SongIdsCache.dat");
    EXPECT_EQ(library.FolderFilesListCount(), 3);
}

// The artist-songs index is built while the stores load; a repair that then
// drops entries from the list leaves an index that follows the mended list.
TEST(DamagedStore, ArtistSongsIndexFollowsTheListAsMended) {
    const std::string work = UsedWorkPath();
    TCvnArtistSongsListDetail ghost;
    // Song 99, artist 77 and album 88 have no records. An index left as it was built during
    // loading would still answer album 88 for artist 77.
    ghost.SetSongId(99);
    ghost.SetArtistId(77);
    ghost.SetAlbumId(88);
    PutIntoListFile(work + "Librarys/ArtistSongsListCache.dat", "ghost||||ghost||||99", ghost.ToText());
    TCvnLocalManager library;
    OpenWithDamagedStore(library, work, "DirIdsCache.dat");
    std::vector<int32_t> albumIds;
    library.GetAlbumIdsOfArtist(77, albumIds);
    EXPECT_TRUE(albumIds.empty());
}

TEST(DamagedFile, EveryCopyIsKept) {
    const std::string work = MakeTempFolder();
    for (const char* bytes : {"first", "second", "third"}) {
        // Each load moves the damaged file away, which frees its name for the next round. The
        // copies are numbered from the second on, so an earlier copy is never overwritten.
        WriteFile(work + "RecentlyPlayed.dat", bytes);
        TCvnMyHabitsManager habits;
        habits.SetWorkPath(work);
        habits.LoadHabits();
    }
    EXPECT_EQ(ReadFile(work + "RecentlyPlayed.dat.damaged"), "first");
    EXPECT_EQ(ReadFile(work + "RecentlyPlayed.dat.damaged.1"), "second");
    EXPECT_EQ(ReadFile(work + "RecentlyPlayed.dat.damaged.2"), "third");
}

// --- id store keys -------------------------------------------------------------------

struct OddKeyCase {
    const char* Name;
    const char* Key;
};

void PrintTo(const OddKeyCase& odd, std::ostream* out) {
    *out << odd.Name << ": \"" << odd.Key << '"';
}

class OddIdKey : public testing::TestWithParam<OddKeyCase> {};

TEST_P(OddIdKey, IsSetAsideAndDoesNotBlockAdds) {
    const std::string work = UsedWorkPath();
    const std::string path = work + "Librarys/DirIdsCache.dat";
    {
        // The inner block ends the store's life before the library opens the same file.
        TTextEngine store;
        ASSERT_TRUE(store.LoadFromFile(path));
        store.Put(GetParam().Key, "odd");
        store.SetScrambled(true);
        ASSERT_TRUE(store.Save());
    }
    const std::string withOddKey = ReadFile(path);
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // /music/ keeps id 1, recovered although the whole id file was set aside, so the new folder
    // gets 2. An odd key must not count as the highest id.
    EXPECT_EQ(library.AddFolder("/elsewhere/", "elsewhere"), 2);
    EXPECT_EQ(ReadFile(path + ".damaged"), withOddKey);
}

// A valid key has eight digits. 99999999 has them too but is refused, since the id after it would
// need a ninth.
INSTANTIATE_TEST_SUITE_P(Keys, OddIdKey,
                         testing::Values(OddKeyCase{"HighestEightDigits", "99999999"},
                                         OddKeyCase{"Letters", "abc"}, OddKeyCase{"NineDigits", "123456789"},
                                         OddKeyCase{"Short", "12"}),
                         [](const testing::TestParamInfo<OddKeyCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(IdStore, UsedUpIdsAreReportedToTheCaller) {
    const std::string work = MakeTempFolder();
    {
        TTextEngine store;
        // The folder is created only after New has been given the path, but it has to exist before
        // Save writes there.
        store.New(work + "Librarys/DirIdsCache.dat");
        std::filesystem::create_directories(work + "Librarys");
        // 99999998 is the highest id a store may hold, because 99999999 is refused as a key.
        // Nothing is left for a new folder.
        store.Put("99999998", "last" + std::string(FieldSeparator) + "/last/");
        ASSERT_TRUE(store.Save());
    }
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // 0 stands for "no id". The file gets none either, as its folder cannot be entered.
    EXPECT_EQ(library.AddFolder("/a/", "a"), 0);
    EXPECT_EQ(library.AddFileByPath("/a/b.mp3"), 0);
}

} // namespace

// --- what the user is told -------------------------------------------------------

struct SetAsideCase {
    const char* Name;
    const char* File; // below the work path, overwritten with garbage
};

void PrintTo(const SetAsideCase& setAside, std::ostream* out) {
    *out << setAside.Name << ": " << setAside.File;
}

class SetAsideNotice : public testing::TestWithParam<SetAsideCase> {};

// Every file set aside at load reaches the notices with the name of its copy,
// and nothing else is reported.
TEST_P(SetAsideNotice, NamesTheFileAndItsCopy) {
    const std::string work = UsedWorkPath();
    const std::string path = work + GetParam().File;
    WriteFile(path, "not a store");
    // The notices are shared by the whole process and pile up until they are taken. Taking them
    // here drops what came before, so the exact comparison below sees this load only.
    platform::Notices().TakeUntold();
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // The habit files are read by this call and not by OpenLibrary, so both are needed to cover
    // all three cases.
    library.MyHabits()->LoadHabits();

    const platform::UntoldNotices untold = platform::Notices().TakeUntold();
    // Compares the whole list, so a second file set aside by mistake fails the test as well.
    EXPECT_EQ(untold.SetAside, (std::vector<platform::SetAsideFile>{{path, path + ".damaged"}}));
    EXPECT_EQ(ReadFile(path + ".damaged"), "not a store");
    EXPECT_FALSE(untold.LibraryReadOnly);
    EXPECT_TRUE(untold.FailedSaves.empty());
}

INSTANTIATE_TEST_SUITE_P(WorkPath, SetAsideNotice,
                         testing::Values(SetAsideCase{"LibraryStore", "Librarys/FileIdsCache.dat"},
                                         SetAsideCase{"HabitList", "RecentlyPlayed.dat"},
                                         SetAsideCase{"Playlist", "Playlists/Playlist00000001.dat"}),
                         [](const testing::TestParamInfo<SetAsideCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(LibraryNotice, ReadOnlyIsToldOnceAndItsLostChangesAsOneFailedSave) {
    const std::string work = UsedWorkPath();
    const std::string path = work + "Librarys/FileIdsCache.dat";
    platform::SetReadFaultHook([path](const std::string& read) {
        return read == path ? platform::ReadFault::Open : platform::ReadFault::None;
    });
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // The file can be read again from here on, but the library stays read-only for the rest of the
    // session: what it failed to load is still missing from memory.
    platform::SetReadFaultHook({});
    library.SaveLibrary();
    platform::UntoldNotices untold = platform::Notices().TakeUntold();
    EXPECT_TRUE(untold.LibraryReadOnly);
    EXPECT_TRUE(untold.FailedSaves.empty()) << "nothing had changed, so nothing was lost";

    AddSongFile(library, "/music/new.mp3", "New");
    // Saving and closing both fail over the same lost change, yet a single Library entry is
    // expected. The read-only notice was taken above and must not come back.
    EXPECT_FALSE(library.SaveLibrary());
    EXPECT_FALSE(library.CloseLibrary());
    untold = platform::Notices().TakeUntold();
    EXPECT_FALSE(untold.LibraryReadOnly);
    EXPECT_EQ(untold.FailedSaves, std::vector<platform::SaveKind>{platform::SaveKind::Library});
}

// CI runs as root: the stores' folder turned into a file makes every write below it fail.
TEST(LibraryNotice, SavesThatFailAreOneNoticeAndEachCounted) {
    const std::string work = UsedWorkPath();
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    // Done after opening, so that loading succeeds and only the writes fail.
    std::filesystem::remove_all(work + "Librarys");
    WriteFile(work + "Librarys", "in the way");
    // The mark counts failures for the whole process, so only its growth can be checked, not its
    // value.
    const uint64_t before = platform::Notices().FailureMark();

    for (const char* song : {"/music/new1.mp3", "/music/new2.mp3"}) {
        // Every round adds a file, so each save has something to write and can fail. The two
        // failures share one notice, but the mark rises by two.
        library.AddFileByPath(song);
        EXPECT_FALSE(library.SaveLibrary());
    }

    EXPECT_EQ(platform::Notices().TakeUntold().FailedSaves,
              std::vector<platform::SaveKind>{platform::SaveKind::Library});
    EXPECT_EQ(platform::Notices().FailureMark(), before + 2);
}
