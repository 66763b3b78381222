/*
 * Checks QtLibraryTree against a real QTreeWidget: the order of its selection, the closing of
 * whole branches, and the placing of siblings. The fixture builds one root with four children, and
 * tests look these up by caption. Selections are toggled on the widget and read back through the
 * tree, so the tree has to follow changes it did not make itself.
 */
#include "ui/browser/QtLibraryTree.h"

#include "ui/support/WidgetApplication.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

using namespace ui_test;

namespace {

class QtLibraryTreeWidget : public WidgetTest {
protected:
    QtLibraryTreeWidget() : FTree(&FWidget) {
        FRoot = FTree.AddRoot("My Artists");
        // The children stand in this order in the tree, so a selection reported as Doors, Abba,
        // Cream cannot be mistaken for tree order.
        for (const char* caption : {"Abba", "Beatles", "Cream", "Doors"})
            FTree.AddChild(FRoot, caption);
    }

    // Searches only the direct children of FRoot and returns null if none has the caption.
    TTreeNode* ChildNamed(const std::string& caption) const {
        for (int i = 0; i < FTree.ChildCount(FRoot); ++i)
            if (FTree.Caption(FTree.Child(FRoot, i)) == caption)
                return FTree.Child(FRoot, i);
        return nullptr;
    }
    // What a control-click does to the widget's selection.
    void ToggleSelected(const std::string& caption) {
        // Goes through Qt's selection model and not through FTree.Select, which would replace the
        // selection instead of adding to it.
        FWidget.selectionModel()->select(FWidget.indexFromItem(QtLibraryTree::ItemOf(ChildNamed(caption))),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
    std::vector<std::string> SelectedCaptions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < FTree.SelectedCount(); ++i)
            captions.push_back(FTree.Caption(FTree.Selected(i)));
        return captions;
    }

    // Declared before FTree, which takes its address, so that the widget is built first and
    // destroyed last.
    QTreeWidget FWidget;
    QtLibraryTree FTree;
    TTreeNode* FRoot = nullptr;
};

TEST_F(QtLibraryTreeWidget, SelectionKeepsTheOrderTheUserSelectedIn) {
    ToggleSelected("Doors");
    ToggleSelected("Abba");
    ToggleSelected("Cream");
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Doors", "Abba", "Cream"}));

    ToggleSelected("Abba");
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Doors", "Cream"}));

    // Deleting a selected node must also take it out of the remembered order, or the list would
    // still name a node that is gone.
    FTree.DeleteNode(ChildNamed("Doors"));
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Cream"}));

    // Select drops what was selected before, here Cream, and leaves just the given node.
    FTree.Select(ChildNamed("Beatles"));
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Beatles"}));
}

// Closing a root closes what is open below it, also what was opened while
// the root was closed; nodes deleted while open are no hindrance.
TEST_F(QtLibraryTreeWidget, CollapseClosesEveryOpenNodeBelowTheRootOnly) {
    FWidget.show();
    // A second root with open nodes of its own, to show that closing the first one does not reach
    // beyond it.
    TTreeNode* other = FTree.AddRoot("My Folders");
    TTreeNode* rock = FTree.AddChild(other, "Rock");
    FTree.AddChild(rock, "Live");
    TTreeNode* beatles = ChildNamed("Beatles");
    TTreeNode* doors = ChildNamed("Doors");
    TTreeNode* abbeyRoad = FTree.AddChild(beatles, "Abbey Road");
    // Gives the album a child, so that there is something to open in it.
    FTree.AddChild(abbeyRoad, "Side A");
    FTree.AddChild(doors, "L.A. Woman");
    for (TTreeNode* node : {FRoot, beatles, other, rock})
        FTree.Expand(node);
    FTree.Collapse(FRoot);
    // Under a closed root.
    FTree.Expand(doors);
    FTree.Expand(abbeyRoad);
    // The node is deleted while open, so the next Collapse of the root must not touch it again.
    FTree.DeleteNode(abbeyRoad);
    FTree.Expand(FRoot);
    // The first Collapse closed Beatles as well, so it is opened anew, while Doors is still open
    // from the time its root was closed.
    FTree.Expand(beatles);

    FTree.Collapse(FRoot);
    for (TTreeNode* node : {FRoot, beatles, doors})
        EXPECT_FALSE(FTree.Expanded(node)) << FTree.Caption(node);
    EXPECT_TRUE(FTree.Expanded(other));
    EXPECT_TRUE(FTree.Expanded(rock));
}

TEST_F(QtLibraryTreeWidget, SiblingsGoInWhereAskedAndNodesKeepTheirData) {
    TTreeNode* cream = ChildNamed("Cream");
    cream->Data().Id = 7;
    FTree.InsertBefore(cream, "Chic");
    FTree.InsertAfter(cream, "Cure");
    std::vector<std::string> captions;
    for (int i = 0; i < FTree.ChildCount(FRoot); ++i)
        captions.push_back(FTree.Caption(FTree.Child(FRoot, i)));
    EXPECT_EQ(captions, (std::vector<std::string>{"Abba", "Beatles", "Chic", "Cream", "Cure", "Doors"}));
    EXPECT_EQ(FTree.Caption(FTree.PrevSibling(cream)), "Chic");
    EXPECT_EQ(FTree.Caption(FTree.NextSibling(cream)), "Cure");
    EXPECT_EQ(FTree.Parent(cream), FRoot);
    // NodeOf must lead back from the widget's item to the same node, with the Id set before the
    // neighbours were inserted.
    EXPECT_EQ(QtLibraryTree::NodeOf(QtLibraryTree::ItemOf(cream))->Data().Id, 7);
    // The first child has no previous sibling, and the answer is null, not the parent.
    EXPECT_EQ(FTree.PrevSibling(ChildNamed("Abba")), nullptr);
}

} // namespace
