/*
 * Builds the main window in two stages and moves settings between the options object and the live
 * parts. The constructor makes the widgets, actions and tray; FormCreate then runs
 * InitialiseAfterSplash, which makes the songs manager and media center, wires them to the
 * widgets, applies the settings and starts the view loader last. Steps of the second stage use
 * what earlier ones stored in members, so their order matters. With the debug switch on, an
 * application-wide event filter also logs paints.
 */
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "audio/CvnPlayCore.h"
#include "core/CvnMainSetting.h"
#include "core/CvnNotifyMan.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/DebugLog.h"
#include "platform/ProcessClock.h"
#include "platform/UserNotices.h"
#include "ui/widgets/CvnBitmapButton.h"
#include "ui/mainwindow/CvnLibraryActions.h"
#include "ui/nowplaying/CvnPlayPanel.h"
#include "ui/dialogs/CvnPrompts.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/mainwindow/CvnTrayIcon.h"
#include "ui/browser/CvnUltraFrameShow.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/songsmanager/CvnViewSwitch.h"
#include "ui/browser/QtLibraryTree.h"
#include "ui/mainwindow/ShortcutOverrideFilter.h"
#include "ui/widgets/SkinImage.h"
#include "ui/widgets/epBMPSlider.h"
#include "ui/dialogs/fmAbout.h"
#include "ui/dialogs/fmSongProperties.h"
#include "ui/dialogs/fmSplash.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTreeWidget>

namespace {

constexpr int StartupTimerMs = 1000;
constexpr const char* DebugLogFile = "CorvaneJukebox.log";

// Workers' results wait in the executor's queue until the start-up has wired
// every view they could reach.
class QueueHold {
public:
    QueueHold() { platform::Ui().SetHeld(true); }
    ~QueueHold() { platform::Ui().SetHeld(false); }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
};

// QLabel::clear leaves the tooltip alone, so the old hint would otherwise still pop up over an
// empty label.
void ClearLabel(QLabel* label) {
    label->clear();
    label->setToolTip(QString());
}

} // namespace

// FImagePath is built from the member FProgramFolder because setup.ProgramFolder has been moved
// from by then; this relies on FProgramFolder being declared first. A folder "app/" gives
// "app/Images/".
TfmCorvaneJukebox::TfmCorvaneJukebox(TfmCorvaneJukeboxSetup setup, QWidget* parent)
    : QMainWindow(parent), FProgramFolder(std::move(setup.ProgramFolder)),
      FWorkPath(std::move(setup.WorkPath)), FImagePath(FProgramFolder + "Images/"),
      FArguments(std::move(setup.Arguments)), FMediaCenterFactory(std::move(setup.CreateMediaCenter)),
      FShowSplash(setup.ShowSplash), FStartViewLoader(setup.StartViewLoader),
      FTrayIcon(std::move(setup.TrayIcon)), FPrompts(std::move(setup.Prompts)) {
    if (!FTrayIcon)
        FTrayIcon = std::make_unique<TCvnQtTrayIcon>();
    if (!FPrompts)
        FPrompts = std::make_unique<TCvnQtPrompts>(this);
    // The window hides to the tray: closing the last window shown (the About
    // box opened from the tray, say) must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CreateActions();
    // Has to come before the tree wrapper and the OnRemovingItem hook below, which use TreeLib and
    // MyUltraPlaylist; both pointers start out null.
    BuildLayout();
    CreateMenus();
    BindButtonsToActions();
    ConnectActions();
    FLibTree = std::make_unique<QtLibraryTree>(TreeLib);
    ConnectHandlers();
    // An entry leaving the Now Playing control is freed: the window must not keep it.
    MyUltraPlaylist->OnRemovingItem = [this](TCvnUltraPlaylist*, TCvnUltraPlaylistItem* item) {
        if (item == FNowPlayingTarget)
            FNowPlayingTarget = nullptr;
    };
    SetupTray();
}

