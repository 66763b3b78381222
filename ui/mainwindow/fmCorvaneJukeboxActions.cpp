// The main window's action list: every command with its caption, hint,
// shortcut and check group, made from one table.

#include "ui/fmCorvaneJukebox.h"

#include "ui/CvnBitmapButton.h"
#include "ui/epMorphButton.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>

#include <map>

namespace {

using TActionField = QAction* TfmCorvaneJukebox::*;

// Check groups: checking one action of a group unchecks the others.
constexpr int PlayModeGroup = 101;
// The four tree view rows (folders, artists, habits, playlists) carry this number, so at most one
// of them is checked at a time. The numbers serve just as keys for sharing a group; a new one must
// differ from the others and from 0, which means no group.
constexpr int ViewGroup = 103;
// Ties the button list and text list actions together, so checking one display mode unchecks the
// other.
constexpr int NowPlayingModeGroup = 110;

// One row describes one action. The rows are filled by position and the trailing fields have
// defaults, so a row may stop early, but to set a late field it must spell out those before it:
// the row for actPLPlayCurr gives nullptr, 0 and true just to reach its own hint.
struct TActionRow {
    // Pointer to the window's member that will hold the action, which lets a single loop fill a
    // different member for each row.
    TActionField Field;
    // Becomes the action's object name, the key that ActionByName compares.
    const char* Name;
    const char* Category;
    const char* Caption;
    // Null means that no shortcut is set on the action.
    const char* Shortcut = nullptr;
    // Zero leaves the action uncheckable and outside any group; any other value makes it
    // checkable.
    int GroupIndex = 0;
    bool Visible = true;
    const char* Hint = nullptr; // the caption without its accelerator when none
};

// Fills the first two fields of a row, Field and Name, from one identifier, so the member and the
// object name can't drift apart. Renaming a member therefore changes the name under which
// ActionByName finds its action, and the compiler won't notice a lookup string that still has the
// old spelling.
#define CVN_ACTION(name) &TfmCorvaneJukebox::name, #name

// Goes into the Visible field, hence false: a row that ends in Hidden gives an action that exists
// but isn't shown.
constexpr bool Hidden = false;

// In the order of the action list; the export actions, Online Update and the
// two Create New actions appear on no menu or button.
const TActionRow ActionTable[] = {
    {CVN_ACTION(ActImportFiles), "Files", "&Import", "Ctrl+Alt+I"},
    {CVN_ACTION(ActClose), "Files", "E&xit to System", "Alt+F4"},
    {CVN_ACTION(actRescanMyComputer), "Files", "Re&scan My Computer", "Ctrl+Alt+R"},
    {CVN_ACTION(actShowItemProperties), "Files", "&Properties", "Alt+Return"},
    {CVN_ACTION(actShowLibrarysInformation), "Files", "Librarys Information"},
    {CVN_ACTION(ActGlobalOptions), "Tools", "&Options"},
    {CVN_ACTION(ActHelpContent), "Help", "&Help Content", "F1"},
    {CVN_ACTION(ActOnlineUpdate), "Help", "&Online Update", nullptr, 0, Hidden},
    {CVN_ACTION(ActProductSupport), "Help", "&Product Support"},
    {CVN_ACTION(ActAbout), "Help", "&About"},
    {CVN_ACTION(actShowTipsOfDay), "Help", "Tips of the Day"},
    {CVN_ACTION(actShowFoldersTree), "View", "&Folders", nullptr, ViewGroup},
    {CVN_ACTION(actShowArtistsTree), "View", "&Artists", nullptr, ViewGroup},
    {CVN_ACTION(actShowMyHabitsTree), "View", "My &Habits", nullptr, ViewGroup},
    {CVN_ACTION(actShowPlaylistsTree), "View", "&Playlists", nullptr, ViewGroup},
    {CVN_ACTION(actShowWindow), "View", "Show / &Hide Window"},
    {CVN_ACTION(actShowPlayPanel), "View", "Show Play Panel"},
    {CVN_ACTION(ActSearchFiles), "Edit", "&Search"},
    {CVN_ACTION(actPlayNow), "Edit", "&Play Now", "Ctrl+Shift+P"},
    {CVN_ACTION(actAddNowToPlaylists), "Edit", "&Add to Now Playing", "Ctrl+Shift+A"},
    {CVN_ACTION(actSaveNowToPlaylists), "Edit", "&Save as New Playlist", "Ctrl+Shift+S"},
    {CVN_ACTION(actExportNowToHtml), "Edit", "&Export to HTML", "Ctrl+Shift+E", 0, Hidden},
    {CVN_ACTION(actDeleteNow), "Edit", "&Delete"},
    {CVN_ACTION(ActExportPlaylistToHtml), "Playlist", "&Export to HTML", "Ctrl+Alt+E", 0, Hidden},
    {CVN_ACTION(actPLClear), "Playlist", "&Clear", "Alt+C"},
    {CVN_ACTION(actPLPrev), "Playlist", "&Prev", "Alt+R"},
    {CVN_ACTION(actPLStop), "Playlist", "&Stop", "Alt+S"},
    {CVN_ACTION(actPLPlay), "Playlist", "&Play", "Alt+P"},
    {CVN_ACTION(actPLPause), "Playlist", "&Pause", "Alt+A"},
    {CVN_ACTION(actPLNext), "Playlist", "&Next", "Alt+N"},
    {CVN_ACTION(actPLPlayWithWinamp), "Playlist", "&Winamp"},
    {CVN_ACTION(actPlayRepeated), "Playlist", "&Repeated", nullptr, PlayModeGroup},
    {CVN_ACTION(actPlayShuffled), "Playlist", "&Shuffled", nullptr, PlayModeGroup},
    {CVN_ACTION(actPLPageDown), "Playlist", "&Next Page"},
    {CVN_ACTION(actPLPageUp), "Playlist", "&Prev Page"},
    {CVN_ACTION(actPLPlayCurr), "Playlist", "&Play", nullptr, 0, true, "Play you selected!"},
    {CVN_ACTION(actPLDel), "Playlist", "&Delete", "Alt+D"},
    {CVN_ACTION(actPLSaveToPlaylists), "Playlist", "&Save as New Playlist", "Ctrl+Alt+S"},
    {CVN_ACTION(actPLShowButtonMode), "Playlist", "&Button List", nullptr, NowPlayingModeGroup},
    {CVN_ACTION(actPLShowTextMode), "Playlist", "&Text List", nullptr, NowPlayingModeGroup},
    {CVN_ACTION(actPLMute), "Playlist", "&Mute"},
    {CVN_ACTION(actShowPlaylistSongProperties), "Playlist", "&Properties"},
    {CVN_ACTION(actAddPlaylistAllSongsToMyFavoriteSongs), "Playlist", "Add All to My Favorites"},
    {CVN_ACTION(actAddPlaylistSelectedSongsToMyFavoriteSongs), "Playlist", "Add to My Favorite"},
    {CVN_ACTION(actExportDirToHTML), "MyFolders", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actDelFile), "MyFolders", "&Delete"},
    {CVN_ACTION(ActPlayFile), "MyFolders", "&Play"},
    {CVN_ACTION(actPlayDir), "MyFolders", "&Play All"},
    {CVN_ACTION(actLocFile), "MyFolders", "&Locate on Disk"},
    {CVN_ACTION(actLocDir), "MyFolders", "&Locate on Disk"},
    {CVN_ACTION(actAddFileToPL), "MyFolders", "&Add to Now Playing"},
    {CVN_ACTION(actAddDirToPL), "MyFolders", "&Add All to Now Playing"},
    {CVN_ACTION(actRenameDir), "MyFolders", "&Edit Description"},
    {CVN_ACTION(actRenameFile), "MyFolders", "&Rename"},
    {CVN_ACTION(actDelDir), "MyFolders", "&Delete"},
    {CVN_ACTION(actShareKazaa), "MyFolders", "&Kazaa"},
    {CVN_ACTION(actRefreshDir), "MyFolders", "&Refresh"},
    {CVN_ACTION(actPlayDirWithWinamp), "MyFolders", "&Winamp"},
    {CVN_ACTION(actPlayFileWithWinamp), "MyFolders", "&Winamp"},
    {CVN_ACTION(actShowFileProperties), "MyFolders", "&Properties"},
    {CVN_ACTION(actSaveSelectedFilesAsNewPlaylists), "MyFolders", "&Save as New Playlist"},
    {CVN_ACTION(actSaveFolderAsNewPlaylists), "MyFolders", "&Save as New Playlist"},
    {CVN_ACTION(actExportSelectedFilesToHtml), "MyFolders", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actPlayAllFolders), "MyFolders", "&Play All"},
    {CVN_ACTION(actAddFilesToMyFavoriteSongs), "MyFolders", "Add to My Favorites"},
    {CVN_ACTION(actPlaySong), "MyArtists", "&Play"},
    {CVN_ACTION(actPlayAlbum), "MyArtists", "&Play All"},
    {CVN_ACTION(actLocSong), "MyArtists", "&Locate on Disk"},
    {CVN_ACTION(actAddAlbumToPL), "MyArtists", "&Add to Now Playing"},
    {CVN_ACTION(actAddSongToPL), "MyArtists", "&Add to Now Playing"},
    {CVN_ACTION(actRenameArtist), "MyArtists", "&Rename"},
    {CVN_ACTION(actPlayArtists), "MyArtists", "&Play All"},
    {CVN_ACTION(actRenameSong), "MyArtists", "&Edit Description"},
    {CVN_ACTION(actRenameAlbum), "MyArtists", "&Edit Description"},
    {CVN_ACTION(actDelSong), "MyArtists", "&Delete"},
    {CVN_ACTION(actDelAlbum), "MyArtists", "&Delete All"},
    {CVN_ACTION(actDelArtist), "MyArtists", "&Delete All"},
    {CVN_ACTION(actChangeAlbumPic), "MyArtists", "&Change Album Art"},
    {CVN_ACTION(actPlaySongWithWinamp), "MyArtists", "&Winamp"},
    {CVN_ACTION(actPlayAlbumWithWinamp), "MyArtists", "&Winamp"},
    {CVN_ACTION(actPlayArtistWithWinamp), "MyArtists", "&Winamp"},
    {CVN_ACTION(actShowSongProperties), "MyArtists", "&Properties"},
    {CVN_ACTION(actExportAlbumToHtml), "MyArtists", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actSaveSelectedSongsAsNewPlaylists), "MyArtists", "&Save as New Playlist"},
    {CVN_ACTION(actSaveAlbumAsNewPlaylists), "MyArtists", "&Save Album as New Playlist"},
    {CVN_ACTION(actSaveArtistAsNewPlaylists), "MyArtists", "&Save as New Playlist"},
    {CVN_ACTION(actAddArtistToPL), "MyArtists", "&Add All to Now Playing"},
    {CVN_ACTION(actExportArtistToHtml), "MyArtists", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportSelectedSongsToHtml), "MyArtists", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actPlayAllArtists), "MyArtists", "&Play All"},
    {CVN_ACTION(actCreateNewArtist), "MyArtists", "&Create New Artist", nullptr, 0, Hidden},
    {CVN_ACTION(actCreateNewAlbum), "MyArtists", "&Create New Album", nullptr, 0, Hidden},
    {CVN_ACTION(actAddSongsToMyFavoriteSongs), "MyArtists", "Add to My Favorites"},
    {CVN_ACTION(actPlayMyHabitsSelectedItems), "MyHabits", "&Play"},
    {CVN_ACTION(actPlaySelPlaylists), "MyHabits", "&Play"},
    {CVN_ACTION(actGotoArtist), "MyHabits", "Goto &Artist Position"},
    {CVN_ACTION(actPlayMyHabitsDir), "MyHabits", "&Play All"},
    {CVN_ACTION(actPlayPlaylists), "MyHabits", "&Play All"},
    {CVN_ACTION(actAddMyHabitsSelectedToPlaylist), "MyHabits", "&Add to Now Playing"},
    {CVN_ACTION(actAddSelectedPlaylistsToPlaylist), "MyHabits", "&Add to Now Playing"},
    {CVN_ACTION(actAddPlaylistsToPlaylist), "MyHabits", "&Add All to Now Playing"},
    {CVN_ACTION(actShowMyHabitsSongProperties), "MyHabits", "&Properties"},
    {CVN_ACTION(actShowPlaylistsSongProperties), "MyHabits", "&Properties"},
    {CVN_ACTION(actAddMyHabitsDirToPlaylist), "MyHabits", "&Add All to Now Playing"},
    {CVN_ACTION(actSaveMyHabitsSelectedAsNewPlaylists), "MyHabits", "&Save as New Playlist"},
    {CVN_ACTION(actSaveMyHabitsDirectoryAsNewPlaylists), "MyHabits", "&Save All as New Playlist"},
    {CVN_ACTION(actExportSelectedMyHabitsSongsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportRecentlyPlayedSongsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportTopHitsSongsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportTopHitsArtistToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportAllTopHitsArtistsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportPlaylistsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actExportSelectedPlaylistsToHtml), "MyHabits", "&Export to HTML", nullptr, 0, Hidden},
    {CVN_ACTION(actDeletePlaylists), "MyHabits", "&Delete All"},
    {CVN_ACTION(actRenamePlaylists), "MyHabits", "&Edit Description"},
    {CVN_ACTION(actDeletePlaylistsSelectedSongs), "MyHabits", "&Delete"},
    {CVN_ACTION(actDeleteMyFavoriteAllSongs), "MyHabits", "&Delete All"},
    {CVN_ACTION(actDeleteMyFavoriteSelectedSongs), "MyHabits", "&Delete"},
};

