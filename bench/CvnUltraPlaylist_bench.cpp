// The Now Playing control with 20,000 entries: filling it, painting one frame
// at the top, middle and end of the list in both modes, and dragging the last
// entry to the top (the move, renumbering, layout and a paint).

#include "ui/nowplaying/CvnUltraPlaylist.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>
#include <string>

namespace {

constexpr int EntryCount = 20000;

// The Now Playing panel of a maximised main window.
class BenchPlaylist : public TCvnUltraPlaylist {
public:
    BenchPlaylist() {
        resize(300, 600);
        OnGetFileName = [](const TCvnUltraPlaylistItem*, int32_t fileId) {
            return "Artist name - A song title of middling length " + std::to_string(fileId);
        };
        OnBeforeMoved = [this](TCvnUltraPlaylist*, int current, int newIndex) {
            Moves += current - newIndex;
        };
    }

    void Fill() {
        for (int i = 0; i < EntryCount; ++i) {
            TCvnUltraPlaylistItem* item = AddItem();
            item->SetFileId(i + 1);
            item->SetSongLength(180000 + i);
            item->RefreshCaption();
        }
        Resize();
    }

    // A left press on the last entry dropped before the first, as a drag would
    // end, and the frame that shows it.
    void MoveLastToTop() {
        const QPoint at = GetItem(Count() - 1)->BoundsRect().center();
        MouseDown(Qt::LeftButton, at);
        MoveDownItemBefore(0);
        MouseUp(Qt::RightButton, at);
        PaintNow();
    }

    long Moves = 0;
};

void BM_AddEntries(benchmark::State& state) {
    EnsureOffscreenApplication();
    BenchPlaylist list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
        list.Fill();
        benchmark::DoNotOptimize(list.GetItem(EntryCount - 1));
    }
}
BENCHMARK(BM_AddEntries)->Unit(benchmark::kMillisecond);

// Arguments: the mode (0 text list, 1 grid) and where the list is scrolled
// (0 top, 1 middle, 2 end).
void BM_PaintFrame(benchmark::State& state) {
    EnsureOffscreenApplication();
    BenchPlaylist list;
    list.Fill();
    list.SetShowMode(state.range(0) == 0 ? TCvnUltraPlaylistShowMode::plsmTextList
                                         : TCvnUltraPlaylistShowMode::plsmButtonList);
    list.SetPlayIndex(static_cast<int>(state.range(1)) * (EntryCount - 1) / 2);
    list.PaintNow();
    for (auto _ : state) {
        list.PaintNow();
        benchmark::DoNotOptimize(list.Buffer().Image().constBits());
    }
    state.SetLabel(std::string(state.range(0) == 0 ? "text list" : "grid") + ", top row " +
                   std::to_string(list.TopRow()));
}
BENCHMARK(BM_PaintFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_MoveLastToTop(benchmark::State& state) {
    EnsureOffscreenApplication();
    BenchPlaylist list;
    list.Fill();
    list.SetTopRow(EntryCount);
    for (auto _ : state)
        list.MoveLastToTop();
    if (list.Moves != static_cast<long>(state.iterations()) * (EntryCount - 1))
        state.SkipWithError("the last entry did not reach the top");
}
BENCHMARK(BM_MoveLastToTop)->Unit(benchmark::kMillisecond);

} // namespace
