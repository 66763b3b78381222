#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TCvnUltraTreeShowObject;

// A selection of browser nodes keyed by library id (a file's FileId or a
// song's SongId), in ascending order of the ids' stored keys (FormatIdKey);
// one id holds at most one node. The nodes belong to the browser, which takes
// a node out of every selection before it frees it.
class TCvnUltraTreeShowSelItems {
public:
    // Puts id -> node; an id already present gets the new node.
    void Add(int32_t id, TCvnUltraTreeShowObject* node);
    void Clear() { FItems.clear(); }
    // Removes entry index; nothing when it is out of range.
    void Delete(int index);
    // The index of id, -1 when absent.
    int IndexOfId(int32_t id) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // The node of entry index; none when out of range.
    TCvnUltraTreeShowObject* Items(int index) const;
    // Removes id when it holds node (a node about to be freed).
    void Remove(int32_t id, const TCvnUltraTreeShowObject* node);

private:
    using Entry = std::pair<std::string, TCvnUltraTreeShowObject*>;
    std::vector<Entry>::const_iterator Find(const std::string& key) const;

    std::vector<Entry> FItems;
};
