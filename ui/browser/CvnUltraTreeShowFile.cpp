#include "ui/browser/CvnUltraTreeShowFile.h"

#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include <algorithm>

namespace {

// Room a measured caption keeps around its text.
constexpr int CaptionPadding = 8;
// The caption starts this far right of its rectangle.
constexpr int CaptionIndent = 2;

const TCvnUltraTreeShowTitleLook& FileLook() {
    static const TCvnUltraTreeShowTitleLook look{.FontSize = 10,
                                                 .FontColor = 0xFF7F7F7F,
                                                 .FontName = "MS Sans Serif",
                                                 .FocusFontColor = 0xFF000000,
                                                 .FocusBkColor = 0xFF8F8FEF};
    return look;
}

} // namespace

TCvnUltraTreeShowFileTitle::TCvnUltraTreeShowFileTitle(TCvnUltraTreeShowFile* file)
    : TCvnUltraTreeShowTitle(FileLook()), FFile(file) {}

TCvnUltraTreeShowFile::TCvnUltraTreeShowFile(TCvnUltraTreeShowDirectory* directory,
                                             const std::string& caption)
    : TCvnUltraTreeShowObject(directory->View()), FDir(directory), FTitle(this) {
    FTitle.SetCaption(caption);
    SetBorderWidth(4);
    SetHeight(ui::LineHeightOfPoints(FTitle.FontSize()) + 8);
}

const QImage& TCvnUltraTreeShowFile::Flag() const {
    return View()->Res().FlagBitmapOfItemType(FItemType);
}

void TCvnUltraTreeShowFile::Measure() {
    ui::Buffer32& buffer = View()->Buffer();
    buffer.Font = FTitle.Font({.Bold = true});
    int width = buffer.TextWidth(FTitle.DisplayCaption()) + CaptionPadding;
    if (!Flag().isNull())
        width += Flag().width();
    SetWidth(std::min(width, FDir->ColumnWidth()));
}

void TCvnUltraTreeShowFile::EnsureMeasured() {
    if (Width() == 0)
        Measure();
}

void TCvnUltraTreeShowFile::Layout() {
    const int border = FDir->BorderWidth();
    const TCvnUltraTreeShowFile* prev = Prev();
    if (prev == nullptr)
        SetTop(FDir->ClientAreaTop() + border);
    else if (FColumnIndex != 0)
        SetTop(prev->Top());
    else
        SetTop(prev->Top() + prev->Height() + FDir->LineSpace());
    SetLeft(FDir->ClientAreaLeft() + border + (border + FDir->ColumnWidth()) * FColumnIndex);
    SetWidth(0);
}

void TCvnUltraTreeShowFile::PaintCaptionInRect(const QRect& rect) {
    View()->Buffer().TextRect(rect.adjusted(CaptionIndent, 0, 0, 0), FTitle.DisplayCaption(),
                              Qt::AlignLeft | Qt::AlignVCenter);
}

void TCvnUltraTreeShowFile::Paint() {
    EnsureMeasured();
    if (Width() <= 0)
        return;
    ui::Buffer32& buffer = View()->Buffer();
    const QRect rect = PaintLeadingFlag(Flag());
    buffer.Font = FTitle.Font();
    if (View()->AntiShowed())
        buffer.TextOut(rect.left(), rect.top(), FTitle.DisplayCaption());
    else
        PaintCaptionInRect(rect);
}

void TCvnUltraTreeShowFile::PaintFocused() {
    ui::Buffer32& buffer = View()->Buffer();
    const QRect rect = PaintLeadingFlag(Flag());
    if (View()->AntiShowed()) {
        buffer.Font = FTitle.Font({.Bold = true});
        buffer.TextOut(rect.left(), rect.top(), FTitle.DisplayCaption());
        return;
    }
    buffer.Font = FTitle.Font({.Bold = true});
    buffer.Font.Color = FTitle.FocusFontColor();
    buffer.FillRect(rect, FTitle.FocusBkColor());
    PaintCaptionInRect(rect);
}
