/*
 * Obtains and releases one block of memory, taken from the heap, an anonymous memory file or named
 * shared memory. Allocate and OpenShared let go of the held block first; the mapping paths then
 * put a descriptor in FHandle and call MapHandle, which sets FMemory and FMappedLength or undoes
 * the attempt through Unmap. No method returns a status, so a failed mapping shows only as a null
 * Memory.
 */
#include "core/PowerMem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace {

// A shared-memory name is one path component below the system's shm folder.
bool IsUsableName(const std::string& name) {
    return !name.empty() && name.size() <= TPowerMem::MaxNameLength && name.find('/') == std::string::npos &&
           name != "." && name != "..";
}

std::string ShmName(const std::string& name) {
    return "/" + name;
}

// Another user's block could be read or changed by that user behind our back.
bool BelongsToThisUser(const struct stat& info) {
    return info.st_uid == ::geteuid();
}

} // namespace

TPowerMem::~TPowerMem() {
    Release();
}

void TPowerMem::Allocate() {
    if (FSize <= 0)
        return;
    Release();
    FOpened = false;
    if (FUseMapping) {
        AllocateMapping();
        return;
    }
    FHeapBlock = std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(FSize));
    FMemory = FHeapBlock.get();
}

void TPowerMem::AllocateMapping() {
    const auto length = static_cast<std::size_t>(FSize);
    if (FName.empty()) {
        const int fd = ::memfd_create("CvnPowerMem", MFD_CLOEXEC);
        if (fd < 0)
            return;
        // A new memory file has length zero and must be sized before its pages can be used.
        if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
            ::close(fd);
            return;
        }
        FHandle = fd;
        MapHandle(length);
        return;
    }
    if (!IsUsableName(FName))
        return;
    const std::string shmName = ShmName(FName);
    // O_EXCL tells creating from joining: success means this object made the name and must remove
    // it later, while EEXIST leads to opening the block already there.
    int fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (!created) {
        if (errno != EEXIST)
            return;
        fd = ::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0)
            return;
    }
    std::size_t mappedLength = length;
    if (created) {
        if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
            ::close(fd);
            ::shm_unlink(shmName.c_str());
            return;
        }
    } else {
        // The existing block is shared only when every byte we were asked for is in it.
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !BelongsToThisUser(info) ||
            info.st_size < static_cast<off_t>(length)) {
            ::close(fd);
            return;
        }
        // Asked for 4096 bytes and finding 8192, this maps all 8192, while FSize stays 4096.
        mappedLength = static_cast<std::size_t>(info.st_size);
    }
    FHandle = fd;
    // Set before mapping, so that if mmap fails, Unmap also removes the name just created.
    FCreatedName = created;
    MapHandle(mappedLength);
}

void TPowerMem::MapHandle(std::size_t length) {
    void* memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, FHandle, 0);
    if (memory == MAP_FAILED) {
        Unmap();
        return;
    }
    FMemory = memory;
    FMappedLength = length;
}

void TPowerMem::Unmap() {
    if (FMemory != nullptr && FMappedLength > 0)
        ::munmap(FMemory, FMappedLength);
    FMemory = nullptr;
    FMappedLength = 0;
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
    if (FCreatedName)
        ::shm_unlink(ShmName(FName).c_str());
    FCreatedName = false;
}

void TPowerMem::Release() {
    // Only a mapping has a descriptor; a heap block leaves FHandle at -1 and is freed by the reset
    // below.
    if (FHandle >= 0)
        Unmap();
    FHeapBlock.reset();
    FMemory = nullptr;
}

void TPowerMem::OpenShared() {
    if (!FUseMapping)
        return;
    Release();
    FOpened = false;
    if (!IsUsableName(FName))
        return;
    const int fd = ::shm_open(ShmName(FName).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    struct stat info {};
    // The upper limit keeps the length within the int32 FSize that receives it.
    if (::fstat(fd, &info) != 0 || !BelongsToThisUser(info) || info.st_size <= 0 ||
        info.st_size > std::numeric_limits<int32_t>::max()) {
        ::close(fd);
        return;
    }
    FHandle = fd;
    MapHandle(static_cast<std::size_t>(info.st_size));
    if (FMemory == nullptr)
        return;
    // Changed only once the mapping stands, so a failed open leaves the size the caller set.
    FSize = static_cast<int32_t>(info.st_size);
    FOpened = true;
}

void TPowerMem::CloseShared() {
    if (FHandle >= 0)
        Unmap();
    FOpened = false;
}
