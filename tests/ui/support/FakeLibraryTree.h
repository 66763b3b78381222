/*
 * Keeps a tree of nodes in memory behind the LibraryTree interface, so that tests can run tree
 * code without a real control. Every node hangs below the hidden FRoot, and the insertion methods
 * all go through Insert. Sibling moves look up a node's position with IndexOf and hand it to
 * Child, which turns an index out of range into null. The selection is a separate list of plain
 * pointers, so deletion clears it before nodes are freed.
 */
#pragma once

#include "ui/LibraryTree.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane_test {

// The library tree in memory: nodes with captions and images in ordered child
// lists, and a selection kept in the order the test selects nodes.
class FakeLibraryTree : public LibraryTree {
public:
    class Node : public TTreeNode {
    public:
        using TTreeNode::StoreImages;
        std::string caption;
        bool expanded = false;
        // Not owning: the parent's children list owns the node. Top-level nodes point to FRoot,
        // and only FRoot itself has null here.
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    TTreeNode* AddRoot(const std::string& caption) override {
        return Insert(&FRoot, FRoot.children.size(), caption);
    }
    TTreeNode* AddChild(TTreeNode* parent, const std::string& caption) override {
        Node* p = N(parent);
        return Insert(p, p->children.size(), caption);
    }
    TTreeNode* InsertBefore(TTreeNode* sibling, const std::string& caption) override {
        return Insert(N(sibling)->parent, IndexOf(sibling), caption);
    }
    // After the last sibling the index equals the list size, so the node is appended.
    TTreeNode* InsertAfter(TTreeNode* sibling, const std::string& caption) override {
        return Insert(N(sibling)->parent, IndexOf(sibling) + 1, caption);
    }
    void DeleteNode(TTreeNode* node) override {
        // Must come before the erase, which frees the node and its whole subtree and would leave
        // dangling pointers in FSelection. OnSelect does not run for this change.
        Deselect(N(node));
        auto& siblings = N(node)->parent->children;
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(IndexOf(node)));
    }
    void DeleteChildren(TTreeNode* parent) override {
        while (!N(parent)->children.empty())
            DeleteNode(N(parent)->children.back().get());
    }
    int ChildCount(const TTreeNode* parent) const override {
        return static_cast<int>(N(parent)->children.size());
    }
    // The bounds check also serves PrevSibling and NextSibling: the first node asks for index -1
    // and the last for the list size, and both get null. The parent itself must not be null.
    TTreeNode* Child(const TTreeNode* parent, int index) const override {
        const auto& children = N(parent)->children;
        return index >= 0 && index < static_cast<int>(children.size())
                   ? children[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    TTreeNode* Parent(const TTreeNode* node) const override {
        Node* p = N(node)->parent;
        // Hides FRoot from callers, who see a top-level node as having no parent.
        return p == &FRoot ? nullptr : p;
    }
    TTreeNode* PrevSibling(const TTreeNode* node) const override {
        return Child(N(node)->parent, static_cast<int>(IndexOf(node)) - 1);
    }
    TTreeNode* NextSibling(const TTreeNode* node) const override {
        return Child(N(node)->parent, static_cast<int>(IndexOf(node)) + 1);
    }
    std::string Caption(const TTreeNode* node) const override { return N(node)->caption; }
    void SetCaption(TTreeNode* node, const std::string& caption) override { N(node)->caption = caption; }
    void SetImages(TTreeNode* node, int image, int selected) override {
        N(node)->StoreImages(image, selected);
    }
    // Collapses the whole subtree, so expanding the node again shows its children collapsed.
    void Collapse(TTreeNode* node) override {
        N(node)->expanded = false;
        for (auto& child : N(node)->children)
            Collapse(child.get());
    }
    void Expand(TTreeNode* node) override { N(node)->expanded = true; }
    bool Expanded(const TTreeNode* node) const override { return N(node)->expanded; }
    // Only counts the nesting; UpdateDepth is back at 0 when each BeginUpdate has had its
    // EndUpdate.
    void BeginUpdate() override { ++UpdateDepth; }
    void EndUpdate() override { --UpdateDepth; }
    int SelectedCount() const override { return static_cast<int>(FSelection.size()); }
    TTreeNode* Selected(int index) const override {
        return index >= 0 && index < SelectedCount() ? FSelection[static_cast<size_t>(index)] : nullptr;
    }
    void Select(TTreeNode* node) override {
        // Replaces the whole selection; null just empties it. The list and SelectCalls are updated
        // before OnSelect, so the callback sees the new state, and it runs even for null or a node
        // already selected.
        FSelection.clear();
        if (node != nullptr)
            FSelection.push_back(node);
        ++SelectCalls;
        if (OnSelect)
            OnSelect(node);
    }
    // The tree's change callback, run after every Select as the control's
    // selection-change signal runs the main window's handler.
    std::function<void(TTreeNode* node)> OnSelect;

    // Adds node to the selection, as a control-click does.
    void AddToSelection(TTreeNode* node) { FSelection.push_back(node); }
    // The captions of parent's children in order.
    std::vector<std::string> Captions(const TTreeNode* parent) const {
        std::vector<std::string> captions;
        for (const auto& child : N(parent)->children)
            captions.push_back(child->caption);
        return captions;
    }

    int UpdateDepth = 0;
    int SelectCalls = 0;

private:
    static Node* N(const TTreeNode* node) { return static_cast<Node*>(const_cast<TTreeNode*>(node)); }
    // Linear search among the siblings. The node must have a parent, so FRoot cannot be passed.
    size_t IndexOf(const TTreeNode* node) const {
        const auto& siblings = N(node)->parent->children;
        return static_cast<size_t>(std::find_if(siblings.begin(), siblings.end(),
                                                [node](const auto& n) { return n.get() == node; }) -
                                   siblings.begin());
    }
    TTreeNode* Insert(Node* parent, size_t index, const std::string& caption) {
        auto node = std::make_unique<Node>();
        node->caption = caption;
        node->parent = parent;
        // Taken before the move, which leaves node empty.
        Node* raw = node.get();
        parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index),
                                std::move(node));
        return raw;
    }
    // Covers the descendants too, since they are freed with the node. std::erase removes every
    // entry, as AddToSelection can add a node twice.
    void Deselect(Node* node) {
        for (auto& child : node->children)
            Deselect(child.get());
        std::erase(FSelection, node);
    }

    mutable Node FRoot;
    std::vector<TTreeNode*> FSelection;
};

} // namespace corvane_test
