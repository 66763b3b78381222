// Switching the browser between the artists, folders and My Habits views of
// the shared 100,000-song library through the tree, as a click on a root
// does: workers paused, view rebuilt, its item brought into view.

#include "SongsManagerJukebox.h"
#include "ui/songsmanager/CvnViewSwitch.h"

#include <benchmark/benchmark.h>

namespace {

using bench_jukebox::Jukebox;
using bench_jukebox::Shared;

TTreeNode* RootOf(TCvnSongsManager& manager, TCvnCatalogShowType view) {
    switch (view) {
    case TCvnCatalogShowType::mstMyArtists:
        return manager.MyArtistsNode();
    case TCvnCatalogShowType::mstMyFolders:
        return manager.MyFoldersNode();
    default:
        return manager.RecentlyPlayedNode();
    }
}

// Each round shows `from` (not timed), then switches to `to`.
void BM_SwitchView(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to) {
    Jukebox& jukebox = Shared();
    TCvnSongsManager& manager = jukebox.Manager();
    TCvnViewSwitch views(manager);
    views.SetStartupDone(true);
    for (auto _ : state) {
        state.PauseTiming();
        jukebox.Tree().Select(RootOf(manager, from));
        views.TreeLibChange(RootOf(manager, from));
        state.ResumeTiming();
        jukebox.Tree().Select(RootOf(manager, to));
        views.TreeLibChange(RootOf(manager, to));
    }
}
constexpr TCvnCatalogShowType Artists = TCvnCatalogShowType::mstMyArtists;
constexpr TCvnCatalogShowType Folders = TCvnCatalogShowType::mstMyFolders;
constexpr TCvnCatalogShowType MyHabits = TCvnCatalogShowType::mstMyHabits;
BENCHMARK_CAPTURE(BM_SwitchView, ArtistsToFolders, Artists, Folders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchView, FoldersToMyHabits, Folders, MyHabits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchView, MyHabitsToArtists, MyHabits, Artists)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchView, FoldersToArtists, Folders, Artists)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchView, ArtistsToMyHabits, Artists, MyHabits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchView, MyHabitsToFolders, MyHabits, Folders)->Unit(benchmark::kMillisecond);

} // namespace
