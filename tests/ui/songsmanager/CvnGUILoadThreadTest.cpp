#include "ui/songsmanager/CvnGUILoadThread.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/MountTable.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace ui_test {
namespace {

using namespace std::chrono_literals;
using corvane_test::TestUi;
using enum TCvnCatalogShowType;

constexpr auto Bound = 5000ms;

// The manager with a library holding one song whose album has a cover, a
// saved Now Playing list of two entries, no drives to scan, and the tree's
// change handler bound to the artists view (pausing, as the main window's does).
class GUILoadThread : public SongsManagerFixture {
protected:
    GUILoadThread() {
        Library().Scan().SetMountTable(std::make_shared<const platform::MountTable>());
        const int32_t fileId = AddFile("pop", "hit.mp3");
        AddSong("Abba", "Gold", "Hit", fileId);
        const int32_t albumId = Library().FindAlbumId(Library().FindArtistId("Abba"), "Gold");
        QImage cover(8, 8, QImage::Format_RGB32);
        cover.fill(Qt::red);
        EXPECT_TRUE(Library().SetAlbumCover(albumId, cover));
        SaveNowPlayingEntries(2);
        FTree.OnSelect = [this](TTreeNode* node) {
            if (node != FManager.MyArtistsNode())
                return;
            const PauseScope paused(FManager);
            Show(mstMyArtists);
        };
    }

    void SaveNowPlayingEntries(int count) {
        TCvnPlaylistManager saved;
        for (int i = 0; i < count; ++i)
            saved.AddItem()->SetTitle("Song " + std::to_string(i));
        std::filesystem::create_directories(FWork + "Playlists");
        saved.SaveToFile(FManager.NowPlayingPath());
    }
    std::string SavedNowPlaying() const { return corvane_test::ReadFile(FManager.NowPlayingPath()); }

    TCvnGUILoadThread& Loader() { return *FManager.GUILoadThread(); }
    const TCvnUltraTreeShowAlbum* GoldAlbum() const {
        const TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist();
        return artist != nullptr && !artist->Albums().empty() ? artist->Albums().front() : nullptr;
    }
    // The album shows the library's (red) picture, not a default one.
    bool GoldHasCover() const {
        if (GoldAlbum() == nullptr)
            return false;
        const QImage& cover = GoldAlbum()->Picture().Cover();
        return !cover.isNull() && cover.pixelColor(0, 0) == QColor(Qt::red);
    }
    // Runs the executor's queue, as the user-interface thread would, until done.
    static bool RunUntil(const std::function<bool()>& done) { return TestUi().RunUntil(done, Bound); }
    // Start-up replaces the scan control thread.
    bool ScanStarted() { return Library().ThreadScanAudioFiles() != FScanBefore; }
    TCvnScanFileThread* FScanBefore = Library().ThreadScanAudioFiles();
};

TEST_F(GUILoadThread, StagesShowTheArtistsViewLoadTheRestThenTheCovers) {
    FManager.ResumeGUILoadThread();
    ASSERT_TRUE(RunUntil([this] { return ScanStarted() && GoldHasCover(); }));

    EXPECT_EQ(FManager.ShowType(), mstMyArtists);
    EXPECT_EQ(Children(FManager.MyFoldersNode()), std::vector<std::string>{"pop"});
    ASSERT_NE(FBrowser.KeptTopDir(), nullptr) << "the folders view is built aside for its first visit";
    EXPECT_EQ(FBrowser.KeptTopDir()->Files().size(), 1U);
    EXPECT_EQ(FTree.Caption(FManager.MyArtistsNode()), "My Artists ( 1 Artists )");
    EXPECT_EQ(FTree.Caption(FManager.MyFoldersNode()), "My Folders ( 1 Folders )");
    EXPECT_EQ(FManager.MCPlaylist()->Count(), 2);
    EXPECT_TRUE(FManager.PauseThreadTypes().Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI));
    EXPECT_FALSE(FManager.GotoShow());
    EXPECT_TRUE(Loader().Busy()) << "the cover loop runs until the worker is stopped";

