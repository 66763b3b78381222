// The library commands of the main window: the context commands and the play
// and add families. The save, rename and
// delete families and the rest are in CvnLibraryActionsEdits.cpp.

#include "ui/mainwindow/CvnLibraryActions.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/dialogs/CvnPrompts.h"
#include "ui/songsmanager/CvnSongsManSelectedSource.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "ui/songsmanager/CvnViewSwitch.h"

#include <QAction>

using ShowType = TCvnCatalogShowType;

namespace {

// The types for which RunContextCommand uses the Habits entry of its command set.
bool IsHabitsListType(ShowType type) {
    return type == ShowType::mstMyFavoriteSongs || type == ShowType::mstRecentlyPlayed ||
           type == ShowType::mstTopHitsSongs;
}

} // namespace

// Refused edits reach the user through a callback that captures this object. The manager must
// outlive the object, because the destructor still writes to it.
TCvnLibraryActions::TCvnLibraryActions(TCvnSongsManager& manager, TCvnPrompts& prompts)
    : FManager(manager), FPrompts(prompts) {
    FManager.OnEditRefused = [this](TCvnSongsManager*, const std::string& text) {
        FPrompts.ShowMessage(text);
    };
}

// The connections were made without a context object, so Qt does not drop them when this object
// goes. Left in place, they and the manager's callback would call into a destroyed object.
TCvnLibraryActions::~TCvnLibraryActions() {
    for (const QMetaObject::Connection& connection : FConnections)
        QObject::disconnect(connection);
    FManager.OnEditRefused = nullptr;
}

// ---- Binding ---------------------------------------------------------------------

const std::vector<TCvnLibraryActions::THandlerRow>& TCvnLibraryActions::Handlers() {
    using A = TCvnLibraryActions;
    // Names are matched exactly, case included, against the actions' object names: ActPlayFile has
    // a capital here and in PlayNow, and both must change together. Two names may share a handler,
    // as the file and playlist properties commands do. The table is built once, on the first call.
    static const std::vector<THandlerRow> handlers = {
        {"actPlayNow", &A::PlayNow},
        {"actAddNowToPlaylists", &A::AddNowToPlaylists},
        {"actSaveNowToPlaylists", &A::SaveNowToPlaylists},
        {"actDeleteNow", &A::DeleteNow},
        {"ActPlayFile", &A::PlayFile},
        {"actPlaySong", &A::PlaySong},
        {"actPlayDir", &A::PlayDir},
        {"actPlayAllFolders", &A::PlayAllFolders},
        {"actPlayAlbum", &A::PlayAlbum},
        {"actPlayArtists", &A::PlayArtists},
        {"actPlayAllArtists", &A::PlayAllArtists},
        {"actPlayMyHabitsSelectedItems", &A::PlayMyHabitsSelectedItems},
        {"actPlayMyHabitsDir", &A::PlayMyHabitsDir},
        {"actPlayPlaylists", &A::PlayPlaylists},
        {"actAddFileToPL", &A::AddFileToPL},
        {"actAddSongToPL", &A::AddSongToPL},
        {"actAddDirToPL", &A::AddDirToPL},
        {"actAddAlbumToPL", &A::AddAlbumToPL},
        {"actAddArtistToPL", &A::AddArtistToPL},
        {"actAddMyHabitsSelectedToPlaylist", &A::AddMyHabitsSelectedToPlaylist},
        {"actAddSelectedPlaylistsToPlaylist", &A::AddSelectedPlaylistsToPlaylist},
        {"actAddPlaylistsToPlaylist", &A::AddPlaylistsToPlaylist},
        {"actAddMyHabitsDirToPlaylist", &A::AddMyHabitsDirToPlaylist},
        {"actSaveSelectedFilesAsNewPlaylists", &A::SaveSelectedFilesAsNewPlaylists},
        {"actSaveFolderAsNewPlaylists", &A::SaveFolderAsNewPlaylists},
        {"actSaveSelectedSongsAsNewPlaylists", &A::SaveSelectedSongsAsNewPlaylists},
        {"actSaveAlbumAsNewPlaylists", &A::SaveAlbumAsNewPlaylists},
        {"actSaveArtistAsNewPlaylists", &A::SaveArtistAsNewPlaylists},
        {"actSaveMyHabitsSelectedAsNewPlaylists", &A::SaveMyHabitsSelectedAsNewPlaylists},
        {"actSaveMyHabitsDirectoryAsNewPlaylists", &A::SaveMyHabitsDirectoryAsNewPlaylists},
        {"actPLSaveToPlaylists", &A::SaveNowPlayingAsNewPlaylist},
        {"actRenameDir", &A::RenameDir},
        {"actRenameFile", &A::RenameFile},
        {"actRenameArtist", &A::RenameArtist},
        {"actRenameSong", &A::RenameSong},
        {"actRenameAlbum", &A::RenameAlbum},
        {"actRenamePlaylists", &A::RenamePlaylists},
        {"actDelFile", &A::DelFile},
        {"actDelDir", &A::DelDir},
        {"actDelSong", &A::DelSong},
        {"actDelAlbum", &A::DelAlbum},
        {"actDelArtist", &A::DelArtist},
        {"actDeletePlaylists", &A::DeletePlaylists},
        {"actDeletePlaylistsSelectedSongs", &A::DeletePlaylistsSelectedSongs},
        {"actDeleteMyFavoriteSelectedSongs", &A::DeleteMyFavoriteSelectedSongs},
        {"actDeleteMyFavoriteAllSongs", &A::DeleteMyFavoriteAllSongs},
        {"actLocFile", &A::LocFile},
        {"actLocSong", &A::LocSong},
        {"actLocDir", &A::LocDir},
        {"actRefreshDir", &A::RefreshDir},
        {"actChangeAlbumPic", &A::ChangeAlbumPic},
        {"actAddFilesToMyFavoriteSongs", &A::AddFilesToMyFavoriteSongs},
        {"actAddSongsToMyFavoriteSongs", &A::AddSongsToMyFavoriteSongs},
        {"actShowFileProperties", &A::ShowFileProperties},
        {"actShowSongProperties", &A::ShowSongProperties},
        {"actShowMyHabitsSongProperties", &A::ShowMyHabitsSongProperties},
        {"actShowPlaylistsSongProperties", &A::ShowFileProperties},
        {"actGotoArtist", &A::GotoArtist},
        {"actCreateNewAlbum", &A::CreateNewAlbum},
    };
    return handlers;
}

