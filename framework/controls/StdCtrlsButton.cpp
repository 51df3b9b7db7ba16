// The standard buttons: the button control base, push buttons, check boxes, radio buttons and group boxes.
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

using namespace StdCtrlsInternal;

namespace {

constexpr DWORD ButtonStylePush = 0x0000;
constexpr DWORD ButtonStyleDefPush = 0x0001;

}  // namespace

// --- TButtonControl -------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner)
{
    // csClickEvents is left out, since clicks come from ButtonClicked. This class calls it after a
    // complete mouse press and release, on an accelerator key and on BM_CLICK.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    SetTabStop(true);
    SetColor(clBtnFace);
}

TButtonControl::~TButtonControl() = default;

std::unique_ptr<TControlActionLink> TButtonControl::CreateActionLink()
{
    return std::make_unique<TButtonActionLink>(this);
}

// Shared by the CreateWindowHandle of the push button, check box and radio button, which differ
// only in the kind they pass. FView comes from CreateStdNativeWindow, so the caption and state can
// be sent only after that call. PushToView is overridden in each of those classes and shows that
// class's own state.
void TButtonControl::CreateNative(int kind)
{
    TNativeInput input;
    AttachBackend(CreateStdNativeWindow(this, static_cast<TNativeKind>(kind), FView, input));
    FView->ShowText(GetWideText());
    PushToView();
}

void TButtonControl::DestroyWindowHandle()
{
    // The pointer is dropped before the window goes. From then on the setters, which test FView,
    // change only the fields, and the next CreateNative sends those to the new view.
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

void TButtonControl::CMTextChanged(TMessage& message)
{
    if (FView)
        FView->ShowText(GetWideText());
    TWinControl::CMTextChanged(message);
}

void TButtonControl::WMLButtonDown(TWMMouse& message)
{
    if (CanFocus() && !Focused())
        SetFocus();
    // FPressed records that a press began on this button, and FInside whether the pointer is still
    // over it. The mouse capture keeps the move and release messages coming here after the pointer
    // has left, so the press is ended wherever the mouse button is let go.
    FPressed = true;
    FInside = true;
    SetMouseCapture(true);
    if (FView)
        FView->ShowDown(true);
    TWinControl::WMLButtonDown(message);
}

void TButtonControl::WMMouseMove(TWMMouse& message)
{
    if (FPressed) {
        // PtInRect leaves out the right and bottom edges: in a client area 75 wide, x = 74 is
        // inside and x = 75 is outside. The view is told only when the pointer crosses the border,
        // not on each move.
        const bool inside = PtInRect(GetClientRect(), TPoint{message.XPos(), message.YPos()});
        if (inside != FInside) {
            FInside = inside;
            if (FView)
                FView->ShowDown(inside);
        }
    }
    TWinControl::WMMouseMove(message);
}

void TButtonControl::WMLButtonUp(TWMMouse& message)
{
    // This must be worked out before FPressed is cleared below. A release outside the button, or
    // one whose press began elsewhere, ends the press without a click.
    const bool click = FPressed && PtInRect(GetClientRect(), TPoint{message.XPos(), message.YPos()});
    FPressed = false;
    FInside = false;
    SetMouseCapture(false);
    if (FView)
        FView->ShowDown(false);
    TWinControl::WMLButtonUp(message);
    // The click comes last, when the press state, the capture and the look are already reset. A
    // handler may close the form or open another one, and nothing of this object is used after it.
    if (click)
        ButtonClicked();
}

void TButtonControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_DIALOGCHAR: { TWMKey m(message); CMDialogChar(m); return; }
    case BM_CLICK:
        // The message stands for a press and release of the mouse, which a disabled button never gets.
        if (GetEnabled())
            ButtonClicked();
        return;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click presses the button as the first did, so two quick clicks
        // are two clicks; the control still hears of the double click.
        if (CanFocus() && !Focused())
            SetFocus();
        // This is the same state WMLButtonDown sets. The release that follows then finds FPressed
        // true in WMLButtonUp and gives the second click.
        FPressed = true;
        FInside = true;
        SetMouseCapture(true);
        if (FView)
            FView->ShowDown(true);
        TWinControl::Dispatch(message);
        return;
    default: TWinControl::Dispatch(message); return;
    }
}

