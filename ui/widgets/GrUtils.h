#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

// Draws onto painter what lies behind control inside its parent: the parent's
// own painting, then the graphic controls (TEffectGControl) stacked below the
// control that overlap it. Other widgets are never drawn. The painter's origin
// is the control's top-left. Nothing happens without a parent.
void PaintParentBackground(QWidget* control, QPainter& painter);

// A raised or sunken frame `width` pixels thick: top and left edges in top,
// right and bottom edges in bottom.
void DrawFrame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width);
