#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// A raised or sunken frame `width` pixels thick: top and left edges in top,
// right and bottom edges in bottom.
void DrawFrame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width);
