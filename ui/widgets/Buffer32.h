#pragma once

#include "ui/widgets/BufferFont.h"
#include "ui/widgets/TextMeasurer.h"

#include <QImage>
#include <QRect>

#include <string>
#include <string_view>

namespace ui {

// The off-screen picture an owner-drawn view paints into: 32 bits a pixel,
// premultiplied ARGB. Pictures are drawn over it with their alpha (source over);
// fills and copies replace what is there. Text is drawn with its cell's top-left
// at the given point (not on a baseline) and always opaque, whatever alpha the
// font colour carries. Texts are UTF-8.
class Buffer32 {
public:
    Buffer32();

    void SetSize(int width, int height);
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    QRect BoundsRect() const { return FImage.rect(); }
    const QImage& Image() const { return FImage; }
    QImage& Image() { return FImage; }

    // Fills: the pixels take the colour as it is, alpha included.
    void Clear(TColor32 color);
    void FillRect(const QRect& rect, TColor32 color);
    // Fill blended over what is there by the colour's alpha.
    void FillRectBlend(const QRect& rect, TColor32 color);
    // One-pixel outline on the inside of rect.
    void FrameRect(const QRect& rect, TColor32 color);

    // Pictures, blended by their alpha; a null picture draws nothing.
    void Draw(int x, int y, const QImage& picture);
    void DrawStretched(const QRect& target, const QImage& picture);
    // The part source of picture replaces the same-sized part at target's top-left.
    void CopyRect(const QPoint& target, const QImage& picture, const QRect& source);

    // The font that text is drawn and measured with.
    BufferFont Font;

    // Measuring goes through measurer, which must outlive the buffer.
    void SetMeasurer(const TextMeasurer& measurer) { FMeasurer = &measurer; }
    const TextMeasurer& Measurer() const { return *FMeasurer; }
    QSize TextExtent(std::string_view text) const;
    int TextWidth(std::string_view text) const { return TextExtent(text).width(); }
    int TextHeight(std::string_view text) const { return TextExtent(text).height(); }
    // The text as it fits in width: whole when it fits, else its longest start
    // (whole characters) followed by "…"; empty when not even "…" fits.
    std::string ElidedText(std::string_view text, int width) const;

    // Text on one line with its cell's top-left at (x, y), in Font.Color.
    void TextOut(int x, int y, std::string_view text);
    // The same, clipped to clip.
    void TextOut(int x, int y, std::string_view text, const QRect& clip);
    // Text on one line inside rect, aligned by alignment (Qt::Alignment flags)
    // and clipped to rect, in Font.Color.
    void TextRect(const QRect& rect, std::string_view text, int alignment = Qt::AlignLeft | Qt::AlignTop);

private:
    QImage FImage;
    const TextMeasurer* FMeasurer;
};

} // namespace ui