// Commands that go straight to a manager method with no code of their own here. The third column
// is the view that must be showing for the command to run; mstNone means it runs in any view. So
// actPlayDirWithWinamp does nothing outside the folders view.
const std::vector<TCvnLibraryActions::TForwardRow>& TCvnLibraryActions::Forwards() {
    using M = TCvnSongsManager;
    static const std::vector<TForwardRow> forwards = {
        {"actShareKazaa", &M::ToggleShareWithKazaa, ShowType::mstNone},
        {"actPlayDirWithWinamp", &M::PlayDirWithWinamp, ShowType::mstMyFolders},
        {"actPlayFileWithWinamp", &M::PlayFileWithWinamp, ShowType::mstNone},
        {"actPlaySongWithWinamp", &M::PlaySongWithWinamp, ShowType::mstNone},
        {"actPlayAlbumWithWinamp", &M::PlayAlbumWithWinamp, ShowType::mstNone},
        {"actPlayArtistWithWinamp", &M::PlayArtistWithWinamp, ShowType::mstMyArtists},
        {"actCreateNewArtist", &M::CreateNewArtist, ShowType::mstMyArtists},
    };
    return forwards;
}

// Lists the names of both tables, handlers first, whether or not Bind was given an action of that
// name.
std::vector<std::string> TCvnLibraryActions::HandledActionNames() {
    std::vector<std::string> names;
    for (const THandlerRow& row : Handlers())
        names.emplace_back(row.Name);
    for (const TForwardRow& row : Forwards())
        names.emplace_back(row.Name);
    return names;
}

// Indexes the given actions by object name, then connects those that have a table row; a row
// without an action is skipped. Each call adds connections and drops none, so binding the same
// actions twice would run a command twice for one trigger.
void TCvnLibraryActions::Bind(const std::vector<QAction*>& actions) {
    // Actions without a row are kept too, because Run looks here for ones such as actPLStop. If
    // two share a name, the later one wins.
    for (QAction* action : actions)
        FActions[action->objectName().toStdString()] = action;
    for (const THandlerRow& row : Handlers())
        if (const auto found = FActions.find(row.Name); found != FActions.end())
            Connect(found->second, [this, handler = row.Handler] { (this->*handler)(); });
    for (const TForwardRow& row : Forwards())
        if (const auto found = FActions.find(row.Name); found != FActions.end())
            Connect(found->second, [this, row] {
                // The view is tested when the action is triggered, not when it is bound, so the
                // answer follows the view of that moment.
                if (row.View == ShowType::mstNone || Showing(row.View))
                    (FManager.*row.Method)();
            });
}

