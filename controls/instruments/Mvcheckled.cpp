// The LED check box (see Mvcheckled.h).

#include "controls/instruments/Mvcheckled.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/controls/StdCtrls.h"

namespace {

// The rectangle is half open: Left and Top count as inside, Right and Bottom do not. An LED from
// Left 1 with width 20 has Right 21, so x = 1 to 20 hits and x = 21 misses. An empty rectangle is
// never hit.
bool Inside(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

TMvCheckLed::TMvCheckLed(TComponent* owner) : TMvLayoutImageControl(owner), FPalette(std::make_unique<TMvPalette>())
{
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable});
    SetBounds(0, 0, 125, 25);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(false);
    // The handler stays attached for the control's whole life, because SetPalette copies into this
    // palette and never replaces it.
    FPalette->OnChange = [this](TObject*) { UpdateControlCanvas(); };
}

TMvCheckLed::~TMvCheckLed()
{
    // FPalette is destroyed after this body has run. Detaching first keeps a late palette change
    // from calling into a control that is already partly gone.
    FPalette->OnChange = nullptr;
}

// Shared by the integer setters. A value outside the limits is ignored, not clamped and not
// reported: CheckWidth 50 leaves the old width in place. An unchanged value costs no new layout.
void TMvCheckLed::SetAndLayout(Integer& field, Integer value, Integer lowest, Integer highest)
{
    if (value == field || value < lowest || value > highest)
        return;
    field = value;
    Layout(true);
}

void TMvCheckLed::SetLayout(TMvImageTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Layout(true);
}

// Works out the two rectangles that painting, mouse hit tests and the focus frame rely on. The
// font is selected before the layout call, so that the caption is placed for the font it will be
// drawn in.
void TMvCheckLed::CalcPaintParams(bool repaint)
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    TPoint glyphPos;
    CalcImageTextLayout(canvas, GetClientRect(), Point(1, 1), GetCaption(), cfImageTextLayout[FLayout], FMargin,
                        FSpacing, Point(FCheckWidth, FCheckHeight), glyphPos, FTextRect);
    FLedRect = Bounds(glyphPos.X, glyphPos.Y, FCheckWidth, FCheckHeight);
    if (repaint)
        UpdateControlCanvas();
}

void TMvCheckLed::Change()
{
    if (OnChange)
        OnChange(this);
}

// Changes the mark and redraws, without firing OnChange or touching the other radio buttons.
// MouseDown uses it to show a state that is not final yet.
void TMvCheckLed::StoreChecked(bool value)
{
    FChecked = value;
    UpdateControlCanvas();
}

void TMvCheckLed::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    StoreChecked(value);
    // This button is already checked when the others are cleared, and its own Change() comes last,
    // so its handler sees a group with one button checked. Clearing a sibling passes false, which
    // skips this loop, so the calls do not go round in circles. Each sibling that was checked
    // fires its own OnChange on the way.
    if (FCheckStyle == csRadioButton && value) {
        if (TWinControl* parent = GetParent()) {
            for (int i = 0; i < parent->GetControlCount(); ++i) {
                auto* sibling = dynamic_cast<TMvCheckLed*>(parent->GetControl(i));
                if (sibling && sibling != this && sibling->FCheckStyle == csRadioButton)
                    sibling->SetChecked(false);
            }
        }
    }
    Change();
}

int TMvCheckLed::GlyphState() const
{
    // Checked wins over hover, so a checked LED looks the same with the mouse over it.
    if (FChecked)
        return 2;
    return FHot ? 1 : 0;
}

void TMvCheckLed::DrawGlyph(int state, const TRect& rect, TCanvas* canvas)
{
    // Works on a copy, because each frame below moves r inwards by one pixel. Four frames take 8
    // pixels from both sizes: the default 20 x 13 mark leaves 12 x 5 for the lit area.
    TRect r = rect;
    if (state == 2)
        DrawFrame3D(canvas, r, clBlack, clBtnHighlight, 1);
    else
        DrawFrame3D(canvas, r, clBtnHighlight, clBlack, 1);
    DrawFrame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    DrawFrame3D(canvas, r, clBtnFace, clBtnFace, 1);
    DrawFrame3D(canvas, r, clBlack, clBtnHighlight, 1);
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    if (state == 1) {
        std::unique_ptr<TBitmap> pattern(CreateDitherPattern(FPalette->GetLow(), FPalette->GetHigh()));
        brush->SetBitmap(pattern.get());
        canvas->FillRect(r);
        // The pattern goes with this fill: the brush must not keep pointing at it.
        brush->SetBitmap(nullptr);
    } else {
        brush->SetColor(state == 2 ? FPalette->GetHigh() : FPalette->GetLow());
        canvas->FillRect(r);
    }
}

