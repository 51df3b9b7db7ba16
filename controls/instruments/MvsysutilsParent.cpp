// The parts of the Mv drawing toolbox that walk the control tree: the owner control and the copy of what
// lies behind a control. Kept apart so the pure drawing helpers link without the control model.

#include "controls/instruments/Mvsysutils.h"

#include "framework/graphics/Gdi.h"

namespace {

// Reaches the parent's own painting (without its children) through a member pointer.
struct TWinControlAccess : TWinControl {
    using TWinControl::PaintWindow;
};

void SetPaintCopy(TControl* control, bool on)
{
    TControlState state = control->GetControlState();
    if (on)
        state.Include(csPaintCopy);
    else
        state.Exclude(csPaintCopy);
    control->SetControlState(state);
}

}  // namespace

TWinControl* GetOwnerControl(TComponent* component)
{
    TWinControl* result = nullptr;
    for (TComponent* owner = component ? component->Owner() : nullptr; owner; owner = owner->Owner()) {
        auto* windowed = dynamic_cast<TWinControl*>(owner);
        if (!windowed)
            break;
        result = windowed;
    }
    return result;
}

void Mvsysutils::CopyParentImage(TControl* control, TCanvas* canvas)
{
    if (!control || !control->GetParent())
        return;
    TWinControl* parent = control->GetParent();
    HDC dc = canvas->GetHandle();
    const int left = control->GetLeft();
    const int top = control->GetTop();
    SetPaintCopy(parent, true);
    try {
        int saved = SaveDC(dc);
        SetViewportOrgEx(dc, -left, -top, nullptr);
        IntersectClipRect(dc, 0, 0, parent->GetClientWidth(), parent->GetClientHeight());
        parent->Perform(WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
        void (TWinControl::*paintWindow)(HDC) = &TWinControlAccess::PaintWindow;
        (parent->*paintWindow)(dc);
        RestoreDC(dc, saved);

        const TRect bounds = control->GetBoundsRect();
        for (int i = 0; i < parent->GetControlCount(); ++i) {
            TControl* sibling = parent->GetControl(i);
            if (sibling == control)
                break;
            if (dynamic_cast<TWinControl*>(sibling) || !sibling->GetVisible())
                continue;
            TRect overlap;
            if (!IntersectRect(&overlap, bounds, sibling->GetBoundsRect()))
                continue;
            SetPaintCopy(sibling, true);
            saved = SaveDC(dc);
            try {
                SetViewportOrgEx(dc, sibling->GetLeft() - left, sibling->GetTop() - top, nullptr);
                // The overlap in the sibling's own coordinates. Clipping to the overlap's size from the
                // sibling's corner would be the same for a sibling that starts inside the control, and
                // would leave out a sibling reaching in from above or from the left.
                IntersectClipRect(dc, overlap.Left - sibling->GetLeft(), overlap.Top - sibling->GetTop(),
                                  overlap.Right - sibling->GetLeft(), overlap.Bottom - sibling->GetTop());
                sibling->Perform(WM_PAINT, static_cast<WPARAM>(dc), 0);
            } catch (...) {
                RestoreDC(dc, saved);
                SetPaintCopy(sibling, false);
                throw;
            }
            RestoreDC(dc, saved);
            SetPaintCopy(sibling, false);
        }
    } catch (...) {
        SetPaintCopy(parent, false);
        throw;
    }
    SetPaintCopy(parent, false);
}
