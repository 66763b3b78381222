/*
 * Checks how the songs manager fills the Now Playing list, starts entries from it and records
 * plays in the habits. Each add has to reach two places, the playlist behind MCPlaylist and the
 * control FControl, and the tests compare them entry by entry. Playing ends in a fake play core
 * that logs the files played and the commands given. Recorded plays are read back from the habits,
 * after a reload or through the nodes of the habits folders.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/FakePlayCore.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <ostream>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

class SongsManagerNowPlaying : public SongsManagerFixture {
protected:
    // The members of this class are built before the constructor body runs, so FControl is
    // complete when the manager is given its address.
    SongsManagerNowPlaying() { FManager.SetUltraPlaylist(&FControl); }

    // A file on disk in the library with a known length; its FileId.
    int32_t AddTimedFile(const std::string& folder, const std::string& name, int32_t length) {
        // The content is no audio, so a length could not be read from it. It is passed in with the
        // path instead.
        const std::string path = Music(folder) + name;
        corvane_test::WriteFile(path, "not really audio");
        return Library().AddFileByPath(path, length);
    }
    TCvnPlaylistManager& List() { return *FManager.MCPlaylist(); }
    corvane_test::FakePlayCore& Core() {
        // The cast is not checked at run time: it is valid only as long as the fixture gives
        // FCenter a FakePlayCore.
        return static_cast<corvane_test::FakePlayCore&>(*FCenter.PlayControl());
    }
    // Follows the Next links from the first artist node and answers null if no name matches. The
    // browser must show the artists first, so the tests call Show(mstMyArtists) before this.
    TCvnUltraTreeShowArtist* BrowserArtist(const std::string& name) {
        for (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist(); artist != nullptr;
             artist = artist->Next())
            if (artist->ArtistName() == name)
                return artist;
        return nullptr;
    }

    TCvnUltraPlaylist FControl;
};

// ---- Filling Now Playing ------------------------------------------------------------

// The main window plays the entry an add answers and maps a control entry to
// the list by Id - 1: both numberings must hold from the first append on.
TEST_F(SongsManagerNowPlaying, AppendsNumberTheListFromZeroAndTheControlFromOne) {
    const int32_t first = AddTimedFile("pop", "one.mp3", 61000);
    const int32_t second = AddTimedFile("pop", "two.ogg", 62000);
    // The song lies in two.ogg, so entries 1 and 2 share a FileId and only their SongId tells them
    // apart.
    const int32_t songId = AddSong("Abba", "Gold", "Waterloo", second);
    Show(mstMyFolders);
    const std::vector<TCvnUltraTreeShowFile*>& files = FBrowser.TopDir()->Files();
    ASSERT_EQ(files.size(), 2U);

    // The answer is the new entry's index in the list, counted from 0, and not its Id in the
    // control.
    EXPECT_EQ(FManager.AddFileToNowPlaying(files[0]), 0);
    EXPECT_EQ(FManager.AddFileToNowPlaying(files[1]), 1);
    EXPECT_EQ(FManager.AddSongIdToNowPlaying(songId), 2);

    ASSERT_EQ(List().Count(), 3);
    ASSERT_EQ(FControl.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // For the third entry the list Id is 2 and the control Id is 3. An add that reached only
        // one of the two would break the Id - 1 mapping for all entries after it.
        EXPECT_EQ(List().GetItem(i)->Id(), i);
        EXPECT_EQ(FControl.GetItem(i)->Id(), i + 1);
        EXPECT_EQ(FControl.GetItem(i)->FileId(), List().GetItem(i)->FileId()) << i;
        EXPECT_EQ(FControl.GetItem(i)->SongId(), List().GetItem(i)->SongId()) << i;
        EXPECT_EQ(FControl.GetItem(i)->SongLength(), List().GetItem(i)->SongLength()) << i;
    }
    const TCvnPlaylistItem& file = *List().GetItem(0);
    EXPECT_EQ(file.FileId(), first);
    EXPECT_EQ(file.SongId(), 0);
    EXPECT_EQ(file.Title(), "one");
    EXPECT_EQ(file.SongLength(), 61000);
    EXPECT_EQ(file.SongType(), TCvnSongType::mafMP3);
    // Both files hold the same text, so the type can only come from the extension.
    EXPECT_EQ(List().GetItem(1)->SongType(), TCvnSongType::mafOgg);
    const TCvnPlaylistItem& song = *List().GetItem(2);
    EXPECT_EQ(song.FileId(), second);
    EXPECT_EQ(song.SongId(), songId);
    // Compared with the control and not with a fixed text: what counts is that both places show
    // the song under the same title.
    EXPECT_EQ(song.Title(), FControl.GetItem(2)->Caption());

    FManager.ClearNowPlaying();
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(FControl.Count(), 0);
    // The same file gets index 0 and control Id 1 again, so neither numbering may carry on from
    // before the clear.
    EXPECT_EQ(FManager.AddFileToNowPlaying(files[0]), 0) << "numbering starts again after a clear";
    EXPECT_EQ(FControl.GetItem(0)->Id(), 1);
}

TEST_F(SongsManagerNowPlaying, AlbumAndArtistNodesAppendTheirSongsInViewOrderToBothLists) {
    std::vector<int32_t> songIds;
    for (const char* name : {"1 Intro", "2 Verse", "3 Chorus"})
        songIds.push_back(AddSong("Band", "First", name, AddFile("band", std::string(name) + ".mp3")));
    songIds.push_back(AddSong("Band", "Second", "4 Outro", AddFile("band", "4.mp3")));
    Show(mstMyArtists);
    const TCvnUltraTreeShowArtist* artist = BrowserArtist("Band");
    ASSERT_NE(artist, nullptr);
    ASSERT_EQ(artist->AlbumCount(), 2);

    // Album "First" has three of the four songs, so a count of 4 here would mean that the whole
    // artist was added.
    FManager.AddAlbumToNowPlaying(artist->GetAlbum(0));
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(List().GetItem(1)->Title(), "2 Verse");

    FManager.ClearNowPlaying();
    FManager.AddArtistToNowPlaying(artist);
    ASSERT_EQ(List().Count(), 4);
    ASSERT_EQ(FControl.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // songIds is in the order of adding, which is also the order of the view: the three songs
        // of "First", then the one of "Second".
        EXPECT_EQ(List().GetItem(i)->SongId(), songIds[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(FControl.GetItem(i)->SongId(), songIds[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(SongsManagerNowPlaying, IdAddsAnswerTheFirstNewEntryOrMinusOneWhenNothingIsAdded) {
    // Takes index 0 beforehand. The two songs of "Band" then land at 1 and 2, so the expected
    // answer 1 can be neither a fixed 0 nor the last new entry.
    AddSong("Earlier", "Album", "Already listed", AddFile("x", "x.mp3"));
    FManager.AddArtistIdToNowPlaying(Library().FindArtistId("Earlier"));
    const int32_t first = AddSong("Band", "A", "a1", AddFile("band", "a1.mp3"));
    AddSong("Band", "B", "b1", AddFile("band", "b1.mp3"));
    const int32_t artistId = Library().FindArtistId("Band");
    TCvnSongData lonely;
    lonely.SetArtistName("Nobody");
    // Adding only the artist gives a valid id with no songs behind it, a different case from an
    // unknown id.
    const int32_t songless = Library().AddArtist(lonely);
    ASSERT_GT(songless, 0);

    EXPECT_EQ(FManager.AddArtistIdToNowPlaying(artistId), 1);
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(List().GetItem(1)->SongId(), first);

    EXPECT_EQ(FManager.AddArtistIdToNowPlaying(songless), -1);
    // The artist exists but has no album with this id, which must also answer -1 and leave both
    // lists alone.
    EXPECT_EQ(FManager.AddAlbumIdToNowPlaying(artistId, 999), -1);
    EXPECT_EQ(List().Count(), 3) << "an artist without songs adds nothing";
    EXPECT_EQ(FControl.Count(), 3);
}

// ---- Playing ------------------------------------------------------------------------

TEST_F(SongsManagerNowPlaying, PlayingStartsTheChosenEntryAndASongNotListedPlaysNothing) {
    const int32_t songA = AddSong("Band", "A", "a", AddFile("band", "a.mp3"));
    const int32_t songB = AddSong("Band", "A", "b", AddFile("band", "b.mp3"));
    // In the library and in the album, but never added to Now Playing, which the last part of the
    // test depends on.
    const int32_t notListed = AddSong("Band", "A", "c", AddFile("band", "c.mp3"));
    FManager.AddSongIdToNowPlaying(songA);
    const int32_t index = FManager.AddSongIdToNowPlaying(songB);
    Show(mstMyArtists);

    // Plays entry 1, the second one, so a manager that just starts the list from the top would
    // fail.
    FManager.PlayNowPlayingIndex(index);
    EXPECT_EQ(Core().Played, std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(List().CurrIndex(), index);

    const TCvnUltraTreeShowAlbum& album = *BrowserArtist("Band")->GetAlbum(0);
    // Takes a browser node, not an index: the entry is found by its song, and "a" is entry 0 of
    // the list.
    FManager.PlaySongInNowPlaying(album.GetSong(0));
    EXPECT_EQ(Core().Played, (std::vector<std::string>{"b.mp3", "a.mp3"}));
    EXPECT_EQ(List().CurrIndex(), 0);

    ASSERT_EQ(album.GetSong(2)->SongId(), notListed);
    // Every command to the core is counted, so a stop sent before the search for the song would
    // show as well.
    const size_t commands = Core().Commands.size();
    FManager.PlaySongInNowPlaying(album.GetSong(2));
    EXPECT_EQ(Core().Commands.size(), commands) << "not even a stop for a song that is not listed";
}

TEST_F(SongsManagerNowPlaying, LocateOpensOnlyAnExistingFolder) {
    AddFile("pop", "a.mp3");
    EXPECT_TRUE(FManager.LocateFolder(Music("pop")));
    // A path that exists but is a file must be refused too, so checking for existence alone is not
    // enough.
    EXPECT_FALSE(FManager.LocateFolder(Music("pop") + "a.mp3"));
    EXPECT_FALSE(FManager.LocateFolder(Music("gone")));
    EXPECT_FALSE(FManager.LocateFolder(""));
    ASSERT_EQ(corvane_test::TestOpener().Opened.size(), 1U);
    // The work folder stands in front of the path, so only its end part is looked for.
    EXPECT_NE(corvane_test::TestOpener().Opened[0].find("music/pop"), std::string::npos);
}

// ---- Recording plays -------------------------------------------------------------------

struct PlayCase {
    const char* name;
    bool withSong; // the file holds a song of artist "Untitled"
    bool asSong;   // played as that song (else as the plain file)
    // The file name with its extension when played as a file, the song's own title when played as
    // a song.
    const char* title;
    // Whether the entry holds the song's id. This is true even for a play as the plain file if the
    // file has a song.
    bool songRecorded;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of PlayCase.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name << (c.withSong ? " (file with a song, played as " : " (file without songs, played as ")
        << (c.asSong ? "song)" : "file)") << " -> \"" << c.title << "\"";
}

// Adds the parameter to the Now Playing fixture, so each case starts with its own manager and
// empty habits.
class RecordPlay : public SongsManagerNowPlaying, public testing::WithParamInterface<PlayCase> {};

// A play lands in Recently Played and Top Hits Songs under its title, and
// counts for the artist only when a song of the file is known; the habits
// are saved at once.
TEST_P(RecordPlay, RecordsTheTitleTheSongAndTheArtist) {
    const PlayCase& c = GetParam();
    const int32_t fileId = AddFile("pop", "Track 01.mp3");
    const int32_t songId =
        c.withSong ? AddSong(std::string(UntitledArtistMark), "Album", "Real Name", fileId) : 0;

    // With withSong true and asSong false the manager gets song 0 and must find the song through
    // the file: the title stays "Track 01.mp3", yet the song's id is recorded.
    FManager.RecordPlayedSong(c.asSong ? songId : 0, fileId);
    // Drops what is in memory, so the counts below prove that the play had been saved by the call
    // itself.
    Habits().LoadHabits();

    ASSERT_EQ(Habits().GetRecentlyPlayedCount(), 1);
    ASSERT_EQ(Habits().GetTopHitsSongCount(), 1);
    const TCvnRecentSongData& recent = *Habits().GetRecentlyPlayed(0);
    EXPECT_EQ(recent.Title(), c.title);
    EXPECT_EQ(recent.FileId(), fileId);
    EXPECT_EQ(recent.SongId(), c.songRecorded ? songId : 0);
    EXPECT_EQ(Habits().GetTopHitsSong(0)->Title(), c.title);
    if (c.withSong) {
        ASSERT_EQ(Habits().GetTopHitsArtistCount(), 1);
        // The artist was added under UntitledArtistMark, and the habits must hold the readable
        // name instead of the mark.
        EXPECT_EQ(Habits().GetTopHitsArtist(0)->Title(), "Untitled Artist");
    } else {
        EXPECT_EQ(Habits().GetTopHitsArtistCount(), 0);
    }
}

// A song play without a song is not listed, since it would pass 0 just like the first case. The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Plays, RecordPlay,
    testing::Values(PlayCase{"FileWithoutSongs", false, false, "Track 01.mp3", false},
                    PlayCase{"FileWithASongPlayedAsFile", true, false, "Track 01.mp3", true},
                    PlayCase{"Song", true, true, "Real Name", true}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(SongsManagerNowPlaying, PlayInAHabitsViewRebuildsThePlayedListsButNotTheFavourites) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    FManager.SetShowType(mstRecentlyPlayed);
    const HabitsFolders dirs = AddHabitsFolders();
    // Added directly to the habits, so the list has an entry that would appear in the folder if
    // the play rebuilt it.
    Habits().AddFavoriteSong()->SetFileId(fileId);

    FManager.RecordPlayedSong(0, fileId);
    // The second play of the same file must not add a second entry. Recently Played keeps one
    // node, and Top Hits raises its count, which the caption shows as "[2] hit.mp3".
    FManager.RecordPlayedSong(0, fileId);

    ASSERT_EQ(dirs.recent->Files().size(), 1U);
    EXPECT_EQ(dirs.recent->Files()[0]->Title().Caption(), "hit.mp3");
    // FileCount is checked beside the size of Files, as a rebuild has to bring both up to date.
    EXPECT_EQ(dirs.recent->FileCount(), 1);
    ASSERT_EQ(dirs.songs->Files().size(), 1U);
    EXPECT_EQ(dirs.songs->Files()[0]->Title().Caption(), "[2] hit.mp3");
    EXPECT_TRUE(dirs.favourites->Files().empty()) << "My Favorite Songs is not rebuilt";
}

} // namespace