void TMvCheckLed::Paint()
{
    // The rectangles must be current before anything is drawn from them. The LED and the caption
    // go to the bitmap canvas; the focus frame is drawn on the control's own canvas after the
    // inherited Paint, so it never becomes part of the bitmap.
    LayoutIfStale();
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    DrawGlyph(GlyphState(), FLedRect, canvas);
    canvas->SetFont(GetFont());
    canvas->GetBrush()->SetStyle(bsSolid);
    // DrawGlyph left its LED colour in this brush; the caption needs the control's colour behind
    // it.
    canvas->GetBrush()->SetColor(GetColor());
    Mvsysutils::DrawButtonText(canvas, GetCaption(), FTextRect, GetEnabled());
    TMvCustomImageControl::Paint();
    ShowFocus();
}

void TMvCheckLed::ShowFocus()
{
    if (!Focused())
        return;
    TRect r = FTextRect;
    r.Left -= 2;
    r.Top -= 2;
    r.Right += 2;
    r.Bottom += 2;
    GetCanvas()->DrawFocusRect(r);
}

void TMvCheckLed::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvCustomImageControl::MouseDown(button, shift, x, y);
    // Only a left press on the LED itself starts a toggle; a press on the caption does not. The
    // focus request further down applies to any button and any place.
    if (button == mbLeft && GetEnabled() && Inside(FLedRect, x, y)) {
        FPressed = true;
        FCheckedAtPress = FChecked;
        StoreChecked(!FChecked);   // shown inverted while pressed; no event yet
    }
    if (GetTabStop() && CanFocus())
        SetFocus();
}

void TMvCheckLed::MouseMove(TShiftState shift, int x, int y)
{
    TMvCustomImageControl::MouseMove(shift, x, y);
    const bool hot = Inside(FLedRect, x, y);
    if (hot != FHot) {
        FHot = hot;
        UpdateControlCanvas();
    }
}

void TMvCheckLed::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvCustomImageControl::MouseUp(button, shift, x, y);
    // Example for an unchecked box: the press stored true, the release puts false back, and
    // SetChecked(true) then sees a real change, clears the radio group and fires OnChange once.
    // Without the restore it would find the value already equal and return silently. A release
    // outside the LED cancels the toggle.
    if (FPressed) {
        FPressed = false;
        // The display shows the inverted value; put the real one back before going through the setter.
        FChecked = FCheckedAtPress;
        if (Inside(FLedRect, x, y))
            SetChecked(!FCheckedAtPress);
        else
            UpdateControlCanvas();
    }
}

void TMvCheckLed::KeyPress(WideChar& key)
{
    if (key == u' ')
        SetChecked(!FChecked);
    TMvCustomImageControl::KeyPress(key);
}

void TMvCheckLed::CreateParams(TCreateParams& params)
{
    TMvCustomImageControl::CreateParams(params);
    // These class styles make Windows invalidate the whole window on each change of size.
    params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TMvCheckLed::WMSetFocus(TWMSetFocus& message)
{
    TMvCustomImageControl::WMSetFocus(message);
    // The focus frame is drawn only from Paint, so a change of focus has to ask for a redraw.
    UpdateControlCanvas();
}

void TMvCheckLed::WMKillFocus(TWMKillFocus& message)
{
    UpdateControlCanvas();
    TMvCustomImageControl::WMKillFocus(message);
}

void TMvCheckLed::CMEnabledChanged(TMessage& message)
{
    TMvCustomImageControl::CMEnabledChanged(message);
    UpdateControlCanvas();
}

void TMvCheckLed::CMMouseLeave(TMessage& message)
{
    TMvCustomImageControl::CMMouseLeave(message);
    // The mouse can go from the LED straight out of the control, with no further MouseMove to end
    // the hover look.
    FHot = false;
    UpdateControlCanvas();
}

void TMvCheckLed::CMDialogChar(TWMKey& message)
{
    // The accelerator toggles the box even when it is no tab stop; only the focus change depends
    // on that. Result 1 marks the key as handled, and the inherited search is skipped.
    if (GetEnabled() && CanFocus() && IsAccel(message.CharCode(), GetCaption())) {
        if (GetTabStop())
            SetFocus();
        SetChecked(!FChecked);
        message.Result() = 1;
        return;
    }
    TMvCustomImageControl::CMDialogChar(message);
}

// --- in the component stream ---

namespace {
// Listed in the order of TMvCheckLedStyle; a new style needs its name at the same position.
constexpr const char* CheckLedStyleNames[] = {"csRadioButton", "csCheckbox"};
}  // namespace

void TMvCheckLed::DefineProperties(TFiler* filer)
{
    using T = TMvCheckLed;
    TMvLayoutImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The defaults repeat the field initializers in the header. Change both together, or a value
    // at its default would mean one thing in a stream and another in a new control.
    p.Int("CheckWidth", &T::GetCheckWidth, &T::SetCheckWidth, 20);
    p.Int("CheckHeight", &T::GetCheckHeight, &T::SetCheckHeight, 13);
    p.Bool("Checked", &T::GetChecked, &T::SetChecked, false);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, MvImageTextLayoutNames, ImageLeft);
    p.Int("Margin", &T::GetMargin, &T::SetMargin, -1);
    p.Int("Spacing", &T::GetSpacing, &T::SetSpacing, 5);
    p.Object("Palette", GetPalette());
    p.Enum("CheckStyle", &T::GetCheckStyle, &T::SetCheckStyle, CheckLedStyleNames, csCheckbox);
}
