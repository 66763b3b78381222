// The main window's handlers of the tree, the browser, the letter bar, the
// Now Playing control, the songs manager and the workers, and the view switch.

#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/records/LibraryRecords.h"
#include "library/scan/UltraScanFrame.h"
#include "core/CvnUtils.h"
#include "platform/LegacyText.h"
#include "platform/UiExecutor.h"
#include "ui/widgets/CvnBitmapButton.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/nowplaying/CvnPlayPanel.h"
#include "ui/widgets/CvnSkinPanel.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/browser/CvnUltraFrameShow.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/songsmanager/CvnViewSwitch.h"
#include "ui/browser/QtLibraryTree.h"
#include "ui/mainwindow/ShortcutOverrideFilter.h"
#include "ui/nowplaying/StatusTexts.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <filesystem>

namespace {

using ShowType = TCvnCatalogShowType;

// The browser's folder types of the My Habits view.
constexpr int kFavoritesFolder = 3;
// The My Habits action button tests for the range from kFavoritesFolder to kTopHitsSongsFolder, so
// the values 3, 4 and 5 must stay together with no other folder type between them.
constexpr int kRecentlyPlayedFolder = 4;
constexpr int kTopHitsSongsFolder = 5;
constexpr int kTopHitsArtistsFolder = 6;
// The answer of MyHabitsFolderType for a null folder, for a missing songs manager and for a folder
// that matches none of the four. It lies outside 3 to 6, so the range test and the named switch
// cases pass it by.
constexpr int kOtherFolder = 9;

// The tooltip repeats the text, so a caption too long for its label can still be read in full by
// hovering.
void SetLabelWithHint(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->setToolTip(QString::fromStdString(text));
}

} // namespace

// The view switch is created in HookSongsManagerEvents; until then there is no view and the answer
// is mstNone.
TCvnCatalogShowType TfmCorvaneJukebox::CurrShowType() const {
    return FViewSwitch ? FViewSwitch->CurrentShowType() : ShowType::mstNone;
}

// Needs the widgets of BuildLayout, since it connects to them directly. The songs manager, the
// catalogue and the play panel may still be missing here: the handlers below test for them when
// they run, not when they are connected.
void TfmCorvaneJukebox::ConnectHandlers() {
    // The menu bar's mnemonics "&Playlist" and "&Action" claim Alt+P and Alt+A too.
    FShortcutFilter = std::make_unique<ShortcutOverrideFilter>(this);
    FShortcutFilter->Claim(actPLPlay);
    FShortcutFilter->Claim(actPLPause);
    ConnectTransportActions();
    ConnectViewActions();

    // Qt passes a null current item when the tree is left without one, so NodeOf and TreeLibChange
    // can both be handed null.
    connect(TreeLib, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeLibChange(QtLibraryTree::NodeOf(current)); });
    // A Qt item view receives its mouse events on the viewport, so the filter has to sit there and
    // not on TreeLib itself; HandlerEventFilter compares the watched object with the same
    // viewport.
    TreeLib->viewport()->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and the branch of
    // HandlerEventFilter that focuses the tree under a moving pointer would not run on plain
    // hovering.
    TreeLib->viewport()->setMouseTracking(true);
    MyUltraPlaylist->installEventFilter(this);
    PanelNodeListView->installEventFilter(this);

    MediaBrowser->OnSetFocus = [this](TCvnUltraTreeShowControl*) {
        if (FSongsManager)
            FSongsManager->SetActiveControl(TCvnSongsManActiveControl::acBrowser);
    };
    MyUltraPlaylist->OnSetFocus = [this](TCvnUltraTreeShowControl*) {
        if (FSongsManager)
            FSongsManager->SetActiveControl(TCvnSongsManActiveControl::acNowPlaying);
    };
    fbQuickSeekBar->OnClick = [this](TCvnUltraFrameShow*, int index) { LetterButtonsClick(index); };
    MyUltraPlaylist->OnOverItem = [this](TCvnUltraPlaylist*, TCvnUltraPlaylistItem* item) {
        UltraPlaylistOverItem(item);
    };
    MyUltraPlaylist->OnChanged = nullptr;
    // The playlist asks for a name by song id. Without a catalogue, or for an id the catalogue
    // cannot resolve, it gets an empty string.
    MyUltraPlaylist->OnGetSongName = [this](const TCvnUltraPlaylistItem*, int32_t songId) {
        TCvnSongDetail song;
        return FLocalMan != nullptr && FLocalMan->GetSongDetail(songId, song) ? song.SongName()
                                                                              : std::string();
    };
    MyUltraPlaylist->OnGetFileName = [this](const TCvnUltraPlaylistItem*, int32_t fileId) {
        TCvnSongFileDetail file;
        if (FLocalMan == nullptr || !FLocalMan->GetFileDetail(fileId, file))
            return std::string();
        // The stem drops the folder and just the last extension, so "Blue.Sky.mp3" becomes
        // "Blue.Sky". The cut is made on the legacy text and the result is converted to UTF-8
        // afterwards.
        return platform::LegacyToUtf8(std::filesystem::path(file.FileName()).stem().string());
    };
    // One file can have several songs in the catalogue; the first id of the list speaks for the
    // file, and 0 means that no song was found.
    MyUltraPlaylist->OnGetFileSongId = [this](const TCvnUltraPlaylistItem*, int32_t fileId) {
        std::vector<int32_t> songIds;
        if (FLocalMan != nullptr)
            FLocalMan->GetSongIdsOfFile(fileId, songIds);
        return songIds.empty() ? 0 : songIds.front();
    };
    // The tabs run the same actions as the menus, so a view is entered along one path.
    // QAction::trigger does nothing while the action is disabled, which holds for the tab as well.
    for (const auto& [button, action] :
         {std::pair{btnGotoArtist, actShowArtistsTree}, std::pair{btnGotoFolder, actShowFoldersTree},
          std::pair{btnGotoMyHabits, actShowMyHabitsTree}, std::pair{btnGotoPlaylists, actShowPlaylistsTree}})
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(btnPlayRepeated, &QAbstractButton::clicked, this, [this] {
        if (FPlayPanel)
            FPlayPanel->PlayRepeatedButtonClick();
    });
    connect(btnPlayShuffled, &QAbstractButton::clicked, this, [this] {
        if (FPlayPanel)
            FPlayPanel->PlayShuffledButtonClick();
    });
}

