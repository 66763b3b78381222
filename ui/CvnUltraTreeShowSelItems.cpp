/*
 * Keeps the selected nodes in a vector sorted by the text key of their id, so lookups are binary
 * searches and an index follows key order, not the order of selection. Adding or deleting an entry
 * shifts the indexes after it.
 */
#include "ui/CvnUltraTreeShowSelItems.h"

#include "core/CvnUtils.h"

#include <algorithm>

std::vector<TCvnUltraTreeShowSelItems::Entry>::const_iterator
TCvnUltraTreeShowSelItems::Find(const std::string& key) const {
    return std::lower_bound(FItems.begin(), FItems.end(), key,
                            [](const Entry& entry, const std::string& k) { return entry.first < k; });
}

void TCvnUltraTreeShowSelItems::Add(int32_t id, TCvnUltraTreeShowObject* node) {
    std::string key = FormatIdKey(id);
    const auto at = Find(key);
    // Find gives the first key not below the wanted one, so equality must be checked. Without a
    // match that same place is where inserting keeps the order.
    if (at != FItems.end() && at->first == key)
        FItems[static_cast<size_t>(at - FItems.begin())].second = node;
    else
        FItems.insert(at, Entry(std::move(key), node));
}

void TCvnUltraTreeShowSelItems::Delete(int index) {
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

int TCvnUltraTreeShowSelItems::IndexOfId(int32_t id) const {
    const std::string key = FormatIdKey(id);
    const auto at = Find(key);
    return at != FItems.end() && at->first == key ? static_cast<int>(at - FItems.begin()) : -1;
}

TCvnUltraTreeShowObject* TCvnUltraTreeShowSelItems::Items(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].second : nullptr;
}

void TCvnUltraTreeShowSelItems::Remove(int32_t id, const TCvnUltraTreeShowObject* node) {
    const int index = IndexOfId(id);
    // The id may meanwhile hold another node, which must stay selected.
    if (index >= 0 && Items(index) == node)
        Delete(index);
}
