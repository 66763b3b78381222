// The library browser with a large folder list: laying it out, and painting a
// full-screen view at the top, the middle and the end of the list. Painting
// must cost the same wherever the view is and however long the list is.
#include "ui/CvnUltraTreeShow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int FilesPerFolder = 10;
constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 800;

void EnsureApplication() {
    static std::unique_ptr<QApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "CvnUltraTreeShow_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
}

std::unique_ptr<TCvnUltraTreeShow> MakeBrowser(int folders) {
    EnsureApplication();
    auto browser = std::make_unique<TCvnUltraTreeShow>();
    browser->resize(ViewWidth, ViewHeight);
    TCvnUltraTreeShowDirectory* dir = nullptr;
    for (int d = 0; d < folders; ++d) {
        dir = browser->InsertDirAfter(dir, "/home/user/Music/Artist " + std::to_string(d));
        dir->SetFileCount(FilesPerFolder);
        for (int f = 0; f < FilesPerFolder; ++f) {
            TCvnUltraTreeShowFile* file =
                dir->AddFileSorted("Track " + std::to_string(f) + " - A Song Title.mp3");
            file->SetFileId(d * FilesPerFolder + f + 1);
        }
    }
    return browser;
}

void BM_Layout(benchmark::State& state) {
    const auto browser = MakeBrowser(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        browser->Resize();
        benchmark::DoNotOptimize(browser->TotalHeight());
    }
}
BENCHMARK(BM_Layout)->Arg(10000)->Unit(benchmark::kMillisecond);

// range(0): folders; range(1): where the view is, in percent of the scroll range.
void BM_Paint(benchmark::State& state) {
    const auto browser = MakeBrowser(static_cast<int>(state.range(0)));
    browser->Resize();
    browser->SetVisiblePosY(static_cast<int>((browser->TotalHeight() - ViewHeight) * state.range(1) / 100));
    browser->PaintNow(); // file widths are measured at the first paint
    for (auto _ : state) {
        browser->PaintNow();
        benchmark::DoNotOptimize(browser->Buffer().Image().constBits());
    }
}
BENCHMARK(BM_Paint)
    ->ArgsProduct({{1000, 10000}, {0, 50, 100}})
    ->ArgNames({"folders", "percent"})
    ->Unit(benchmark::kMillisecond);

// One wheel notch and the paint it causes, with every scrolled-to file not yet measured.
void BM_WheelStepPaint(benchmark::State& state) {
    const auto browser = MakeBrowser(static_cast<int>(state.range(0)));
    browser->Resize();
    for (auto _ : state) {
        if (browser->VisiblePosY() + ViewHeight >= browser->TotalHeight())
            browser->SetVisiblePosY(0);
        browser->SetVisiblePosY(browser->VisiblePosY() + TCvnUltraTreeShow::WheelStep);
        browser->PaintNow();
    }
}
BENCHMARK(BM_WheelStepPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
