/*
 * Takes memory blocks through their life: set a name and size, allocate or open, use the bytes,
 * release. Several objects in one process hold the same named block, and what is written through
 * one is read through another. The object that made the block removes its name when it is released
 * or destroyed. A refused request shows as a null Memory(), so the tests assert on that pointer
 * before they touch any bytes.
 */
#include "core/PowerMem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Names are global to the machine: each one carries the process id, so test
// binaries running side by side never meet.
std::string UniqueName(const std::string& tag) {
    return "CvnPowerMemTest." + std::to_string(::getpid()) + "." + tag;
}

// On Linux a POSIX shared memory object shows up as a file of its name in /dev/shm.
bool NameExists(const std::string& name) {
    return std::filesystem::exists("/dev/shm/" + name);
}

// Name and size must be in place before Allocate, which takes no arguments and works from both.
void AllocateNamed(TPowerMem& block, const std::string& name, int32_t size) {
    block.SetName(name);
    block.SetSize(size);
    block.Allocate();
}

TEST(PowerMem, NamedBlockAllocatedOrOpenedTwiceSharesItsBytes) {
    const std::string name = UniqueName("shared");
    TPowerMem creator;
    AllocateNamed(creator, name, 4096);
    ASSERT_NE(creator.Memory(), nullptr);
    TPowerMem second;
    AllocateNamed(second, name, 4096);
    ASSERT_NE(second.Memory(), nullptr);
    TPowerMem opener;
    opener.SetName(name);
    opener.OpenShared();
    ASSERT_NE(opener.Memory(), nullptr);
    EXPECT_TRUE(opener.Opened());
    EXPECT_EQ(opener.Size(), 4096) << "an opener learns the block's real size";

    std::memcpy(creator.Memory(), "hello", 6);
    EXPECT_STREQ(static_cast<const char*>(second.Memory()), "hello");
    // Five bytes with the closing NUL fill 4090 to 4094, close to the end of the 4096, so the
    // whole size must be mapped in both objects.
    std::memcpy(static_cast<char*>(opener.Memory()) + 4090, "tail", 5);
    EXPECT_STREQ(static_cast<const char*>(creator.Memory()) + 4090, "tail");

    // The creator goes last here: an earlier release by another holder must leave the name in
    // place.
    second.Release();
    EXPECT_TRUE(NameExists(name)) << "only the creator removes the name";
    opener.CloseShared();
    EXPECT_EQ(opener.Memory(), nullptr);
    creator.Release();
    EXPECT_FALSE(NameExists(name));
}

TEST(PowerMem, ExistingBlockIsSharedOnlyWhenItHoldsEveryByteAsked) {
    const std::string name = UniqueName("sizes");
    TPowerMem creator;
    AllocateNamed(creator, name, 64);
    ASSERT_NE(creator.Memory(), nullptr);

    // Allocating a name that exists joins that block if it is large enough: 128 bytes do not fit
    // into 64, while the 32 asked for below do.
    TPowerMem bigger;
    AllocateNamed(bigger, name, 128);
    EXPECT_EQ(bigger.Memory(), nullptr) << "writing 128 bytes into a 64-byte block would fault";
    EXPECT_EQ(bigger.Handle(), -1);

    TPowerMem smaller;
    AllocateNamed(smaller, name, 32);
    ASSERT_NE(smaller.Memory(), nullptr);
    // Byte 31 is the last one the smaller object asked for, and it is shared as well.
    static_cast<char*>(creator.Memory())[31] = 'x';
    EXPECT_EQ(static_cast<const char*>(smaller.Memory())[31], 'x');
}

TEST(PowerMem, BlockOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a block to another user";
    const std::string name = UniqueName("foreign");
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    // Changing the owner needs root, hence the skip above. Afterwards the block has the right name
    // and size, so its owner is what makes both Allocate and OpenShared refuse it.
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);

    TPowerMem block;
    AllocateNamed(block, name, 4096);
    EXPECT_EQ(block.Memory(), nullptr);
    block.OpenShared();
    EXPECT_EQ(block.Memory(), nullptr);
    EXPECT_FALSE(block.Opened());
    ::shm_unlink(("/" + name).c_str());
}

TEST(PowerMem, NothingIsMappedForAnEmptySizeAMissingNameOrAPathName) {
    TPowerMem empty;
    AllocateNamed(empty, UniqueName("empty"), 0);
    EXPECT_EQ(empty.Memory(), nullptr);

    TPowerMem missing;
    missing.SetName(UniqueName("never-made"));
    missing.OpenShared();
    EXPECT_EQ(missing.Memory(), nullptr);
    EXPECT_FALSE(missing.Opened());

    TPowerMem escaping;
    // The slash would lead out of the shared memory folder, so such a name must give no block.
    AllocateNamed(escaping, "../" + UniqueName("escape"), 64);
    EXPECT_EQ(escaping.Memory(), nullptr);
}

TEST(PowerMem, HeapAndUnnamedBlocksHoldTheirSizeUntilReleased) {
    // Without a name the same calls give private memory, either from the heap or from a mapping;
    // both must end with a null pointer and a handle of -1.
    for (const bool useMapping : {false, true}) {
        SCOPED_TRACE(useMapping ? "unnamed mapping" : "heap");
        TPowerMem block;
        block.SetUseMapping(useMapping);
        block.SetSize(16384);
        block.Allocate();
        ASSERT_NE(block.Memory(), nullptr);
        std::memset(block.Memory(), 0x5A, 16384);
        block.Release();
        EXPECT_EQ(block.Memory(), nullptr);
        EXPECT_EQ(block.Handle(), -1);
    }
}

TEST(PowerMem, DestroyingAHeldBlockReleasesItAndItsName) {
    const std::string name = UniqueName("destroyed");
    {
        TPowerMem block;
        AllocateNamed(block, name, 256);
        ASSERT_TRUE(NameExists(name));
        TPowerMem heap;
        heap.SetUseMapping(false);
        heap.SetSize(256);
        heap.Allocate();
    }
    EXPECT_FALSE(NameExists(name));
}

} // namespace
