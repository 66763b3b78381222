/*
 * Keeps a library tree in a QTreeWidget, where an item and its tree node are one object, so going
 * from one to the other is a cast and needs no lookup table. Calls on nodes act on the widget at
 * once, while the widget's signals flow back into two lists: the selection in the order it was
 * made, and the items now open. Nodes must be deleted through DeleteNode or DeleteChildren, which
 * drop them from the selection list before the items are freed. Methods that take a node use its
 * item unchecked, so the node must be a live one made here.
 */
#include "ui/browser/QtLibraryTree.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <unordered_set>

namespace {

// The node rides in its item's data so that a model index leads back to it.
constexpr int NodeRole = Qt::UserRole + 1;

class LibraryTreeItem : public QTreeWidgetItem, public TTreeNode {
public:
    explicit LibraryTreeItem(const std::string& caption) {
        setText(0, QString::fromStdString(caption));
        // The view asks the delegate for an editor only when the item is editable, so the flag is
        // set on every item and CaptionEditor decides node by node.
        setFlags(flags() | Qt::ItemIsEditable);
        // The two bases lie at different addresses, so this becomes a TTreeNode* before it becomes
        // a void*. NodeAt casts back to that very type and would get a wrong address from a plain
        // this.
        setData(0, NodeRole, QVariant::fromValue(static_cast<void*>(static_cast<TTreeNode*>(this))));
    }
    using TTreeNode::StoreImages;
};

// An invalid index carries no data, which comes out here as nullptr.
TTreeNode* NodeAt(const QModelIndex& index) {
    return static_cast<TTreeNode*>(index.data(NodeRole).value<void*>());
}

// Opens editors only where allowed and hands the accepted text on instead of
// writing it into the item.
class CaptionEditor : public QStyledItemDelegate {
public:
    CaptionEditor(QtLibraryTree::TCanEdit canEdit, QtLibraryTree::TEdited edited)
        : FCanEdit(std::move(canEdit)), FEdited(std::move(edited)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        TTreeNode* node = NodeAt(index);
        if (node == nullptr || !FCanEdit || !FCanEdit(node))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                      const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        TTreeNode* node = NodeAt(index);
        if (line == nullptr || node == nullptr || !FEdited)
            return;
        const QString text = line->text();
        // Closing the editor with the caption unchanged reports nothing, so FEdited runs only for
        // a real change.
        if (text != index.data(Qt::DisplayRole).toString())
            FEdited(node, text.toStdString());
    }

private:
    QtLibraryTree::TCanEdit FCanEdit;
    QtLibraryTree::TEdited FEdited;
};

// A cast across from one base of the item to the other, which only dynamic_cast can do; nullptr
// gives nullptr. The const is dropped so that the reading methods can share it.
LibraryTreeItem* Item(const TTreeNode* node) {
    return dynamic_cast<LibraryTreeItem*>(const_cast<TTreeNode*>(node));
}

// The walk starts at the parent, so a node does not count as below itself.
bool IsBelow(const QModelIndex& index, const TTreeNode* ancestor) {
    for (QModelIndex at = index.parent(); at.isValid(); at = at.parent())
        if (NodeAt(at) == ancestor)
            return true;
    return false;
}

void CollectSubtree(QTreeWidgetItem* item, std::unordered_set<const TTreeNode*>& nodes) {
    nodes.insert(QtLibraryTree::NodeOf(item));
    for (int i = 0; i < item->childCount(); ++i)
        CollectSubtree(item->child(i), nodes);
}

} // namespace

// The slots capture this but hang on the widget, which may live longer; the connections are kept
// so that the destructor can cut them.
QtLibraryTree::QtLibraryTree(QTreeWidget* widget) : FWidget(widget) {
    FWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FSelectionWatch = QObject::connect(FWidget, &QTreeWidget::itemSelectionChanged, FWidget,
                                       [this] { SelectionChanged(); });
    FExpandWatch = QObject::connect(FWidget, &QTreeView::expanded, FWidget,
                                    [this](const QModelIndex& index) { OpenedOrClosed(index, true); });
    FCollapseWatch = QObject::connect(FWidget, &QTreeView::collapsed, FWidget,
                                      [this](const QModelIndex& index) { OpenedOrClosed(index, false); });
}

QtLibraryTree::~QtLibraryTree() {
    QObject::disconnect(FSelectionWatch);
    QObject::disconnect(FExpandWatch);
    QObject::disconnect(FCollapseWatch);
    // The view does not own its delegate, so it must let go of the editor before FCaptionEditor
    // frees it. A delegate that someone else has set since is left in place.
    if (FCaptionEditor && FWidget->itemDelegate() == FCaptionEditor.get())
        FWidget->setItemDelegate(nullptr);
}

