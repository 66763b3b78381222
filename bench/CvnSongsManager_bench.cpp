// The songs manager over a library of 100,000 songs (10,000 folders of 10
// files; 5,000 artists with 2 albums of 10 songs): building the folders view
// (catalogue walk, tree nodes and browser nodes, no paint), building the
// artists view, and taking in 1,000 identified songs while the artists view
// is shown. The tree is the program's QTreeWidget.

#include "library/CvnLocalManager.h"
#include "library/CvnMediaCenter.h"
#include "library/CvnMediaLibrarys.h"
#include "library/CvnPlayWithManager.h"
#include "library/CvnSongGetter.h"
#include "library/FakePlayCore.h"
#include "library/FakeWinampTransport.h"
#include "platform/ProgramPaths.h"
#include "ui/CvnSongsManager.h"
#include "ui/CvnUltraTreeShow.h"
#include "ui/QtLibraryTree.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <unistd.h>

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

void EnsureApplication() {
    static std::unique_ptr<QApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "CvnSongsManager_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
}

// The library in memory (never saved), the program's tree and browser, and the manager.
class Jukebox {
public:
    Jukebox()
        : FCenter(std::make_unique<corvane_test::FakePlayCore>()),
          FManager(std::make_unique<TCvnPlayWithManager>(
              std::make_unique<TCvnWinampAPI>(std::make_unique<corvane_test::FakeWinampTransport>(),
                                              "SongsManagerBench" + std::to_string(::getpid())))),
          FTree(&FWidget) {
        const std::string work = platform::WorkPath() + "SongsManagerBench/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        FCenter.SetWorkPath(work);
        FCenter.OpenLib();
        FManager.SetWorkPath(work);
        FManager.SetTreeLib(&FTree);
        FManager.SetMyFoldersNode(FTree.AddRoot("My Folders"));
        FManager.SetMyArtistsNode(FTree.AddRoot("My Artists"));
        FManager.SetPlaylistsNode(FTree.AddRoot("My Playlists"));
        FBrowser.resize(1280, 800);
        FManager.SetMediaBrowser(&FBrowser);
        FManager.SetMediaCenter(&FCenter);
        FManager.StartupLoad();
        Fill();
    }

    TCvnSongsManager& Manager() { return FManager; }
    TCvnMediaCenter& Center() { return FCenter; }

private:
    void Fill() {
        TCvnLocalManager& library = *FCenter.Lib()->LocalMan();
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

    TCvnMediaCenter FCenter;
    TCvnSongsManager FManager;
    QTreeWidget FWidget;
    QtLibraryTree FTree;
    TCvnUltraTreeShow FBrowser;
};

Jukebox& Shared() {
    EnsureApplication();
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
