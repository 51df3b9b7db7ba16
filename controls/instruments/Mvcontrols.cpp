// Foundation of the Mv controls (see Mvcontrols.h).

#include "controls/instruments/Mvcontrols.h"

#include "controls/instruments/Mvresources.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/graphics/Cursors.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <mutex>

// Runs from the constructors of TMvComponent and TMvControlBase, so it is called for every
// instance. call_once lets the first call do the work and makes concurrent callers wait for it; if
// the lambda throws, the flag stays unset and the next construction tries again.
void MvcontrolsStartup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterMvResources();
        SetCursorHandle(crMvHandPoint, LoadCursor(0, "MVCURSORHANDPOINT"));
    });
}

// --- TMvComponent, shared components and change links ---

TMvComponent::TMvComponent(TComponent* owner) : TComponent(owner), FVersion(MvVersion) { MvcontrolsStartup(); }

TMvChangeLink::~TMvChangeLink()
{
    // Every entry goes: a link inserted twice is listed twice, and a freed link must be listed nowhere.
    while (FSender)
        FSender->RemoveLink(this);
}

void TMvChangeLink::Change()
{
    // The handler receives the shared component as its sender, not this link; for an unlinked link
    // that is null.
    if (OnChange)
        OnChange(FSender);
}

TMvSharedComponent::TMvSharedComponent(TComponent* owner) : TMvComponent(owner) {}

TMvSharedComponent::~TMvSharedComponent()
{
    // RemoveLink drops one entry per pass, so the loop ends. The links are not owned: they outlive
    // this component with a null sender.
    while (!FClients.empty())
        RemoveLink(FClients.back());
}

void TMvSharedComponent::InsertLink(TMvChangeLink* link)
{
    // A link has one sender: it leaves the component it was listed in before, which could otherwise
    // still call it once it is freed.
    while (link->FSender && link->FSender != this)
        link->FSender->RemoveLink(link);
    link->FSender = this;
    // Duplicates are kept: a link inserted twice is called twice by each NotifyClients and needs
    // two RemoveLink calls.
    FClients.push_back(link);
}

void TMvSharedComponent::RemoveLink(TMvChangeLink* link)
{
    // Only the first matching entry goes; a link that is not listed leaves the list untouched.
    auto it = std::find(FClients.begin(), FClients.end(), link);
    if (it != FClients.end())
        FClients.erase(it);
    // Unlinked once it is listed here no more (a link inserted twice stays linked until removed twice).
    if (link->FSender == this && std::find(FClients.begin(), FClients.end(), link) == FClients.end())
        link->FSender = nullptr;
}