void QtLibraryTree::SetCaptionEditing(TCanEdit canEdit, TEdited edited) {
    auto editor = std::make_unique<CaptionEditor>(std::move(canEdit), std::move(edited));
    FWidget->setItemDelegate(editor.get());
    FWidget->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Assigned last: this frees the editor of an earlier call, which the widget stopped using when
    // the new one was set above.
    FCaptionEditor = std::move(editor);
}

QTreeWidgetItem* QtLibraryTree::ItemOf(const TTreeNode* node) {
    return Item(node);
}

// Passes nullptr through, which lets Parent return nullptr for a root, and Child and the sibling
// methods return it past either end.
TTreeNode* QtLibraryTree::NodeOf(QTreeWidgetItem* item) {
    return dynamic_cast<LibraryTreeItem*>(item);
}

TTreeNode* QtLibraryTree::AddRoot(const std::string& caption) {
    auto* item = new LibraryTreeItem(caption);
    FWidget->addTopLevelItem(item);
    return item;
}

TTreeNode* QtLibraryTree::AddChild(TTreeNode* parent, const std::string& caption) {
    auto* item = new LibraryTreeItem(caption);
    Item(parent)->addChild(item);
    return item;
}

// The new item lands at the sibling's index plus offset. For a sibling at 2, offset 0 puts it at 2
// and pushes the sibling to 3, while offset 1 puts it at 3. Roots have no parent item, so their
// index comes from the widget.
TTreeNode* QtLibraryTree::InsertSibling(TTreeNode* sibling, const std::string& caption, int offset) {
    QTreeWidgetItem* at = Item(sibling);
    auto* item = new LibraryTreeItem(caption);
    if (QTreeWidgetItem* parent = at->parent())
        parent->insertChild(parent->indexOfChild(at) + offset, item);
    else
        FWidget->insertTopLevelItem(FWidget->indexOfTopLevelItem(at) + offset, item);
    return item;
}

TTreeNode* QtLibraryTree::InsertBefore(TTreeNode* sibling, const std::string& caption) {
    return InsertSibling(sibling, caption, 0);
}

TTreeNode* QtLibraryTree::InsertAfter(TTreeNode* sibling, const std::string& caption) {
    return InsertSibling(sibling, caption, 1);
}

// Deleting an item frees its descendants too, so the whole subtree leaves FSelection. It must run
// while the items still exist, because it walks them; otherwise Selected could hand out freed
// nodes.
void QtLibraryTree::ForgetSelected(const TTreeNode* node) {
    std::unordered_set<const TTreeNode*> gone;
    CollectSubtree(Item(node), gone);
    std::erase_if(FSelection, [&gone](const TTreeNode* n) { return gone.count(n) != 0; });
}

void QtLibraryTree::DeleteNode(TTreeNode* node) {
    ForgetSelected(node);
    delete Item(node); // NOLINT(cppcoreguidelines-owning-memory): Qt items are freed by delete
}

void QtLibraryTree::DeleteChildren(TTreeNode* parent) {
    QTreeWidgetItem* item = Item(parent);
    // Each deleted item takes itself out of its parent, which ends the loop. Going from the last
    // child means no remaining sibling has to move up.
    while (item->childCount() > 0)
        DeleteNode(NodeOf(item->child(item->childCount() - 1)));
}

int QtLibraryTree::ChildCount(const TTreeNode* parent) const {
    return Item(parent)->childCount();
}

TTreeNode* QtLibraryTree::Child(const TTreeNode* parent, int index) const {
    return NodeOf(Item(parent)->child(index));
}

TTreeNode* QtLibraryTree::Parent(const TTreeNode* node) const {
    return NodeOf(Item(node)->parent());
}

// For a first child the index is 0 - 1 = -1, for which Qt gives no item, so the result is nullptr.
TTreeNode* QtLibraryTree::PrevSibling(const TTreeNode* node) const {
    QTreeWidgetItem* item = Item(node);
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr)
        return NodeOf(FWidget->topLevelItem(FWidget->indexOfTopLevelItem(item) - 1));
    return NodeOf(parent->child(parent->indexOfChild(item) - 1));
}

TTreeNode* QtLibraryTree::NextSibling(const TTreeNode* node) const {
    QTreeWidgetItem* item = Item(node);
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr)
        return NodeOf(FWidget->topLevelItem(FWidget->indexOfTopLevelItem(item) + 1));
    return NodeOf(parent->child(parent->indexOfChild(item) + 1));
}