// Keeps the connection handle, which is the destructor's only means of undoing a connection made
// without a context object.
void TCvnLibraryActions::Connect(QAction* action, std::function<void()> handler) {
    FConnections.push_back(QObject::connect(action, &QAction::triggered, std::move(handler)));
}

// Triggers the action instead of calling a handler, so commands connected outside these tables can
// be reached too. An unknown name does nothing.
void TCvnLibraryActions::Run(const char* actionName) const {
    const auto found = FActions.find(actionName);
    if (found != FActions.end())
        found->second->trigger();
}

// ---- What the commands look at --------------------------------------------------

TTreeNode* TCvnLibraryActions::SelectedTreeNode() const {
    const LibraryTree* tree = FManager.TreeLib();
    // No tree and no selection give the same null result, which SelectedNodeShowType passes on to
    // the view switch.
    if (tree == nullptr || tree->SelectedCount() == 0)
        return nullptr;
    // The node selected last is the tree's current one.
    return tree->Selected(tree->SelectedCount() - 1);
}

// Derives the view from the selected tree node, whereas Showing asks the manager for its current
// view. The two are separate sources, which is why DeleteNow sets the manager's view before it
// runs a command.
TCvnCatalogShowType TCvnLibraryActions::SelectedNodeShowType() const {
    return TCvnViewSwitch(FManager).ShowTypeOfNode(SelectedTreeNode());
}

bool TCvnLibraryActions::Showing(TCvnCatalogShowType type) const {
    return FManager.ShowType() == type;
}

// The result is dereferenced unchecked, so the manager must have its media browser before a
// command that uses it runs.
TCvnUltraTreeShow& TCvnLibraryActions::Browser() const {
    return *FManager.MediaBrowser();
}

int TCvnLibraryActions::SelCount() const {
    return Browser().SelCount();
}

// Items of other kinds are left out, so the list can be shorter than SelCount and even empty when
// SelCount is not. The pointers are the browser's own items, in selection order.
std::vector<TCvnUltraTreeShowFile*> TCvnLibraryActions::SelectedFiles() const {
    std::vector<TCvnUltraTreeShowFile*> files;
    for (int i = 0; i < SelCount(); ++i)
        if (auto* file = dynamic_cast<TCvnUltraTreeShowFile*>(Browser().SelItem(i)))
            files.push_back(file);
    return files;
}

// Folders come from the manager's selected source and not from the browser's item selection that
// SelectedFiles reads. Null entries are skipped, so callers can use the pointers unchecked.
std::vector<TCvnUltraTreeShowDirectory*> TCvnLibraryActions::SelectedSourceDirs() const {
    std::vector<TCvnUltraTreeShowDirectory*> dirs;
    const TCvnSongsManSelectedSource& source = *FManager.SelectedSource();
    for (int i = 0; i < source.SelectedDirectoryCount(); ++i)
        if (TCvnUltraTreeShowDirectory* dir = source.SelectedDirectory(i))
            dirs.push_back(dir);
    return dirs;
}

// The artists' counterpart of SelectedSourceDirs, with the same promise that no pointer in the
// result is null.
std::vector<TCvnUltraTreeShowArtist*> TCvnLibraryActions::SelectedSourceArtists() const {
    std::vector<TCvnUltraTreeShowArtist*> artists;
    const TCvnSongsManSelectedSource& source = *FManager.SelectedSource();
    for (int i = 0; i < source.SelectedArtistCount(); ++i)
        if (TCvnUltraTreeShowArtist* artist = source.SelectedArtist(i))
            artists.push_back(artist);
    return artists;
}

// A file may have several songs; the first id returned stands for the file. Zero means it has
// none.
int32_t TCvnLibraryActions::FindSongIdOfFile(int32_t fileId) const {
    std::vector<int32_t> songIds;
    FManager.LocalMan()->GetSongIdsOfFile(fileId, songIds);
    return songIds.empty() ? 0 : songIds.front();
}

void TCvnLibraryActions::RefreshNowPlaying() const {
    FManager.RefreshNowPlaying();
}

// Stop is triggered before play. Neither action has a row in the tables here, so Bind must have
// been given both for this to have an effect.
void TCvnLibraryActions::PlayFromStart() const {
    Run("actPLStop");
    Run("actPLPlay");
}

