// The standard controls. State lives here; the native widget (qt/StdBackends) only shows it. This unit
// holds labels, static text and the scroll bar; edits, buttons, lists and the combo box have units of
// their own (StdCtrlsEdit.cpp, StdCtrlsButton.cpp, StdCtrlsList.cpp, StdCtrlsCombo.cpp).
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {

// The horizontal value is zero, so or-ing it into the style changes nothing: a horizontal bar is
// one without the vertical bit.
constexpr DWORD ScrollBarHorz = 0x0000;
constexpr DWORD ScrollBarVert = 0x0001;

}  // namespace

void FramedText(TCanvas* canvas, TRect rect, const WideString& text, UINT flags, bool enabled)
{
    // A clear brush keeps the text from filling its background. Otherwise the shadow copy of a
    // disabled text would wipe out the highlight copy beneath it.
    canvas->GetBrush()->SetStyle(bsClear);
    if (enabled) {
        DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
        return;
    }
    // Disabled text: highlight one pixel down-right, then the shadow over it.
    TRect shifted = rect;
    OffsetRect(&shifted, 1, 1);
    // The font colour is changed twice below and must be put back, because the canvas outlives
    // this call.
    const TColor keep = canvas->GetFont()->GetColor();
    canvas->GetFont()->SetColor(clBtnHighlight);
    DrawTextW(canvas->GetHandle(), text, -1, &shifted, flags);
    canvas->GetFont()->SetColor(clBtnShadow);
    DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
    canvas->GetFont()->SetColor(keep);
}


using namespace StdCtrlsInternal;

// Takes out single marks and turns a doubled one into a plain ampersand: "&Save && E&xit" becomes
// "Save & Exit". A lone mark at the end is dropped too.
AnsiString StripHotKey(const AnsiString& text)
{
    AnsiString result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        result += text[i];
    }
    return result;
}

// Returns the upper-case character after the first single mark, or 0 when there is none. In
// "&&A&b" the doubled mark is stepped over and the result is 'B'. A mark at the very end has no
// character after it and does not count.
WideChar GetHotKey(const WideString& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // The upper-casing goes through the 8-bit text; a character that comes back empty is
        // returned as it stands.
        const WideString one = AnsiToWide(AnsiUpperCase(WideToAnsi(text.substr(i + 1, 1))));
        return one.empty() ? text[i + 1] : one[0];
    }
    return 0;
}

bool IsAccel(Word ch, const AnsiString& caption)
{
    const WideChar hot = GetHotKey(AnsiToWide(caption));
    // 0 is GetHotKey's "no accelerator", so a character of 0 must be turned away too or it would
    // match any caption without one.
    if (hot == 0 || ch == 0)
        return false;
    // Upper-cased in the same way as the hot key, so 's' and 'S' both match "&Save".
    const WideString one = AnsiToWide(AnsiUpperCase(WideToAnsi(WideString(1, static_cast<WideChar>(ch)))));
    return !one.empty() && one[0] == hot;
}