std::string QtLibraryTree::Caption(const TTreeNode* node) const {
    return Item(node)->text(0).toStdString();
}

void QtLibraryTree::SetCaption(TTreeNode* node, const std::string& caption) {
    Item(node)->setText(0, QString::fromStdString(caption));
}

void QtLibraryTree::OpenedOrClosed(const QModelIndex& index, bool open) {
    // The item's old entry goes before a new one is added, so an open item is listed once however
    // often it is reported.
    std::erase_if(FOpen,
                  [&index](const QPersistentModelIndex& item) { return !item.isValid() || item == index; });
    if (open)
        FOpen.emplace_back(index);
}

// The node closes first, so its descendants are out of sight while they
// close; only open ones are touched (a root may hold thousands of children).
void QtLibraryTree::Collapse(TTreeNode* node) {
    ItemOf(node)->setExpanded(false);
    // Collected first and closed afterwards: closing an item calls OpenedOrClosed, which erases
    // from FOpen and would upset a loop still running over it.
    std::vector<TTreeNode*> openBelow;
    for (const QPersistentModelIndex& open : FOpen)
        if (open.isValid() && IsBelow(open, node))
            openBelow.push_back(NodeAt(open));
    for (TTreeNode* below : openBelow)
        ItemOf(below)->setExpanded(false);
}

void QtLibraryTree::Expand(TTreeNode* node) {
    ItemOf(node)->setExpanded(true);
}

bool QtLibraryTree::Expanded(const TTreeNode* node) const {
    return ItemOf(node)->isExpanded();
}

void QtLibraryTree::SetImages(TTreeNode* node, int image, int selected) {
    LibraryTreeItem* item = Item(node);
    item->StoreImages(image, selected);
    // With an image outside the list the indexes are still stored, but the item keeps the icon it
    // had.
    if (const QIcon* icon = IconOf(image, selected))
        item->setIcon(0, *icon);
}

// The pointer leads into the map, where later insertions do not move it, but SetImageList clears
// the map, so use it at once.
const QIcon* QtLibraryTree::IconOf(int image, int selected) {
    const auto inList = [this](int index) { return index >= 0 && index < static_cast<int>(FImages.size()); };
    if (!inList(image))
        return nullptr;
    const auto [at, made] =
        FIconsByImages.try_emplace({image, selected}, FImages[static_cast<size_t>(image)]);
    // Only a new entry gets the selected look. For {2, 5} the first call copies image 2 and adds
    // image 5 in each of its sizes; later calls return that icon as it is. For {2, -1} image 2
    // stays without a selected look of its own.
    if (made && inList(selected)) {
        QIcon& icon = at->second;
        const QIcon& chosen = FImages[static_cast<size_t>(selected)];
        for (const QSize& size : chosen.availableSizes())
            icon.addPixmap(chosen.pixmap(size), QIcon::Selected);
    }
    return &at->second;
}

void QtLibraryTree::BeginUpdate() {
    if (FUpdateDepth++ == 0)
        FWidget->setUpdatesEnabled(false);
}

void QtLibraryTree::EndUpdate() {
    // Pairs may nest: only the outermost EndUpdate turns painting on again, and one without a
    // BeginUpdate is ignored.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0)
        FWidget->setUpdatesEnabled(true);
}

TTreeNode* QtLibraryTree::Selected(int index) const {
    if (index < 0 || index >= SelectedCount())
        return nullptr;
    return FSelection[static_cast<size_t>(index)];
}

void QtLibraryTree::Select(TTreeNode* node) {
    FWidget->setCurrentItem(Item(node), 0, QItemSelectionModel::ClearAndSelect);
}

// Nodes no longer selected drop out and the rest keep their order; new ones go to the end.
// Selecting A, C, then B gives A, C, B, and deselecting A leaves C, B. Nodes that arrive in one
// change follow the order in which the widget lists them.
void QtLibraryTree::SelectionChanged() {
    std::unordered_set<const TTreeNode*> selectedNow;
    const QList<QTreeWidgetItem*> items = FWidget->selectedItems();
    for (QTreeWidgetItem* item : items)
        selectedNow.insert(NodeOf(item));
    std::erase_if(FSelection, [&selectedNow](const TTreeNode* n) { return selectedNow.count(n) == 0; });
    std::unordered_set<const TTreeNode*> kept(FSelection.begin(), FSelection.end());
    for (QTreeWidgetItem* item : items) {
        TTreeNode* node = NodeOf(item);
        if (node != nullptr && kept.insert(node).second)
            FSelection.push_back(node);
    }
}
