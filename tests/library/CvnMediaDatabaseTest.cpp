/*
 * Checks that TCvnMediaDatabase numbers, stores, changes and deletes catalogue rows as expected,
 * and that the rows last through reopening and through a killed process. Small helpers build
 * records, collect what the readers hand out, and query the file over a separate SQLite
 * connection. The parameterised cases run once in memory and once on a file; those that need to
 * reopen the database or edit it from outside use a file. The crash test starts this same binary
 * again as a writer, counts its progress over a pipe, kills it and inspects what is left.
 */
#include "library/database/CvnMediaDatabase.h"

#include "audio/CvnSongData.h"
#include "library/records/LibraryRecords.h"
#include "platform/SqliteDatabase.h"
#include "LibraryTestFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using corvane_test::MakeTempFolder;
using platform::SqliteConnection;
using platform::SqliteStatement;

// The names are made from the ids, so different ids give different artist and album names, and
// equal ids give equal ones.
TCvnSongData Song(const std::string& name, int32_t artistId, int32_t albumId, const std::string& date = "") {
    TCvnSongData data = corvane_test::SongData("Artist " + std::to_string(artistId),
                                               "Album " + std::to_string(albumId), name, date);
    data.SetArtistId(artistId);
    data.SetAlbumId(albumId);
    return data;
}

// The fixed type and length are the values that the read-back test expects to find again.
TCvnSongFileDetail File(int32_t dirId, const std::string& name) {
    TCvnSongFileDetail file;
    file.SetDirId(dirId);
    file.SetFileName(name);
    file.SetSongType(TCvnSongType::mafOgg);
    file.SetSongLength(5000);
    return file;
}

// Every row that one of the readers gives.
template <typename Record>
std::vector<Record> Rows(TCvnMediaDatabase& db,
                         void (TCvnMediaDatabase::*read)(const std::function<void(const Record&)>&)) {
    // Rows are copied out of the callback, so the result stays valid after the reader has
    // returned. A disconnected database gives an empty vector.
    std::vector<Record> rows;
    (db.*read)([&](const Record& row) { rows.push_back(row); });
    return rows;
}

// The record type of Rows is deduced from the signature of the reader named here.
std::vector<TCvnDirectoryDetail> Folders(TCvnMediaDatabase& db) {
    return Rows(db, &TCvnMediaDatabase::ReadFolders);
}
std::vector<TCvnSongFileDetail> Files(TCvnMediaDatabase& db) {
    return Rows(db, &TCvnMediaDatabase::ReadFiles);
}
std::vector<TCvnSongDetail> Songs(TCvnMediaDatabase& db) {
    return Rows(db, &TCvnMediaDatabase::ReadSongs);
}
std::vector<TCvnAlbumDetail> Albums(TCvnMediaDatabase& db) {
    return Rows(db, &TCvnMediaDatabase::ReadAlbums);
}

// One integer that a query over the database file answers.
int64_t QueryNumber(const std::string& path, const std::string& sql) {
    // Answers -1 when the file cannot be opened or the query gives no row. A count is never
    // negative, so a check against a count fails in those cases too.
    SqliteConnection connection;
    if (!connection.Open(path))
        return -1;
    SqliteStatement query = connection.Prepare(sql);
    return query.Step() == SqliteStatement::StepResult::Row ? query.IntAt(0) : -1;
}

// Every case runs on a database in memory and on one in a file.
class MediaDatabase : public testing::TestWithParam<bool> {
protected:
    MediaDatabase() {
        FPath = GetParam() ? MakeTempFolder() + "library.sqlite" : ":memory:";
        FDb.SetFileName(FPath);
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(FDb.Open());
    }

    std::string FPath;
    TCvnMediaDatabase FDb;
};

INSTANTIATE_TEST_SUITE_P(Storage, MediaDatabase, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "File" : "Memory";
                         });

