#include "ui/EffectControls.h"

#include "ui/GrUtils.h"

#include <QImage>
#include <QPainter>

TEffectControl::TEffectControl(QWidget* parent) : QWidget(parent), FColor(palette().color(QPalette::Window)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TEffectControl::SetColor(const QColor& color) {
    FColor = color;
    update();
}

void TEffectControl::PaintContent(QPainter&) {}

void TEffectControl::paintEvent(QPaintEvent*) {
    QImage buffer(width() + 1, height() + 1, QImage::Format_RGB32);
    {
        QPainter canvas(&buffer);
        canvas.setFont(font());
        if (FTransparent) {
            const QWidget* parent = parentWidget();
            buffer.fill(parent != nullptr ? parent->palette().color(parent->backgroundRole()) : FColor);
            PaintParentBackground(this, canvas);
        } else {
            buffer.fill(FColor);
        }
        PaintContent(canvas);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void TEffectControl::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (FTransparent)
        update();
}

TEffectGControl::TEffectGControl(QWidget* parent) : TEffectControl(parent) {}

void TEffectGControl::SetTransparent(bool value) {
    FTransparent = value;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TEffectGControl::RepaintOpaque() {
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        repaint();
        return;
    }
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    repaint();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

TEffectCControl::TEffectCControl(QWidget* parent) : TEffectControl(parent) {}

void TEffectCControl::SetTransparent(bool value) {
    FTransparent = value;
    update();
}
