// Spin buttons and the spinner (see Mvspinner.h).

#include "controls/instruments/Mvspinner.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvresources.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/system/EventLoop.h"

namespace {

// Interval of the first wait after a press. It is four times RepeatInterval, so a short click ends
// before any repeat; TimerExpired then switches to the shorter interval.
constexpr Cardinal FirstRepeatDelay = 400;
constexpr Cardinal RepeatInterval = 100;

// Right and bottom edges are excluded, so a hit minus the rectangle's origin is a valid pixel
// index: 0 to 20 for an image 21 wide.
bool Inside(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

// --- TMvSpinButton ---

TMvSpinButton::TMvSpinButton(TComponent* owner)
    : TMvGraphicControl(owner),
      FPalette(std::make_unique<TMvPalette>()),
      FImages(std::make_unique<TImageList>(nullptr)),
      FMask(std::make_unique<TBitmap>())
{
    // Without csDoubleClicks a fast second press arrives as an ordinary press, so quick clicking
    // loses no steps.
    SetControlStyle(GetControlStyle() + csClickEvents + csOpaque - csDoubleClicks);
    SetBounds(0, 0, 25, 25);
    SetColor(clBtnFace);
    SetParentColor(true);
    FImages->SetDrawingStyle(dsTransparent);
    // SetPalette assigns into the button's own palette; this handler turns such a change into
    // freshly coloured images.
    FPalette->OnChange = [this](TObject* sender) { PaletteModified(sender); };
    LoadBitmaps();
}

TMvSpinButton::~TMvSpinButton()
{
    // LoadBitmaps must not be called back once the image list and mask are being destroyed; both
    // go before the palette, as they are declared after it.
    FPalette->OnChange = nullptr;
}

void TMvSpinButton::SetBtnType(TMvSpinButtonType value)
{
    // A value beyond stRight would index past the names table in LoadBitmaps.
    if (value == FBtnType || value > stRight)
        return;
    FBtnType = value;
    LoadBitmaps();
    Invalidate();
}

void TMvSpinButton::PaletteModified(TObject*)
{
    LoadBitmaps();
    Invalidate();
}

// Builds the image list and the hit mask from one strip resource, chosen by button type and
// recoloured through the palette. It starts from the resource again on each call, so repeated
// palette changes do not add up.
void TMvSpinButton::LoadBitmaps()
{
    // Indexed by FBtnType, so the order must follow TMvSpinButtonType.
    static const char* const names[] = {"ARROWS_UP", "ARROWS_DOWN", "ARROWS_LEFT", "ARROWS_RIGHT"};
    const bool vertical = FBtnType == stUp || FBtnType == stDown;
    RegisterMvResources();
    TBitmap strip;
    strip.LoadFromResourceName(0, names[FBtnType]);
    // Recolouring comes before the strip is added to the list and copied to the mask, so both see
    // the final colours.
    FPalette->ToBMP(&strip, clGreen, clLime);
    FImages->Clear();
    // The frame size must be set before AddMasked, which cuts the strip into frames of this width.
    // ImageIndex needs frames 0 to 2.
    FImages->SetWidth(vertical ? 21 : 17);
    FImages->SetHeight(vertical ? 16 : 21);
    FImages->AddMasked(&strip, strip.GetTransparentColor());
    // The hit mask is frame 0's shape: black where the arrow is.
    FMask->SetSize(FImages->GetWidth(), FImages->GetHeight());
    // Copying a single frame gives the disabled, normal and pressed pictures the same clickable
    // shape.
    FMask->GetCanvas()->CopyRect(Rect(0, 0, FImages->GetWidth(), FImages->GetHeight()), strip.GetCanvas(),
                                 Rect(0, 0, FImages->GetWidth(), FImages->GetHeight()));
    FMask->Mask(strip.GetTransparentColor());
}

// Disabled takes precedence: a button disabled while held down shows frame 0, not the pressed
// frame.
int TMvSpinButton::ImageIndex() const
{
    if (!GetEnabled())
        return 0;
    return FPressed ? 2 : 1;
}

// Centres the image in the button. An up arrow of 21 x 16 in the default 25 x 25 button starts at
// (2, 4), as 9 / 2 rounds down to 4. In a button smaller than the image the origin is negative and
// the image's edges fall outside. Paint and InControl share this result, so picture and hit area
// stay aligned.
TRect TMvSpinButton::ImageRect() const
{
    return Bounds((GetWidth() - FImages->GetWidth()) / 2, (GetHeight() - FImages->GetHeight()) / 2,
                  FImages->GetWidth(), FImages->GetHeight());
}

bool TMvSpinButton::InControl(int x, int y) const
{
    const TRect image = ImageRect();
    // This test must come first: it keeps the coordinates passed to GetPixels within the mask.
    if (!Inside(image, x, y))
        return false;
    return FMask->GetCanvas()->GetPixels(x - image.Left, y - image.Top) == clBlack;
}

void TMvSpinButton::Paint()
{
    ClearClientCanvas();
    const TRect image = ImageRect();
    FImages->Draw(GetCanvas(), image.Left, image.Top, ImageIndex(), true);
}

void TMvSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && GetEnabled() && InControl(x, y)) {
        FPressed = true;
        // With the capture the release is reported here even when the pointer has left the button,
        // so FPressed cannot stay set. TimerExpired also checks the capture.
        SetMouseCapture(true);
        Invalidate();
    }
}

void TMvSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvGraphicControl::MouseUp(button, shift, x, y);
    const bool wasPressed = FPressed;
    // Reset before DoClick, so a click handler finds the button already released; wasPressed keeps
    // the old state for the test below.
    FPressed = false;
    SetMouseCapture(false);
    Invalidate();
    // Only a release that completes a press on the arrow clicks.
    if (wasPressed && InControl(x, y))
        DoClick();
}

// --- TMvTimerSpinButton ---

TMvTimerSpinButton::TMvTimerSpinButton(TComponent* owner) : TMvSpinButton(owner)
{
}

TMvTimerSpinButton::~TMvTimerSpinButton()
{
    // The timer's callback uses this object, so the timer goes while the rest of the button still
    // exists.
    FRepeatTimer.reset();
}

// Changes state and repaints, nothing more. MouseDown reads tbAllowTimer, so removing it does not
// end a repeat already running; RetireButton therefore stops the timer itself.
void TMvTimerSpinButton::SetTimeBtnState(TTimeBtnState value)
{
    if (value == FTimeBtnState)
        return;
    FTimeBtnState = value;
    Invalidate();
}

void TMvTimerSpinButton::Paint()
{
    TMvSpinButton::Paint();
    if (FTimeBtnState.Contains(tbFocusRect)) {
        TCanvas* canvas = GetCanvas();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(clBlack);
        // Drawn after the inherited paint, which clears the canvas and would wipe the frame out.
        canvas->FrameRect(Rect(3, 3, GetWidth() - 3, GetHeight() - 3));
    }
}

// Starts the repeat timer after the normal press handling, even if the press missed the arrow;
// TimerExpired then finds the button not pressed and clicks nothing. A hold that sees three timer
// ticks gives four clicks when released on the arrow: three from the timer and one from MouseUp.
void TMvTimerSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvSpinButton::MouseDown(button, shift, x, y);
    if (FTimeBtnState.Contains(tbAllowTimer)) {
        if (!FRepeatTimer)
            FRepeatTimer = std::make_unique<TMvTimer>(nullptr);
        // Stopped while it is set up, so the wait counts from this press and the short interval
        // left by an earlier hold is replaced.
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->OnTimer = [this](TObject* sender) { TimerExpired(sender); };
        FRepeatTimer->SetInterval(FirstRepeatDelay);
        FRepeatTimer->SetTimerType(ttSystem);
        FRepeatTimer->SetEnabled(true);
    }
}

void TMvTimerSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TMvSpinButton::MouseUp(button, shift, x, y);
    // The click just made may have turned the spinner and retired this button. The object still
    // exists here because RetireButton postpones the deletion.
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
}

void TMvTimerSpinButton::TimerExpired(TObject*)
{
    FRepeatTimer->SetInterval(RepeatInterval);
    // Both must hold: once the capture is lost to another window, the button stops clicking
    // although the timer still ticks.
    if (GetPressed() && GetMouseCapture()) {
        try {
            DoClick();
        } catch (...) {
            // A failing click handler ends the repeat; otherwise the same exception would come
            // back on every tick.
            FRepeatTimer->SetEnabled(false);
            throw;
        }
    }
}

// --- TMvSpinner ---

TMvSpinner::TMvSpinner(TComponent* owner) : TWinControl(owner), FPalette(std::make_unique<TMvPalette>())
{
    SetControlStyle(GetControlStyle() - csAcceptsControls - csFramed - csSetCaption + csOpaque);
    SetColor(clBtnFace);
    SetParentColor(true);
    FPalette->OnChange = [this](TObject* sender) { PaletteModified(sender); };
    // PaletteModified uses both buttons without a null test, so the palette must not change until
    // both are created.
    FUpButton = CreateButton(stUp);
    FDownButton = CreateButton(stDown);
    FFocusedButton = FUpButton;
    // Comes after the buttons exist, because ChangeSize lays nothing out while one is missing.
    SetBounds(0, 0, 35, 40);
}