#undef CVN_ACTION

// Gives the text for both the tooltip and the status tip: the row's own hint when it has one,
// otherwise the caption with its accelerator marks taken out.
QString HintOf(const TActionRow& row) {
    // Captions can't always serve as hints: actPLPlayCurr has the caption "&Play" but explains
    // itself as "Play you selected!".
    if (row.Hint != nullptr)
        return QString::fromUtf8(row.Hint);
    // "E&xit to System" becomes "Exit to System". Every ampersand is removed, so a caption that
    // used "&&" to show a real one would lose it in the hint.
    return QString::fromUtf8(row.Caption).remove(QLatin1Char('&'));
}

} // namespace

// Turns each table row into a QAction, stores it in the member the row names and appends it to
// FActList. ConnectActions and BindButtonsToActions read those members, so this must run before
// them. It should run once: a second call would point the members at a new set while the first set
// stayed in FActList, where ActionByName would find it first.
void TfmCorvaneJukebox::CreateActions() {
    // Needed just while the table is walked, to find the group an earlier row has made. The groups
    // outlive the map because the window is their parent.
    std::map<int, QActionGroup*> groups;
    for (const TActionRow& row : ActionTable) {
        // The window is the parent and deletes the action, so the members and FActList hold plain
        // pointers that must not be deleted on their own.
        auto* action = new QAction(QString::fromUtf8(row.Caption), this);
        action->setObjectName(QString::fromUtf8(row.Name));
        // Kept as a dynamic property, since QAction has no category of its own; it is read back
        // with property("category").
        action->setProperty("category", QString::fromUtf8(row.Category));
        action->setToolTip(HintOf(row));
        action->setStatusTip(HintOf(row));
        // Hidden actions go through the same steps as the rest, so their members are set and
        // ActionByName finds them too. Making one available later takes no more than
        // setVisible(true).
        action->setVisible(row.Visible);
        if (row.Shortcut != nullptr)
            action->setShortcut(QKeySequence(QString::fromUtf8(row.Shortcut)));
        // No action is checked here, so every group starts with nothing selected. In an exclusive
        // group that lasts until the first check, after which the user can switch to another
        // action but not clear the choice.
        if (row.GroupIndex != 0) {
            // Without this the action would have no checked state for the group to manage.
            action->setCheckable(true);
            // A reference to the map's slot, not a copy: indexing creates a null entry for a new
            // number, and the assignment below is stored in the map through it. With 101,
            // actPlayRepeated finds null and makes the group; actPlayShuffled then finds that same
            // group and joins it.
            QActionGroup*& group = groups[row.GroupIndex];
            if (group == nullptr) {
                group = new QActionGroup(this);
                // Repeat and shuffle may both be off.
                group->setExclusionPolicy(row.GroupIndex == PlayModeGroup
                                              ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                              : QActionGroup::ExclusionPolicy::Exclusive);
            }
            group->addAction(action);
        }
        // The dot binds tighter than the arrow-star, so row.Field is read first and then applied
        // to this window.
        this->*row.Field = action;
        // Keeps table order, which is also the order in which the window receives the actions
        // below.
        FActList.push_back(action);
    }
    // Shortcuts work wherever the focus is inside the window.
    addActions(QList<QAction*>(FActList.begin(), FActList.end()));
}