TfmCorvaneJukebox::~TfmCorvaneJukebox() {
    platform::Notices().SetListener(nullptr);
    // The timer's callback captures this, so a pending one must not outlive the window. Zero means
    // it has fired or was never started.
    if (FStartupTimer != 0)
        platform::Ui().StopTimer(FStartupTimer);
    if (FWatchingPaints)
        qApp->removeEventFilter(this);
    // The play panel, the view switch and the commands are hooked to what
    // follows; the songs manager holds the views and the media center's
    // library: it goes first, after them and the dialog that uses it.
    FLibraryActions.reset();
    FTrackProperties.reset();
    FPlayPanel.reset();
    FViewSwitch.reset();
    FSongsManager.reset();
    // FLocalMan, FMyHabits and FNowPlaying were obtained through the media center and are not
    // owned here; they must not be used from this point on.
    FMediaCenter.reset();
    FSettings.reset();
}

bool TfmCorvaneJukebox::IsDebugSwitch(const std::vector<std::string>& arguments) {
    // Position and case both count: {"DEBUG", "x"} switches it on, {"x", "DEBUG"} and {"debug"} do
    // not.
    return !arguments.empty() && arguments.front() == "DEBUG";
}

void TfmCorvaneJukebox::FormCreate() {
    FExitFlag = false;
    // Cleared before either path below, since InitialiseAfterSplash sets it to true near its end
    // and a later reset would undo that.
    FStartupDone = false;
    if (!FShowSplash) {
        InitialiseAfterSplash();
        return;
    }
    TfmSplash splash;
    splash.SetCallback([this](TfmSplash*) { InitialiseAfterSplash(); });
    splash.Execute(FImagePath + "Splash.bmp");
}

void TfmCorvaneJukebox::InitialiseAfterSplash() {
    // Lives until the function returns, so the queue opens only after the view loader has been
    // resumed, and also if a step throws.
    const QueueHold hold;
    ListenToNotices();
    FSongsManager = std::make_unique<TCvnSongsManager>();
    FSongsManager->SetTreeLib(FLibTree.get());
    FSongsManager->SetWorkPath(FWorkPath);
    FSongsManager->SetImageWorkPath(FImagePath);
    CreateMediaCenter();
    // Needs the songs manager for HoldGotoShow, and must precede WireSongsManager, which hands the
    // new nodes on.
    CreateTreeRoots();
    SetupMediaControls();
    HookPlaybackEvents();
    WireSongsManager();
    ConnectLibraryActions();
    LoadSkins();
    ApplySettings();
    // Read back after ApplySettings, so the checked action and the info panel match the stored
    // mode. The info panel is shown only when the mode is not the text list.
    const bool textList = MyUltraPlaylist->ShowMode() == TCvnUltraPlaylistShowMode::plsmTextList;
    (textList ? actPLShowTextMode : actPLShowButtonMode)->setChecked(true);
    pnlPlaylistInfo->setVisible(!textList);
    FLastClickedNode = nullptr;
    FPlayPanel->ShowPlayModes();
    actShowArtistsTree->setChecked(true);
    FNowPlayingTarget = nullptr;
    btnPLClear->setText(QString());
    btnPLPageUp->setText(QString());
    btnPLPageDown->setText(QString());
    FStartupTimer = platform::Ui().SingleShot(StartupTimerMs, [this] {
        // Zeroed before the handler runs, so the destructor does not try to stop a timer that has
        // already fired.
        FStartupTimer = 0;
        tmStartupTimer();
    });
    FStartupDone = true;
    FViewSwitch->SetStartupDone(true);
    // Last: the view loader's first stage selects My Artists through the tree handlers hooked above.
    if (FStartViewLoader)
        FSongsManager->ResumeGUILoadThread();
}

