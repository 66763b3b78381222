// The folder-files and artist-songs lists are answered from what was parsed
// once at open and kept in step with every change: after any run of edits,
// the answers equal a walk of the list, and the entries equal those a fresh
// open parses from the saved files.

#include "library/catalogue/CvnLocalManager.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "platform/LegacyText.h"

#include "LibraryTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

using corvane_test::IdentifySong;
using corvane_test::LibraryFixture;

using LibraryListIndexes = LibraryFixture;

// The positions of the folder's entries, by a walk of the whole list.
std::vector<int> WalkedPositions(TCvnLocalManager& library, int32_t dirId) {
    // The count runs from the last entry down, so the positions come out highest first. The tests
    // compare this vector with the library's answer by plain equality, so GetFolderFilesIndexes
    // has to give the same descending order, not just the same set.
    std::vector<int> positions;
    for (int i = library.FolderFilesListCount() - 1; i >= 0; --i) {
        // An entry that cannot be read comes back as null and belongs to no folder here; the check
        // has to precede the DirId call.
        const TCvnFolderFilesListDetail* entry = library.FolderFilesListItem(i);
        if (entry && entry->DirId() == dirId)
            positions.push_back(i);
    }
    return positions;
}

// One line of text for each entry lets a failed comparison print what differs. The song type, the
// length and the artist and album ids are not in it, so equality of two descriptions says nothing
// about those fields.
std::string Describe(const TCvnArtistSongsListDetail& e) {
    return std::to_string(e.SongId()) + " " + e.SongName() + " " + std::to_string(e.FileId()) + " " +
           e.ArtistName() + " " + e.AlbumName() + " " + std::to_string(e.CoverId()) + " " +
           e.ReleaseDate().toString(Qt::ISODate).toStdString() + " " + e.Genres();
}

std::vector<std::string> ListedSongs(TCvnLocalManager& library) {
    std::vector<std::string> songs;
    for (int i = 0; i < library.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail* entry = library.ArtistSongsListItem(i);
        // The placeholder keeps an unreadable entry's place, so two lists are still compared
        // position by position and cannot match by both leaving it out.
        songs.push_back(entry ? Describe(*entry) : "unreadable");
    }
    return songs;
}

// Folders that share a title, and titles that are the start of others, mix
// their entries in one stretch of the list.
const std::vector<std::string> Folders = {"/a/CD1/", "/b/CD1/", "/c/CD/", "/d/CD1 x/", "/e/Live/", "/f/"};

// The seed is fixed, so each run makes the same edits and a failing round can be reached again.
TEST_F(LibraryListIndexes, FolderPositionsFollowEveryAddRenameAndDelete) {
    FLibrary.OpenLibrary();
    std::mt19937 random(38);
    // Asks about every folder after each edit, not only the edited one, because a change in one
    // folder shifts the positions of entries in the others. An ASSERT inside a lambda leaves only
    // the lambda, so the rounds after a failed one still run.
    const auto check = [&](const std::string& step) {
        for (const std::string& folder : Folders) {
            const int32_t dirId = FLibrary.FindDirId(folder);
            std::vector<int> indexes;
            FLibrary.GetFolderFilesIndexes(dirId, indexes);
            ASSERT_EQ(indexes, WalkedPositions(FLibrary, dirId)) << folder << " after " << step;
        }
    };
    // Of ten draws one deletes a folder, two delete a file, one renames a title and six add a
    // file, so the list grows on the whole. There are 6 folders times 40 names, 240 paths, so
    // about 180 adds also hit paths that are already there.
    for (int round = 0; round < 300; ++round) {
        const std::string folder = Folders[random() % Folders.size()];
        const int32_t dirId = FLibrary.FindDirId(folder);
        switch (random() % 10) {
        case 0: {
            // The file ids are gathered before the folder is deleted, since the positions no
            // longer hold once entries leave the list.
            const std::vector<int> positions = WalkedPositions(FLibrary, dirId);
            std::vector<int32_t> fileIds;
            for (int i : positions)
                fileIds.push_back(FLibrary.FolderFilesListItem(i)->FileId());
            FLibrary.DeleteDirectory(dirId, fileIds);
            break;
        }
        case 1:
        case 2: {
            const std::vector<int> positions = WalkedPositions(FLibrary, dirId);
            // An emptied folder is skipped: the modulo below needs a size above zero.
            if (!positions.empty())
                FLibrary.DeleteFile(
                    FLibrary.FolderFilesListItem(positions[random() % positions.size()])->FileId());
            break;
        }
        case 3:
            // Only two titles are given out, so folders soon share one. The title begins the list
            // key, as in "CD1||||00000001", so a rename moves the folder's entries to another
            // stretch of the list.
            FLibrary.RenameDirTitle(dirId, random() % 2 ? "CD1" : "Live");
            break;
        default:
            FLibrary.AddFileByPath(folder + "t" + std::to_string(random() % 40) + ".mp3");
        }
        check("round " + std::to_string(round));
    }
    EXPECT_GT(FLibrary.GetFileCount(), 10) << "the rounds leave files to find";
}

