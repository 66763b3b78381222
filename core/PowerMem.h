#pragma once

#include "core/CvnComponent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One block of memory, either on the heap or in a shared mapping. A mapping
// with a name lives in POSIX shared memory ("/" + Name, mode 0600), so that
// another process of the same user that knows the name reaches the same
// bytes; an unnamed mapping is an anonymous memory file.
//
// Sharing a named block is only safe when the block found is at least as big
// as the one asked for and belongs to this user: anything else is refused and
// leaves Memory none. The object that created a named block removes the name
// when it lets the block go; openers only unmap.
//
// No lock: whoever shares a block agrees on its layout and on who writes when.
class TPowerMem : public TCvnComponent {
public:
    // The longest name a caller may give.
    static constexpr std::size_t MaxNameLength = 259;

    TPowerMem() = default;
    ~TPowerMem() override;
    TPowerMem(const TPowerMem&) = delete;
    TPowerMem& operator=(const TPowerMem&) = delete;

    int32_t Size() const { return FSize; }
    void SetSize(int32_t size) { FSize = size; }
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    bool UseMapping() const { return FUseMapping; }
    void SetUseMapping(bool useMapping) { FUseMapping = useMapping; }
    // The mapping's file descriptor, -1 when none.
    int Handle() const { return FHandle; }
    void* Memory() const { return FMemory; }
    bool Opened() const { return FOpened; }

    // Nothing when Size <= 0; a block already held is released first.
    void Allocate();
    void Release();
    // Opens the existing mapping named Name and maps it whole; Size becomes
    // its length, so that callers never reach past what is mapped.
    void OpenShared();
    void CloseShared();

private:
    void AllocateMapping();
    void MapHandle(std::size_t length);
    void Unmap();

    int32_t FSize = 0;
    std::string FName;
    int FHandle = -1;
    void* FMemory = nullptr;
    std::size_t FMappedLength = 0;
    std::unique_ptr<std::byte[]> FHeapBlock;
    bool FUseMapping = true;
    bool FOpened = false;
    bool FCreatedName = false;
};