// Makes the media center, borrows its managers and loads the settings before the library is
// opened. Load only fills FSettings; the values reach the parts later, in ApplySettings. A factory
// may supply a center without a play core, hence the null check.
void TfmCorvaneJukebox::CreateMediaCenter() {
    FMediaCenter = FMediaCenterFactory ? FMediaCenterFactory() : std::make_unique<TCvnMediaCenter>();
    FMediaCenter->SetWorkPath(FWorkPath);
    if (TCvnPlayCore* core = FMediaCenter->PlayCore())
        core->SetMainForm(this);
    FLocalMan = FMediaCenter->Lib()->LocalMan();
    FMyHabits = FLocalMan->MyHabits();
    FSettings = std::make_unique<TCvnMainSetting>();
    FSettings->SetOptionsFileName(FWorkPath + OptionsFileName);
    FSettings->Load();
    FMediaCenter->OpenLib();
    FNowPlaying = FMediaCenter->Lib()->Playlist();
}

void TfmCorvaneJukebox::CreateTreeRoots() {
    ClearLabel(lblNodeHint);
    // The roots' insertions are no selections of the user's.
    const FlagScope quiet = FSongsManager->HoldGotoShow();
    TreeLib->clear();
    struct Root {
        TTreeNode* TfmCorvaneJukebox::*Field;
        const char* Caption;
        int Image;
        int Selected;
        bool UnderMyHabits;
    };
    const Root roots[] = {
        {&TfmCorvaneJukebox::MyArtistsNode, "My Artists", TCvnSongsManager::ArtistImage,
         TCvnSongsManager::ArtistSelectedImage, false},
        {&TfmCorvaneJukebox::MyFoldersNode, "My Folders", TCvnSongsManager::FolderImage,
         TCvnSongsManager::FolderSelectedImage, false},
        {&TfmCorvaneJukebox::MyHabitsNode, "My Habits", 2, 10, false},
        {&TfmCorvaneJukebox::MyFavoriteSongsNode, "My Favorite Songs", 14, 15, true},
        {&TfmCorvaneJukebox::RecentlyPlayedNode, "Recently Played Songs", 3, 11, true},
        {&TfmCorvaneJukebox::TopHitsSongsNode, "Top Hits Songs", 4, 12, true},
        {&TfmCorvaneJukebox::TopHitsArtistsNode, "Top Hits Artists", 5, 13, true},
        {&TfmCorvaneJukebox::PlaylistsNode, "My Playlists", TCvnSongsManager::PlaylistImage,
         TCvnSongsManager::PlaylistSelectedImage, false},
    };
    for (const Root& root : roots) {
        // Row order matters: a child row reads MyHabitsNode, which an earlier pass of this loop
        // stored. "My Habits" is the third row, so the fourth, "My Favorite Songs", already finds
        // its parent.
        TTreeNode* node = root.UnderMyHabits ? FLibTree->AddChild(MyHabitsNode, root.Caption)
                                             : FLibTree->AddRoot(root.Caption);
        FLibTree->SetImages(node, root.Image, root.Selected);
        this->*root.Field = node;
    }
}

void TfmCorvaneJukebox::SetupMediaControls() {
    // The seek bar's SetWorkPath takes the image folder here, while the browser's takes the real
    // work path and has a separate setter for images.
    fbQuickSeekBar->SetWorkPath(FImagePath);
    MediaBrowser->SetWorkPath(FWorkPath);
    MediaBrowser->SetImageWorkPath(FImagePath);
    MyUltraPlaylist->SetImagePath(FImagePath);
    MyUltraPlaylist->LoadItemImages();
    ui::ReloadSkinImage(MyUltraPlaylist->BackgroundImage(), FImagePath, "NowPlaying.bmp");
}

void TfmCorvaneJukebox::HookPlaybackEvents() {
    // The controls are matched by position. Several neighbours share a type, such as the two
    // sliders tkbarSeekSong and tkbarVolume, so a swapped pair would still compile.
    FPlayPanel = std::make_unique<TCvnPlayPanel>(
        *FMediaCenter,
        TCvnPlayPanelControls{tkbarSeekSong, tkbarVolume, labelPlaySongInfo, labelPlaySongLength,
                              labelPlaySongPosition, MyUltraPlaylist, actPlayRepeated, actPlayShuffled,
                              btnPlayRepeated, btnPlayShuffled});
    FPlayPanel->HookPlaybackEvents();
    for (QLabel* label : {labelPlaylistSongName, labelPlaylistSongLength})
        ClearLabel(label);
}