TMvSpinner::~TMvSpinner()
{
    // Work posted by RetireButton captures this spinner and must not run after it is gone. Buttons
    // still waiting are then freed with FRetiredButtons.
    RemovePostedWork(this);
    FPalette->OnChange = nullptr;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
}

// The spinner owns the new button as its component. The button takes the colours into a palette of
// its own, so later changes must be passed on by PaletteModified.
TMvTimerSpinButton* TMvSpinner::CreateButton(TMvSpinButtonType type)
{
    auto* button = new TMvTimerSpinButton(this);
    button->OnClick = [this](TObject* sender) { BtnClick(sender); };
    button->OnMouseDown = [this](TObject* sender, TMouseButton mouseButton, TShiftState, int, int) {
        BtnMouseDown(sender, mouseButton);
    };
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    button->SetBtnType(type);
    button->SetPalette(FPalette.get());
    button->SetParent(this);
    return button;
}

void TMvSpinner::Loaded()
{
    TWinControl::Loaded();
    // ChangeSize does nothing while csLoading is set, so the layout skipped during loading is made
    // up here, after the inherited call has ended that state.
    ApplySize();
}

void TMvSpinner::SetFocusControl(TWinControl* value)
{
    if (value == FFocusControl)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    // Makes the control report its destruction to Notification, which clears the pointer before it
    // can dangle.
    if (FFocusControl)
        FFocusControl->FreeNotification(this);
}

void TMvSpinner::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

// The arrow direction belongs to a button's type, so a turn replaces both buttons instead of
// changing them. Focus button, layout, enabled state and focus frame must then all be set again.
void TMvSpinner::SetOrientation(TMvOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    RetireButton(FUpButton);
    RetireButton(FDownButton);
    const bool vertical = value == voVertical;
    FUpButton = CreateButton(vertical ? stUp : stLeft);
    FDownButton = CreateButton(vertical ? stDown : stRight);
    // The old focused button has just been retired, so this must move before anything touches the
    // focus frame.
    FFocusedButton = FUpButton;
    const bool designing = ComponentState().Contains(csDesigning);
    const bool loading = ComponentState().Contains(csLoading);
    if (designing && !loading) {
        // At design time a turn swaps width and height: 35 x 40 becomes 40 x 35. While loading,
        // the size from the stream is kept.
        if (GetAlign() == alNone)
            SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
        else
            RecreateWnd();
    } else {
        // The size stays; the new buttons are laid out on it at once, or they would lie on top of each
        // other at their own default size until the next resize.
        ApplySize();
    }
    // The new buttons take over the spinner's state: a disabled spinner keeps disabled buttons, and a
    // focused one shows its focus frame on the new focused button.
    FUpButton->SetEnabled(GetEnabled());
    FDownButton->SetEnabled(GetEnabled());
    if (Focused())
        FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() + tbFocusRect);
}

void TMvSpinner::RetireButton(TMvTimerSpinButton* button)
{
    // Cleared first, so mouse or timer code still running in the retired button can no longer
    // reach the spinner.
    button->OnClick = nullptr;
    button->OnMouseDown = nullptr;
    if (TMvTimer* timer = button->GetRepeatTimer())
        timer->SetEnabled(false);
    button->SetTimeBtnState(TTimeBtnState{});
    button->SetParent(nullptr);
    // Ends the spinner's ownership as component owner; otherwise the button would be deleted there
    // and again through FRetiredButtons.
    RemoveComponent(button);
    FRetiredButtons.emplace_back(button);
    // A turn posts this twice, once per button. The first run frees both, the second finds the
    // list empty.
    PostToUiThread([this] { FRetiredButtons.clear(); }, this);
}

// Lays out both buttons for the given size and raises a width below 15 in place, so callers must
// go on with the changed values.
void TMvSpinner::ChangeSize(int& width, int& height)
{
    if (!FUpButton || !FDownButton || ComponentState().Contains(csLoading))
        return;
    if (width < 15)
        width = 15;
    if (FOrientation == voVertical) {
        FUpButton->SetBounds(0, 0, width, height / 2);
        // The lower button starts on the upper one's last row, so their edges overlap. At height
        // 40 the upper takes 20 rows, the lower starts at 19 with 21 rows and ends exactly at 40.
        FDownButton->SetBounds(0, FUpButton->GetHeight() - 1, width, height - FUpButton->GetHeight() + 1);
    } else {
        FUpButton->SetBounds(0, 0, width / 2, height);
        FDownButton->SetBounds(width / 2, 0, width / 2, height);
    }
}

