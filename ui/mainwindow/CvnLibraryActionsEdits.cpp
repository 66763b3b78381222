// The library commands that ask first: save as a new playlist, rename and
// delete; and the remaining library commands (locate, play-with, album art,
// favourites, properties, go to artist, new artist and album).

#include "ui/mainwindow/CvnLibraryActions.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/records/LibraryRecords.h"
#include "platform/SafeRename.h"
#include "ui/dialogs/CvnPrompts.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <filesystem>

using ShowType = TCvnCatalogShowType;

namespace {

// "Are you sure to delete <what>: "<name>" ?"
std::string DeleteQuestion(const std::string& what, const std::string& name) {
    return "Are you sure to delete " + what + ": \"" + name + "\" ?";
}

// "<kind>: <name>,<gap><long date>", the default name of a playlist saved from one item.
std::string DatedName(const std::string& kind, const std::string& name, const std::string& gap,
                      const std::string& date) {
    // The gap is the caller's choice: artist names pass two spaces, the other kinds one. Kind
    // "Folder", name "Jazz" and a gap of one space give "Folder: Jazz, " followed by the date.
    return kind + ": " + name + "," + gap + date;
}

// The extension with its dot, as the file's title leaves it off.
std::string ExtensionOf(const std::string& fileName) {
    // Relies on the title being the start of the name: "Intro.mp3" has the title "Intro", 5
    // characters, so the rest from position 5 is ".mp3". A name equal to its title gives an empty
    // string, since substr accepts a start equal to the length.
    return fileName.substr(TCvnSongsManager::FileTitle(fileName).size());
}

} // namespace

std::string TCvnLibraryActions::LongDate() const {
    // Calling an unset std::function throws, so the callback is tested first. Without one, the
    // date comes from Qt's system locale.
    if (OnGetLongDate)
        return OnGetLongDate();
    return QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).toStdString();
}

std::optional<std::string> TCvnLibraryActions::AskPlaylistName(const std::string& defaultName) const {
    // Callers test only whether the optional holds a value. An empty string inside it still counts
    // as an answer and goes on to the songs manager.
    return FPrompts.InputQuery(NewPlaylistPrompt, defaultName);
}

void TCvnLibraryActions::ShowTrackProperties(int32_t fileId, int32_t songId) const {
    if (OnShowTrackProperties)
        OnShowTrackProperties(fileId, songId);
}

// ---- Save as a new playlist -------------------------------------------------------------

void TCvnLibraryActions::SaveSelectedFilesAsNewPlaylists() {
    // The default name is fetched before the question is asked. The save call gets just the name,
    // so which files are saved is up to the songs manager.
    if (const auto name = AskPlaylistName(FManager.NewPlaylistName()))
        FManager.SaveSelectedFilesAsNewPlaylist(*name);
}

void TCvnLibraryActions::SaveFolderAsNewPlaylists() {
    // Directory nodes also stand for playlists and My Habits lists, so the view is checked before
    // any of them is treated as a folder.
    if (!Showing(ShowType::mstMyFolders))
        return;
    // One question and one playlist per folder; a cancelled one skips only its folder.
    for (TCvnUltraTreeShowDirectory* dir : SelectedSourceDirs()) {
        const auto name = AskPlaylistName(DatedName("Folder", dir->Title().Caption(), " ", LongDate()));
        if (!name)
            continue;
        // The save call takes no folder, so the folder is handed over as the browser's selected
        // directory, which must be set first. The loop walks its own vector of folders, so moving
        // the selection here does not disturb it. A cancelled question leaves the selection as it
        // was.
        Browser().SetSelDir(dir);
        FManager.SaveFolderAsNewPlaylist(*name);
    }
}

void TCvnLibraryActions::SaveSelectedSongsAsNewPlaylists() {
    if (const auto name = AskPlaylistName(FManager.NewPlaylistName()))
        FManager.SaveSelectedSongsAsNewPlaylist(*name);
}

void TCvnLibraryActions::SaveAlbumAsNewPlaylists() {
    // The album is read here for the default name and to make sure there is one; the save call
    // itself gets only the name.
    const TCvnUltraTreeShowAlbum* album = Browser().SelAlbum();
    if (album == nullptr)
        return;
    if (const auto name = AskPlaylistName(DatedName("Album", album->AlbumName(), " ", LongDate())))
        FManager.SaveAlbumAsNewPlaylist(*name);
}