// Gives the songs manager its debug flag, tree roots, controls and media center before StartupLoad
// uses them. The window's own event handlers are hooked last, after the load and the reset of the
// active control.
void TfmCorvaneJukebox::WireSongsManager() {
    ApplyDebugSwitch();
    TCvnSongsManager& songs = *FSongsManager;
    songs.SetMyFoldersNode(MyFoldersNode);
    songs.SetMyArtistsNode(MyArtistsNode);
    songs.SetMyHabitsNode(MyHabitsNode);
    songs.SetRecentlyPlayedNode(RecentlyPlayedNode);
    songs.SetTopHitsSongsNode(TopHitsSongsNode);
    songs.SetTopHitsArtistsNode(TopHitsArtistsNode);
    songs.SetMyFavoriteSongsNode(MyFavoriteSongsNode);
    songs.SetPlaylistsNode(PlaylistsNode);
    songs.SetMediaBrowser(MediaBrowser);
    songs.SetUltraPlaylist(MyUltraPlaylist);
    songs.SetMediaCenter(FMediaCenter.get());
    FLocalMan->SetDynamicRefreshed(true);
    RegisterLibraryFilesListener();
    songs.StartupLoad();
    songs.SetActiveControl(TCvnSongsManActiveControl::acNone);
    HookSongsManagerEvents();
}

// The scanner announces each batch of new files on its walking thread; the
// songs manager takes a copy of it on the user-interface thread, which puts the
// files in the views and queues them for tag reading.
void TfmCorvaneJukebox::RegisterLibraryFilesListener() {
    TCvnNotifyMan* notify = FLocalMan->NotifyMan();
    if (notify == nullptr)
        return;
    // Runs on the walking thread and captures plain pointers, which keep nothing alive:
    // announcements must have ended before the songs manager or the media center is destroyed.
    notify->Register(this, [songs = FSongsManager.get(), scan = &FLocalMan->Scan()](void*) {
        songs->PostScannedFiles({scan->FirstFile(), scan->CurrPath(), scan->Files()});
    });
}

void TfmCorvaneJukebox::ApplyDebugSwitch() {
    const bool enabled = IsDebugSwitch(FArguments);
    FSongsManager->SetDebugEnabled(enabled);
    if (!enabled)
        return;
    platform::EnableDebugLog(FWorkPath + DebugLogFile);
    // The first paint of the window is timed from the start of the process,
    // and every paint of the browser, so that the wait for a view can be timed.
    qApp->installEventFilter(this);
    // Also records that the filter is installed; the destructor removes it only when this is set.
    FWatchingPaints = true;
    FWatchingFirstPaint = true;
}

// The browser's paint is run here, to log when it has ended.
bool TfmCorvaneJukebox::LogBrowserPaint(QObject* browser, QEvent* paint) {
    // Calling event directly bypasses the event filters, so this does not re-enter eventFilter.
    // Returning true below then stops Qt from delivering the same paint a second time.
    browser->event(paint);
    const bool artists = MediaBrowser->ShowMode() == TCvnUltraTreeShowMode::usmArtist;
    platform::DebugLog(
        "Library browser painted: " + std::to_string(platform::MillisecondsSinceProcessStart()) +
        " ms after process start, " + std::to_string(QDateTime::currentMSecsSinceEpoch()) +
        " ms since the epoch, " + (artists ? "artists" : "folders") + " mode, " +
        std::to_string(MediaBrowser->TotalHeight()) + " pixels high");
    return true;
}

