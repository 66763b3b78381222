#include "library/records/IdSlotTable.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t SmallestTable = 16;

// A table is kept at most three quarters full: longer runs of taken pairs
// cost more probes than the room saved.
size_t TableFor(size_t count) {
    return std::bit_ceil(std::max(SmallestTable, count + count / 3 + 1));
}

} // namespace

// Fibonacci hashing: ids handed out in sequence spread over the table.
size_t TIdSlotTable::HomeOf(int32_t id) const {
    constexpr uint64_t Golden = 0x9E3779B97F4A7C15ULL;
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(id)) * Golden;
    return static_cast<size_t>(mixed >> 32) & (FPairs.size() - 1);
}

void TIdSlotTable::Reserve(size_t count) {
    if (TableFor(count) > FPairs.size())
        Rehash(TableFor(count));
}

void TIdSlotTable::Rehash(size_t capacity) {
    std::vector<Pair> old(capacity);
    old.swap(FPairs);
    for (const Pair& pair : old) {
        if (pair.Slot != Empty)
            Place(pair);
    }
}

void TIdSlotTable::Place(const Pair& pair) {
    size_t at = HomeOf(pair.Id);
    while (FPairs[at].Slot != Empty)
        at = Next(at);
    FPairs[at] = pair;
}

void TIdSlotTable::Add(int32_t id, uint32_t slot) {
    Reserve(FCount + 1);
    Place({id, slot});
    ++FCount;
}

// The pairs after the removed one that probed past it move back, so that
// every pair stays reachable from its home without markers of removal.
void TIdSlotTable::Remove(int32_t id, uint32_t slot) {
    if (FPairs.empty())
        return;
    size_t hole = HomeOf(id);
    while (FPairs[hole].Slot != Empty && (FPairs[hole].Id != id || FPairs[hole].Slot != slot))
        hole = Next(hole);
    if (FPairs[hole].Slot == Empty)
        return;
    for (size_t at = Next(hole); FPairs[at].Slot != Empty; at = Next(at)) {
        const size_t home = HomeOf(FPairs[at].Id);
        // Whether home lies cyclically in (hole, at]: then the pair stays.
        const bool staysPut = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!staysPut) {
            FPairs[hole] = FPairs[at];
            hole = at;
        }
    }
    FPairs[hole] = Pair{};
    --FCount;
}

void TIdSlotTable::SlotsOf(int32_t id, std::vector<uint32_t>& slots) const {
    if (FPairs.empty())
        return;
    for (size_t at = HomeOf(id); FPairs[at].Slot != Empty; at = Next(at)) {
        if (FPairs[at].Id == id)
            slots.push_back(FPairs[at].Slot);
    }
}

void TIdSlotTable::Clear() {
    FPairs.clear();
    FCount = 0;
}
