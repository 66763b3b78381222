#pragma once

#include "platform/LargeArea.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

// Holds each distinct text once and names it by a small number, so that a
// name that many records share (an artist, an album, a folder) costs its
// bytes once. Texts are never removed: a pool lives as long as the records
// that name its texts.
//
// Several threads may intern and view texts at once: the stores of a library
// load side by side into one pool. The texts are spread over stripes by
// their hash, each stripe with a lock of its own, and a text's bytes never
// move once added, so viewing one takes no lock. Numbers are handed out in
// the order the texts came, from zero; texts that come from several threads
// at once get theirs in no set order.
class TStringPool {
public:
    TStringPool();
    ~TStringPool();
    TStringPool(const TStringPool&) = delete;
    TStringPool& operator=(const TStringPool&) = delete;

    // The number of text, added when it is new.
    uint32_t Intern(std::string_view text);
    // The text of a number that Intern gave; valid as long as the pool.
    std::string_view View(uint32_t ref) const;
    size_t Count() const { return FCount.load(std::memory_order_acquire); }

private:
    static constexpr uint64_t EmptySlot = 0;
    // Texts come from at most a few threads at once, and a name that many
    // records share is asked for by all of them: more stripes than threads
    // keep them apart.
    static constexpr size_t StripeCount = 32;

    // A stripe is held for one look-up in its table: waiting for the
    // kernel to wake a sleeping thread cost more than the look-ups of a
    // library's open while its stores loaded side by side.
    class SpinLock {
    public:
        void lock() {
            constexpr int SpinsBeforeYield = 4096;
            for (int spins = 0; FHeld.test_and_set(std::memory_order_acquire);) {
                // Read until it looks free: a read shares the line of the
                // cache with the holder, a test-and-set takes it away.
                while (FHeld.test(std::memory_order_relaxed)) {
                    if (++spins > SpinsBeforeYield)
                        std::this_thread::yield();
                }
            }
        }
        void unlock() { FHeld.clear(std::memory_order_release); }

    private:
        std::atomic_flag FHeld;
    };
    // Number n's place is in segment k when it is below FirstSegment *
    // (2^(k+1) - 1): each segment is twice as long as the one before, so that
    // none ever moves.
    static constexpr size_t FirstSegment = 64;
    static constexpr size_t SegmentCount = 27;

    // The texts whose hash falls to it: a table of them (open addressing:
    // each slot holds a text's hash in its high half and its number plus one
    // in its low half, or EmptySlot), and blocks of their bytes, each text
    // behind its length. Each starts a line of the cache of its own: two
    // threads that take neighbouring stripes do not take each other's line.
    struct alignas(64) Stripe {
        SpinLock Lock;
        std::vector<uint64_t, platform::LargeAreaAllocator<uint64_t>> Slots;
        size_t Texts = 0;
        std::vector<std::unique_ptr<char[]>> Blocks;
        char* Free = nullptr;
        size_t Left = 0;
        size_t NextBlockSize = 0;
    };

    // The slot that holds text, or the empty slot where it belongs.
    size_t SlotOf(const Stripe& stripe, std::string_view text, uint32_t hash) const;
    static void Grow(Stripe& stripe);
    // Copies text into the stripe's blocks; where its length and bytes start.
    static const char* AddBytes(Stripe& stripe, std::string_view text);
    // Where number ref's bytes start is held; made when it is the first of its segment.
    const char*& PlaceOf(uint32_t ref);
    // The same for a view: null when no number of its segment was handed out.
    const char** FoundPlaceOf(uint32_t ref) const;

    std::array<Stripe, StripeCount> FStripes;
    std::array<std::atomic<const char**>, SegmentCount> FSegments{};
    std::mutex FSegmentLock;
    std::atomic<uint32_t> FCount{0};
};
