#include "ui/CvnUltraTreeShowSelItems.h"

#include "ui/CvnUltraTreeShowObject.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {

// Ids, then the place in the view; the node's address only parts two nodes
// placed alike (never laid out yet) so the order is total.
auto OrderKey(int32_t id, const TCvnUltraTreeShowObject* node) {
    return std::make_tuple(id, node->Top(), node->Left(), reinterpret_cast<std::uintptr_t>(node));
}

} // namespace

void TCvnUltraTreeShowSelItems::Add(int32_t id, TCvnUltraTreeShowObject* node) {
    if (FIds.emplace(node, id).second)
        FOrderValid = false;
}

void TCvnUltraTreeShowSelItems::Clear() {
    FIds.clear();
    FOrder.clear();
    FOrderValid = true;
}

void TCvnUltraTreeShowSelItems::Delete(int index) {
    const std::vector<Entry>& order = Ordered();
    if (index < 0 || index >= static_cast<int>(order.size()))
        return;
    // The order stays valid, so deleting entries one by one costs no sort each.
    FIds.erase(order[static_cast<size_t>(index)].Node);
    FOrder.erase(FOrder.begin() + index);
}

void TCvnUltraTreeShowSelItems::Remove(const TCvnUltraTreeShowObject* node) {
    // Removals leave the order to be worked out at the next read, so freeing
    // many selected nodes costs one sort, not one search each.
    if (FIds.erase(node) != 0)
        FOrderValid = false;
}

const std::vector<TCvnUltraTreeShowSelItems::Entry>& TCvnUltraTreeShowSelItems::Ordered() const {
    if (!FOrderValid) {
        FOrder.clear();
        FOrder.reserve(FIds.size());
        for (const auto& [node, id] : FIds)
            FOrder.push_back({id, const_cast<TCvnUltraTreeShowObject*>(node)});
        std::sort(FOrder.begin(), FOrder.end(), [](const Entry& a, const Entry& b) {
            return OrderKey(a.Id, a.Node) < OrderKey(b.Id, b.Node);
        });
        FOrderValid = true;
    }
    return FOrder;
}

int TCvnUltraTreeShowSelItems::IndexOfId(int32_t id) const {
    const std::vector<Entry>& order = Ordered();
    const auto at = std::lower_bound(order.begin(), order.end(), id,
                                     [](const Entry& entry, int32_t value) { return entry.Id < value; });
    return at != order.end() && at->Id == id ? static_cast<int>(at - order.begin()) : -1;
}

int TCvnUltraTreeShowSelItems::IndexOf(const TCvnUltraTreeShowObject* node) const {
    const auto found = FIds.find(node);
    if (found == FIds.end())
        return -1;
    const std::vector<Entry>& order = Ordered();
    const auto key = OrderKey(found->second, node);
    const auto at = std::lower_bound(order.begin(), order.end(), key, [](const Entry& entry, const auto& k) {
        return OrderKey(entry.Id, entry.Node) < k;
    });
    return static_cast<int>(at - order.begin());
}

TCvnUltraTreeShowObject* TCvnUltraTreeShowSelItems::Items(int index) const {
    const std::vector<Entry>& order = Ordered();
    return index >= 0 && index < static_cast<int>(order.size()) ? order[static_cast<size_t>(index)].Node
                                                                : nullptr;
}