// Dereferences the songs manager, the play panel, the local manager and the library tree without
// testing them, so the four must exist before this call.
void TfmCorvaneJukebox::HookSongsManagerEvents() {
    FViewSwitch = std::make_unique<TCvnViewSwitch>(*FSongsManager);
    // Turns off the four view menus together. BindBrowserEvents turns on the one that belongs to
    // the entered view, so this has to come before OnViewEntered; the other way round the new view
    // would be left without its menu.
    FViewSwitch->OnViewMenusDisabled = [this] {
        for (QMenu* menu : {mbFolders, mbArtists, mbMyHabits, mbMyPlaylists})
            menu->setEnabled(false);
    };
    FViewSwitch->OnViewEntered = [this](ShowType view) { BindBrowserEvents(view); };
    FViewSwitch->OnViewChecked = [this](ShowType view) {
        switch (view) {
        case ShowType::mstMyFolders:
            actShowFoldersTree->setChecked(true);
            break;
        case ShowType::mstMyArtists:
            actShowArtistsTree->setChecked(true);
            break;
        default:
            actShowMyHabitsTree->setChecked(true);
        }
    };
    // Qt keeps override cursors on a stack, so every report of busy needs exactly one report of
    // not busy. A missing one leaves the wait cursor on, and a surplus one would pop a cursor set
    // by somebody else.
    FViewSwitch->OnBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    FViewSwitch->OnNodeHint = [this](const std::string& hint) { SetLabelWithHint(lblNodeHint, hint); };

    FPlayPanel->OnRecordPlay = [this](int32_t songId, int32_t fileId) {
        FSongsManager->RecordPlayedSong(songId, fileId);
    };
    FSongsManager->OnPlayPanelVisibleChanged = [this](TCvnSongsManager*) { PlayPanelVisibleChanged(); };
    FSongsManager->OnLibrarysChanged = [this](TCvnSongsManager*) { LibrarysChanged(); };
    FSongsManager->OnDeletePlayedSong = [this](TCvnSongsManager*, TCvnUltraPlaylistItem* item) {
        DeletePlayedSong(item);
    };
    // The scanner reports from its walking thread: the text is made there, shown here.
    FLocalMan->Scan().OnPath = [this](void*, const std::string& folder) {
        platform::Ui().Post(FLife.Guard([this, text = ScanPromptText(folder)] {
            PanelScanPrompt->setText(QString::fromStdString(text));
        }));
    };
    HookPickProgress();
    // The first callback decides whether a caption may be edited, the second receives the node
    // with its new text once the edit is done.
    FLibTree->SetCaptionEditing(
        [this](TTreeNode* node) { return TreeLibEditing(node); },
        [this](TTreeNode* node, const std::string& text) { TreeLibEdited(node, text); });
}

