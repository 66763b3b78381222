/*
 * Holds the geometry and caption behaviour shared by the tree's nodes, with positions kept in
 * content coordinates and shifted by the view's scroll offset when needed. It also has the
 * rounding helpers used for font and scroll sizes.
 */
#include "ui/CvnUltraTreeShowObject.h"

#include "ui/CvnUltraTreeShow.h"

#include "library/LibraryRecords.h"
#include "platform/LegacyText.h"

#include <cmath>

bool TCvnUltraTreeShowObject::IsVisible() const {
    const QPoint pos = ClientPos();
    // A width of 0 means up to the view's right edge: at x 20 in a view of 400 it becomes 380.
    const int width = Width() == 0 ? FView->width() - pos.x() : Width();
    return QRect(pos, QSize(width, Height())).intersects(FView->rect());
}

QPoint TCvnUltraTreeShowObject::ClientPos() const {
    return {Left() - FView->VisiblePosX(), Top() - FView->VisiblePosY()};
}

void TCvnUltraTreeShowObject::SetClientArea(int left, int top, int width, int height) {
    FClientAreaLeft = left;
    FClientAreaTop = top;
    FClientAreaWidth = width;
    FClientAreaHeight = height;
}

void TCvnUltraTreeShowObject::GrowBy(int pixels) {
    SetHeight(Height() + pixels);
    // Growing both heights alike keeps the space around the client area unchanged.
    FClientAreaHeight += pixels;
}

void TCvnUltraTreeShowTitle::SetCaption(std::string caption) {
    FCaption = std::move(caption);
    // The key is derived from the caption, so the old one is dropped and SortKey builds a new one
    // on demand.
    FSortKey.reset();
}

std::string TCvnUltraTreeShowTitle::DisplayCaption() const {
    return DisplayName(FCaption);
}

const std::string& TCvnUltraTreeShowTitle::SortKey() const {
    if (!FSortKey)
        FSortKey = platform::SortKey(FCaption);
    return *FSortKey;
}

ui::BufferFont TCvnUltraTreeShowTitle::Font(ui::FontStyles style) const {
    ui::BufferFont font;
    font.Name = FFontName;
    font.Size = FFontSize;
    font.Color = FFontColor;
    font.Style = style;
    return font;
}

namespace ui {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) {
    // nearbyint follows the rounding mode, which the program never changes from to-nearest-even.
    return static_cast<int>(std::nearbyint(value));
}

int LineHeightOfPoints(int points) {
    // For example, 10 points give 13.89, rounded to 14.
    return RoundHalfEven(points / 0.72);
}

} // namespace ui