void TButtonControl::CMDialogChar(TWMKey& message)
{
    // The result becomes 1 only when the key is this button's accelerator and the button can take
    // the focus. Otherwise it stays as it was, and the key remains free for another control.
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        ButtonClicked();
        message.Result() = 1;
    }
}

// --- TCustomButton --------------------------------------------------------------------------------

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 75, 25);
}

void TCustomButton::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    FDefault = value;
    // The default button is the active one while no other button has the focus.
    TWinControl* focused = GetFocus() ? FindControl(GetFocus()) : nullptr;
    // With no focus at all, focused is null, the cast gives null and FActive follows the new
    // value. While some push button has the focus, FActive stays as it is, and CMFocusChanged
    // brings it up to date when the focus moves on.
    if (!dynamic_cast<TCustomButton*>(focused))
        FActive = value;
    PushToView();
}

void TCustomButton::PushToView()
{
    if (FView)
        FView->ShowDefault(FActive);
}

void TCustomButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    // The window style follows FDefault, the lasting setting. The look follows FActive, which
    // PushToView sends and which moves with the focus.
    params.Style |= FDefault ? ButtonStyleDefPush : ButtonStylePush;
}

void TCustomButton::CreateWindowHandle(const TCreateParams&) { CreateNative(nkPushButton); }

void TCustomButton::Click()
{
    // The modal result is set before the inherited Click, so a handler run from there can still
    // change it on the form. mrNone means that the button does not end a modal form.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TCustomButton::Dispatch(TMessage& message)
{
    // The button's own notifications end here: BN_CLICKED becomes Click, and other codes are
    // dropped without reaching the base class.
    if (message.Msg == CN_COMMAND) {
        if (message.WParamHi() == BN_CLICKED)
            Click();
        return;
    }
    TButtonControl::Dispatch(message);
}

void TCustomButton::WMGetDlgCode(TMessage& message)
{
    // The answer uses FActive, so a dialog that asks is told of the same button that is drawn as
    // the default and that Enter presses.
    message.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TCustomButton::WMKeyDown(TWMKey& message)
{
    // A Space that OnKeyDown took never pressed the button, so its release clicks nothing.
    TButtonControl::WMKeyDown(message);
    if (message.CharCode() == VK_SPACE) {
        // The flag ties the release to a press seen by this button. A Space pressed in another
        // control and let go after the focus came here does not click. Key repeats only set it
        // again.
        FSpaceDown = true;
        if (FView)
            FView->ShowDown(true);
    }
}

void TCustomButton::WMKeyUp(TWMKey& message)
{
    // Decided before the base handler runs, so a key handler that changes the key code on the
    // release no longer affects the click. As with the mouse, the click itself is the last step.
    const bool click = message.CharCode() == VK_SPACE && FSpaceDown;
    if (message.CharCode() == VK_SPACE) {
        FSpaceDown = false;
        if (FView)
            FView->ShowDown(false);
    }
    TButtonControl::WMKeyUp(message);
    if (click)
        ButtonClicked();
}

void TCustomButton::CMDialogKey(TWMKey& message)
{
    const Word key = message.CharCode();
    // GetKeyState is negative while a key is held, so Enter or Escape together with Alt is not
    // taken here. A button that cannot take the focus lets the key pass to the base class as well.
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && (GetKeyState(VK_MENU) >= 0) &&
        CanFocus()) {
        ButtonClicked();
        message.Result() = 1;
        return;
    }
    TButtonControl::CMDialogKey(message);
}

void TCustomButton::CMFocusChanged(TMessage& message)
{
    // Enter goes to the focused button when a button has the focus, else to the default button.
    auto* sender = reinterpret_cast<TWinControl*>(message.LParam);
    // Take a default OK button and a Cancel button. When Cancel gets the focus, OK becomes
    // inactive and Cancel active. When an edit gets it next, the cast gives null, each button
    // falls back to its FDefault, and OK is active again. A null sender works the same way.
    const bool active = dynamic_cast<TCustomButton*>(sender) ? sender == this : FDefault;
    if (active != FActive) {
        FActive = active;
        PushToView();
    }
    TButtonControl::CMFocusChanged(message);
}

// --- TCustomCheckBox ------------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 97, 17);
}

