#pragma once

#include "ui/songsmanager/CvnSongsManagerTypes.h"
#include "ui/songsmanager/FolderRuns.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TCvnSongsManager;
class TCvnUltraTreeShowAlbum;
class TCvnUltraTreeShowArtist;
class TCvnUltraTreeShowDirectory;
class TTreeNode;

// The folders and artists views kept between switches. The browser holds the
// nodes of the shown view and those of each view kept aside; this keeps what
// tells whether they still show the library (their stamps) and the links
// from the library tree's children to the browser nodes of the shown view,
// each view's under a number of its own, so that showing a view again binds
// its tree children all at once. It also builds the folders view aside while
// another view shows. The songs manager owns one and builds the views.
//
// User-interface thread only.
class TCvnKeptViews {
public:
    // What a folders or artists view shows is fixed by the stores it shows
    // (those of folders and files, or those of artists, albums and songs),
    // the library's generation and the file order: equal stamps, equal views.
    struct ViewStamp {
        TCvnCatalogShowType view = TCvnCatalogShowType::mstNone;
        uint64_t revision = 0;
        uint64_t generation = 0;
        bool filesSorted = false;
        bool operator==(const ViewStamp&) const = default;
    };

    explicit TCvnKeptViews(TCvnSongsManager& manager);
    ~TCvnKeptViews();
    TCvnKeptViews(const TCvnKeptViews&) = delete;
    TCvnKeptViews& operator=(const TCvnKeptViews&) = delete;

    // ---- Links of the shown view's browser nodes to their tree nodes ----
    // The number tree nodes hand out their browser node under.
    uint32_t ShownNumber() const { return FBound.view; }
    void Bind(TTreeNode* treeNode, TCvnUltraTreeShowDirectory* dir);
    void Bind(TTreeNode* treeNode, TCvnUltraTreeShowArtist* artist);
    void Unbind(const TCvnUltraTreeShowDirectory* dir) { FBound.dirs.erase(dir); }
    void Unbind(const TCvnUltraTreeShowArtist* artist) { FBound.artists.erase(artist); }
    TTreeNode* TreeNodeOf(const TCvnUltraTreeShowDirectory* dir) const;
    TTreeNode* TreeNodeOf(const TCvnUltraTreeShowArtist* artist) const;
    // From now on no tree child hands out a browser node; the shown view's
    // links are set aside until it is left.
    void Detach();
    // The tree nodes are about to go: no link may outlive them.
    void ForgetTreeBindings();

    // ---- Keeping the views ----
    ViewStamp StampOf(TCvnCatalogShowType view) const;
    // The view the browser shows now was built as stamped (before its build:
    // a change made meanwhile makes the next switch build again).
    void SetShown(const ViewStamp& built) { FShownView = built; }
    // The browser freed every node: nothing is shown or kept any more.
    void ForgetViews();
    // The browser leaves the shown view, after Detach: a folders or artists
    // view that still shows the library is kept whole, any other is freed.
    void KeepOrFreeShown();
    // The browser shows a folders or artists view as built, not one waiting for its build.
    bool ShowsBuiltView() const { return FShownView.view != TCvnCatalogShowType::mstNone; }
    // True when the browser already shows the view as a build would make it
    // now: it is shown, or kept since a library that has not changed.
    bool ReuseBuiltView(TCvnCatalogShowType view);
    // Held by an edit that updates the shown view's nodes in place: a view
    // that showed the library before the edit shows it after the edit too, and
    // keeps showing it without a build.
    class InPlaceEdit {
    public:
        explicit InPlaceEdit(TCvnKeptViews& views) : FViews(views), FWasCurrent(views.CanKeepShownView()) {}
        ~InPlaceEdit() {
            if (FWasCurrent)
                FViews.RestampShown();
        }
        InPlaceEdit(const InPlaceEdit&) = delete;
        InPlaceEdit& operator=(const InPlaceEdit&) = delete;

    private:
        TCvnKeptViews& FViews;
        bool FWasCurrent;
    };
    // The first artist of the artists view kept aside; none without one.
    TCvnUltraTreeShowArtist* KeptTopArtist() const;

    // Builds the folders view aside while another view shows, so that the
    // first visit to it costs what a return does. Begin takes the library's
    // folders (read now when not given), each Continue makes a part of the
    // folder nodes (then of the files, then of the folders' dates, then hands
    // the view to the browser to keep) and says whether more remains. A
    // library changed meanwhile, or a folders view shown or kept by then,
    // ends it with nothing kept; so does Abandon.
    void BeginFoldersViewAside();
    void BeginFoldersViewAside(std::vector<FolderRun> runs);
    bool ContinueFoldersViewAside();
    bool BuildingFoldersAside() const { return FFoldersAside != nullptr; }
    void AbandonFoldersAside();

private:
    // Back links from a view's browser nodes to their tree nodes.
    struct TreeBindings {
        // The view build the pairs belong to; tree nodes hand out their
        // browser node only while it is the shown one.
        uint32_t view = 0;
        std::unordered_map<const TCvnUltraTreeShowDirectory*, TTreeNode*> dirs;
        std::unordered_map<const TCvnUltraTreeShowArtist*, TTreeNode*> artists;
        bool Empty() const { return dirs.empty() && artists.empty(); }
    };
    struct FoldersAside;

    TreeBindings FreshBindings();
    TreeBindings& KeptBindingsOf(TCvnCatalogShowType view);
    ViewStamp& KeptStampOf(TCvnCatalogShowType view);
    void DropKeptView(TCvnCatalogShowType view);
    bool CanKeepShownView() const;
    void RestampShown();
    void BindAgain(TreeBindings& bindings);
    void LinkTreeNodesToView(TCvnCatalogShowType view);
    bool FoldersAsideWanted(const ViewStamp& stamp) const;
    void MakeFoldersAside(FoldersAside& aside, int count);

    TCvnSongsManager& FManager;
    // The view the browser shows as it was built, and the views it keeps
    // aside; a stamp of mstNone holds no view.
    ViewStamp FShownView;
    ViewStamp FKeptFolders;
    ViewStamp FKeptArtists;
    std::unique_ptr<FoldersAside> FFoldersAside;
    // The number of the last view build.
    uint32_t FViewBuilds = 0;
    // Back links from the browser nodes shown now to their tree nodes, under
    // a number of its own from the construction on.
    TreeBindings FBound = FreshBindings();
    // The pairs of the shown view that Detach unbound, until the view is
    // left; and those of each view kept aside. Showing them again under their
    // own number spares a switch a visit of every tree child.
    TreeBindings FUnbound;
    TreeBindings FKeptFoldersBindings;
    TreeBindings FKeptArtistsBindings;
};