TEST_F(LibraryListIndexes, DeletingAFolderLeavesNoFileOrNameEntryOfIt) {
    FLibrary.OpenLibrary();
    // Both folders hold an a.mp3, so the delete has to tell files apart by folder as well as by
    // name.
    const int32_t kept = FLibrary.AddFileByPath("/keep/a.mp3");
    FLibrary.AddFileByPath("/gone/a.mp3");
    FLibrary.AddFileByPath("/gone/b.mp3");
    const int32_t gone = FLibrary.FindDirId("/gone/");
    // The list of file ids is empty here, and the folder's files must go all the same: the delete
    // may not rely on its caller to name them.
    FLibrary.DeleteDirectory(gone, {});
    EXPECT_EQ(FLibrary.FindFileId("a.mp3", gone), 0);
    EXPECT_EQ(FLibrary.FindFileId("b.mp3", gone), 0);
    EXPECT_EQ(FLibrary.FindFileId("a.mp3", FLibrary.FindDirId("/keep/")), kept);
    EXPECT_EQ(FLibrary.GetFileCount(), 1);
    TCvnSongFileDetail file;
    EXPECT_TRUE(FLibrary.GetFileDetail(kept, file));
    EXPECT_FALSE(FLibrary.GetFileDetail(kept + 1, file));
}

TEST_F(LibraryListIndexes, ArtistSongEntriesEqualWhatAFreshOpenReads) {
    FLibrary.OpenLibrary();
    std::mt19937 random(40);
    std::vector<int32_t> songs;
    // Each round adds a file, but only three draws in six turn it into a song, about 100 in 200
    // rounds. Deletes take away about a sixth of a round's worth each time, which leaves enough
    // songs for the size check at the end.
    for (int round = 0; round < 200; ++round) {
        const std::string artist = "Artist " + std::to_string(random() % 4);
        const std::string album = "Album " + std::to_string(random() % 3);
        const int32_t fileId = FLibrary.AddFileByPath("/m/" + std::to_string(round) + ".mp3");
        switch (random() % 6) {
        case 0:
            // Ids are not taken out of songs after a delete, so the same id can be drawn again and
            // DeleteSong is also called for a song that is already gone.
            if (!songs.empty())
                FLibrary.DeleteSong(songs[random() % songs.size()]);
            break;
        case 1:
            // The round number makes each new name unique, so a rename never runs into the name
            // given by an earlier one.
            FLibrary.RenameArtist(FLibrary.FindArtistId(artist),
                                  artist + " renamed " + std::to_string(round));
            break;
        case 2: {
            TCvnAlbumDetail detail;
            const int32_t albumId = FLibrary.FindAlbumId(FLibrary.FindArtistId(artist), album);
            // The album drawn may not exist yet; the update is made only when its detail could be
            // read. The year follows the round, for example round 45 gives 1990 + 5 = 1995, so
            // repeated updates change the date.
            if (FLibrary.GetAlbumDetail(albumId, detail)) {
                detail.SetReleaseDate(QDate(1990 + round % 20, 3, 4));
                detail.SetGenres("Jazz");
                FLibrary.UpdateAlbum(albumId, detail);
            }
            break;
        }
        default:
            songs.push_back(IdentifySong(FLibrary, artist, album, "Song " + std::to_string(round), fileId));
        }
    }
    // The entries are taken while the library is still open, as the edits left them in memory.
    // Closing must come before the second manager opens the same work path, because that one knows
    // only what the files hold.
    const std::vector<std::string> held = ListedSongs(FLibrary);
    ASSERT_TRUE(FLibrary.CloseLibrary());
    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    EXPECT_EQ(held, ListedSongs(reopened));
    // Two empty lists would be equal too; this makes sure the comparison had something to compare.
    EXPECT_GT(held.size(), 50u);
}

