// The songs manager over a library of 100,000 songs (10,000 folders of 10
// files; 5,000 artists with 2 albums of 10 songs): building the folders view
// (catalogue walk, tree nodes and browser nodes, no paint), building the
// artists view, and taking in 1,000 identified songs while the artists view
// is shown. The tree is the program's QTreeWidget.

#include "SongsManagerRig.h"
#include "library/CvnSongGetter.h"
#include "platform/ProgramPaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FolderCount = 10000;
constexpr int FilesPerFolder = 10;
constexpr int ArtistCount = 5000;
constexpr int AlbumsPerArtist = 2;
constexpr int SongsPerAlbum = 10;
constexpr int IdentifiedBatch = 1000;

std::string Numbered(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %05d", prefix, n);
    return text;
}

// The library in memory (never saved), the program's tree and browser, and the manager.
class Jukebox {
public:
    Jukebox() : FRig(FreshWork(), "SongsManagerBench") { Fill(); }

    TCvnSongsManager& Manager() { return FRig.Manager(); }
    TCvnMediaCenter& Center() { return FRig.Center(); }

private:
    static std::string FreshWork() {
        const std::string work = platform::WorkPath() + "SongsManagerBench/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        return work;
    }

    void Fill() {
        TCvnLocalManager& library = FRig.Library();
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
                // Albums next to each other differ in year, as in a real collection.
                data.SetReleaseDate(std::to_string(1950 + (artist * AlbumsPerArtist + album) % 70));
                data.SetAlbumId(library.AddAlbum(data));
                for (int song = 0; song < SongsPerAlbum; ++song) {
                    data.SetSongName(Numbered("Song", song));
                    data.SetSongType(TCvnSongType::mafMP3);
                    data.SetSongLength(180000);
                    library.AddSong(fileIds[nextFile++], data);
                }
            }
        }
    }

    SongsManagerRig FRig;
};

Jukebox& Shared() {
    EnsureOffscreenApplication();
    static Jukebox jukebox;
    return jukebox;
}

void Show(TCvnSongsManager& manager, TCvnCatalogShowType type) {
    manager.DetachTreeNodes();
    manager.SetShowType(type);
    manager.RefreshMediaBrowser();
}

void BM_BuildFoldersView(benchmark::State& state) {
    TCvnSongsManager& manager = Shared().Manager();
    for (auto _ : state) {
        state.PauseTiming();
        Show(manager, TCvnCatalogShowType::mstMyArtists);
        state.ResumeTiming();
        Show(manager, TCvnCatalogShowType::mstMyFolders);
    }
}
BENCHMARK(BM_BuildFoldersView)->Unit(benchmark::kMillisecond);

void BM_BuildArtistsView(benchmark::State& state) {
    TCvnSongsManager& manager = Shared().Manager();
    for (auto _ : state) {
        state.PauseTiming();
        Show(manager, TCvnCatalogShowType::mstMyFolders);
        state.ResumeTiming();
        Show(manager, TCvnCatalogShowType::mstMyArtists);
    }
}
BENCHMARK(BM_BuildArtistsView)->Unit(benchmark::kMillisecond);

// Each round takes 1,000 songs by new artists, identified into the library
// beforehand, into the shown artists view: tree nodes, browser artists,
// albums and songs.
void BM_InsertIdentifiedSongs(benchmark::State& state) {
    Jukebox& jukebox = Shared();
    TCvnSongsManager& manager = jukebox.Manager();
    Show(manager, TCvnCatalogShowType::mstMyArtists);
    TCvnSongGetter getter;
    getter.SetMediaCenter(&jukebox.Center());
    std::vector<TCvnSongData> identified(IdentifiedBatch);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < IdentifiedBatch; ++i) {
            getter.Data() = TCvnSongData();
            getter.Data().SetArtistName(Numbered("New Artist", round * IdentifiedBatch + i));
            getter.Data().SetAlbumName("First Album");
            getter.Data().SetSongName("First Song");
            manager.ApplyPickedTags(1 + i, getter);
            identified[static_cast<size_t>(i)] = getter.Data();
        }
        state.ResumeTiming();
        for (int i = 0; i < IdentifiedBatch; ++i) {
            getter.Data() = identified[static_cast<size_t>(i)];
            manager.AddPickedSongToArtistsView(1 + i, getter);
        }
    }
}
BENCHMARK(BM_InsertIdentifiedSongs)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