// Only the folders under My Folders and the artists under My Artists are renamed in place.
bool TfmCorvaneJukebox::TreeLibEditing(const TTreeNode* node) const {
    // A top-level node has no parent. The null test keeps it from matching a heading node that is
    // itself still null, which would make the top level renamable.
    const TTreeNode* parent = FLibTree->Parent(node);
    return parent != nullptr && (parent == MyFoldersNode || parent == MyArtistsNode);
}

// The edited node is the selected one, so the browser's selection is what it shows.
void TfmCorvaneJukebox::TreeLibEdited(TTreeNode* node, const std::string& text) {
    // The node serves just to tell which heading it belongs to; the object renamed is the
    // browser's selected folder or artist. With nothing selected there, no rename is asked for,
    // but the tree is still repainted.
    const TTreeNode* parent = FLibTree->Parent(node);
    if (parent == MyFoldersNode && MediaBrowser->SelDir() != nullptr)
        FSongsManager->RenameDirectory(MediaBrowser->SelDir(), text);
    else if (parent == MyArtistsNode && MediaBrowser->SelArtist() != nullptr)
        FSongsManager->RenameArtist(MediaBrowser->SelArtist(), text);
    TreeLib->update();
}

// Without a view switch the type is mstNone, for which TreeLibMouseDown opens no menu.
TCvnCatalogShowType TfmCorvaneJukebox::ShowTypeOfNode(const TTreeNode* node) const {
    return FViewSwitch ? FViewSwitch->ShowTypeOfNode(node) : ShowType::mstNone;
}

// Runs on each change of the current tree item. Changes that arrive before the view switch exists,
// for example while the tree is first filled, are dropped.
void TfmCorvaneJukebox::TreeLibChange(TTreeNode* node) {
    if (FViewSwitch)
        FViewSwitch->TreeLibChange(node);
}

void TfmCorvaneJukebox::SwitchShowType(TTreeNode* node) {
    if (FViewSwitch)
        FViewSwitch->SwitchShowType(node);
}

// --- Browser events of each view ------------------------------------------------