// Returns the Now Playing index from which playing can start, negative when nothing was appended.
// The null test on the entry's folder matters when the Top Hits Artists folder is null as well:
// the two would compare equal and a file id would be taken for an artist id.
int32_t TCvnLibraryActions::AppendHabitsEntry(const TCvnUltraTreeShowFile* entry) const {
    // A Top Hits Artists entry carries its artist's id where files carry theirs.
    if (entry->Dir() != nullptr && entry->Dir() == FManager.TopHitsArtistsUSDir())
        return FManager.AddArtistIdToNowPlaying(entry->FileId());
    return FManager.AddFileToNowPlaying(entry);
}

// ---- Context commands -------------------------------------------------------------

// The command a context command runs, by the view of the tree's selected node.
struct TCvnLibraryActions::TContextCommands {
    // Folders view: with selected files, else for the folder.
    const char* Files;
    // Used when the browser's selection count is zero.
    const char* Folder;
    // Artists view: with selected songs, else for the artist.
    const char* Songs;
    // Used, like Folder, when the selection count is zero.
    const char* Artist;
    // The folder's or artist's command only runs with one selected in the browser.
    bool ItemNeeded;
    // My Favorite Songs (and the My Habits root), Recently Played, Top Hits Songs.
    const char* Habits;
    // A null entry means that the command does nothing in that view. Callers fill this struct by
    // position, so a field moved or inserted here shifts the commands in each of their lists.
    const char* Playlists;
};

// Picks one action name by view and selection, then runs it. For PlayNow in the artists view, two
// selected songs give actPlaySong; with none selected but an artist chosen it gives
// actPlayArtists, and with neither it gives nothing. A type outside the four groups also runs
// nothing.
void TCvnLibraryActions::RunContextCommand(ShowType type, const TContextCommands& commands) const {
    const char* command = nullptr;
    if (type == ShowType::mstMyFolders) {
        if (SelCount() > 0)
            command = commands.Files;
        else if (!commands.ItemNeeded || Browser().SelDir() != nullptr)
            command = commands.Folder;
    } else if (type == ShowType::mstMyArtists) {
        if (SelCount() > 0)
            command = commands.Songs;
        else if (!commands.ItemNeeded || Browser().SelArtist() != nullptr)
            command = commands.Artist;
    } else if (IsHabitsListType(type)) {
        command = commands.Habits;
    } else if (type == ShowType::mstPlaylists) {
        command = commands.Playlists;
    }
    if (command != nullptr)
        Run(command);
}

void TCvnLibraryActions::PlayNow() {
    RunContextCommand(SelectedNodeShowType(), {"ActPlayFile", "actPlayDir", "actPlaySong", "actPlayArtists",
                                               true, "actPlayMyHabitsSelectedItems", "actPlaySelPlaylists"});
}

// The file and folder entries name the same command, as do the song and artist entries, so the
// selection count does not change which action is triggered.
void TCvnLibraryActions::AddNowToPlaylists() {
    RunContextCommand(SelectedNodeShowType(),
                      {"actAddFileToPL", "actAddFileToPL", "actAddSongToPL", "actAddSongToPL", false,
                       "actAddMyHabitsSelectedToPlaylist", "actAddSelectedPlaylistsToPlaylist"});
}

void TCvnLibraryActions::SaveNowToPlaylists() {
    // In the playlists view the Now Playing list is saved, not the selected playlist.
    RunContextCommand(SelectedNodeShowType(),
                      {"actSaveSelectedFilesAsNewPlaylists", "actSaveFolderAsNewPlaylists",
                       "actSaveSelectedSongsAsNewPlaylists", "actSaveArtistAsNewPlaylists", true,
                       "actSaveMyHabitsSelectedAsNewPlaylists", "actPLSaveToPlaylists"});
}

void TCvnLibraryActions::DeleteNow() {
    // The view is set only where a delete follows: setting it from a node of
    // no view would leave the shown view refusing every later command.
    const ShowType type = SelectedNodeShowType();
    // Only folders and artists go further, so the two null entries passed below are not reached.
    if (type != ShowType::mstMyFolders && type != ShowType::mstMyArtists)
        return;
    FManager.SetShowType(type);
    RunContextCommand(type,
                      {"actDelFile", "actDelDir", "actDelSong", "actDelArtist", false, nullptr, nullptr});
}

// ---- Play -----------------------------------------------------------------------------

