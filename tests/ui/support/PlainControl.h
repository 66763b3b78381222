#pragma once

#include "ui/CvnUltraTreeShowControl.h"

namespace ui_test {

// A control that paints itself white, for layers to sit on.
class PlainControl : public TCvnUltraTreeShowControl {
public:
    static constexpr TColor32 Background = 0xFFFFFFFF;

    // The buffer as it is painted now.
    const QImage& Painted() {
        PaintNow();
        return Buffer().Image();
    }

protected:
    void PaintBuffer() override { Buffer().Clear(Background); }
};

} // namespace ui_test
