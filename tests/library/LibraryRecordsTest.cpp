/*
 * Checks how library records turn into stored text and back. ToText joins the fields in a fixed
 * order with FieldSeparator, and FromText reads them again and returns false for texts it cannot
 * take. Most tests fill a record through its setters, compare its text with one built by Join, and
 * load that text into a second record, which may hold other values first to show what a load
 * replaces and what it keeps. Ids are padded to eight digits, while lengths and types are plain
 * numbers. The tests share no state and need no order.
 */
#include "library/records/LibraryRecords.h"

#include "core/CvnUtils.h"
#include "library/records/RecordText.h"

#include <QThread>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

std::string Join(std::initializer_list<std::string_view> fields) {
    std::string text;
    // The flag marks the first field; testing for an empty text instead would lose a separator
    // whenever the first field is itself empty.
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            text += FieldSeparator;
        text += field;
        first = false;
    }
    return text;
}

TEST(LibraryRecords, FileDetailWritesDirIdNameLengthType) {
    TCvnSongFileDetail file;
    file.SetDirId(3);
    file.SetFileName("a.mp3");
    // With neither length nor type set, the record writes length 0 and type 12.
    EXPECT_EQ(file.ToText(), Join({"00000003", "a.mp3", "0", "12"}));

    file.SetDirId(-5);
    file.SetSongLength(62492);
    file.SetSongType(TCvnSongType::mafOgg);
    const std::string text = file.ToText();
    // The sign comes in front of the eight digits, so a negative id takes nine characters.
    EXPECT_EQ(text, Join({"-00000005", "a.mp3", "62492", "11"}));

    TCvnSongFileDetail back;
    back.SetFileId(77);
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back.FileId(), 77) << "the id is the store key, not part of the text";
    EXPECT_EQ(back.DirId(), -5);
    EXPECT_EQ(back.FileName(), "a.mp3");
    EXPECT_EQ(back.SongLength(), 62492);
    EXPECT_EQ(back.SongType(), TCvnSongType::mafOgg);
}

TEST(LibraryRecords, FolderFilesEntryWritesTypeBeforeLength) {
    TCvnFolderFilesListDetail entry;
    entry.SetFileId(12);
    entry.SetFileName("b.ogg");
    entry.SetSongType(TCvnSongType::mafOgg);
    entry.SetSongLength(1000);
    entry.SetDirId(-2);
    entry.SetDirTitle("Music");
    entry.SetDirectory("/home/u/Music/");
    const std::string text = entry.ToText();
    // The exact text is needed here: if writer and reader both swapped type and length, the round
    // trip below would still succeed.
    EXPECT_EQ(text, Join({"00000012", "b.ogg", "11", "1000", "-00000002", "Music", "/home/u/Music/"}));

    TCvnFolderFilesListDetail back;
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back.ToText(), text);
    EXPECT_EQ(back.SongType(), TCvnSongType::mafOgg);
    EXPECT_EQ(back.SongLength(), 1000);
    EXPECT_EQ(back.DirId(), -2);
}

TEST(LibraryRecords, SongAndListEntriesRoundTripWithRawUntitledMarks) {
    TCvnSongDetail song;
    song.SetSongName("Yesterday");
    song.SetFileId(-7);
    song.SetArtistId(4);
    song.SetAlbumId(9);
    song.SetSongLength(125000);
    song.SetSongType(TCvnSongType::mafMP3);
    // A song's text starts with its name and holds no song id; the type is the last field, 0 for
    // MP3.
    EXPECT_EQ(song.ToText(), Join({"Yesterday", "-00000007", "00000004", "00000009", "125000", "0"}));
    TCvnSongDetail songBack;
    ASSERT_TRUE(songBack.FromText(song.ToText()));
    EXPECT_EQ(songBack.ToText(), song.ToText());

    TCvnArtistSongsListDetail entry;
    entry.SetSongId(10);
    entry.SetSongName("Track");
    entry.SetSongType(TCvnSongType::mafWMA);
    entry.SetSongLength(3);
    entry.SetFileId(5);
    entry.SetArtistId(-1);
    // The untitled marks are set raw and must come back raw; turning them into readable names is
    // left to DisplayName.
    entry.SetArtistName(std::string(UntitledArtistMark));
    entry.SetAlbumId(2);
    entry.SetAlbumName(std::string(UntitledAlbumMark));
    entry.SetCoverId(8);
    entry.SetReleaseDate(QDateTime(QDate(2003, 5, 23), QTime(14, 5, 6)));
    entry.SetGenres("Rock");
    const std::string text = entry.ToText();
    EXPECT_NE(text.find("2003-05-23 14:05:06"), std::string::npos);

    TCvnArtistSongsListDetail back;
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back.ToText(), text);
    EXPECT_EQ(back.ArtistName(), UntitledArtistMark);
    EXPECT_EQ(back.AlbumName(), UntitledAlbumMark);
    // The date is stored to the second, and the one set has no milliseconds, so it comes back
    // equal.
    EXPECT_EQ(back.ReleaseDate(), entry.ReleaseDate());
}