    // A pause holds the cover loop: a rebuilt view's cover waits for the resume.
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.GUILoadThreadPauseOk());
    AddSong("Abba", "Gold", "Later", AddFile("pop", "later.mp3")); // a song more: the view is built again
    Show(mstMyArtists);
    std::this_thread::sleep_for(50ms);
    TestUi().RunPending();
    EXPECT_FALSE(GoldHasCover());
    FManager.ResumeAllThreads();
    ASSERT_TRUE(RunUntil([this] { return GoldHasCover(); }));

    // Stopped, the loader takes nothing more: a rebuilt view loads its covers at once.
    FManager.StopWorkerThreads();
    EXPECT_FALSE(Loader().Busy());
    AddSong("Abba", "Gold", "Latest", AddFile("pop", "latest.mp3"));
    Show(mstMyArtists);
    EXPECT_TRUE(GoldHasCover());
    EXPECT_EQ(FManager.AlbumCoverCount(), 0U);
}

// A pause issued before the first stage takes the worker out of the protocol
// is still released by the resume; otherwise the worker waits for ever.
TEST_F(GUILoadThread, APauseIssuedJustBeforeTheFirstStageIsReleased) {
    FManager.ResumeGUILoadThread();
    FManager.PauseAllThreads(); // its wait runs the first stage
    EXPECT_FALSE(FManager.PauseThreadTypes().Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI));
    EXPECT_TRUE(Loader().PauseRequested());
    FManager.ResumeAllThreads();
    EXPECT_FALSE(Loader().PauseRequested());
    EXPECT_TRUE(RunUntil([this] { return ScanStarted(); }));
}

TEST_F(GUILoadThread, AFailingStageEndsTheWorkerAndRestoresWhatItChanged) {
    FTree.OnSelect = [](TTreeNode*) { throw std::runtime_error("tree handler failed"); };
    FManager.ResumeGUILoadThread();
    ASSERT_TRUE(RunUntil([this] { return !Loader().Busy(); }));
    EXPECT_TRUE(FManager.PauseThreadTypes().Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI));
    EXPECT_FALSE(FManager.GotoShow());
    EXPECT_FALSE(ScanStarted()) << "stages after the failed one ran";
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.GUILoadThreadPauseOk()) << "an ended worker counts as acknowledged";
    FManager.ResumeAllThreads();
}

// A rescan during start-up stops the worker before it has loaded Now Playing;
// the empty list must not be saved over the user's.
TEST_F(GUILoadThread, ARescanBeforeNowPlayingIsLoadedKeepsTheSavedList) {
    const std::string saved = SavedNowPlaying();
    FManager.PauseAllThreads();
    FManager.ResumeGUILoadThread(); // starts paused
    ASSERT_TRUE(RunUntil([this] { return FManager.ShowType() == mstMyArtists; }));
    FManager.RestartScan();
    FManager.ResumeAllThreads();
    EXPECT_FALSE(Loader().Busy());
    EXPECT_TRUE(FManager.PauseThreadTypes().Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI))
        << "a worker stopped inside its first stages leaves the pause protocol short";
    FManager.SaveUserLists();
    EXPECT_EQ(SavedNowPlaying(), saved);
    EXPECT_EQ(FManager.MCPlaylist()->Count(), 0);
}

TEST_F(GUILoadThread, CoversAndScannerBatchesQueuedBeforeAClearAreDropped) {
    Show(mstMyArtists);
    ASSERT_EQ(FManager.AlbumCoverCount(), 1U);
    const int32_t later = AddFile("later", "new.mp3");
    ASSERT_GT(later, 0);
    FManager.PostScannedFiles({true, Music("later"), {"new.mp3"}});
    FManager.NewLibraryGeneration();
    EXPECT_EQ(FManager.AlbumCoverCount(), 0U);
    TestUi().RunPending();
    EXPECT_TRUE(Children(FManager.MyFoldersNode()).empty()) << "the stale batch was added";
    EXPECT_TRUE(FManager.PickQueue().PickFiles().empty());
}

} // namespace
} // namespace ui_test
