// The library browser with a large folder list and a large artist list:
// laying it out, and painting a full-screen view at the top, the middle and
// the end of the list. Painting must cost the same wherever the view is and
// however long the list is; a band over a full view must not slow down with
// a large selection.
#include "ui/browser/CvnUltraTreeShow.h"

#include "BenchApplication.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int FilesPerFolder = 10;
constexpr int AlbumsPerArtist = 2;
constexpr int SongsPerAlbum = 10;
constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 800;

std::unique_ptr<TCvnUltraTreeShow> MakeBrowser(int folders) {
    EnsureOffscreenApplication();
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

// artists artists of AlbumsPerArtist albums of SongsPerAlbum songs.
std::unique_ptr<TCvnUltraTreeShow> MakeArtistBrowser(int artists) {
    EnsureOffscreenApplication();
    auto browser = std::make_unique<TCvnUltraTreeShow>();
    browser->resize(ViewWidth, ViewHeight);
    browser->SetShowMode(TCvnUltraTreeShowMode::usmArtist);
    TCvnUltraTreeShowArtist* artist = nullptr;
    for (int a = 0; a < artists; ++a) {
        artist = browser->InsertArtistAfter(artist);
        artist->SetArtistId(a + 1);
        artist->SetArtistName("Artist " + std::to_string(a));
        for (int b = 0; b < AlbumsPerArtist; ++b) {
            TCvnUltraTreeShowAlbum* album = artist->AddAlbum();
            album->SetAlbumName("An Album Title " + std::to_string(b));
            for (int s = 0; s < SongsPerAlbum; ++s) {
                TCvnUltraTreeShowSong* song = album->AddSong();
                song->SetSongName("Track " + std::to_string(s) + " - A Song Title");
                song->SetSongId((a * AlbumsPerArtist + b) * SongsPerAlbum + s + 1);
            }
        }
    }
    return browser;
}

void BM_ArtistLayout(benchmark::State& state) {
    const auto browser = MakeArtistBrowser(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        browser->Resize();
        benchmark::DoNotOptimize(browser->TotalHeight());
    }
}
BENCHMARK(BM_ArtistLayout)->Arg(5000)->Unit(benchmark::kMillisecond);

// range(0): where the view is, in percent of the scroll range.
void BM_ArtistPaint(benchmark::State& state) {
    const auto browser = MakeArtistBrowser(5000);
    browser->Resize();
    browser->SetVisiblePosY(static_cast<int>((browser->TotalHeight() - ViewHeight) * state.range(0) / 100));
    browser->PaintNow(); // song widths are measured at the first paint
    for (auto _ : state) {
        browser->PaintNow();
        benchmark::DoNotOptimize(browser->Buffer().Image().constBits());
    }
}
BENCHMARK(BM_ArtistPaint)->Arg(0)->Arg(50)->Arg(100)->ArgName("percent")->Unit(benchmark::kMillisecond);

void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QApplication::sendEvent(&w, &event);
}

// Every other song of 100,000 selected; one Ctrl-held band move over the whole
// view (alternating between two ends, so every move changes the band) and the
// paint that follows.
void BM_ArtistBandMoveWithLargeSelection(benchmark::State& state) {
    const auto browser = MakeArtistBrowser(5000);
    browser->Resize();
    browser->SetVisiblePosY(browser->TotalHeight() / 2);
    for (TCvnUltraTreeShowArtist* artist = browser->TopArtist(); artist != nullptr; artist = artist->Next()) {
        for (TCvnUltraTreeShowAlbum* album : artist->Albums()) {
            for (size_t i = 0; i < album->Songs().size(); i += 2)
                browser->SetSelSong(album->Songs()[i]);
        }
    }
    state.counters["selected"] = browser->SelCount();
    browser->PaintNow();
    // From the scroll-bar edge of the node area, where no song lies.
    const QPoint start(ViewWidth - TCvnUltraTreeShow::ScrollBarWidth - 2, 1);
    SendMouse(*browser, QEvent::MouseButtonPress, start, Qt::ControlModifier);
    bool far = false;
    for (auto _ : state) {
        far = !far;
        SendMouse(*browser, QEvent::MouseMove, far ? QPoint(0, ViewHeight - 1) : QPoint(0, ViewHeight - 40),
                  Qt::ControlModifier);
        browser->PaintNow();
    }
    state.counters["selectedAfter"] = browser->SelCount();
    SendMouse(*browser, QEvent::MouseButtonRelease, start, Qt::ControlModifier);
}
BENCHMARK(BM_ArtistBandMoveWithLargeSelection)->Unit(benchmark::kMillisecond);

} // namespace
