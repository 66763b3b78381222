/*
 * Drives a TCvnLocalManager through the artist, album and song half of the library: adds, renames,
 * deletes, album covers, and the sorted list that shows one entry per song. Tests in the fixture
 * open a library, add one file and hang their songs on it, then check the outcome in several
 * places at once: name lookup, record, list and id queries. Ids start at 1 and a failed lookup or
 * add gives 0, so literal ids in a test follow from the order of its adds. Where reopening
 * matters, the first manager is saved or closed before a second one opens the same work path. The
 * last test compares the id queries with a plain walk of the list.
 */
#include "library/catalogue/CvnLocalManager.h"

#include "LibraryTestFixture.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using corvane_test::LibraryFixture;

// Gives a test an open library with one file and no artists, albums or songs, so the first of each
// added gets id 1.
class LocalManagerArtists : public LibraryFixture {
protected:
    // The library is opened before the file is added, so the file id belongs to the opened stores.
    void SetUp() override {
        FLibrary.OpenLibrary();
        FFileId = FLibrary.AddFileByPath("/music/a.mp3");
    }

    // Flattens the list to "artist/album/song" texts in index order, so one comparison checks both
    // which songs are listed and how they are sorted.
    std::vector<std::string> ListOrder() {
        std::vector<std::string> order;
        for (int i = 0; i < FLibrary.ArtistSongsListCount(); ++i) {
            const TCvnArtistSongsListDetail* entry = FLibrary.ArtistSongsListItem(i);
            order.push_back(entry->ArtistName() + "/" + entry->AlbumName() + "/" + entry->SongName());
        }
        return order;
    }

    // Searches the list from the front and returns a copy, which keeps the values of that moment;
    // call it again after an edit to see the new ones. A missing song is recorded as a failure
    // without stopping the test, and the caller goes on with a default entry.
    TCvnArtistSongsListDetail EntryOfSong(int32_t songId) {
        for (int i = 0; i < FLibrary.ArtistSongsListCount(); ++i) {
            if (FLibrary.ArtistSongsListItem(i)->SongId() == songId)
                return *FLibrary.ArtistSongsListItem(i);
        }
        ADD_FAILURE() << "song " << songId << " is not listed";
        return {};
    }

    // Id of "/music/a.mp3", the file that the songs of most tests here belong to.
    int32_t FFileId = 0;
};

// AddArtist and AddAlbum hand back ids that must be put into the song data before AddSong, which
// links the song by them. The album is made here with the date 2003-05-23.
TEST_F(LocalManagerArtists, ListDateIsTheAlbumsDate) {
    TCvnSongData data = SongData("Beatles", "Abbey Road", "Something", "2003-05-23");
    data.SetArtistId(FLibrary.AddArtist(data));
    data.SetAlbumId(FLibrary.AddAlbum(data));

    // A song without a date of its own lists the date of its album.
    TCvnSongData undated = data;
    undated.SetReleaseDate("");
    const int32_t undatedId = FLibrary.AddSong(FFileId, undated);
    EXPECT_EQ(undated.ReleaseDate(), "") << "the caller's song data is not rewritten";
    EXPECT_EQ(EntryOfSong(undatedId).ReleaseDate().date(), QDate(2003, 5, 23));

    // A song whose own text says 1969 still lists 2003-05-23, because the entry follows the album
    // record, which existed before the song.
    TCvnSongData dated = data;
    dated.SetSongName("Come Together");
    dated.SetReleaseDate("1969");
    EXPECT_EQ(EntryOfSong(FLibrary.AddSong(FFileId, dated)).ReleaseDate().date(), QDate(2003, 5, 23))
        << "the song's own text has made the album's date already";

    // Without an album there is no date to take, so the entry holds 1900-01-01, the value that
    // ReleaseDateToText turns into an empty text.
    TCvnSongData noAlbum = SongData("Beatles", "", "Loose");
    noAlbum.SetArtistId(data.ArtistId());
    EXPECT_EQ(EntryOfSong(FLibrary.AddSong(FFileId, noAlbum)).ReleaseDate().date(), QDate(1900, 1, 1));

    // Adding songs with an empty and a different date must leave the album record as it was first
    // made.
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(data.AlbumId(), album));
    EXPECT_EQ(album.ReleaseDate(), QDate(2003, 5, 23));
    EXPECT_EQ(album.AlbumName(), "Abbey Road");
    EXPECT_EQ(album.ArtistId(), data.ArtistId());
}

