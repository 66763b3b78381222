#include "core/StringPool.h"

#include <functional>

namespace {

constexpr size_t FirstSlotCount = 16;

} // namespace

TStringPool::TStringPool() : FStarts{0}, FSlots(FirstSlotCount, EmptySlot) {}

std::string_view TStringPool::View(uint32_t ref) const {
    if (ref + 1 >= FStarts.size())
        return {};
    return std::string_view(FBytes).substr(FStarts[ref], FStarts[ref + 1] - FStarts[ref]);
}

// The slot that holds text, or the empty slot where it belongs.
size_t TStringPool::SlotOf(std::string_view text, uint32_t hash) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = FSlots[slot];
        if (held == EmptySlot || (FHashes[held - 1] == hash && View(held - 1) == text))
            return slot;
    }
}

uint32_t TStringPool::Intern(std::string_view text) {
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    const size_t slot = SlotOf(text, hash);
    if (FSlots[slot] != EmptySlot)
        return FSlots[slot] - 1;
    const auto ref = static_cast<uint32_t>(Count());
    FBytes.append(text);
    FStarts.push_back(static_cast<uint32_t>(FBytes.size()));
    FHashes.push_back(hash);
    FSlots[slot] = ref + 1;
    // Kept at most half full, so that a probe ends soon.
    if (Count() * 2 > FSlots.size())
        Grow();
    return ref;
}

void TStringPool::Grow() {
    FSlots.assign(FSlots.size() * 2, EmptySlot);
    const size_t mask = FSlots.size() - 1;
    for (uint32_t ref = 0; ref < Count(); ++ref) {
        size_t slot = FHashes[ref] & mask;
        while (FSlots[slot] != EmptySlot)
            slot = (slot + 1) & mask;
        FSlots[slot] = ref + 1;
    }
}
