#include "core/StringPool.h"

#include <functional>

namespace {

// The first tables take a few dozen texts of a few words each before they
// grow: a pool that takes texts mostly takes more than a handful, and each
// doubling from nothing costs an allocation and a copy.
constexpr size_t FirstSlotCount = 64;
constexpr size_t FirstTextBytes = 1024;

} // namespace

TStringPool::TStringPool() = default;

void TStringPool::Start() {
    FBytes.reserve(FirstTextBytes);
    FStarts.reserve(FirstSlotCount);
    FStarts.assign(1, 0);
    FSlots.assign(FirstSlotCount, EmptySlot);
}

std::string_view TStringPool::View(uint32_t ref) const {
    if (ref + 1 >= FStarts.size())
        return {};
    return std::string_view(FBytes.data() + FStarts[ref], FStarts[ref + 1] - FStarts[ref]);
}

// The slot that holds text, or the empty slot where it belongs.
size_t TStringPool::SlotOf(std::string_view text, uint32_t hash) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = FSlots[slot];
        if (held == EmptySlot ||
            (static_cast<uint32_t>(held >> 32) == hash && View(static_cast<uint32_t>(held) - 1) == text))
            return slot;
    }
}

uint32_t TStringPool::Intern(std::string_view text) {
    if (FSlots.empty())
        Start();
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    const size_t slot = SlotOf(text, hash);
    if (FSlots[slot] != EmptySlot)
        return static_cast<uint32_t>(FSlots[slot]) - 1;
    const auto ref = static_cast<uint32_t>(Count());
    FBytes.append(text);
    FStarts.push_back(static_cast<uint32_t>(FBytes.size()));
    FSlots[slot] = uint64_t{hash} << 32 | (ref + 1);
    // Kept at most three quarters full: a probe that goes on mostly stays in
    // the same line of the cache, and a fuller table holds less memory.
    if (Count() * 4 > FSlots.size() * 3)
        Grow();
    return ref;
}

void TStringPool::ReleaseUnusedRoom() noexcept {
    platform::ReleaseUnusedTail(FBytes);
    platform::ReleaseUnusedTail(FStarts);
}

void TStringPool::Grow() {
    decltype(FSlots) slots(FSlots.size() * 2, EmptySlot);
    const size_t mask = slots.size() - 1;
    for (const uint64_t held : FSlots) {
        if (held == EmptySlot)
            continue;
        size_t slot = (held >> 32) & mask;
        while (slots[slot] != EmptySlot)
            slot = (slot + 1) & mask;
        slots[slot] = held;
    }
    FSlots = std::move(slots);
}