// The artists view takes an album's date from its list entries after a restart.
TEST_F(LocalManagerArtists, IdentifiedSongsKeepTheirAlbumsDateAfterReopening) {
    for (const char* song : {"One", "Two", "Three"})
        AddSong("Keane", "Hopes", song, FFileId, "2004");
    // The second album has another year, so an entry that took its date from the wrong album would
    // show.
    AddSong("Keane", "Single", "Alone", FFileId, "2006");
    // Closing comes first because the second manager reads its data from the same folder.
    ASSERT_TRUE(FLibrary.CloseLibrary());

    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    ASSERT_EQ(reopened.ArtistSongsListCount(), 4);
    for (int i = 0; i < reopened.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail& entry = *reopened.ArtistSongsListItem(i);
        EXPECT_EQ(entry.ReleaseDate().date().year(), entry.AlbumName() == "Hopes" ? 2004 : 2006)
            << entry.AlbumName() << "/" << entry.SongName();
    }
}

// The cover is set while the album has one song. A song added afterwards must carry it too, since
// each list entry holds its own cover number.
TEST_F(LocalManagerArtists, NewSongKeepsTheAlbumCover) {
    const int32_t first = AddSong("Beatles", "Abbey Road", "b", FFileId);
    ASSERT_TRUE(FLibrary.SetAlbumCover(1, QImage(4, 4, QImage::Format_RGB32)));
    ASSERT_EQ(EntryOfSong(first).CoverId(), 1);
    const int32_t second = AddSong("Beatles", "Abbey Road", "a", FFileId);
    EXPECT_EQ(EntryOfSong(second).CoverId(), 1) << "the new song sorts first and must show the cover";
}

// The songs share artist and album, so only the last part of the order decides. Ids compare as
// text there: "10" and "11" start with "1" and come before "2".
TEST_F(LocalManagerArtists, ListOrdersByArtistAlbumAndSongIdText) {
    for (int i = 1; i <= 11; ++i)
        AddSong("Beatles", "Abbey Road", "song " + std::to_string(i), FFileId);
    std::vector<int32_t> ids;
    ids.reserve(11);
    for (int i = 0; i < FLibrary.ArtistSongsListCount(); ++i)
        ids.push_back(FLibrary.ArtistSongsListItem(i)->SongId());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Latin names come first with letter case ignored, so "abba" precedes "Zz Top". The Chinese names
// follow by reading: li, wang, zhang. Plain code point order would differ, putting 张 (5F20) before
// 李 (674E) and 王 (738B).
TEST_F(LocalManagerArtists, ChineseArtistsListInPinyinOrder) {
    for (const char* artist : {"张学友", "Zz Top", "李健", "王菲", "abba"})
        AddSong(artist, "Album", "Song", FFileId);
    EXPECT_EQ(ListOrder(),
              (std::vector<std::string>{"abba/Album/Song", "Zz Top/Album/Song", "李健/Album/Song",
                                        "王菲/Album/Song", "张学友/Album/Song"}));
}

// Lookups ignore letter case while the stored name keeps the spelling it was added with. A song
// name is found only under its own pair of ids, and an unknown artist id gives an empty name.
TEST_F(LocalManagerArtists, NamesFoldLetterCase) {
    AddSong("Beatles", "Abbey Road", "Something", FFileId);
    EXPECT_EQ(FLibrary.FindArtistId("beatles"), 1);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "ABBEY ROAD"), 1);
    EXPECT_EQ(FLibrary.FindSongId("something", 1, 1), 1);
    EXPECT_EQ(FLibrary.FindSongId("something", 1, 2), 0);
    EXPECT_EQ(FLibrary.GetArtistName(1), "Beatles");
    EXPECT_EQ(FLibrary.GetArtistName(2), "");
}

// Renaming keeps the album id and moves its name key, so "three", added under "Revolver", joins
// album 1 instead of making a third album.
TEST_F(LocalManagerArtists, RenamedAlbumSortsWithItsLaterSongs) {
    AddSong("Beatles", "Abbey Road", "one", FFileId);
    AddSong("Beatles", "Help", "two", FFileId);
    ASSERT_TRUE(FLibrary.RenameAlbum(1, "Revolver"));
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Abbey Road"), 0);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Revolver"), 1);
    AddSong("Beatles", "Revolver", "three", FFileId);
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Beatles/Help/two", "Beatles/Revolver/one",
                                                     "Beatles/Revolver/three"}));
    // Help has id 2 and Revolver id 1, so name order gives 2, 1. Revolver has two list entries,
    // yet its id is returned once.
    std::vector<int32_t> albums;
    FLibrary.GetAlbumIdsOfArtist(1, albums);
    EXPECT_EQ(albums, (std::vector<int32_t>{2, 1})) << "each album once, in name order";
}

