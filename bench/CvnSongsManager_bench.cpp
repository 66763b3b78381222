// The songs manager over the shared 100,000-song library: building the
// folders view (catalogue walk, tree nodes and browser nodes, no paint),
// building the artists view, and taking in 1,000 identified songs while the
// artists view is shown.

#include "SongsManagerJukebox.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/center/CvnSongGetter.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using bench_jukebox::Jukebox;
using bench_jukebox::Shared;

constexpr int IdentifiedBatch = 1000;

void Show(TCvnSongsManager& manager, TCvnCatalogShowType type) {
    manager.DetachTreeNodes();
    manager.SetShowType(type);
    manager.RefreshMediaBrowser();
}

void BM_BuildFoldersView(benchmark::State& state) {
    Jukebox& jukebox = Shared();
    TCvnSongsManager& manager = jukebox.Manager();
    for (auto _ : state) {
        state.PauseTiming();
        Show(manager, TCvnCatalogShowType::mstMyArtists);
        jukebox.TouchLibrary(); // the view kept from the last round is out of date: built afresh
        state.ResumeTiming();
        Show(manager, TCvnCatalogShowType::mstMyFolders);
    }
}
BENCHMARK(BM_BuildFoldersView)->Unit(benchmark::kMillisecond);

void BM_BuildArtistsView(benchmark::State& state) {
    Jukebox& jukebox = Shared();
    TCvnSongsManager& manager = jukebox.Manager();
    for (auto _ : state) {
        state.PauseTiming();
        Show(manager, TCvnCatalogShowType::mstMyFolders);
        jukebox.TouchLibrary(); // the view kept from the last round is out of date: built afresh
        state.ResumeTiming();
        Show(manager, TCvnCatalogShowType::mstMyArtists);
    }
}
BENCHMARK(BM_BuildArtistsView)->Unit(benchmark::kMillisecond);

// Play All Artists: every song of the artists view into a fresh Now Playing.
void BM_PlayAllArtists(benchmark::State& state) {
    TCvnSongsManager& manager = Shared().Manager();
    Show(manager, TCvnCatalogShowType::mstMyArtists);
    for (auto _ : state) {
        manager.ClearNowPlaying();
        for (const TCvnUltraTreeShowArtist* artist = manager.MediaBrowser()->TopArtist(); artist != nullptr;
             artist = artist->Next())
            manager.AddArtistToNowPlaying(artist);
    }
    state.counters["entries"] = static_cast<double>(manager.MCPlaylist()->Count());
}
BENCHMARK(BM_PlayAllArtists)->Unit(benchmark::kMillisecond)->Iterations(3);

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
            getter.Data().SetArtistName(NumberedName("New Artist", round * IdentifiedBatch + i));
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
