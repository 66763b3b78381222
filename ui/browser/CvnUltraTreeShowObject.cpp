#include "ui/browser/CvnUltraTreeShowObject.h"

#include "ui/browser/CvnUltraTreeShow.h"

#include "library/records/LibraryRecords.h"
#include "platform/LegacyText.h"

#include <algorithm>
#include <cmath>

bool TCvnUltraTreeShowObject::IsVisible() const {
    const QPoint pos = ClientPos();
    const int width = Width() == 0 ? FView->width() - pos.x() : Width();
    return QRect(pos, QSize(width, Height())).intersects(FView->rect());
}

QPoint TCvnUltraTreeShowObject::ClientPos() const {
    return {Left() - FView->VisiblePosX(), Top() - FView->VisiblePosY()};
}

QRect TCvnUltraTreeShowObject::PaintLeadingFlag(const QImage& flag) {
    // Room the flag keeps between itself and the text.
    constexpr int FlagSpacing = 4;
    QRect rect(ClientPos(), QSize(Width(), Height()));
    if (!flag.isNull()) {
        FView->Buffer().Draw(rect.left(), rect.top() + (Height() - flag.height()) / 2, flag);
        rect.setLeft(rect.left() + flag.width() + FlagSpacing);
    }
    return rect;
}

void TCvnUltraTreeShowObject::SetClientArea(int left, int top, int width, int height) {
    FClientAreaLeft = left;
    FClientAreaTop = top;
    FClientAreaWidth = width;
    FClientAreaHeight = height;
}

void TCvnUltraTreeShowObject::GrowBy(int pixels) {
    SetHeight(Height() + pixels);
    FClientAreaHeight += pixels;
}

void TCvnUltraTreeShowTitle::SetCaption(std::string caption) {
    FCaption = std::move(caption);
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

const TCvnUltraTreeShowTitleLook& TCvnUltraTreeShowTitle::HeadingLook() {
    static const TCvnUltraTreeShowTitleLook look{.FontSize = 14,
                                                 .FontColor = 0xFF7F7F7F,
                                                 .FontName = "MS Sans Serif",
                                                 .BkColor = 0xFFEFEFEF,
                                                 .FocusBkColor = 0xFFFFFFFF};
    return look;
}

void TCvnUltraTreeShowTitle::SetHeadingSize() {
    SetHeight(50);
    FTextLeft = 20;
    FTextTop = 5;
}

QRect TCvnUltraTreeShowTitle::PaintCaptionAndInfo(TCvnUltraTreeShow& view, bool pressed,
                                                  const std::string& info, int infoFontSize,
                                                  int captionEnd) const {
    // The info line sits this far below the caption's line height.
    constexpr int InfoLineGap = 8;
    ui::Buffer32& buffer = view.Buffer();
    const QRect box(Left() - view.VisiblePosX(), Top() - view.VisiblePosY(), Width(), Height());
    buffer.FillRect(box, pressed ? FocusBkColor() : BkColor());

    const QPoint text = box.topLeft() + QPoint(FTextLeft, FTextTop);
    buffer.Font = Font({.Bold = true});
    const QRect captionClip(box.x(), box.y(), std::max(0, captionEnd), box.height());
    buffer.TextOut(text.x(), text.y(), DisplayCaption(), captionClip);

    buffer.Font = Font();
    buffer.Font.Size = infoFontSize;
    const QPoint infoPos(text.x(), text.y() + ui::LineHeightOfPoints(FontSize()) + InfoLineGap);
    // A narrow view cuts the line where the caption stops, with "…" to show it goes on.
    const std::string shown = buffer.ElidedText(info, captionEnd - FTextLeft);
    buffer.TextRect(QRect(infoPos, buffer.TextExtent(shown)), shown);
    return box;
}

ui::BufferFont TCvnUltraTreeShowTitle::Font(ui::FontStyles style) const {
    ui::BufferFont font;
    font.Name = FLook->FontName;
    font.Size = FLook->FontSize;
    font.Color = FLook->FontColor;
    font.Style = style;
    return font;
}

namespace ui {

int RoundHalfEven(double value) {
    // nearbyint follows the rounding mode, which the program never changes from to-nearest-even.
    return static_cast<int>(std::nearbyint(value));
}

int LineHeightOfPoints(int points) {
    return RoundHalfEven(points / 0.72);
}

TUltraRect ToUltraRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool RectsMeet(const TUltraRect& a, const TUltraRect& b) {
    return !TUltraGraphicUtils::IsZeroRect(TUltraGraphicUtils::IntersectRects(a, b));
}

} // namespace ui
