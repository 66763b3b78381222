#include "ui/songsmanager/CvnPickSongsThread.h"

#include "ui/support/SongsManagerFixture.h"
#include "core/CvnUtils.h"
#include "library/center/CvnSongGetter.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/MountTable.h"
#include "ui/songsmanager/CvnPickQueue.h"
#include "support/StandInMounts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace ui_test {
namespace {

using namespace std::chrono_literals;
using corvane_test::TestUi;

constexpr auto Bound = 5000ms;

class PickSongsThread : public SongsManagerFixture {
protected:
    struct Queued {
        int32_t id;
        std::string path;
        std::string Entry() const { return FormatIdKey(id) + std::string(FieldSeparator) + path; }
    };

    Queued Queue(const std::string& name) {
        const int32_t id = AddFile("pick", name);
        const Queued queued{id, Music("pick") + name};
        FManager.PickQueue().AddToPickQueue(queued.id, queued.path);
        return queued;
    }
    // Waits (without running it) until the worker has handed a song over.
    static bool HandOffPending() {
        const auto deadline = std::chrono::steady_clock::now() + Bound;
        while (TestUi().PendingCount() == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool QueueRunsEmpty() {
        return TestUi().RunUntil([this] { return FManager.PickQueue().PickFiles().empty(); }, Bound);
    }
    // Identifying a file whose name ends in held waits until a pause is
    // requested, then fails or goes on as usual.
    void HoldIdentificationUntilPaused(const std::string& held, bool thenFail) {
        TCvnPickSongsThread& worker = *FManager.PickThread();
        worker.SetIdentify([this, &worker, held, thenFail](TCvnSongGetter& getter, const std::string& path) {
            if (path.ends_with(held)) {
                FHeld = true;
                const auto deadline = std::chrono::steady_clock::now() + Bound;
                while (!worker.PauseRequested() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(1ms);
                if (thenFail)
                    throw std::runtime_error("unreadable tag");
            }
            getter.SetFileName(path);
        });
    }
    bool IdentificationHeld() {
        return TestUi().RunUntil([this] { return FHeld.load(); }, Bound);
    }
    std::string QueuePath() const { return FWork + "PickSongs.dat"; }
    bool QueueFileExists() const { return std::filesystem::exists(QueuePath()); }
    std::atomic<bool> FHeld{false};
    int32_t SongsOf(int32_t fileId) {
        std::vector<int32_t> ids;
        Library().GetSongIdsOfFile(fileId, ids);
        return static_cast<int32_t>(ids.size());
    }
};

TEST_F(PickSongsThread, TheLastQueuedFileIsIdentifiedFirst) {
    // Queued inside a pause, which also holds the worker the first entry starts.
    FManager.PauseAllThreads();
    const Queued a = Queue("a.mp3");
    const Queued b = Queue("b.mp3");
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(TestUi().PendingCount(), 0U) << "a worker started inside a pause was not paused";
    FManager.ResumeAllThreads();
    ASSERT_TRUE(HandOffPending());
    TestUi().RunPending();
    EXPECT_EQ(FManager.PickQueue().PickFiles(), std::vector<std::string>{a.Entry()});
    EXPECT_EQ(SongsOf(b.id), 1);
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(a.id), 1);
}

// A queue file saved before a library save that a kill lost: the next scan
// gave its ids to other files. Each entry's song goes to the file its path
// names, and nowhere when the library holds no such file.
TEST_F(PickSongsThread, AnEntryWhoseIdNowNamesAnotherFileGoesByItsPath) {
    const int32_t a = AddFile("pick", "a.mp3");
    const int32_t b = AddFile("pick", "b.mp3");
    corvane_test::WriteFile(Music("pick") + "lost.mp3", "not really audio");
    FManager.PauseAllThreads();
    FManager.PickQueue().AddToPickQueue(b, Music("pick") + "a.mp3");
    FManager.PickQueue().AddToPickQueue(a, Music("pick") + "lost.mp3");
    FManager.ResumeAllThreads();
    ASSERT_TRUE(QueueRunsEmpty());

    EXPECT_EQ(SongsOf(b), 0);
    std::vector<int32_t> songs;
    Library().GetSongIdsOfFile(a, songs);
    ASSERT_EQ(songs.size(), 1U);
    TCvnSongDetail song;
    ASSERT_TRUE(Library().GetSongDetail(songs[0], song));
    EXPECT_EQ(song.SongName(), "a");
}

TEST_F(PickSongsThread, EveryIdentifiedSongReportsTheLibraryChanged) {
    // Both files name the same (untitled) artist: only the first adds an artist node.
    int32_t reportedSongs = -1;
    FManager.OnLibrarysChanged = [&](TCvnSongsManager*) { reportedSongs = Library().GetSongCount(); };
    Queue("a.mp3");
    Queue("b.mp3");
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(reportedSongs, 2) << "the last identified song was never reported";
}

TEST_F(PickSongsThread, AFileQueuedDuringAnIdentificationStaysQueuedAndIsIdentifiedToo) {
    const Queued a = Queue("a.mp3");
    ASSERT_TRUE(HandOffPending());
    const Queued b = Queue("b.mp3"); // now in front of the entry being identified
    TestUi().RunPending();
    EXPECT_EQ(FManager.PickQueue().PickFiles(), std::vector<std::string>{b.Entry()})
        << "removed the head, not its own entry";
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(a.id), 1);
    EXPECT_EQ(SongsOf(b.id), 1);
}

TEST_F(PickSongsThread, StopWhilePausedSavesExactlyTheEntriesLeftInOrder) {
    FManager.PickThread()->Resume();
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.PickSongsThreadPauseOk());
    const Queued a = Queue("a.mp3");
    const Queued b = Queue("b.mp3");
    const Queued c = Queue("c.mp3");
    FManager.StopWorkerThreads();
    FManager.ResumeAllThreads();
    EXPECT_FALSE(FManager.PickThread()->Running());
    EXPECT_EQ(corvane_test::ReadFile(QueuePath()),
              c.Entry() + "\r\n" + b.Entry() + "\r\n" + a.Entry() + "\r\n");
}

TEST_F(PickSongsThread, StopWithAnEmptyQueueDeletesTheQueueFile) {
    corvane_test::WriteFile(QueuePath(), "stale\r\n");
    FManager.PickThread()->Resume();
    FManager.StopWorkerThreads();
    EXPECT_FALSE(QueueFileExists());
}

TEST_F(PickSongsThread, AThreadThatNeverStartedLeavesTheQueueFileAlone) {
    corvane_test::WriteFile(QueuePath(), "kept\r\n");
    FManager.RestartPickThread();
    { const TCvnPickSongsThread discarded(FManager.PickQueue(), nullptr, {}); }
    EXPECT_TRUE(QueueFileExists());
    EXPECT_TRUE(FManager.PickThread()->Suspended());
}

// The artists view is refreshed and the queue saved after the 8th file; the
// folders view is left alone while the worker goes through the queue.
TEST_F(PickSongsThread, QueueIsSavedAfterTheEighthFileOnlyInTheArtistsView) {
    for (const TCvnCatalogShowType view :
         {TCvnCatalogShowType::mstMyArtists, TCvnCatalogShowType::mstMyFolders}) {
        SCOPED_TRACE(view == TCvnCatalogShowType::mstMyArtists ? "artists view" : "folders view");
        FManager.RestartPickThread();
        std::filesystem::remove(QueuePath());
        Show(view);
        FManager.PauseAllThreads();
        for (int i = 0; i < 9; ++i)
            Queue(std::to_string(static_cast<int>(view)) + "-" + std::to_string(i) + ".mp3");
        FManager.ResumeAllThreads();
        // The worker saves before it takes the next file: by the time file n
        // is handed over, whatever followed file n - 1 has been written.
        for (int handing = 1; handing <= 9; ++handing) {
            ASSERT_TRUE(HandOffPending());
            const bool saved = QueueFileExists();
            EXPECT_EQ(saved, view == TCvnCatalogShowType::mstMyArtists && handing == 9)
                << "after file " << handing - 1;
            TestUi().RunPending();
        }
        ASSERT_TRUE(QueueRunsEmpty());
    }
}

TEST_F(PickSongsThread, PausesNeverHang) {
    // Before the worker starts: acknowledged at once.
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.PickSongsThreadPauseOk());
    FManager.ResumeAllThreads();