void TfmCorvaneJukebox::BindBrowserEvents(TCvnCatalogShowType view) {
    // Called through OnViewEntered. A case checks the view's action and tab, assigns the browser
    // events it names and then enables the view's menu. Events that a case does not name are not
    // cleared here.
    TCvnUltraTreeShow& browser = *MediaBrowser;
    // The handlers below outlive this call, so they hold popupIf and followInTree by copy.
    // Capturing these locals by reference would leave the handlers with dangling references as
    // soon as the method returns.
    const auto popupIf = [this](QMenu* menu, bool when) {
        if (when)
            PopupAtBrowserPoint(menu);
    };
    // The program follows the browser in the tree without switching views.
    const auto followInTree = [this](TTreeNode* node) {
        // An object without a tree node leaves the tree's selection where it was.
        if (node == nullptr)
            return;
        // The hold lasts as long as this named object, so it covers the Select below. An unnamed
        // temporary would end at its own semicolon, and the selection would then act like a user's
        // click in the tree.
        const FlagScope quiet = FSongsManager->HoldGotoShow();
        FLibTree->Select(node);
    };
    switch (view) {
    case ShowType::mstMyFolders:
        actShowFoldersTree->setChecked(true);
        // setChecked does not emit clicked, so marking the tab does not trigger the action that
        // ConnectHandlers tied to it.
        btnGotoFolder->setChecked(true);
        browser.OnNodeSelected = [this, followInTree](TCvnUltraTreeShow*, TCvnUltraTreeShowObject*) {
            // SelDir can be null when the event arrives, and there is then no folder to look up in
            // the tree.
            if (MediaBrowser->SelDir() != nullptr)
                followInTree(FSongsManager->TreeNodeOf(MediaBrowser->SelDir()));
        };
        browser.OnDirActBtnClick = [this](TCvnUltraTreeShow*) { PopupAtBrowserPoint(pmenuDirectorys); };
        browser.OnAfterSel = nullptr;
        browser.OnRightClick = [this](TCvnUltraTreeShow*) { FileRightClick(); };
        browser.OnDblClick = [this](TCvnUltraTreeShow*) { ActPlayFile->trigger(); };
        browser.OnDirTitleRightClick = [this, popupIf](TCvnUltraTreeShow*) {
            popupIf(pmenuDirectorys, MediaBrowser->SelDir() != nullptr);
        };
        mbFolders->setEnabled(true);
        break;
    case ShowType::mstMyArtists:
        actShowArtistsTree->setChecked(true);
        btnGotoArtist->setChecked(true);
        browser.OnAfterSel = nullptr;
        browser.OnRightClick = [this](TCvnUltraTreeShow*) { SongRightClick(); };
        browser.OnAbmActBtnClick = [this](TCvnUltraTreeShow*) { PopupAtBrowserPoint(pmenuAlbums); };
        browser.OnDblClick = [this](TCvnUltraTreeShow*) { ArtistsDblClick(); };
        // The tree lists artists and not songs, so a selected song is followed by way of its
        // artist.
        browser.OnSongSel = [this, followInTree](TCvnUltraTreeShow*, TCvnUltraTreeShowSong*) {
            if (MediaBrowser->SelArtist() != nullptr)
                followInTree(FSongsManager->TreeNodeOf(MediaBrowser->SelArtist()));
        };
        browser.OnArtistTitleRightClick = [this, popupIf](TCvnUltraTreeShow*) {
            popupIf(pmenuArtists, MediaBrowser->SelArtist() != nullptr);
        };
        browser.OnAlbumTitleRightClick = [this, popupIf](TCvnUltraTreeShow*) {
            popupIf(pmenuAlbums, MediaBrowser->SelAlbum() != nullptr);
        };
        browser.OnAlbumCoverRightClick = [this](TCvnUltraTreeShow*) { PopupAtBrowserPoint(pmenuAlbumArt); };
        mbArtists->setEnabled(true);
        break;
    case ShowType::mstMyHabits:
        actShowMyHabitsTree->setChecked(true);
        btnGotoMyHabits->setChecked(true);
        browser.OnRightClick = [this](TCvnUltraTreeShow*) { MyHabitsRightClick(); };
        browser.OnDblClick = [this](TCvnUltraTreeShow*) { MyHabitsDblClick(); };
        browser.OnDirActBtnClick = [this](TCvnUltraTreeShow*) {
            const int type = MyHabitsFolderType(MediaBrowser->SelDir());
            // Recently Played (4) falls within 3 to 5 and gets pmenuActMyHabits, Top Hits Artists
            // (6) gets its own menu, and any other folder (9) gets none.
            if (type >= kFavoritesFolder && type <= kTopHitsSongsFolder)
                PopupAtBrowserPoint(pmenuActMyHabits);
            else if (type == kTopHitsArtistsFolder)
                PopupAtBrowserPoint(pmenuActTopHitsArtists);
        };
        browser.OnNodeSelected = [this, followInTree](TCvnUltraTreeShow*, TCvnUltraTreeShowObject*) {
            TCvnUltraTreeShowDirectory* dir = MediaBrowser->SelDir();
            // The four fixed folders map to node members of the window; any other folder is looked
            // up through the songs manager. A null folder also lands in the default case, hence
            // the test there.
            switch (MyHabitsFolderType(dir)) {
            case kFavoritesFolder:
                followInTree(MyFavoriteSongsNode);
                break;
            case kRecentlyPlayedFolder:
                followInTree(RecentlyPlayedNode);
                break;
            case kTopHitsSongsFolder:
                followInTree(TopHitsSongsNode);
                break;
            case kTopHitsArtistsFolder:
                followInTree(TopHitsArtistsNode);
                break;
            default:
                if (dir != nullptr)
                    followInTree(FSongsManager->TreeNodeOf(dir));
            }
        };
        browser.OnDirTitleRightClick = [this](TCvnUltraTreeShow*) {
            // The favourites have a menu of their own on the title, whereas the action button
            // above gives them the menu shared with Recently Played and Top Hits Songs.
            switch (MyHabitsFolderType(MediaBrowser->SelDir())) {
            case kFavoritesFolder:
                PopupAtBrowserPoint(pmenuActMyFavoriteSongs);
                break;
            case kRecentlyPlayedFolder:
            case kTopHitsSongsFolder:
                PopupAtBrowserPoint(pmenuActMyHabits);
                break;
            case kTopHitsArtistsFolder:
                PopupAtBrowserPoint(pmenuActTopHitsArtists);
                break;
            default:
                break;
            }
        };
        mbMyHabits->setEnabled(true);
        break;
    case ShowType::mstPlaylists:
        actShowPlaylistsTree->setChecked(true);
        btnGotoPlaylists->setChecked(true);
        browser.OnRightClick = [this](TCvnUltraTreeShow*) { PlaylistRightClick(); };
        browser.OnDblClick = [this](TCvnUltraTreeShow*) { PlaylistDblClick(); };
        browser.OnDirActBtnClick = [this, popupIf](TCvnUltraTreeShow*) {
            popupIf(pmenuActPlaylists, MediaBrowser->SelDir() != nullptr);
        };
        browser.OnNodeSelected = [this, followInTree](TCvnUltraTreeShow*, TCvnUltraTreeShowObject*) {
            if (MediaBrowser->SelDir() != nullptr)
                followInTree(FSongsManager->TreeNodeOf(MediaBrowser->SelDir()));
        };
        browser.OnDirTitleRightClick = [this](TCvnUltraTreeShow*) { PopupAtBrowserPoint(pmenuActPlaylists); };
        mbMyPlaylists->setEnabled(true);
        break;
    // A type without a case here, such as mstNone, leaves handlers, checks and menus as they are.
    default:
        break;
    }
}

