#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Slots of an index by the id of what they belong to (a file's songs, say),
// several slots to an id. Held flat, as pairs in one table of open
// addressing: a node per entry, as a hash map of the standard library makes
// it, costs an allocation and some thirty bytes for each of a library's
// hundred thousand songs while it opens.
class TIdSlotTable {
public:
    // Room for count pairs without growing.
    void Reserve(size_t count);
    void Add(int32_t id, uint32_t slot);
    // Removes the pair, when held.
    void Remove(int32_t id, uint32_t slot);
    // The slots held under id, in no particular order.
    void SlotsOf(int32_t id, std::vector<uint32_t>& slots) const;
    void Clear();
    size_t Count() const { return FCount; }

private:
    struct Pair {
        int32_t Id = 0;
        uint32_t Slot = Empty;
    };
    static constexpr uint32_t Empty = UINT32_MAX;

    size_t HomeOf(int32_t id) const;
    size_t Next(size_t at) const { return (at + 1) & (FPairs.size() - 1); }
    // Makes the table at least capacity pairs long, a power of two, and puts the pairs back.
    void Rehash(size_t capacity);
    void Place(const Pair& pair);

    std::vector<Pair> FPairs;
    size_t FCount = 0;
};