bool TfmCorvaneJukebox::eventFilter(QObject* watched, QEvent* event) {
    if (HandlerEventFilter(watched, event))
        return true;
    // Comparing window() with this leaves out dialogs and other top-level windows, whose paints
    // pass through the application filter too.
    if (FWatchingPaints && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // Logged as the paint arrives, before it is carried out, unlike the browser's paints,
        // which are logged once they have ended.
        if (FWatchingFirstPaint)
            platform::DebugLog("First paint of the main window: " +
                               std::to_string(platform::MillisecondsSinceProcessStart()) +
                               " ms after process start");
        FWatchingFirstPaint = false;
        if (watched == MediaBrowser)
            return LogBrowserPaint(watched, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The counterpart of StoreSettings: a setting that should survive a restart needs a line in both.
// It runs before the view loader is resumed, so a scan started from there finds its stored
// progress in place.
void TfmCorvaneJukebox::ApplySettings() {
    PlayCoreControl& play = *FMediaCenter->PlayControl();
    TCvnPlayKernelSetting& playSet = FSettings->PlaySet();
    play.SetShuffled(playSet.Shuffled());
    play.SetRepeated(playSet.Repeated());
    TCvnLocalSetting& localSet = FSettings->LocalSet();
    FLocalMan->SetMyComputerScanned(localSet.MyComputerScanned());
    FLocalMan->SetQuickSearched(localSet.QuickSearched());
    FLocalMan->SetLastPath(localSet.LastPath());
    FLocalMan->SetSkipLast(localSet.SkipLast());
    FLocalMan->Scan().SetRemoteDiskScanned(localSet.RemoteDiskScanned());
    TCvnPlaylistSetting& playlistSet = FSettings->PlaylistSet();
    MyUltraPlaylist->SetShowMode(playlistSet.ShowMode());
    MyUltraPlaylist->SetSongDisplayType(playlistSet.SongDisplayType());
    FSongsManager->SetPlayPanelVisibled(playlistSet.PlayPanelVisibled());
    TCvnMyHabitsSetting& habitsSet = FSettings->MyHabitsSet();
    FMyHabits->SetMaxRecentlyPlayedSongCount(habitsSet.MaxRecentlyPlayedSongCount());
    FMyHabits->SetMaxTopHitsSongCount(habitsSet.MaxTopHitsSongCount());
    FMyHabits->SetMaxTopHitsArtistCount(habitsSet.MaxTopHitsArtistCount());
}

// Copies the live state into FSettings only; nothing is written to disk here.
void TfmCorvaneJukebox::StoreSettings() {
    const PlayCoreControl& play = *FMediaCenter->PlayControl();
    TCvnPlayKernelSetting& playSet = FSettings->PlaySet();
    playSet.SetShuffled(play.Shuffled());
    playSet.SetRepeated(play.Repeated());
    TCvnLocalSetting& localSet = FSettings->LocalSet();
    // Only what the library on disk holds: a kill must not leave the
    // settings claiming scan results that it lost.
    const TScanProgress scanned = FLocalMan->SavedScanProgress();
    // If the scan has reached folder C but the library was last saved at B, B is stored, and the
    // next start hands B back through ApplySettings, so what lay between is not taken as done.
    localSet.SetMyComputerScanned(scanned.MyComputerScanned);
    localSet.SetQuickSearched(scanned.QuickSearched);
    localSet.SetLastPath(scanned.LastPath);
    localSet.SetSkipLast(scanned.SkipLast);
    // Read from the live scan, unlike the four values above, which come from the saved progress.
    localSet.SetRemoteDiskScanned(FLocalMan->Scan().RemoteDiskScanned());
    TCvnPlaylistSetting& playlistSet = FSettings->PlaylistSet();
    playlistSet.SetShowMode(MyUltraPlaylist->ShowMode());
    playlistSet.SetSongDisplayType(MyUltraPlaylist->SongDisplayType());
    // Asked of the songs manager and not of the widget, because Qt reports a child of a hidden
    // window as not visible, as when the window sits in the tray.
    playlistSet.SetPlayPanelVisibled(FSongsManager->PlayPanelVisibled());
    TCvnMyHabitsSetting& habitsSet = FSettings->MyHabitsSet();
    habitsSet.SetMaxRecentlyPlayedSongCount(FMyHabits->MaxRecentlyPlayedSongCount());
    habitsSet.SetMaxTopHitsSongCount(FMyHabits->MaxTopHitsSongCount());
    habitsSet.SetMaxTopHitsArtistCount(FMyHabits->MaxTopHitsArtistCount());
}
