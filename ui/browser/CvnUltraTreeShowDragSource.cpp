#include "ui/CvnUltraTreeShowDragSource.h"

#include "ui/CvnUltraTreeShow.h"

Qt::CursorShape TCvnUltraTreeShowDragSource::CursorAt(const QPoint& p) const {
    return FSource->rect().contains(p) ? Qt::BlankCursor : Qt::ForbiddenCursor;
}
