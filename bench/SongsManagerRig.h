/*
 * Builds a songs manager with its views and library in one constructor, so that a benchmark can
 * drive it without a main window. The constructor opens the library first, then hands the manager
 * its tree nodes, browser, playlist and media center, and loads last. The accessors return
 * references into the rig, valid only while it lives. A QApplication must exist before a rig is
 * made, as it holds widgets.
 */
#pragma once

#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/FakePlayCore.h"
#include "library/FakeWinampTransport.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/QtLibraryTree.h"

#include "BenchApplication.h"

#include <QTreeWidget>

#include <unistd.h>

#include <memory>
#include <string>

// A songs manager over a library opened in work (a fake play core and
// outside-player transport), wired to the program's tree with the window's
// eight roots and an offscreen browser, as the main window wires it.
class SongsManagerRig {
public:
    // The process id ends the transport's name: "SongsManagerBench" in process 4321 becomes
    // "SongsManagerBench4321", so two runs at once do not share a name.
    SongsManagerRig(const std::string& work, const std::string& name)
        : FCenter(std::make_unique<corvane_test::FakePlayCore>()),
          FManager(std::make_unique<TCvnPlayWithManager>(std::make_unique<TCvnWinampAPI>(
              std::make_unique<corvane_test::FakeWinampTransport>(), name + std::to_string(::getpid())))),
          FTree(&FWidget) {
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
        FNowPlaying.resize(600, 400);
        FManager.SetUltraPlaylist(&FNowPlaying);
        FManager.SetMediaCenter(&FCenter);
        // Comes after all the setters, so the load finds the nodes, the views and the opened
        // library in place.
        FManager.StartupLoad();
    }

    TCvnSongsManager& Manager() { return FManager; }
    TCvnMediaCenter& Center() { return FCenter; }
    TCvnLocalManager& Library() { return *FCenter.Lib()->LocalMan(); }
    QtLibraryTree& Tree() { return FTree; }
    TCvnUltraTreeShow& Browser() { return FBrowser; }

private:
    // Members are destroyed in reverse order: the views go before the manager, and the manager
    // before the center it was given. FWidget stands before FTree, which takes its address.
    TCvnMediaCenter FCenter;
    TCvnSongsManager FManager;
    QTreeWidget FWidget;
    QtLibraryTree FTree;
    TCvnUltraTreeShow FBrowser;
    TCvnUltraPlaylist FNowPlaying;
};
