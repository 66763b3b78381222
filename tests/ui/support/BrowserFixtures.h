#pragma once

#include "ui/CvnUltraTreeShow.h"
#include "ui/TextMeasurer.h"

#include "WidgetApplication.h"

#include <QImage>

#include <memory>
#include <string>

namespace ui_test {

// Every character is CharWidth pixels wide, so layout figures do not depend on fonts.
class FixedWidthMeasurer : public ui::TextMeasurer {
public:
    static constexpr int CharWidth = 7;
    static constexpr int LineHeight = 16;
    QSize TextExtent(const ui::BufferFont&, const QString& text) const override {
        return {CharWidth * static_cast<int>(text.size()), LineHeight};
    }
};

// A browser of a given size measuring with FixedWidthMeasurer, its images read
// from a folder of the test's own (empty until a test writes pictures there).
class BrowserTest : public WidgetTest {
protected:
    // Sizes the browser so that its node area is clientWidth wide.
    void SizeBrowser(int clientWidth, int height);
    // Adds count folders at the end, each with files files named "file N".
    void AddFolders(int count, int files);
    // Switches to artist mode and adds count artists at the end, each with
    // albums albums of songs songs named "song N" (SongId artist * 10000 +
    // album * 100 + song + 1).
    void AddArtists(int count, int albums, int songs);
    // Runs the resize handling and paints; returns the buffer.
    const QImage& Relayout();
    const QImage& Painted();
    // Loads the images written so far into the browser.
    void LoadImages();
    std::string ImageFolder() const;

    FixedWidthMeasurer measurer;
    std::unique_ptr<TCvnUltraTreeShow> browser = std::make_unique<TCvnUltraTreeShow>();
};

} // namespace ui_test
