/*
 * Draws the frame as nested one-pixel outlines, stepping all four edges inwards after each pass.
 */
#include "ui/widgets/GrUtils.h"

#include <QPainter>

void DrawFrame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width) {
    // Inclusive edges: the right and bottom edges lie one pixel inside the rectangle.
    int left = rect.left(), upper = rect.top(), right = rect.right(), lower = rect.bottom();
    for (int i = 0; i < width; ++i) {
        painter.fillRect(QRect(QPoint(left, upper), QPoint(left, lower)), top);
        // The top edge stops one pixel short, leaving the upper right corner to bottom; the lower
        // left is painted over last.
        painter.fillRect(QRect(QPoint(left, upper), QPoint(right - 1, upper)), top);
        painter.fillRect(QRect(QPoint(right, upper), QPoint(right, lower)), bottom);
        painter.fillRect(QRect(QPoint(left, lower), QPoint(right, lower)), bottom);
        ++left, ++upper, --right, --lower;
    }
}