    // While a hand-off is pending: the wait runs it, then the worker acknowledges.
    const Queued a = Queue("a.mp3");
    ASSERT_TRUE(HandOffPending());
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.PickSongsThreadPauseOk());
    EXPECT_EQ(SongsOf(a.id), 1);

    // Nested: the inner resume keeps the worker paused.
    FManager.PauseAllThreads();
    const Queued b = Queue("b.mp3");
    FManager.ResumeAllThreads();
    std::this_thread::sleep_for(50ms);
    TestUi().RunPending();
    EXPECT_EQ(SongsOf(b.id), 0) << "the inner resume released the worker";
    FManager.ResumeAllThreads();
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(b.id), 1);
}

TEST_F(PickSongsThread, AWorkerThatThrowsWhileAPauseIsPendingAcknowledgesDropsTheEntryAndGoesOn) {
    HoldIdentificationUntilPaused("bad.mp3", true);
    FManager.PauseAllThreads();
    const Queued good = Queue("good.mp3");
    Queue("bad.mp3"); // identified first
    FManager.ResumeAllThreads();
    ASSERT_TRUE(IdentificationHeld());

    const auto start = std::chrono::steady_clock::now();
    FManager.PauseAllThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the pause waited out its bound";
    EXPECT_TRUE(FManager.PickSongsThreadPauseOk());
    EXPECT_TRUE(FManager.PickThread()->Running());
    EXPECT_EQ(FManager.PickQueue().PickFiles(), std::vector<std::string>{good.Entry()});
    FManager.ResumeAllThreads();
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(good.id), 1);
}

