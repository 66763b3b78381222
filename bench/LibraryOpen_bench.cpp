// Opening a library of 10,000 and 100,000 songs shaped like a collector's
// (bench/RealLibrary.h), each open in a fresh child process so that its time
// and peak memory (VmHWM) are those of a cold start. The open counts what the
// first view query needs (the library builds it while it opens); a second
// child asks that query and reports its time apart. The yardstick is a
// process that loads the same songs, one row each with their file, folder,
// artist and album as columns, from an SQLite file into memory.
//
// The measuring child runs from main, after every static object of the
// program is built: the library's store names are such objects.

#include "RealLibrary.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/ProgramPaths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string BenchWorkPath(int songs) {
    return platform::WorkPath() + "RealLibraryOpenBench/" + std::to_string(songs) + "/";
}
std::string SqlitePath(int songs) {
    return BenchWorkPath(songs) + "songs.sqlite";
}

// One song as the yardstick holds it: its row's columns.
struct SongRow {
    int32_t SongId, SongType, SongLength, FileId, DirId, ArtistId, AlbumId, CoverId;
    std::string SongName, FileName, DirTitle, Directory, ArtistName, AlbumName, ReleaseDate, Genres;
};

constexpr const char* SongColumns =
    "SongId, SongType, SongLength, FileId, DirId, ArtistId, AlbumId, CoverId, "
    "SongName, FileName, DirTitle, Directory, ArtistName, AlbumName, "
    "ReleaseDate, Genres";

