#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Memory for large byte areas that are filled at once (a store's data read
// from its file, or grown while a library is built). Areas of a huge page or
// more are mapped on their own, aligned to huge pages and marked for
// transparent huge pages: filling 64 MB of ordinary 4 KB pages takes 16,000
// page faults, which on a virtual machine cost more than reading the bytes.
// Smaller areas come from the ordinary heap.
void* AllocateLargeArea(size_t bytes);
void FreeLargeArea(void* area, size_t bytes) noexcept;
// Gives the memory of an area of bytes beyond its first used bytes back to
// the system; the room stays the area's, and a later write there faults
// fresh pages in. Filled in part, an area's last huge page is otherwise held
// whole: up to 2 MB for each store of a library that has just been loaded.
void ReleaseUnusedTail(void* area, size_t used, size_t bytes) noexcept;

template <class T> struct LargeAreaAllocator {
    using value_type = T;

    LargeAreaAllocator() = default;
    template <class U> explicit LargeAreaAllocator(const LargeAreaAllocator<U>& /*other*/) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateLargeArea(count * sizeof(T))); }
    void deallocate(T* area, size_t count) noexcept { FreeLargeArea(area, count * sizeof(T)); }

    friend bool operator==(const LargeAreaAllocator& /*a*/, const LargeAreaAllocator& /*b*/) { return true; }
};

// A byte string whose buffer is a large area.
using LargeBytes = std::basic_string<char, std::char_traits<char>, LargeAreaAllocator<char>>;

// The same for the buffer of a large-area string, which holds a terminating
// zero beyond its size and capacity.
inline void ReleaseUnusedTail(LargeBytes& bytes) noexcept {
    ReleaseUnusedTail(bytes.data(), bytes.size() + 1, bytes.capacity() + 1);
}

} // namespace platform
