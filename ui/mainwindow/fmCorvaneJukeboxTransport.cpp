// The main window's Playlist (transport), View, Files, Tools and Help actions.

#include "audio/CvnFormats.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/CvnBitmapButton.h"
#include "ui/mainwindow/CvnLibraryActions.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/nowplaying/CvnPlayPanel.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/QtLibraryTree.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"
#include "ui/dialogs/fmLibrarysInformation.h"

#include <QAction>

namespace {

using ShowType = TCvnCatalogShowType;

} // namespace

// Wires the Playlist menu. The actions fall into three groups: plain transport commands go to the
// play panel, favourites and Winamp go to the songs manager, and edits of the list go through
// methods of this window.
void TfmCorvaneJukebox::ConnectTransportActions() {
    // The play panel exists once the media center does; before that the transport does nothing.
    const auto onPanel = [this](QAction* action, void (TCvnPlayPanel::*command)()) {
        // The panel pointer is read on each trigger and not when the action is connected, so a
        // connection made before the panel exists starts to work as soon as it does. Only the
        // member function pointer is captured by value.
        connect(action, &QAction::triggered, this, [this, command] {
            if (FPlayPanel)
                (FPlayPanel.get()->*command)();
        });
    };
    onPanel(actPLPlay, &TCvnPlayPanel::Play);
    onPanel(actPLPause, &TCvnPlayPanel::Pause);
    onPanel(actPLStop, &TCvnPlayPanel::Stop);
    onPanel(actPLPrev, &TCvnPlayPanel::Previous);
    onPanel(actPLNext, &TCvnPlayPanel::Next);
    onPanel(actPLMute, &TCvnPlayPanel::Mute);
    // triggered carries the check mark as it stands after the click, which is the state
    // PlayRepeated expects. QAction::setChecked does not emit triggered, so the marks the panel
    // sets in ShowPlayModes do not come back through here.
    connect(actPlayRepeated, &QAction::triggered, this, [this](bool checked) {
        if (FPlayPanel)
            FPlayPanel->PlayRepeated(checked);
    });
    connect(actPlayShuffled, &QAction::triggered, this, [this](bool checked) {
        if (FPlayPanel)
            FPlayPanel->PlayShuffled(checked);
    });
    connect(actPLClear, &QAction::triggered, this, &TfmCorvaneJukebox::PlaylistClear);
    connect(actPLPlayWithWinamp, &QAction::triggered, this, [this] {
        // The player type has to be set before the list is handed over on the next statement.
        // Without a play-with manager only this step is left out.
        if (FSongsManager->PlayWithManager() != nullptr)
            FSongsManager->PlayWithManager()->SetPlayWithType(TCvnPlayWithType::pwtWinamp);
        FSongsManager->PlayNowPlayingWithWinamp();
    });
    connect(actAddPlaylistSelectedSongsToMyFavoriteSongs, &QAction::triggered, this, [this] {
        // Adding one song needs a selected entry; the action for all songs below has no such
        // condition.
        if (MyUltraPlaylist->SelectedItem() == nullptr)
            return;
        FSongsManager->AddNowPlayingItemToFavorites(MyUltraPlaylist->SelectedItem());
        // Refreshed after the add, so that a favourites view on screen can pick up the new song.
        FSongsManager->RefreshFavoritesIfHabits();
    });
    connect(actAddPlaylistAllSongsToMyFavoriteSongs, &QAction::triggered, this, [this] {
        FSongsManager->AddNowPlayingToFavorites();
        FSongsManager->RefreshFavoritesIfHabits();
    });
    connect(actPLDel, &QAction::triggered, this, &TfmCorvaneJukebox::PlaylistDelete);
    connect(actPLPlayCurr, &QAction::triggered, this, &TfmCorvaneJukebox::PlaylistPlayCurrent);
    connect(actPLPageUp, &QAction::triggered, this, [this] { MyUltraPlaylist->PageUp(); });
    connect(actPLPageDown, &QAction::triggered, this, [this] { MyUltraPlaylist->PageDown(); });
    // Both mode actions share one method; true stands for the button list and false for the text
    // list.
    connect(actPLShowButtonMode, &QAction::triggered, this, [this] { PlaylistShowMode(true); });
    connect(actPLShowTextMode, &QAction::triggered, this, [this] { PlaylistShowMode(false); });
    connect(actShowPlaylistSongProperties, &QAction::triggered, this,
            &TfmCorvaneJukebox::ShowPlaylistSongProperties);
}

