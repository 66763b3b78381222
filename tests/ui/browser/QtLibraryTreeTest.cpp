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
        for (const char* caption : {"Abba", "Beatles", "Cream", "Doors"})
            FTree.AddChild(FRoot, caption);
    }

    TTreeNode* ChildNamed(const std::string& caption) const {
        for (int i = 0; i < FTree.ChildCount(FRoot); ++i)
            if (FTree.Caption(FTree.Child(FRoot, i)) == caption)
                return FTree.Child(FRoot, i);
        return nullptr;
    }
    // What a control-click does to the widget's selection.
    void ToggleSelected(const std::string& caption) {
        FWidget.selectionModel()->select(FWidget.indexFromItem(QtLibraryTree::ItemOf(ChildNamed(caption))),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
    std::vector<std::string> SelectedCaptions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < FTree.SelectedCount(); ++i)
            captions.push_back(FTree.Caption(FTree.Selected(i)));
        return captions;
    }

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

    FTree.DeleteNode(ChildNamed("Doors"));
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Cream"}));

    FTree.Select(ChildNamed("Beatles"));
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"Beatles"}));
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
    EXPECT_EQ(QtLibraryTree::NodeOf(QtLibraryTree::ItemOf(cream))->Data().Id, 7);
    EXPECT_EQ(FTree.PrevSibling(ChildNamed("Abba")), nullptr);
}

} // namespace