void TMvSpinner::SetBounds(int left, int top, int width, int height)
{
    ChangeSize(width, height);
    TWinControl::SetBounds(left, top, width, height);
}

void TMvSpinner::ApplySize()
{
    int width = GetWidth();
    int height = GetHeight();
    ChangeSize(width, height);
    // Calling SetBounds just when the size was corrected ends the loop through WMSize: a width of
    // 10 becomes 15, and the next pass finds nothing to change.
    if (width != GetWidth() || height != GetHeight())
        SetBounds(GetLeft(), GetTop(), width, height);
}

void TMvSpinner::WMSize(TWMSize& message)
{
    TWinControl::WMSize(message);
    ApplySize();
    message.Result() = 0;
}

void TMvSpinner::BtnClick(TObject* sender)
{
    if (sender == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

void TMvSpinner::BtnMouseDown(TObject* sender, TMouseButton button)
{
    if (button != mbLeft)
        return;
    // Done before the focus moves, so that WMSetFocus puts the frame on the button just pressed.
    SetFocusBtn(static_cast<TMvTimerSpinButton*>(sender));
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (GetTabStop() && !Focused() && CanFocus())
        SetFocus();
}

// Moves the frame while the spinner has the focus; without the focus it merely records the button,
// and WMSetFocus draws the frame later. A spinner that cannot take the focus keeps its button.
void TMvSpinner::SetFocusBtn(TMvTimerSpinButton* button)
{
    if (!GetTabStop() || !CanFocus() || button == FFocusedButton)
        return;
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() - tbFocusRect);
    FFocusedButton = button;
    if (Focused())
        FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() + tbFocusRect);
    Invalidate();
}

// Up and left arrows work the first button, down and right the second, and arrows across the
// orientation are ignored. Space clicks the focused button without moving the frame.
void TMvSpinner::KeyDown(Word& key, TShiftState)
{
    const bool vertical = FOrientation == voVertical;
    TMvTimerSpinButton* target = nullptr;
    switch (key) {
    case VK_SPACE: FFocusedButton->DoClick(); return;
    case VK_UP: target = vertical ? FUpButton : nullptr; break;
    case VK_DOWN: target = vertical ? FDownButton : nullptr; break;
    case VK_LEFT: target = vertical ? nullptr : FUpButton; break;
    case VK_RIGHT: target = vertical ? nullptr : FDownButton; break;
    default: return;
    }
    if (!target)
        return;
    SetFocusBtn(target);
    // Last on purpose: the handler may turn the spinner, after which target is a retired button.
    target->DoClick();
}

// The inherited handling runs too: it tells the form which control has the focus.
void TMvSpinner::WMSetFocus(TWMSetFocus& message)
{
    TWinControl::WMSetFocus(message);
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() + tbFocusRect);
}

void TMvSpinner::WMKillFocus(TWMKillFocus& message)
{
    FFocusedButton->SetTimeBtnState(FFocusedButton->GetTimeBtnState() - tbFocusRect);
    TWinControl::WMKillFocus(message);
}

void TMvSpinner::WMGetDlgCode(TMessage& message)
{
    // Without this the arrow keys would move the focus between the form's controls and not reach
    // KeyDown.
    message.Result = DLGC_WANTARROWS;
}

void TMvSpinner::CMEnabledChanged(TMessage& message)
{
    TWinControl::CMEnabledChanged(message);
    // The buttons choose their picture and accept presses by their own enabled state, so it must
    // follow the spinner's.
    FUpButton->SetEnabled(GetEnabled());
    FDownButton->SetEnabled(GetEnabled());
}

void TMvSpinner::PaletteModified(TObject*)
{
    FUpButton->SetPalette(FPalette.get());
    FDownButton->SetPalette(FPalette.get());
}

void TMvSpinner::CMSysColorChange(TMessage& message)
{
    TWinControl::CMSysColorChange(message);
    PaletteModified(this);
}

// --- in the component stream ---

void TMvSpinner::DefineProperties(TFiler* filer)
{
    using T = TMvSpinner;
    TWinControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Ref("FocusControl", &T::GetFocusControl, &T::SetFocusControl);
    // SetOrientation sees csLoading when this is read and leaves the stored width and height
    // unswapped.
    p.Enum("Orientation", &T::GetOrientation, &T::SetOrientation, MvOrientationNames, voVertical);
    p.Object("Palette", GetPalette());
}