// Lists written with fields that the packed form holds otherwise than as one
// number or one pooled text ("0006", "-5", "01", names holding "||||", a song
// id of ten digits at the end of a key) are read from their plain texts: the
// entries read as their stored texts say and the queries match a walk.
std::string Joined(const std::vector<std::string>& fields) {
    // Needs at least one field, as front() is taken unchecked. Empty fields keep their separators,
    // so the field count survives.
    std::string text = fields.front();
    for (size_t i = 1; i < fields.size(); ++i)
        text.append(FieldSeparator).append(fields[i]);
    return text;
}

TEST_F(LibraryListIndexes, OddlyWrittenEntriesReadAsTheirStoredTextsSay) {
    const std::string date = "1999-03-04 00:00:00";
    // Each pair is a list key and the fifteen fields stored under it. The third key ends in
    // 1000000000 while its song id field says 7, so the key cannot be rebuilt from the fields. The
    // fourth entry is the only one of album 2.
    const std::vector<std::pair<std::string, std::vector<std::string>>> songs = {
        {"ABBA||||GOLD||||5",
         {"00000005", "Plain", "0", "180000", "00000001", "00000000", "00000001", "Abba", "00000000",
          "00000001", "Gold", "00000000", date, "Pop", "00000000"}},
        {"ABBA||||GOLD||||6",
         {"0006", "ab", "0", "-5", "00000002", "00000000", "00000001", "Abba", "00000000", "00000001", "Gold",
          "007", date, "", "00000000"}},
        {"ABBA||||GOLD||||1000000000",
         {"00000007", "a||||b", "1", "12", "00000003", "00000000", "00000001", "Abba", "00000000", "00000001",
          "Gold", "00000000", date, "Pop", "0"}},
        {"ABBA|||||GOLD||||9",
         {"00000009", "Nine", "0", "0012", "00000004", "00000000", "00000001", "Abba", "00000000", "00000002",
          "x|||||y", "00000000", date, "Pop", "00000000"}},
    };
    // The third title is "CD1|||", and with the four bars that follow a title its key holds seven
    // in a row: looking for the first "||||" would cut the title short.
    const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
        {"CD1||||00000001", {"00000001", "a.mp3", "01", "180000", "00000003", "CD1", "/a/CD1/"}},
        {"CD1||||00000002", {"00000002", "b.mp3", "0", "0180000", "00000003", "CD1", "/a/CD1/"}},
        {"CD1|||||||00000003", {"00000003", "c.mp3", "0", "1", "00000004", "CD1|||", "/b/CD1|||/"}},
    };
    // The lists are written through the text engine and not through the library, which would write
    // numbers and keys in its own form and lose the odd spellings.
    const auto writeList = [&](const std::string& name, const auto& entries) {
        TTextEngine list(TTextEngine::KeyCase::Exact);
        list.New(FWork + "Librarys/" + name);
        for (const auto& [key, fields] : entries)
            ASSERT_TRUE(list.Put(key, Joined(fields)));
        list.SetScrambled(true);
        ASSERT_TRUE(list.Save());
    };
    // The library has not been opened in this test yet, so its folder is made here; a folder that
    // already exists is no error.
    std::filesystem::create_directories(FWork + "Librarys");
    writeList("ArtistSongsListCache.dat", songs);
    writeList("FolderFilesListCache.dat", files);
    FLibrary.OpenLibrary();

    // No entry may be dropped for its odd spelling.
    ASSERT_EQ(FLibrary.ArtistSongsListCount(), static_cast<int>(songs.size()));
    // A second reading of the same file gives the stored texts to compare with. Both sides must
    // keep the entries in the same order, as they are matched by index.
    TTextEngine list(TTextEngine::KeyCase::Exact);
    ASSERT_TRUE(list.LoadFromFile(FWork + "Librarys/ArtistSongsListCache.dat"));
    std::vector<int32_t> walked;
    for (int i = 0; i < FLibrary.ArtistSongsListCount(); ++i) {
        TCvnArtistSongsListDetail stored;
        ASSERT_TRUE(stored.FromText(list.GetValueString(i))) << i;
        const TCvnArtistSongsListDetail* read = FLibrary.ArtistSongsListItem(i);
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(Describe(*read), Describe(stored)) << i;
        // Collects the songs of album 1 in list order, the answer the album query below has to
        // give. Artist 1 holds all four entries, so only the album id tells them apart.
        if (stored.AlbumId() == 1)
            walked.push_back(stored.SongId());
    }
    std::vector<int32_t> songIds;
    FLibrary.GetSongIdsOfAlbum(1, 1, songIds);
    EXPECT_EQ(songIds, walked);
    for (const int32_t dirId : {3, 4}) {
        std::vector<int> indexes;
        FLibrary.GetFolderFilesIndexes(dirId, indexes);
        EXPECT_EQ(indexes, WalkedPositions(FLibrary, dirId)) << dirId;
        // Folder 3 has two files and folder 4 has one; without this check an answer and a walk
        // that both found nothing would pass.
        EXPECT_FALSE(indexes.empty()) << dirId;
    }
    // Each entry is found again under the very key it was stored with.
    for (const int32_t songId : {5, 6, 7, 9})
        FLibrary.DeleteSong(songId);
    // For song 7 this works only if the delete uses the stored key ending in 1000000000; a key
    // made from the song's id would miss the entry and leave it here.
    EXPECT_EQ(FLibrary.ArtistSongsListCount(), 0);
}