void TfmCorvaneJukebox::ConnectViewActions() {
    // The node members are read through this at trigger time, so the tree may be built or rebuilt
    // after the actions are connected. The flag is false for playlists alone: there the root
    // counts as a view of its own.
    connect(actShowArtistsTree, &QAction::triggered, this, [this] { ShowTreeRoot(MyArtistsNode, true); });
    connect(actShowFoldersTree, &QAction::triggered, this, [this] { ShowTreeRoot(MyFoldersNode, true); });
    connect(actShowPlaylistsTree, &QAction::triggered, this, [this] { ShowTreeRoot(PlaylistsNode, false); });
    connect(actShowMyHabitsTree, &QAction::triggered, this, &TfmCorvaneJukebox::ShowMyHabitsTree);
    connect(actShowPlayPanel, &QAction::triggered, this, &TfmCorvaneJukebox::ShowPlayPanel);
    connect(ActImportFiles, &QAction::triggered, this, &TfmCorvaneJukebox::ImportFiles);
    connect(actRescanMyComputer, &QAction::triggered, this, &TfmCorvaneJukebox::RescanMyComputer);
    connect(actShowItemProperties, &QAction::triggered, this, &TfmCorvaneJukebox::ShowItemProperties);
    connect(actShowLibrarysInformation, &QAction::triggered, this,
            &TfmCorvaneJukebox::ShowLibrarysInformation);
    connect(ActProductSupport, &QAction::triggered, this, &TfmCorvaneJukebox::OpenProductSupport);
}

// --- Now Playing ------------------------------------------------------------------

void TfmCorvaneJukebox::PlaylistClear() {
    // Without a panel nothing is cleared either. The order matters: playback stops while the list
    // still holds its entries, then both copies are emptied, then the display follows.
    if (!FPlayPanel)
        return;
    FPlayPanel->Stop();
    FSongsManager->ClearNowPlaying();
    RefreshNowPlaying();
}

// The selected entry leaves Now Playing. A press of either button selects
// the entry under the pointer, so after a right click it is that entry, and
// after a popup closed without a choice it is the one clicked since.
void TfmCorvaneJukebox::PlaylistDelete() {
    DeleteNowPlayingEntry(MyUltraPlaylist->SelectedItem());
}

// Takes the entry as a parameter so that callers can remove one other than the selected. Removal
// goes through NowPlaying().Delete, which takes it from the list and the control at the same
// position. Playback is not stopped here, so a song may play on after its entry has gone.
void TfmCorvaneJukebox::DeleteNowPlayingEntry(TCvnUltraPlaylistItem* entry) {
    if (entry == nullptr)
        return;
    FSongsManager->NowPlaying().Delete(entry);
    RefreshNowPlaying();
}

void TfmCorvaneJukebox::PlaylistPlayCurrent() {
    // With no target entry the command becomes the plain Play action, which starts the first entry
    // when no file is loaded or resumes a paused one.
    if (FNowPlayingTarget == nullptr || !FMediaCenter) {
        actPLPlay->trigger();
        return;
    }
    // Stop, position, play: the index is changed only once the old song has been stopped, and
    // PlayCurrent then starts from the new index.
    FMediaCenter->Stop();
    // IndexOf turns the entry's number into a list position, so the entry with Id 3 gives index 2.
    FNowPlaying->SetCurrIndex(FSongsManager->NowPlaying().IndexOf(FNowPlayingTarget));
    FMediaCenter->PlayCurrent();
}

void TfmCorvaneJukebox::PlaylistShowMode(bool buttonList) {
    const TCvnUltraPlaylistShowMode mode =
        buttonList ? TCvnUltraPlaylistShowMode::plsmButtonList : TCvnUltraPlaylistShowMode::plsmTextList;
    (buttonList ? actPLShowButtonMode : actPLShowTextMode)->setChecked(true);
    // The check mark above is set before this test on purpose of order: a click on the mode
    // already in force may have changed the mark, and it must be put right even when the list
    // needs no change.
    if (MyUltraPlaylist->ShowMode() == mode)
        return;
    MyUltraPlaylist->SetShowMode(mode);
    // The info panel belongs to the button list and is hidden in text mode.
    pnlPlaylistInfo->setVisible(buttonList);
}

void TfmCorvaneJukebox::ShowPlaylistSongProperties() {
    const TCvnUltraPlaylistItem* entry = MyUltraPlaylist->SelectedItem();
    // An entry whose file id is below 1 has no file to look up, so no properties are shown for it.
    if (entry == nullptr || entry->FileId() < 1 || !FLibraryActions)
        return;
    // The song id is looked up from the file instead of being read from the entry, since an entry
    // played as a file carries song id 0.
    ShowTrackProperties(entry->FileId(), FLibraryActions->FindSongIdOfFile(entry->FileId()));
}

// --- View ---------------------------------------------------------------------------

// The node selected last (the current one).
TTreeNode* TfmCorvaneJukebox::SelectedTreeNode() const {
    const int count = FLibTree->SelectedCount();
    // The selection is indexed from 0, so with three nodes selected the answer is number 2. An
    // empty selection gives null, which callers must expect.
    return count > 0 ? FLibTree->Selected(count - 1) : nullptr;
}

