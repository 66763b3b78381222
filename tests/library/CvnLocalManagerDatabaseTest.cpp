#include "library/catalogue/CvnLocalManager.h"

#include "library/database/CvnMediaDatabase.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "platform/SqliteDatabase.h"
#include "LibraryTestFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvane_test::IdentifySong;
using corvane_test::MakeTempFolder;

// A library container over its own work path, opened, with its catalogue loaded.
std::unique_ptr<TCvnMediaLibrarys> OpenLibrary(const std::string& work, bool useDatabase) {
    auto libs = std::make_unique<TCvnMediaLibrarys>();
    libs->SetWorkPath(work);
    libs->SetLocalUseDatabase(useDatabase);
    libs->Open();
    libs->LocalMan()->OpenLibrary();
    return libs;
}

// The same edits a user and a scan make, with and without the database.
void BuildSample(TCvnLocalManager& library) {
    const int32_t a = library.AddFileByPath("/music/Rock/a.mp3", 1000);
    const int32_t b = library.AddFileByPath("/music/Rock/b.mp3", 2000);
    const int32_t c = library.AddFileByPath("/music/Jazz/c.mp3", 3000);
    const int32_t d = library.AddFileByPath("/music/Jazz/d.mp3", 4000);
    IdentifySong(library, "Abba", "Gold", "Waterloo", a, "1974");
    IdentifySong(library, "Abba", "Gold", "SOS", b);
    const int32_t so = IdentifySong(library, "Miles", "Kind of Blue", "So What", c, "1959-08-17");
    IdentifySong(library, "Miles", "Sketches", "Saeta", d);

    library.RenameDirTitle(library.FindDirId("/music/Jazz/"), "Cool Jazz");
    library.RenameFile(b, "/music/Rock/b2.mp3");
    library.RenameArtist(library.FindArtistId("Miles"), "Miles Davis");
    library.RenameSong(so, "So What (take 2)");
    TCvnAlbumDetail gold;
    const int32_t goldId = library.FindAlbumId(library.FindArtistId("Abba"), "Gold");
    library.GetAlbumDetail(goldId, gold);
    gold.SetGenres("Pop");
    library.UpdateAlbum(goldId, gold);
    const int32_t sketches = library.FindAlbumId(library.FindArtistId("Miles Davis"), "Sketches");
    std::vector<int32_t> songs;
    library.GetSongIdsOfAlbum(library.FindArtistId("Miles Davis"), sketches, songs);
    library.DeleteAlbum(library.FindArtistId("Miles Davis"), sketches, songs);
    library.DeleteFile(d);
}

// Everything the views and look-ups show of a library, as text.
std::vector<std::string> Contents(TCvnLocalManager& library) {
    std::vector<std::string> lines;
    for (int i = 0; i < library.FolderFilesListCount(); ++i)
        lines.push_back("list " + library.FolderFilesListItem(i)->ToText());
    for (int i = 0; i < library.ArtistSongsListCount(); ++i)
        lines.push_back("list " + library.ArtistSongsListItem(i)->ToText());
    for (int32_t id = 1; id <= 5; ++id) {
        const std::string n = std::to_string(id) + " ";
        TCvnDirectoryDetail dir;
        TCvnSongFileDetail file;
        TCvnAlbumDetail album;
        TCvnSongDetail song;
        if (library.GetDirDetail(id, dir))
            lines.push_back("dir " + n + dir.ToText() + " " +
                            std::to_string(library.FindDirId(dir.Directory())));
        if (library.GetFileDetail(id, file))
            lines.push_back("file " + n + file.ToText() + " " +
                            std::to_string(library.FindFileId(file.FileName(), file.DirId())));
        if (!library.GetArtistName(id).empty())
            lines.push_back("artist " + n + library.GetArtistName(id) + " " +
                            std::to_string(library.FindArtistId(library.GetArtistName(id))));
        if (library.GetAlbumDetail(id, album))
            lines.push_back("album " + n + album.ToText() + " " +
                            std::to_string(library.FindAlbumId(album.ArtistId(), album.AlbumName())));
        if (library.GetSongDetail(id, song))
            lines.push_back(
                "song " + n + song.ToText() + " " +
                std::to_string(library.FindSongId(song.SongName(), song.ArtistId(), song.AlbumId())));
    }
    return lines;
}

TEST(LocalManagerDatabase, BuildsTheSameCatalogueAsTheStoresAloneAndReadsItBack) {
    const std::string storesWork = MakeTempFolder();
    const std::string databaseWork = MakeTempFolder();
    auto stores = OpenLibrary(storesWork, false);
    auto database = OpenLibrary(databaseWork, true);
    BuildSample(*stores->LocalMan());
    BuildSample(*database->LocalMan());

    const std::vector<std::string> expected = Contents(*stores->LocalMan());
    ASSERT_EQ(expected.size(), 18u);
    EXPECT_EQ(Contents(*database->LocalMan()), expected);

    ASSERT_TRUE(database->LocalMan()->CloseLibrary());
    database->Close();
    database.reset();
    auto reopened = OpenLibrary(databaseWork, true);
    EXPECT_EQ(Contents(*reopened->LocalMan()), expected);
    EXPECT_EQ(reopened->LocalMan()->GetDirCount(), stores->LocalMan()->GetDirCount());
    EXPECT_EQ(reopened->LocalMan()->GetArtistCount(), stores->LocalMan()->GetArtistCount());
    EXPECT_EQ(reopened->LocalMan()->GetAlbumCount(), stores->LocalMan()->GetAlbumCount());
}

