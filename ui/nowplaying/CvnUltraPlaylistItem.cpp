/*
 * Turns one playlist entry into a caption and into pixels. The caption is composed on request from
 * the owner's callbacks and kept as text, so painting reads the stored string and calls none of
 * them. Painting picks one of the owner's shared looks from the hot and played state, then draws a
 * text row or a numbered button. The same drawing code serves the entry in place and its drag
 * image, which differ in rectangle and translucency.
 */
#include "ui/CvnUltraPlaylistItem.h"

#include "core/CvnUtils.h"
#include "ui/CvnUltraPlaylist.h"

#include <QPainter>

namespace {

// A dragged entry shows what lies beneath it.
constexpr int DragFillAlpha = 120;
constexpr int DragImageAlpha = 140;

// Replaces the old alpha rather than scaling it: 0xFFBFBFBF with 120 gives 0x78BFBFBF.
TColor32 WithAlpha(TColor32 color, int alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<TColor32>(alpha) << 24);
}

// A rectangle from its edges, right and bottom excluded.
QRect EdgeRect(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
}

// picture with its alpha scaled by alpha / 255.
QImage Faded(const QImage& picture, int alpha) {
    // Work on a converted copy, so the shared skin picture keeps its own alpha.
    QImage faded = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&faded);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(faded.rect(), QColor(0, 0, 0, alpha));
    return faded;
}

// Grid labels grow one point for one digit and shrink one for three or more,
// so every number fits its button.
int LabelSizeStep(int id) {
    // With the grid's default size of 8, entry 7 is drawn at 9, entry 42 at 8 and entry 100 at 7.
    if (id < 10)
        return 1;
    return id < 100 ? 0 : -1;
}

} // namespace

std::string TCvnUltraPlaylistItem::ComposeCaption() const {
    if (FFileId <= 0)
        return {};
    const auto songName = [this](int32_t songId) {
        return FOwner.OnGetSongName ? FOwner.OnGetSongName(this, songId) : std::string();
    };
    const auto fileName = [this] {
        return FOwner.OnGetFileName ? FOwner.OnGetFileName(this, FFileId) : std::string();
    };
    switch (FOwner.SongDisplayType()) {
    case TCvnSongDisplayType::sdtAutoDetect:
        // Goes by the entry's own song id alone; unlike the song name mode, it doesn't ask the
        // owner for the file's song.
        return FSongId >= 1 ? songName(FSongId) : fileName();
    case TCvnSongDisplayType::sdtSongName: {
        if (FSongId >= 1)
            return songName(FSongId);
        const int32_t fileSongId = FOwner.OnGetFileSongId ? FOwner.OnGetFileSongId(this, FFileId) : 0;
        return fileSongId >= 1 ? songName(fileSongId) : fileName();
    }
    case TCvnSongDisplayType::sdtFileName:
        return fileName();
    }
    return {};
}

const TCvnUltraPlaylistItemPropertyValues& TCvnUltraPlaylistItem::Look() const {
    const TCvnUltraPlaylistItemProperty& property = FOwner.ItemProperty();
    if (FOwner.HotItem() == this)
        return property.HotValues();
    // Hot is tested first, so it wins over played. Ids start at 1 and PlayIndex at 0: PlayIndex 4
    // marks id 5. With PlayIndex -1 the sum is 0, and the FId > 0 test keeps an unnumbered entry
    // from matching it.
    if (FId > 0 && FId == FOwner.PlayIndex() + 1)
        return property.PlayedValues();
    return property.NormalValues();
}

bool TCvnUltraPlaylistItem::IsActive() const {
    // Compares addresses, not contents, so Look must keep returning references to the property's
    // own members; a copy would make every entry active.
    return &Look() != &FOwner.ItemProperty().NormalValues();
}

const QImage& TCvnUltraPlaylistItem::GridImage() const {
    const TCvnUltraPlaylistItemProperty& property = FOwner.ItemProperty();
    return IsActive() ? property.BkActImg() : property.BkImg();
}

void TCvnUltraPlaylistItem::PaintEntry(ui::Buffer32& buffer) const {
    if (FOwner.ShowMode() == TCvnUltraPlaylistShowMode::plsmButtonList)
        PaintGridEntry(buffer, FBounds, false);
    else
        PaintTextEntry(buffer, FBounds, Look(), false);
}

void TCvnUltraPlaylistItem::PaintDragImage(ui::Buffer32& buffer, const QPoint& topLeft) const {
    const QRect bounds(topLeft, FBounds.size());
    if (FOwner.ShowMode() == TCvnUltraPlaylistShowMode::plsmButtonList)
        PaintGridEntry(buffer, bounds, true);
    else
        PaintTextEntry(buffer, bounds, FOwner.ItemProperty().HotValues(), true);
}

// Number and caption on the left, the length on the right; the caption gives
// way to the length.
void TCvnUltraPlaylistItem::PaintTextEntry(ui::Buffer32& buffer, const QRect& bounds,
                                           const TCvnUltraPlaylistItemPropertyValues& look,
                                           bool dragged) const {
    if (dragged)
        buffer.FillRectBlend(bounds, WithAlpha(look.BkColor(), DragFillAlpha));
    else
        buffer.FillRect(bounds, look.BkColor());
    const QRect inner = bounds.adjusted(1, 1, -1, -1);
    // QRect::right() is x + width - 1, so the excluded edges are computed by hand.
    const int right = inner.x() + inner.width();
    const int bottom = inner.y() + inner.height();
    // The font must be set before measuring, as the length's width places both texts.
    buffer.Font = look.FontData().ToBufferFont();
    const std::string length = MillisecondsToTimeText(FSongLength);
    const int lengthWidth = buffer.TextWidth(length);
    buffer.TextRect(EdgeRect(right - lengthWidth - 2, inner.y(), right, bottom), length);
    // Ends 8 pixels before the length starts: with right 201 and a length 30 wide, the caption
    // stops at 161 and the length begins at 169.
    buffer.TextRect(EdgeRect(inner.x(), inner.y(), right - lengthWidth - 10, bottom),
                    std::to_string(FId) + ". " + FCaption);
}

void TCvnUltraPlaylistItem::PaintGridEntry(ui::Buffer32& buffer, const QRect& bounds, bool dragged) const {
    const QImage& picture = GridImage();
    const TColor32 bkColor = Look().BkColor();
    if (picture.isNull()) {
        if (dragged)
            buffer.FillRectBlend(bounds, WithAlpha(bkColor, DragFillAlpha));
        else
            buffer.FillRect(bounds, bkColor);
    } else {
        buffer.Draw(bounds.x(), bounds.y(), dragged ? Faded(picture, DragImageAlpha) : picture);
    }
    PaintGridLabel(buffer, bounds);
}

void TCvnUltraPlaylistItem::PaintGridLabel(ui::Buffer32& buffer, const QRect& bounds) const {
    ui::BufferFont font = Look().FontData().ToBufferFont();
    // Changes a local font, leaving the look shared by the other entries untouched.
    font.Size += LabelSizeStep(FId);
    buffer.Font = font;
    const std::string label = std::to_string(FId);
    const QSize extent = buffer.TextExtent(label);
    const int x = bounds.x() + (bounds.width() - extent.width()) / 2;
    const int y = bounds.y() + (bounds.height() - extent.height()) / 2;
    buffer.TextOut(x, y, label, bounds);
}
