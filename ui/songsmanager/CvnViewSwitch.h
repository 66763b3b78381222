#pragma once

#include "ui/songsmanager/CvnSongsManagerTypes.h"

#include <functional>
#include <string>

class TCvnSongsManager;
class TCvnUltraTreeShowDirectory;
class TTreeNode;

// The switch between the browser's four views (folders, artists, My Habits,
// playlists) that the library tree's selection drives. It tells the songs
// manager which view to build and tells the main window, through its events,
// what to show for it: the view's check marks, buttons, menus and browser
// events, the busy cursor and the node hint.
//
// User-interface thread only.
class TCvnViewSwitch {
public:
    explicit TCvnViewSwitch(TCvnSongsManager& manager) : FManager(manager) {}
    ~TCvnViewSwitch();
    TCvnViewSwitch(const TCvnViewSwitch&) = delete;
    TCvnViewSwitch& operator=(const TCvnViewSwitch&) = delete;

    // The view a tree node belongs to: mstNone for none; the My Habits root
    // counts as My Favorite Songs; mstMyHabits is never answered.
    TCvnCatalogShowType ShowTypeOfNode(const TTreeNode* node) const;
    TCvnCatalogShowType CurrentShowType() const { return FCurrentShowType; }
    // Tree selections before this is set are ignored (the start-up builds the tree).
    void SetStartupDone(bool done) { FStartupDone = done; }

    // The tree's selection changed to node: with the workers paused and the
    // busy cursor on (both restored on every way out, errors included), the
    // view switches and the node's item is brought into view.
    void TreeLibChange(TTreeNode* node);
    // Rebuilds the browser when the node belongs to another view; moving
    // between the My Habits nodes rebuilds nothing.
    void SwitchShowType(TTreeNode* node);

    // The four My Habits folders of the browser, made on each entry to that view.
    TCvnUltraTreeShowDirectory* MyHabitsFolderOf(TCvnCatalogShowType type) const;

    // The view (mstMyFolders, mstMyArtists, mstMyHabits or mstPlaylists) has
    // been entered: check its action, press its button, bind its browser
    // events, enable its submenu.
    std::function<void(TCvnCatalogShowType view)> OnViewEntered;
    // Before the new view is built: every view submenu off.
    std::function<void()> OnViewMenusDisabled;
    // The view's action gets its check mark (the node's item is brought into view).
    std::function<void(TCvnCatalogShowType view)> OnViewChecked;
    std::function<void(bool busy)> OnBusy;
    std::function<void(const std::string& hint)> OnNodeHint;

private:
    void CollapseOtherRoots(TCvnCatalogShowType view);
    void ForgetMyHabitsFolders();
    bool MyHabitsFoldersFreed(TCvnCatalogShowType type) const;
    void RebuildMyHabitsFolders();
    void BringIntoView(TTreeNode* node);
    void BringSelectedIntoView();
    void ScrollToFolder(TCvnUltraTreeShowDirectory* dir);
    std::string NodeHint(const TTreeNode* node) const;
    bool IsChildOf(const TTreeNode* node, const TTreeNode* root) const;
    bool IsRootOrChildOf(const TTreeNode* node, const TTreeNode* root) const {
        return node == root || IsChildOf(node, root);
    }

    TCvnSongsManager& FManager;
    TCvnCatalogShowType FCurrentShowType = TCvnCatalogShowType::mstNone;
    bool FStartupDone = false;
    // A switch has asked the manager to report the folders view it found loading.
    bool FAwaitsFolders = false;
};
