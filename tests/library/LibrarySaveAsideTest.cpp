// Saves leave the library open while the disk works: the scan's find-and-add
// never waits for a write, and saves land in the order they were made.

#include "library/catalogue/CvnLocalManager.h"
#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using corvane_test::MakeTempFolder;

namespace {

// Holds the first file step of every save until Release, as a slow disk would.
class SlowDisk {
public:
    SlowDisk() {
        platform::SetFileStepHook([this](platform::FileStep, const std::string&) {
            std::unique_lock lock(FLock);
            FEntered = true;
            FChanged.notify_all();
            FChanged.wait_for(lock, corvane_test::kHangGuard, [this] { return FReleased; });
        });
    }
    ~SlowDisk() {
        Release();
        platform::SetFileStepHook(nullptr);
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    bool WaitUntilWriting() {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, corvane_test::kHangGuard, [this] { return FEntered; });
    }
    void Release() {
        std::lock_guard lock(FLock);
        FReleased = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FEntered = false;
    bool FReleased = false;
};

struct SaveKind {
    const char* Name;
    void (*Start)(TCvnLocalManager& library, std::thread& saver);
};

class SaveWhileScanning : public testing::TestWithParam<SaveKind> {};

TEST_P(SaveWhileScanning, FindAndAddGoesOnWhileTheSaveIsWrittenAndBothLand) {
    const std::string work = MakeTempFolder();
    std::thread saver;
    {
        TCvnLocalManager library(work);
        library.OpenLibrary();
        ASSERT_GT(library.AddFileByPath("/music/a/one.mp3", 1000), 0);
        {
            SlowDisk disk;
            GetParam().Start(library, saver);
            ASSERT_TRUE(disk.WaitUntilWriting());
            std::atomic<bool> added{false};
            std::thread scan([&] {
                auto lock = library.LockLibrary();
                added = library.AddFileByPath("/music/a/two.mp3", 1000) > 0;
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!added && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_TRUE(added) << "the scan waited for the disk";
            disk.Release();
            scan.join();
            if (saver.joinable())
                saver.join();
            // Lands after the save before it; the disk is idle afterwards.
            EXPECT_TRUE(library.SaveLibrary());
        }
    }
    TCvnLocalManager reopened(work);
    reopened.OpenLibrary();
    const int32_t dirId = reopened.FindDirId("/music/a/");
    EXPECT_GT(reopened.FindFileId("one.mp3", dirId), 0);
    EXPECT_GT(reopened.FindFileId("two.mp3", dirId), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveWhileScanning,
    testing::Values(SaveKind{"EditSave",
                             [](TCvnLocalManager& library, std::thread& saver) {
                                 saver = std::thread([&library] { library.SaveLibrary(); });
                             }},
                    SaveKind{"ScanSave",
                             [](TCvnLocalManager& library, std::thread&) { library.SaveLibraryAside(); }}),
    [](const testing::TestParamInfo<SaveKind>& info) { return std::string(info.param.Name); });

// A queue entry names its file by id and by path; the path decides.
TEST(FileIdOfPath, TheRecordOfTheIdMustNameThePath) {
    TCvnLocalManager library(MakeTempFolder());
    library.OpenLibrary();
    const int32_t one = library.AddFileByPath("/music/a/one.mp3", 1000);
    const int32_t two = library.AddFileByPath("/music/b/two.mp3", 1000);
    struct Case {
        int32_t queuedId;
        std::string path;
        int32_t expected;
    };
    for (const Case& c : {Case{one, "/music/a/one.mp3", one}, Case{one, "/music/b/two.mp3", two},
                          Case{two + 100, "/music/a/one.mp3", one}, Case{one, "/music/a/gone.mp3", 0},
                          Case{two, "/music/b/one.mp3", 0}, Case{one, "one.mp3", 0}})
        EXPECT_EQ(library.FileIdOfPath(c.queuedId, c.path), c.expected) << c.queuedId << " " << c.path;
}

} // namespace