void TCvnLibraryActions::SaveArtistAsNewPlaylists() {
    if (!Showing(ShowType::mstMyArtists))
        return;
    // Unlike the folder command, the artist is passed to the save call directly, so the browser's
    // selection need not be moved. Cancelling one question skips that artist and goes on with the
    // next.
    for (const TCvnUltraTreeShowArtist* artist : SelectedSourceArtists())
        if (const auto name = AskPlaylistName(DatedName("Artist", artist->ArtistName(), "  ", LongDate())))
            FManager.SaveArtistAsNewPlaylist(artist, *name);
}

void TCvnLibraryActions::SaveMyHabitsSelectedAsNewPlaylists() {
    if (const auto name = AskPlaylistName(FManager.NewPlaylistName()))
        FManager.SaveMyHabitsSelectedAsNewPlaylist(*name);
}

void TCvnLibraryActions::SaveMyHabitsDirectoryAsNewPlaylists() {
    const TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (dir == nullptr)
        return;
    if (const auto name = AskPlaylistName(DatedName("My Habits", dir->Title().Caption(), " ", LongDate())))
        FManager.SaveMyHabitsDirectoryAsNewPlaylist(*name);
}

void TCvnLibraryActions::SaveNowPlayingAsNewPlaylist() {
    // Checked before the name is asked for, so the user does not type a name for nothing. The null
    // test must stay first, because Count is called through the same pointer.
    if (FManager.MCPlaylist() == nullptr || FManager.MCPlaylist()->Count() == 0) {
        FPrompts.ShowMessage(EmptyNowPlayingText);
        return;
    }
    if (const auto name = AskPlaylistName(FManager.NewPlaylistName()))
        FManager.SaveNowPlayingAsNewPlaylist(*name);
}

// ---- Rename --------------------------------------------------------------------------------

void TCvnLibraryActions::RenameDir() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    // RenamePlaylists works on the same selected directory. The view test is what keeps this
    // command from treating a playlist node as a folder.
    if (!Showing(ShowType::mstMyFolders) || dir == nullptr)
        return;
    if (const auto title = FPrompts.InputQuery("Please enter a new directory name:", dir->Title().Caption()))
        FManager.RenameDirectory(dir, *title);
}

void TCvnLibraryActions::RenameFile() {
    TCvnUltraTreeShowFile* file = Browser().SelFile();
    // The prompt is about a single file, so a selection of several does nothing.
    if (file == nullptr || SelCount() > 1)
        return;
    TCvnSongFileDetail record;
    if (FManager.LocalMan()->GetFileDetail(file->FileId(), record)) {
        // The extension is set aside and only the title is offered for editing. For "Intro.mp3"
        // the prompt shows "Intro", and typing "Opening" renames the file to "Opening.mp3". Typing
        // "Opening.mp3" would give "Opening.mp3.mp3", as the extension is appended whatever was
        // typed.
        const std::string extension = ExtensionOf(record.FileName());
        const auto stem = FPrompts.InputQuery("Please enter a new file name:",
                                              TCvnSongsManager::FileTitle(record.FileName()));
        // The typed part alone must be a name: an empty one, "." or ".." would
        // leave only the extension or point at a folder once it is appended.
        if (stem && !platform::IsPlainFileName(*stem))
            FPrompts.ShowMessage("\"" + *stem + "\" is not a valid file name.");
        else if (stem)
            FManager.RenameLibraryFile(file, *stem + extension);
    }
    // Reached whether the rename went ahead, was cancelled or was turned down. The titles are
    // looked up again from the library, so an extra run does no more than repeat the lookup.
    RetitleNowPlaying();
}

void TCvnLibraryActions::RenameArtist() {
    TCvnUltraTreeShowArtist* artist = Browser().SelArtist();
    if (!Showing(ShowType::mstMyArtists) || artist == nullptr)
        return;
    if (const auto name = FPrompts.InputQuery("Please enter a new artist name:", artist->ArtistName()))
        FManager.RenameArtist(artist, *name);
}

