/*
 * Resets a font and colour record to its defaults, copies the colours and measures from another
 * record, and builds the font value that buffer painting takes.
 */
#include "ui/CvnBaseFontData.h"

void TCvnBaseFontData::SetDefaults() {
    FFontName = "MS Sans Serif";
    FFontSize = 10;
    FFontColor = 0xFF7F7F7F;
    FFontColor2 = 0xFFFFFFFF;
    FFontStyle = {};
}

void TCvnBaseFontData::Assign(const TCvnBaseFontData& source) {
    FFontName = source.FFontName;
    FFontSize = source.FFontSize;
    FFontColor = source.FFontColor;
    FFontColor2 = source.FFontColor2;
}

ui::BufferFont TCvnBaseFontData::ToBufferFont() const {
    return {FFontName, FFontSize, FFontColor, FFontStyle};
}
