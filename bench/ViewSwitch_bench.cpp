// Switching the browser between the artists, folders and My Habits views of
// a library of 10,000 and of 100,000 songs through the tree, as a click on a
// root does: workers paused, view shown, its item brought into view, and the
// browser painted. "Switch" rounds go back and forth between views already
// seen; "FirstSwitch" rounds change the library beforehand (untimed), so the
// view is built afresh as on its first showing; "FirstSwitchAfterStart"
// rounds change it first, so that `from` is built afresh, then build the
// folders view aside as the view loader does after the start (untimed): they
// cost what the first Folders click after the start does.
// "FirstSwitchAfterEdit" rounds rename the first artist or folder of `from`
// through the songs manager, as the user does (untimed), before the switch.
//
// Offscreen only: these call the switch code on Qt's offscreen platform,
// where the browser paints into memory and no window system takes part, so
// they time the program's own share of a switch and are no figure of what a
// user waits for on a display. The on-screen figures, from a real key press
// to the browser's repaint, come from bench/main-window-speed.

#include "SongsManagerJukebox.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "ui/songsmanager/CvnViewSwitch.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>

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

// The click on the root, up to the browser's repaint.
void ClickRoot(Jukebox& jukebox, TCvnViewSwitch& views, TCvnCatalogShowType view) {
    TTreeNode* root = RootOf(jukebox.Manager(), view);
    jukebox.Tree().Select(root);
    views.TreeLibChange(root);
    jukebox.Browser().repaint();
}

// What each round does before the timed switch.
enum class Before { Nothing, ChangeLibrary, ChangeLibraryAndBuildAside, RenameInView };

// The name with " (renamed)" added, or taken off again.
std::string Toggled(const std::string& name) {
    static const std::string suffix = " (renamed)";
    return name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name + suffix;
}

// Renames the first artist or folder of the view shown, in place.
void RenameFirstNode(Jukebox& jukebox) {
    TCvnSongsManager& manager = jukebox.Manager();
    if (TCvnUltraTreeShowArtist* artist = jukebox.Browser().TopArtist())
        manager.RenameArtist(artist, Toggled(artist->ArtistName()));
    else if (TCvnUltraTreeShowDirectory* dir = jukebox.Browser().TopDir())
        manager.RenameDirectory(dir, Toggled(dir->Title().Caption()));
}

// Each round shows `from` (not timed), then switches to `to`.
void SwitchView(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to, Before before) {
    Jukebox& jukebox = Shared(static_cast<int>(state.range(0)));
    jukebox.Browser().show();
    // Until the window system's first events are handled the browser has
    // nowhere to paint, and repaint() returns at once.
    QCoreApplication::processEvents();
    TCvnViewSwitch views(jukebox.Manager());
    views.SetStartupDone(true);
    // Both views seen once, as after the start.
    ClickRoot(jukebox, views, to);
    ClickRoot(jukebox, views, from);
    for (auto _ : state) {
        state.PauseTiming();
        if (before == Before::ChangeLibraryAndBuildAside)
            jukebox.TouchLibrary();
        ClickRoot(jukebox, views, from);
        if (before == Before::ChangeLibrary)
            jukebox.TouchLibrary();
        if (before == Before::RenameInView)
            RenameFirstNode(jukebox);
        if (before == Before::ChangeLibraryAndBuildAside) {
            jukebox.Manager().KeptViews().BeginFoldersViewAside();
            while (jukebox.Manager().KeptViews().ContinueFoldersViewAside()) {
            }
        }
        state.ResumeTiming();
        ClickRoot(jukebox, views, to);
    }
}
void BM_Switch(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to) {
    SwitchView(state, from, to, Before::Nothing);
}
void BM_FirstSwitch(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to) {
    SwitchView(state, from, to, Before::ChangeLibrary);
}
void BM_FirstSwitchAfterEdit(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to) {
    SwitchView(state, from, to, Before::RenameInView);
}
void BM_FirstSwitchAfterStart(benchmark::State& state, TCvnCatalogShowType from, TCvnCatalogShowType to) {
    SwitchView(state, from, to, Before::ChangeLibraryAndBuildAside);
}

constexpr TCvnCatalogShowType Artists = TCvnCatalogShowType::mstMyArtists;
constexpr TCvnCatalogShowType Folders = TCvnCatalogShowType::mstMyFolders;
constexpr TCvnCatalogShowType MyHabits = TCvnCatalogShowType::mstMyHabits;
#define VIEW_SWITCH(kind, name, from, to)                                                                    \
    BENCHMARK_CAPTURE(kind, name, from, to)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
VIEW_SWITCH(BM_Switch, ArtistsToFolders, Artists, Folders);
VIEW_SWITCH(BM_Switch, FoldersToArtists, Folders, Artists);
VIEW_SWITCH(BM_Switch, FoldersToMyHabits, Folders, MyHabits);
VIEW_SWITCH(BM_Switch, MyHabitsToArtists, MyHabits, Artists);
VIEW_SWITCH(BM_Switch, ArtistsToMyHabits, Artists, MyHabits);
VIEW_SWITCH(BM_Switch, MyHabitsToFolders, MyHabits, Folders);
VIEW_SWITCH(BM_FirstSwitch, ArtistsToFolders, Artists, Folders);
VIEW_SWITCH(BM_FirstSwitch, FoldersToArtists, Folders, Artists);
VIEW_SWITCH(BM_FirstSwitchAfterStart, ArtistsToFolders, Artists, Folders);
VIEW_SWITCH(BM_FirstSwitchAfterEdit, ArtistsToFolders, Artists, Folders);
VIEW_SWITCH(BM_FirstSwitchAfterEdit, FoldersToArtists, Folders, Artists);

} // namespace