void TCvnLibraryActions::RenameSong() {
    TCvnUltraTreeShowSong* song = Browser().SelSong();
    if (song == nullptr || SelCount() > 1)
        return;
    // The name offered for editing comes from the library's record, not from the text of the tree
    // node.
    TCvnSongDetail record;
    FManager.LocalMan()->GetSongDetail(song->SongId(), record);
    if (const auto name = FPrompts.InputQuery("Please enter a new song name:", record.SongName()))
        FManager.RenameSong(song, *name);
    // Now Playing shows song names, so its entries must be read again after a rename.
    RetitleNowPlaying();
}

void TCvnLibraryActions::RenameAlbum() {
    TCvnUltraTreeShowAlbum* album = Browser().SelAlbum();
    if (album == nullptr)
        return;
    TCvnAlbumDetail record;
    FManager.LocalMan()->GetAlbumDetail(album->AlbumId(), record);
    // No retitling follows here: Now Playing entries are titled from the song name or the file
    // name, and an album's name is part of neither.
    if (const auto name = FPrompts.InputQuery("Please enter a new album name:", record.AlbumName()))
        FManager.RenameAlbum(album, *name);
}

void TCvnLibraryActions::RenamePlaylists() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (dir == nullptr)
        return;
    if (const auto title = FPrompts.InputQuery("Please enter a new playlist title:", dir->Title().Caption()))
        FManager.RenamePlaylist(dir, *title);
}

void TCvnLibraryActions::RetitleNowPlaying() const {
    TCvnLocalManager& library = *FManager.LocalMan();
    // Each entry takes the first title that can be found: the song's name, then the file's title
    // without extension, then the fixed unknown text. An entry with song id 0 and a file named
    // "Intro.mp3" becomes "Intro". Ids of 0 or less mean there is nothing to look up, so the
    // library is not asked.
    FManager.NowPlaying().Retitle([&library](const TCvnPlaylistItem& item) {
        if (TCvnSongDetail song; item.SongId() > 0 && library.GetSongDetail(item.SongId(), song))
            return song.SongName();
        if (TCvnSongFileDetail file; item.FileId() > 0 && library.GetFileDetail(item.FileId(), file))
            return TCvnSongsManager::FileTitle(file.FileName());
        // The explicit std::string is needed: the lambda's return type is deduced, and every
        // return must yield the same type.
        return std::string(UnknownSongTitle);
    });
    // Comes after the retitling, so that what is redrawn carries the new titles.
    RefreshNowPlaying();
}

// ---- Delete ------------------------------------------------------------------------------------

void TCvnLibraryActions::DelFile() {
    TCvnUltraTreeShowFile* file = Browser().SelFile();
    if (file == nullptr || SelCount() > 1)
        return;
    TCvnSongFileDetail record;
    // The question shows the library's file name. When the library has no record for the id, the
    // node's caption is used instead, and the file can still be deleted.
    const std::string name = FManager.LocalMan()->GetFileDetail(file->FileId(), record)
                                 ? record.FileName()
                                 : file->Title().Caption();
    if (FPrompts.Confirm(DeleteQuestion("file", name)))
        FManager.DeleteLibraryFile(file);
}

void TCvnLibraryActions::DelDir() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    // The view test keeps this command off playlist nodes, which are directories too and are
    // deleted through DeletePlaylists.
    if (!Showing(ShowType::mstMyFolders) || dir == nullptr)
        return;
    if (FPrompts.Confirm(DeleteQuestion("folder", dir->Title().Caption())))
        FManager.DeleteDirectory(dir);
}

void TCvnLibraryActions::DelSong() {
    TCvnUltraTreeShowSong* song = Browser().SelSong();
    if (song == nullptr || SelCount() > 1)
        return;
    if (FPrompts.Confirm(DeleteQuestion("song", song->SongName())))
        FManager.DeleteSong(song);
}

void TCvnLibraryActions::DelAlbum() {
    TCvnUltraTreeShowAlbum* album = Browser().SelAlbum();
    if (album == nullptr)
        return;
    if (FPrompts.Confirm(DeleteQuestion("album", album->AlbumName())))
        FManager.DeleteAlbum(album);
}