// The list sorts by name and not by id: artist 1 moves behind artist 2 once it is called "Queen".
TEST_F(LocalManagerArtists, RenamedArtistMovesInTheList) {
    AddSong("Abba", "Gold", "one", FFileId);
    AddSong("Beatles", "Help", "two", FFileId);
    ASSERT_TRUE(FLibrary.RenameArtist(1, "Queen"));
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Beatles/Help/two", "Queen/Gold/one"}));
    EXPECT_EQ(FLibrary.FindArtistId("Abba"), 0);
    EXPECT_EQ(FLibrary.FindArtistId("queen"), 1);
    // "QUEEN" folds to the key the artist already holds, so the check for taken names must not
    // count the artist itself as a clash.
    ASSERT_TRUE(FLibrary.RenameArtist(1, "QUEEN")) << "only the letter case changes";
    EXPECT_EQ(FLibrary.GetArtistName(1), "QUEEN");
}

// A refused rename must change nothing at all. Gold is album 1 and Arrival album 2; "one" and
// "three" are songs 1 and 3 of Gold, which is why they clash.
TEST_F(LocalManagerArtists, RenameOntoATakenNameIsRefused) {
    AddSong("Abba", "Gold", "one", FFileId);
    AddSong("Abba", "Arrival", "two", FFileId);
    AddSong("Abba", "Gold", "three", FFileId);
    AddSong("Beatles", "Help", "four", FFileId);
    const std::vector<std::string> before = ListOrder();

    // The refusals cover names taken in another letter case, a line break, an empty name and an id
    // that does not exist.
    EXPECT_FALSE(FLibrary.RenameArtist(1, "beatles"));
    EXPECT_FALSE(FLibrary.RenameAlbum(1, "arrival"));
    EXPECT_FALSE(FLibrary.RenameSong(1, "THREE"));
    EXPECT_FALSE(FLibrary.RenameArtist(1, "bad\nname"));
    EXPECT_FALSE(FLibrary.RenameArtist(1, ""));
    EXPECT_FALSE(FLibrary.RenameArtist(77, "Nobody"));
    // The order and the old keys are both checked, because a rename that stopped halfway could
    // leave the list right and the name lookup wrong.
    EXPECT_EQ(ListOrder(), before);
    EXPECT_EQ(FLibrary.FindArtistId("Beatles"), 2);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Arrival"), 2);
    EXPECT_EQ(FLibrary.FindSongId("three", 1, 1), 3);

    // A free name succeeds, and the old key goes away along with the old text in the list.
    ASSERT_TRUE(FLibrary.RenameSong(1, "uno"));
    EXPECT_EQ(FLibrary.FindSongId("one", 1, 1), 0);
    EXPECT_EQ(FLibrary.FindSongId("uno", 1, 1), 1);
    EXPECT_EQ(EntryOfSong(1).SongName(), "uno");
}

// An add that cannot store its name returns 0, the same value a lookup gives for "not found".
TEST_F(LocalManagerArtists, AddsRefuseNamesThatCannotBeStored) {
    EXPECT_EQ(FLibrary.AddArtist(SongData("", "x", "y")), 0);
    // The literal is split before "b" because b is a hex digit: written together, the last escape
    // would read on and take it in.
    EXPECT_EQ(FLibrary.AddArtist(SongData("a\x7B\xFF\xFF\x7B"
                                          "b",
                                          "x", "y")),
              0);
    EXPECT_EQ(FLibrary.AddAlbum(SongData("a", "line\nbreak", "y")), 0);
    EXPECT_EQ(FLibrary.AddSong(FFileId, SongData("a", "b", "c\r")), 0);
    EXPECT_EQ(FLibrary.AddArtist(SongData(std::string(70000, 'x'), "x", "y")), 0)
        << "longer than one store entry";
    // The refused adds must not leave a record behind or use up a place in the counts.
    EXPECT_EQ(FLibrary.GetArtistCount(), 0);
    EXPECT_EQ(FLibrary.GetAlbumCount(), 0);
    EXPECT_EQ(FLibrary.GetSongCount(), 0);
}

