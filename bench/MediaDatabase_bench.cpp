// The catalogue's database back end: the time of each add, rename and delete
// on a database of 10,000 and of 100,000 songs (with as many files, a tenth as
// many folders and albums, a twentieth as many artists), and the time to load
// the five id and name store pairs of a 100,000-song catalogue from the
// database and, side by side, from the store files of the same catalogue.

#include "audio/CvnSongData.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/database/CvnMediaDatabase.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/records/LibraryRecords.h"
#include "platform/ProgramPaths.h"

#include "BenchIdentify.h"
#include "BenchNames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int SongsPerFolder = 10;
constexpr int SongsPerAlbum = 10;
constexpr int SongsPerArtist = 20;
constexpr int CatalogueSongs = 100000;
// Deletes take rows away for good: each delete benchmark removes this many.
constexpr int DeleteIterations = 500;

std::string BenchFolder() {
    return platform::WorkPath() + "MediaDatabaseBench/";
}

TCvnSongData SongOf(int song) {
    TCvnSongData data;
    data.SetSongName(NumberedName("Song", song));
    data.SetArtistName(NumberedName("Artist", song / SongsPerArtist));
    data.SetAlbumName(NumberedName("Album", song / SongsPerAlbum));
    data.SetArtistId(song / SongsPerArtist + 1);
    data.SetAlbumId(song / SongsPerAlbum + 1);
    data.SetReleaseDate("2001-05-04");
    data.SetGenres("Rock");
    data.SetSongType(TCvnSongType::mafMP3);
    data.SetSongLength(180000);
    return data;
}

TCvnSongFileDetail FileOf(int song) {
    TCvnSongFileDetail file;
    file.SetDirId(song / SongsPerFolder + 1);
    file.SetFileName(NumberedName("Track", song) + ".mp3");
    file.SetSongType(TCvnSongType::mafMP3);
    file.SetSongLength(180000);
    return file;
}

// A database file of rows songs, filled through the back end's own adds once per size.
TCvnMediaDatabase& DatabaseOf(int rows) {
    static std::map<int, std::unique_ptr<TCvnMediaDatabase>> databases;
    auto& db = databases[rows];
    if (db)
        return *db;
    const std::string path = BenchFolder() + "rows" + std::to_string(rows) + ".sqlite";
    std::filesystem::create_directories(BenchFolder());
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    db = std::make_unique<TCvnMediaDatabase>();
    db->SetFileName(path);
    db->Open();
    for (int song = 0; song < rows; ++song) {
        const TCvnSongData data = SongOf(song);
        if (song % 1000 == 0)
            db->Commit();
        if (song % SongsPerFolder == 0)
            db->AddFolder("/music/" + NumberedName("Folder", song / SongsPerFolder) + "/",
                          NumberedName("Folder", song));
        if (song % SongsPerArtist == 0)
            db->AddArtist(data);
        if (song % SongsPerAlbum == 0)
            db->AddAlbum(data);
        db->AddSong(db->AddFile(FileOf(song)), data);
    }
    db->Commit();
    return *db;
}

using Operation = std::function<void(TCvnMediaDatabase& db, int rows, int step)>;

// Spreads the touched rows over the whole table, never the same one twice in a row.
int Spread(int rows, int step) {
    return static_cast<int>((static_cast<int64_t>(step) * 7919) % rows) + 1;
}

// Each operation is followed by its save point, as an edit in the window is.
void RunOperation(benchmark::State& state, const Operation& operation) {
    const int rows = static_cast<int>(state.range(0));
    TCvnMediaDatabase& db = DatabaseOf(rows);
    int step = 0;
    for (auto _ : state) {
        operation(db, rows, step++);
        db.Commit();
    }
}

