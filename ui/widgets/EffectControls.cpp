#include "ui/widgets/EffectControls.h"

#include <QImage>
#include <QPainter>

namespace {

// Draws onto painter what lies behind control inside its parent: the parent's
// own painting, then the graphic controls (TEffectGControl) stacked below the
// control that overlap it. Other widgets are never drawn. The painter's origin
// is the control's top-left. Nothing happens without a parent.
void PaintParentBackground(QWidget* control, QPainter& painter) {
    QWidget* parent = control->parentWidget();
    if (parent == nullptr)
        return;
    // The part of the parent under the control lands at the painter's origin.
    painter.save();
    parent->render(&painter, QPoint(), QRegion(control->geometry().intersected(parent->rect())),
                   QWidget::DrawWindowBackground);
    painter.restore();
    for (QObject* object : parent->children()) {
        if (object == control)
            break;
        auto* sibling = qobject_cast<TEffectGControl*>(object);
        if (sibling == nullptr || !sibling->isVisibleTo(parent) ||
            !sibling->geometry().intersects(control->geometry()))
            continue;
        painter.save();
        sibling->render(&painter, sibling->pos() - control->pos(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.restore();
    }
}

} // namespace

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