// A song is held in several places, checked one by one here: name key, record, sorted list and the
// songs of its file. One left behind would surface once the id is used again.
TEST_F(LocalManagerArtists, DeletedSongLeavesNoTrace) {
    AddSong("Beatles", "Help", "one", FFileId);
    const int32_t two = AddSong("Beatles", "Help", "two", FFileId);
    FLibrary.DeleteSong(two);
    EXPECT_EQ(FLibrary.FindSongId("two", 1, 1), 0);
    TCvnSongDetail song;
    EXPECT_FALSE(FLibrary.GetSongDetail(two, song));
    EXPECT_EQ(ListOrder(), std::vector<std::string>{"Beatles/Help/one"});
    std::vector<int32_t> ofFile;
    FLibrary.GetSongIdsOfFile(FFileId, ofFile);
    EXPECT_EQ(ofFile, std::vector<int32_t>{1});
}

TEST_F(LocalManagerArtists, DeleteAlbumRemovesItsRecordAfterItsSongs) {
    AddSong("Beatles", "Help", "one", FFileId);
    AddSong("Beatles", "Help", "two", FFileId);
    AddSong("Beatles", "Rubber Soul", "three", FFileId);
    std::vector<int32_t> songs;
    FLibrary.GetSongIdsOfAlbum(1, 1, songs);
    ASSERT_EQ(songs, (std::vector<int32_t>{1, 2}));
    FLibrary.DeleteAlbum(1, 1, songs);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Help"), 0);
    EXPECT_EQ(FLibrary.GetAlbumCount(), 1);
    EXPECT_EQ(ListOrder(), std::vector<std::string>{"Beatles/Rubber Soul/three"});

    // Album 99 does not exist, but song 3 is deleted because it is in the list passed. Its album,
    // Rubber Soul, stays as an empty record, so the album count remains 1.
    FLibrary.DeleteAlbum(1, 99, {3});
    EXPECT_EQ(FLibrary.GetSongCount(), 0) << "an unknown album only has its listed songs deleted";
    EXPECT_EQ(FLibrary.GetAlbumCount(), 1);
}

// Deletes whose callers list only some of the songs or albums take the rest
// along: the freed ids are handed out again, and nothing may be inherited.
TEST_F(LocalManagerArtists, DeletesLeaveNoUnlistedSongsOrAlbumsBehind) {
    // Only the first of the album's two songs is named to DeleteAlbum; the second must lose its
    // record and its name key as well.
    const int32_t listed = AddSong("Beatles", "Help", "one", FFileId);
    const int32_t unlisted = AddSong("Beatles", "Help", "two", FFileId);
    FLibrary.DeleteAlbum(1, 1, {listed});
    TCvnSongDetail song;
    EXPECT_FALSE(FLibrary.GetSongDetail(unlisted, song));
    EXPECT_EQ(FLibrary.FindSongId("two", 1, 1), 0);

    AddSong("Beatles", "Rubber Soul", "three", FFileId);
    AddSong("Beatles", "Revolver", "four", FFileId);
    // The call names one of the artist's two albums and no songs, so Revolver and both songs have
    // to be found by the delete itself.
    FLibrary.DeleteArtist(1, {FLibrary.FindAlbumId(1, "Rubber Soul")}, {});
    EXPECT_EQ(FLibrary.GetAlbumCount(), 0);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Revolver"), 0);
    EXPECT_EQ(FLibrary.GetSongCount(), 0);

    // The next artist takes id 1 again and starts with nothing.
    const int32_t again = AddSong("Queen", "Revolver", "four", FFileId);
    // The new artist reuses id 1 and the album name "Revolver". A name key left from the deleted
    // album would attach the song to the old album.
    EXPECT_EQ(EntryOfSong(again).ArtistId(), 1);
    EXPECT_EQ(FLibrary.GetAlbumCount(), 1);
    EXPECT_EQ(ListOrder(), std::vector<std::string>{"Queen/Revolver/four"});
}

