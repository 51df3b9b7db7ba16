// What the real-input docking tests look for on the screen while a control is dragged.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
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

// The panel the docking tests drag: "Kiln 3" at the left of the form, docked by the mouse on its own.
inline TPanel* AddDockablePanel(TForm* form)
{
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 120, 80);
    panel->SetCaption("Kiln 3");
    panel->SetDragKind(dkDock);
    panel->SetDragMode(dmAutomatic);
    return panel;
}