// Searches the list from the front for an exact, case-sensitive object name. The table mixes two
// prefixes, so "ActClose" is found while "actClose" is not.
QAction* TfmCorvaneJukebox::ActionByName(const std::string& name) const {
    for (QAction* action : FActList)
        if (action->objectName().toStdString() == name)
            return action;
    // An unknown name is no error here; the caller has to check for null.
    return nullptr;
}

// Joins actions to the window's methods. The member pointers are copied as the array is built, so
// CreateActions must have filled them by then. Calling this twice would connect everything twice,
// and each trigger would run its handler twice.
void TfmCorvaneJukebox::ConnectActions() {
    // The handlers take no arguments; Qt drops the checked flag that triggered carries.
    const std::pair<QAction*, void (TfmCorvaneJukebox::*)()> handlers[] = {
        {ActClose, &TfmCorvaneJukebox::ExitToSystem},
        {ActAbout, &TfmCorvaneJukebox::ShowAbout},
        {actShowTipsOfDay, &TfmCorvaneJukebox::ShowTipsOfDay},
        {ActHelpContent, &TfmCorvaneJukebox::ShowHelpContent},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    // One action both hides and shows the window, so the direction is chosen at the moment of the
    // trigger from the window's current state.
    connect(actShowWindow, &QAction::triggered, this, [this] {
        // Qt still counts a minimized window as visible. Without the second test, the command
        // would send a minimized window to the tray instead of bringing it back.
        if (isVisible() && !isMinimized())
            HideToTray();
        else
            ShowFromTray();
    });
}

// Ties the buttons to the same actions that carry the captions and shortcuts, so a command behaves
// alike however it is started. Needs the members set by CreateActions. Some actions serve two
// buttons: actPLPlay is behind both btnPLPlay and btnSmallPlay.
void TfmCorvaneJukebox::BindButtonsToActions() {
    const std::pair<TepMorphButton*, QAction*> morphs[] = {
        {btnImportFiles, ActImportFiles}, {btnRescan, actRescanMyComputer},
        {btnSetup, ActGlobalOptions},     {btnHelp, ActHelpContent},
        {btnPlayNow, actPlayNow},         {btnSaveList, actSaveNowToPlaylists},
        {btnPLPlay, actPLPlay},           {btnPLPause, actPLPause},
        {btnPLStop, actPLStop},           {btnPLPrev, actPLPrev},
        {btnPLNext, actPLNext},           {btnSoundSwitch, actPLMute},
    };
    for (const auto& [button, action] : morphs) {
        button->SetAction(action);
        // The tooltip is the hint made from the table, such as "Play" for actPLPlay, so its
        // wording is changed there and not at the button.
        button->setToolTip(action->toolTip());
    }
    // A separate list because these buttons are of another type and are wired through their
    // clicked signal instead of SetAction.
    const std::pair<TCvnBitmapButton*, QAction*> strip[] = {
        {btnPLClear, actPLClear},
        {btnPLPageDown, actPLPageDown},
        {btnPLPageUp, actPLPageUp},
        {btnSmallPrev, actPLPrev},
        {btnSmallPlay, actPLPlay},
        {btnSmallPause, actPLPause},
        {btnSmallStop, actPLStop},
        {btnSmallNext, actPLNext},
        {btnSetPLButtonMode, actPLShowButtonMode},
        {btnSetPLTextMode, actPLShowTextMode},
        {btnShowPlayPanel, actShowPlayPanel},
    };
    for (const auto& [button, action] : strip) {
        // Copies the text as it is now; a later change to the action's tooltip does not reach the
        // button by this route.
        button->setToolTip(action->toolTip());
        // Triggers the action rather than calling a handler, so its checked state and group
        // follow: a click on btnSetPLTextMode checks actPLShowTextMode and unchecks
        // actPLShowButtonMode.
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }
}
