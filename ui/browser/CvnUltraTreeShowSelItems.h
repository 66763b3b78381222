#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class TCvnUltraTreeShowObject;

// A selection of browser nodes (the file nodes of folder mode or the song
// nodes of artist mode), each held under its library id. A node is selected
// or not by itself: the same id may show in several nodes (a file in several
// habit folders) and each is selected on its own. Entries are ordered by id,
// then by the node's place in the view (top, then left); the order is worked
// out when an entry is read by index. The nodes belong to the browser, which
// takes a node out of every selection before it frees it.
class TCvnUltraTreeShowSelItems {
public:
    // Adds node under id; a node already present stays as it is.
    void Add(int32_t id, TCvnUltraTreeShowObject* node);
    void Clear();
    // Removes entry index; nothing when it is out of range.
    void Delete(int index);
    // Removes node when it is present.
    void Remove(const TCvnUltraTreeShowObject* node);
    bool Contains(const TCvnUltraTreeShowObject* node) const { return FIds.contains(node); }
    // The index of the first entry of id, -1 when absent.
    int IndexOfId(int32_t id) const;
    // The index of node, -1 when absent.
    int IndexOf(const TCvnUltraTreeShowObject* node) const;
    int Count() const { return static_cast<int>(FIds.size()); }
    // The node of entry index; none when out of range.
    TCvnUltraTreeShowObject* Items(int index) const;
    // The nodes were laid out again: the order is worked out afresh.
    void PositionsChanged() { FOrderValid = false; }

private:
    struct Entry {
        int32_t Id;
        TCvnUltraTreeShowObject* Node;
    };
    const std::vector<Entry>& Ordered() const;

    std::unordered_map<const TCvnUltraTreeShowObject*, int32_t> FIds;
    mutable std::vector<Entry> FOrder;
    mutable bool FOrderValid = true;
};
