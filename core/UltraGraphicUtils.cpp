/*
 * Does rectangle arithmetic on edge coordinates without keeping state; the intersection relies on
 * the validity test to tell overlap from a gap.
 */
#include "core/UltraGraphicUtils.h"

#include <algorithm>
#include <utility>

void TUltraGraphicUtils::ClearRect(TUltraRect& rect) {
    rect = TUltraRect{};
}

TUltraRect TUltraGraphicUtils::IntersectRects(const TUltraRect& a, const TUltraRect& b) {
    TUltraRect result{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                      std::min(a.Bottom, b.Bottom)};
    // Edges 0 to 10 and 20 to 30 give Left 20 and Right 10, so the result is invalid and cleared.
    if (!IsValidRect(result))
        ClearRect(result);
    return result;
}

bool TUltraGraphicUtils::IsZeroRect(const TUltraRect& rect) {
    return rect == TUltraRect{};
}

bool TUltraGraphicUtils::IsValidRect(const TUltraRect& rect) {
    return rect.Right >= rect.Left && rect.Bottom >= rect.Top;
}

void TUltraGraphicUtils::NormalizeRect(TUltraRect& rect) {
    if (rect.Right < rect.Left)
        std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top)
        std::swap(rect.Top, rect.Bottom);
}
