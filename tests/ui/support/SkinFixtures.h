#pragma once

#include "ui/BufferFont.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <string>

namespace ui_test {

// Writes a picture of size filled with color to path, in format ("BMP", "PNG").
void WriteSolidImage(const std::string& path, QSize size, TColor32 color, const char* format = "BMP");
// Writes picture to path in format.
void WriteImage(const std::string& path, const QImage& picture, const char* format = "BMP");

// The pixel of picture at p as 0xAARRGGBB, unpremultiplied.
TColor32 PixelAt(const QImage& picture, QPoint p);

// Whether two colours differ by at most tolerance in every channel.
bool ColorsNear(TColor32 a, TColor32 b, int tolerance = 2);

} // namespace ui_test