void RegisterOperations() {
    const std::pair<const char*, Operation> renamesAndAdds[] = {
        {"AddFolder",
         [](TCvnMediaDatabase& db, int rows, int step) {
             db.AddFolder("/new/" + NumberedName("Folder", rows + step) + "/", "new");
         }},
        {"AddFile", [](TCvnMediaDatabase& db, int rows, int step) { db.AddFile(FileOf(rows + step)); }},
        {"AddArtist", [](TCvnMediaDatabase& db, int rows, int step) { db.AddArtist(SongOf(rows + step)); }},
        {"AddAlbum", [](TCvnMediaDatabase& db, int rows, int step) { db.AddAlbum(SongOf(rows + step)); }},
        {"AddSong",
         [](TCvnMediaDatabase& db, int rows, int step) { db.AddSong(rows + step + 1, SongOf(rows + step)); }},
        {"RenameDirTitle",
         [](TCvnMediaDatabase& db, int rows, int step) {
             db.RenameDirTitle(Spread(rows / SongsPerFolder, step), NumberedName("Title", step));
         }},
        {"RenameFile",
         [](TCvnMediaDatabase& db, int rows, int step) {
             db.RenameFile(Spread(rows, step), "/music/x/" + NumberedName("Renamed", step) + ".mp3");
         }},
        {"RenameArtist",
         [](TCvnMediaDatabase& db, int rows, int step) {
             db.RenameArtist(Spread(rows / SongsPerArtist, step), NumberedName("Renamed", step));
         }},
        {"RenameAlbum",
         [](TCvnMediaDatabase& db, int rows, int step) {
             db.RenameAlbum(Spread(rows / SongsPerAlbum, step), NumberedName("Renamed", step));
         }},
        {"RenameSong", [](TCvnMediaDatabase& db, int rows,
                          int step) { db.RenameSong(Spread(rows, step), NumberedName("Renamed", step)); }},
        {"UpdateAlbum",
         [](TCvnMediaDatabase& db, int rows, int step) {
             TCvnAlbumDetail album;
             album.SetAlbumName(NumberedName("Album", step));
             album.SetGenres("Jazz");
             db.UpdateAlbum(Spread(rows / SongsPerAlbum, step), album);
         }},
    };
    const std::pair<const char*, Operation> deletes[] = {
        {"DeleteSong", [](TCvnMediaDatabase& db, int rows, int step) { db.DeleteSong(Spread(rows, step)); }},
        {"DeleteFile", [](TCvnMediaDatabase& db, int rows, int step) { db.DeleteFile(Spread(rows, step)); }},
        {"DeleteAlbum", [](TCvnMediaDatabase& db, int rows,
                           int step) { db.DeleteAlbum(Spread(rows / SongsPerAlbum, step)); }},
        {"DeleteArtist", [](TCvnMediaDatabase& db, int rows,
                            int step) { db.DeleteArtist(Spread(rows / SongsPerArtist, step)); }},
        {"DeleteFolder", [](TCvnMediaDatabase& db, int rows,
                            int step) { db.DeleteFolder(Spread(rows / SongsPerFolder, step)); }},
    };
    for (const auto& [name, operation] : renamesAndAdds) {
        benchmark::RegisterBenchmark(name,
                                     [operation](benchmark::State& state) { RunOperation(state, operation); })
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [name, operation] : deletes) {
        benchmark::RegisterBenchmark(name,
                                     [operation](benchmark::State& state) { RunOperation(state, operation); })
            ->Arg(10000)
            ->Arg(100000)
            ->Iterations(DeleteIterations)
            ->Unit(benchmark::kMicrosecond);
    }
}

// One catalogue of CatalogueSongs songs built through the catalogue itself,
// with and without the database, in two work paths.
std::string CatalogueWork(bool useDatabase) {
    return BenchFolder() + (useDatabase ? "catalogue-db/" : "catalogue-files/");
}

// Adds song as a scan and the tag pass do: its file, then its artist, album and song.
void WriteSong(TCvnLocalManager& library, int song) {
    const TCvnSongFileDetail file = FileOf(song);
    const int32_t fileId = library.AddFileByPath(
        "/music/" + NumberedName("Folder", song / SongsPerFolder) + "/" + file.FileName(), file.SongLength());
    IdentifySong(library, SongOf(song), fileId);
}

void BuildCatalogue(bool useDatabase) {
    std::filesystem::remove_all(CatalogueWork(useDatabase));
    TCvnMediaLibrarys libs;
    libs.SetWorkPath(CatalogueWork(useDatabase));
    libs.SetLocalUseDatabase(useDatabase);
    libs.Open();
    TCvnLocalManager& library = *libs.LocalMan();
    library.OpenLibrary();
    for (int song = 0; song < CatalogueSongs; ++song)
        WriteSong(library, song);
    library.CloseLibrary();
    libs.Close();
}

// Writing songs through the catalogue, with and without the database: 10,000
// songs in batches of 1,000, each batch saved as the tag pass saves it. The
// time per song is the time of a batch over its songs, both wall and CPU.
void WriteSongs(benchmark::State& state) {
    const bool useDatabase = state.range(0) != 0;
    constexpr int Songs = 10000;
    constexpr int Batch = 1000;
    const std::string work = BenchFolder() + (useDatabase ? "write-db/" : "write-files/");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(work);
        auto libs = std::make_unique<TCvnMediaLibrarys>();
        libs->SetWorkPath(work);
        libs->SetLocalUseDatabase(useDatabase);
        libs->Open();
        TCvnLocalManager& library = *libs->LocalMan();
        library.OpenLibrary();
        state.ResumeTiming();
        for (int song = 0; song < Songs; ++song) {
            WriteSong(library, song);
            if ((song + 1) % Batch == 0)
                library.SaveLibrary();
        }
        state.PauseTiming();
        libs->Close();
        libs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Songs);
    state.SetLabel(useDatabase ? "database" : "store files");
}
BENCHMARK(WriteSongs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void LoadCaches(benchmark::State& state) {
    const bool useDatabase = state.range(0) != 0;
    static const bool built = [] {
        BuildCatalogue(false);
        BuildCatalogue(true);
        return true;
    }();
    (void)built;
    for (auto _ : state) {
        TCvnMediaLibrarys libs;
        libs.SetWorkPath(CatalogueWork(useDatabase));
        libs.SetLocalUseDatabase(useDatabase);
        libs.Open();
        TCvnLocalManager& library = *libs.LocalMan();
        const auto start = std::chrono::steady_clock::now();
        library.OpenDirCaches();
        library.OpenFileCaches();
        library.OpenArtistCaches();
        library.OpenAlbumCaches();
        library.OpenSongCaches();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (library.GetArtistCount() != CatalogueSongs / SongsPerArtist)
            state.SkipWithError("the catalogue did not load whole");
        libs.Close();
    }
    state.SetLabel(useDatabase ? "database" : "store files");
}
BENCHMARK(LoadCaches)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const bool Registered = [] {
    RegisterOperations();
    return true;
}();

} // namespace