// A new list entry is dated the local time it was made, however much later
// the date is first read or written; a date given or read from a record
// replaces it.
TEST(LibraryRecords, NewListEntryIsDatedWhenItWasMade) {
    const QDateTime before = QDateTime::currentDateTime();
    const TCvnArtistSongsListDetail fresh;
    // The copy is made before anything has read the date, so it must carry the moment of making
    // along and not take one of its own later.
    const TCvnArtistSongsListDetail copy = fresh;
    const QDateTime after = QDateTime::currentDateTime();
    // Moves the clock well past the upper bound, so a date taken only at the first read would fail
    // the check below.
    QThread::msleep(50);
    for (const TCvnArtistSongsListDetail* entry : {&fresh, &copy}) {
        EXPECT_GE(entry->ReleaseDate(), before);
        EXPECT_LE(entry->ReleaseDate(), after);
        EXPECT_EQ(entry->ReleaseDate().timeSpec(), Qt::LocalTime);
    }
    EXPECT_NE(fresh.ToText().find(fresh.ReleaseDate().toString("yyyy-MM-dd HH:mm:ss").toStdString()),
              std::string::npos);

    const QDateTime given(QDate(2003, 5, 23), QTime(14, 5, 6));
    TCvnArtistSongsListDetail set;
    set.SetReleaseDate(given);
    EXPECT_EQ(set.ReleaseDate(), given);
    TCvnArtistSongsListDetail read;
    ASSERT_TRUE(read.FromText(set.ToText()));
    // The loaded record was made later than the one it reads, and its own starting date must give
    // way to the stored one.
    EXPECT_EQ(read.ReleaseDate(), given);
}

// Stored times are written without Qt's formatter; what they read must not
// change, years of other than four digits and a time UTC keeps included.
TEST(LibraryRecords, StoredTimesAreWrittenAsQtFormatsThem) {
    // The years 1000 and 9999 are the ends of the four-digit range, and 999 and 10000 lie just
    // outside it. The last value is a null time, for which Qt gives an empty text.
    for (const QDateTime& time :
         {QDateTime(QDate(2003, 5, 23), QTime(14, 5, 6)), QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
          QDateTime(QDate(1000, 1, 1), QTime(9, 9, 9)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(999, 1, 1), QTime(0, 0)), QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
          QDateTime(QDate(2003, 5, 23), QTime(1, 2, 3), Qt::UTC), QDateTime()}) {
        RecordWriter writer;
        writer.DateTime(time);
        // The expected text comes from Qt itself, so the writer is held to whatever Qt makes of
        // the unusual years.
        EXPECT_EQ(writer.Result(), time.toString(StoredDateTimeFormat).toStdString())
            << time.toString().toStdString();
    }
}

TEST(LibraryRecords, AlbumKeepsTheUntitledMarkAndDefaultsItsDateParts) {
    TCvnAlbumDetail album;
    album.SetAlbumName(std::string(UntitledAlbumMark));
    album.SetArtistId(3);
    album.SetCoverId(-4);
    album.SetReleaseDate(QDate(2003, 5, 23));
    album.SetGenres("Pop");
    const std::string text = album.ToText();
    // The date is stored as three separate fields without padding, so May is 5 and not 05.
    EXPECT_EQ(text, Join({"2003", "5", "23", "00000003", UntitledAlbumMark, "-00000004", "Pop"}));

    TCvnAlbumDetail back;
    // Both ids are set before the load to show the difference: the album id is not in the text and
    // stays 6, while the other is reset from 9 to 0.
    back.SetAlbumId(6);
    back.SetResAlbumId(9);
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back.AlbumName(), UntitledAlbumMark)
        << "the mark is shown through DisplayName, never stored as text";
    EXPECT_EQ(back.ToText(), text);
    EXPECT_EQ(back.AlbumId(), 6);
    EXPECT_EQ(back.ResAlbumId(), 0);

    // A date part that is no number is replaced by its default, 1900 for the year and 1 for month
    // and day, and the album is still read.
    ASSERT_TRUE(back.FromText(Join({"abc", "", "x", "00000001", "A", "00000000", ""})));
    EXPECT_EQ(back.ReleaseDate(), QDate(1900, 1, 1));
    EXPECT_FALSE(back.FromText(Join({"2001", "0", "0", "00000001", "A", "00000000", ""})))
        << "month and day 0 do not form a date";
    // Parts that are numbers get no default: month 13 makes the whole record unreadable.
    EXPECT_FALSE(back.FromText(Join({"2001", "13", "1", "00000001", "A", "00000000", ""})));
}