// Unless a node of root's view is selected already: root opens and its first
// child is selected, or root itself when it has none.
void TfmCorvaneJukebox::ShowTreeRoot(TTreeNode* root, bool expandFirstChild) {
    // Despite its name, expandFirstChild never expands a child. It decides whether a selected root
    // counts as being in view: with true (artists, folders) a selected root still moves on to its
    // first child, with false (playlists) it stays selected.
    if (root == nullptr)
        return;
    TTreeNode* selected = SelectedTreeNode();
    // Only direct children of root count. From a node two levels below it the selection goes back
    // to the first child.
    const bool inView = selected != nullptr &&
                        (FLibTree->Parent(selected) == root || (!expandFirstChild && selected == root));
    if (inView)
        return;
    TTreeNode* first = FLibTree->Child(root, 0);
    if (first != nullptr) {
        // Root is opened first so that the child is already showing when it becomes selected.
        FLibTree->Expand(root);
        FLibTree->Select(first);
    } else {
        FLibTree->Select(root);
    }
}

// Differs from ShowTreeRoot in its target: the favourite songs node is named outright and not
// found as the first child. A selection on the habits root or directly below it is left alone.
void TfmCorvaneJukebox::ShowMyHabitsTree() {
    TTreeNode* selected = SelectedTreeNode();
    if (selected != nullptr && (selected == MyHabitsNode || FLibTree->Parent(selected) == MyHabitsNode))
        return;
    FLibTree->Expand(MyHabitsNode);
    FLibTree->Select(MyFavoriteSongsNode);
}

void TfmCorvaneJukebox::ShowPlayPanel() {
    // Flips the visibility the songs manager reports; no second flag is kept here that could drift
    // from it.
    if (FSongsManager)
        FSongsManager->SetPlayPanelVisibled(!FSongsManager->PlayPanelVisibled());
}

// --- Files, tools, help ---------------------------------------------------------------

void TfmCorvaneJukebox::ImportFiles() {
    if (!FSongsManager)
        return;
    const std::vector<std::string> paths =
        FPrompts->OpenFiles({"Import Audio Files", QtOpenDialogFilter(TCvnFormats::Filter()), true});
    // No chosen path means no import, and the worker is left untouched.
    if (paths.empty())
        return;
    // Created after the dialog has returned, so the busy cursor covers the import and not the time
    // spent choosing files.
    const BusyCursor busy;
    FSongsManager->ImportFiles(paths);
    // A worker that had ended is replaced by a new one, which reports like the old.
    if (!FSongsManager->PickThread()->OnProgress())
        HookPickProgress();
}

void TfmCorvaneJukebox::RescanMyComputer() {
    if (!FSongsManager)
        return;
    // The worker is restarted before its progress is hooked below. Hooked earlier, the callback
    // would sit on the worker being replaced. ImportFiles tests for a missing callback first,
    // while here the hook is always set again.
    FSongsManager->RestartPickThread();
    FSongsManager->RestartScan();
    // The new worker reports its progress like the old one.
    HookPickProgress();
}

// Sends the command on to the properties action that fits the kind of node selected, so each view
// keeps its own dialog logic in one place.
void TfmCorvaneJukebox::ShowItemProperties() {
    TTreeNode* selected = SelectedTreeNode();
    switch (ShowTypeOfNode(selected)) {
    case ShowType::mstMyFolders:
        actShowFileProperties->trigger();
        break;
    case ShowType::mstMyArtists:
        actShowSongProperties->trigger();
        break;
    // The three habit lists share one properties action.
    case ShowType::mstMyFavoriteSongs:
    case ShowType::mstRecentlyPlayed:
    case ShowType::mstTopHitsSongs:
        actShowMyHabitsSongProperties->trigger();
        break;
    case ShowType::mstPlaylists:
        actShowPlaylistsSongProperties->trigger();
        break;
    // Nodes of other kinds have no properties, and the command does nothing.
    default:
        break;
    }
}

void TfmCorvaneJukebox::ShowLibrarysInformation() {
    if (FLocalMan == nullptr)
        return;
    // The dialog lives on the stack and takes its five counts before Execute, so the numbers are
    // those read as it opens. It is destroyed when this method returns.
    TfmLibrarysInformation information(this);
    information.SetArtistCount(FLocalMan->GetArtistCount());
    information.SetAlbumCount(FLocalMan->GetAlbumCount());
    information.SetTrackCount(FLocalMan->GetSongCount());
    information.SetDirectoryCount(FLocalMan->GetDirCount());
    information.SetFileCount(FLocalMan->GetFileCount());
    information.Execute();
}