// Names whose records take every packed form (digits that read as a number
// or an id, list joints, short and long texts, bytes above ASCII), added in
// an order that is not the order of the name stores' keys: a folder, file
// and artist added later sort first.
void BuildNamesOfEveryForm(TCvnLocalManager& library) {
    const int32_t late = library.AddFileByPath("/music/Zeta/zz.mp3", 1000);
    const int32_t early = library.AddFileByPath("/music/Zeta/aa.mp3", 2000);
    const int32_t other = library.AddFileByPath("/music/Alpha/1999", 3000);
    const int32_t digits = library.AddFileByPath("/music/Alpha/00001234", 4000);
    // The ids of a song, its file, artist and album all differ.
    IdentifySong(library, "zed", "1999", "0123", late, "2001-02-03");
    IdentifySong(library, "zed", "a||||b", "12", early);
    IdentifySong(library, "Alpha \xC3\x9Cml\xC3\xA4ut", "x", "00001234", other, "1959");
    IdentifySong(library, "Beta", std::string(300, 'L'), "Song", digits);
}

// Loaded from the database, every id and name store holds, entry for entry,
// what it holds loaded from its store file after the same edits.
TEST(LocalManagerDatabase, StoresLoadedFromTheDatabaseEqualTheStoreFiles) {
    const std::string storesWork = MakeTempFolder();
    const std::string databaseWork = MakeTempFolder();
    for (const auto& [work, useDatabase] : {std::pair{storesWork, false}, std::pair{databaseWork, true}}) {
        auto libs = OpenLibrary(work, useDatabase);
        // Deletes last: the database never gives a deleted id again, the store files do.
        BuildNamesOfEveryForm(*libs->LocalMan());
        BuildSample(*libs->LocalMan());
        ASSERT_TRUE(libs->LocalMan()->CloseLibrary());
        libs->Close();
    }
    auto stores = OpenLibrary(storesWork, false);
    auto database = OpenLibrary(databaseWork, true);
    const auto expected = stores->LocalMan()->IdAndNameStoreEntries();
    const auto loaded = database->LocalMan()->IdAndNameStoreEntries();
    ASSERT_EQ(expected.size(), 10u);
    ASSERT_EQ(loaded.size(), expected.size());
    for (size_t store = 0; store < expected.size(); ++store) {
        EXPECT_GE(expected[store].size(), 4u) << "store " << store;
        EXPECT_EQ(loaded[store], expected[store]) << "store " << store;
    }
}

// The id and name stores live in the database; only the two lists are files.
TEST(LocalManagerDatabase, SavesNoFileForTheStoresTheDatabaseHolds) {
    const std::string work = MakeTempFolder();
    auto libs = OpenLibrary(work, true);
    BuildSample(*libs->LocalMan());
    ASSERT_TRUE(libs->LocalMan()->SaveLibrary());
    libs->Close();

    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(work + "Librarys"))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ArtistSongsListCache.dat", "CvnMainLibrarys.sqlite",
                                               "FolderFilesListCache.dat"}));
    EXPECT_FALSE(std::filesystem::exists("DirIdCache"));
}

TEST(LocalManagerDatabase, WithTheModeOffNoDatabaseIsMade) {
    const std::string work = MakeTempFolder();
    auto libs = OpenLibrary(work, false);
    BuildSample(*libs->LocalMan());
    ASSERT_TRUE(libs->LocalMan()->SaveLibrary());
    libs->Close();
    EXPECT_FALSE(libs->Database()->Connected());
    EXPECT_FALSE(std::filesystem::exists(work + "Librarys/CvnMainLibrarys.sqlite"));
}

// Rows the catalogue could not have written are not taken into its stores.
TEST(LocalManagerDatabase, LoadersSkipFilesWithoutNameOrFolder) {
    const std::string work = MakeTempFolder();
    {
        TCvnMediaDatabase db;
        db.SetWorkPath(work);
        ASSERT_TRUE(db.Open());
        const auto add = [&](int32_t dirId, const std::string& name) {
            TCvnSongFileDetail file;
            file.SetDirId(dirId);
            file.SetFileName(name);
            return db.AddFile(file);
        };
        ASSERT_EQ(add(1, ""), 1);
        ASSERT_EQ(add(0, "no folder.mp3"), 2);
        ASSERT_EQ(add(-4, "negative folder.mp3"), 3);
        ASSERT_EQ(add(1, "good.mp3"), 4);
        ASSERT_EQ(db.AddFolder("", "no path"), 1);
        ASSERT_EQ(db.AddFolder("/music/", "music"), 2);
    }
    auto libs = OpenLibrary(work, true);
    TCvnLocalManager& library = *libs->LocalMan();
    TCvnSongFileDetail file;
    for (int32_t skipped : {1, 2, 3})
        EXPECT_FALSE(library.GetFileDetail(skipped, file)) << "file " << skipped;
    EXPECT_TRUE(library.GetFileDetail(4, file));
    EXPECT_EQ(library.FindFileId("good.mp3", 1), 4);
    EXPECT_EQ(library.GetDirCount(), 1);
    EXPECT_EQ(library.FindDirId("/music/"), 2);
}

