/*
 * Fills and sizes the browser under test and hands back its painted buffer. Relayout lays out and
 * then paints; Painted alone keeps the geometry of the last layout.
 */
#include "BrowserFixtures.h"

#include <filesystem>

namespace ui_test {

void BrowserTest::SizeBrowser(int clientWidth, int height) {
    browser->SetTextMeasurer(measurer);
    // The scroll bar's width comes on top, so clientWidth is what the nodes get.
    browser->resize(clientWidth + TCvnUltraTreeShow::ScrollBarWidth, height);
}

void BrowserTest::AddFolders(int count, int files) {
    // New folders go behind those already there.
    TCvnUltraTreeShowDirectory* last = browser->TopDir();
    while (last != nullptr && last->Next() != nullptr)
        last = last->Next();
    for (int i = 0; i < count; ++i) {
        last = browser->InsertDirAfter(last, "folder " + std::to_string(i));
        TCvnUltraTreeShowFile* file = nullptr;
        for (int f = 0; f < files; ++f) {
            file = last->AddFileAfter(file, "file " + std::to_string(f));
            // Ids stay distinct up to 1000 files a folder: the first file of folder 2 gets 2001.
            file->SetFileId(i * 1000 + f + 1);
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

// Named after the running test, so tests do not share pictures.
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
