/*
 * Places, measures and paints one song line of an album. Place sets the width to 0, which stands
 * for not yet measured, and both paint methods call EnsureMeasured before they draw. Measuring and
 * drawing share the view's buffer, so each sets the font it needs first.
 */
#include "ui/CvnUltraTreeShowSong.h"

#include "ui/CvnUltraTreeShow.h"
#include "ui/CvnUltraTreeShowAlbum.h"

#include <algorithm>

namespace {

constexpr int NamePadding = 8;
constexpr int NameIndent = 2;

} // namespace

TCvnUltraTreeShowSong::TCvnUltraTreeShowSong(TCvnUltraTreeShowAlbum* album)
    : TCvnUltraTreeShowObject(album->View()), FAlbum(album) {}

const QImage& TCvnUltraTreeShowSong::Flag() const {
    return View()->Res().FlagBitmapOfItemType(FItemType);
}

void TCvnUltraTreeShowSong::Place(int left, int top, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(0);
    SetHeight(height);
}

void TCvnUltraTreeShowSong::Measure() {
    ui::Buffer32& buffer = View()->Buffer();
    // Bold is the font PaintFocused draws with, so selecting a song needs no new measurement.
    buffer.Font = FAlbum->SongProperty().Font({.Bold = true});
    int width = buffer.TextWidth(FSongName) + NamePadding;
    if (!Flag().isNull())
        width += Flag().width();
    // With a name 100 wide and a flag 16 wide the sum is 124; a column of 120 with a gap of 10
    // cuts it to 110.
    SetWidth(std::min(width, FAlbum->SongColumnWidth() - FAlbum->SongColumnGap()));
}

void TCvnUltraTreeShowSong::EnsureMeasured() {
    if (Width() == 0)
        Measure();
}

void TCvnUltraTreeShowSong::PaintNameInRect(const QRect& rect) {
    View()->Buffer().TextRect(rect.adjusted(NameIndent, 0, 0, 0), FSongName,
                              Qt::AlignLeft | Qt::AlignVCenter);
}

void TCvnUltraTreeShowSong::Paint() {
    EnsureMeasured();
    const QRect rect = PaintLeadingFlag(Flag());
    View()->Buffer().Font = FAlbum->SongProperty().Font();
    PaintNameInRect(rect);
}

void TCvnUltraTreeShowSong::PaintFocused() {
    EnsureMeasured();
    const TCvnUltraTreeShowSongProperty& look = FAlbum->SongProperty();
    ui::Buffer32& buffer = View()->Buffer();
    const QRect rect = PaintLeadingFlag(Flag());
    buffer.FillRect(rect, look.FocusBkColor());
    buffer.Font = look.Font({.Bold = true});
    // Set after the font, whose assignment would overwrite the colour.
    buffer.Font.Color = look.FocusFontColor();
    PaintNameInRect(rect);
}