// New ids come from the database, which never hands one out twice.
TEST(LocalManagerDatabase, IdsOfDeletedItemsAreNotGivenAgain) {
    auto libs = OpenLibrary(MakeTempFolder(), true);
    TCvnLocalManager& library = *libs->LocalMan();
    const int32_t first = library.AddFileByPath("/music/a.mp3", 1000);
    const int32_t second = library.AddFileByPath("/music/b.mp3", 1000);
    library.DeleteFile(second);
    EXPECT_EQ(library.AddFileByPath("/music/c.mp3", 1000), second + 1);
    EXPECT_EQ(library.AddFileByPath("/music/a.mp3", 1000), first);
}

// A new cover is written to the database too, or the album would lose it at the next start.
TEST(LocalManagerDatabase, ANewCoverSurvivesReopening) {
    const std::string work = MakeTempFolder();
    int32_t albumId = 0;
    {
        auto libs = OpenLibrary(work, true);
        TCvnLocalManager& library = *libs->LocalMan();
        IdentifySong(library, "Abba", "Gold", "SOS", library.AddFileByPath("/music/a.mp3", 1000));
        albumId = library.FindAlbumId(library.FindArtistId("Abba"), "Gold");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(library.SetAlbumCover(albumId, picture));
        library.CloseLibrary();
        libs->Close();
    }
    auto reopened = OpenLibrary(work, true);
    TCvnAlbumDetail album;
    ASSERT_TRUE(reopened->LocalMan()->GetAlbumDetail(albumId, album));
    EXPECT_EQ(album.CoverId(), 1);
}

// An edit that the database refuses is refused whole: the stores keep what
// the database keeps.
TEST(LocalManagerDatabase, EditsTheDatabaseRefusesChangeNothing) {
    auto libs = OpenLibrary(MakeTempFolder(), true);
    TCvnLocalManager& library = *libs->LocalMan();
    const int32_t fileId = library.AddFileByPath("/music/a.mp3", 1000);
    const int32_t songId = IdentifySong(library, "Abba", "Gold", "SOS", fileId);
    const int32_t artistId = library.FindArtistId("Abba");
    libs->Close();

    EXPECT_EQ(library.AddFileByPath("/music/b.mp3", 1000), 0);
    EXPECT_FALSE(library.RenameArtist(artistId, "ABBA!"));
    EXPECT_EQ(library.GetArtistName(artistId), "Abba");
    library.DeleteSong(songId);
    TCvnSongDetail song;
    EXPECT_TRUE(library.GetSongDetail(songId, song));
    EXPECT_EQ(library.ArtistSongsListCount(), 1);
}

// The edits since the last save reach the database together at the next one.
// When that save fails, the database has none of them, and neither have the
// look-ups and views: the save says so, and later saves work again.
TEST(LocalManagerDatabase, AFailedSaveTakesBackEveryEditSinceTheLastOne) {
    const std::string work = MakeTempFolder();
    auto libs = OpenLibrary(work, true);
    TCvnLocalManager& library = *libs->LocalMan();
    const int32_t kept = library.AddFileByPath("/music/a.mp3", 1000);
    IdentifySong(library, "Abba", "Gold", "SOS", kept);
    ASSERT_TRUE(library.SaveLibrary());

    platform::SetCommitFaultHook([] { return true; });
    const int32_t lost = library.AddFileByPath("/other/b.mp3", 1000);
    IdentifySong(library, "Queen", "Jazz", "Mustapha", lost);
    library.RenameArtist(library.FindArtistId("Abba"), "ABBA");
    const bool saved = library.SaveLibrary();
    platform::SetCommitFaultHook({});
    EXPECT_FALSE(saved);

    EXPECT_EQ(library.FindDirId("/other/"), 0);
    EXPECT_EQ(library.FindArtistId("Queen"), 0);
    EXPECT_EQ(library.GetArtistName(library.FindArtistId("Abba")), "Abba");
    EXPECT_EQ(library.GetFileCount(), 1) << "the list entry of the lost file goes";
    ASSERT_EQ(library.ArtistSongsListCount(), 1);
    EXPECT_EQ(library.ArtistSongsListItem(0)->SongName(), "SOS");
    EXPECT_EQ(library.ArtistSongsListItem(0)->ArtistName(), "Abba");

    const int32_t again = library.AddFileByPath("/other/b.mp3", 1000);
    EXPECT_GT(again, kept);
    EXPECT_TRUE(library.SaveLibrary());
    libs->Close();
    auto reopened = OpenLibrary(work, true);
    EXPECT_EQ(reopened->LocalMan()->FindFileId("b.mp3", reopened->LocalMan()->FindDirId("/other/")), again);
}

} // namespace
