// The edit with an embedded button, its button parts and the unit edit.
#include "grid/support/Sgedit.h"

#include "framework/controls/Menus.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "grid/support/Gxxpvs.h"
#include "grid/support/Sguni.h"

#include <algorithm>

namespace {

// The text metrics height of a font, and of the system font when font is nullptr.
int FontHeight(TFont* font)
{
    // The bitmap supplies a canvas to measure on, so the height is available before any control
    // has a window.
    TBitmap measure;
    if (font)
        measure.GetCanvas()->SetFont(font);
    TEXTMETRIC metrics{};
    GetTextMetrics(measure.GetCanvas()->GetHandle(), &metrics);
    return metrics.tmHeight;
}

}  // namespace

// --- TGxSpeedButton --------------------------------------------------------------------------------

TGxSpeedButton::TGxSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

void TGxSpeedButton::SetIsWinXP(bool value)
{
    if (value == FIsWinXP)
        return;
    FIsWinXP = value;
    Invalidate();
}

void TGxSpeedButton::SetFlat(bool value)
{
    if (value == FOwnFlat)
        return;
    FOwnFlat = value;
    Invalidate();
}

void TGxSpeedButton::CMMouseEnter(TMessage& message)
{
    TSpeedButton::CMMouseEnter(message);
    FHot = true;
    Repaint();
}

void TGxSpeedButton::CMMouseLeave(TMessage& message)
{
    TSpeedButton::CMMouseLeave(message);
    FHot = false;
    Repaint();
}

void TGxSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    TRect rect = GetClientRect();
    // A button held in the bsExclusive state gets the sunken face too, but only bsDown shifts the
    // glyph and caption by a pixel.
    const bool pressed = FState == bsDown || FState == bsExclusive;
    const bool down = FState == bsDown;
    // The theme functions are tested as pointers first; if one is missing, painting falls through
    // to the flat or classic look even with FIsWinXP set.
    if (FIsWinXP && OpenThemeData && DrawThemeBackground && CloseThemeData) {
        const HWND window = GetParent() && GetParent()->HandleAllocated() ? GetParent()->GetHandle() : 0;
        const HTHEME theme = OpenThemeData(window, u"button");
        // Pressed is tested before hot, so a button held down under the mouse is drawn with state
        // 3 and not 2.
        DrawThemeBackground(theme, canvas->GetHandle(), 1, pressed ? 3 : FHot ? 2 : 1, &rect, nullptr);
        CloseThemeData(theme);
    } else if (FOwnFlat) {
        DrawEdge(canvas->GetHandle(), &rect, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        InflateRect(&rect, -1, -1);
    } else {
        // DFCS_ADJUSTRECT shrinks rect to the area inside the frame, as InflateRect does in the
        // flat branch, so the caption is centred within the border.
        DrawFrameControl(canvas->GetHandle(), &rect, DFC_BUTTON,
                         DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    }
    TBitmap* glyph = GetGlyph();
    if (glyph && !glyph->GetEmpty()) {
        glyph->SetTransparent(true);
        // A glyph smaller than the button is centred: 16 pixels in a width of 20 start at 2. A
        // larger one starts at 0, so its right and bottom ends are cut off.
        const int x = glyph->GetWidth() < GetWidth() ? (GetWidth() - glyph->GetWidth()) / 2 : 0;
        const int y = glyph->GetHeight() < GetHeight() ? (GetHeight() - glyph->GetHeight()) / 2 : 0;
        canvas->Draw(x + (down ? 1 : 0), y + (down ? 1 : 0), glyph);
    }
    // The clear brush lets the caption be drawn without a background of its own, which would cover
    // the face and the glyph. The solid style is put back afterwards.
    canvas->GetBrush()->SetStyle(bsClear);
    if (down)
        OffsetRect(&rect, 1, 1);
    DrawTextW(canvas->GetHandle(), GetWideText(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    canvas->GetBrush()->SetStyle(bsSolid);
}

// --- TSgEditButton ---------------------------------------------------------------------------------

TSgEditButton::TSgEditButton(TComponent* owner) : TWinControl(owner)
{
    FControlStyle -= csAcceptsControls;
    FControlStyle -= csSetCaption;
    FControlStyle += csFramed;
    FControlStyle += csOpaque;
    FButton = new TGxSpeedButton(this);
    FButton->SetParent(this);
    FButton->SetVisible(true);
    FButton->SetEnabled(true);
    // The speed button's own click does nothing; the click is reported from the mouse-up handler
    // below, which runs BtnMouseDown despite that method's name.
    FButton->OnClick = [](TObject*) {};
    FButton->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        BtnMouseDown(sender, button, shift, x, y);
    };
    // This comes after FButton is created, so the SetBounds override gives the inner button the
    // same 20 by 25 size.
    SetBounds(0, 0, 20, 25);
}

void TSgEditButton::SetFlat(bool value)
{
    FFlat = value;
    FButton->SetFlat(value);
}

// FreeNotification makes the framework call Notification when the focus control is destroyed,
// which clears the pointer before BtnMouseDown could use it again.
void TSgEditButton::SetFocusControl(TWinControl* value)
{
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TSgEditButton::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TSgEditButton::BtnMouseDown(TObject* sender, TMouseButton button, TShiftState, int, int)
{
    if (button != mbLeft)
        return;
    // OnClick runs before the focus moves, so a handler still sees the focus where it was at the
    // release.
    if (sender == FButton && OnClick)
        OnClick(this);
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (GetTabStop() && !Focused() && CanFocus())
        SetFocus();
}

void TSgEditButton::SetBounds(int left, int top, int width, int height)
{
    // While the form is loading the inner button is left alone; Loaded calls FitButton to catch
    // up.
    if (FButton && !ComponentState().Contains(csLoading))
        FButton->SetBounds(0, 0, width, height);
    TWinControl::SetBounds(left, top, width, height);
}

void TSgEditButton::FitButton()
{
    if (FButton && (FButton->GetWidth() != GetWidth() || FButton->GetHeight() != GetHeight()))
        FButton->SetBounds(0, 0, GetWidth(), GetHeight());
}

// Catches size changes that reach the window without passing through SetBounds. FitButton compares
// sizes first, so nothing is moved when they already agree.
void TSgEditButton::WMSize(TWMSize& message)
{
    TWinControl::WMSize(message);
    FitButton();
    message.Result() = 0;
}

void TSgEditButton::Loaded()
{
    TWinControl::Loaded();
    FitButton();
}

// --- TSgButtonEdit and TSgEditBtn -----------------------------------------------------------------

template <class TBase>
TSgButtonEdit<TBase>::TSgButtonEdit(TComponent* owner) : TBase(owner)
{
    FButton = new TSgEditButton(this);
    FButton->SetWidth(18);
    FButton->SetHeight(18);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    FButton->SetFocusControl(this);
    // BtnClick is virtual, so the same handler fires OnClickBtn here and opens the units menu in
    // TSgUnitEditBtn.
    FButton->OnClick = [this](TObject* sender) { BtnClick(sender); };
    this->FControlStyle -= csSetCaption;
}

// Only the pointer is cleared. The button was created with the edit as its owner, and the owner
// frees it.
template <class TBase>
TSgButtonEdit<TBase>::~TSgButtonEdit() { FButton = nullptr; }

namespace {

// The widest a button or a unit text may be: no wider than a window can be, and never negative, so the
// edit's arithmetic on them stays in range.
constexpr int MaxPartWidth = 32767;

}  // namespace

template <class TBase>
void TSgButtonEdit<TBase>::SetButtonWidth(int value)
{
    value = std::clamp(value, 0, MaxPartWidth);
    FButtonWidth = value;
    FButton->SetWidth(value);
}

template <class TBase>
void TSgButtonEdit<TBase>::SetRightAlign(bool value)
{
    if (value == FRightAlign)
        return;
    FRightAlign = value;
    // The alignment is partly a window style, set in CreateParams, so it can change only with a
    // new window.
    this->RecreateWnd();
}

template <class TBase>
void TSgButtonEdit<TBase>::SetIsWinXP(bool value)
{
    FIsWinXP = value;
    FButton->GetSpeedButton()->SetIsWinXP(value);
}

template <class TBase>
void TSgButtonEdit<TBase>::BtnClick(TObject* sender)
{
    if (OnClickBtn)
        OnClickBtn(sender);
}

template <class TBase>
int TSgButtonEdit<TBase>::GetMinHeight() const
{
    // With a font 16 high and a system font 13 high the result is 16 + 13 / 4 = 19, as the
    // division drops the remainder.
    const int font = FontHeight(this->GetFont());
    const int smaller = std::min(FontHeight(nullptr), font);
    return font + smaller / 4;
}

template <class TBase>
void TSgButtonEdit<TBase>::SetEditRect()
{
    // Without a window there is nothing to send the messages to; CreateWnd calls this again once
    // the window exists.
    if (!this->HandleAllocated() || !FButton)
        return;
    TRect rect;
    this->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const int edge = this->GetBorderStyle() == bsNone ? 2 : 1;
    rect.Left = edge;
    rect.Top = edge;
    // The text stops short of the button and the unit. A client width of 100, a button of 18 and a
    // unit of 20 give 100 - 18 - 3 - 20 - 3 = 56, or 79 without a unit. In a very narrow edit the
    // right side stays at the left one instead of passing it.
    rect.Right = std::max(static_cast<int>(rect.Left), this->GetClientWidth() - FButton->GetWidth() - 3 - FUnitWidth
                                                     - (FUnitWidth > 0 ? 3 : 0));
    rect.Bottom = this->GetClientHeight() + 1;
    this->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
    this->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

template <class TBase>
void TSgButtonEdit<TBase>::CreateParams(TCreateParams& params)
{
    TBase::CreateParams(params);
    // The button and the unit text are child windows of the edit; this style keeps the edit from
    // painting over them.
    params.Style |= WS_CLIPCHILDREN;
    if (FRightAlign)
        params.Style |= ES_RIGHT;
}

template <class TBase>
void TSgButtonEdit<TBase>::CreateWnd()
{
    TBase::CreateWnd();
    this->SetLineAlignment(FRightAlign ? taRightJustify : taLeftJustify);
    // The formatting rectangle belongs to the window and is lost with it, so it is set again after
    // each creation, including the one SetRightAlign causes.
    SetEditRect();
}

template <class TBase>
void TSgButtonEdit<TBase>::WMSize(TWMSize& message)
{
    TBase::WMSize(message);
    const int minHeight = GetMinHeight();
    if (this->GetHeight() < minHeight) {
        // The new height brings another size message, and that one places the button, so this pass
        // stops here.
        this->SetHeight(minHeight);
        return;
    }
    if (FButton) {
        const int d = this->GetBorderStyle() == bsNone ? 1 : 5;
        const int width = FButton->GetWidth();
        // For an edit 120 by 25 with a border and a button of 18, the button lands at 97 with
        // height 20 in 3D, and at 102 with height 22 otherwise.
        if (this->GetCtl3D())
            FButton->SetBounds(this->GetWidth() - width - d, 0, width, this->GetHeight() - d);
        else
            FButton->SetBounds(this->GetWidth() - width, 1, width, this->GetHeight() - 3);
        SetEditRect();
    }
}

template <class TBase>
void TSgButtonEdit<TBase>::KeyDown(Word& key, TShiftState shift)
{
    TBase::KeyDown(key, shift);
    // The key is tested after the base class has handled it; since it is passed by reference, a
    // handler that sets it to 0 keeps F4 from clicking.
    if (key == VK_F4)
        BtnClick(this);
}

template <class TBase>
void TSgButtonEdit<TBase>::WMChar(TWMKey& message)
{
    // Typing does nothing while the editor is off; the button and the navigation keys still work. The
    // dropped character is marked used, or the window system's own edit would type it all the same.
    if (FEditorEnabled)
        TBase::WMChar(message);
    else
        message.SetCharCode(0);
}

template <class TBase>
void TSgButtonEdit<TBase>::Dispatch(TMessage& message)
{
    // Paste and cut arrive as messages of their own, which the test in WMChar does not cover, so
    // they are dropped here.
    if ((message.Msg == WM_PASTE || message.Msg == WM_CUT) && (!FEditorEnabled || this->GetReadOnly()))
        return;
    TBase::Dispatch(message);
}

template <class TBase>
void TSgButtonEdit<TBase>::CMEnter(TMessage& message)
{
    // Entering by a mouse press selects nothing, so the click can place the caret.
    if (this->GetAutoSelect() && !this->ControlState().Contains(csLButtonDown))
        this->SelectAll();
    TBase::CMEnter(message);
}

TSgEditBtn::TSgEditBtn(TComponent* owner) : TSgButtonEdit<TCustomEdit>(owner) { SetText("0"); }

// The template's bodies are in this source file and not in the header, so each base class it is
// used on needs an instantiation here.
template class TSgButtonEdit<TCustomEdit>;
template class TSgButtonEdit<TCustomUNIEdit>;

// --- TSgUnitEditBtn --------------------------------------------------------------------------------

// The unit text of a unit edit: a small window in the edit's colour and font, left of the button.
class TSgUnitLabel : public TCustomControl {
public:
    explicit TSgUnitLabel(TSgUnitEditBtn* edit) : TCustomControl(edit), FEdit(edit)
    {
        FControlStyle -= csSetCaption;
        SetTabStop(false);
    }

protected:
    void Paint() override
    {
        TCanvas* canvas = GetCanvas();
        // Font and colour are read from the edit at every paint, so the label keeps no copies that
        // could go stale.
        canvas->SetFont(FEdit->GetFont());
        canvas->GetBrush()->SetColor(FEdit->GetColor());
        canvas->FillRect(GetClientRect());
        TRect rect = GetClientRect();
        canvas->GetBrush()->SetStyle(bsClear);
        DrawTextW(canvas->GetHandle(), AnsiToWide(FEdit->GetUnitID()), -1, &rect, DT_EDITCONTROL);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    void WMLButtonDown(TWMMouse& message) override
    {
        // A click on the unit is a click in the edit.
        if (FEdit->CanFocus() && !FEdit->Focused())
            FEdit->SetFocus();
        TCustomControl::WMLButtonDown(message);
    }

private:
    TSgUnitEditBtn* FEdit;
};

TSgUnitEditBtn::TSgUnitEditBtn(TComponent* owner) : TSgEditBtn(owner), FUnits(std::make_unique<TStringList>())
{
    // The width is set before SetRightAlign and PlaceUnitLabel, so the edit rectangle and the
    // label both start with room for the unit.
    FUnitWidth = 20;
    FUnitLabel = new TSgUnitLabel(this);
    FUnitLabel->SetParent(this);
    SetRightAlign(true);
    PlaceUnitLabel();
}

TSgUnitEditBtn::~TSgUnitEditBtn()
{
    // The menu has no owner and its items' handlers hold a pointer to this edit, so it is freed
    // first, while the edit is still whole.
    FMenu.reset();
    FUnitLabel = nullptr;
}

void TSgUnitEditBtn::SetUnits(TStrings* value)
{
    // A nullptr leaves the present units as they are.
    if (value)
        FUnits->Assign(value);
}

void TSgUnitEditBtn::SetUnitID(const AnsiString& value)
{
    FUnitID = value;
    if (FUnitLabel)
        FUnitLabel->Repaint();
}

void TSgUnitEditBtn::SetUnitSize(int value)
{
    FUnitWidth = std::clamp(value, 0, MaxPartWidth);
    SetEditRect();
    PlaceUnitLabel();
    if (FUnitLabel)
        FUnitLabel->Repaint();
}

void TSgUnitEditBtn::PlaceUnitLabel()
{
    if (!FUnitLabel || !GetButton())
        return;
    // With a client width of 100, a button of 18 and a unit of 20 the label starts at 59, three
    // pixels after the text's right limit of 56 from SetEditRect.
    FUnitLabel->SetBounds(GetClientWidth() - (GetButton()->GetWidth() + FUnitWidth + 3), 2, FUnitWidth,
                          std::max(0, GetClientHeight() - 2));
}

void TSgUnitEditBtn::WMSize(TWMSize& message)
{
    TSgEditBtn::WMSize(message);
    PlaceUnitLabel();
}

// Takes the place of the base version, so OnClickBtn does not fire; F4 gets here too, through
// KeyDown. The menu is rebuilt on each click and so shows the current units.
void TSgUnitEditBtn::BtnClick(TObject*)
{
    // One item per unit with the command ids 1, 2, 3 ...; the choice comes back as WM_COMMAND.
    FMenu = std::make_unique<TPopupMenu>(nullptr);
    for (int i = 0; i < FUnits->GetCount(); ++i) {
        auto* item = new TMenuItem(FMenu.get());
        item->SetCaption(FUnits->Get(i));
        item->OnClick = [this, id = i + 1](TObject*) { Perform(WM_COMMAND, MakeWParam(id, 0), 0); };
        FMenu->Items()->Add(item);
    }
    // Popup takes screen coordinates; the menu opens just below the edit, 15 pixels in from its
    // right end.
    const TPoint corner = ClientToScreen({GetClientWidth() - 15, GetClientHeight()});
    FMenu->Popup(corner.X, corner.Y);
}

void TSgUnitEditBtn::Dispatch(TMessage& message)
{
    if (message.Msg == WM_COMMAND) {
        const int id = static_cast<int>(message.WParamLo());
        // The high word tells a notification from a menu choice. Without this test the low word of
        // an EN_CHANGE could be taken for a unit number.
        if (message.WParamHi() == EN_CHANGE)
            return;
        // Ids count from 1 and the list from 0, so id 3 picks entry 2. Ids outside the list change
        // nothing, and no WM_COMMAND goes on to the base class.
        if (id >= 1 && id <= FUnits->GetCount())
            SetUnitID(FUnits->Get(id - 1));
        return;
    }
    TSgEditBtn::Dispatch(message);
}