int TfmCorvaneJukebox::MyHabitsFolderType(const TCvnUltraTreeShowDirectory* dir) const {
    // Null has to be settled first: a null folder would otherwise equal a fixed folder that the
    // songs manager reports as null.
    if (dir == nullptr || FSongsManager == nullptr)
        return kOtherFolder;
    // Folders are told apart by the address of the object and not by name, so a folder of the same
    // name elsewhere is not mistaken for one of these.
    if (dir == FSongsManager->MyFavoriteSongsUSDir())
        return kFavoritesFolder;
    if (dir == FSongsManager->RecentlyPlayedUSDir())
        return kRecentlyPlayedFolder;
    if (dir == FSongsManager->TopHitsSongsUSDir())
        return kTopHitsSongsFolder;
    if (dir == FSongsManager->TopHitsArtistsUSDir())
        return kTopHitsArtistsFolder;
    return kOtherFolder;
}

void TfmCorvaneJukebox::FileRightClick() {
    // The hit test uses the point the browser kept from its last pointer event, since the event
    // passes no position along. A click beside the files changes no selection and opens no menu.
    TCvnUltraTreeShowFile* file = MediaBrowser->FileAtPoint(MediaBrowser->LastPointerContentPoint());
    if (file == nullptr)
        return;
    MediaBrowser->SetSelFile(file);
    RefreshBrowser();
    PopupAtBrowserPoint(pmenuFile);
}

void TfmCorvaneJukebox::SongRightClick() {
    TCvnUltraTreeShowSong* song = MediaBrowser->SongAtPoint(MediaBrowser->LastPointerContentPoint());
    if (song == nullptr)
        return;
    // The song is selected and the browser refreshed before the menu opens, so the selection
    // already matches the click while the menu is up.
    MediaBrowser->SetSelSong(song);
    RefreshBrowser();
    PopupAtBrowserPoint(pmenuSong);
}

// Selects the folder and the file under the last press; false when either is missing.
static bool SelectFolderAndFileAtPoint(TCvnUltraTreeShow& browser) {
    // The point is read once, so folder and file are looked up at the same place.
    const QPoint point = browser.LastPointerContentPoint();
    TCvnUltraTreeShowDirectory* dir = browser.DirAtPoint(point);
    if (dir == nullptr)
        return false;
    // The folder is selected before the file is looked for. A press that hits a folder but no file
    // therefore changes the selected folder even though the answer is false.
    browser.SetSelDir(dir);
    TCvnUltraTreeShowFile* file = browser.FileAtPoint(point);
    if (file == nullptr)
        return false;
    browser.SetSelFile(file);
    return true;
}

void TfmCorvaneJukebox::PlaylistRightClick() {
    if (!SelectFolderAndFileAtPoint(*MediaBrowser))
        return;
    RefreshBrowser();
    PopupAtBrowserPoint(pmenuPlaylistsSelected);
}

void TfmCorvaneJukebox::MyHabitsRightClick() {
    if (!SelectFolderAndFileAtPoint(*MediaBrowser))
        return;
    // From here on the file is selected and drawn so, whatever the folder. The switch just picks
    // the menu, and a folder outside the four fixed ones gets none.
    RefreshBrowser();
    switch (MyHabitsFolderType(MediaBrowser->SelDir())) {
    case kFavoritesFolder:
        PopupAtBrowserPoint(pmenuMyFavoriteSelectedSongs);
        break;
    case kRecentlyPlayedFolder:
    case kTopHitsSongsFolder:
        PopupAtBrowserPoint(pmenuMyHabitsSelected);
        break;
    case kTopHitsArtistsFolder:
        PopupAtBrowserPoint(pmenuTopHitsArtistsSelectedArtists);
        break;
    default:
        break;
    }
}