// Work that a pause's wait runs (a stage of the view-loading worker selecting
// a tree node, whose handler pauses) may pause too; that inner pause must wait
// for the workers as well rather than count on the outer one.
TEST_F(PickSongsThread, APauseMadeByWorkThePauseWaitRunsAlsoWaitsForTheWorkers) {
    HoldIdentificationUntilPaused("a.mp3", false);
    Queue("a.mp3");
    ASSERT_TRUE(IdentificationHeld());
    bool pausedInside = false;
    TestUi().Post([this, &pausedInside] {
        FManager.PauseAllThreads();
        pausedInside = FManager.PickSongsThreadPauseOk();
        FManager.ResumeAllThreads();
    });
    FManager.PauseAllThreads();
    EXPECT_TRUE(pausedInside) << "the inner pause returned before the worker had stopped";
    FManager.ResumeAllThreads();
    ASSERT_TRUE(QueueRunsEmpty());
}

// Clearing the library stops the worker; files imported afterwards need a new one.
TEST_F(PickSongsThread, AnImportAfterTheWorkerWasStoppedIsIdentifiedByANewWorker) {
    FManager.PickThread()->Resume();
    FManager.StopWorkerThreads();
    const std::string path = Music("import") + "new.mp3";
    corvane_test::WriteFile(path, "not really audio");
    FManager.ImportFiles({path});
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(Library().FindFileId("new.mp3", Library().FindDirId(Music("import")))), 1);
}

TEST_F(PickSongsThread, ARescanRestartsTheWorkerOnTheSavedQueue) {
    Library().Scan().SetMountTable(std::make_shared<const platform::MountTable>());
    FManager.PauseAllThreads();
    const Queued a = Queue("a.mp3");
    FManager.RestartScan(); // the old worker saves the queue and ends
    FManager.ResumeAllThreads();
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(a.id), 1);
}

TEST_F(PickSongsThread, QueueFileLinesAreCheckedAndNamesWithLineBreaksAreNotQueued) {
    const std::string sep(FieldSeparator);
    corvane_test::WriteFile(QueuePath(), "00000002" + sep + "/m/b.mp3\n" + "junk line\r\n" + "x1" + sep +
                                             "/m/c.mp3\r\n" + "00000001" + sep + "/m/a.mp3\r\n");
    // Held, so the started worker does not drop the missing files meanwhile.
    FManager.PauseAllThreads();
    FManager.PickQueue().LoadPickQueue();
    EXPECT_EQ(FManager.PickQueue().PickFiles(),
              (std::vector<std::string>{"00000002" + sep + "/m/b.mp3", "00000001" + sep + "/m/a.mp3"}));
    FManager.PickQueue().AddToPickQueue(3, "/m/two\nlines.mp3");
    FManager.PickQueue().AddToPickQueue(4, "/m/two\rlines.mp3");
    EXPECT_EQ(FManager.PickQueue().PickFiles().size(), 2U);
    FManager.ResumeAllThreads();
}