// A change of state counts as a click whether the user or the program made it. The field and the
// view are updated first, so a click handler sees the new state. While the component loads there
// is no click, and setting the current state again does nothing.
void TCustomCheckBox::SetState(TCheckBoxState value)
{
    if (value == FState)
        return;
    FState = value;
    PushToView();
    if (!ComponentState().Contains(csLoading))
        Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    // FState lives in this object and not in the window, so the check mark survives: CreateNative
    // sends it to the new view.
    RecreateWnd();
}

void TCustomCheckBox::PushToView()
{
    if (FView)
        FView->ShowChecked(FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED);
}

void TCustomCheckBox::CreateWindowHandle(const TCreateParams&) { CreateNative(nkCheckBox); }

// With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it the box goes
// between unchecked and checked, and a gray state set by the program still leads to checked. Each
// step goes through SetState and so clicks.
void TCustomCheckBox::Toggle()
{
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::WMKeyDown(TWMKey& message)
{
    // A Space that KeyDown took (a control that toggles on the press) does not toggle again on the release.
    TButtonControl::WMKeyDown(message);
    if (message.CharCode() == VK_SPACE)
        FSpaceDown = true;
}

void TCustomCheckBox::WMKeyUp(TWMKey& message)
{
    // The box toggles on the release, and only if the press was seen here. The flag is cleared
    // before the base handler and Toggle run, so one press toggles at most once.
    const bool toggle = message.CharCode() == VK_SPACE && FSpaceDown;
    if (message.CharCode() == VK_SPACE)
        FSpaceDown = false;
    TButtonControl::WMKeyUp(message);
    if (toggle)
        Toggle();
}

void TCustomCheckBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK:
        message.Result = FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
        return;
    case BM_SETCHECK: {
        const int check = static_cast<int>(message.WParam);
        // Values other than BST_CHECKED and BST_INDETERMINATE count as unchecked.
        const TCheckBoxState state = check == BST_CHECKED ? cbChecked : check == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
        // BM_SETCHECK changes the look only; it does not click.
        FState = state;
        PushToView();
        return;
    }
    default: TButtonControl::Dispatch(message); return;
    }
}

void TCustomCheckBox::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        SetFocus();
        // The focus may not arrive, for example when a handler moves it elsewhere, and then the
        // state stays as it was. The key counts as used either way.
        if (Focused())
            Toggle();
        message.Result() = 1;
    }
}

// --- TRadioButton ---------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
}

// With A checked, B.SetChecked(true) sets B first, then calls A.SetChecked(false), and only then
// clicks B, so a handler finds one checked button. The call for A ends after its own update,
// because the loop and the click run only for true. During loading the others still go out, but
// nothing clicks.
void TRadioButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    // Only the checked button of a group is a tab stop, so Tab enters the group there and the
    // arrow keys do the rest.
    SetTabStop(value);
    PushToView();
    if (value) {
        // One checked button per parent: the others of the group go out.
        if (TWinControl* parent = GetParent())
            for (int i = 0; i < parent->GetControlCount(); ++i)
                if (auto* sibling = dynamic_cast<TRadioButton*>(parent->GetControl(i)); sibling && sibling != this)
                    sibling->SetChecked(false);
        if (!ComponentState().Contains(csLoading))
            Click();
    }
}

void TRadioButton::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    RecreateWnd();
}