// The handlers query the library from inside the events, so each event has to fire while the thing
// it announces can still be read.
TEST_F(LocalManagerArtists, DeleteEventsComeFirstAndCanReadWhatIsDeleted) {
    AddSong("Beatles", "Help", "one", FFileId);
    AddSong("Beatles", "Rubber Soul", "two", FFileId);
    std::vector<std::string> events;
    FLibrary.OnDeleteArtist = [&](TCvnLocalManager* sender, int32_t artistId) {
        EXPECT_EQ(sender, &FLibrary);
        std::vector<int32_t> albums;
        FLibrary.GetAlbumIdsOfArtist(artistId, albums);
        events.push_back("artist " + FLibrary.GetArtistName(artistId) + " albums " +
                         std::to_string(albums.size()));
    };
    FLibrary.OnDeleteAlbum = [&](TCvnLocalManager*, int32_t artistId, int32_t albumId) {
        std::vector<int32_t> songs;
        FLibrary.GetSongIdsOfAlbum(artistId, albumId, songs);
        events.push_back("album " + std::to_string(albumId) + " songs " + std::to_string(songs.size()));
    };
    FLibrary.OnDeleteSong = [&](TCvnLocalManager*, int32_t songId) {
        TCvnSongDetail song;
        events.push_back("song " + (FLibrary.GetSongDetail(songId, song) ? song.SongName() : "gone"));
    };
    FLibrary.DeleteArtist(1, {1, 2}, {1, 2});
    // The whole song list is handed on with each album. Deleting album 1 therefore removes both
    // songs, album 2 then reports 0 songs, and both song events fire a second time with the
    // records gone. A handler must cope with an id that no longer has a record.
    EXPECT_EQ(events, (std::vector<std::string>{"artist Beatles albums 2", "album 1 songs 1", "song one",
                                                "song two", "album 2 songs 0", "song gone", "song gone"}));
    EXPECT_EQ(FLibrary.GetArtistCount(), 0);
    EXPECT_EQ(FLibrary.GetAlbumCount(), 0);
    EXPECT_EQ(FLibrary.GetSongCount(), 0);
    EXPECT_EQ(FLibrary.FindArtistId("Beatles"), 0);
}

// The marks are special names for songs without an artist or album. The artist's name reads back
// as "Untitled Artist", while the album's record returns the mark itself, so writing that record
// back must keep the album findable under the mark.
TEST_F(LocalManagerArtists, UntitledMarksAreKeyedAsStored) {
    const std::string artistMark(UntitledArtistMark);
    const std::string albumMark(UntitledAlbumMark);
    AddSong("Beatles", "Help", "one", FFileId);
    const int32_t untitled = AddSong(artistMark, albumMark, "two", FFileId);
    EXPECT_EQ(FLibrary.GetArtistName(2), "Untitled Artist");
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(2, album));
    EXPECT_EQ(album.AlbumName(), albumMark);
    ASSERT_TRUE(FLibrary.UpdateAlbum(2, album));
    EXPECT_EQ(FLibrary.FindAlbumId(2, albumMark), 2);
    EXPECT_EQ(EntryOfSong(untitled).AlbumName(), albumMark);

    // Deleting the untitled artist (the highest id) frees its id; the next
    // untitled song must get an untitled artist again, not the new one.
    FLibrary.DeleteArtist(2, {2}, {untitled});
    EXPECT_EQ(FLibrary.FindArtistId(artistMark), 0);
    EXPECT_EQ(FLibrary.FindAlbumId(2, albumMark), 0);
    // "Queen" takes the freed id 2. If the mark's key still pointed to 2, the next untitled song
    // would be filed under Queen; it gets artist 3 instead.
    ASSERT_EQ(FLibrary.AddArtist(SongData("Queen", "", "")), 2);
    const int32_t later = AddSong(artistMark, albumMark, "three", FFileId);
    EXPECT_EQ(EntryOfSong(later).ArtistId(), 3);
    EXPECT_EQ(FLibrary.GetArtistName(2), "Queen");

    // Renaming an untitled artist or album takes the mark's key away, so the mark no longer finds
    // it.
    ASSERT_TRUE(FLibrary.RenameArtist(3, "Someone"));
    EXPECT_EQ(FLibrary.FindArtistId(artistMark), 0);
    ASSERT_EQ(EntryOfSong(later).AlbumId(), 2);
    ASSERT_TRUE(FLibrary.RenameAlbum(2, "Something"));
    EXPECT_EQ(FLibrary.FindAlbumId(3, albumMark), 0);
}

// Each list entry carries its own date and genres, so UpdateAlbum has to write them there as well
// as in the album record. The entry is fetched after the update because EntryOfSong returns a
// copy.
TEST_F(LocalManagerArtists, UpdateAlbumRewritesItsListEntries) {
    const int32_t songId = AddSong("Beatles", "Help", "one", FFileId);
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, album));
    album.SetReleaseDate(QDate(1965, 8, 6));
    album.SetGenres("Rock");
    ASSERT_TRUE(FLibrary.UpdateAlbum(1, album));
    const TCvnArtistSongsListDetail entry = EntryOfSong(songId);
    EXPECT_EQ(entry.ReleaseDate().date(), QDate(1965, 8, 6));
    EXPECT_EQ(entry.Genres(), "Rock");
    TCvnAlbumDetail stored;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, stored));
    EXPECT_EQ(stored.ReleaseDate(), QDate(1965, 8, 6));
}

