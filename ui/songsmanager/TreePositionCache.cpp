/*
 * Exact lookups and ordered searches share one map: Put, Find and Remove build the same two-part
 * key, while FirstAtOrAfter searches by the first part alone. Nodes are held as bare pointers and
 * never deleted here.
 */
#include "ui/TreePositionCache.h"

#include "platform/LegacyText.h"

bool TreePositionCache::KeyLess::operator()(const Key& a, const Key& b) const {
    const int order = platform::CompareSortKeys(a.first, b.first);
    if (order != 0)
        return order < 0;
    // Names that sort as equal are told apart here; without this, the second Put would replace the
    // node of the first.
    return a.second < b.second;
}

void TreePositionCache::Put(const std::string& order, const std::string& exact, TTreeNode* node) {
    FNodes[Key{order, exact}] = node;
}

TTreeNode* TreePositionCache::Find(const std::string& order, const std::string& exact) const {
    const auto it = FNodes.find(Key{order, exact});
    return it == FNodes.end() ? nullptr : it->second;
}

void TreePositionCache::Remove(const std::string& order, const std::string& exact) {
    FNodes.erase(Key{order, exact});
}

TTreeNode* TreePositionCache::FirstAtOrAfter(const std::string& order) const {
    // The empty second part sorts before every other, so this is the first key of the run.
    const auto it = FNodes.lower_bound(Key{order, std::string()});
    return it == FNodes.end() ? nullptr : it->second;
}