TEST_P(MediaDatabase, EveryAddNumbersFromOne) {
    for (int32_t expected = 1; expected <= 3; ++expected) {
        const std::string n = std::to_string(expected);
        // The five tables number their rows separately, so each add gives the same number within
        // one round. The round's number also goes into the names and ids, so that no add meets a
        // row it already has.
        EXPECT_EQ(FDb.AddFolder("/music/" + n + "/", n), expected);
        EXPECT_EQ(FDb.AddFile(File(1, n + ".mp3")), expected);
        EXPECT_EQ(FDb.AddArtist(Song("s", expected, 0)), expected);
        EXPECT_EQ(FDb.AddAlbum(Song("s", 1, expected)), expected);
        EXPECT_EQ(FDb.AddSong(expected, Song("s" + n, 1, 1)), expected);
    }
}

TEST_P(MediaDatabase, SameSongOfAFileAnswersTheFirstIdAndAddsNothing) {
    ASSERT_EQ(FDb.AddSong(7, Song("First", 2, 3)), 1);
    // File 7, artist 2 and album 3 make this the same song although the title differs. The first
    // title stays, and file 8 with the same artist and album counts as a new song.
    EXPECT_EQ(FDb.AddSong(7, Song("Second", 2, 3)), 1);
    EXPECT_EQ(FDb.AddSong(8, Song("Other file", 2, 3)), 2);

    const auto songs = Songs(FDb);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].SongName(), "First");
}

// Values only ever travel as parameters, so text that reads as SQL is just text.
TEST_P(MediaDatabase, TextThatLooksLikeSqlIsStoredLiterally) {
    const std::string hostile = "'; DROP TABLE MyFiles;--";
    ASSERT_EQ(FDb.AddFolder("/music/" + hostile + "/", hostile), 1);
    ASSERT_EQ(FDb.AddFile(File(1, hostile)), 1);
    // The number 2 shows that the table and its first row outlived the text above.
    EXPECT_EQ(FDb.AddFile(File(1, "next.mp3")), 2);
    EXPECT_TRUE(FDb.RenameFile(2, "/elsewhere/" + hostile));

    EXPECT_EQ(Folders(FDb).at(0).DirTitle(), hostile);
    const auto files = Files(FDb);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].FileName(), hostile);
    EXPECT_EQ(files[1].FileName(), hostile);
}

TEST_P(MediaDatabase, CreatingTheTablesAgainKeepsTheRows) {
    ASSERT_EQ(FDb.AddFolder("/music/", "music"), 1);
    // The tables are there already, so this has to leave them alone; the next folder then gets 2
    // and not 1 again.
    EXPECT_TRUE(FDb.CreateMissingTables());
    EXPECT_EQ(Folders(FDb).size(), 1u);
    EXPECT_EQ(FDb.AddFolder("/more/", "more"), 2);
}

TEST_P(MediaDatabase, RowsReadBackAsTheCatalogueKeepsThem) {
    // No folder 4 exists, and the add succeeds all the same: the folder id is stored without being
    // checked.
    ASSERT_EQ(FDb.AddFile(File(4, "a.mp3")), 1);
    ASSERT_EQ(FDb.AddAlbum(Song("s", 2, 0, "2003-05-23")), 1);
    // Same artist and album name as the row above, yet a new id: AddAlbum does not look for an
    // equal album, unlike AddSong with an equal song. The text holds no date and is read back as 1
    // January 1900.
    ASSERT_EQ(FDb.AddAlbum(Song("s", 2, 0, "no date here")), 2);
    ASSERT_EQ(FDb.AddSong(1, Song("Track", 2, 1)), 1);

    const auto file = Files(FDb).at(0);
    EXPECT_EQ(file.FileId(), 1);
    EXPECT_EQ(file.DirId(), 4);
    EXPECT_EQ(file.SongType(), TCvnSongType::mafOgg);
    EXPECT_EQ(file.SongLength(), 5000);
    const auto albums = Albums(FDb);
    EXPECT_EQ(albums.at(0).ReleaseDate(), QDate(2003, 5, 23));
    EXPECT_EQ(albums.at(0).AlbumName(), "Album 0");
    EXPECT_EQ(albums.at(0).ArtistId(), 2);
    EXPECT_EQ(albums.at(1).ReleaseDate(), QDate(1900, 1, 1));
    const auto song = Songs(FDb).at(0);
    EXPECT_EQ(song.SongName(), "Track");
    EXPECT_EQ(song.FileId(), 1);
    EXPECT_EQ(song.ArtistId(), 2);
    EXPECT_EQ(song.AlbumId(), 1);
}