// A rename stores each moved entry as writing the renamed entry afresh
// would, whether its stored text is as this library writes it or written
// otherwise (a short id, a padded length, a negative one), with names
// holding "||||"; an entry that held a new key is replaced, and the entries
// read afterwards equal those a fresh open reads.
std::vector<std::string> SplitFields(const std::string& text) {
    // Undoes Joined: n separators give n + 1 fields, empty ones included, and an empty text gives
    // one empty field. In the loop's step, start moves past the separator first, since the next
    // search begins from it.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = text.find(FieldSeparator); at != std::string::npos;
         start = at + FieldSeparator.size(), at = text.find(FieldSeparator, start))
        fields.push_back(text.substr(start, at - start));
    fields.push_back(text.substr(start));
    return fields;
}

using ListEntries = std::vector<std::pair<std::string, std::string>>;

// Takes copies, so the list can be changed while a caller goes through the result.
ListEntries EntriesOf(const TTextEngine& list) {
    ListEntries entries;
    std::string key;
    std::string value;
    for (int i = 0; i < list.GetCount(); ++i) {
        list.GetKeyValue(i, key, value);
        entries.emplace_back(key, value);
    }
    return entries;
}

// The lists' answers about the few artists, albums and files of a small library.
std::vector<std::vector<int32_t>> QueryAnswers(TCvnLocalManager& library) {
    // Each id from 1 to 6 is used both as a file id and as an artist id and adds five answers: one
    // for the file, one for the artist and three for the albums. An id that matches nothing still
    // takes its place, so the 30 answers of two libraries line up.
    std::vector<std::vector<int32_t>> answers;
    for (int32_t id = 1; id <= 6; ++id) {
        answers.emplace_back();
        library.GetSongIdsOfFile(id, answers.back());
        answers.emplace_back();
        library.GetAlbumIdsOfArtist(id, answers.back());
        for (int32_t albumId = 1; albumId <= 3; ++albumId) {
            answers.emplace_back();
            library.GetSongIdsOfAlbum(id, albumId, answers.back());
        }
    }
    return answers;
}

// Makes the key in the form of the hand-written ones above, such as "ABBA||||GOLD||||5". The song
// id is not padded here, unlike the file id that ends a folder-files key.
std::string SongKey(const TCvnArtistSongsListDetail& entry) {
    return platform::SortKey(entry.ArtistName()) + "||||" + platform::SortKey(entry.AlbumName()) + "||||" +
           std::to_string(entry.SongId());
}

