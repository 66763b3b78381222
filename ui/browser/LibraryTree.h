#pragma once

#include <cstdint>
#include <string>

class TCvnPlaylistManager;
class TCvnUltraTreeShowArtist;
class TCvnUltraTreeShowDirectory;

// What a child of a library-tree root stands for. The id (DirId, ArtistId)
// is kept in every view, so a child is always bound to its library item by
// id. A child of My Playlists carries its saved playlist in every view.
//
// The browser node of a child is bound together with the number of the view
// build it belongs to, and handed out only while the browser shows that very
// build (its owner says which number that is). Leaving a view, or coming
// back to one kept aside, thus changes one number instead of every child, and
// a node the browser has freed or put aside is never handed out.
struct TTreeNodeData {
    int32_t Id = 0;
    TCvnPlaylistManager* Playlist = nullptr;

    TCvnUltraTreeShowDirectory* Dir(uint32_t shownView) const { return Shown(shownView) ? FDir : nullptr; }
    TCvnUltraTreeShowArtist* Artist(uint32_t shownView) const { return Shown(shownView) ? FArtist : nullptr; }
    void Bind(uint32_t view, TCvnUltraTreeShowDirectory* dir) {
        FView = view;
        FDir = dir;
        FArtist = nullptr;
    }
    void Bind(uint32_t view, TCvnUltraTreeShowArtist* artist) {
        FView = view;
        FDir = nullptr;
        FArtist = artist;
    }

private:
    // View number 0 stands for no view.
    bool Shown(uint32_t shownView) const { return shownView != 0 && shownView == FView; }

    uint32_t FView = 0;
    TCvnUltraTreeShowDirectory* FDir = nullptr;
    TCvnUltraTreeShowArtist* FArtist = nullptr;
};

// A node of the library tree. Each tree implementation derives its own node.
class TTreeNode {
public:
    virtual ~TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TTreeNodeData& Data() { return FData; }
    const TTreeNodeData& Data() const { return FData; }
    int ImageIndex() const { return FImageIndex; }
    int SelectedIndex() const { return FSelectedIndex; }

protected:
    TTreeNode() = default;
    void StoreImages(int image, int selected) {
        FImageIndex = image;
        FSelectedIndex = selected;
    }

private:
    TTreeNodeData FData;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
};

// The library tree as the songs manager drives it: roots with ordered
// children, captions, image indexes and a multi-selection that remembers the
// order in which nodes were selected. The program's tree is a QTreeWidget
// (QtLibraryTree); tests use an in-memory tree. User-interface thread only.
class LibraryTree {
public:
    virtual ~LibraryTree() = default;

    virtual TTreeNode* AddRoot(const std::string& caption) = 0;
    // A new last child of parent.
    virtual TTreeNode* AddChild(TTreeNode* parent, const std::string& caption) = 0;
    // A new sibling right before or right after sibling.
    virtual TTreeNode* InsertBefore(TTreeNode* sibling, const std::string& caption) = 0;
    virtual TTreeNode* InsertAfter(TTreeNode* sibling, const std::string& caption) = 0;
    // Frees the node with its children; it leaves the selection.
    virtual void DeleteNode(TTreeNode* node) = 0;
    virtual void DeleteChildren(TTreeNode* parent) = 0;

    virtual int ChildCount(const TTreeNode* parent) const = 0;
    virtual TTreeNode* Child(const TTreeNode* parent, int index) const = 0;
    virtual TTreeNode* Parent(const TTreeNode* node) const = 0;
    virtual TTreeNode* PrevSibling(const TTreeNode* node) const = 0;
    virtual TTreeNode* NextSibling(const TTreeNode* node) const = 0;

    // UTF-8.
    virtual std::string Caption(const TTreeNode* node) const = 0;
    virtual void SetCaption(TTreeNode* node, const std::string& caption) = 0;
    // Indexes into the tree's image list: the normal and the selected picture.
    virtual void SetImages(TTreeNode* node, int image, int selected) = 0;

    // Closes the node and every node below it; opens the node.
    virtual void Collapse(TTreeNode* node) = 0;
    virtual void Expand(TTreeNode* node) = 0;
    virtual bool Expanded(const TTreeNode* node) const = 0;

    // Bulk changes between these two repaint once.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    // The selected nodes in the order the user selected them.
    virtual int SelectedCount() const = 0;
    virtual TTreeNode* Selected(int index) const = 0;
    // Makes node the only selected node and the current one.
    virtual void Select(TTreeNode* node) = 0;
};

// Keeps a tree inside one update on every way out of a scope.
class TreeUpdateScope {
public:
    explicit TreeUpdateScope(LibraryTree& tree) : FTree(tree) { FTree.BeginUpdate(); }
    ~TreeUpdateScope() { FTree.EndUpdate(); }
    TreeUpdateScope(const TreeUpdateScope&) = delete;
    TreeUpdateScope& operator=(const TreeUpdateScope&) = delete;

private:
    LibraryTree& FTree;
};