void TCvnLibraryActions::DelArtist() {
    TCvnUltraTreeShowArtist* artist = Browser().SelArtist();
    if (!Showing(ShowType::mstMyArtists) || artist == nullptr)
        return;
    // The name is looked up by artist id, so the question shows what the library holds rather than
    // the node's own text.
    const std::string name = FManager.LocalMan()->GetArtistName(artist->ArtistId());
    if (FPrompts.Confirm(DeleteQuestion("artist", name)))
        FManager.DeleteArtist(artist);
}

void TCvnLibraryActions::DeletePlaylists() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (dir == nullptr)
        return;
    if (FPrompts.Confirm(DeleteQuestion("playlists", dir->Title().Caption())))
        FManager.DeletePlaylist(dir);
}

void TCvnLibraryActions::DeletePlaylistsSelectedSongs() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    const TCvnUltraTreeShowFile* file = Browser().SelFile();
    // Both are required because the removal is made from a given playlist: the delete call takes
    // the directory as well as the entry.
    if (dir == nullptr || file == nullptr || SelCount() > 1)
        return;
    if (FPrompts.Confirm(DeleteQuestion("song", FManager.GetPlayTitle(0, file->FileId()))))
        FManager.DeletePlaylistFile(dir, file);
}

void TCvnLibraryActions::DeleteMyFavoriteSelectedSongs() {
    TCvnUltraTreeShowDirectory* favourites = FManager.MyFavoriteSongsUSDir();
    if (favourites == nullptr)
        return;
    // Each removal frees a node: the selection is taken as ids first and
    // each favourite found again before it goes.
    std::vector<int32_t> fileIds;
    // Selected entries that belong to another directory are passed over, so this command removes
    // from the favourites list alone.
    for (const TCvnUltraTreeShowFile* entry : SelectedFiles())
        if (entry->Dir() == favourites)
            fileIds.push_back(entry->FileId());
    for (const int32_t fileId : fileIds) {
        // The list is fetched and searched afresh for each id, because the previous removal may
        // have changed it. If an id was collected twice, the second pass removes another node with
        // that id or, finding none, does nothing.
        const std::vector<TCvnUltraTreeShowFile*>& files = favourites->Files();
        const auto found =
            std::find_if(files.begin(), files.end(),
                         [fileId](const TCvnUltraTreeShowFile* node) { return node->FileId() == fileId; });
        if (found != files.end())
            FManager.DeleteFromFavorites(*found);
    }
}

void TCvnLibraryActions::DeleteMyFavoriteAllSongs() {
    FManager.ClearFavorites();
}

// ---- The rest -------------------------------------------------------------------------------------

std::string TCvnLibraryActions::FolderGoneText(const std::string& folder) {
    return "The folder " + folder +
           " is not there: it was moved or deleted, or it is on a drive that is not connected.";
}

std::string TCvnLibraryActions::NoFileManagerText(const std::string& folder) {
    return "No file manager could show the folder " + folder +
           ". Install a file manager, or open the folder in one yourself.";
}

void TCvnLibraryActions::LocateFileFolder(int32_t fileId) const {
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    TCvnLocalManager& library = *FManager.LocalMan();
    // Two lookups in order: the file's record gives its directory id, and that id gives the path.
    // If either record is missing, nothing is opened and no message appears.
    if (library.GetFileDetail(fileId, file) && library.GetDirDetail(file.DirId(), dir))
        LocateFolderOrTell(dir.Directory());
}

// The desktop shows the folder, or the user learns why it does not.
void TCvnLibraryActions::LocateFolderOrTell(const std::string& folder) const {
    if (TCvnSongsManager::LocateFolder(folder))
        return;
    // The folder is examined only after the desktop failed to show it, to choose between the two
    // messages. The error_code overload does not throw and returns false on an error, so a path
    // that cannot be checked gets the "not there" text.
    std::error_code error;
    const bool there = std::filesystem::is_directory(folder, error);
    FPrompts.ShowMessage(there ? NoFileManagerText(folder) : FolderGoneText(folder));
}

void TCvnLibraryActions::LocFile() {
    if (const TCvnUltraTreeShowFile* file = Browser().SelFile())
        LocateFileFolder(file->FileId());
}

