#include "ui/songsmanager/CvnGUILoadThread.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/MountTable.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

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
        AddSongWithCover("Abba", "Gold", "Hit", fileId, Qt::red);
        SaveNowPlayingEntries(2);
        FTree.OnSelect = [this](TTreeNode* node) {
            if (node != FManager.MyArtistsNode())
                return;
            const PauseScope paused(FManager);
            Show(mstMyArtists);
        };
    }

    void AddSongWithCover(const std::string& artist, const std::string& album, const std::string& song,
                          int32_t fileId, Qt::GlobalColor color) {
        AddSong(artist, album, song, fileId);
        QImage cover(8, 8, QImage::Format_RGB32);
        cover.fill(color);
        EXPECT_TRUE(
            Library().SetAlbumCover(Library().FindAlbumId(Library().FindArtistId(artist), album), cover));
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

// Counts the paint events a widget gets and the region they cover.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }

    int Count = 0;
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Count;
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// Abba's albums Gold (red cover), Silver and Tin (none), then Zappa's Far
// (blue cover), in a browser on the screen that shows about two albums. The
// loader has run its stages; the view is then built again while the loader
// is held, so both covers wait in its queue and the albums show without them.
class GUILoadThreadCovers : public GUILoadThread {
protected:
    GUILoadThreadCovers() {
        AddSong("Abba", "Silver", "Two", AddFile("pop", "two.mp3"));
        AddSong("Abba", "Tin", "Three", AddFile("pop", "three.mp3"));
        AddSongWithCover("Zappa", "Far", "Away", AddFile("pop", "away.mp3"), Qt::blue);
        FBrowser.show();
        FManager.ResumeGUILoadThread();
        EXPECT_TRUE(RunUntil([this] { return ScanStarted() && GoldHasCover(); }));
        FManager.PauseAllThreads();
        AddSong("Abba", "Gold", "Later", AddFile("pop", "later.mp3")); // a song more: the view is built again
        Show(mstMyArtists);
        EXPECT_EQ(FManager.AlbumCoverCount(), 2U);
        ProcessEvents();
    }

    static void ProcessEvents() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Lets the loader hand over the queued covers, then lets the window paint.
    void LoadHeldCovers() {
        FManager.ResumeAllThreads();
        EXPECT_TRUE(RunUntil([this] { return HasCover("Gold", Qt::red) && HasCover("Far", Qt::blue); }));
        ProcessEvents();
    }

    const TCvnUltraTreeShowAlbum* BrowserAlbum(const std::string& name) const {
        for (const TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist(); artist != nullptr;
             artist = artist->Next())
            for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
                if (album->AlbumName() == name)
                    return album;
        ADD_FAILURE() << "no album " << name;
        return nullptr;
    }
    bool HasCover(const std::string& album, Qt::GlobalColor color) const {
        const QImage& cover = BrowserAlbum(album)->Picture().Cover();
        return !cover.isNull() && cover.pixelColor(0, 0) == QColor(color);
    }
    // The cover's place in the browser, in its client coordinates.
    QRect CoverOnScreen(const std::string& album) const {
        const TCvnUltraTreeShowAlbumPicture& picture = BrowserAlbum(album)->Picture();
        return {picture.ClientPos(), QSize(picture.CoverWidth(), picture.CoverHeight())};
    }
    // What the screen shows at the middle of the album's cover.
    QColor ScreenAtCover(const std::string& album) {
        const QImage screen = FBrowser.screen()->grabWindow(FBrowser.winId()).toImage();
        return screen.pixelColor(CoverOnScreen(album).center());
    }
};

TEST_F(GUILoadThreadCovers, ACoverLoadedInViewIsPaintedInItsPlaceAlone) {
    ASSERT_NE(ScreenAtCover("Gold"), QColor(Qt::red));
    const PaintLog paints(FBrowser);
    LoadHeldCovers();
    EXPECT_GE(paints.Count, 1);
    EXPECT_TRUE(CoverOnScreen("Gold").contains(paints.Painted.boundingRect()))
        << "painted beyond the cover: " << paints.Painted.boundingRect().width() << "x"
        << paints.Painted.boundingRect().height();
    EXPECT_EQ(ScreenAtCover("Gold"), QColor(Qt::red));
}

TEST_F(GUILoadThreadCovers, CoversLoadedOutOfViewPaintNothingAndShowOnceScrolledTo) {
    // Silver and Tin fill the view: Gold lies above it, Far below.
    FBrowser.SetVisiblePosY(BrowserAlbum("Silver")->Top());
    ProcessEvents();
    ASSERT_FALSE(FBrowser.rect().intersects(CoverOnScreen("Gold")));
    ASSERT_FALSE(FBrowser.rect().intersects(CoverOnScreen("Far")));
    const PaintLog paints(FBrowser);
    LoadHeldCovers();
    EXPECT_EQ(paints.Count, 0);

    FBrowser.SetVisiblePosY(BrowserAlbum("Far")->Top());
    ProcessEvents();
    EXPECT_EQ(ScreenAtCover("Far"), QColor(Qt::blue));
}

// However many covers are queued, the window thread gets them in a few
// hand-offs, not one each, and every one arrives, in queue order.
TEST(GUILoadThreadCoverBatches, QueuedCoversReachTheWindowInFewHandOffs) {
    constexpr int32_t Queued = 100;
    std::mutex lock;
    std::deque<int32_t> queue;
    for (int32_t id = 1; id <= Queued; ++id)
        queue.push_back(id);
    std::vector<int32_t> applied;
    int handOffs = 0;
    TCvnAlbumCoverSource source{
        .Count =
            [&] {
                const std::lock_guard held(lock);
                return queue.size();
            },
        .Take = [&]() -> std::optional<TCvnAlbumCoverThreadData> {
            const std::lock_guard held(lock);
            if (queue.empty())
                return std::nullopt;
            TCvnAlbumCoverThreadData item;
            item.SetCoverId(queue.front());
            queue.pop_front();
            return item;
        },
        .Clear =
            [&] {
                const std::lock_guard held(lock);
                queue.clear();
            },
        .Decode =
            [](int32_t, QImage& picture) {
                picture = QImage(1, 1, QImage::Format_RGB32);
                return true;
            },
        .Apply =
            [&](const std::vector<TCvnDecodedAlbumCover>& covers) {
                ++handOffs;
                for (const TCvnDecodedAlbumCover& cover : covers)
                    applied.push_back(cover.Item.CoverId());
            },
        .Used = [] { return true; },
    };
    std::atomic<bool> pauseOk{false};
    TCvnGUILoadThread loader({}, source, pauseOk);
    loader.Resume();
    const bool all = TestUi().RunUntil([&] { return applied.size() == Queued; }, Bound);
    loader.Terminate();
    loader.WaitFor();
    ASSERT_TRUE(all);
    std::vector<int32_t> expected(Queued);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(applied, expected);
    EXPECT_LE(handOffs, 4);
}

} // namespace
} // namespace ui_test