TEST_P(MediaDatabase, RenamesAndUpdatesReachTheRows) {
    ASSERT_EQ(FDb.AddFolder("/music/", "music"), 1);
    ASSERT_EQ(FDb.AddFile(File(1, "a.mp3")), 1);
    ASSERT_EQ(FDb.AddAlbum(Song("s", 1, 0)), 1);
    ASSERT_EQ(FDb.AddSong(1, Song("Track", 1, 1)), 1);

    EXPECT_TRUE(FDb.RenameDirTitle(1, "Music!"));
    // A whole path is passed, but just its last part, b.mp3, ends up in the row.
    EXPECT_TRUE(FDb.RenameFile(1, "/other/folder/b.mp3"));
    EXPECT_TRUE(FDb.RenameSong(1, "Renamed"));
    TCvnAlbumDetail album;
    album.SetAlbumName("New name");
    album.SetReleaseDate(QDate(1999, 12, 31));
    album.SetGenres("Jazz");
    album.SetCoverId(4);
    // The row is chosen by the first argument; the record itself was given no id.
    EXPECT_TRUE(FDb.UpdateAlbum(1, album));

    EXPECT_EQ(Folders(FDb).at(0).DirTitle(), "Music!");
    EXPECT_EQ(Files(FDb).at(0).FileName(), "b.mp3");
    EXPECT_EQ(Songs(FDb).at(0).SongName(), "Renamed");
    const auto stored = Albums(FDb).at(0);
    EXPECT_EQ(stored.AlbumName(), "New name");
    EXPECT_EQ(stored.ReleaseDate(), QDate(1999, 12, 31));
    EXPECT_EQ(stored.Genres(), "Jazz");
    EXPECT_EQ(stored.CoverId(), 4);
}

// Left behind, the rows of a deleted folder, artist or album would come back
// at the next start pointing at an id that is gone.
TEST_P(MediaDatabase, DeletesTakeTheRowsThatBelongToWhatGoes) {
    ASSERT_EQ(FDb.AddFolder("/a/", "a"), 1);
    ASSERT_EQ(FDb.AddFolder("/b/", "b"), 2);
    ASSERT_EQ(FDb.AddFile(File(1, "1.mp3")), 1);
    ASSERT_EQ(FDb.AddFile(File(2, "2.mp3")), 2);
    ASSERT_EQ(FDb.AddAlbum(Song("s", 1, 0)), 1);
    ASSERT_EQ(FDb.AddAlbum(Song("s", 2, 0)), 2);
    ASSERT_EQ(FDb.AddSong(1, Song("in album 1", 1, 1)), 1);
    ASSERT_EQ(FDb.AddSong(2, Song("in album 2", 2, 2)), 2);
    ASSERT_EQ(FDb.AddSong(1, Song("of artist 3", 3, 0)), 3);

    // File 1 goes with folder 1. Song 1 belongs to album 1, and album 2 and song 2 belong to
    // artist 2, so these two deletes have to take them along. Song 3 belongs to artist 3 and no
    // deleted album, and is removed by its own id. No artist row was ever added, and DeleteArtist
    // still answers true.
    EXPECT_TRUE(FDb.DeleteFolder(1));
    EXPECT_TRUE(FDb.DeleteAlbum(1));
    EXPECT_TRUE(FDb.DeleteArtist(2));
    EXPECT_TRUE(FDb.DeleteSong(3));

    ASSERT_EQ(Folders(FDb).size(), 1u);
    EXPECT_EQ(Folders(FDb)[0].DirId(), 2);
    ASSERT_EQ(Files(FDb).size(), 1u);
    EXPECT_EQ(Files(FDb)[0].FileId(), 2);
    EXPECT_TRUE(Albums(FDb).empty());
    EXPECT_TRUE(Songs(FDb).empty());
    // Ids are never handed out twice.
    EXPECT_EQ(FDb.AddFolder("/c/", "c"), 3);
}

