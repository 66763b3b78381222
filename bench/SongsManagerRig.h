#pragma once

#include "library/CvnLocalManager.h"
#include "library/CvnMediaCenter.h"
#include "library/CvnMediaLibrarys.h"
#include "library/CvnPlayWithManager.h"
#include "library/FakePlayCore.h"
#include "library/FakeWinampTransport.h"
#include "ui/CvnSongsManager.h"
#include "ui/CvnUltraTreeShow.h"
#include "ui/QtLibraryTree.h"

#include <QApplication>
#include <QTreeWidget>

#include <unistd.h>

#include <memory>
#include <string>

// The one offscreen application of a benchmark binary.
inline void EnsureOffscreenApplication() {
    static std::unique_ptr<QApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "corvane-bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
}

// A songs manager over a library opened in work (a fake play core and
// outside-player transport), wired to the program's tree and an offscreen
// browser, as the main window wires it.
class SongsManagerRig {
public:
    SongsManagerRig(const std::string& work, const std::string& name)
        : FCenter(std::make_unique<corvane_test::FakePlayCore>()),
          FManager(std::make_unique<TCvnPlayWithManager>(std::make_unique<TCvnWinampAPI>(
              std::make_unique<corvane_test::FakeWinampTransport>(), name + std::to_string(::getpid())))),
          FTree(&FWidget) {
        FCenter.SetWorkPath(work);
        FCenter.OpenLib();
        FManager.SetWorkPath(work);
        FManager.SetTreeLib(&FTree);
        FManager.SetMyFoldersNode(FTree.AddRoot("My Folders"));
        FManager.SetMyArtistsNode(FTree.AddRoot("My Artists"));
        FManager.SetPlaylistsNode(FTree.AddRoot("My Playlists"));
        FBrowser.resize(1280, 800);
        FManager.SetMediaBrowser(&FBrowser);
        FManager.SetMediaCenter(&FCenter);
        FManager.StartupLoad();
    }

    TCvnSongsManager& Manager() { return FManager; }
    TCvnMediaCenter& Center() { return FCenter; }
    TCvnLocalManager& Library() { return *FCenter.Lib()->LocalMan(); }
    const TCvnUltraTreeShow& Browser() const { return FBrowser; }

private:
    TCvnMediaCenter FCenter;
    TCvnSongsManager FManager;
    QTreeWidget FWidget;
    QtLibraryTree FTree;
    TCvnUltraTreeShow FBrowser;
};
