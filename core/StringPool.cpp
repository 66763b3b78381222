#include "core/StringPool.h"

#include "core/TextEngineTokens.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

// The first table of a stripe takes a few dozen texts of a few words each
// before it grows: a pool that takes texts mostly takes more than a
// handful, and each doubling from nothing costs an allocation and a copy.
constexpr size_t FirstSlotCount = 64;
// Blocks of text bytes double up to a megabyte: a small pool stays small,
// and a large one's blocks are mapped on their own and only their used
// pages are ever held.
constexpr size_t FirstBlockBytes = 256;
constexpr size_t LargestBlockBytes = size_t{1} << 20;
// A length before each text's bytes takes five bytes at most.
constexpr size_t MostLengthBytes = 5;

std::string_view ReadText(const char* at) {
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(*at++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return {at, length};
    }
}

struct SegmentPlace {
    size_t Segment;
    size_t Offset;
};

SegmentPlace SegmentPlaceOf(uint32_t ref, size_t firstSegment) {
    const size_t segment = std::bit_width(ref / firstSegment + 1) - 1;
    return {segment, ref - firstSegment * ((size_t{1} << segment) - 1)};
}

} // namespace

TStringPool::TStringPool() = default;

TStringPool::~TStringPool() {
    for (auto& segment : FSegments)
        std::free(static_cast<void*>(segment.load(std::memory_order_relaxed)));
}

const char*& TStringPool::PlaceOf(uint32_t ref) {
    const auto [index, offset] = SegmentPlaceOf(ref, FirstSegment);
    const char** segment = FSegments[index].load(std::memory_order_acquire);
    if (segment == nullptr) {
        std::lock_guard lock(FSegmentLock);
        segment = FSegments[index].load(std::memory_order_relaxed);
        if (segment == nullptr) {
            // Zeroed by calloc: a large segment is fresh mapped memory, held
            // only as far as numbers are handed out.
            segment = static_cast<const char**>(std::calloc(FirstSegment << index, sizeof(const char*)));
            if (segment == nullptr)
                throw std::bad_alloc();
            FSegments[index].store(segment, std::memory_order_release);
        }
    }
    return segment[offset];
}

const char** TStringPool::FoundPlaceOf(uint32_t ref) const {
    const auto [index, offset] = SegmentPlaceOf(ref, FirstSegment);
    const char** segment = index < SegmentCount ? FSegments[index].load(std::memory_order_acquire) : nullptr;
    return segment == nullptr ? nullptr : segment + offset;
}

std::string_view TStringPool::View(uint32_t ref) const {
    const char** place = FoundPlaceOf(ref);
    const char* bytes = place == nullptr ? nullptr : std::atomic_ref(*place).load(std::memory_order_acquire);
    return bytes == nullptr ? std::string_view() : ReadText(bytes);
}

size_t TStringPool::SlotOf(const Stripe& stripe, std::string_view text, uint32_t hash) const {
    const size_t mask = stripe.Slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = stripe.Slots[slot];
        if (held == EmptySlot ||
            (static_cast<uint32_t>(held >> 32) == hash && View(static_cast<uint32_t>(held) - 1) == text))
            return slot;
    }
}

const char* TStringPool::AddBytes(Stripe& stripe, std::string_view text) {
    std::array<char, MostLengthBytes> length{};
    const size_t lengthBytes = text_tokens::PutLength(length.data(), text.size());
    const size_t needed = lengthBytes + text.size();
    if (stripe.Left < needed) {
        stripe.NextBlockSize = std::clamp(stripe.NextBlockSize * 2, FirstBlockBytes, LargestBlockBytes);
        const size_t size = std::max(needed, stripe.NextBlockSize);
        stripe.Blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        stripe.Free = stripe.Blocks.back().get();
        stripe.Left = size;
    }
    char* start = stripe.Free;
    std::memcpy(start, length.data(), lengthBytes);
    std::memcpy(start + lengthBytes, text.data(), text.size());
    stripe.Free += needed;
    stripe.Left -= needed;
    return start;
}

// The stripe is chosen by other bits of the hash than the slot.
uint32_t TStringPool::Intern(std::string_view text) {
    const uint64_t fullHash = std::hash<std::string_view>{}(text);
    const auto hash = static_cast<uint32_t>(fullHash);
    Stripe& stripe = FStripes[(fullHash >> 40) % StripeCount];
    std::lock_guard lock(stripe.Lock);
    if (stripe.Slots.empty())
        stripe.Slots.assign(FirstSlotCount, EmptySlot);
    const size_t slot = SlotOf(stripe, text, hash);
    if (stripe.Slots[slot] != EmptySlot)
        return static_cast<uint32_t>(stripe.Slots[slot]) - 1;
    const uint32_t ref = FCount.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_ref(PlaceOf(ref)).store(AddBytes(stripe, text), std::memory_order_release);
    stripe.Slots[slot] = uint64_t{hash} << 32 | (ref + 1);
    // Kept at most three quarters full: a probe that goes on mostly stays in
    // the same line of the cache, and a fuller table holds less memory.
    if (++stripe.Texts * 4 > stripe.Slots.size() * 3)
        Grow(stripe);
    return ref;
}

void TStringPool::Grow(Stripe& stripe) {
    decltype(stripe.Slots) slots(stripe.Slots.size() * 2, EmptySlot);
    const size_t mask = slots.size() - 1;
    for (const uint64_t held : stripe.Slots) {
        if (held == EmptySlot)
            continue;
        size_t slot = (held >> 32) & mask;
        while (slots[slot] != EmptySlot)
            slot = (slot + 1) & mask;
        slots[slot] = held;
    }
    stripe.Slots = std::move(slots);
}