TEST_P(MediaDatabase, ADisconnectedDatabaseAddsNothing) {
    FDb.Disconnect();
    // Ids start at 1, so 0 tells the caller that nothing was added.
    EXPECT_EQ(FDb.AddFolder("/music/", "music"), 0);
    EXPECT_FALSE(FDb.RenameSong(1, "x"));
    EXPECT_TRUE(Folders(FDb).empty());
}

TEST(MediaDatabaseFile, ReopeningKeepsTheTablesAndTheirRows) {
    const std::string work = MakeTempFolder();
    {
        TCvnMediaDatabase db;
        db.SetWorkPath(work);
        ASSERT_TRUE(db.Open());
        ASSERT_EQ(db.AddFolder("/music/", "music"), 1);
        db.Disconnect();
        ASSERT_TRUE(db.Connect());
        // This row is followed by no Disconnect: the object just goes out of scope, and the row
        // must still be found by the next one.
        EXPECT_EQ(db.AddFolder("/more/", "more"), 2);
    }
    TCvnMediaDatabase db;
    db.SetWorkPath(work);
    ASSERT_TRUE(db.Open());
    EXPECT_EQ(db.DatabaseFileName(), work + "Librarys/CvnMainLibrarys.sqlite");
    EXPECT_EQ(Folders(db).size(), 2u);
    db.Disconnect();
    // The filter leaves out SQLite's own tables, whose names start with sqlite, so the count
    // covers the catalogue's tables alone.
    EXPECT_EQ(QueryNumber(db.DatabaseFileName(),
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                          "name NOT LIKE 'sqlite%'"),
              12);
}

// An album takes the cover of its reference album; without one it has none.
TEST(MediaDatabaseFile, AlbumTakesTheCoverOfItsReferenceAlbum) {
    const std::string path = MakeTempFolder() + "covers.sqlite";
    TCvnMediaDatabase db;
    db.SetFileName(path);
    ASSERT_TRUE(db.Open());
    db.Disconnect();
    {
        // The row is written over a plain connection while the database is disconnected. The block
        // closes that connection before the database connects again.
        SqliteConnection raw;
        ASSERT_TRUE(raw.Open(path));
        ASSERT_TRUE(raw.Execute("INSERT INTO AlbumCovers (CoverId, ResAlbumId) VALUES (6, 9)"));
    }
    ASSERT_TRUE(db.Connect());
    TCvnSongData withReference = Song("s", 1, 0);
    withReference.SetResAlbumId(9);
    ASSERT_EQ(db.AddAlbum(withReference), 1);
    ASSERT_EQ(db.AddAlbum(Song("s", 1, 0)), 2);

    const auto albums = Albums(db);
    // The reference album 9 leads to the row with cover 6. The second album has no reference, and
    // 0 stands for no cover.
    EXPECT_EQ(albums.at(0).CoverId(), 6);
    EXPECT_EQ(albums.at(1).CoverId(), 0);
}