TEST_F(LibraryListIndexes, RenamesStoreWhatWritingTheRenamedEntriesStores) {
    FLibrary.OpenLibrary();
    int32_t fileId = 0;
    // Each song name marks what is done to its stored text further down, so the names here and in
    // the comparisons there must stay the same.
    for (const auto& [album, song] :
         std::vector<std::pair<std::string, std::string>>{{"Gold", "plain"},
                                                          {"Gold", "a||||b"},
                                                          {"Arr||||ival", "short id"},
                                                          {"Arr||||ival", "padded"},
                                                          {"Arr||||ival", "negative length"}})
        IdentifySong(FLibrary, "Abba", album, song, ++fileId, "1979-05-01");
    IdentifySong(FLibrary, "Beatles", "Help", "other artist", ++fileId);
    const int32_t abba = FLibrary.FindArtistId("Abba");
    const int32_t arrival = FLibrary.FindAlbumId(abba, "Arr||||ival");
    // The library is closed so that its saved file can be altered from outside before another
    // manager reads it.
    ASSERT_TRUE(FLibrary.CloseLibrary());

    const std::string file = FWork + "Librarys/ArtistSongsListCache.dat";
    TTextEngine list(TTextEngine::KeyCase::Exact);
    ASSERT_TRUE(list.LoadFromFile(file));
    // The Beatles entry comes last because its key sorts after those of Abba. It is taken before
    // the loop, which adds an entry to the list.
    const std::string otherArtists = list.GetValueString(list.GetCount() - 1);
    for (const auto& [key, value] : EntriesOf(list)) {
        std::vector<std::string> fields = SplitFields(value);
        // The value stays the same and only the padding goes, for example 00000003 becomes 3.
        if (fields[1] == "short id")
            fields[0] = std::to_string(std::stoi(fields[0]));
        if (fields[1] == "padded")
            fields[3] = "0" + fields[3];
        if (fields[1] == "negative length")
            fields[3] = "-5";
        // Put goes to the key the entry already has, so only the stored text changes.
        ASSERT_TRUE(list.Put(key, Joined(fields)));
        // An entry of another artist under the key that one of Abba's takes.
        if (fields[1] == "a||||b") {
            // Renaming a copy of the entry to Queen gives the very key that the rename will need
            // later. With the Beatles text put there the list grows from six entries to seven.
            TCvnArtistSongsListDetail taker;
            ASSERT_TRUE(taker.FromText(value));
            taker.SetArtistName("Queen");
            ASSERT_TRUE(list.Put(SongKey(taker), otherArtists));
        }
    }
    ASSERT_TRUE(list.Save());

    // Each rename as the list sees it: the renamed entries leave their keys,
    // then each is put, written afresh, under the key its names make.
    const auto renameInList = [&list](const std::function<bool(const TCvnArtistSongsListDetail&)>& picked,
                                      const std::function<void(TCvnArtistSongsListDetail&)>& change) {
        // Works in two passes, so no entry is put under a new key while others are still at their
        // old ones. Going from the end down means that a delete shifts only entries already looked
        // at.
        ListEntries moved;
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            TCvnArtistSongsListDetail entry;
            // Entries that are not picked stay as they are, the Beatles text under the Queen key
            // too, until a Put to that key replaces it.
            if (!entry.FromText(list.GetValueString(i)) || !picked(entry))
                continue;
            change(entry);
            moved.emplace_back(SongKey(entry), entry.ToText());
            list.Delete(i);
        }
        for (const auto& [key, value] : moved)
            list.Put(key, value);
    };
    TCvnLocalManager renaming;
    renaming.SetWorkPath(FWork);
    renaming.OpenLibrary();
    // Each rename is made in the library and then in the plain list, in the same order. The second
    // one starts from entries already under Queen, so it also shows that the first left them where
    // they can be found.
    ASSERT_TRUE(renaming.RenameArtist(abba, "Queen"));
    renameInList([&](const auto& entry) { return entry.ArtistId() == abba; },
                 [](auto& entry) { entry.SetArtistName("Queen"); });
    ASSERT_TRUE(renaming.RenameAlbum(arrival, "Live||||Tour"));
    renameInList([&](const auto& entry) { return entry.AlbumId() == arrival; },
                 [](auto& entry) { entry.SetAlbumName("Live||||Tour"); });

    const std::vector<std::string> held = ListedSongs(renaming);
    const std::vector<std::vector<int32_t>> answered = QueryAnswers(renaming);
    ASSERT_TRUE(renaming.CloseLibrary());
    TTextEngine saved(TTextEngine::KeyCase::Exact);
    ASSERT_TRUE(saved.LoadFromFile(file));
    // Compares order, keys and texts. Entries written oddly before must have come out in the
    // library's usual form, as ToText gives it in the plain list.
    EXPECT_EQ(EntriesOf(saved), EntriesOf(list));
    EXPECT_EQ(saved.GetCount(), 6) << "the entry under a taken key is replaced";
    TCvnLocalManager reopened;
    reopened.SetWorkPath(FWork);
    reopened.OpenLibrary();
    EXPECT_EQ(held, ListedSongs(reopened));
    // The query answers given after the renames, without a new parse, must be those of a library
    // that parsed the saved file.
    EXPECT_EQ(answered, QueryAnswers(reopened));
}

} // namespace
