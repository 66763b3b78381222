/*
 * Wires a songs manager to a media centre, a fake tree, a browser and a fake outside player, then
 * loads it, so a test body starts with a working manager. Tests put files and songs into the
 * library through the helpers, switch the view with Show, and read the result back as captions
 * from the tree or the browser. The manager works on the fixture's own members, so their order of
 * declaration matters.
 */
#pragma once

#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/support/FakeLibraryTree.h"
#include "ui/support/WidgetApplication.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/FakePlayCore.h"
#include "library/FakeWinampTransport.h"
#include "support/TestEnvironment.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/songsmanager/ThreadPauseScope.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace ui_test {

using PauseScope = ThreadPauseScope;

// A songs manager over the real catalogue in a fresh work path, a fake tree
// with the program's roots, and a real browser.
class SongsManagerFixture : public WidgetTest {
protected:
    // FPlayer is handed to MakePlayWith by reference while FManager is being built. That works
    // because FPlayer is declared earlier: its nullptr initializer has already run and can't
    // overwrite the pointer afterwards. The work path is set before OpenLib, so the library opens
    // in the temporary folder, and StartupLoad comes last, when the roots, the browser and the
    // media centre are in place.
    SongsManagerFixture()
        : FWork(corvane_test::MakeTempFolder()), FCenter(std::make_unique<corvane_test::FakePlayCore>()),
          FManager(MakePlayWith(FPlayer)) {
        FCenter.SetWorkPath(FWork);
        FCenter.OpenLib();
        FManager.SetWorkPath(FWork);
        FManager.SetTreeLib(&FTree);
        FManager.SetMyFoldersNode(FTree.AddRoot("My Folders"));
        FManager.SetMyArtistsNode(FTree.AddRoot("My Artists"));
        FManager.SetMyHabitsNode(FTree.AddRoot("My Habits"));
        FManager.SetPlaylistsNode(FTree.AddRoot("My Playlists"));
        FBrowser.resize(400, 300);
        FManager.SetMediaBrowser(&FBrowser);
        FManager.SetMediaCenter(&FCenter);
        FManager.StartupLoad();
    }

    // A play-with manager over a fake outside player, which player is left pointing at.
    static std::unique_ptr<TCvnPlayWithManager> MakePlayWith(corvane_test::FakeWinampTransport*& player) {
        auto transport = std::make_unique<corvane_test::FakeWinampTransport>();
        // The raw pointer has to be taken before the transport is moved away below, as get() would
        // give null after that.
        player = transport.get();
        // The process id makes the name differ between test binaries running at the same time.
        return std::make_unique<TCvnPlayWithManager>(std::make_unique<TCvnWinampAPI>(
            std::move(transport), "SongsManagerTest" + std::to_string(::getpid())));
    }

    TCvnLocalManager& Library() { return *FCenter.Lib()->LocalMan(); }
    TCvnMyHabitsManager& Habits() { return *Library().MyHabits(); }

    // A file on disk, added to the library; its FileId.
    int32_t AddFile(const std::string& folder, const std::string& name) {
        // The folder must exist in the path as Music builds it; the returned id comes straight
        // from the library, so a test can pass it on to AddSong.
        const std::string path = Music(folder) + name;
        corvane_test::WriteFile(path, "not really audio");
        return Library().AddFileByPath(path);
    }
    // The parts are simply joined, so FWork has to end with a slash.
    std::string Music(const std::string& folder) const { return FWork + "music/" + folder + "/"; }

    // Adds the song with its artist and album as identification does; its SongId.
    int32_t AddSong(const std::string& artist, const std::string& album, const std::string& song,
                    int32_t fileId) {
        TCvnSongData data;
        data.SetArtistName(artist);
        data.SetAlbumName(album);
        data.SetSongName(song);
        data.SetSongType(TCvnSongType::mafMP3);
        int32_t artistId = Library().FindArtistId(artist);
        // An id of zero or less counts as not found. Two calls with the same artist and album
        // therefore share both ids and differ only in the song.
        if (artistId <= 0)
            artistId = Library().AddArtist(data);
        data.SetArtistId(artistId);
        // The album is looked up under its artist, so the artist's id must be known first; it must
        // also be in data before AddAlbum receives it.
        int32_t albumId = Library().FindAlbumId(artistId, album);
        if (albumId <= 0)
            albumId = Library().AddAlbum(data);
        data.SetAlbumId(albumId);
        return Library().AddSong(fileId, data);
    }

    // The nodes are detached while the old show type is still set; only then does the type change
    // and the browser get refilled.
    void Show(TCvnCatalogShowType type) {
        FManager.DetachTreeNodes();
        FManager.SetShowType(type);
        FManager.RefreshMediaBrowser();
    }

    // The four browser folders of the My Habits view, handed to the manager as the main window does.
    struct HabitsFolders {
        TCvnUltraTreeShowDirectory* favourites;
        TCvnUltraTreeShowDirectory* recent;
        TCvnUltraTreeShowDirectory* songs;
        TCvnUltraTreeShowDirectory* artists;
    };
    HabitsFolders AddHabitsFolders() {
        // Each folder is inserted after the one before it, which fixes their order in the browser
        // from favourites down to artists.
        HabitsFolders dirs{};
        dirs.favourites = FBrowser.InsertDirAfter(nullptr, "My Favorite Songs");
        dirs.recent = FBrowser.InsertDirAfter(dirs.favourites, "Recently Played");
        dirs.songs = FBrowser.InsertDirAfter(dirs.recent, "Top Hits Songs");
        dirs.artists = FBrowser.InsertDirAfter(dirs.songs, "Top Hits Artists");
        FManager.SetMyFavoriteSongsUSDir(dirs.favourites);
        FManager.SetRecentlyPlayedUSDir(dirs.recent);
        FManager.SetTopHitsSongsUSDir(dirs.songs);
        FManager.SetTopHitsArtistsUSDir(dirs.artists);
        return dirs;
    }

    std::vector<std::string> Children(TTreeNode* root) const { return FTree.Captions(root); }
    std::vector<std::string> BrowserFolders() const {
        std::vector<std::string> captions;
        for (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir(); dir != nullptr; dir = dir->Next())
            captions.push_back(dir->Title().Caption());
        return captions;
    }

    std::string FWork;
    TCvnMediaCenter FCenter;
    corvane_test::FakeLibraryTree FTree;
    TCvnUltraTreeShow FBrowser;
    // The outside player the manager's play-with manager talks to (owned by it).
    corvane_test::FakeWinampTransport* FPlayer = nullptr;
    // Declared last so that it is destroyed first, while the browser, the tree and the media
    // centre it was given still exist.
    TCvnSongsManager FManager;
};

} // namespace ui_test
