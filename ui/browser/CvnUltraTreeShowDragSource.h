#pragma once

#include <QPoint>

#include <string>

class TCvnUltraTreeShow;

// What a drag of file nodes out of the browser carries: only the browser it
// started from (a drop target reads the selection from there). It shows no
// drag picture. No control of the program takes such a drop, so a drag ends
// without effect; while it runs the pointer shows no cursor over the browser
// and the refusing cursor elsewhere.
class TCvnUltraTreeShowDragSource {
public:
    static constexpr const char* Name = "UltraShowDragSource";

    explicit TCvnUltraTreeShowDragSource(TCvnUltraTreeShow* source) : FSource(source) {}

    TCvnUltraTreeShow* Source() const { return FSource; }
    // The cursor for the pointer at p, in the browser's client coordinates.
    Qt::CursorShape CursorAt(const QPoint& p) const;

private:
    TCvnUltraTreeShow* FSource;
};
