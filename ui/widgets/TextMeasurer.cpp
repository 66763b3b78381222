/*
 * Measures text as its advance width by the font's full line height, so an empty text still has a
 * height.
 */
#include "ui/TextMeasurer.h"

#include <QFontMetrics>

namespace ui {

QSize FontMetricsMeasurer::TextExtent(const BufferFont& font, const QString& text) const {
    const QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

const FontMetricsMeasurer& FontMetricsMeasurer::Instance() {
    static const FontMetricsMeasurer instance;
    return instance;
}

} // namespace ui
