// The flat combo box. A flat combo paints itself in a window of the framework's raster kind: the text
// of its edit part, its drop-down button and its borders; a combo that is not flat keeps the
// framework's own combo window.
#include "grid/support/Sgcombo.h"

#include "framework/controls/Forms.h"
#include "framework/graphics/Gdi.h"
#include "grid/support/Gxxpvs.h"
#include "grid/support/Sguni.h"

#include <algorithm>

namespace {

// Draws and runs a combo box whose flat form is painted here and not by the framework's combo
// window. SetFlat remakes the window, CreateWindowHandle picks its kind, and WMPaint then fills
// the background, draws the button and the text and lays the borders over them. Focus and mouse
// handlers change state and invalidate, so the look is worked out at paint time. Clicks and
// EM_CHARFROMPOS share CharFromPos, which measures with the font and left margin that PaintText
// uses. UniLook selects between two ways of drawing the button.
COLORREF Rgb(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)); }

// Fills four one-pixel strips just inside rect; an empty or inverted rect, as in a very small
// window, draws nothing.
void FrameWith(HDC dc, const TRect& rect, COLORREF color)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, color);
    FillRect(dc, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, color);
    FillRect(dc, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, color);
    FillRect(dc, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, color);
}

}  // namespace

template <class TBase, bool UniLook>
TSgFlatCombo<TBase, UniLook>::TSgFlatCombo(TComponent* owner) : TBase(owner)
{
    // These are what CMEnabledChanged restores if the combo is enabled before a disabling has
    // saved newer values.
    FSavedColor = this->GetColor();
    FSavedParentColor = this->GetParentColor();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    // Set before RecreateWnd, because CreateParams and CreateWindowHandle read it while the new
    // window is made.
    FFlat = value;
    this->SetCtl3D(!value);
    // A flat combo paints itself; one that is not flat is the framework's combo window again.
    if (this->HandleAllocated())
        this->RecreateWnd();
    this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetEtched(bool value)
{
    if (value == FEtched)
        return;
    FEtched = value;
    this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetFocusBorder(bool value)
{
    if (value == FFocusBorder)
        return;
    FFocusBorder = value;
    this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetButtonWidth(int value)
{
    // Widths outside 14 to 32 are dropped, not clamped: 40 leaves the old width in place.
    if (value < 14 || value > 32)
        return;
    FButtonWidth = value;
    this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetDropWidth(int value)
{
    // Zero or less is stored but not sent, so an existing window keeps its dropped width;
    // CreateWnd skips such a value too.
    FDropWidth = value;
    // A combo without a window yet is given the width when its window is made (CreateWnd).
    if (value > 0 && this->HandleAllocated())
        this->Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(value), 0);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::SetIsWinXP(bool value)
{
    if (value == FIsWinXP)
        return;
    FIsWinXP = value;
    this->Invalidate();
}

template <class TBase, bool UniLook>
bool TSgFlatCombo<TBase, UniLook>::Border3D() const
{
    // The sunken border needs FFocusBorder and either the mouse over the combo or the combo being
    // the active control. Screen is tested first because it may be null.
    if (this->ComponentState().Contains(csDesigning) || !FFocusBorder)
        return false;
    return FHot || (Screen && Screen->GetActiveControl() == this);
}

template <class TBase, bool UniLook>
bool TSgFlatCombo<TBase, UniLook>::Button3D() const
{
    // FFocusBorder plays no part here, and in the designer the raised look simply follows the
    // enabled state.
    if (this->ComponentState().Contains(csDesigning))
        return this->GetEnabled();
    return FHot || (Screen && Screen->GetActiveControl() == this);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CreateParams(TCreateParams& params)
{
    TBase::CreateParams(params);
    // The flat combo draws its borders inside its window, as the system's combo box does.
    if (FFlat) {
        params.ExStyle &= ~WS_EX_CLIENTEDGE;
        params.Style &= ~(WS_VSCROLL | WS_BORDER);
    }
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CreateWindowHandle(const TCreateParams& params)
{
    // Records the kind of window being made, which can differ from FFlat until the window is
    // remade. It is set before the call because a window receives messages while it is being
    // created.
    FOwnWindow = FFlat;
    // Naming TWinControl passes over TBase's own version, so the flat combo gets a plain control
    // window.
    if (FFlat)
        TWinControl::CreateWindowHandle(params);
    else
        TBase::CreateWindowHandle(params);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::DestroyWindowHandle()
{
    // Cleared first, so that messages arriving during destruction no longer find the window marked
    // as its own.
    FOwnWindow = false;
    TBase::DestroyWindowHandle();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CreateWnd()
{
    TBase::CreateWnd();
    // The dropped width belongs to the window: a new window is given it again.
    if (FDropWidth > 0)
        this->Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropWidth), 0);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::PushToView()
{
    TBase::PushToView();
    // The painted text is shown by WMPaint alone, so a change reaches the screen only with a
    // repaint.
    if (Painted())
        this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::ShowSelectionOnView()
{
    TBase::ShowSelectionOnView();
    if (Painted())
        this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::WMSetFocus(TWMSetFocus& message)
{
    TBase::WMSetFocus(message);
    // The selection colours, the caret and the raised look all depend on the focus.
    this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::WMKillFocus(TWMKillFocus& message)
{
    TBase::WMKillFocus(message);
    this->Invalidate();
}

// Returns the gap between characters nearest to x, by walking until x lies left of a character's
// midpoint. With characters 8 wide, x = 16 becomes 13 within the text: not below 4 or 12, but
// below 20, so the index is 2. Beyond the last character the result is the text's length, and an
// empty text gives 0.
template <class TBase, bool UniLook>
int TSgFlatCombo<TBase, UniLook>::CharFromPos(int x)
{
    TCanvas* canvas = this->GetCanvas();
    canvas->SetFont(this->GetFont());
    const WideString& text = this->GetWideText();
    int index = 0;
    for (; index < static_cast<int>(text.size()); ++index) {
        const int left = canvas->TextWidth(text.substr(0, static_cast<size_t>(index)));
        const int right = canvas->TextWidth(text.substr(0, static_cast<size_t>(index + 1)));
        // The 3 is the left margin at which PaintText starts the text; the two must change
        // together.
        if (x - 3 < (left + right) / 2)
            break;
    }
    return index;
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::Dispatch(TMessage& message)
{
    // The text the combo paints itself answers for its characters' places (line 0 in the high word).
    if (message.Msg == EM_CHARFROMPOS && Painted()) {
        // The cast keeps the sign, so a place left of the window gives a negative x and index 0,
        // not a huge x and the end of the text.
        message.Result = CharFromPos(static_cast<SmallInt>(message.LParamLo()));
        return;
    }
    TBase::Dispatch(message);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::WMLButtonDown(TWMMouse& message)
{
    if (!Painted()) {
        TBase::WMLButtonDown(message);
        return;
    }
    // A click left of the button in an editable combo places the caret.
    if (OnDropButton(message.XPos())) {
        if (this->CanFocus() && !this->Focused())
            this->SetFocus();
        this->SetDroppedDown(!this->GetDroppedDown());
        // TWinControl's handler is called in place of TBase's, whose own click handling would come
        // on top of the toggle just made.
        TWinControl::WMLButtonDown(message);
        return;
    }
    const int index = CharFromPos(message.XPos());
    const bool extend = GetShiftState().Contains(ssShift);
    // With shift the anchor stays and the other end moves: an anchor at 2 and a click at 5 pass 2
    // and 5. A plain click passes the same index twice, which selects nothing.
    this->SetSelection(extend ? this->FAnchor : index, index);
    if (this->CanFocus() && !this->Focused())
        this->SetFocus();
    TWinControl::WMLButtonDown(message);
}

template <class TBase, bool UniLook>
bool TSgFlatCombo<TBase, UniLook>::OnDropButton(int x) const
{
    // The button is as wide as it is painted.
    if (!Painted())
        return TBase::OnDropButton(x);
    // A combo that is not editable drops wherever it is clicked. An editable one with a client
    // width of 120 and a button of 20 does so from x = 100 on.
    return !this->IsEditable() || x >= this->GetClientWidth() - FButtonWidth;
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CMEnter(TMessage& message)
{
    TBase::CMEnter(message);
    if (!this->ComponentState().Contains(csDesigning))
        this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CMExit(TMessage& message)
{
    TBase::CMExit(message);
    if (!this->ComponentState().Contains(csDesigning))
        this->Invalidate();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CMMouseEnter(TMessage& message)
{
    TBase::CMMouseEnter(message);
    // FHot feeds Border3D and Button3D. It is tested first so that a repeated message causes no
    // further repaint.
    if (!FHot && this->GetEnabled()) {
        FHot = true;
        this->Invalidate();
    }
    if (FAutoFocus && this->GetEnabled() && this->CanFocus())
        this->SetFocus();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CMMouseLeave(TMessage& message)
{
    TBase::CMMouseLeave(message);
    if (FHot && this->GetEnabled()) {
        FHot = false;
        this->Invalidate();
    }
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CMEnabledChanged(TMessage& message)
{
    if (FFlat) {
        if (this->GetEnabled()) {
            this->SetParentColor(FSavedParentColor);
            // A combo that followed its parent's colour has no colour of its own to put back.
            if (!FSavedParentColor)
                this->SetColor(FSavedColor);
        } else {
            // Both values are saved before SetParentColor(true), since following the parent can
            // replace the combo's own colour.
            FSavedParentColor = this->GetParentColor();
            FSavedColor = this->GetColor();
            this->SetParentColor(true);
        }
    }
    TBase::CMEnabledChanged(message);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::CNCommand(TMessage& message)
{
    TBase::CNCommand(message);
    const Word code = message.WParamHi();
    // Opening or closing the list affects the button's edge, so its strip alone is invalidated and
    // the text is left as it is.
    if ((code == CBN_DROPDOWN || code == CBN_CLOSEUP) && this->HandleAllocated()) {
        TRect button = this->GetClientRect();
        button.Left = button.Right - FButtonWidth;
        this->InvalidateRect(&button, false);
    }
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::WMPaint(TWMPaint& message)
{
    const HDC dc = static_cast<HDC>(message.DC());
    if (!Painted() || dc == 0) {
        TBase::WMPaint(message);
        return;
    }
    // DrawButton may narrow the clip region to protect the button from the text. Restoring the DC
    // lifts that clip, without which DrawBorders could not reach the button's rim; the catch
    // restores it as well, so an error does not leave the caller's DC altered.
    const int saved = SaveDC(dc);
    try {
        FillRect(dc, this->GetClientRect(), Rgb(this->GetColor()));
        if (this->GetStyle() != csSimple)
            DrawButton(dc);
        PaintText(dc);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
    DrawBorders(dc);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::PaintText(HDC dc)
{
    // What the system's combo shows in its edit part: the text, the selection in the highlight colours
    // while focused (the whole item in a list-only combo), and a caret in an editable one.
    auto* canvas = static_cast<TControlCanvas*>(this->GetCanvas());
    // The canvas borrows the DC of this paint. FreeHandle lets go of it on both ways out, so the
    // canvas does not keep a DC that is no longer valid.
    canvas->AttachToDC(dc);
    try {
        canvas->SetFont(this->GetFont());
        const WideString& text = this->GetWideText();
        const int height = canvas->TextHeight(WideString(u"Wg"));
        const int y = (this->GetClientHeight() - height) / 2;
        // With a client width of 120 and a button of 20 the text ends at 98; a csSimple combo has
        // no button, and its text ends at 117.
        const int right = this->GetStyle() == csSimple ? this->GetClientWidth() - 3 : this->GetClientWidth() - FButtonWidth - 2;
        // The max keeps the area from turning inside out when the combo is narrower than its
        // button and margins.
        const TRect area(3, 3, std::max(3, right), this->GetClientHeight() - 3);
        const bool focused = this->Focused();
        int selStart = this->GetSelStart(), selLength = this->GetSelLength();
        if (!this->IsEditable()) {
            selStart = 0;
            selLength = focused ? static_cast<int>(text.size()) : 0;
        }
        if (!focused)
            selLength = 0;
        // The text is drawn as three runs end to end: "abcdef" with selStart 2 and selLength 3
        // gives "ab", "cde" and "f". With selLength 0 the middle run is empty and the other two
        // still make up the whole text.
        const WideString before = text.substr(0, static_cast<size_t>(selStart));
        const WideString selected = text.substr(static_cast<size_t>(selStart), static_cast<size_t>(selLength));
        const WideString after = text.substr(static_cast<size_t>(selStart + selLength));
        // A solid brush could make each TextRect fill the area and wipe out the runs drawn before
        // it.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetColor(this->GetEnabled() ? this->GetFont()->GetColor() : clGrayText);
        int x = area.Left;
        canvas->TextRect(area, x, y, before);
        x += canvas->TextWidth(before);
        if (!selected.empty()) {
            const int width = canvas->TextWidth(selected);
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(clHighlight);
            // The highlight is cut at area.Right, as the text is, so a long selection does not
            // spill towards the button.
            canvas->FillRect(TRect(x, y, std::min(area.Right, x + width), y + height));
            canvas->GetBrush()->SetStyle(bsClear);
            const TColor textColor = canvas->GetFont()->GetColor();
            canvas->GetFont()->SetColor(clHighlightText);
            canvas->TextRect(area, x, y, selected);
            canvas->GetFont()->SetColor(textColor);
            x += width;
        }
        canvas->TextRect(area, x, y, after);
        // The caret is a painted one-pixel bar, left out when it would fall at or beyond the text
        // area's right end.
        if (focused && this->IsEditable() && selLength == 0) {
            const int caretX = area.Left + canvas->TextWidth(text.substr(0, static_cast<size_t>(this->GetSelStart())));
            if (caretX < area.Right)
                FillRect(dc, TRect(caretX, y, caretX + 1, y + height), Rgb(this->GetFont()->GetColor()));
        }
        canvas->GetBrush()->SetStyle(bsSolid);
    } catch (...) {
        canvas->FreeHandle();
        throw;
    }
    canvas->FreeHandle();
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::DrawButton(HDC dc)
{
    const int cw = this->GetClientWidth(), ch = this->GetClientHeight();
    TRect rect(cw - FButtonWidth, 0, this->GetWidth(), this->GetHeight());
    // The theme functions are reached through pointers that can be null; if one is missing, the
    // classic button below is drawn.
    if (FIsWinXP && OpenThemeData && DrawThemeBackground && CloseThemeData) {
        InflateRect(&rect, -1, -1);
        const HTHEME theme = OpenThemeData(this->GetHandle(), u"combobox");
        // The high bit of GetKeyState is set while a button is held down, and either mouse button
        // selects state 3 over state 1.
        const bool pressed = (GetKeyState(VK_RBUTTON) & 0x8000) != 0 || (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
        DrawThemeBackground(theme, dc, 1, pressed ? 3 : 1, &rect, nullptr);
        CloseThemeData(theme);
        return;
    }
    if (UniLook) {
        InflateRect(&rect, -1, -1);
    } else {
        // For a 120 by 22 window with equal client size and a button of 20, the rectangle goes
        // from (100, 0, 120, 22) to (98, 2, 118, 22).
        rect.Top += 1;
        rect.Bottom -= 1;
        OffsetRect(&rect, -2, 1);
    }
    DrawFrameControl(dc, &rect, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
    // Keeps PaintText, which runs next on the same DC, off the button and the 4 pixels to its
    // left. The clip lasts until WMPaint restores the DC.
    ExcludeClipRect(dc, cw - FButtonWidth - 4, 0, cw + 2, ch);
}

template <class TBase, bool UniLook>
void TSgFlatCombo<TBase, UniLook>::DrawBorders(HDC dc)
{
    if (!FFlat)
        return;
    const int cw = this->GetClientWidth(), ch = this->GetClientHeight();
    // The clip changes below are confined to this method by the RestoreDC at its end.
    const int saved = SaveDC(dc);
    TRect rect(0, 0, this->GetWidth(), this->GetHeight());
    const bool border3D = Border3D();
    TWinControl* parent = this->GetParent();
    // Without the 3D border the outer rings take the parent's colour and so blend into it; with no
    // parent the button face colour stands in.
    const COLORREF a = Rgb(border3D ? clBtnFace : parent ? parent->GetColor() : clBtnFace);
    const COLORREF b = Rgb(this->GetColor());
    if (border3D) {
        // BF_ADJUST shrinks rect by the edge just drawn, as InflateRect does in the other branch,
        // so the next ring starts one pixel in either way.
        DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    } else {
        FrameWith(dc, rect, a);
        InflateRect(&rect, -1, -1);
    }
    FrameWith(dc, rect, a);
    InflateRect(&rect, -1, -1);
    // The third ring has the combo's own colour and joins the background. Together the rings fill
    // the 3-pixel margin that PaintText leaves free.
    FrameWith(dc, rect, b);
    const bool buttonBorder = this->GetStyle() != csSimple && (UniLook || !FIsWinXP);
    if (buttonBorder) {
        // Shields the inside of the button, so that the edges and the fill below touch its rim
        // alone. With a 120 by 22 client area and a button of 20, the shielded part is (104, 4,
        // 116, 18).
        ExcludeClipRect(dc, cw - FButtonWidth + 4, 4, cw - 4, ch - 4);
        if (UniLook) {
            TRect edge(cw - FButtonWidth - 2, 0, this->GetWidth(), this->GetHeight());
            InflateRect(&edge, -2, -2);
            if (Button3D()) {
                // BF_FLAT replaces the raised or etched look with a flat edge while the list is
                // open.
                DrawEdge(dc, &edge, FEtched ? EDGE_ETCHED : EDGE_RAISED,
                         BF_RECT | (this->GetDroppedDown() ? BF_FLAT : 0));
            } else {
                // The flat rim: the fill covers the whole face, but the clip set above lets only
                // its border through.
                TRect face = edge;
                face.Top += 1;
                face.Bottom -= 1;
                face.Right -= 1;
                FillRect(dc, face, Rgb(clBtnFace));
            }
            ExcludeClipRect(dc, edge.Left, edge.Top, edge.Right, edge.Bottom);
        } else {
            // Here the edge starts 2 pixels further left than in the other look and is then
            // stretched: a 120 by 22 window with a button of 20 gives (98, 2, 119, 22).
            TRect edge(cw - FButtonWidth - 4, 0, this->GetWidth(), this->GetHeight());
            InflateRect(&edge, -2, -2);
            edge.Bottom += 2;
            edge.Right += 1;
            DrawEdge(dc, &edge, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
            ExcludeClipRect(dc, edge.Left, edge.Top, edge.Right, edge.Bottom);
        }
    }
    RestoreDC(dc, saved);
}

// The member bodies are in this .cpp, so other files can link only to the bases instantiated here;
// a further base needs a line of its own.
template class TSgFlatCombo<TSgComboBase, false>;
template class TSgFlatCombo<TCustomUNIComboBox, true>;

Cardinal TSGCustomCombo::GetVersionNr() const { return (1u << 24) | (2u << 16) | (0u << 8) | 0u; }

AnsiString TSGCustomCombo::GetVersion() const
{
    const Cardinal version = GetVersionNr();
    return IntToStr(static_cast<int>(version >> 24)) + "." + IntToStr(static_cast<int>((version >> 16) & 0xFF)) + "." +
           IntToStr(static_cast<int>((version >> 8) & 0xFF)) + "." + IntToStr(static_cast<int>(version & 0xFF));
}
