#pragma once

// The songs manager over a library of 100,000 songs (10,000 folders of 10
// files; 5,000 artists with 2 albums of 10 songs), with the program's tree
// (a QTreeWidget) and browser, for the benchmarks of the views.

#include "BenchNames.h"
#include "library/CvnLocalManager.h"
#include "library/CvnMediaCenter.h"
#include "library/CvnMediaLibrarys.h"
#include "library/CvnPlayWithManager.h"
#include "library/FakePlayCore.h"
#include "library/FakeWinampTransport.h"
#include "platform/ProgramPaths.h"
#include "platform/QtExecutor.h"
#include "ui/CvnSongsManager.h"
#include "ui/CvnUltraTreeShow.h"
#include "ui/QtLibraryTree.h"

#include <QApplication>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench_jukebox {

constexpr int FolderCount = 10000;
constexpr int FilesPerFolder = 10;
constexpr int ArtistCount = 5000;
constexpr int AlbumsPerArtist = 2;
constexpr int SongsPerAlbum = 10;

inline void EnsureApplication() {
    static std::unique_ptr<QApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "corvane_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
    // The workers' pause protocol runs the user-interface queue while it waits.
    static platform::QtExecutor executor;
    platform::SetUi(&executor);
}

// The library in memory (never saved), the program's tree with the window's
// eight roots, the browser, and the manager.
class Jukebox {
public:
    Jukebox()
        : FCenter(std::make_unique<corvane_test::FakePlayCore>()),
          FManager(std::make_unique<TCvnPlayWithManager>(
              std::make_unique<TCvnWinampAPI>(std::make_unique<corvane_test::FakeWinampTransport>(),
                                              "SongsManagerBench" + std::to_string(::getpid())))),
          FTree(&FWidget) {
        const std::string work = platform::WorkPath() + "SongsManagerBench/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        FCenter.SetWorkPath(work);
        FCenter.OpenLib();
        FManager.SetWorkPath(work);
        FManager.SetTreeLib(&FTree);
        FManager.SetMyArtistsNode(FTree.AddRoot("My Artists"));
        FManager.SetMyFoldersNode(FTree.AddRoot("My Folders"));
        TTreeNode* habits = FTree.AddRoot("My Habits");
        FManager.SetMyHabitsNode(habits);
        FManager.SetMyFavoriteSongsNode(FTree.AddChild(habits, "My Favorite Songs"));
        FManager.SetRecentlyPlayedNode(FTree.AddChild(habits, "Recently Played Songs"));
        FManager.SetTopHitsSongsNode(FTree.AddChild(habits, "Top Hits Songs"));
        FManager.SetTopHitsArtistsNode(FTree.AddChild(habits, "Top Hits Artists"));
        FManager.SetPlaylistsNode(FTree.AddRoot("My Playlists"));
        FBrowser.resize(1280, 800);
        FManager.SetMediaBrowser(&FBrowser);
        FManager.SetMediaCenter(&FCenter);
        FManager.StartupLoad();
        Fill();
    }

    TCvnSongsManager& Manager() { return FManager; }
    TCvnMediaCenter& Center() { return FCenter; }
    QtLibraryTree& Tree() { return FTree; }
    TCvnUltraTreeShow& Browser() { return FBrowser; }

private:
    void Fill() {
        TCvnLocalManager& library = *FCenter.Lib()->LocalMan();
        std::vector<int32_t> fileIds;
        fileIds.reserve(FolderCount * FilesPerFolder);
        for (int folder = 0; folder < FolderCount; ++folder) {
            const std::string path = "/music/" + NumberedName("Folder", folder) + "/";
            for (int file = 0; file < FilesPerFolder; ++file)
                fileIds.push_back(library.AddFileByPath(path + NumberedName("Track", file) + ".mp3", 180000));
        }
        size_t nextFile = 0;
        for (int artist = 0; artist < ArtistCount; ++artist) {
            TCvnSongData data;
            data.SetArtistName(NumberedName("Artist", artist));
            data.SetArtistId(library.AddArtist(data));
            for (int album = 0; album < AlbumsPerArtist; ++album) {
                data.SetAlbumName(NumberedName("Album", album));
                // Albums next to each other differ in year, as in a real collection.
                data.SetReleaseDate(std::to_string(1950 + (artist * AlbumsPerArtist + album) % 70));
                data.SetAlbumId(library.AddAlbum(data));
                for (int song = 0; song < SongsPerAlbum; ++song) {
                    data.SetSongName(NumberedName("Song", song));
                    data.SetSongType(TCvnSongType::mafMP3);
                    data.SetSongLength(180000);
                    library.AddSong(fileIds[nextFile++], data);
                }
            }
        }
    }

    TCvnMediaCenter FCenter;
    TCvnSongsManager FManager;
    QTreeWidget FWidget;
    QtLibraryTree FTree;
    TCvnUltraTreeShow FBrowser;
};

// One library for every benchmark of a binary.
inline Jukebox& Shared() {
    EnsureApplication();
    static Jukebox jukebox;
    return jukebox;
}

} // namespace bench_jukebox
