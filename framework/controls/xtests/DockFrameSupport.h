// What the real-input docking tests look for on the screen while a control is dragged.
#pragma once

#include "framework/testing/RealInput.h"

// The dock frame: four windows of the screen along rect's sides, each w pixels wide.
inline bool DockFrameShownAt(TRealInput& input, const TRect& rect, int w)
{
    int sides = 0;
    for (const TScreenWindow& window : input.Windows())
        sides += window.Bounds == Bounds(rect.Left, rect.Top, rect.Width(), w) ||
                 window.Bounds == Bounds(rect.Left, rect.Bottom - w, rect.Width(), w) ||
                 window.Bounds == Bounds(rect.Left, rect.Top + w, w, rect.Height() - 2 * w) ||
                 window.Bounds == Bounds(rect.Right - w, rect.Top + w, w, rect.Height() - 2 * w);
    return sides == 4;
}
