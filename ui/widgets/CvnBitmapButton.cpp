/*
 * Paints a button from one of two stored pictures, chosen anew at each paint from the held and
 * checked state. Setting a picture only stores it and asks for a repaint.
 */
#include "ui/CvnBitmapButton.h"

#include <QPainter>

TCvnBitmapButton::TCvnBitmapButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TCvnBitmapButton::SetUpPicture(const QImage& picture) {
    FUp = picture;
    // The up picture alone sets the size hint, so only this setter has to tell the layout.
    updateGeometry();
    update();
}

void TCvnBitmapButton::SetDownPicture(const QImage& picture) {
    FDown = picture;
    update();
}

QSize TCvnBitmapButton::sizeHint() const {
    return FUp.isNull() ? QSize(24, 24) : FUp.size();
}

void TCvnBitmapButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool down = isDown() || isChecked();
    const QImage& picture = down && !FDown.isNull() ? FDown : FUp;
    if (!picture.isNull()) {
        painter.drawImage(QPoint(0, 0), picture);
        return;
    }
    const QPalette& colours = palette();
    painter.fillRect(rect(), down ? colours.color(QPalette::Mid) : colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's width and height; shrinking by
    // one keeps it visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
