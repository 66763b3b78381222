// Clicks on the songs manager over libraries of 10,000 and of 100,000 songs
// shaped like a collector's (RealLibrary.h: one artist holds a tenth of the
// songs, 1,000 albums at 100,000), each timed up to the repaint that shows
// its result. These run on the offscreen platform, where a paint costs less
// than on a display; the on-screen figures come from bench/main-window-speed.
//
// RenameArtist: the great collection's artist renamed (and back on the next
// round) as the Rename command does it: the library edit, the tree and the
// browser and the browser's repaint; the library's save, which waits for
// the repaint, runs between rounds, and SaveAfterRename times apart what of
// it the window waits for: the packing (the library's writer puts it on
// disk on its own thread, and waits for that between rounds, untimed).
// LetterClick: letter-bar clicks in the folders and the artists view, one
// letter of the bar per round, up to the shown menu.
// AddAllToNowPlaying: Add All to Now Playing on the great collection's
// artist into an empty Now Playing, up to its repaint.

#include "SongsManagerJukebox.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/LibraryRecords.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using bench_jukebox::Jukebox;
using bench_jukebox::Shared;

const std::string Collection = "The Great Collection";
constexpr int LettersOnTheBar = 26;
constexpr qint64 DeferredWorkMs = 300;

Jukebox& ShownJukebox(const benchmark::State& state, TCvnCatalogShowType view) {
    Jukebox& jukebox = Shared(static_cast<int>(state.range(0)));
    TCvnSongsManager& manager = jukebox.Manager();
    manager.DetachTreeNodes();
    manager.SetShowType(view);
    manager.RefreshMediaBrowser();
    jukebox.Browser().show();
    // Until the window system's first events are handled the browser has
    // nowhere to paint, and repaint() returns at once.
    QCoreApplication::processEvents();
    return jukebox;
}

// Runs what a click left for later (the rename's save) as the event loop
// does before the next click.
void RunDeferredWork() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < DeferredWorkMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TCvnUltraTreeShowArtist* ArtistNamed(TCvnSongsManager& manager, const std::string& name) {
    for (TCvnUltraTreeShowArtist* artist = manager.MediaBrowser()->TopArtist(); artist != nullptr;
         artist = artist->Next()) {
        if (artist->ArtistName() == name)
            return artist;
    }
    return nullptr;
}

void BM_RenameArtist(benchmark::State& state) {
    Jukebox& jukebox = ShownJukebox(state, TCvnCatalogShowType::mstMyArtists);
    TCvnSongsManager& manager = jukebox.Manager();
    const std::array<std::string, 2> names = {Collection, Collection + " Renamed"};
    size_t named = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunDeferredWork();
        TCvnUltraTreeShowArtist* artist = ArtistNamed(manager, names[named]);
        named = 1 - named;
        state.ResumeTiming();
        manager.RenameArtist(artist, names[named]);
        jukebox.Browser().repaint();
    }
    if (named != 0)
        manager.RenameArtist(ArtistNamed(manager, names[named]), names[0]);
    RunDeferredWork();
}
BENCHMARK(BM_RenameArtist)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The library's save that follows a rename, apart: each round renames the
// artist in the library alone (untimed), then saves as the window does.
void BM_SaveAfterRename(benchmark::State& state) {
    Jukebox& jukebox = Shared(static_cast<int>(state.range(0)));
    TCvnLocalManager& library = *jukebox.Center().Lib()->LocalMan();
    const int32_t artistId = library.FindArtistId(Collection);
    const std::array<std::string, 2> names = {Collection, Collection + " Renamed"};
    size_t named = 0;
    for (auto _ : state) {
        state.PauseTiming();
        named = 1 - named;
        library.RenameArtist(artistId, names[named]);
        state.ResumeTiming();
        library.SaveLibraryAside();
        state.PauseTiming();
        library.SaveLibrary();
        state.ResumeTiming();
    }
    if (named != 0)
        library.RenameArtist(artistId, names[0]);
}
BENCHMARK(BM_SaveAfterRename)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LetterClick(benchmark::State& state, TCvnCatalogShowType view) {
    Jukebox& jukebox = ShownJukebox(state, view);
    TCvnSongsManager& manager = jukebox.Manager();
    // As the main window sets it: under the bar, at the mouse.
    manager.SetQuickSeekPopupLeft(200);
    manager.SetQuickSeekPopupTop(120);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The click that closes the last menu.
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        QCoreApplication::processEvents();
        const auto letter = static_cast<char>('A' + round++ % LettersOnTheBar);
        state.ResumeTiming();
        manager.QuickSeek(letter);
        QCoreApplication::processEvents();
    }
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}
BENCHMARK_CAPTURE(BM_LetterClick, Folders, TCvnCatalogShowType::mstMyFolders)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LetterClick, Artists, TCvnCatalogShowType::mstMyArtists)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_AddAllToNowPlaying(benchmark::State& state) {
    Jukebox& jukebox = ShownJukebox(state, TCvnCatalogShowType::mstMyArtists);
    TCvnSongsManager& manager = jukebox.Manager();
    TCvnUltraPlaylist& nowPlaying = *manager.UltraPlaylist();
    // The captions come from the library, as the main window wires them.
    TCvnLocalManager& library = *jukebox.Center().Lib()->LocalMan();
    nowPlaying.OnGetSongName = [&library](const TCvnUltraPlaylistItem*, int32_t songId) {
        TCvnSongDetail song;
        return library.GetSongDetail(songId, song) ? song.SongName() : std::string();
    };
    nowPlaying.show();
    QCoreApplication::processEvents();
    const TCvnUltraTreeShowArtist* artist = ArtistNamed(manager, Collection);
    for (auto _ : state) {
        state.PauseTiming();
        manager.ClearNowPlaying();
        state.ResumeTiming();
        manager.AddArtistToNowPlaying(artist);
        manager.RefreshNowPlaying();
        nowPlaying.repaint();
    }
    state.counters["entries"] = static_cast<double>(nowPlaying.Count());
}
BENCHMARK(BM_AddAllToNowPlaying)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
