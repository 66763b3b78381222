#pragma once

#include "core/CvnComponent.h"

#include <cstdint>

// A rectangle as the library views measure it: right and bottom are edges,
// so a rectangle with Left == Right has zero width (unlike QRect, whose right
// is the last pixel inside).
struct TUltraRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    bool operator==(const TUltraRect&) const = default;
};

// Rectangle arithmetic for the library views.
class TUltraGraphicUtils : public TCvnComponent {
public:
    static void ClearRect(TUltraRect& rect);
    // The common part of a and b; all zero when they do not meet. Rectangles
    // that only touch give a rectangle of zero width or height.
    static TUltraRect IntersectRects(const TUltraRect& a, const TUltraRect& b);
    static bool IsZeroRect(const TUltraRect& rect);
    static bool IsValidRect(const TUltraRect& rect);
    // Swaps left and right, and top and bottom, where they are the wrong way round.
    static void NormalizeRect(TUltraRect& rect);
};