// The name is the album's key: a record carrying another name (the display
// text of a mark, a typo) must not leave the name store pointing elsewhere.
TEST_F(LocalManagerArtists, UpdateAlbumKeepsTheNameKeyAndCreatesNoAlbum) {
    const int32_t songId = AddSong("Beatles", "Help", "one", FFileId);
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, album));
    // Name and artist id are altered together with the cover number. Only the cover may be taken
    // over; the other two stay as stored.
    album.SetAlbumName("Untitled Album");
    album.SetArtistId(7);
    album.SetCoverId(3);
    ASSERT_TRUE(FLibrary.UpdateAlbum(1, album));
    TCvnAlbumDetail stored;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, stored));
    EXPECT_EQ(stored.AlbumName(), "Help");
    EXPECT_EQ(stored.ArtistId(), 1);
    EXPECT_EQ(stored.CoverId(), 3);
    EXPECT_EQ(FLibrary.FindAlbumId(1, "Help"), 1);
    EXPECT_EQ(EntryOfSong(songId).AlbumName(), "Help");
    EXPECT_EQ(EntryOfSong(songId).CoverId(), 3);

    // An unknown id is refused instead of being created, and the next free album id stays 2.
    EXPECT_FALSE(FLibrary.UpdateAlbum(5, album));
    EXPECT_EQ(FLibrary.GetAlbumCount(), 1);
    EXPECT_EQ(FLibrary.NextAlbumId(), 2);
}

// Asking for cover 7 gives a null image as there is no such file, but it still raises the highest
// known number to 7, so the next cover set becomes 8. The number is padded to eight digits in the
// file name.
TEST_F(LocalManagerArtists, CoverNumbersFollowTheHighestInUse) {
    const int32_t songId = AddSong("Beatles", "Help", "one", FFileId);
    QImage loaded;
    FLibrary.LoadAlbumCover(7, loaded);
    EXPECT_TRUE(loaded.isNull());
    EXPECT_EQ(FLibrary.MaxCoverId(), 7);

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(FLibrary.SetAlbumCover(1, picture));
    EXPECT_TRUE(std::filesystem::exists(FWork + "AlbumCovers/AlbumCover00000008.bmp"));
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, album));
    EXPECT_EQ(album.CoverId(), 8);
    EXPECT_EQ(EntryOfSong(songId).CoverId(), 8);
    FLibrary.LoadAlbumCover(8, loaded);
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    EXPECT_EQ(loaded.pixel(0, 0), picture.pixel(0, 0));
    // Saving puts cover number 8 on disk in the album record, where the second manager can read
    // it.
    ASSERT_TRUE(FLibrary.SaveLibrary());

    // A fresh run that has loaded no cover yet still never reuses a number
    // that a record or a cover file holds.
    corvane_test::WriteFile(FWork + "AlbumCovers/AlbumCover00000012.bmp", "old picture");
    TCvnLocalManager later;
    later.SetWorkPath(FWork);
    later.OpenLibrary();
    // The record holds 8 and the folder holds a file numbered 12, so the new cover gets 13.
    // Counting from the records alone would give 9 and could later run into the existing file.
    ASSERT_TRUE(later.SetAlbumCover(1, picture));
    ASSERT_TRUE(later.GetAlbumDetail(1, album));
    EXPECT_EQ(album.CoverId(), 13);
    EXPECT_EQ(corvane_test::ReadFile(FWork + "AlbumCovers/AlbumCover00000012.bmp"), "old picture");
}

// A plain file named "AlbumCovers" keeps the folder from being made, so the picture cannot be
// written. The album must then keep cover number 0 and not point to a file that was not saved.
TEST_F(LocalManagerArtists, CoverThatCannotBeWrittenChangesNothing) {
    AddSong("Beatles", "Help", "one", FFileId);
    corvane_test::WriteFile(FWork + "AlbumCovers", "a file where the folder should be");
    EXPECT_FALSE(FLibrary.SetAlbumCover(1, QImage(2, 2, QImage::Format_RGB32)));
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, album));
    EXPECT_EQ(album.CoverId(), 0);
    EXPECT_FALSE(FLibrary.SetAlbumCover(99, QImage(2, 2, QImage::Format_RGB32)));
}

