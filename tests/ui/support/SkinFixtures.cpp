/*
 * Writes pictures to disk for tests to load back, and reads and compares the pixels that were
 * painted.
 */
#include "SkinFixtures.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <filesystem>

namespace ui_test {

void WriteImage(const std::string& path, const QImage& picture, const char* format) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed save is fatal only to this function: it returns here, and the calling test runs on.
    ASSERT_TRUE(picture.save(QString::fromStdString(path), format)) << "cannot write " << path;
}

void WriteSolidImage(const std::string& path, QSize size, TColor32 color, const char* format) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(color));
    WriteImage(path, picture, format);
}

TColor32 PixelAt(const QImage& picture, QPoint p) {
    return picture.pixelColor(p).rgba();
}

bool ColorsNear(TColor32 a, TColor32 b, int tolerance) {
    // Goes byte by byte from blue up to alpha, so a difference in opacity counts like one in
    // colour.
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace ui_test
