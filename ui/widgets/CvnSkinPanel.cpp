/*
 * Fills the whole panel with the ground colour, then tiles the picture across a strip only as high
 * as the picture, leaving the ground visible below it.
 */
#include "ui/CvnSkinPanel.h"

#include <QPainter>
#include <QPixmap>

TCvnSkinPanel::TCvnSkinPanel(QColor ground, QWidget* parent) : QWidget(parent), FGround(ground) {}

void TCvnSkinPanel::SetBackground(const QImage& picture) {
    FBackground = picture;
    update();
}

void TCvnSkinPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), FGround);
    if (!FBackground.isNull())
        painter.drawTiledPixmap(QRect(0, 0, width(), FBackground.height()), QPixmap::fromImage(FBackground));
}
