// The main menu and the popup menus of the main window, as data: every item
// invokes one action.

#include "ui/fmCorvaneJukebox.h"
#include "ui/MenuTable.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using Items = std::vector<TMenuItemRow>;

// Makes a row that runs one action: its list of sub-items stays empty and it has no menu to keep.
// An ampersand in the caption marks the next letter as the keyboard mnemonic, so "&Play All"
// answers to P.
TMenuItemRow Item(const char* caption, QAction* action) {
    return {QString::fromUtf8(caption), action, {}, nullptr};
}

// Makes a row that opens a submenu: it has items and a null action. The optional keep is the
// address of a QMenu pointer that belongs to the row. Only the four category submenus of the
// Action menu pass one, with mbArtists, mbFolders, mbMyHabits and mbMyPlaylists; the others leave
// it null.
TMenuItemRow Sub(const char* caption, Items items, QMenu** keep = nullptr) {
    return {QString::fromUtf8(caption), nullptr, std::move(items), keep};
}

const TMenuItemRow Sep = TMenuItemRow::Separator();

} // namespace

// Builds lists of rows first, then turns them into the menu bar and the popups. The rows copy the
// action pointers as they are now, so the actions must exist before this runs. It is meant for one
// call: a second would add every top menu to the bar again and replace the popup fields with new
// menus.
void TfmCorvaneJukebox::CreateMenus() {
    // Serves the Action menu only. The artist, album and song popups further down have lists of
    // their own that differ in places: the song popup has a Properties entry that Tracks here
    // lacks, and the album popup words its save entry differently. A new entry wanted in both
    // places has to be added twice.
    const Items artists = {
        Item("&Play All", actPlayAllArtists),
        Sub("&Artists",
            {Item("&Play All", actPlayArtists), Sub("&Play with", {Item("&Winamp", actPlayArtistWithWinamp)}),
             Item("&Add All to Now Playing", actAddArtistToPL),
             Item("&Save All as New Playlist", actSaveArtistAsNewPlaylists), Sep,
             Item("&Rename", actRenameArtist), Sep, Item("&Delete All", actDelArtist)}),
        Sub("A&lbums",
            {Item("&Play All", actPlayAlbum), Sub("Play With...", {Item("&Winamp", actPlayAlbumWithWinamp)}),
             Item("&Add to Now Playing", actAddAlbumToPL),
             Item("&Save All as New Playlist", actSaveAlbumAsNewPlaylists), Sep,
             Item("&Edit Description", actRenameAlbum), Item("&Change Album Art", actChangeAlbumPic), Sep,
             Item("&Delete All", actDelAlbum)}),
        Sub("&Tracks",
            {Item("&Play", actPlaySong), Sub("Play With", {Item("&Winamp", actPlaySongWithWinamp)}),
             Item("&Add to Now Playing", actAddSongToPL),
             Item("&Save as New Playlist", actSaveSelectedSongsAsNewPlaylists),
             Item("Add to My Favorites", actAddSongsToMyFavoriteSongs), Sep,
             Item("&Edit Description", actRenameSong), Item("&Locate on Disk", actLocSong), Sep,
             Item("&Delete", actDelSong)}),
    };
    // The folder and file counterpart of the artists list, likewise used by the Action menu alone.
    // The popups for folders and files repeat these rows, with small changes in captions such as
    // "Save as New Playlist" against "Save All as New Playlist", so both places need the same edit
    // when an action is added.
    const Items folders = {
        Item("&Play All", actPlayAllFolders),
        Sub("&Folders",
            {Item("&Play All", actPlayDir), Sub("Play With", {Item("&Winamp", actPlayDirWithWinamp)}),
             Sub("&Share with", {Item("&Kazaa", actShareKazaa)}),
             Item("&Add All to Now Playing", actAddDirToPL),
             Item("&Save All as New Playlist", actSaveFolderAsNewPlaylists), Sep,
             Item("&Edit Description", actRenameDir), Item("&Locate on Disk", actLocDir), Sep,
             Item("&Refresh", actRefreshDir), Item("&Delete", actDelDir)}),
        Sub("F&iles", {Item("&Play", ActPlayFile), Sub("Play With", {Item("&Winamp", actPlayFileWithWinamp)}),
                       Item("&Add to Now Playing", actAddFileToPL),
                       Item("&Save as New Playlist", actSaveSelectedFilesAsNewPlaylists),
                       Item("Add to My Favorites", actAddFilesToMyFavoriteSongs), Sep,
                       Item("&Rename", actRenameFile), Item("&Locate on Disk", actLocFile),
                       Item("&Properties", actShowFileProperties), Sep, Item("&Delete", actDelFile)}),
    };
    // Two groups that look alike but act on different things: the rows above the separator use the
    // actions for the selected entries, those below it the actions for the whole folder. The
    // popups show one group at a time, through habitsEntry and habitsFolder.
    const Items myHabits = {
        Item("&Play", actPlayMyHabitsSelectedItems),
        Item("&Add to Now Playing", actAddMyHabitsSelectedToPlaylist),
        Item("&Save as New Playlist", actSaveMyHabitsSelectedAsNewPlaylists),
        Sep,
        Item("&Play All", actPlayMyHabitsDir),
        Item("&Add All to Now Playing", actAddMyHabitsDirToPlaylist),
        Item("&Save All as New Playlist", actSaveMyHabitsDirectoryAsNewPlaylists),
    };
    // "Play All" stands here twice on purpose of scope: the first runs actPlaySelPlaylists for the
    // selected entries, the second actPlayPlaylists. The popup for selected entries calls the
    // first one just "Play". The caption belongs to the row and not to the action, so look at the
    // action when telling two rows apart.
    const Items myPlaylists = {
        Item("&Play All", actPlaySelPlaylists),
        Item("&Add to Now Playing", actAddSelectedPlaylistsToPlaylist),
        Item("&Properties", actShowPlaylistsSongProperties),
        Item("&Delete", actDeletePlaylistsSelectedSongs),
        Sep,
        Item("&Play All", actPlayPlaylists),
        Item("&Add All to Now Playing", actAddPlaylistsToPlaylist),
        Item("&Edit Description", actRenamePlaylists),
        Sep,
        Item("&Delete All", actDeletePlaylists),
    };
    // The transport items shared by the Playlist menu, the Now Playing popup and the tray.
    const Items transport = {
        Item("&Prev", actPLPrev), Item("&Stop", actPLStop), Item("&Pause", actPLPause),
        Item("&Next", actPLNext), Item("&Mute", actPLMute),
    };
    // Builds the Now Playing rows for both the Playlist menu and the popup of the list, which
    // differ only in the two captions passed in. The result has 21 rows, separators included: 2 to
    // start with, 5 from transport and 14 from rest. An entry added here appears in both places.
    // It captures the locals by reference and must not be kept beyond this method.
    const auto nowPlayingItems = [&](const char* saveCaption, const char* showModeCaption) {
        Items items = {Item("&Play", actPLPlay), Sub("Play With", {Item("&Winamp", actPLPlayWithWinamp)})};
        // The rows are copied, so transport stays whole for the second call and for the tray menu.
        items.insert(items.end(), transport.begin(), transport.end());
        const Items rest = {Item("&Prev Page", actPLPageUp),
                            Item("&Next Page", actPLPageDown),
                            Sep,
                            Item("&Repeated", actPlayRepeated),
                            Item("&Shuffled", actPlayShuffled),
                            Sep,
                            Item("Add to My Favorite", actAddPlaylistSelectedSongsToMyFavoriteSongs),
                            Item("Add All to My Favorites", actAddPlaylistAllSongsToMyFavoriteSongs),
                            Item(saveCaption, actPLSaveToPlaylists),
                            Item("&Properties", actShowPlaylistSongProperties),
                            Sub(showModeCaption, {Item("&Text List", actPLShowTextMode),
                                                  Item("&Button List", actPLShowButtonMode)}),
                            Sep,
                            Item("&Delete", actPLDel),
                            Item("&Clear", actPLClear)};
        items.insert(items.end(), rest.begin(), rest.end());
        return items;
    };

    // The rows of the menu bar itself. The loop below reads just the caption and the items of a
    // top row, so an action or a keep pointer given at this level would have no effect; those work
    // only on the rows inside.
    const Items mainMenu = {
        Sub("&File", {Item("Re&scan My Computer", actRescanMyComputer), Item("&Import", ActImportFiles), Sep,
                      Item("Librarys Information", actShowLibrarysInformation),
                      Item("&Properties", actShowItemProperties), Sep, Item("E&xit to System", ActClose)}),
        Sub("&View", {Item("&Artists", actShowArtistsTree), Item("&Folders", actShowFoldersTree),
                      Item("My &Habits", actShowMyHabitsTree), Item("&Playlists", actShowPlaylistsTree), Sep,
                      Item("Show Play Panel", actShowPlayPanel)}),
        Sub("&Action",
            {Sub("&Artists", artists, &mbArtists), Sub("&Folders", folders, &mbFolders),
             Sub("My &Habits", myHabits, &mbMyHabits), Sub("My &Playlists", myPlaylists, &mbMyPlaylists), Sep,
             Item("&Play Now", actPlayNow), Item("&Add to Now Playing", actAddNowToPlaylists),
             Item("&Save as New Playlist", actSaveNowToPlaylists), Sep, Item("&Delete", actDeleteNow)}),
        Sub("&Playlist", nowPlayingItems("&Save as New Playlist", "ShowMode")),
        Sub("&Tools", {Item("&Options", ActGlobalOptions)}),
        Sub("&Help", {Item("&Help Content", ActHelpContent), Item("Tips of the Day", actShowTipsOfDay),
                      Item("&Product Support", ActProductSupport), Item("&About", ActAbout)}),
    };
    // The menu bar creates and owns these menus, so no field holds them. Their order on the bar is
    // the order of the rows above.
    for (const TMenuItemRow& top : mainMenu)
        AddMenuItems(menuBar()->addMenu(top.Caption), top.Items);

    // Three popups start from these rows: two use them as they are, and the one for favourite
    // songs adds a separator and "Delete All".
    const Items habitsFolder = {Item("&Play All", actPlayMyHabitsDir),
                                Item("&Add All to Now Playing", actAddMyHabitsDirToPlaylist),
                                Item("&Save All as New Playlist", actSaveMyHabitsDirectoryAsNewPlaylists)};
    // Ends with a separator because each popup built on it adds one last entry of its own below
    // the line. Used alone, it would leave a line hanging at the bottom of the menu. With "Delete"
    // added, for example, the 4 rows become 5.
    const Items habitsEntry = {Item("&Play", actPlayMyHabitsSelectedItems),
                               Item("&Add to Now Playing", actAddMyHabitsSelectedToPlaylist),
                               Item("&Save as New Playlist", actSaveMyHabitsSelectedAsNewPlaylists), Sep};
    // Joins two lists. The first is taken by value, so a shared list such as habitsEntry is not
    // changed by one popup for the next. Calls can be nested: the tray menu joins 6 rows, the 5
    // transport rows and 6 more into 17.
    const auto with = [](Items items, const Items& more) {
        items.insert(items.end(), more.begin(), more.end());
        return items;
    };
    // Ties a menu field of the window to the rows of its menu. The field is a pointer to member,
    // not an address, so the table names which field to fill and the loop applies it to this
    // window.
    struct Popup {
        QMenu* TfmCorvaneJukebox::*Field;
        Items Entries;
    };
    // One entry for each popup. Their order has no meaning, as each names its own field, and a
    // popup left out here would not have its field set by this method. Several entries share rows
    // through habitsFolder, habitsEntry, transport and nowPlayingItems, so a change in one of
    // those lists reaches more than one menu; the rows written out in place belong to a single
    // popup.
    const Popup popups[] = {
        {&TfmCorvaneJukebox::pmenuAllArtists, {Item("&Play All", actPlayAllArtists)}},
        {&TfmCorvaneJukebox::pmenuAllDirectorys, {Item("&Play All", actPlayAllFolders)}},
        {&TfmCorvaneJukebox::pmenuArtists,
         {Item("&Play All", actPlayArtists), Sub("Play With", {Item("&Winamp", actPlayArtistWithWinamp)}),
          Item("&Add All to Now Playing", actAddArtistToPL),
          Item("&Save All as New Playlist", actSaveArtistAsNewPlaylists), Sep,
          Item("&Rename", actRenameArtist), Sep, Item("&Delete All", actDelArtist)}},
        {&TfmCorvaneJukebox::pmenuAlbums,
         {Item("&Play All", actPlayAlbum), Sub("Play With", {Item("&Winamp", actPlayAlbumWithWinamp)}),
          Item("&Add to Now Playing", actAddAlbumToPL),
          Item("&Save Album as New Playlist", actSaveAlbumAsNewPlaylists), Sep,
          Item("&Edit Description", actRenameAlbum), Item("&Change Album Art", actChangeAlbumPic), Sep,
          Item("&Delete All", actDelAlbum)}},
        {&TfmCorvaneJukebox::pmenuAlbumArt, {Item("&Change Album Art", actChangeAlbumPic)}},
        {&TfmCorvaneJukebox::pmenuSong,
         {Item("&Play", actPlaySong), Sub("Play With", {Item("&Winamp", actPlaySongWithWinamp)}),
          Item("&Add to Now Playing", actAddSongToPL),
          Item("&Save as New Playlist", actSaveSelectedSongsAsNewPlaylists),
          Item("Add to My Favorites", actAddSongsToMyFavoriteSongs), Sep,
          Item("&Edit Description", actRenameSong), Item("&Locate on Disk", actLocSong),
          Item("&Properties", actShowSongProperties), Sep, Item("&Delete", actDelSong)}},
        {&TfmCorvaneJukebox::pmenuDirectorys,
         {Item("&Play All", actPlayDir), Sub("Play With", {Item("&Winamp", actPlayDirWithWinamp)}),
          Sub("Share With", {Item("&Kazaa", actShareKazaa)}), Item("&Add All to Now Playing", actAddDirToPL),
          Item("&Save All as New Playlist", actSaveFolderAsNewPlaylists), Sep,
          Item("&Edit Description", actRenameDir), Item("&Locate on Disk", actLocDir), Sep,
          Item("&Refresh", actRefreshDir), Item("&Delete", actDelDir)}},
        {&TfmCorvaneJukebox::pmenuFile,
         {Item("&Play", ActPlayFile), Sub("Play With", {Item("&Winamp", actPlayFileWithWinamp)}),
          Item("&Add to Now Playing", actAddFileToPL),
          Item("&Save All as New Playlist", actSaveSelectedFilesAsNewPlaylists),
          Item("Add to My Favorites", actAddFilesToMyFavoriteSongs), Sep, Item("&Rename", actRenameFile),
          Item("&Locate on Disk", actLocFile), Item("&Properties", actShowFileProperties), Sep,
          Item("&Delete", actDelFile)}},
        {&TfmCorvaneJukebox::pmenuActMyFavoriteSongs,
         with(habitsFolder, {Sep, Item("&Delete All", actDeleteMyFavoriteAllSongs)})},
        {&TfmCorvaneJukebox::pmenuActMyHabits, habitsFolder},
        {&TfmCorvaneJukebox::pmenuActTopHitsArtists, habitsFolder},
        {&TfmCorvaneJukebox::pmenuMyFavoriteSelectedSongs,
         with(habitsEntry, {Item("&Delete", actDeleteMyFavoriteSelectedSongs)})},
        {&TfmCorvaneJukebox::pmenuMyHabitsSelected,
         with(habitsEntry, {Item("&Properties", actShowMyHabitsSongProperties)})},
        {&TfmCorvaneJukebox::pmenuTopHitsArtistsSelectedArtists,
         with(habitsEntry, {Item("Goto &Artist Position", actGotoArtist)})},
        {&TfmCorvaneJukebox::pmenuActPlaylists,
         {Item("&Play All", actPlayPlaylists), Item("&Add All to Now Playing", actAddPlaylistsToPlaylist),
          Item("&Edit Description", actRenamePlaylists), Sep, Item("&Delete All", actDeletePlaylists)}},
        {&TfmCorvaneJukebox::pmenuPlaylistsSelected,
         {Item("&Play", actPlaySelPlaylists), Item("&Add to Now Playing", actAddSelectedPlaylistsToPlaylist),
          Item("&Properties", actShowPlaylistsSongProperties), Sep,
          Item("&Delete", actDeletePlaylistsSelectedSongs)}},
        {&TfmCorvaneJukebox::pmenuPlaylist, nowPlayingItems("&Save All as New Playlist", "Show Mode")},
        {&TfmCorvaneJukebox::pmenuTrayIcon,
         with(with({Item("Show / &Hide Window", actShowWindow), Item("&Import", ActImportFiles),
                    Item("&Options", ActGlobalOptions), Sep, Item("&Play", actPLPlay),
                    Sub("Play With", {Item("&Winamp", actPLPlayWithWinamp)})},
                   transport),
              {Sep, Item("&Repeated", actPlayRepeated), Item("&Shuffled", actPlayShuffled), Sep,
               Item("&About", ActAbout), Item("E&xit to System", ActClose)})},
    };
    // The window is the parent of each menu and deletes it in the end, so the fields are plain
    // pointers that own nothing.
    for (const Popup& popup : popups) {
        auto* menu = new QMenu(this);
        AddMenuItems(menu, popup.Entries);
        // The dot binds tighter than the member access through a pointer, so this reads
        // popup.Field first and then sets that field of the window. SetupTray relies on it for
        // pmenuTrayIcon.
        this->*popup.Field = menu;
    }
}