void TfmCorvaneJukebox::MyHabitsDblClick() {
    const TCvnUltraTreeShowFile* file = MediaBrowser->SelFile();
    if (MediaBrowser->SelDir() == nullptr || file == nullptr)
        return;
    // The entries of Top Hits Artists stand for artists, so a double click goes to the artist and
    // plays nothing.
    if (MyHabitsFolderType(MediaBrowser->SelDir()) == kTopHitsArtistsFolder) {
        actGotoArtist->trigger();
        return;
    }
    // The file pointer was fetched at the top because the selection is emptied here; asking the
    // browser for SelFile after this line would no longer name the file to play.
    MediaBrowser->ClearSelection();
    PlayOnDoubleClick(file);
}

// Unlike MyHabitsDblClick, this keeps the browser's selection while the file is added and played.
void TfmCorvaneJukebox::PlaylistDblClick() {
    if (MediaBrowser->SelDir() != nullptr && MediaBrowser->SelFile() != nullptr)
        PlayOnDoubleClick(MediaBrowser->SelFile());
}

// The file under the double click joins Now Playing and plays at once.
void TfmCorvaneJukebox::PlayOnDoubleClick(const TCvnUltraTreeShowFile* file) {
    MediaBrowser->Resize();
    MediaBrowser->Invalidate();
    // A negative index means the file did not get a place in Now Playing. Nothing is started then,
    // but the list is still refreshed below.
    if (const int32_t index = FSongsManager->AddFileToNowPlaying(file); index >= 0)
        FSongsManager->PlayNowPlayingIndex(index);
    RefreshNowPlaying();
}

void TfmCorvaneJukebox::ArtistsDblClick() {
    // The area under the double click decides, not the one of an earlier press.
    MediaBrowser->SongAtPoint(MediaBrowser->LastPointerContentPoint());
    // The song returned by the call above is dropped on purpose: Area() is read for what that hit
    // test found. A double click outside a cover or a song does nothing.
    switch (MediaBrowser->Area()) {
    case TCvnUltraTreeShowArea::mlaAlbumCover:
        actChangeAlbumPic->trigger();
        break;
    case TCvnUltraTreeShowArea::mlaSong:
        actPlaySong->trigger();
        break;
    default:
        break;
    }
}

void TfmCorvaneJukebox::PopupAtBrowserPoint(QMenu* menu) {
    // mapToGlobal expects widget coordinates, hence LastPointerPoint here, while the hit tests use
    // LastPointerContentPoint. Swapping the two would misplace the menu once the browser is
    // scrolled.
    PopupAt(menu, MediaBrowser->mapToGlobal(MediaBrowser->LastPointerPoint()));
}

void TfmCorvaneJukebox::PopupAt(QMenu* menu, const QPoint& globalPoint) {
    // Not modal: the popup closes itself when an item runs or the user clicks away.
    menu->popup(globalPoint);
}

void TfmCorvaneJukebox::RefreshBrowser() {
    // The layout is brought up to date before the repaint is asked for, so that the painting finds
    // the new positions.
    MediaBrowser->Layout();
    MediaBrowser->Invalidate();
}

void TfmCorvaneJukebox::RefreshNowPlaying() {
    FSongsManager->RefreshNowPlaying();
}

// --- Tree, letter bar, Now Playing --------------------------------------------