// A date on 1 January prints as the year alone, other dates in the locale's long form, which is
// why the expected text is built with QLocale. 1900-01-01 is a 1 January too, so the empty result
// has to take precedence over the year rule.
TEST(LocalManagerDates, ReleaseDateText) {
    EXPECT_EQ(TCvnLocalManager::ReleaseDateToText(QDate(1900, 1, 1)), "");
    EXPECT_EQ(TCvnLocalManager::ReleaseDateToText(QDate(1899, 12, 30)), "");
    EXPECT_EQ(TCvnLocalManager::ReleaseDateToText(QDate(2001, 1, 1)), "2001");
    EXPECT_EQ(TCvnLocalManager::ReleaseDateToText(QDate(2001, 3, 4)),
              QLocale().toString(QDate(2001, 3, 4), QLocale::LongFormat).toStdString());
}

// Watch folders can be listed, but neither UpdateWatches nor opening the library makes the monitor
// or its items active.
TEST(SystemMonitor, WatchListStaysInactive) {
    TCvnLocalManager library;
    library.SetWorkPath(corvane_test::MakeTempFolder());
    TCvnSystemMonitor* monitor = library.SystemMonitor();
    EXPECT_EQ(monitor->Manager(), &library);
    bool raised = false;
    monitor->OnFolderChange = [&](TCvnSystemMonitor*, const std::string&) { raised = true; };
    monitor->AddItem()->SetWatchFolder("/music/");
    monitor->AddItem()->SetWatchFolder("/other/");
    monitor->UpdateWatches();
    library.OpenLibrary();
    EXPECT_FALSE(monitor->IsActive());
    for (int i = 0; i < monitor->GetCount(); ++i)
        EXPECT_FALSE(monitor->GetItem(i)->Active());
    // Two items are listed, so -1 and 2 lie just outside the range on either side, and both give a
    // null pointer.
    EXPECT_EQ(monitor->GetItem(-1), nullptr);
    EXPECT_EQ(monitor->GetItem(2), nullptr);
    EXPECT_EQ(monitor->GetItem(1)->WatchFolder(), "/other/");
    monitor->ClearItems();
    EXPECT_EQ(monitor->GetCount(), 0);
    library.CloseLibrary();
    // Checked after the library is closed, so an event raised at any step of the test would count.
    EXPECT_FALSE(raised);
}

// What the three queries must answer, worked out by walking the whole list.
struct WalkedAnswers {
    // Song ids in list order. The queries are compared with these vectors element by element, so
    // order matters as well as content.
    std::map<int32_t, std::vector<int32_t>> SongsOfFile;
    // Album ids in list order, each once per artist.
    std::map<int32_t, std::vector<int32_t>> AlbumsOfArtist;
    // Keyed by artist id, then album id.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> SongsOfAlbum;
};

WalkedAnswers WalkTheList(TCvnLocalManager& library) {
    WalkedAnswers answers;
    for (int i = 0; i < library.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail* entry = library.ArtistSongsListItem(i);
        answers.SongsOfFile[entry->FileId()].push_back(entry->SongId());
        auto& albums = answers.AlbumsOfArtist[entry->ArtistId()];
        // Comparing with the last id is enough because the list keeps the songs of one album next
        // to each other: entries with albums 2, 1, 1 give 2, 1. If the sorting broke, an album
        // would appear twice here and the comparison would fail.
        if (albums.empty() || albums.back() != entry->AlbumId())
            albums.push_back(entry->AlbumId());
        answers.SongsOfAlbum[{entry->ArtistId(), entry->AlbumId()}].push_back(entry->SongId());
    }
    return answers;
}

