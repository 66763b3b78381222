// Opening a library of 100,000 songs (10,000 folders, 5,000 artists, 10,000
// albums) built through the catalogue operations, each open in a fresh child
// process so that its time and resident memory are those of a cold start.
// The same rows read from an SQLite file (one key/value table per store) are
// the yardstick.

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

constexpr int FolderCount = 10000;
constexpr int FilesPerFolder = 10;
constexpr int ArtistCount = 5000;
constexpr int AlbumsPerArtist = 2;
constexpr int SongsPerAlbum = 10;

std::string Numbered(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %05d", prefix, n);
    return text;
}

std::string BenchWorkPath() {
    return platform::WorkPath() + "LibraryOpenBench/";
}
std::string SqlitePath() {
    return BenchWorkPath() + "library.sqlite";
}

// Files and songs are added in key order, as a scan of sorted folders does.
void BuildLibrary(const std::string& workPath) {
    TCvnLocalManager library;
    library.SetWorkPath(workPath);
    library.OpenLibrary();
    std::vector<int32_t> fileIds;
    fileIds.reserve(FolderCount * FilesPerFolder);
    for (int folder = 0; folder < FolderCount; ++folder) {
        const std::string path = "/music/" + Numbered("Folder", folder) + "/";
        for (int file = 0; file < FilesPerFolder; ++file)
            fileIds.push_back(library.AddFileByPath(path + Numbered("Track", file) + ".mp3", 180000));
    }
    size_t nextFile = 0;
    for (int artist = 0; artist < ArtistCount; ++artist) {
        TCvnSongData data;
        data.SetArtistName(Numbered("Artist", artist));
        data.SetArtistId(library.AddArtist(data));
        for (int album = 0; album < AlbumsPerArtist; ++album) {
            data.SetAlbumName(Numbered("Album", album));
            data.SetReleaseDate("2001");
            data.SetGenres("Rock");
            data.SetAlbumId(library.AddAlbum(data));
            for (int song = 0; song < SongsPerAlbum; ++song) {
                data.SetSongName(Numbered("Song", song));
                data.SetSongType(TCvnSongType::mafMP3);
                data.SetSongLength(180000);
                library.AddSong(fileIds[nextFile++], data);
            }
        }
    }
    library.CloseLibrary();
}

// Every row of every store file, in one key/value table per store.
void BuildSqliteCopy(const std::string& workPath) {
    sqlite3* db = nullptr;
    sqlite3_open(SqlitePath().c_str(), &db);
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

void EnsureLibraryBuilt() {
    static const bool built = [] {
        std::filesystem::remove_all(BenchWorkPath());
        std::filesystem::create_directories(BenchWorkPath());
        BuildLibrary(BenchWorkPath());
        BuildSqliteCopy(BenchWorkPath());
        return true;
    }();
    (void)built;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

struct ChildResult {
    double Seconds = 0;
    long ResidentKB = 0;
};

// The variable that makes this program a measuring child, and the work it names.
const char* const ChildVariable = "CORVANE_LIBRARY_BENCH_CHILD";
void OpenLibraryOnce();
void ReadSqliteRowsOnce();

// In a measuring child the work runs before main and the process ends with it,
// reporting its time and resident memory on standard output.
const bool RunsAsChild = [] {
    const char* work = std::getenv(ChildVariable);
    if (!work)
        return false;
    const auto start = std::chrono::steady_clock::now();
    std::string_view(work) == "open" ? OpenLibraryOnce() : ReadSqliteRowsOnce();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.9f %ld\n", seconds, ResidentKilobytes());
    std::fflush(stdout);
    _exit(0);
}();

// Runs one measurement in a fresh process of this program.
ChildResult RunInChild(const char* work) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const std::string variable = std::string(ChildVariable) + "=" + work;
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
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
        std::sscanf(output.c_str(), "%lf %ld", &result.Seconds, &result.ResidentKB);
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    return result;
}

void ReportChild(benchmark::State& state, const char* work) {
    EnsureLibraryBuilt();
    ChildResult last;
    for (auto _ : state) {
        last = RunInChild(work);
        state.SetIterationTime(last.Seconds);
    }
    state.counters["resident_MB"] = static_cast<double>(last.ResidentKB) / 1024.0;
}

void OpenLibraryOnce() {
    TCvnLocalManager library;
    library.SetWorkPath(BenchWorkPath());
    library.OpenLibrary();
    benchmark::DoNotOptimize(library.GetSongCount());
}

// Reads every table whole into memory, as the library holds its stores.
void ReadSqliteRowsOnce() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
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
}

void BM_OpenLibrary(benchmark::State& state) {
    ReportChild(state, "open");
}
BENCHMARK(BM_OpenLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteReadSameRows(benchmark::State& state) {
    ReportChild(state, "sqlite");
}
BENCHMARK(BM_SqliteReadSameRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
