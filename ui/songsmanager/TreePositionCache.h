#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

class TTreeNode;

// An in-memory map from a key to a library-tree node, ordered by the key's
// first part in the one sort order of names (platform::CompareSortKeys) and
// then by its second part byte for byte. The songs manager keys folders by
// their path (exact, as Linux compares paths), by sort key of title and path,
// and artists by the sort key of their caption. Never saved.
class TreePositionCache {
public:
    void Clear() { FNodes.clear(); }
    size_t Count() const { return FNodes.size(); }
    void Put(const std::string& order, const std::string& exact, TTreeNode* node);
    // nullptr when absent.
    TTreeNode* Find(const std::string& order, const std::string& exact = {}) const;
    void Remove(const std::string& order, const std::string& exact = {});
    // The node of the first key whose order part sorts at or after order;
    // nullptr when every key sorts before it.
    TTreeNode* FirstAtOrAfter(const std::string& order) const;

private:
    using Key = std::pair<std::string, std::string>;
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };
    std::map<Key, TTreeNode*, KeyLess> FNodes;
};
