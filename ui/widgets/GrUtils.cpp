#include "ui/GrUtils.h"

#include "ui/EffectControls.h"

#include <QPainter>
#include <QWidget>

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

void DrawFrame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width) {
    // Inclusive edges: the right and bottom edges lie one pixel inside the rectangle.
    int left = rect.left(), upper = rect.top(), right = rect.right(), lower = rect.bottom();
    for (int i = 0; i < width; ++i) {
        painter.fillRect(QRect(QPoint(left, upper), QPoint(left, lower)), top);
        painter.fillRect(QRect(QPoint(left, upper), QPoint(right - 1, upper)), top);
        painter.fillRect(QRect(QPoint(right, upper), QPoint(right, lower)), bottom);
        painter.fillRect(QRect(QPoint(left, lower), QPoint(right, lower)), bottom);
        ++left, ++upper, --right, --lower;
    }
}
