/*
 * Paints shapes, pictures and text into one image in memory. Apart from Clear, drawing goes
 * through a QPainter made for that one call, so no clip, pen or composition mode carries over to
 * the next. Measuring and text drawing both use the current Font, so it must be set before either.
 * Until SetSize gives the buffer an area the image is null, and drawing does nothing.
 */
#include "ui/widgets/Buffer32.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text on the views was drawn by the system's text output, which writes opaque
// pixels; colours stored with alpha 0 still mean a visible colour there.
QColor OpaqueTextColor(TColor32 color) {
    return QColor::fromRgba(color | 0xFF000000u);
}

} // namespace

Buffer32::Buffer32()
    : FImage(0, 0, QImage::Format_ARGB32_Premultiplied), FMeasurer(&FontMetricsMeasurer::Instance()) {}

void Buffer32::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size keeps the pixels; a new size drops them and starts fully transparent.
    if (width == FImage.width() && height == FImage.height())
        return;
    FImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::transparent);
}

void Buffer32::Clear(TColor32 color) {
    FImage.fill(QColor::fromRgba(color));
}

void Buffer32::FillRect(const QRect& rect, TColor32 color) {
    if (FImage.isNull())
        return;
    QPainter painter(&FImage);
    // Source mode stores the colour with its alpha instead of blending. A colour with alpha 0
    // therefore clears the pixels here, while in FillRectBlend it leaves them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, QColor::fromRgba(color));
}

void Buffer32::FillRectBlend(const QRect& rect, TColor32 color) {
    if (FImage.isNull())
        return;
    QPainter painter(&FImage);
    painter.fillRect(rect, QColor::fromRgba(color));
}

void Buffer32::FrameRect(const QRect& rect, TColor32 color) {
    if (FImage.isNull() || rect.isEmpty())
        return;
    QPainter painter(&FImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor c = QColor::fromRgba(color);
    // The strips overlap at the corners, which is harmless only because Source mode replaces:
    // blending a half-transparent colour twice would make the corners stronger. QRect's right()
    // and bottom() are the last pixels inside, so the outline stays within rect.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), c);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), c);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), c);
}

void Buffer32::Draw(int x, int y, const QImage& picture) {
    if (FImage.isNull() || picture.isNull())
        return;
    QPainter painter(&FImage);
    painter.drawImage(x, y, picture);
}

void Buffer32::DrawStretched(const QRect& target, const QImage& picture) {
    if (FImage.isNull() || picture.isNull() || target.isEmpty())
        return;
    QPainter painter(&FImage);
    painter.drawImage(target, picture);
}

void Buffer32::CopyRect(const QPoint& target, const QImage& picture, const QRect& source) {
    if (FImage.isNull() || picture.isNull())
        return;
    QPainter painter(&FImage);
    // Alpha is copied too, so transparent pixels of the picture erase what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, picture, source);
}

QSize Buffer32::TextExtent(std::string_view text) const {
    return FMeasurer->TextExtent(Font, FromUtf8(text));
}

std::string Buffer32::ElidedText(std::string_view text, int width) const {
    const QString whole = FromUtf8(text);
    if (FMeasurer->TextExtent(Font, whole).width() <= width)
        return std::string(text);
    static const QString ellipsis = QStringLiteral("\u2026");
    const auto fits = [&](qsizetype length) {
        return FMeasurer->TextExtent(Font, whole.left(length) + ellipsis).width() <= width;
    };
    if (!fits(0))
        return {};
    // The widths grow with the length: the longest start that fits, by halving.
    qsizetype low = 0;
    // low is a length that fits, and high is taken as one that does not, since the whole text was
    // too wide even without the ellipsis. With 8 characters and room for 3, the middles 4, 2 and 3
    // leave low at 3.
    qsizetype high = whole.size();
    while (low + 1 < high) {
        const qsizetype middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // A character outside the basic plane is two halves: never cut between them.
    if (low > 0 && whole.at(low - 1).isHighSurrogate())
        --low;
    return (whole.left(low) + ellipsis).toStdString();
}

void Buffer32::TextOut(int x, int y, std::string_view text) {
    TextOut(x, y, text, FImage.rect());
}

void Buffer32::TextOut(int x, int y, std::string_view text, const QRect& clip) {
    if (FImage.isNull() || clip.isEmpty())
        return;
    QPainter painter(&FImage);
    painter.setClipRect(clip);
    painter.setFont(ToQFont(Font));
    painter.setPen(OpaqueTextColor(Font.Color));
    // The empty rectangle is only an anchor for the top-left corner. TextDontClip lets the text
    // run out of it, so the clip set above is what limits the drawing.
    painter.drawText(QRect(x, y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     FromUtf8(text));
}

void Buffer32::TextRect(const QRect& rect, std::string_view text, int alignment) {
    if (FImage.isNull() || rect.isEmpty())
        return;
    QPainter painter(&FImage);
    // Text too long for rect is cut at its edges, not shortened; ElidedText is the way to get an
    // ellipsis.
    painter.setClipRect(rect);
    painter.setFont(ToQFont(Font));
    painter.setPen(OpaqueTextColor(Font.Color));
    painter.drawText(rect, alignment | Qt::TextSingleLine, FromUtf8(text));
}

} // namespace ui