void TCvnLibraryActions::LocSong() {
    // A song is located through the file it belongs to, so this opens the same folder as locating
    // that file would.
    if (const TCvnUltraTreeShowSong* song = Browser().SelSong())
        LocateFileFolder(song->FileId());
}

void TCvnLibraryActions::LocDir() {
    const TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (!Showing(ShowType::mstMyFolders) || dir == nullptr)
        return;
    // The path comes from the library's directory record, found by id; the node's caption is not
    // used as a path.
    if (TCvnDirectoryDetail detail; FManager.LocalMan()->GetDirDetail(dir->DirId(), detail))
        LocateFolderOrTell(detail.Directory());
}

void TCvnLibraryActions::RefreshDir() {
    TCvnUltraTreeShowDirectory* dir = Browser().SelDir();
    if (Showing(ShowType::mstMyFolders) && dir != nullptr)
        FManager.RefreshFolder(dir);
}

void TCvnLibraryActions::ChangeAlbumPic() {
    TCvnUltraTreeShowAlbum* album = Browser().SelAlbum();
    if (album == nullptr)
        return;
    // The second filter lets the user pick a file of any kind, so the path passed on need not be a
    // picture. An empty list leaves the album's art alone, and of several files just the first is
    // used.
    const std::vector<std::string> files = FPrompts.OpenFiles(
        {"Change Album Art", "Pictures (*.bmp *.jpg *.jpeg *.png *.gif);;All files (*)", false});
    if (!files.empty())
        FManager.ChangeAlbumArt(album, files.front());
}

void TCvnLibraryActions::AddFilesToMyFavoriteSongs() {
    if (!Showing(ShowType::mstMyFolders))
        return;
    // File entries are added with song id 0 and their file id, while the songs command passes both
    // ids. The refresh waits until after the loop, so it runs once however many files were added.
    for (const TCvnUltraTreeShowFile* file : SelectedFiles())
        FManager.AddToMyFavoriteSongs(0, file->FileId());
    FManager.RefreshFavoritesIfHabits();
}

void TCvnLibraryActions::AddSongsToMyFavoriteSongs() {
    if (!Showing(ShowType::mstMyArtists))
        return;
    // The selection can hold nodes of other kinds; the cast gives null for those and they are
    // skipped.
    for (int i = 0; i < SelCount(); ++i)
        if (const auto* song = dynamic_cast<const TCvnUltraTreeShowSong*>(Browser().SelItem(i)))
            FManager.AddToMyFavoriteSongs(song->SongId(), song->FileId());
    FManager.RefreshFavoritesIfHabits();
}

void TCvnLibraryActions::ShowFileProperties() {
    if (const TCvnUltraTreeShowFile* file = Browser().SelFile())
        ShowTrackProperties(file->FileId(), FindSongIdOfFile(file->FileId()));
}

void TCvnLibraryActions::ShowSongProperties() {
    // Passes the song's own id. ShowFileProperties can offer only the first song of a file, which
    // makes a difference when one file holds several songs.
    if (const TCvnUltraTreeShowSong* song = Browser().SelSong())
        ShowTrackProperties(song->FileId(), song->SongId());
}

void TCvnLibraryActions::ShowMyHabitsSongProperties() {
    const TCvnUltraTreeShowFile* file = Browser().SelFile();
    // A Top Hits Artists entry is an artist, not a file.
    if (file != nullptr && file->Dir() != FManager.TopHitsArtistsUSDir())
        ShowFileProperties();
}

void TCvnLibraryActions::GotoArtist() {
    const TCvnUltraTreeShowFile* entry = Browser().SelFile();
    if (Browser().SelDir() == nullptr || entry == nullptr)
        return;
    // The entry's file id is used as an artist id here, which fits artist entries such as those of
    // Top Hits Artists. If no tree node has that id, the selection stays where it is.
    if (TTreeNode* node = FManager.FindArtistTreeNodeById(entry->FileId()))
        FManager.TreeLib()->Select(node);
}

void TCvnLibraryActions::CreateNewAlbum() {
    // Needs a selected artist, since the new album is created under that artist.
    if (Showing(ShowType::mstMyArtists) && Browser().SelArtist() != nullptr)
        FManager.CreateNewAlbum(Browser().SelArtist());
}
