#include "platform/LargeArea.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

// The size of a transparent huge page on x86-64 and on 4 KB-page ARM64.
constexpr size_t HugePageSize = size_t{2} << 20;
constexpr size_t PageSize = 4096;

size_t RoundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

bool MappedOnItsOwn(size_t bytes) {
    return bytes >= HugePageSize;
}

} // namespace

// The mapping is made one huge page longer than asked and trimmed to an
// aligned start, so that every whole huge page of it can be one.
void* AllocateLargeArea(size_t bytes) {
    if (!MappedOnItsOwn(bytes))
        return ::operator new(bytes);
    const size_t length = RoundUp(bytes, PageSize);
    void* mapped =
        mmap(nullptr, length + HugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = RoundUp(start, HugePageSize);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const size_t tail = HugePageSize - (aligned - start);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    auto* area = reinterpret_cast<void*>(aligned);
    // Only a hint: without transparent huge pages the area is ordinary memory.
    madvise(area, length, MADV_HUGEPAGE);
    return area;
}

void ReleaseUnusedTail(void* area, size_t used, size_t bytes) noexcept {
    if (!MappedOnItsOwn(bytes))
        return;
    const size_t kept = RoundUp(used, PageSize);
    const size_t length = RoundUp(bytes, PageSize);
    if (kept < length)
        madvise(static_cast<char*>(area) + kept, length - kept, MADV_DONTNEED);
}

void FreeLargeArea(void* area, size_t bytes) noexcept {
    if (!MappedOnItsOwn(bytes)) {
        ::operator delete(area);
        return;
    }
    munmap(area, RoundUp(bytes, PageSize));
}

} // namespace platform
