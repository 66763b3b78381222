/*
 * Fills the track properties dialog from a library in a temporary folder and compares the text of
 * its fields. Each test adds files and songs first, then calls Fill with a file id and a song id,
 * where 0 stands for none. Several tests fill the same dialog more than once, so text left over
 * from an earlier record would show up as a failure. The last test uses a dialog with no library
 * and checks that Execute does not open it.
 */
#include "ui/dialogs/fmSongProperties.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/LibraryTestFixture.h"
#include "support/TestEnvironment.h"

#include "ui/support/DialogTestSupport.h"
#include "ui/support/WidgetApplication.h"

#include <QLineEdit>

namespace {

class SongProperties : public ui_test::WidgetTest {
protected:
    SongProperties() { FLibrary.SetWorkPath(corvane_test::MakeTempFolder()); }

    // Every field's text, in the order Location, Title, Artist, Album, Release Date, Genres, Track Length.
    std::vector<std::string> Fields() const {
        std::vector<std::string> texts;
        for (QLineEdit* field :
             {FDialog.edFileName, FDialog.edSongName, FDialog.edArtistName, FDialog.edAlbumName,
              FDialog.edReleaseDate, FDialog.edGenres, FDialog.edTrackLength})
            texts.push_back(field->text().toStdString());
        return texts;
    }

    // Declared before the dialog, which takes its address: the library is built first and
    // destroyed last.
    TCvnLocalManager FLibrary;
    TfmSongProperties FDialog{&FLibrary};
};

TEST_F(SongProperties, ShowsTheFileItsSongArtistAndAlbumFromTheLibrary) {
    const int32_t fileId = FLibrary.AddFileByPath("/music/rock/track.mp3", 245000);
    const int32_t songId = corvane_test::IdentifySong(FLibrary, "The Band", "First Album", "Opening", fileId);
    TCvnSongDetail song;
    ASSERT_TRUE(FLibrary.GetSongDetail(songId, song));
    TCvnAlbumDetail album;
    ASSERT_TRUE(FLibrary.GetAlbumDetail(song.AlbumId(), album));
    // The changes go into a local record and reach the library through UpdateAlbum below, before
    // the dialog is filled.
    album.SetReleaseDate(QDate(2003, 5, 17));
    album.SetGenres("Rock");
    ASSERT_TRUE(FLibrary.UpdateAlbum(song.AlbumId(), album));

    FDialog.Fill(fileId, songId);
    // The length is given in milliseconds: 245000 is 245 seconds, or 4 minutes and 5 seconds,
    // shown as "04:05" with no hours.
    EXPECT_EQ(Fields(), (std::vector<std::string>{
                            "/music/rock/track.mp3", "Opening", "The Band", "First Album",
                            TCvnLocalManager::ReleaseDateToText(QDate(2003, 5, 17)), "Rock", "04:05"}));
}

TEST_F(SongProperties, FileWithoutASongShowsLocationAndLengthOnlyAndRefillClearsTheRest) {
    const int32_t fileId = FLibrary.AddFileByPath("/music/a.mp3", 61000);
    const int32_t songId = corvane_test::IdentifySong(FLibrary, std::string(UntitledArtistMark),
                                                      std::string(UntitledAlbumMark), "Song", fileId);
    // Untitled artist and album show as such, not as their stored marks.
    FDialog.Fill(fileId, songId);
    EXPECT_EQ(FDialog.edArtistName->text(), "Untitled Artist");
    EXPECT_EQ(FDialog.edAlbumName->text(), "Untitled Album");

    const int32_t bareFile = FLibrary.AddFileByPath("/music/b.mp3", 3723000);
    FDialog.Fill(bareFile, 0);
    // 3723000 milliseconds are 1 hour, 2 minutes and 3 seconds, so here the hours appear. The
    // artist and album shown a moment ago must be gone.
    EXPECT_EQ(Fields(), (std::vector<std::string>{"/music/b.mp3", "", "", "", "", "", "01:02:03"}));
}

TEST_F(SongProperties, AbsentRecordsAndMissingIdsLeaveTheFieldsEmpty) {
    const int32_t fileId = FLibrary.AddFileByPath("/music/a.mp3", 1000);
    const int32_t songId = corvane_test::IdentifySong(FLibrary, "X", "Y", "Z", fileId);
    const std::vector<std::string> empty(7, "");
    // Puts text in the fields first, so that finding them empty afterwards means they were
    // cleared.
    FDialog.Fill(fileId, songId);
    FDialog.Fill(0, songId); // no file id: the song is not looked at either
    EXPECT_EQ(Fields(), empty);
    // These ids are not zero but belong to no record, so here it is the lookup that fails.
    FDialog.Fill(9999, 9999);
    EXPECT_EQ(Fields(), empty);
}

TEST_F(SongProperties, LegacyFileNamesAreShownDecoded) {
    // "歌" in GB18030, the test code page.
    const int32_t fileId = FLibrary.AddFileByPath("/music/\xB8\xE8.mp3", 1000);
    FDialog.Fill(fileId, 0);
    // The two bytes stored in the path are not valid UTF-8, so the expected character appears only
    // if the name is decoded by the code page.
    EXPECT_EQ(FDialog.edFileName->text(), QString::fromUtf8("/music/歌.mp3"));
}

TEST_F(SongProperties, WithoutALibraryExecuteShowsNothing) {
    TfmSongProperties dialog(nullptr);
    // Should the dialog show after all, its modal loop is ended at once, so
    // that the test fails rather than waiting in it.
    bool shown = false;
    ui_test::WhileModal(
        [&] {
            shown = true;
            dialog.reject();
        },
        &dialog);
    // Both ids are nonzero, which leaves the null library as the reason for not showing.
    dialog.Execute(1, 1);
    EXPECT_FALSE(shown) << "the dialog ran its modal loop";
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
