#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

template <class Node> class NodeList;

// A node's place in its NodeList: its neighbours in display order. The list
// sets them; everyone else only reads them.
template <class Node> class ListLinks {
public:
    Node* Prev() const { return FPrev; }
    Node* Next() const { return FNext; }

private:
    friend class NodeList<Node>;
    Node* FPrev = nullptr;
    Node* FNext = nullptr;
    std::size_t FSlot = 0;
};

// Owns the nodes of one browser list (folders, artists, the files of a folder)
// and keeps them in display order as a doubly linked list. Owning and linking
// are separate: an unlinked node stays owned (callers move nodes by unlinking
// and linking again) until Delete, Clear or the list's end frees it.
//
// InOrder() gives the linked nodes as an array, rebuilt after a change of the
// links, so that painting and hit tests can find the nodes at a height by a
// binary search instead of walking the whole list.
template <class Node> class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    // Nodes are freed one by one from the store, never through their links, so
    // a long list cannot exhaust the stack.
    ~NodeList() = default;

    Node* Head() const { return FHead; }
    Node* Tail() const { return FTail; }
    bool Empty() const { return FHead == nullptr; }

    // Takes node into the list's ownership, not yet linked.
    Node* Adopt(std::unique_ptr<Node> node) {
        node->FSlot = FOwned.size();
        FOwned.push_back(std::move(node));
        return FOwned.back().get();
    }

    // Links node after anchor; without an anchor node becomes the head.
    void LinkAfter(Node* anchor, Node* node) {
        if (anchor == node)
            return;
        if (anchor == nullptr) {
            LinkBefore(FHead, node);
            return;
        }
        Unlink(node);
        node->FPrev = anchor;
        node->FNext = anchor->FNext;
        if (anchor->FNext != nullptr)
            anchor->FNext->FPrev = node;
        else
            FTail = node;
        anchor->FNext = node;
        FOrderValid = false;
    }

    // Links node before anchor; without an anchor node becomes the head.
    void LinkBefore(Node* anchor, Node* node) {
        if (anchor == node)
            return;
        Unlink(node);
        if (anchor == nullptr)
            anchor = FHead;
        node->FNext = anchor;
        if (anchor == nullptr) {
            FHead = FTail = node;
        } else {
            node->FPrev = anchor->FPrev;
            if (anchor->FPrev != nullptr)
                anchor->FPrev->FNext = node;
            else
                FHead = node;
            anchor->FPrev = node;
        }
        FOrderValid = false;
    }

    // Takes node out of the order, mending its neighbours; it stays owned.
    void Unlink(Node* node) {
        if (!IsLinked(node))
            return;
        if (node->FPrev != nullptr)
            node->FPrev->FNext = node->FNext;
        else
            FHead = node->FNext;
        if (node->FNext != nullptr)
            node->FNext->FPrev = node->FPrev;
        else
            FTail = node->FPrev;
        node->FPrev = node->FNext = nullptr;
        FOrderValid = false;
    }

    bool IsLinked(const Node* node) const { return node->FPrev != nullptr || node == FHead; }

    // Unlinks node and frees it.
    void Delete(Node* node) {
        Unlink(node);
        const std::size_t slot = node->FSlot;
        if (slot >= FOwned.size() || FOwned[slot].get() != node)
            return;
        std::swap(FOwned[slot], FOwned.back());
        FOwned[slot]->FSlot = slot;
        FOwned.pop_back();
    }

    // Frees every linked node, head first; beforeFree(node) runs just before
    // each is freed. Unlinked nodes stay owned.
    template <class Callback> void Clear(Callback&& beforeFree) {
        while (FHead != nullptr) {
            Node* node = FHead;
            beforeFree(node);
            Delete(node);
        }
    }

    // Trades every node, owned and linked, with other.
    void Swap(NodeList& other) noexcept {
        FOwned.swap(other.FOwned);
        std::swap(FHead, other.FHead);
        std::swap(FTail, other.FTail);
        FOrder.swap(other.FOrder);
        std::swap(FOrderValid, other.FOrderValid);
    }

    // The linked nodes in order.
    const std::vector<Node*>& InOrder() const {
        if (!FOrderValid) {
            FOrder.clear();
            for (Node* node = FHead; node != nullptr; node = node->FNext)
                FOrder.push_back(node);
            FOrderValid = true;
        }
        return FOrder;
    }

private:
    std::vector<std::unique_ptr<Node>> FOwned;
    Node* FHead = nullptr;
    Node* FTail = nullptr;
    mutable std::vector<Node*> FOrder;
    mutable bool FOrderValid = true;
};

// The index of the first of nodes (laid out top to bottom, their bottoms rising
// with their tops) whose bottom lies below contentY; nodes.size() when none does.
template <class Node> std::size_t FirstNodeBelow(const std::vector<Node*>& nodes, int contentY) {
    const auto first = std::partition_point(nodes.begin(), nodes.end(), [contentY](const Node* node) {
        return node->Top() + node->Height() <= contentY;
    });
    return static_cast<std::size_t>(first - nodes.begin());
}

// The range [first, last) of nodes (laid out as for FirstNodeBelow) that meet
// the content rows from top up to, not including, bottom.
template <class Node>
std::pair<std::size_t, std::size_t> NodesInRows(const std::vector<Node*>& nodes, int top, int bottom) {
    const std::size_t first = FirstNodeBelow(nodes, top);
    std::size_t last = first;
    while (last < nodes.size() && nodes[last]->Top() < bottom)
        ++last;
    return {first, last};
}

} // namespace ui