// A release date is read from the text's first ten characters; a text that
// holds no real date there reads as the catalogue's "no date".
TEST(MediaDatabaseFile, StoredReleaseDatesReadAsDatesOrAsNoDate) {
    // Each failing text breaks in its own way: 30 February does not exist, a month of one digit
    // shifts the rest, 2003-05 is too short, and a sign stands where a digit of the year belongs.
    const std::vector<std::pair<std::string, QDate>> cases = {
        {"2003-05-23 00:00:00", QDate(2003, 5, 23)},
        {"1999-12-31", QDate(1999, 12, 31)},
        {"2003-02-30 00:00:00", QDate(1900, 1, 1)},
        {"2003-5-23 00:00:00", QDate(1900, 1, 1)},
        {"2003-05", QDate(1900, 1, 1)},
        {"", QDate(1900, 1, 1)},
        {"+003-05-23 00:00:00", QDate(1900, 1, 1)},
    };
    const std::string path = MakeTempFolder() + "dates.sqlite";
    TCvnMediaDatabase db;
    db.SetFileName(path);
    ASSERT_TRUE(db.Open());
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(db.AddAlbum(Song("s", 1, 0)), static_cast<int32_t>(i + 1));
    db.Disconnect();
    {
        // The texts are put into the rows by plain SQL, so they reach the reader exactly as listed
        // instead of passing through AddAlbum. Row i belongs to album i + 1, as the ids start at
        // 1.
        SqliteConnection raw;
        ASSERT_TRUE(raw.Open(path));
        for (size_t i = 0; i < cases.size(); ++i)
            ASSERT_TRUE(raw.Execute("UPDATE MyAlbums SET ReleaseDate = '" + cases[i].first +
                                    "' WHERE AlbumId = " + std::to_string(i + 1)));
    }
    ASSERT_TRUE(db.Connect());
    const auto albums = Albums(db);
    ASSERT_EQ(albums.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(albums[i].ReleaseDate(), cases[i].second) << "stored as \"" << cases[i].first << '"';
}

// Far above the 300 songs after which the writer is killed, so that it is still at work when the
// signal comes.
constexpr int CrashSongCount = 10000;
constexpr const char* WriterPathVariable = "CORVANE_TEST_DB_WRITER_PATH";
constexpr const char* WriterPipeVariable = "CORVANE_TEST_DB_WRITER_PIPE";

// The writer of the test below, run in a process of its own: a child forked
// from this threaded process could wait for ever on a lock some other thread
// held at the fork, so the child starts this binary afresh on this case alone.
TEST(MediaDatabaseCrash, DISABLED_WriterAddsSongsAndTellsOfEach) {
    // Both variables are set by the test that starts the writer. Someone who runs the disabled
    // tests by hand has neither, and the case is skipped.
    const char* path = std::getenv(WriterPathVariable);
    const char* pipe = std::getenv(WriterPipeVariable);
    if (path == nullptr || pipe == nullptr)
        GTEST_SKIP() << "runs only as the killed writer";
    // The variable holds the number of the pipe's writing end as text. The descriptor stays open
    // across execve because pipe does not mark it to be closed there.
    const int progress = std::atoi(pipe);
    TCvnMediaDatabase db;
    db.SetFileName(path);
    if (!db.Open())
        ::_exit(2);
    for (int i = 1; i <= CrashSongCount; ++i) {
        // The file id differs for each song, so no add is taken for an earlier one. Artists run
        // from 1 to 50 and albums from 1 to 500: song 300 gets artist 1 and album 301.
        db.AddSong(i, Song("Song " + std::to_string(i), i % 50 + 1, i % 500 + 1));
        // Saved before the byte is sent, so a byte received stands for a song that is on file. The
        // other way round, the parent could count a song that the kill then loses.
        if (!db.Commit())
            ::_exit(4);
        const char added = 1;
        // The exit codes tell the failures apart: 2 for opening, 3 for the pipe and 4 for saving.
        // _exit leaves at once, without GoogleTest's own ending.
        if (::write(progress, &added, 1) != 1)
            ::_exit(3);
    }
    ::_exit(0);
}

// A child adds songs one by one, saving after each, and is killed part way;
// every song that the reopened database holds has both its rows, and none is
// half there.
TEST(MediaDatabaseCrash, KilledWriterLeavesWholeOperationsOnly) {
    const std::string path = MakeTempFolder() + "crash.sqlite";
    constexpr int SongCount = CrashSongCount;
    constexpr int KillAfter = 300;

    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    // Everything the child needs is built before the fork: after it the child
    // only replaces itself.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string(WriterPathVariable) + "=" + path);
    environment.push_back(std::string(WriterPipeVariable) + "=" + std::to_string(progress[1]));
    std::vector<char*> envp;
    // The pointers lead into the strings of the vector above, so nothing may be added to it after
    // this loop starts. execve needs the null pointer that closes the list.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // On Linux this link leads to the running program, so the writer is the same build as this
    // test.
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=MediaDatabaseCrash.DISABLED_WriterAddsSongsAndTellsOfEach";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};

    // The child closes the reading end and the parent the writing end. If the parent kept its
    // writing end open, read could not report that the writer is gone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(progress[0]);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(progress[1]);

    // The child tells of every song it has added; it is killed as soon as
    // enough have come, far from its end. Creating the database syncs it to
    // disk, which a busy machine can hold up for seconds.
    int added = 0;
    pollfd readable{progress[0], POLLIN, 0};
    char buffer[64];
    const int waitMs = static_cast<int>(std::chrono::milliseconds(corvane_test::kHangGuard).count());
    // The limit holds for each wait and not for the whole loop, so a slow writer goes on as long
    // as bytes keep coming. A wait that runs out ends the loop, and the count check below fails.
    while (added < KillAfter && ::poll(&readable, 1, waitMs) == 1) {
        const ssize_t got = ::read(progress[0], buffer, sizeof buffer);
        // Zero means that the writer has closed its end, that is, has ended early.
        if (got <= 0)
            break;
        // One byte is one song. A read can bring up to 64 at once, so the count may pass the
        // limit: 299 and 64 more give 363.
        added += static_cast<int>(got);
    }
    ::kill(child, SIGKILL);
    ::close(progress[0]);
    int status = 0;
    // Waits until the writer is really gone, so that the queries below do not meet a database
    // still being written.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A writer that left through _exit was not ended by a signal, so an early failure shows up
    // here and not as a puzzling row count.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
    ASSERT_GE(added, KillAfter);

    // SQLite answers a single row "ok" for a sound file and one row per problem otherwise, so the
    // number of other rows has to be 0.
    EXPECT_EQ(QueryNumber(path, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
              0);
    const int64_t songs = QueryNumber(path, "SELECT COUNT(*) FROM MySongs");
    // The writer may have saved more songs between the last byte read and the kill, so the file
    // can hold more than were counted, but not fewer.
    EXPECT_GE(songs, added);
    EXPECT_LT(songs, SongCount);
    // Equal counts alone could hide a song without its second row beside a second row without its
    // song. The join below counts matching pairs and rules that out.
    EXPECT_EQ(QueryNumber(path, "SELECT COUNT(*) FROM MyFullSongs"), songs);
    EXPECT_EQ(QueryNumber(path, "SELECT COUNT(*) FROM MySongs s JOIN MyFullSongs f ON f.SongId = s.SongId"),
              songs);
    // The highest id equals the number of rows, so the ids run from 1 without a gap.
    EXPECT_EQ(QueryNumber(path, "SELECT MAX(SongId) FROM MySongs"), songs);

    TCvnMediaDatabase reopened;
    reopened.SetFileName(path);
    ASSERT_TRUE(reopened.Open());
    EXPECT_EQ(static_cast<int64_t>(Songs(reopened).size()), songs);
    // File 10001 was never used by the writer, so this is a new song, and it takes the number
    // right after the last one saved.
    EXPECT_EQ(reopened.AddSong(SongCount + 1, Song("after", 1, 1)), songs + 1);
}

} // namespace