TEST(LibraryRecords, UnreadableNumbersAndShortTextsAreRefused) {
    TCvnSongDetail song;
    EXPECT_FALSE(song.FromText(Join({"Name", "00000001", "00000002", "00000003", "100"})))
        << "five fields leave SongType empty";
    TCvnSongFileDetail file;
    // In turn: a folder id with a letter, a type above 12, a plus sign, a length beyond 32 bits, a
    // type below 0, and no text at all. The other fields of the first five are good, so each
    // refusal has one cause.
    for (const std::string& text :
         {Join({"x1", "a", "0", "0"}), Join({"00000001", "a", "0", "13"}), Join({"00000001", "a", "+5", "0"}),
          Join({"00000001", "a", "99999999999", "0"}), Join({"00000001", "a", "0", "-1"}), std::string()})
        EXPECT_FALSE(file.FromText(text)) << text;
    TCvnArtistSongsListDetail entry;
    EXPECT_FALSE(
        entry.FromText(Join({"00000001", "s", "0", "0", "00000001", "00000000", "00000001", "a", "00000000",
                             "00000001", "b", "00000000", "23.05.2003", "", "00000000"})))
        << "a date that is not ISO text";
    // These have the right shape but name no real moment: 30 February, month 13 and hour 24.
    // Checking the digits alone would let them through.
    for (const char* date : {"2003-02-30 10:00:00", "2003-13-01 10:00:00", "2003-05-23 24:00:00"})
        EXPECT_FALSE(entry.FromText(Join({"00000001", "s", "0", "0", "00000001", "00000000", "00000001", "a",
                                          "00000000", "00000001", "b", "00000000", date, "", "00000000"})))
            << "no such time: " << date;
}

TEST(LibraryRecords, PlaylistItemKeepsItsSavedIdAndAssignsEverything) {
    TCvnPlaylistItem item;
    item.SetId(4);
    item.SetFileId(11);
    item.SetSongId(0);
    item.SetSongType(TCvnSongType::mafOgg);
    item.SetSongLength(999);
    item.SetTitle("Some title");
    // Sets a value other than the maitFile a loaded item has, so the checks below can tell a
    // stored or copied item type from a default one.
    item.SetItemType(TCvnAudioItemType::maitNone);
    EXPECT_EQ(item.ToText(), Join({"00000004", "00000011", "00000000", "11", "999", "Some title"}));

    TCvnPlaylistItem loaded;
    // Unlike a file record, a playlist item has its id in the text, so the load replaces 40 with
    // 4.
    loaded.SetId(40);
    ASSERT_TRUE(loaded.FromText(item.ToText()));
    EXPECT_EQ(loaded.Id(), 4);
    EXPECT_EQ(loaded.Title(), "Some title");
    EXPECT_EQ(loaded.ItemType(), TCvnAudioItemType::maitFile) << "the item type is not stored";

    TCvnPlaylistItem copy;
    // The text has no item type, so equal texts do not prove that it was copied; it is checked
    // apart.
    item.AssignTo(copy);
    EXPECT_EQ(copy.ToText(), item.ToText());
    EXPECT_EQ(copy.ItemType(), TCvnAudioItemType::maitNone);
}

TEST(LibraryRecords, DisplayNameAndStorableFields) {
    EXPECT_EQ(DisplayName(UntitledArtistMark), "Untitled Artist");
    EXPECT_EQ(DisplayName(UntitledAlbumMark), "Untitled Album");
    // Only the exact mark is replaced; a name that merely looks like it is shown as it stands.
    EXPECT_EQ(DisplayName("UntitledArtist%%__"), "UntitledArtist%%__");
    EXPECT_EQ(DisplayName("Beatles"), "Beatles");

    EXPECT_TRUE(IsStorableField("Abbey Road"));
    EXPECT_TRUE(IsStorableField(UntitledArtistMark));
    EXPECT_TRUE(IsStorableField("中文"));
    // The limit itself is still allowed, and one character more is not.
    EXPECT_TRUE(IsStorableField(std::string(MaxStoredFieldLength, 'x')));
    EXPECT_FALSE(IsStorableField(std::string(MaxStoredFieldLength + 1, 'x')))
        << "a record must fit one entry";
    // The first literal is split because a hex escape takes in every hex digit after it, and the
    // letter b would become part of it. The last one gives its length, 5, because without it the
    // view would end at the NUL and hold only "nul", which has nothing to refuse.
    for (std::string_view bad :
         {std::string_view("a\x7B\xFF\xFF\x7B"
                           "b"),
          std::string_view("line\nbreak"), std::string_view("cr\r"), std::string_view("nul\0x", 5)})
        EXPECT_FALSE(IsStorableField(bad));
}

} // namespace