// Every song of the library, with its file and folder, as one row.
void BuildSqliteSongRows(const std::string& workPath, int songs) {
    TCvnLocalManager library;
    library.SetWorkPath(workPath);
    library.OpenLibrary();
    sqlite3* db = nullptr;
    sqlite3_open(SqlitePath(songs).c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE Songs (SongId INTEGER PRIMARY KEY, SongType INTEGER, SongLength INTEGER, "
                 "FileId INTEGER, DirId INTEGER, ArtistId INTEGER, AlbumId INTEGER, CoverId INTEGER, "
                 "SongName TEXT, FileName TEXT, DirTitle TEXT, Directory TEXT, ArtistName TEXT, "
                 "AlbumName TEXT, ReleaseDate TEXT, Genres TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       ("INSERT INTO Songs (" + std::string(SongColumns) +
                        ") VALUES (?1, ?2, ?3, ?4, ?5, "
                        "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)")
                           .c_str(),
                       -1, &insert, nullptr);
    for (int i = 0; i < library.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail song = *library.ArtistSongsListItem(i);
        TCvnSongFileDetail file;
        TCvnDirectoryDetail dir;
        library.GetFileDetail(song.FileId(), file);
        library.GetDirDetail(file.DirId(), dir);
        const int32_t numbers[] = {song.SongId(),     static_cast<int32_t>(song.SongType()),
                                   song.SongLength(), song.FileId(),
                                   file.DirId(),      song.ArtistId(),
                                   song.AlbumId(),    song.CoverId()};
        for (int column = 0; column < 8; ++column)
            sqlite3_bind_int(insert, column + 1, numbers[column]);
        const std::string texts[] = {song.SongName(),
                                     file.FileName(),
                                     dir.DirTitle(),
                                     dir.Directory(),
                                     song.ArtistName(),
                                     song.AlbumName(),
                                     song.ReleaseDate().toString(Qt::ISODate).toStdString(),
                                     song.Genres()};
        for (int column = 0; column < 8; ++column)
            sqlite3_bind_text(insert, column + 9, texts[column].c_str(),
                              static_cast<int>(texts[column].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Built once per size and kept: later runs open what an earlier one built.
void EnsureLibraryBuilt(int songs) {
    const std::string work = BenchWorkPath(songs);
    if (std::filesystem::exists(SqlitePath(songs)))
        return;
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    real_library::BuildRealLibrary(work, songs);
    BuildSqliteSongRows(work, songs);
}

// The peak resident memory of this process.
long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

struct ChildResult {
    double Seconds = 0;
    long PeakKB = 0;
    double FirstQuerySeconds = 0;
};

// The variables that make this program a measuring child: the work, and the library size.
const char* const ChildVariable = "CORVANE_LIBRARY_BENCH_CHILD";
const char* const SizeVariable = "CORVANE_LIBRARY_BENCH_SONGS";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each returns the time of its work, taken before its memory is freed: the
// teardown is not part of an open.
ChildResult OpenLibraryOnce(int songs, bool query);
double ReadSqliteRowsOnce(int songs);

// In a measuring child the work runs and the process ends with it, reporting
// its times and peak memory on standard output. False in the parent.
bool RunAsChild() {
    const char* work = std::getenv(ChildVariable);
    const char* size = std::getenv(SizeVariable);
    if (!work || !size)
        return false;
    const int songs = std::atoi(size);
    ChildResult result;
    if (std::string_view(work) == "sqlite")
        result.Seconds = ReadSqliteRowsOnce(songs);
    else
        result = OpenLibraryOnce(songs, std::string_view(work) == "query");
    std::printf("%.9f %ld %.9f\n", result.Seconds, PeakResidentKilobytes(), result.FirstQuerySeconds);
    std::fflush(stdout);
    return true;
}

// Runs one measurement in a fresh process of this program.
ChildResult RunInChild(const char* work, int songs) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const std::string variable = std::string(ChildVariable) + "=" + work;
    const std::string size = std::string(SizeVariable) + "=" + std::to_string(songs);
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(const_cast<char*>(size.c_str()));
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    ChildResult result;
    if (started) {
        std::string output;
        char buffer[256];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(got));
        std::sscanf(output.c_str(), "%lf %ld %lf", &result.Seconds, &result.PeakKB,
                    &result.FirstQuerySeconds);
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    return result;
}

void ReportChild(benchmark::State& state, const char* work) {
    const int songs = static_cast<int>(state.range(0));
    EnsureLibraryBuilt(songs);
    ChildResult last;
    for (auto _ : state) {
        last = RunInChild(work, songs);
        state.SetIterationTime(last.Seconds);
    }
    state.counters["peak_MB"] = static_cast<double>(last.PeakKB) / 1024.0;
    if (std::string_view(work) == "query")
        state.counters["first_query_us"] = last.FirstQuerySeconds * 1e6;
}

// The first query asks for the albums of the great collection, as a click on it would.
ChildResult OpenLibraryOnce(int songs, bool query) {
    const auto start = Clock::now();
    TCvnLocalManager library;
    library.SetWorkPath(BenchWorkPath(songs));
    library.OpenLibrary();
    benchmark::DoNotOptimize(library.GetSongCount());
    ChildResult result;
    result.Seconds = SecondsSince(start);
    if (query) {
        const auto asked = Clock::now();
        std::vector<int32_t> albumIds;
        library.GetAlbumIdsOfArtist(library.FindArtistId("The Great Collection"), albumIds);
        benchmark::DoNotOptimize(albumIds.data());
        result.FirstQuerySeconds = SecondsSince(asked);
        result.Seconds = SecondsSince(start);
    }
    return result;
}

// Reads every song row whole into memory, as the library holds its songs.
double ReadSqliteRowsOnce(int songs) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(SqlitePath(songs).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<SongRow> rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Songs", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        rows.reserve(static_cast<size_t>(sqlite3_column_int(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, ("SELECT " + std::string(SongColumns) + " FROM Songs").c_str(), -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [&](int i) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, i)));
        };
        rows.push_back({sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                        sqlite3_column_int(statement, 2), sqlite3_column_int(statement, 3),
                        sqlite3_column_int(statement, 4), sqlite3_column_int(statement, 5),
                        sqlite3_column_int(statement, 6), sqlite3_column_int(statement, 7), text(8), text(9),
                        text(10), text(11), text(12), text(13), text(14), text(15)});
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows.data());
    return SecondsSince(start);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int songs : {10000, 100000})
        bench->Arg(songs);
}

void BM_OpenLibrary(benchmark::State& state) {
    ReportChild(state, "open");
}
BENCHMARK(BM_OpenLibrary)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenLibraryAndQuery(benchmark::State& state) {
    ReportChild(state, "query");
}
BENCHMARK(BM_OpenLibraryAndQuery)
    ->Apply(Sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_SqliteReadSameRows(benchmark::State& state) {
    ReportChild(state, "sqlite");
}
BENCHMARK(BM_SqliteReadSameRows)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (RunAsChild())
        return 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
