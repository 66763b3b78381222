#pragma once

#include "ui/browser/LibraryTree.h"

#include <QIcon>
#include <QMetaObject>
#include <QPersistentModelIndex>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QAbstractItemDelegate;

// The library tree over a QTreeWidget (not owned) with extended selection.
// QTreeWidget reports its selected items in tree order, so the order of
// selection is tracked here from its selection changes. Every item of the
// widget must be made through this object.
class QtLibraryTree : public LibraryTree {
public:
    explicit QtLibraryTree(QTreeWidget* widget);
    ~QtLibraryTree() override;
    QtLibraryTree(const QtLibraryTree&) = delete;
    QtLibraryTree& operator=(const QtLibraryTree&) = delete;

    QTreeWidget* Widget() const { return FWidget; }
    // The pictures that image indexes refer to.
    void SetImageList(std::vector<QIcon> images) {
        FImages = std::move(images);
        FIconsByImages.clear();
    }
    // The item of a node and back; nullptr for none.
    static QTreeWidgetItem* ItemOf(const TTreeNode* node);
    static TTreeNode* NodeOf(QTreeWidgetItem* item);
    // In-place editing of captions (F2, or a click on the selected node): an
    // editor opens only where canEdit says so, and an accepted text goes to
    // edited; the caption itself changes only through SetCaption.
    using TCanEdit = std::function<bool(TTreeNode* node)>;
    using TEdited = std::function<void(TTreeNode* node, const std::string& text)>;
    void SetCaptionEditing(TCanEdit canEdit, TEdited edited);

    TTreeNode* AddRoot(const std::string& caption) override;
    TTreeNode* AddChild(TTreeNode* parent, const std::string& caption) override;
    TTreeNode* InsertBefore(TTreeNode* sibling, const std::string& caption) override;
    TTreeNode* InsertAfter(TTreeNode* sibling, const std::string& caption) override;
    void DeleteNode(TTreeNode* node) override;
    void DeleteChildren(TTreeNode* parent) override;
    int ChildCount(const TTreeNode* parent) const override;
    TTreeNode* Child(const TTreeNode* parent, int index) const override;
    TTreeNode* Parent(const TTreeNode* node) const override;
    TTreeNode* PrevSibling(const TTreeNode* node) const override;
    TTreeNode* NextSibling(const TTreeNode* node) const override;
    std::string Caption(const TTreeNode* node) const override;
    void SetCaption(TTreeNode* node, const std::string& caption) override;
    void SetImages(TTreeNode* node, int image, int selected) override;
    void Collapse(TTreeNode* node) override;
    void Expand(TTreeNode* node) override;
    bool Expanded(const TTreeNode* node) const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    int SelectedCount() const override { return static_cast<int>(FSelection.size()); }
    TTreeNode* Selected(int index) const override;
    void Select(TTreeNode* node) override;

private:
    TTreeNode* InsertSibling(TTreeNode* sibling, const std::string& caption, int offset);
    void SelectionChanged();
    void OpenedOrClosed(const QModelIndex& index, bool open);
    void ForgetSelected(const TTreeNode* node);
    // The icon of an image with its selected look; none outside the list.
    const QIcon* IconOf(int image, int selected);

    QTreeWidget* FWidget;
    std::vector<QIcon> FImages;
    // One icon per pair of images, shared by every node that shows the pair:
    // an icon made per node holds its own copies of the pixmaps, which adds up
    // over the tens of thousands of folder and artist nodes of a large library.
    std::map<std::pair<int, int>, QIcon> FIconsByImages;
    std::vector<TTreeNode*> FSelection;
    int FUpdateDepth = 0;
    QMetaObject::Connection FSelectionWatch;
    // The items open now, from the widget's own reports (the user's clicks
    // included): closing a root touches only what is open below it instead of
    // each of its thousands of children. Items deleted meanwhile leave invalid
    // entries behind, dropped when met.
    std::vector<QPersistentModelIndex> FOpen;
    QMetaObject::Connection FExpandWatch;
    QMetaObject::Connection FCollapseWatch;
    std::unique_ptr<QAbstractItemDelegate> FCaptionEditor;
};
