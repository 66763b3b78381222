// The yardstick of LibraryOpen_bench, a small program of its own so that its
// peak memory is its own: reads every song's path, title, artist, album and
// four ids from an SQLite file into plain structs and prints the seconds it
// took and its peak resident memory in kilobytes (VmHWM), and fails when
// there were none.
// Usage: corvane-library-open-anchor <sqlite file>

#include "PeakMemory.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Song {
    int32_t SongId = 0;
    int32_t FileId = 0;
    int32_t ArtistId = 0;
    int32_t AlbumId = 0;
    std::string Path;
    std::string Title;
    std::string Artist;
    std::string Album;
};

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {bytes != nullptr ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

std::vector<Song> ReadSongs(sqlite3* db) {
    std::vector<Song> songs;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Songs", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        songs.reserve(static_cast<size_t>(sqlite3_column_int(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT SongId, FileId, ArtistId, AlbumId, Path, Title, Artist, Album FROM Songs",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        songs.push_back({sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                         sqlite3_column_int(statement, 2), sqlite3_column_int(statement, 3),
                         Text(statement, 4), Text(statement, 5), Text(statement, 6), Text(statement, 7)});
    }
    sqlite3_finalize(statement);
    return songs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    const std::vector<Song> songs = ReadSongs(db);
    sqlite3_close(db);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.9f %ld\n", seconds, PeakResidentKilobytes());
    return songs.empty() ? 1 : 0;
}