// A drive holding the queued files a and b, and c beside it, until the drive's
// folder is moved away: b is deleted while the drive is there and c is gone
// from a folder that stays, so only a is on a drive that is not there.
class PickSongsFromADrive : public PickSongsThread {
protected:
    PickSongsFromADrive() : FMounts({Music("pick")}) {
        FManager.PauseAllThreads();
        FC = Queued{AddFile("other", "c.mp3"), Music("other") + "c.mp3"};
        AddFile("other", "stays.mp3");
        FManager.PickQueue().AddToPickQueue(FC.id, FC.path);
        FB = Queue("b.mp3");
        FA = Queue("a.mp3");
        std::filesystem::remove(FB.path);
        std::filesystem::remove(FC.path);
        std::filesystem::rename(Music("pick"), Away());
        FManager.ResumeAllThreads();
    }
    std::string Away() const { return FWork + "pick.away"; }
    // The worker took a and b, then c, the first queued.
    bool OnlyTheDrivesFilesWait() {
        const std::vector<std::string> waiting{FA.Entry(), FB.Entry()};
        return TestUi().RunUntil([&] { return FManager.PickQueue().PickFiles() == waiting; }, Bound);
    }

    corvane_test::StandInMounts FMounts;
    Queued FA;
    Queued FB;
    Queued FC;
};

TEST_F(PickSongsFromADrive, FilesOnADriveThatWentAwayWaitAndAreReadWhenItIsBack) {
    ASSERT_TRUE(OnlyTheDrivesFilesWait()) << "files on a drive that is not there were dropped";
    std::filesystem::rename(Away(), Music("pick"));
    ASSERT_TRUE(QueueRunsEmpty()) << "the drive came back, but its files were not taken again";
    EXPECT_EQ(SongsOf(FA.id), 1);
    EXPECT_EQ(SongsOf(FB.id), 0);
}

TEST_F(PickSongsFromADrive, FilesWaitingForTheirDriveAreSavedAtTheEndAndReadAfterARestart) {
    ASSERT_TRUE(OnlyTheDrivesFilesWait());
    FManager.StopWorkerThreads();
    EXPECT_EQ(corvane_test::ReadFile(QueuePath()), FA.Entry() + "\r\n" + FB.Entry() + "\r\n");

    std::filesystem::rename(Away(), Music("pick"));
    Library().Scan().SetMountTable(std::make_shared<const platform::MountTable>());
    FManager.RestartScan(); // a new worker on the saved queue
    ASSERT_TRUE(QueueRunsEmpty());
    EXPECT_EQ(SongsOf(FA.id), 1);
}

// The worker needs no songs manager: a queue and a hand-back are all it talks to.
TEST(PickSongsThreadHandBack, AnAnsweredSaveIsWrittenAndAFailingHandBackDropsOnlyItsEntry) {
    const std::string work = corvane_test::MakeTempFolder();
    TCvnPickQueue queue;
    queue.SetWorkPath(work);
    for (const int32_t id : {1, 2, 3}) {
        const std::string path = work + std::to_string(id) + ".mp3";
        corvane_test::WriteFile(path, "not really audio");
        queue.AddToPickQueue(id, path);
    }
    const std::vector<std::string> queued = queue.PickFiles(); // 3, 2, 1
    std::vector<int32_t> applied;
    TCvnPickSongsThread worker(queue, nullptr,
                               [&queue, &applied](const std::string& entry, int32_t fileId, TCvnSongGetter&) {
                                   if (fileId == 2)
                                       throw std::runtime_error("the library refused the song");
                                   queue.RemovePickEntry(entry);
                                   applied.push_back(fileId);
                                   return fileId == 3;
                               });
    worker.Resume();
    ASSERT_TRUE(TestUi().RunUntil([&queue] { return queue.PickFiles().empty(); }, Bound));
    EXPECT_EQ(applied, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(corvane_test::ReadFile(work + "PickSongs.dat"), queued[1] + "\r\n" + queued[2] + "\r\n")
        << "the save the hand-back asked for holds the entries left after it";
    worker.Terminate();
    worker.WaitFor();
    EXPECT_FALSE(std::filesystem::exists(work + "PickSongs.dat")) << "an emptied queue leaves no file";
}

} // namespace
} // namespace ui_test