void TCvnLibraryActions::PlayFile() {
    // With fewer than two items selected the current file is added and the rest of Now Playing is
    // kept; with two or more the list is replaced by the selected files.
    if (SelCount() < 2) {
        TCvnUltraTreeShowFile* file = Browser().SelFile();
        if (file == nullptr)
            return;
        // The add runs first and its returned index says which entry to play.
        FManager.PlayNowPlayingIndex(FManager.AddFileToNowPlaying(file));
    } else {
        FManager.ClearNowPlaying();
        for (const TCvnUltraTreeShowFile* file : SelectedFiles())
            FManager.AddFileToNowPlaying(file);
        FManager.PlayNowPlayingIndex(0);
    }
    RefreshNowPlaying();
}

void TCvnLibraryActions::PlaySong() {
    // Splits on the selection count as PlayFile does, but starts by song and not by index.
    if (SelCount() < 2) {
        TCvnUltraTreeShowSong* song = Browser().SelSong();
        if (song == nullptr)
            return;
        FManager.AddSongToNowPlaying(song);
        FManager.PlaySongInNowPlaying(song);
    } else {
        FManager.ClearNowPlaying();
        std::vector<const TCvnUltraTreeShowSong*> songs;
        for (int i = 0; i < SelCount(); ++i)
            if (const auto* song = dynamic_cast<const TCvnUltraTreeShowSong*>(Browser().SelItem(i)))
                songs.push_back(song);
        for (const TCvnUltraTreeShowSong* song : songs)
            FManager.AddSongToNowPlaying(song);
        // A selection without song items leaves the vector empty, and front() must not be called
        // on it.
        if (!songs.empty())
            FManager.PlaySongInNowPlaying(songs.front());
    }
    RefreshNowPlaying();
}

// The shared course of the commands that replace the whole list. The append function runs at once,
// between the clear and the refresh, so the display is updated with the new entries before playing
// starts. Callers test their view or selection first, because the old list is gone as soon as this
// begins.
void TCvnLibraryActions::ReplaceNowPlayingAndStart(const std::function<void()>& append) const {
    FManager.ClearNowPlaying();
    append();
    RefreshNowPlaying();
    PlayFromStart();
}

void TCvnLibraryActions::PlayDir() {
    // Tested before anything is cleared, so in another view the current list stays as it was.
    if (!Showing(ShowType::mstMyFolders))
        return;
    ReplaceNowPlayingAndStart([this] {
        for (const TCvnUltraTreeShowDirectory* dir : SelectedSourceDirs())
            FManager.AddFolderToNowPlaying(dir);
    });
}

void TCvnLibraryActions::PlayAllFolders() {
    if (!Showing(ShowType::mstMyFolders))
        return;
    // Lives to the end of the function, so the busy cursor also covers the refresh and the start
    // of playing.
    const BusyCursor busy;
    ReplaceNowPlayingAndStart([this] {
        // Follows the chain from the top folder and ignores the selection, unlike PlayDir.
        for (const TCvnUltraTreeShowDirectory* dir = Browser().TopDir(); dir != nullptr; dir = dir->Next())
            FManager.AddFolderToNowPlaying(dir);
    });
}

void TCvnLibraryActions::PlayAlbum() {
    // Needs no view test: without a selected album nothing happens and the list is kept.
    if (const TCvnUltraTreeShowAlbum* album = Browser().SelAlbum())
        ReplaceNowPlayingAndStart([this, album] { FManager.AddAlbumToNowPlaying(album); });
}

void TCvnLibraryActions::PlayArtists() {
    if (!Showing(ShowType::mstMyArtists))
        return;
    ReplaceNowPlayingAndStart([this] {
        for (const TCvnUltraTreeShowArtist* artist : SelectedSourceArtists())
            FManager.AddArtistToNowPlaying(artist);
    });
}

void TCvnLibraryActions::PlayAllArtists() {
    if (!Showing(ShowType::mstMyArtists))
        return;
    const BusyCursor busy;
    ReplaceNowPlayingAndStart([this] {
        // Walks the browser's chain of artists from the top, whatever is selected.
        for (const TCvnUltraTreeShowArtist* artist = Browser().TopArtist(); artist != nullptr;
             artist = artist->Next())
            FManager.AddArtistToNowPlaying(artist);
    });
}