void TMvSharedComponent::NotifyClients()
{
    // A client may unlink itself while it is told; walk a copy.
    const std::vector<TMvChangeLink*> clients = FClients;
    // The live list is searched before each call, so a link removed (perhaps freed) by an earlier
    // handler is merely compared as a pointer, never dereferenced. Links added during the walk
    // wait for the next notification.
    for (TMvChangeLink* link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
            link->Change();
}

// --- TMvCustomImageControl ---

TMvCustomImageControl::TMvCustomImageControl(TComponent* owner)
    : TMvCustomControl(owner), FBitmap(std::make_unique<TBitmap>())
{
}

TMvCustomImageControl::~TMvCustomImageControl() = default;

TCanvas* TMvCustomImageControl::GetBitmapCanvas() const { return FBitmap->GetCanvas(); }

void TMvCustomImageControl::ClearBitmapCanvas()
{
    // The bitmap takes the control's size here, so this has to run before anything is drawn on it;
    // Paint then copies the result to the screen.
    FBitmap->SetSize(GetWidth(), GetHeight());
    TCanvas* canvas = FBitmap->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(Rect(0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()));
}

void TMvCustomImageControl::Paint()
{
    BitBlt(GetCanvas()->GetHandle(), 0, 0, GetWidth(), GetHeight(), FBitmap->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
}

// --- TMvLayoutImageControl ---

void TMvLayoutImageControl::Layout(bool repaint)
{
    // Cleared before the computation: a repaint started by CalcPaintParams may reach
    // LayoutIfStale, which would otherwise lay out a second time from inside the first.
    FLayoutStale = false;
    CalcPaintParams(repaint);
}

void TMvLayoutImageControl::LayoutIfStale()
{
    // Passes false because a paint is already under way and will show the new layout.
    if (FLayoutStale)
        Layout(false);
}

void TMvLayoutImageControl::WMSize(TWMSize& message)
{
    TMvCustomImageControl::WMSize(message);
    Layout(true);
}

void TMvLayoutImageControl::CMFontChanged(TMessage& message)
{
    // The inherited handler fires OnFontChanged first, so whatever the event changes is included
    // in the layout that follows.
    TMvCustomImageControl::CMFontChanged(message);
    Layout(true);
}

void TMvLayoutImageControl::CMTextChanged(TMessage& message)
{
    TMvCustomImageControl::CMTextChanged(message);
    // Several captions set before the window exists cost a single layout, at the first paint.
    if (HandleAllocated())
        Layout(true);
    else
        FLayoutStale = true;
}

void TMvLayoutImageControl::CMFocusChanged(TMessage& message)
{
    // LParam carries the control that received the focus, so the same comparison detects both
    // gaining and losing it; a move between two other controls causes no repaint.
    const bool focused = reinterpret_cast<TWinControl*>(message.LParam) == this;
    if (focused != FFocused) {
        FFocused = focused;
        UpdateControlCanvas();
    }
    TMvCustomImageControl::CMFocusChanged(message);
}

// --- TMvGraphicControl ---

void TMvGraphicControl::UpdateControlBounds()
{
    const TAlign align = GetAlign();
    if (GetAutoSize() && align != alClient && align != alCustom) {
        const TRect before = GetBoundsRect();
        // The framework applies the auto-size rule only when asked: re-applying the bounds alone would
        // keep the old size.
        if (!Loading())
            AdjustSize();
        if (CompareRect(before, GetBoundsRect()))
            UpdateControlCanvas();
    } else {
        UpdateControlCanvas();
    }
}

void TMvGraphicControl::AdjustControlSize()
{
    if (Loading())
        return;
    const TRect before = GetBoundsRect();
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    if (CompareRect(before, GetBoundsRect()))
        UpdateControlCanvas();
}

void TMvGraphicControl::ShowDesignFrame(TCanvas* canvas)
{
    if (!Designing())
        return;
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetPen()->SetColor(clBlack);
    // A clear brush keeps Rectangle from filling over what is already drawn. GDI excludes the
    // right and bottom edges, so a control 100 wide gets its right line at x = 99.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, GetWidth(), GetHeight());
}

// --- TMvGraphicImageControl ---

TMvGraphicImageControl::TMvGraphicImageControl(TComponent* owner)
    : TMvGraphicControl(owner), FParentImage(std::make_unique<TBitmap>()), FBitmap(std::make_unique<TBitmap>())
{
}

TMvGraphicImageControl::~TMvGraphicImageControl() = default;

TCanvas* TMvGraphicImageControl::GetBitmapCanvas() const { return FBitmap->GetCanvas(); }

// Call it during a paint, after WMPaint has sized FBitmap: capturing the parent reads the control
// canvas, which is attached to the paint target only then. When FCaptureParent is false, the
// background saved by an earlier paint is reused.
void TMvGraphicImageControl::ClearBitmapCanvas()
{
    TCanvas* canvas = FBitmap->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    if (FTransparent) {
        if (FCaptureParent)
            CopyParentImage();
        CopyOverlayImage();
    } else {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(Rect(0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()));
    }
}

void TMvGraphicImageControl::CopyParentImage()
{
    // The control canvas is attached to the paint target, which already shows the parent and every
    // control below this one: a transparent control is not opaque.
    if (FParentImage->GetWidth() != GetWidth() || FParentImage->GetHeight() != GetHeight())
        FParentImage->SetSize(GetWidth(), GetHeight());
    // Only the clip rectangle is refreshed; the rest of the saved background keeps its earlier
    // pixels.
    const TRect clip = GetCanvas()->GetClipRect();
    FParentImage->GetCanvas()->CopyRect(clip, GetCanvas(), clip);
}

void TMvGraphicImageControl::CopyOverlayImage()
{
    BitBlt(FBitmap->GetCanvas()->GetHandle(), 0, 0, FBitmap->GetWidth(), FBitmap->GetHeight(),
           FParentImage->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TMvGraphicImageControl::Paint()
{
    BitBlt(GetCanvas()->GetHandle(), 0, 0, GetWidth(), GetHeight(), FBitmap->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
    // Ends a self-triggered repaint: the next paint captures the background afresh, and without
    // csOpaque the parent draws beneath the control first.
    if (FTransparent) {
        FCaptureParent = true;
        SetControlStyle(GetControlStyle() - csOpaque);
    }
}

void TMvGraphicImageControl::UpdateControlCanvas()
{
    // A repaint of the control's own reuses the saved background, since capturing now would pick
    // up its own old pixels. That needs an earlier capture, hence the test for an empty image.
    // Both flags must be set before the inherited call, which can paint at once.
    if (!Designing() && FTransparent && !FParentImage->GetEmpty()) {
        FCaptureParent = false;
        SetControlStyle(GetControlStyle() + csOpaque);
    }
    TMvGraphicControl::UpdateControlCanvas();
}

void TMvGraphicImageControl::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (value)
        SetControlStyle(GetControlStyle() - csOpaque);
    else
        SetControlStyle(GetControlStyle() + csOpaque);
    if (Designing())
        Invalidate();
    else
        UpdateControlCanvas();
}

void TMvGraphicImageControl::WMPaint(TWMPaint& message)
{
    if (message.DC() == 0)
        return;
    auto* canvas = static_cast<TControlCanvas*>(GetCanvas());
    canvas->Lock();
    try {
        // Sized before Paint, because ClearBitmapCanvas fills or copies exactly the bitmap's
        // present area.
        FBitmap->SetSize(GetWidth(), GetHeight());
        FBitmap->GetCanvas()->Lock();
        try {
            canvas->AttachToDC(static_cast<HDC>(message.DC()));
            canvas->GetFont()->Assign(GetFont());
            Paint();
        } catch (...) {
            // The device context belongs to the message, so the canvas lets go of it on both the
            // failing and the normal path, before the locks are released in reverse order.
            canvas->FreeHandle();
            FBitmap->GetCanvas()->Unlock();
            throw;
        }
        canvas->FreeHandle();
        FBitmap->GetCanvas()->Unlock();
    } catch (...) {
        // Also reached when sizing the bitmap fails, before its canvas is locked; therefore only
        // the outer lock is released here.
        canvas->Unlock();
        throw;
    }
    canvas->Unlock();
}
