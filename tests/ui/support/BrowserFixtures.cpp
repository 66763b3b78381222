/*
 * Fills a browser with numbered folders or artists and gives tests its painted image. SizeBrowser
 * installs the fixed-width measurer before it resizes, and the Add methods build the nodes, which
 * Relayout then lays out and paints. Painted skips the resize handling.
 */
#include "BrowserFixtures.h"

#include <filesystem>

namespace ui_test {

void BrowserTest::SizeBrowser(int clientWidth, int height) {
    browser->SetTextMeasurer(measurer);
    browser->resize(clientWidth + TCvnUltraTreeShow::ScrollBarWidth, height);
}

void BrowserTest::AddFolders(int count, int files) {
    TCvnUltraTreeShowDirectory* last = browser->TopDir();
    // Walks to the last top-level folder so that new ones follow it; last stays null when there
    // are none.
    while (last != nullptr && last->Next() != nullptr)
        last = last->Next();
    for (int i = 0; i < count; ++i) {
        last = browser->InsertDirAfter(last, "folder " + std::to_string(i));
        TCvnUltraTreeShowFile* file = nullptr;
        for (int f = 0; f < files; ++f) {
            file = last->AddFileAfter(file, "file " + std::to_string(f));
            // Numbering restarts with each call: file 2 of folder 1 gets 1003, and a second call
            // repeats the names and ids.
            file->SetFileId(i * 1000 + f + 1);
        }
    }
}

void BrowserTest::AddArtists(int count, int albums, int songs) {
    browser->SetShowMode(TCvnUltraTreeShowMode::usmArtist);
    TCvnUltraTreeShowArtist* last = nullptr;
    // Counts the artists already present so that numbering continues. With two present the next is
    // "artist 2" with id 3, and song 2 of its album 1 gets 20103.
    int first = 0;
    for (TCvnUltraTreeShowArtist* a = browser->TopArtist(); a != nullptr; a = a->Next(), ++first)
        last = a;
    for (int i = first; i < first + count; ++i) {
        last = browser->InsertArtistAfter(last);
        last->SetArtistId(i + 1);
        last->SetArtistName("artist " + std::to_string(i));
        for (int a = 0; a < albums; ++a) {
            TCvnUltraTreeShowAlbum* album = last->AddAlbum();
            album->SetAlbumId(i * 100 + a + 1);
            album->SetAlbumName("album " + std::to_string(a));
            for (int n = 0; n < songs; ++n) {
                TCvnUltraTreeShowSong* song = album->AddSong();
                song->SetSongName("song " + std::to_string(n));
                song->SetSongId(i * 10000 + a * 100 + n + 1);
            }
        }
    }
}

const QImage& BrowserTest::Relayout() {
    browser->Resize();
    return Painted();
}

const QImage& BrowserTest::Painted() {
    browser->PaintNow();
    return browser->Buffer().Image();
}

// The trailing slash is part of the result, as SetImageWorkPath receives the string unchanged.
std::string BrowserTest::ImageFolder() const {
    return (std::filesystem::temp_directory_path() / "browser-images" /
            testing::UnitTest::GetInstance()->current_test_info()->name())
               .string() +
           "/";
}

void BrowserTest::LoadImages() {
    std::filesystem::create_directories(ImageFolder());
    browser->SetImageWorkPath(ImageFolder());
}

} // namespace ui_test
