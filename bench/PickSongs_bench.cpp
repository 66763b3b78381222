// The tag-reading worker end to end: 20,000 queued tagged MP3 files (200
// artists with 10 albums of 10 songs) identified on the worker and taken into
// the shown artists view on the user-interface thread, with the refresh and
// queue save of the cadence. Counters: files a second, and the longest turn
// of the user-interface thread's loop (how long it was kept from its queue).

#include "SongsManagerRig.h"
#include "platform/UiExecutor.h"
#include "support/AudioFixtures.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int ArtistCount = 200;
constexpr int AlbumsPerArtist = 10;
constexpr int SongsPerAlbum = 10;
constexpr int FileCount = ArtistCount * AlbumsPerArtist * SongsPerAlbum;
constexpr auto Bound = std::chrono::minutes(2);

// The user-interface thread's loop: sleeps until work is posted, runs it, and
// remembers the longest turn.
class TurnTimingExecutor : public platform::UiExecutor {
public:
    platform::TimerId StartTimer(int /*intervalMs*/, bool /*repeating*/, platform::Closure /*fn*/) override {
        return 0;
    }
    void StopTimer(platform::TimerId /*id*/) override {}

    // Runs turns until done holds or the bound has passed; false on the bound.
    bool Serve(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + Bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            {
                std::unique_lock lock(FWakeLock);
                FWoken.wait_for(lock, std::chrono::milliseconds(1), [this] { return FPosted; });
                FPosted = false;
            }
            const auto start = std::chrono::steady_clock::now();
            RunPending();
            FLongestTurn = std::max(FLongestTurn, std::chrono::steady_clock::now() - start);
        }
        return true;
    }
    std::chrono::steady_clock::duration LongestTurn() const { return FLongestTurn; }
    void ResetLongestTurn() { FLongestTurn = {}; }

protected:
    void Wake() override {
        const std::lock_guard lock(FWakeLock);
        FPosted = true;
        FWoken.notify_one();
    }

private:
    std::mutex FWakeLock;
    std::condition_variable FWoken;
    bool FPosted = false;
    std::chrono::steady_clock::duration FLongestTurn{};
};

std::string TextFrame(const std::string& id, const std::string& text) {
    return fixtures::Id3v2Frame(id, std::string(1, '\0') + text);
}

std::string TaggedMp3(int index) {
    const int album = index / SongsPerAlbum;
    const int artist = album / AlbumsPerArtist;
    const std::string frames = TextFrame("TIT2", "Song " + std::to_string(index % SongsPerAlbum)) +
                               TextFrame("TPE1", "Artist " + std::to_string(artist)) +
                               TextFrame("TALB", "Album " + std::to_string(album % AlbumsPerArtist)) +
                               TextFrame("TYER", "2004");
    return fixtures::Id3v2Tag(10 + 512, frames) + fixtures::Mp3Frames(4);
}

// The tagged files, written once for every round.
const std::vector<std::string>& MusicFiles() {
    static const std::vector<std::string> files = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-picksongs-XXXXXX";
        const std::string folder = std::string(::mkdtemp(pattern.data())) + "/";
        std::vector<std::string> paths;
        for (int i = 0; i < FileCount; ++i) {
            const std::string dir = folder + "Folder " + std::to_string(i / 100) + "/";
            std::filesystem::create_directories(dir);
            paths.push_back(dir + "Track " + std::to_string(i) + ".mp3");
            std::ofstream(paths.back(), std::ios::binary) << TaggedMp3(i);
        }
        return paths;
    }();
    return files;
}

// The number of song nodes the browser shows.
int ShownSongs(const TCvnUltraTreeShow& browser) {
    int songs = 0;
    for (TCvnUltraTreeShowArtist* artist = browser.TopArtist(); artist != nullptr; artist = artist->Next())
        for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
            songs += album->SongCount();
    return songs;
}

void BM_IdentifyQueuedFilesIntoArtistsView(benchmark::State& state) {
    EnsureOffscreenApplication();
    TurnTimingExecutor executor;
    platform::SetUi(&executor);
    const std::vector<std::string>& files = MusicFiles();
    std::chrono::steady_clock::duration longestTurn{};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string work = std::filesystem::temp_directory_path().string() +
                                 "/corvane-picksongs-work-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(++round) + "/";
        std::filesystem::create_directories(work);
        auto rig = std::make_unique<SongsManagerRig>(work, "PickSongsBench");
        TCvnSongsManager& manager = rig->Manager();
        manager.SetShowType(TCvnCatalogShowType::mstMyArtists);
        manager.RefreshMediaBrowser();
        // Queued as the scanner queues them: in a pause, which the worker starts in.
        manager.PauseAllThreads();
        for (const std::string& path : files)
            manager.PickQueue().AddToPickQueue(rig->Library().AddFileByPath(path), path);
        executor.ResetLongestTurn();
        state.ResumeTiming();

        manager.ResumeAllThreads();
        const bool done =
            executor.Serve([&manager] { return !manager.PickQueue().PickQueueHead().has_value(); });

        state.PauseTiming();
        longestTurn = std::max(longestTurn, executor.LongestTurn());
        const int shown = ShownSongs(rig->Browser());
        rig.reset();
        std::filesystem::remove_all(work);
        if (!done || shown != FileCount) {
            state.SkipWithError(("the artists view shows " + std::to_string(shown) + " songs").c_str());
            break;
        }
        state.ResumeTiming();
    }
    platform::SetUi(nullptr);
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(FileCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["longest_ui_turn_ms"] = std::chrono::duration<double, std::milli>(longestTurn).count();
}
BENCHMARK(BM_IdentifyQueuedFilesIntoArtistsView)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
