#include "ui/browser/CvnUltraTreeShowDragSource.h"

#include "ui/browser/CvnUltraTreeShow.h"

Qt::CursorShape TCvnUltraTreeShowDragSource::CursorAt(const QPoint& p) const {
    return FSource->rect().contains(p) ? Qt::BlankCursor : Qt::ForbiddenCursor;
}