void TfmCorvaneJukebox::TreeLibMouseDown(const QPoint& point) {
    // The point is in viewport coordinates, which is what itemAt expects and what the event filter
    // delivers. A click on empty ground ends at the null test, with the selection unchanged.
    QTreeWidgetItem* item = TreeLib->itemAt(point);
    TTreeNode* node = QtLibraryTree::NodeOf(item);
    if (node == nullptr)
        return;
    FLibTree->Select(node);
    FLastClickedNode = node;
    const QPoint global = TreeLib->viewport()->mapToGlobal(point);
    // The headings are dealt with before the switch on the show type, so a heading cannot reach a
    // menu meant for a single folder or artist. The My Habits heading has no menu at all.
    if (node == MyArtistsNode) {
        PopupAt(pmenuAllArtists, global);
        return;
    }
    if (node == MyFoldersNode) {
        PopupAt(pmenuAllDirectorys, global);
        return;
    }
    if (node == MyHabitsNode)
        return;
    switch (ShowTypeOfNode(node)) {
    case ShowType::mstMyFolders:
        PopupAt(pmenuDirectorys, global);
        break;
    case ShowType::mstMyArtists:
        PopupAt(pmenuArtists, global);
        break;
    case ShowType::mstMyFavoriteSongs:
        PopupAt(pmenuActMyFavoriteSongs, global);
        break;
    case ShowType::mstRecentlyPlayed:
    case ShowType::mstTopHitsSongs:
        PopupAt(pmenuActMyHabits, global);
        break;
    case ShowType::mstTopHitsArtists:
        PopupAt(pmenuActTopHitsArtists, global);
        break;
    case ShowType::mstPlaylists:
        // The Playlists heading shares the type of the playlists under it, so it is excluded here
        // by its node.
        if (node != PlaylistsNode)
            PopupAt(pmenuActPlaylists, global);
        break;
    default:
        break;
    }
}

// The quick seek pops its menu at the pointer's X, below the letter bar.
void TfmCorvaneJukebox::LetterButtonsClick(int buttonIndex) {
    if (!FSongsManager)
        return;
    // When the bar knows no pointer position, the point falls back to (0, 0) and the menu lines up
    // with the bar's left edge.
    const QPoint pointer = fbQuickSeekBar->PointerPos().value_or(QPoint());
    FSongsManager->SetQuickSeekPopupLeft(fbQuickSeekBar->mapToGlobal(pointer).x());
    // The Y comes from a point at the bar's full height, so the popup starts at its lower edge
    // however many rows of letters it has.
    FSongsManager->SetQuickSeekPopupTop(fbQuickSeekBar->mapToGlobal(QPoint(0, fbQuickSeekBar->height())).y());
    // Buttons count from 0: index 0 seeks 'A' and index 2 seeks 'C'. The sum is a letter just for
    // 0 to 25, so the bar's buttons have to keep alphabetical order.
    FSongsManager->QuickSeek(static_cast<char>('A' + buttonIndex));
}

// A null item means that the pointer is over no entry, and both labels are emptied. The length
// comes in milliseconds and is shown as a time text.
void TfmCorvaneJukebox::UltraPlaylistOverItem(TCvnUltraPlaylistItem* item) {
    SetLabelWithHint(labelPlaylistSongName, item != nullptr ? item->Caption() : std::string());
    labelPlaylistSongLength->setText(
        QString::fromStdString(item != nullptr ? MillisecondsToTimeText(item->SongLength()) : std::string()));
}

void TfmCorvaneJukebox::PlayHotNowPlayingItem() {
    TCvnUltraPlaylistItem* hot = MyUltraPlaylist->HotItem();
    // A double click beside the entries acts like the Play button.
    if (hot == nullptr) {
        actPLPlay->trigger();
        return;
    }
    // PlayCurrent takes no argument and works from the current index, so the index must be set
    // before it; the old song is stopped before the index moves.
    FMediaCenter->Stop();
    FNowPlaying->SetCurrIndex(FSongsManager->NowPlaying().IndexOf(hot));
    FMediaCenter->PlayCurrent();
}

void TfmCorvaneJukebox::MyPlaylistMouseUp(Qt::MouseButton button, const QPoint& point) {
    if (button != Qt::RightButton)
        return;
    // PopupAt returns at once, before an item of the menu is chosen, so the entry the menu is
    // meant for is kept in a member. It is null when nothing is selected, and the menu opens all
    // the same.
    FNowPlayingTarget = MyUltraPlaylist->SelectedItem();
    PopupAt(pmenuPlaylist, MyUltraPlaylist->mapToGlobal(point));
}

// --- Songs manager and worker events ---------------------------------------------

void TfmCorvaneJukebox::PlayPanelVisibleChanged() {
    // The setting is read from the songs manager and not derived from the widget, so the panel and
    // its toggle follow whoever changed it.
    const bool visible = FSongsManager->PlayPanelVisibled();
    pnlPlayPanel->setVisible(visible);
    // The toggle tells what it will do, whoever changed the setting.
    const QString caption = visible ? QStringLiteral("Hide Play Panel") : QStringLiteral("Show Play Panel");
    actShowPlayPanel->setText(caption);
    actShowPlayPanel->setToolTip(caption);
    btnShowPlayPanel->setToolTip(caption);
    // With the panel visible this loads HidePlayPanel.bmp, matching the caption. A file that is
    // missing or unreadable gives a null image, and the button then keeps the picture it has.
    const QImage glyph(
        QString::fromStdString(FImagePath + (visible ? "HidePlayPanel.bmp" : "ShowPlayPanel.bmp")));
    if (!glyph.isNull()) {
        btnShowPlayPanel->SetUpPicture(glyph);
        btnShowPlayPanel->SetDownPicture(glyph);
    }
}