// --- TCustomLabel ---------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle += csOpaque;
    FControlStyle += csReplicatable;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    // Comes after the bounds, which are only a starting size: turning auto-size on measures the
    // caption and replaces them.
    SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    // Alignment and layout move the text inside the label but do not change its measured size, so
    // a repaint is enough.
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    // Wrapping changes the measured size, so an auto-sized label is fitted again; AdjustBounds
    // does nothing for the others.
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    // csOpaque states that the label covers its whole rectangle. Paint does not fill the
    // background of a transparent label, so flag and field must change together.
    if (value)
        FControlStyle -= csOpaque;
    else
        FControlStyle += csOpaque;
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value)
{
    if (value == FFocusControl)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    // Asks to be told when the control is destroyed, so that Notification can clear the pointer
    // before CMDialogChar uses it again.
    if (value)
        value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::SetAutoSize(bool value)
{
    // The base class stores the value first, because AdjustBounds reads it back through
    // GetAutoSize.
    TGraphicControl::SetAutoSize(value);
    AdjustBounds();
}

AnsiString TCustomLabel::GetLabelText() const { return GetText(); }

void TCustomLabel::DoDrawText(TRect& rect, UINT flags)
{
    // The label's own caption is drawn from its wide text (its 8-bit form may have lost characters); a
    // descendant's other label text is widened.
    const AnsiString labelText = GetLabelText();
    WideString text = labelText == GetText() ? GetWideText() : AnsiToWide(labelText);
    // An empty caption, or one that is only the accelerator mark, still measures as one line.
    if ((flags & DT_CALCRECT) != 0 && (text.empty() || (FShowAccelChar && text == u"&")))
        text += u' ';
    // Set for measuring and drawing alike; if only one of them treated '&' as a mark, the measured
    // width would not fit the text drawn.
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    // Measuring calls DrawTextW directly because the result comes back in `rect`; FramedText takes
    // its rectangle by value and would lose it.
    if (flags & DT_CALCRECT) {
        DrawTextW(canvas->GetHandle(), text, -1, &rect, flags);
        return;
    }
    FramedText(canvas, rect, text, flags, GetEnabled());
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    if (!FTransparent) {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(rect);
    }
    UINT flags = DT_EXPANDTABS;
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    if (FAlignment == taCenter)
        flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    if (FLayout != tlTop) {
        // Measures on a copy, since DT_CALCRECT overwrites the rectangle. In a label 40 high, text
        // 16 high leaves 24: the top moves down by 24 for bottom layout and by 12 for centred.
        // Text taller than the label gives a negative offset and starts above the top edge.
        TRect measured = rect;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int offset = rect.Height() - measured.Height();
        rect.Top += FLayout == tlBottom ? offset : offset / 2;
    }
    DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds()
{
    // During loading the bounds stay as they are, since caption, font and alignment may not all
    // have been read yet.
    if (ComponentState().Contains(csLoading) || !GetAutoSize())
        return;
    TRect rect = GetClientRect();
    UINT flags = DT_CALCRECT | DT_EXPANDTABS;
    // A wrapping label keeps its current width as the limit at which lines break. Otherwise the
    // limit is set so wide that the text's own width comes out.
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    else
        rect.Right = rect.Left + 32767;
    DoDrawText(rect, flags);
    // The edge the text is aligned to stays in place. A label at 10, 100 wide, whose text measures
    // 60, moves to 50 when right-aligned (right edge still 110) and to 30 when centred (middle
    // still 60).
    int left = GetLeft();
    if (FAlignment == taRightJustify)
        left += GetWidth() - rect.Width();
    else if (FAlignment == taCenter)
        left += (GetWidth() - rect.Width()) / 2;
    SetBounds(left, GetTop(), rect.Width(), rect.Height());
}

void TCustomLabel::CMTextChanged(TMessage& message)
{
    // Called while the label still has its old size, so the place of a longer old caption is
    // marked for repainting before the label shrinks.
    Invalidate();
    AdjustBounds();
    TGraphicControl::CMTextChanged(message);
}

void TCustomLabel::CMFontChanged(TMessage& message)
{
    TGraphicControl::CMFontChanged(message);
    // Must follow the base class's handling, so that the text is measured once the font change has
    // been dealt with.
    AdjustBounds();
}

void TCustomLabel::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(message);
        return;
    }
    TGraphicControl::Dispatch(message);
}

void TCustomLabel::CMDialogChar(TMessage& message)
{
    // WParam carries the typed character. Result becomes 1 only when the focus was really given,
    // which tells the sender that the character is used up; in the other cases it is left alone.
    if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(static_cast<Word>(message.WParam), GetText()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        message.Result = 1;
    }
}

// --- TCustomStaticText ----------------------------------------------------------------------------

TCustomStaticText::TCustomStaticText(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle += csOpaque;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

void TCustomStaticText::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // Unlike alignment, the border adds to the measured size, so the control is fitted again.
    AdjustBounds();
    Invalidate();
}

