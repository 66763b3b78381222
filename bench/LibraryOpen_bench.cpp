// Opening a library of 10,000 and 100,000 songs shaped like a collector's
// (bench/RealLibrary.h; 1,000,000 as well with CORVANE_LIBRARY_BENCH_MILLION
// set), each open in a fresh child process so that its time and peak memory
// (VmHWM) are those of a cold start. The open counts what the first view
// query needs (the library builds it while it opens); a second child asks
// that query and reports its time apart. The yardstick is a small program of
// its own (LibraryOpenAnchor.cpp), so that its peak memory is its own: it
// reads each song's path, title, artist, album and four ids from an SQLite
// file into plain structs.
//
// The measuring child runs from main, after every static object of the
// program is built: the library's store names are such objects.

#include "PeakMemory.h"
#include "RealLibrary.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/ProgramPaths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
    return BenchWorkPath(songs) + "song-rows.sqlite";
}

// Every song of the library, with its file's path, as one row.
void BuildSqliteSongRows(const std::string& workPath, int songs) {
    TCvnLocalManager library;
    library.SetWorkPath(workPath);
    library.OpenLibrary();
    sqlite3* db = nullptr;
    sqlite3_open(SqlitePath(songs).c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE Songs (SongId INTEGER PRIMARY KEY, FileId INTEGER, ArtistId INTEGER, "
                 "AlbumId INTEGER, Path TEXT, Title TEXT, Artist TEXT, Album TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Songs (SongId, FileId, ArtistId, AlbumId, Path, Title, Artist, Album) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, &insert, nullptr);
    for (int i = 0; i < library.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail song = *library.ArtistSongsListItem(i);
        TCvnSongFileDetail file;
        TCvnDirectoryDetail dir;
        library.GetFileDetail(song.FileId(), file);
        library.GetDirDetail(file.DirId(), dir);
        const int32_t ids[] = {song.SongId(), song.FileId(), song.ArtistId(), song.AlbumId()};
        for (int column = 0; column < 4; ++column)
            sqlite3_bind_int(insert, column + 1, ids[column]);
        const std::string texts[] = {dir.Directory() + file.FileName(), song.SongName(), song.ArtistName(),
                                     song.AlbumName()};
        for (int column = 0; column < 4; ++column)
            sqlite3_bind_text(insert, column + 5, texts[column].c_str(),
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

// The time of the open, taken before its memory is freed: the teardown is
// not part of an open.
ChildResult OpenLibraryOnce(int songs, bool query);

// In a measuring child the work runs and the process ends with it, reporting
// its times and peak memory on standard output. False in the parent.
bool RunAsChild() {
    const char* work = std::getenv(ChildVariable);
    const char* size = std::getenv(SizeVariable);
    if (!work || !size)
        return false;
    const int songs = std::atoi(size);
    const ChildResult result = OpenLibraryOnce(songs, std::string_view(work) == "query");
    std::printf("%.9f %ld %.9f\n", result.Seconds, PeakResidentKilobytes(), result.FirstQuerySeconds);
    std::fflush(stdout);
    return true;
}

// Runs program with arguments and environment in a fresh process; what it
// prints: seconds, peak kilobytes and, for an open, the first query's seconds.
ChildResult RunMeasuringProcess(char* program, char* const* arguments, char* const* environment) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    pid_t child = 0;
    const bool started = posix_spawn(&child, program, &actions, nullptr, arguments, environment) == 0;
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

// One measurement of the open in a fresh process of this program.
ChildResult RunInChild(const char* work, int songs) {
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
    return RunMeasuringProcess(program, arguments, environment.data());
}

// One read of the yardstick, the program built beside this one.
ChildResult RunAnchor(int songs) {
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "corvane-library-open-anchor")
            .string();
    std::string database = SqlitePath(songs);
    char* arguments[] = {program.data(), database.data(), nullptr};
    return RunMeasuringProcess(program.data(), arguments, environ);
}

void ReportChild(benchmark::State& state, const char* work) {
    const int songs = static_cast<int>(state.range(0));
    EnsureLibraryBuilt(songs);
    ChildResult last;
    for (auto _ : state) {
        last = std::string_view(work) == "sqlite" ? RunAnchor(songs) : RunInChild(work, songs);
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

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int songs : {10000, 100000})
        bench->Arg(songs);
    if (std::getenv("CORVANE_LIBRARY_BENCH_MILLION") != nullptr)
        bench->Arg(1000000);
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