void TRadioButton::PushToView()
{
    if (FView)
        FView->ShowChecked(FChecked ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::CreateWindowHandle(const TCreateParams&) { CreateNative(nkRadioButton); }

// SetChecked(true) returns at once on a checked button, so that case needs its own Click. A user's
// click never unchecks a radio button; that happens when another one in the group is checked or
// the program asks for it.
void TRadioButton::ButtonClicked()
{
    if (FChecked)
        Click();   // a click on the checked button still reports itself
    else
        SetChecked(true);
}

void TRadioButton::WMKeyDown(TWMKey& message)
{
    TButtonControl::WMKeyDown(message);
    // A radio button acts on the press of Space, where the push button and check box wait for the
    // release. The key code is read after the base handler, so a key handler that cleared it
    // prevents the check.
    if (message.CharCode() == VK_SPACE)
        ButtonClicked();
}

// The message does not say what moved the focus, so the state of the arrow keys is read instead;
// GetKeyState is negative while a key is held. Focus that arrives by Tab leaves the group's choice
// alone.
void TRadioButton::WMSetFocus(TWMSetFocus& message)
{
    TButtonControl::WMSetFocus(message);
    // Arrow keys move the focus through the group and check the button they reach.
    if (!FPressed && (GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0 || GetKeyState(VK_UP) < 0 ||
                      GetKeyState(VK_DOWN) < 0))
        SetChecked(true);
}

void TRadioButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK: message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED; return;
    case BM_SETCHECK:
        // Only this button's field and look change. The siblings, the tab stop and the click are
        // left alone, so a sender that moves the check by message has to clear the old button
        // itself.
        FChecked = message.WParam == BST_CHECKED;
        PushToView();
        return;
    default: TButtonControl::Dispatch(message); return;
    }
}

void TRadioButton::CMDialogChar(TWMKey& message)
{
    if (IsAccel(message.CharCode(), GetText()) && CanFocus()) {
        SetFocus();
        if (Focused())
            SetChecked(true);
        message.Result() = 1;
    }
}

// --- TCustomGroupBox ------------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner)
{
    // As a parent of other controls the box also separates radio buttons: TRadioButton clears only
    // siblings with the same parent, so each group box holds its own choice.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                  csReplicatable, csParentBackground};
    SetBounds(0, 0, 185, 105);
    SetColor(clBtnFace);
}

void TCustomGroupBox::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    // The canvas may still hold another font, so the control's font is selected before the text is
    // measured.
    GetCanvas()->SetFont(GetFont());
    // With a text height of 13 and Ctl3D on, a rectangle of 0,0,185,105 becomes 0,13,185,105, then
    // 1,14,184,104 and finally 2,15,183,103. Aligned children thus stay below the caption and
    // inside the frame.
    rect.Top += GetCanvas()->TextHeight(WideString(u"0"));
    InflateRect(&rect, -1, -1);
    if (GetCtl3D())
        InflateRect(&rect, -1, -1);
}

void TCustomGroupBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    const int textHeight = canvas->TextHeight(WideString(u"0"));
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(GetClientRect());
    // The top line runs through the middle of the caption: a text height of 13 puts it at 13 / 2 -
    // 1 = 5.
    TRect frame(0, textHeight / 2 - 1, GetWidth(), GetHeight());
    if (GetCtl3D()) {
        // An etched groove: a highlight frame one pixel in, the shadow frame over it one pixel out.
        frame.Left += 1;
        frame.Top += 1;
        canvas->GetBrush()->SetColor(clBtnHighlight);
        canvas->FrameRect(frame);
        // For a box of 185 by 105 with the line at 5, the highlight was drawn at 1,6,185,105 and
        // the shadow now goes to 0,5,184,104. The order matters, as the shadow has to cover the
        // highlight where the two cross.
        OffsetRect(&frame, -1, -1);
        canvas->GetBrush()->SetColor(clBtnShadow);
        canvas->FrameRect(frame);
    } else {
        canvas->GetBrush()->SetColor(clWindowFrame);
        canvas->FrameRect(frame);
    }
    if (!GetWideText().empty()) {
        TRect textRect(0, 0, 0, 0);
        // DT_CALCRECT draws nothing; it only sizes textRect to the caption, which is then moved 8
        // pixels to the right.
        DrawTextW(canvas->GetHandle(), GetWideText(), -1, &textRect, DT_CALCRECT | DT_SINGLELINE);
        OffsetRect(&textRect, 8, 0);
        // The caption's background covers the frame line behind it.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(textRect);
        FramedText(canvas, textRect, GetWideText(), DT_SINGLELINE, GetEnabled());
    }
}

void TCustomGroupBox::CMTextChanged(TMessage& message)
{
    Invalidate();
    Realign();
    TCustomControl::CMTextChanged(message);
}

void TCustomGroupBox::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    // The caption's height sets the top of the client area in AdjustClientRect, so a new font
    // moves the aligned children.
    Realign();
}

void TCustomGroupBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        if (IsAccel(static_cast<Word>(message.WParam), GetText()) && CanFocus()) {
            SelectFirst();
            message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(message);
}
