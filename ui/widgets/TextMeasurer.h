#pragma once

#include "ui/BufferFont.h"

#include <QSize>
#include <QString>

namespace ui {

// How the views learn the size of a text before they lay it out. The program
// measures with the real fonts; layout tests put a fixed-width fake in its place
// so their figures do not depend on the fonts installed.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of text on one line in font.
    virtual QSize TextExtent(const BufferFont& font, const QString& text) const = 0;
};

// Measures with QFontMetrics of the font the buffer draws with.
class FontMetricsMeasurer : public TextMeasurer {
public:
    QSize TextExtent(const BufferFont& font, const QString& text) const override;

    // The one instance every buffer uses unless it is given another.
    static const FontMetricsMeasurer& Instance();
};

} // namespace ui
