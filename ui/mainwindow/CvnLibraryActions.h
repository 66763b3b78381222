#pragma once

#include "ui/songsmanager/CvnSongsManagerTypes.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class TCvnPrompts;
class TCvnSongsManager;
class TCvnUltraTreeShow;
class TCvnUltraTreeShowArtist;
class TCvnUltraTreeShowDirectory;
class TCvnUltraTreeShowFile;
class TTreeNode;

// The main window's library commands: the My Folders, My Artists, My Habits
// and My Playlists actions, the four context commands (Play Now, Add to Now
// Playing, Save as New Playlist, Delete) that pick one of them by the view of
// the tree's selected node, and saving Now Playing as a playlist. Questions go
// through the prompts; the work is the songs manager's. A command that lacks
// the selection or the view it needs does nothing and shows nothing; Locate
// on Disk and saving an empty Now Playing say why they could not do theirs.
//
// The commands are the window's actions, found by object name; a command that
// runs another one triggers that action, so the window's own handlers (stop,
// play) run as for a click. User-interface thread only.
class TCvnLibraryActions {
public:
    // "Please enter the new playlist name:" and the other prompt texts.
    static constexpr const char* NewPlaylistPrompt = "Please enter the new playlist name:";
    static constexpr const char* UnknownSongTitle = "Unknown Song!";
    // What the user is told when a command could not do what it says.
    static constexpr const char* EmptyNowPlayingText =
        "Now Playing is empty, so there is nothing to save as a playlist. Add songs to Now Playing first.";
    static std::string FolderGoneText(const std::string& folder);
    static std::string NoFileManagerText(const std::string& folder);

    // Also shows the songs manager's refusals of an edit as messages.
    TCvnLibraryActions(TCvnSongsManager& manager, TCvnPrompts& prompts);
    ~TCvnLibraryActions();
    TCvnLibraryActions(const TCvnLibraryActions&) = delete;
    TCvnLibraryActions& operator=(const TCvnLibraryActions&) = delete;

    // The names of the actions Bind gives a handler.
    static std::vector<std::string> HandledActionNames();
    // Connects the handled actions of the list; the others (actPLStop,
    // actPLPlay) are only run by name.
    void Bind(const std::vector<QAction*>& actions);

    // Track Properties for a file and its song (0 when it has none).
    std::function<void(int32_t fileId, int32_t songId)> OnShowTrackProperties;
    // Today in the system's long date format; the default names of the
    // folder, album, artist and My Habits playlists end with it.
    std::function<std::string()> OnGetLongDate;

    // The first song of the file; 0 when it has none.
    int32_t FindSongIdOfFile(int32_t fileId) const;

private:
    using THandler = void (TCvnLibraryActions::*)();
    struct THandlerRow {
        const char* Name;
        THandler Handler;
    };
    static const std::vector<THandlerRow>& Handlers();
    // Commands that are one call of the songs manager, in one view or in any (mstNone).
    struct TForwardRow {
        const char* Name;
        void (TCvnSongsManager::*Method)();
        TCvnCatalogShowType View;
    };
    static const std::vector<TForwardRow>& Forwards();
    void Connect(QAction* action, std::function<void()> handler);

    void Run(const char* actionName) const;
    TTreeNode* SelectedTreeNode() const;
    TCvnCatalogShowType SelectedNodeShowType() const;
    bool Showing(TCvnCatalogShowType type) const;
    TCvnUltraTreeShow& Browser() const;
    int SelCount() const;
    std::vector<TCvnUltraTreeShowFile*> SelectedFiles() const;
    std::vector<TCvnUltraTreeShowDirectory*> SelectedSourceDirs() const;
    std::vector<TCvnUltraTreeShowArtist*> SelectedSourceArtists() const;
    void RefreshNowPlaying() const;
    void PlayFromStart() const;
    // Clear, append, refresh, and start from the first entry (a random one when shuffled).
    void ReplaceNowPlayingAndStart(const std::function<void()>& append) const;
    int32_t AppendHabitsEntry(const TCvnUltraTreeShowFile* entry) const;
    void RetitleNowPlaying() const;
    std::string LongDate() const;
    // Asks for a new playlist name; empty when cancelled.
    std::optional<std::string> AskPlaylistName(const std::string& defaultName) const;

    // Context commands.
    struct TContextCommands;
    void RunContextCommand(TCvnCatalogShowType type, const TContextCommands& commands) const;
    void PlayNow();
    void AddNowToPlaylists();
    void SaveNowToPlaylists();
    void DeleteNow();
    // Play.
    void PlayFile();
    void PlaySong();
    void PlayDir();
    void PlayAllFolders();
    void PlayAlbum();
    void PlayArtists();
    void PlayAllArtists();
    void PlayMyHabitsSelectedItems();
    void PlayMyHabitsDir();
    void PlayPlaylists();
    // Add to Now Playing.
    void AddFileToPL();
    void AddSongToPL();
    void AddDirToPL();
    void AddAlbumToPL();
    void AddArtistToPL();
    void AddMyHabitsSelectedToPlaylist();
    void AddSelectedPlaylistsToPlaylist();
    void AddPlaylistsToPlaylist();
    void AddMyHabitsDirToPlaylist();
    // Save as a new playlist (CvnLibraryActionsEdits.cpp).
    void SaveSelectedFilesAsNewPlaylists();
    void SaveFolderAsNewPlaylists();
    void SaveSelectedSongsAsNewPlaylists();
    void SaveAlbumAsNewPlaylists();
    void SaveArtistAsNewPlaylists();
    void SaveMyHabitsSelectedAsNewPlaylists();
    void SaveMyHabitsDirectoryAsNewPlaylists();
    void SaveNowPlayingAsNewPlaylist();
    // Rename.
    void RenameDir();
    void RenameFile();
    void RenameArtist();
    void RenameSong();
    void RenameAlbum();
    void RenamePlaylists();
    // Delete.
    void DelFile();
    void DelDir();
    void DelSong();
    void DelAlbum();
    void DelArtist();
    void DeletePlaylists();
    void DeletePlaylistsSelectedSongs();
    void DeleteMyFavoriteSelectedSongs();
    void DeleteMyFavoriteAllSongs();
    // The rest of the library commands.
    void LocFile();
    void LocSong();
    void LocDir();
    void LocateFileFolder(int32_t fileId) const;
    void LocateFolderOrTell(const std::string& folder) const;
    void RefreshDir();
    void ChangeAlbumPic();
    void AddFilesToMyFavoriteSongs();
    void AddSongsToMyFavoriteSongs();
    void ShowFileProperties();
    void ShowSongProperties();
    void ShowMyHabitsSongProperties();
    void GotoArtist();
    void CreateNewAlbum();
    void ShowTrackProperties(int32_t fileId, int32_t songId) const;

    TCvnSongsManager& FManager;
    TCvnPrompts& FPrompts;
    std::map<std::string, QAction*, std::less<>> FActions;
    std::vector<QMetaObject::Connection> FConnections;
};