void TfmCorvaneJukebox::LibrarysChanged() {
    // Notes the change without touching the labels; their texts are written by ShowLibraryCounts.
    FLibraryCounts.Changed();
}

void TfmCorvaneJukebox::ShowLibraryCounts() {
    // Reads both counts from the local manager without testing it, so it must exist whenever this
    // runs.
    statusFileCount->setText(QStringLiteral("Files: %1").arg(FLocalMan->GetFileCount()));
    statusTrackCount->setText(QStringLiteral("Tracks: %1").arg(FLocalMan->GetSongCount()));
}

void TfmCorvaneJukebox::DeletePlayedSong(TCvnUltraPlaylistItem* item) {
    // Playback is stopped before the entry goes, so the list is not changed under a playing song,
    // and Play then starts from what is left.
    actPLStop->trigger();
    DeleteNowPlayingEntry(item);
    actPLPlay->trigger();
}

// The worker may report while the window lets go of the songs manager, which
// stops it first: the handler holds the manager itself, not the window's owner.
void TfmCorvaneJukebox::HookPickProgress() {
    TCvnSongsManager* manager = FSongsManager.get();
    manager->PickThread()->SetOnProgress(
        [this, manager] { PickProgress(manager->PickQueue().PickFiles().size()); });
}

void TfmCorvaneJukebox::ScannerPathChanged(const std::string& folder) {
    // Sets the label directly, so it belongs on the UI thread. The scanner's own callback, which
    // runs on the walking thread, posts its text instead.
    PanelScanPrompt->setText(QString::fromStdString(ScanPromptText(folder)));
}

// Runs on the tag-reading worker: the count is taken there, the pane set here.
void TfmCorvaneJukebox::PickProgress(size_t waiting) {
    // The text is built while the closure is made, still on the worker, and travels inside it.
    // FPickPromptText is written in the posted part and read by ShowPickPrompt, so on the UI
    // thread it needs no lock.
    platform::Ui().Post(FLife.Guard([this, text = PickPromptText(waiting)] {
        FPickPromptText = text;
        FPickPrompt.Changed();
    }));
}

void TfmCorvaneJukebox::ShowPickPrompt() {
    pnlAlbumLeftPrompt->setText(QString::fromStdString(FPickPromptText));
}

// --- Window events ----------------------------------------------------------------

bool TfmCorvaneJukebox::HandlerEventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeLib->viewport()) {
        // Right presses on the tree open the menus; left presses stay with the tree's own
        // handling.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            TreeLibMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseMove && isActiveWindow() && FSongsManager) {
            // The focus follows the pointer onto the tree, but just while this window is active,
            // so that moving over it from another window does not take the focus.
            TreeLib->setFocus();
            FSongsManager->SetActiveControl(TCvnSongsManActiveControl::acTree);
        }
    } else if (watched == MyUltraPlaylist) {
        // Qt sends another release after a double click. It reaches MyPlaylistMouseUp too, which
        // ignores it unless it came from the right button.
        if (event->type() == QEvent::MouseButtonDblClick && FMediaCenter)
            PlayHotNowPlayingItem();
        else if (event->type() == QEvent::MouseButtonRelease)
            MyPlaylistMouseUp(static_cast<QMouseEvent*>(event)->button(),
                              static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == PanelNodeListView && event->type() == QEvent::Resize && FSongsManager) {
        // A new width or height of the panel changes how the browser's content breaks, so it is
        // laid out again with its top folder kept in place.
        FSongsManager->RelayoutKeepTopFolder();
    }
    // False lets the event go on to its widget. The filter just listens, and returning true would
    // take clicks, moves and resizes away from the controls.
    return false;
}

void TfmCorvaneJukebox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // The browser and the playlist may take the focus just while the window is active. Both
        // are used without a null test, so BuildLayout must have run before the window is first
        // activated.
        MediaBrowser->SetCanSetFocus(isActiveWindow());
        MyUltraPlaylist->SetCanSetFocus(isActiveWindow());
    }
    QMainWindow::changeEvent(event);
}