void TCustomStaticText::SetShowAccelChar(bool value)
{
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomStaticText::SetFocusControl(TWinControl* value)
{
    if (value == FFocusControl)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TCustomStaticText::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomStaticText::SetAutoSize(bool value)
{
    TCustomControl::SetAutoSize(value);
    AdjustBounds();
}

void TCustomStaticText::AdjustBounds()
{
    if (ComponentState().Contains(csLoading) || !GetAutoSize())
        return;
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    WideString text = GetWideText();
    // An empty caption is measured as one space, so the control keeps the height of a line.
    if (text.empty())
        text.assign(1, u' ');
    TRect rect(0, 0, 32767, 0);
    DrawTextW(canvas->GetHandle(), text, -1, &rect, DT_CALCRECT | DT_EXPANDTABS | (FShowAccelChar ? 0 : DT_NOPREFIX));
    // The border takes two pixels a side (one for a single line and one of spacing).
    const int border = FBorderStyle == sbsNone ? 0 : 4;
    // Text measuring 50 by 13 gives 54 by 17 with a border and 50 by 13 without. The left edge
    // stays put whatever the alignment, unlike in a label.
    SetBounds(GetLeft(), GetTop(), rect.Width() + border, rect.Height() + border);
}

void TCustomStaticText::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect rect = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    if (FBorderStyle == sbsSingle) {
        Frame3D(canvas, rect, clWindowFrame, clWindowFrame, 1);
    } else if (FBorderStyle == sbsSunken) {
        Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    }
    // Frame3D has already moved `rect` in by its one-pixel frame; this pixel of spacing makes two
    // a side, matching the 4 that AdjustBounds adds.
    if (FBorderStyle != sbsNone)
        InflateRect(&rect, -1, -1);
    UINT flags = DT_EXPANDTABS | (FShowAccelChar ? 0 : DT_NOPREFIX);
    if (FAlignment == taCenter)
        flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        flags |= DT_RIGHT;
    canvas->SetFont(GetFont());
    FramedText(canvas, rect, GetWideText(), flags, GetEnabled());
}

void TCustomStaticText::CMTextChanged(TMessage& message)
{
    AdjustBounds();
    Invalidate();
    TCustomControl::CMTextChanged(message);
}

void TCustomStaticText::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    AdjustBounds();
}

void TCustomStaticText::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(static_cast<Word>(message.WParam), GetText()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            message.Result = 1;
        }
        return;
    }
    TCustomControl::Dispatch(message);
}

// --- TScrollBar -----------------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    // Without double clicks, the second of two quick clicks counts as an ordinary press.
    FControlStyle -= csDoubleClicks;
    SetBounds(0, 0, 121, 17);
    SetTabStop(true);
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (value == FKind)
        return;
    FKind = value;
    // Width and height change places, so a bar of 121 by 17 becomes 17 by 121. While loading, the
    // bounds come from the stored properties and must not be swapped.
    if (!ComponentState().Contains(csLoading))
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    // The native window's kind is chosen in CreateWindowHandle, so a new orientation needs a new
    // window.
    RecreateWnd();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // Checked before any field changes, so a refused call leaves the bar as it was. A position out
    // of range is no error: it is clamped below.
    if (max < min || max < FPageSize)
        throw EInvalidOperation("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    const bool changed = position != FPosition;
    FMin = min;
    FMax = max;
    FPosition = position;
    // The fields are complete before the view and the OnChange handler see them. The view is told
    // even when only the range changed, the handler only when the position did.
    PushToView();
    if (changed)
        Change();
}

void TScrollBar::SetPageSize(int value)
{
    // A size out of range is ignored without an exception. This keeps the page size from exceeding
    // FMax, the rule SetParams enforces from its side.
    if (value == FPageSize || value < 0 || value > FMax)
        return;
    FPageSize = value;
    PushToView();
}

void TScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int thumbPos)
{
    int position = FPosition;
    // The last position that still shows a full page: with a maximum of 100 and a page of 10 it is
    // 91, showing 91 to 100. A page size of 0 or 1 allows the maximum itself.
    const int last = FMax - std::max(FPageSize - 1, 0);
    switch (code) {
    case scLineUp: position -= FSmallChange; break;
    case scLineDown: position += FSmallChange; break;
    case scPageUp: position -= FLargeChange; break;
    case scPageDown: position += FLargeChange; break;
    case scPosition:
    // Only these two codes use thumbPos; the others work from the current position or the range.
    case scTrack: position = thumbPos; break;
    case scTop: position = FMin; break;
    case scBottom: position = last; break;
    // Leaves the position alone, but OnScroll below is still called, so a handler learns that the
    // scrolling has ended.
    case scEndScroll: break;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a range of 5 to 10 and a page of 10, `last` is 1, so both bounds become 5.
    position = std::clamp(position, FMin, std::max(FMin, last));
    // The handler is called before the new position is stored, so it can still read the old one
    // from the control.
    if (OnScroll)
        OnScroll(this, code, position);
    SetPosition(position);
}

void TScrollBar::PushToView()
{
    // Before the window exists the values just stay in the fields; CreateWindowHandle pushes them
    // once there is a view.
    if (FView)
        FView->ShowRange(FMin, FMax, FPosition, FPageSize);
}

void TScrollBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= FKind == sbHorizontal ? ScrollBarHorz : ScrollBarVert;
}