// Puts each id found by the walk to the matching query. The text in "when" tells which stage of
// the test failed.
void ExpectQueriesMatchTheWalk(TCvnLocalManager& library, const std::string& when) {
    const WalkedAnswers walked = WalkTheList(library);
    // With an empty list the loops below would check nothing and pass. The assertion leaves only
    // this helper; the calling test carries on.
    ASSERT_FALSE(walked.SongsOfFile.empty()) << when;
    for (const auto& [fileId, expected] : walked.SongsOfFile) {
        std::vector<int32_t> songs;
        library.GetSongIdsOfFile(fileId, songs);
        EXPECT_EQ(songs, expected) << when << ": file " << fileId;
    }
    for (const auto& [artistId, expected] : walked.AlbumsOfArtist) {
        std::vector<int32_t> albums;
        library.GetAlbumIdsOfArtist(artistId, albums);
        EXPECT_EQ(albums, expected) << when << ": artist " << artistId;
    }
    for (const auto& [ids, expected] : walked.SongsOfAlbum) {
        std::vector<int32_t> songs;
        library.GetSongIdsOfAlbum(ids.first, ids.second, songs);
        EXPECT_EQ(songs, expected) << when << ": artist " << ids.first << " album " << ids.second;
    }
    // Unknown ids must give no results, including an unknown album of artist 1.
    std::vector<int32_t> none;
    library.GetSongIdsOfFile(999999, none);
    library.GetAlbumIdsOfArtist(999999, none);
    library.GetSongIdsOfAlbum(1, 999999, none);
    EXPECT_TRUE(none.empty()) << when;
}

// Artists with several albums, files holding several songs, songs added out of
// order (ids 9, 10, 11 sort as text), then renames and deletes: the queries
// answer as a walk of the list does, before and after the library is reopened.
TEST_F(LocalManagerArtists, QueriesAnswerAsAWalkOfTheListDoes) {
    std::vector<int32_t> fileIds;
    for (int i = 0; i < 600; ++i)
        fileIds.push_back(FLibrary.AddFileByPath("/music/f" + std::to_string(i) + ".mp3"));
    for (int i = 0; i < 2400; ++i) {
        // 7919 is prime and does not divide 2400, so n takes each value from 0 to 2399 once, in
        // scattered order: 0, 719, 1438 and so on. For n = 719 the song goes to Artist 39, Album 5
        // and file 119. This makes 60 songs per artist and 4 per file.
        const int n = (i * 7919) % 2400;
        const std::string artist = "Artist " + std::to_string(n % 40);
        const std::string album = "Album " + std::to_string(n % 7);
        AddSong(artist, album, "Song " + std::to_string(n), fileIds[static_cast<size_t>(n % 600)]);
    }
    ExpectQueriesMatchTheWalk(FLibrary, "after adding");

    // The renames change sort keys in the middle of the list, so entries move and the queries must
    // follow them to their new places.
    ASSERT_TRUE(FLibrary.RenameArtist(FLibrary.FindArtistId("Artist 3"), "A first"));
    const int32_t artist5 = FLibrary.FindArtistId("Artist 5");
    ASSERT_TRUE(FLibrary.RenameAlbum(FLibrary.FindAlbumId(artist5, "Album 2"), "Zzz"));
    ASSERT_TRUE(FLibrary.RenameSong(17, "Renamed"));
    FLibrary.DeleteSong(40);
    const int32_t artist9 = FLibrary.FindArtistId("Artist 9");
    const int32_t album9 = FLibrary.FindAlbumId(artist9, "Album 4");
    std::vector<int32_t> songsOfAlbum9;
    FLibrary.GetSongIdsOfAlbum(artist9, album9, songsOfAlbum9);
    FLibrary.DeleteAlbum(artist9, album9, songsOfAlbum9);
    const int32_t artist11 = FLibrary.FindArtistId("Artist 11");
    std::vector<int32_t> albumsOf11;
    FLibrary.GetAlbumIdsOfArtist(artist11, albumsOf11);
    // The album list is complete but the song list is empty, so the artist's 60 songs must be
    // found through the albums.
    FLibrary.DeleteArtist(artist11, albumsOf11, {});
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(1, album));
    album.SetGenres("Jazz");
    ASSERT_TRUE(FLibrary.UpdateAlbum(1, album));
    ExpectQueriesMatchTheWalk(FLibrary, "after edits");
    // One single song, the songs of Album 4 of Artist 9, and the 60 of Artist 11 are gone. They do
    // not overlap: song 40 was added with n = 1641 and belongs to Artist 1. The album had 8 songs
    // (n = 249, 529, up to 2209), which leaves 2331.
    EXPECT_EQ(FLibrary.GetSongCount(), 2400 - 1 - static_cast<int>(songsOfAlbum9.size()) - 60);

    ASSERT_TRUE(FLibrary.CloseLibrary());
    // The second manager has only the saved files to go by, so this shows that the edits reached
    // the disk in an order the queries can use.
    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    ExpectQueriesMatchTheWalk(reopened, "after reopening");
}

} // namespace
