// Opening a library of 10,000, 30,000 and 100,000 songs (a folder for every
// ten files, an artist for every twenty songs, two albums each) built through
// the catalogue operations, each open in a fresh child process so that its
// time and peak memory (VmHWM) are those of a cold start. The same rows read
// from an SQLite file (one key/value table per store) are the yardstick; a
// third child opens the library and asks one view query, which builds the
// artist-songs index.
//
// The measuring child runs from main, after every static object of the
// program is built: the library's store names are such objects.

#include "BenchLibrary.h"
#include "core/TextEngine.h"
#include "library/CvnLocalManager.h"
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

namespace {

std::string BenchWorkPath(int songs) {
    return platform::WorkPath() + "LibraryOpenBench/" + std::to_string(songs) + "/";
}
std::string SqlitePath(int songs) {
    return BenchWorkPath(songs) + "library.sqlite";
}

// Every row of every store file, in one key/value table per store.
void BuildSqliteCopy(const std::string& workPath, int songs) {
    sqlite3* db = nullptr;
    sqlite3_open(SqlitePath(songs).c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& item : std::filesystem::directory_iterator(workPath + "Librarys")) {
        TTextEngine store;
        if (!store.LoadFromFile(item.path().string(), 5))
            continue;
        const std::string table = item.path().stem().string();
        sqlite3_exec(db, ("CREATE TABLE " + table + " (key TEXT PRIMARY KEY, value BLOB)").c_str(), nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, ("INSERT INTO " + table + " VALUES (?, ?)").c_str(), -1, &insert, nullptr);
        std::string key;
        std::string value;
        for (int i = 0; i < store.GetCount(); ++i) {
            store.GetKey(i, key);
            store.GetValue(i, value);
            sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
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
    BuildBenchLibrary(work, songs);
    BuildSqliteCopy(work, songs);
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
double OpenLibraryOnce(int songs, bool query);
double ReadSqliteRowsOnce(int songs);

// In a measuring child the work runs and the process ends with it, reporting
// its time and peak memory on standard output. False in the parent.
bool RunAsChild() {
    const char* work = std::getenv(ChildVariable);
    const char* size = std::getenv(SizeVariable);
    if (!work || !size)
        return false;
    const int songs = std::atoi(size);
    const double seconds = std::string_view(work) == "sqlite"
                               ? ReadSqliteRowsOnce(songs)
                               : OpenLibraryOnce(songs, std::string_view(work) == "query");
    std::printf("%.9f %ld\n", seconds, PeakResidentKilobytes());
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
        std::sscanf(output.c_str(), "%lf %ld", &result.Seconds, &result.PeakKB);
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
}

double OpenLibraryOnce(int songs, bool query) {
    const auto start = Clock::now();
    TCvnLocalManager library;
    library.SetWorkPath(BenchWorkPath(songs));
    library.OpenLibrary();
    benchmark::DoNotOptimize(library.GetSongCount());
    if (query) {
        std::vector<int32_t> songIds;
        library.GetSongIdsOfFile(1, songIds);
        benchmark::DoNotOptimize(songIds.data());
    }
    return SecondsSince(start);
}

// Reads every table whole into memory, as the library holds its stores.
double ReadSqliteRowsOnce(int songs) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(SqlitePath(songs).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table'",
        [](void* names, int, char** columns, char**) {
            static_cast<std::vector<std::string>*>(names)->push_back(columns[0]);
            return 0;
        },
        &tables, nullptr);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::string& table : tables) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, ("SELECT key, value FROM " + table).c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto column = [&](int i) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                return std::string(bytes ? bytes : "",
                                   static_cast<size_t>(sqlite3_column_bytes(statement, i)));
            };
            rows.emplace_back(column(0), column(1));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows.size());
    return SecondsSince(start);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int songs : {10000, 30000, 100000})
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