void TScrollBar::CreateWindowHandle(const TCreateParams&)
{
    TNativeInput input;
    // The code is cast, not translated, so the backend must report its codes with TScrollCode's
    // values.
    input.Scrolled = [this](int code, int position) { Scroll(static_cast<TScrollCode>(code), position); };
    AttachBackend(CreateStdNativeWindow(this, FKind == sbHorizontal ? nkHorzScrollBar : nkVertScrollBar, FView, input));
    PushToView();
}

void TScrollBar::DestroyWindowHandle()
{
    // Cleared before the base class destroys the window, so a PushToView during or after that does
    // not reach a dead view.
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TScrollBar::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        // The low word is the scroll code, and codes above SB_ENDSCROLL are ignored. The high word
        // is the position, read as signed 16 bits, so 0xFFFF means -1.
        if (message.WParamLo() <= SB_ENDSCROLL)
            Scroll(static_cast<TScrollCode>(message.WParamLo()), static_cast<SmallInt>(message.WParamHi()));
        return;
    case SBM_SETPOS: {
        // The reply is the previous position, so it must be read before the new one is set.
        message.Result = FPosition;
        SetPosition(static_cast<int>(message.WParam));
        return;
    }
    case SBM_GETPOS: message.Result = FPosition; return;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        // Goes through SetParams, so the position is clamped into the new range and a maximum
        // below the minimum raises EInvalidOperation.
        SetParams(FPosition, static_cast<int>(message.WParam), static_cast<int>(message.LParam));
        return;
    case SBM_GETRANGE:
        // Both parameters carry the addresses of ints to fill in; a caller that wants only one
        // bound passes 0 for the other.
        if (message.WParam)
            *reinterpret_cast<int*>(message.WParam) = FMin;
        if (message.LParam)
            *reinterpret_cast<int*>(message.LParam) = FMax;
        return;
    default: TWinControl::Dispatch(message); return;
    }
}

void TScrollBar::WMKeyDown(TWMKey& message)
{
    TWinControl::WMKeyDown(message);
    const bool horizontal = FKind == sbHorizontal;
    // Read after the base class has run, so a key code that it cleared to 0 falls through to the
    // default and does not scroll.
    switch (message.CharCode()) {
    // An arrow key across the bar's direction returns at once and keeps its key code, so it is not
    // marked as used.
    case VK_LEFT: if (horizontal) Scroll(scLineUp); else return; break;
    case VK_RIGHT: if (horizontal) Scroll(scLineDown); else return; break;
    case VK_UP: if (!horizontal) Scroll(scLineUp); else return; break;
    case VK_DOWN: if (!horizontal) Scroll(scLineDown); else return; break;
    case VK_PRIOR: Scroll(scPageUp); break;
    case VK_NEXT: Scroll(scPageDown); break;
    case VK_HOME: Scroll(scTop); break;
    case VK_END: Scroll(scBottom); break;
    default: return;
    }
    // A key press is a complete scroll of its own, so the step is followed by the end code.
    Scroll(scEndScroll);
    // A key code of 0 marks the key as handled.
    message.SetCharCode(0);
}

// Asks for the arrow keys, which a dialog would otherwise use to move between controls before
// WMKeyDown saw them.
void TScrollBar::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

bool TScrollBar::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // A true result means that the wheel was already handled, so the bar does not scroll as well.
    if (TWinControl::DoMouseWheelDown(shift, mousePos))
        return true;
    // A notch moves three small steps in one go: from 10 with a small change of 1 it asks for 13.
    // Scroll limits the result, so no check is needed here.
    Scroll(scTrack, FPosition + 3 * FSmallChange);
    Scroll(scEndScroll);
    return true;
}

bool TScrollBar::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TWinControl::DoMouseWheelUp(shift, mousePos))
        return true;
    // The mirror of wheel down: from 1 with a small change of 1 it asks for -2, which Scroll
    // raises to FMin.
    Scroll(scTrack, FPosition - 3 * FSmallChange);
    Scroll(scEndScroll);
    return true;
}
