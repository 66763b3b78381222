#pragma once

#include "platform/LargeArea.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Holds each distinct text once and names it by a small number, so that a
// name that many records share (an artist, an album, a folder) costs its
// bytes once. Texts are never removed: a pool lives as long as the records
// that name its texts.
//
// No lock: one thread at a time per pool.
class TStringPool {
public:
    TStringPool();

    // The number of text, added when it is new.
    uint32_t Intern(std::string_view text);
    // The text of a number that Intern gave; valid until the next Intern.
    std::string_view View(uint32_t ref) const;
    size_t Count() const { return FStarts.empty() ? 0 : FStarts.size() - 1; }
    // Gives back the memory of the room the areas keep for more texts; once
    // a library is loaded few come.
    void ReleaseUnusedRoom() noexcept;

private:
    static constexpr uint64_t EmptySlot = 0;

    // The areas are made at the first Intern: a pool that holds nothing allocates nothing.
    void Start();
    void Grow();
    size_t SlotOf(std::string_view text, uint32_t hash) const;

    // Text i is FBytes[FStarts[i], FStarts[i + 1]). The areas of a large
    // library's pool are large areas: filling them then costs a fault of a
    // huge page instead of one per 4 KB page.
    platform::LargeBytes FBytes;
    std::vector<uint32_t, platform::LargeAreaAllocator<uint32_t>> FStarts;
    // Open addressing: each slot holds a text's hash in its high half and its
    // number plus one in its low half, or EmptySlot. The hash is compared
    // before the bytes, in the slot itself: a look-up in a large pool then
    // costs one miss of the cache for the slot, and the text's only when it matches.
    std::vector<uint64_t, platform::LargeAreaAllocator<uint64_t>> FSlots;
};