void TCvnLibraryActions::PlayMyHabitsSelectedItems() {
    // Minus one stands for no start found yet. It is still negative at the end when no entry
    // appended anything, and then nothing is played.
    int32_t start = -1;
    if (SelCount() < 2) {
        const TCvnUltraTreeShowFile* entry = Browser().SelFile();
        if (entry == nullptr)
            return;
        start = AppendHabitsEntry(entry);
    } else {
        FManager.ClearNowPlaying();
        // An artist without songs appends nothing and leaves the start where it is.
        for (const TCvnUltraTreeShowFile* entry : SelectedFiles()) {
            // The first index that is not negative is kept: results of -1, 0 and 12 give a start
            // of 0.
            const int32_t index = AppendHabitsEntry(entry);
            if (start < 0)
                start = index;
        }
    }
    RefreshNowPlaying();
    Browser().Invalidate();
    if (start >= 0)
        FManager.PlayNowPlayingIndex(start);
}

void TCvnLibraryActions::PlayMyHabitsDir() {
    const TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    // An empty folder returns before the clear, so it does not cost the user the current list.
    if (dir == nullptr || dir->Files().empty())
        return;
    FManager.ClearNowPlaying();
    // Takes all the folder's entries, selected or not. Artist entries may append nothing, so the
    // list can still be empty afterwards, which is why the count is tested before playing.
    for (const TCvnUltraTreeShowFile* entry : dir->Files())
        AppendHabitsEntry(entry);
    RefreshNowPlaying();
    // Always from the first entry, shuffled or not.
    if (FManager.MCPlaylist() != nullptr && FManager.MCPlaylist()->Count() > 0)
        FManager.PlayNowPlayingIndex(0);
}

void TCvnLibraryActions::PlayPlaylists() {
    const TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (dir == nullptr || dir->Files().empty())
        return;
    FManager.ClearNowPlaying();
    // Playlist entries are added as plain files, without the artist case that AppendHabitsEntry
    // handles. The folder is known to have entries here, so playing begins at index 0 without a
    // further test.
    for (const TCvnUltraTreeShowFile* file : dir->Files())
        FManager.AddFileToNowPlaying(file);
    FManager.PlayNowPlayingIndex(0);
    RefreshNowPlaying();
}

// ---- Add to Now Playing ---------------------------------------------------------------

void TCvnLibraryActions::AddFileToPL() {
    // The add commands append to the list as it stands: they neither clear it nor start playing.
    // With nothing selected only the refresh runs.
    for (const TCvnUltraTreeShowFile* file : SelectedFiles())
        FManager.AddFileToNowPlaying(file);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddSongToPL() {
    // Items that are not songs are passed over.
    for (int i = 0; i < SelCount(); ++i)
        if (const auto* song = dynamic_cast<const TCvnUltraTreeShowSong*>(Browser().SelItem(i)))
            FManager.AddSongToNowPlaying(song);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddDirToPL() {
    if (!Showing(ShowType::mstMyFolders))
        return;
    // Appends the same folders that PlayDir would play, read from the selected source.
    for (const TCvnUltraTreeShowDirectory* dir : SelectedSourceDirs())
        FManager.AddFolderToNowPlaying(dir);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddAlbumToPL() {
    if (const TCvnUltraTreeShowAlbum* album = Browser().SelAlbum())
        FManager.AddAlbumToNowPlaying(album);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddArtistToPL() {
    if (!Showing(ShowType::mstMyArtists))
        return;
    // Uses the artists of the selected source, as PlayArtists does, but keeps the existing
    // entries.
    for (const TCvnUltraTreeShowArtist* artist : SelectedSourceArtists())
        FManager.AddArtistToNowPlaying(artist);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddMyHabitsSelectedToPlaylist() {
    // Goes through AppendHabitsEntry so that a Top Hits Artists entry is added by its artist id
    // and not mistaken for a file.
    for (const TCvnUltraTreeShowFile* entry : SelectedFiles())
        AppendHabitsEntry(entry);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddSelectedPlaylistsToPlaylist() {
    AddFileToPL();
}

void TCvnLibraryActions::AddPlaylistsToPlaylist() {
    // The folder is handed over whole, while AddMyHabitsDirToPlaylist goes entry by entry because
    // its entries may stand for artists.
    if (const TCvnUltraTreeShowDirectory* dir = Browser().SelDir())
        FManager.AddFolderToNowPlaying(dir);
    RefreshNowPlaying();
}

void TCvnLibraryActions::AddMyHabitsDirToPlaylist() {
    // Without a selected folder nothing is appended, and the refresh still runs.
    if (const TCvnUltraTreeShowDirectory* dir = Browser().SelDir())
        for (const TCvnUltraTreeShowFile* entry : dir->Files())
            AppendHabitsEntry(entry);
    RefreshNowPlaying();
}
