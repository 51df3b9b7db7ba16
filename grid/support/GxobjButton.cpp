// The themed push button of the grid's find bar: looks by state, glyph and caption layout, mouse
// tracking, check style and groups, colour looks by the visual style's colour scheme, action link.
#include "grid/support/Gxobj.h"
#include "grid/support/Gxxpvs.h"

#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/MathUtils.h"

#include <algorithm>

namespace {

// This platform reports itself as the newest system the grid's controls tell apart (as the Unicode kit
// does), so the themed roads depend only on whether a visual style is bound and active.
constexpr int PlatformMajorVersion = 6;
// Read by IsXPOrLater only when the major version is exactly 5; with major version 6 the minor one
// has no effect.
constexpr int PlatformMinorVersion = 1;

// The test is for 5.1 or higher. With the constants above, 6 > 5 decides it, so the callers' other
// conditions (theme active, functions bound) make the real choice.
bool IsXPOrLater()
{
    return PlatformMajorVersion > 5 || (PlatformMajorVersion == 5 && PlatformMinorVersion >= 1);
}

// 0 without an active visual style; 1 "NormalColor", 2 "HomeStead", 3 "Metallic", 0 for other schemes.
int XPColorScheme()
{
    // GetCurrentThemeName is a function pointer that may be unbound, so it is tested before the
    // call. Every failure ends in 0, which ThemeAdapt turns into look 1.
    if (!IsXPOrLater() || !ThemesActive() || !GetCurrentThemeName)
        return 0;
    // The buffers hold 256 characters and the call is told 255. Together with the zero fill this
    // leaves a terminator at the end of a name that fills its buffer.
    WideChar fileName[256] = {};
    WideChar colorScheme[256] = {};
    WideChar sizeName[256] = {};
    if (GetCurrentThemeName(fileName, 255, colorScheme, 255, sizeName, 255) != S_OK)
        return 0;
    const std::u16string scheme(colorScheme);
    if (scheme == u"NormalColor")
        return 1;
    if (scheme == u"HomeStead")
        return 2;
    if (scheme == u"Metallic")
        return 3;
    return 0;
}

// Channels are kept as int rather than bytes because DrawBandGradient subtracts them and needs
// negative differences when a channel gets darker.
struct TRgb {
    int R, G, B;
};

// ColorToRGB first turns system colours such as clBtnFace into real ones, so a gradient can start
// from them. Red is the lowest byte: 0x00C0B0A0 gives R = 0xA0, G = 0xB0, B = 0xC0.
TRgb RgbOf(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(RGB(r, g, b));
}

// A pen of colour clNone draws nothing.
void SetPenColor(TCanvas* canvas, TColor color)
{
    // The pen is shared by all drawing on the canvas, so a real colour must also set the style
    // back to solid. Otherwise a psClear left by an earlier clNone would hide the next outline.
    TPen* pen = canvas->GetPen();
    if (color == clNone) {
        pen->SetStyle(psClear);
        return;
    }
    pen->SetStyle(psSolid);
    pen->SetColor(color);
}

// steps bands from fromColor to toColor, top to bottom (vertical) or left to right, then the whole
// rectangle outlined in border unless it is clNone.
void DrawBandGradient(TCanvas* canvas, TColor fromColor, TColor toColor, bool vertical, const TRect& rect, int steps,
                      TColor border)
{
    // Guards the divisions by steps below; zero or a negative count becomes one band in fromColor.
    if (steps <= 0)
        steps = 1;
    const TRgb from = RgbOf(fromColor);
    const TRgb to = RgbOf(toColor);
    const int length = vertical ? rect.Height() : rect.Width();
    for (int i = 0; i < steps; ++i) {
        // Band i lies i/steps of the way, so toColor itself is approached but not reached. With
        // red going from 218 to 136 in 16 steps, band 8 gets 218 - 41 = 177 and the last one 218 -
        // 77 = 141.
        const TColor color =
            Rgb(from.R + static_cast<int>(Round(i * static_cast<double>(to.R - from.R) / steps)),
                from.G + static_cast<int>(Round(i * static_cast<double>(to.G - from.G) / steps)),
                from.B + static_cast<int>(Round(i * static_cast<double>(to.B - from.B) / steps)));
        // The pen takes the band's colour too, otherwise each band would carry an outline of
        // whatever colour the pen had before.
        SetPenColor(canvas, color);
        canvas->GetBrush()->SetColor(color);
        const int start = static_cast<int>(Round(static_cast<double>(i) * length / steps));
        // The extra pixel makes neighbouring bands overlap, so rounding leaves no gaps. For a
        // height of 22 and 16 steps the bands start at 0, 1, 3 and so on, and each is Round(1.375)
        // + 1 = 2 pixels high.
        const int band = static_cast<int>(Round(static_cast<double>(length) / steps)) + 1;
        if (vertical)
            canvas->Rectangle(rect.Left, rect.Top + start, rect.Right, rect.Top + start + band);
        else
            canvas->Rectangle(rect.Left + start, rect.Top, rect.Left + start + band, rect.Bottom);
    }
    // Drawn last because the bands would paint over it, and with a clear brush so that the
    // rectangle does not fill over the bands.
    if (border != clNone) {
        SetPenColor(canvas, border);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->Rectangle(rect);
    }
}

// bsDown is the button held by the mouse or a checked check button, bsExclusive a group button
// that stays down. Both count as pressed for the frame, the glyph and the caption.
bool IsPressed(TButtonState state)
{
    return state == bsDown || state == bsExclusive;
}

// A copy of bitmap drawn with its bottom-left pixel's colour left out.
void DrawTransparent(TCanvas* canvas, const TPoint& position, TBitmap* bitmap)
{
    // The transparency settings go on a copy. Changing them on FGlyph itself could run its
    // OnChange, which invalidates the button in the middle of a paint.
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetTransparentMode(tmAuto);
    copy.SetTransparent(true);
    canvas->Draw(position.X, position.Y, &copy);
}

}  // namespace

// ---- TRudIvizButtonActionLink ---------------------------------------------------------------------

TRudIvizButtonActionLink::TRudIvizButtonActionLink(TRudIvizButton* client)
    : TControlActionLink(client), FClient(client)
{
}

// Refreshes the typed pointer whenever the base class takes a client, so that FClient and FControl
// name the same button. The cast relies on this link being made for a TRudIvizButton, as
// CreateActionLink does.
void TRudIvizButtonActionLink::AssignClient()
{
    TControlActionLink::AssignClient();
    FClient = static_cast<TRudIvizButton*>(FControl);
}

// A property counts as linked while button and action hold equal values. A caption set by hand to
// something else therefore cuts the link, and SetCaption below then leaves the button's own text
// alone.
bool TRudIvizButtonActionLink::IsCaptionLinked() const
{
    return TControlActionLink::IsCaptionLinked() && FClient->GetCaption() == Action()->GetCaption();
}

// Down follows the action only in a group that may have all buttons up. Without AllowAllUp,
// SetDown refuses to release a button that is down, so the action's Checked could not be carried
// over.
bool TRudIvizButtonActionLink::IsCheckedLinked() const
{
    return Action() && FClient->GetGroupIndex() != 0 && FClient->GetAllowAllUp()
           && FClient->GetDown() == Action()->GetChecked();
}

bool TRudIvizButtonActionLink::IsGroupIndexLinked() const
{
    return FClient && Action() && FClient->GetGroupIndex() == Action()->GetGroupIndex();
}

void TRudIvizButtonActionLink::SetCaption(const AnsiString& value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(value);
}

void TRudIvizButtonActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        FClient->SetDown(value);
}

void TRudIvizButtonActionLink::SetGroupIndex(int value)
{
    if (IsGroupIndexLinked())
        FClient->SetGroupIndex(value);
}

// ---- TRudIvizButton -------------------------------------------------------------------------------

TRudIvizButton::TRudIvizButton(TComponent* owner)
    : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>()), FGlyphHot(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()), FGlyphDisabled(std::make_unique<TBitmap>()),
      FShadow(std::make_unique<TBitmap>())
{
    // Edits made directly on the bitmap returned by GetGlyph repaint the button through this
    // handler, which the destructor must take off again.
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(GetLeft(), GetTop(), 23, 22);
    // Mouse capture keeps MouseMove and MouseUp coming after the pointer has left the button
    // during a press. The FDragging logic depends on that to show the button as released outside
    // and to end the press there.
    FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
    SetColor(clBtnFace);
    FColorHot = Rgb(199, 199, 202);
    FColorDown = Rgb(210, 211, 216);
    SetParentFont(true);
    SetFlat(true);
}

TRudIvizButton::~TRudIvizButton()
{
    // The handler captures this. It is removed before the members are destroyed, so that a change
    // notice during teardown cannot call Invalidate on a dying control.
    FGlyph->OnChange = nullptr;
}

bool TRudIvizButton::Designing() const
{
    return ComponentState().Contains(csDesigning);
}

// The flag is a property of the whole group: UpdateExclusive broadcasts, and the siblings with the
// same group index copy the value in CMButtonPressed.
void TRudIvizButton::SetAllowAllUp(bool value)
{
    if (value == FAllowAllUp)
        return;
    FAllowAllUp = value;
    UpdateExclusive();
}

// Joining a group while down makes the broadcast release the sibling that was down there, and the
// siblings take over this button's AllowAllUp.
void TRudIvizButton::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    UpdateExclusive();
}

void TRudIvizButton::SetAutoThemeAdapt(bool value)
{
    FAutoThemeAdapt = value;
    if (value)
        ThemeAdapt();
}

void TRudIvizButton::SetBorderColor(TColor value)
{
    FBorderColor = value;
    Invalidate();
}

void TRudIvizButton::SetColorTo(TColor value)
{
    FColorTo = value;
    Invalidate();
}

void TRudIvizButton::SetColorChecked(TColor value)
{
    FColorChecked = value;
    Invalidate();
}

void TRudIvizButton::SetColorCheckedTo(TColor value)
{
    FColorCheckedTo = value;
    Invalidate();
}

void TRudIvizButton::SetStyle(TRudIvizButtonStyle value)
{
    FStyle = value;
    Invalidate();
}

void TRudIvizButton::SetRounded(bool value)
{
    FRounded = value;
    Invalidate();
}

void TRudIvizButton::SetDropDownButton(bool value)
{
    FDropDownButton = value;
    Invalidate();
}

void TRudIvizButton::SetDropDownMenu(TPopupMenu* value)
{
    // FreeNotification makes the menu report its own destruction, and Notification then clears the
    // pointer. Without it MouseDown could pop up a freed menu.
    FDropDownMenu = value;
    if (value)
        value->FreeNotification(this);
}

void TRudIvizButton::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TRudIvizButton::SetLayout(TButtonLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TRudIvizButton::SetSpacing(int value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    Invalidate();
}

void TRudIvizButton::SetShowCaption(bool value)
{
    if (value == FShowCaption)
        return;
    FShowCaption = value;
    Invalidate();
}

void TRudIvizButton::SetMargin(int value)
{
    // -1 is a valid value: Paint reads it as "centre the glyph and caption".
    if (value == FMargin || value < -1)
        return;
    FMargin = value;
    Invalidate();
}

void TRudIvizButton::SetGlyph(TBitmap* value)
{
    FGlyph->Assign(value);
    // Made only while there is no disabled glyph, so an assigned one is kept.
    if (FGlyphDisabled->GetEmpty() && !FGlyph->GetEmpty()) {
        // The grey copy: levels 96 to 223 from the mean of red, green and blue.
        const int width = FGlyph->GetWidth();
        const int height = FGlyph->GetHeight();
        FGlyphDisabled->SetPixelFormat(pf24bit);
        FGlyphDisabled->SetSize(width, height);
        TCanvas* source = FGlyph->GetCanvas();
        TCanvas* target = FGlyphDisabled->GetCanvas();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const TRgb c = RgbOf(source->GetPixels(x, y));
                // Halving the mean and adding 96 squeezes the contrast into the middle greys. The
                // colour (200, 100, 0) has the mean 100 and becomes 50 + 96 = 146.
                const int grey = (c.R + c.G + c.B) / 3 / 2 + 96;
                target->SetPixels(x, y, Rgb(grey, grey, grey));
            }
    }
    Invalidate();
}

void TRudIvizButton::SetShaded(bool value)
{
    FShaded = value;
    // While the form is being loaded the glyph may not have been read yet, so the shadow is left
    // to Loaded.
    if (value && !ComponentState().Contains(csLoading))
        GenerateShade();
}

void TRudIvizButton::GenerateShade()
{
    // An empty glyph has no bottom-left pixel to take the transparent colour from; the shadow is
    // left as it was.
    if (FGlyph->GetEmpty())
        return;
    // A grey silhouette of the glyph on the glyph's transparent colour (its bottom-left pixel).
    const int width = FGlyph->GetWidth();
    const int height = FGlyph->GetHeight();
    TCanvas* glyph = FGlyph->GetCanvas();
    const TColor transparent = glyph->GetPixels(0, height - 1);
    FShadow->SetPixelFormat(pf24bit);
    FShadow->SetSize(width, height);
    TCanvas* shadow = FShadow->GetCanvas();
    // Keeping the glyph's own transparent colour as the background matters: DrawTransparent takes
    // the colour to leave out from the bottom-left pixel, and here that is the same pixel as in
    // the glyph.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shadow->SetPixels(x, y, glyph->GetPixels(x, y) == transparent ? transparent : clGray);
}

void TRudIvizButton::SetDown(bool value)
{
    // A plain push button outside a group cannot stay down, so a request for true is turned into
    // false.
    if (FGroupIndex == 0 && FStyle == tasButton)
        value = false;
    // A check button takes part in no exclusion here: Down is stored as given, and Paint derives
    // the pressed state from it.
    if (FStyle == tasCheck) {
        FDown = value;
        Invalidate();
        return;
    }
    // In a group without AllowAllUp a button that is down stays down when set or clicked; it is
    // released by a sibling going down, through CMButtonPressed.
    if (value == FDown || (FDown && !FAllowAllUp))
        return;
    // FDown must be set before UpdateExclusive, because the siblings read it from the sender to
    // decide whether they have to go up.
    FDown = value;
    if (value) {
        if (FState == bsUp)
            Invalidate();
        FState = bsExclusive;
        UpdateExclusive();
    } else {
        FState = bsUp;
        Invalidate();
    }
}

// Siblings are found through the parent, so a group consists of the buttons with the same index on
// one parent. Without a parent or with index 0 there is nobody to tell.
void TRudIvizButton::UpdateExclusive()
{
    TWinControl* parent = GetParent();
    if (FGroupIndex == 0 || !parent)
        return;
    // Carries the group index in WParam and the sender in LParam, the layout CMButtonPressed
    // unpacks.
    TMessage message{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    parent->Broadcast(message);
}

void TRudIvizButton::CMButtonPressed(TMessage& message)
{
    if (static_cast<int>(message.WParam) != FGroupIndex)
        return;
    auto* sender = dynamic_cast<TRudIvizButton*>(reinterpret_cast<TObject*>(message.LParam));
    // The broadcast also reaches the sender, which must not release itself; a sender of another
    // class is ignored.
    if (!sender || sender == this)
        return;
    if (sender->FDown && FDown) {
        // The fields are written directly instead of through SetDown, which would refuse the
        // release when AllowAllUp is off. The attached action is unchecked as well, so that it
        // does not disagree with the button.
        FDown = false;
        FState = bsUp;
        if (auto* action = dynamic_cast<TCustomAction*>(GetAction()))
            action->SetChecked(false);
        Invalidate();
    }
    // Copied even when nothing was released. Going through SetAllowAllUp would start another
    // broadcast from every sibling.
    FAllowAllUp = sender->FAllowAllUp;
}

// The button has no window and cannot take focus, so its accelerator arrives as this message. A
// result of 1 reports the key as handled; otherwise the message goes on to the base class.
void TRudIvizButton::CMDialogChar(TMessage& message)
{
    TWinControl* parent = GetParent();
    if (IsAccel(static_cast<Word>(message.WParam), GetCaption()) && GetEnabled() && GetVisible() && parent
        && parent->IsShowing()) {
        Click();
        message.Result = 1;
        return;
    }
    TGraphicControl::Dispatch(message);
}

void TRudIvizButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_BUTTONPRESSED: CMButtonPressed(message); return;
    case CM_DIALOGCHAR: CMDialogChar(message); return;
    default: TGraphicControl::Dispatch(message);
    }
}

void TRudIvizButton::WndProc(TMessage& message)
{
    // The look is changed before the base class sees the message. With AutoThemeAdapt off, the
    // colours set by hand survive a theme change.
    if ((message.Msg == WM_THEMECHANGED || message.Msg == CM_SYSFONTCHANGED) && FAutoThemeAdapt)
        ThemeAdapt();
    TGraphicControl::WndProc(message);
}

void TRudIvizButton::ThemeAdapt()
{
    switch (XPColorScheme()) {
    case 1: SetLook(2); break;
    case 2: SetLook(3); break;
    case 3: SetLook(4); break;
    default: SetLook(1); break;
    }
}

void TRudIvizButton::SetLook(int look)
{
    // One row of the table below. A clNone in a "To" colour means a plain fill instead of a
    // gradient.
    struct TLook {
        TColor Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked, ColorCheckedTo;
        TColor BorderDownColor, BorderHotColor;
        bool Borders;   // false: the border colours stay as they are
    };
    const TColor warmHot = Rgb(255, 244, 204), warmHotTo = Rgb(255, 208, 145);
    const TColor warmDown = Rgb(254, 145, 78), warmDownTo = Rgb(255, 211, 142);
    const TColor warmChecked = Rgb(255, 211, 142), warmCheckedTo = Rgb(255, 173, 85);
    // The row number is the look number and the values follow the field order of TLook, so both
    // must be kept in step, as must the bound 6 checked below. Rows 2 to 4 share their hot, down
    // and checked colours and differ in the resting gradient.
    const TLook looks[] = {
        {Rgb(241, 241, 237), Rgb(235, 235, 223), Rgb(252, 252, 250), Rgb(237, 236, 229), Rgb(231, 230, 224),
         Rgb(225, 224, 216), Rgb(255, 255, 255), clNone, Rgb(122, 152, 175), Rgb(206, 206, 195), true},
        {clBtnFace, clNone, Rgb(193, 210, 238), clNone, Rgb(152, 181, 226), clNone, Rgb(225, 230, 232), clNone,
         Rgb(49, 106, 197), Rgb(49, 106, 197), true},
        {Rgb(218, 234, 253), Rgb(136, 174, 228), warmHot, warmHotTo, warmDown, warmDownTo, warmChecked,
         warmCheckedTo, clNone, clNone, false},
        {Rgb(234, 240, 207), Rgb(177, 192, 140), warmHot, warmHotTo, warmDown, warmDownTo, warmChecked,
         warmCheckedTo, clNone, clNone, false},
        {Rgb(225, 226, 236), Rgb(152, 150, 179), warmHot, warmHotTo, warmDown, warmDownTo, warmChecked,
         warmCheckedTo, clNone, clNone, false},
        {clBtnFace, clNone, clBtnFace, clNone, Rgb(210, 211, 216), clNone, Rgb(199, 199, 202), clNone, clNone,
         clNone, true},
        {Rgb(255, 255, 202), Rgb(255, 255, 166), Rgb(253, 240, 168), Rgb(252, 233, 124), Rgb(251, 224, 77),
         Rgb(252, 233, 122), Rgb(242, 230, 181), Rgb(237, 221, 156), clGray, clGray, true},
    };
    if (look < 0 || look > 6)
        return;
    const TLook& l = looks[look];
    SetColor(l.Color);
    FColorTo = l.ColorTo;
    FColorHot = l.ColorHot;
    FColorHotTo = l.ColorHotTo;
    FColorDown = l.ColorDown;
    FColorDownTo = l.ColorDownTo;
    FColorChecked = l.ColorChecked;
    FColorCheckedTo = l.ColorCheckedTo;
    // Looks 2 to 4 leave the border colours from before, so the result of switching to them
    // depends on the look or the colours set earlier. Row 5 sets both to clNone and so removes
    // them.
    if (l.Borders) {
        FBorderDownColor = l.BorderDownColor;
        FBorderHotColor = l.BorderHotColor;
    }
    // A look also resets the resting border, the rounding (kept for look 0 only) and Flat. The
    // fields are written directly, with one Invalidate at the end.
    FBorderColor = clNone;
    FRounded = look == 0;
    FFlat = true;
    Invalidate();
}

std::unique_ptr<TControlActionLink> TRudIvizButton::CreateActionLink()
{
    return std::make_unique<TRudIvizButtonActionLink>(this);
}

void TRudIvizButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The base class runs first; then the pointer taken in SetDropDownMenu is dropped, because the
    // menu is on its way out.
    if (component == FDropDownMenu)
        FDropDownMenu = nullptr;
}

void TRudIvizButton::Loaded()
{
    TGraphicControl::Loaded();
    // SetShaded skipped the shadow during loading; by now the glyph has been read. ThemeAdapt
    // comes after the stored colours and therefore replaces them.
    if (FShaded)
        GenerateShade();
    if (FAutoThemeAdapt)
        ThemeAdapt();
}

// ---- Painting -------------------------------------------------------------------------------------

void TRudIvizButton::Paint()
{
    // Brings FState in line with Enabled and Down, draws the face, then lays out the glyph and
    // caption in what is left of r. Each stage shrinks or grows r for the next one, so their order
    // matters.
    TCanvas* canvas = GetCanvas();
    // Disabling also ends a press in progress. On enabling, the state is rebuilt from FDown, since
    // bsDisabled had replaced it.
    if (!GetEnabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = (FDown && FGroupIndex != 0) ? bsExclusive : bsUp;
    }
    if (FStyle == tasCheck && FDown)
        FState = bsDown;
    // Must come before the caption is measured below, otherwise the layout would use the size of
    // another font.
    canvas->SetFont(GetFont());
    TRect r(0, 0, GetWidth(), GetHeight());
    const bool pressed = IsPressed(FState);

    if (!FFlat) {
        TWinControl* parent = GetParent();
        if (IsXPOrLater() && FAutoXPStyle && ThemesActive() && OpenThemeData && DrawThemeBackground
            && CloseThemeData && parent) {
            const HTHEME theme = OpenThemeData(parent->GetHandle(), u"button");
            DrawThemeBackground(theme, canvas->GetHandle(), 1, pressed ? 3 : (FHot ? 2 : 1), &r, nullptr);
            CloseThemeData(theme);
        } else {
            // DFCS_ADJUSTRECT makes the call shrink r to the area inside the frame, so that glyph
            // and caption are laid out clear of the edges.
            DrawFrameControl(canvas->GetHandle(), &r, DFC_BUTTON,
                             DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
        }
    } else {
        // Leaves a one-pixel rim around the face. For a rounded button the rim takes the rounded
        // outline, which is drawn after r has been grown again.
        if (FBorderDownColor == clNone || FRounded)
            InflateRect(&r, -1, -1);
        canvas->GetPen()->SetWidth(1);
        if (FHot && GetEnabled() && !Designing()) {
            TColor brush, end, pen;
            if (FState == bsDown) {
                brush = FColorDown;
                end = FColorDownTo;
                pen = FBorderDownColor;
            } else {
                brush = FColorHot;
                end = FColorHotTo;
                pen = FBorderHotColor;
            }
            if (FStyle == tasCheck && FDown && FState != bsDown) {
                brush = FColorChecked;
                end = FColorCheckedTo;
                pen = FBorderDownColor;
            }
            // The square outline is dropped for a rounded button, whose border is the RoundRect
            // drawn below.
            if (FRounded)
                pen = clNone;
            if (end == clNone) {
                // With no border colour the outline takes the fill colour. A clear pen would make
                // the rectangle one pixel smaller on the right and at the bottom.
                if (pen == clNone)
                    pen = brush;
                SetPenColor(canvas, pen);
                canvas->GetBrush()->SetColor(brush);
                canvas->Rectangle(r);
            } else {
                DrawBandGradient(canvas, brush, end, true, r, 16, pen);
            }
            const TColor edge = FState == bsDown ? FBorderDownColor : FBorderHotColor;
            if (FRounded) {
                InflateRect(&r, 1, 1);
                SetPenColor(canvas, edge);
                canvas->GetBrush()->SetStyle(bsClear);
                canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 8, 8);
            }
            // The line marks the drop-down part, 12 pixels wide. The same 12 is used for the
            // arrow's space below and for the hit test in MouseDown, so the three must change
            // together.
            if (FDropDownButton) {
                SetPenColor(canvas, edge);
                canvas->MoveTo(r.Right - 12, r.Top);
                canvas->LineTo(r.Right - 12, r.Bottom);
            }
        } else if (FStyle == tasCheck && FDown) {
            SetPenColor(canvas, FBorderDownColor);
            canvas->GetBrush()->SetColor(FColorChecked);
            if (FColorCheckedTo == clNone) {
                if (FBorderDownColor == clNone)
                    SetPenColor(canvas, FColorChecked);
                canvas->Rectangle(r);
            } else {
                DrawBandGradient(canvas, FColorChecked, FColorCheckedTo, true, r, 16, FBorderDownColor);
            }
        } else {
            canvas->GetBrush()->SetColor(GetColor());
            if (FColorTo == clNone) {
                canvas->FillRect(r);
            } else {
                const TColor border = FDown ? FBorderDownColor : (FRounded ? clNone : FBorderColor);
                DrawBandGradient(canvas, GetColor(), FColorTo, true, r, 16, border);
            }
            if (FBorderColor != clNone) {
                SetPenColor(canvas, FBorderColor);
                canvas->GetPen()->SetWidth(1);
                if (FRounded) {
                    InflateRect(&r, 1, 1);
                    canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 8, 8);
                } else {
                    canvas->GetBrush()->SetStyle(bsClear);
                    canvas->Rectangle(r);
                }
            }
        }
        // Keeps glyph and caption one pixel off the flat face, whichever branch has drawn it.
        InflateRect(&r, -1, -1);
    }

    TPoint offset{0, 0};
    if (pressed) {
        // A group button that is down gets the checked face over the one drawn above, except when
        // flat and hot, where the hot face stays visible. Growing r undoes the shrink of the flat
        // branch, and the larger r also holds for the layout.
        if (FState == bsExclusive && !(FFlat && FHot)) {
            InflateRect(&r, 1, 1);
            if (FColorCheckedTo == clNone) {
                canvas->GetBrush()->SetColor(FColorChecked);
                canvas->FillRect(r);
            } else {
                DrawBandGradient(canvas, FColorChecked, FColorCheckedTo, true, r, 16,
                                 FDown ? FBorderDownColor : FBorderColor);
            }
        }
        // A button with a frame shifts its content down and right while pressed; a flat one shows
        // the press by colour alone.
        if (!FFlat && !Designing())
            offset = {1, 1};
    } else if (FFlat && FHot && GetEnabled() && FShaded && FState != bsDown && !Designing()) {
        // Lifts the content of a hot flat button by one pixel, while the shadow is drawn two
        // pixels from the glyph. DrawButtonText takes the lift back for the caption, so only the
        // glyph appears to rise.
        offset = {-1, -1};
    }

    if (FDropDownButton) {
        const TColor fontColor = GetFont()->GetColor();
        canvas->GetBrush()->SetColor(fontColor);
        SetPenColor(canvas, fontColor);
        // The arrow is a small triangle pointing down. With r.Right at 100 it spans x from 92 to
        // 96 with its tip at 94, and the layout below then ends at 88.
        const int middle = r.Top + (r.Bottom - r.Top) / 2;
        canvas->Polygon({TPoint{r.Right - 8, middle - 1}, TPoint{r.Right - 4, middle - 1}, TPoint{r.Right - 6, middle + 1}});
        r.Right -= 12;
    }

    // Layout of glyph and caption inside r (the client area C), moved by offset.
    const TButtonState drawState = (FDown && FGroupIndex != 0) ? bsDown : FState;
    const AnsiString caption = GetCaption();
    const TPoint glyphSize = FGlyph->GetEmpty() ? TPoint{0, 0} : TPoint{FGlyph->GetWidth(), FGlyph->GetHeight()};
    TPoint textSize{0, 0};
    if (!caption.empty()) {
        TRect measure(0, 0, r.Width(), 0);
        // DT_CALCRECT only measures: it writes the text's size into the rectangle and draws
        // nothing.
        DrawText(canvas->GetHandle(), caption, -1, &measure, DT_CALCRECT);
        textSize = {measure.Right - measure.Left, measure.Bottom - measure.Top};
    }
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    TPoint glyphPos{0, 0}, textPos{0, 0};
    if (horizontal) {
        // Centres across the layout direction, with an odd pixel rounded towards the far side: a
        // height of 20 and a glyph of 15 give (20 - 15 + 1) / 2 = 3.
        glyphPos.Y = (r.Height() - glyphSize.Y + 1) / 2;
        textPos.Y = (r.Height() - textSize.Y + 1) / 2;
    } else {
        glyphPos.X = (r.Width() - glyphSize.X + 1) / 2;
        textPos.X = (r.Width() - textSize.X + 1) / 2;
    }
    // Margin and Spacing come from the caller at any value: the sums are taken in 64 bits and the places
    // held to the int range, so a huge margin puts the glyph far outside instead of wrapping round.
    Int64 spacing = FSpacing;
    Int64 margin = FMargin;
    // With only a glyph or only a caption there is no gap to keep. This also replaces a spacing of
    // -1, so the formulas below then just centre the one part.
    if (textSize.X == 0 || glyphSize.X == 0)
        spacing = 0;
    const Int64 space = horizontal ? r.Width() : r.Height();
    const Int64 glyphLength = horizontal ? glyphSize.X : glyphSize.Y;
    const Int64 textLength = horizontal ? textSize.X : textSize.Y;
    // -1 means "work it out". For a space of 80, a glyph of 16 and a text of 40: spacing 4 gives
    // the margin 21 / 2 = 10, and both at -1 give three gaps of 24 / 3 = 8. A margin of 6 with
    // spacing -1 gives (80 - 6 - 56) / 2 = 9, so the text is centred in the rest.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (space - glyphLength - textLength) / 3;
            spacing = margin;
        } else {
            margin = (space - glyphLength - spacing - textLength + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (space - margin - glyphLength - textLength) / 2;
    }
    Int64 glyphX = glyphPos.X, glyphY = glyphPos.Y, textX = textPos.X, textY = textPos.Y;
    // Only the coordinate along the layout direction is replaced; the other keeps its centred
    // value. With the space of 80, margin 10 and spacing 4, blGlyphLeft puts the glyph at 10 and
    // the text at 30, blGlyphRight the glyph at 54 and the text at 10.
    switch (FLayout) {
    case blGlyphLeft:
        glyphX = margin;
        textX = glyphX + glyphSize.X + spacing;
        break;
    case blGlyphRight:
        glyphX = space - margin - glyphSize.X;
        textX = glyphX - spacing - textSize.X;
        break;
    case blGlyphTop:
        glyphY = margin;
        textY = glyphY + glyphSize.Y + spacing;
        break;
    case blGlyphBottom:
        glyphY = space - margin - glyphSize.Y;
        textY = glyphY - spacing - textSize.Y;
        break;
    }
    // Up to here the places are relative to r; adding its corner and the offset turns them into
    // control coordinates.
    glyphPos = {ClampToInt(glyphX + r.Left + offset.X), ClampToInt(glyphY + r.Top + offset.Y)};
    textPos = {ClampToInt(textX + r.Left + offset.X), ClampToInt(textY + r.Top + offset.Y)};
    // Without a caption the glyph is drawn from the control's top-left corner, regardless of
    // margin, layout and offset.
    if (caption.empty())
        glyphPos = {0, 0};
    DrawButtonGlyph(canvas, glyphPos, drawState);
    DrawButtonText(canvas, Bounds(textPos.X, textPos.Y, textSize.X, textSize.Y), drawState);
}

void TRudIvizButton::DrawButtonGlyph(TCanvas* canvas, const TPoint& position, TButtonState state)
{
    const bool pressed = IsPressed(state);
    TBitmap* picture = FGlyph.get();
    // The hot and down glyphs are optional, and the normal glyph stands in for an empty one.
    // Pressed wins over hot.
    if (FHot && pressed)
        picture = FGlyphDown->GetEmpty() ? FGlyph.get() : FGlyphDown.get();
    else if (FHot)
        picture = (FGlyphHot->GetEmpty() || Designing()) ? FGlyph.get() : FGlyphHot.get();
    else if (pressed && !FGlyphDown->GetEmpty())
        picture = FGlyphDown.get();
    // Tested last so that it overrides the choice above: a disabled button may still have FHot
    // set.
    if (!GetEnabled())
        picture = FGlyphDisabled->GetEmpty() ? FGlyph.get() : FGlyphDisabled.get();
    if (picture->GetEmpty())
        return;
    // The shadow is drawn before the picture so that the glyph lies on top of it. The 64-bit sum
    // keeps a position already clamped to the int limit from overflowing.
    if (FHot && FShaded && GetEnabled() && state != bsDown && !FShadow->GetEmpty()) {
        const TPoint shadowAt =
            GetCaption().empty() ? position : TPoint{ClampToInt(Int64{position.X} + 2), ClampToInt(Int64{position.Y} + 2)};
        DrawTransparent(canvas, shadowAt, FShadow.get());
    }
    DrawTransparent(canvas, position, picture);
}

void TRudIvizButton::DrawButtonText(TCanvas* canvas, TRect textRect, TButtonState state)
{
    // Undoes the lift of (-1, -1) that Paint gives to the content of a hot flat button, so the
    // caption stays still while the glyph rises.
    if (!IsPressed(state) && state != bsDown && FHot && FShaded && GetEnabled() && FFlat && !Designing())
        OffsetRect(&textRect, 1, 1);
    if (!FShowCaption)
        return;
    const AnsiString caption = GetCaption();
    const UINT flags = DT_CENTER | DT_VCENTER;
    canvas->GetBrush()->SetStyle(bsClear);
    const HDC dc = canvas->GetHandle();
    if (state == bsDisabled) {
        // The disabled caption is drawn twice, first one pixel down and right and then in its own
        // place, so the second pass lies on top.
        OffsetRect(&textRect, 1, 1);
        canvas->GetFont()->SetColor(clBtnHighlight);
        DrawText(dc, caption, -1, &textRect, flags);
        OffsetRect(&textRect, -1, -1);
        canvas->GetFont()->SetColor(clBtnShadow);
        DrawText(dc, caption, -1, &textRect, flags);
    } else {
        DrawText(dc, caption, -1, &textRect, flags);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------

void TRudIvizButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    // A press on the drop-down part is complete here. The return comes before FDragging is set, so
    // the matching MouseUp does nothing and no Click follows. For a width of 100 the part starts
    // at x = 89.
    if (FDropDownButton && x > GetClientWidth() - 12) {
        FState = bsUp;
        FHot = false;
        Invalidate();
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu && GetParent()) {
            // The button has no window, so its lower left corner is given in the parent's
            // coordinates and converted there; the menu opens right below the button.
            const TPoint at = GetParent()->ClientToScreen(TPoint{GetLeft(), GetTop() + GetHeight()});
            FDropDownMenu->Popup(at.X, at.Y);
        }
        return;
    }
    // A group button that is already down keeps bsExclusive while it is pressed again.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    if (FStyle == tasCheck) {
        FState = bsDown;
        // Repaint draws at once, where Invalidate would wait for the next paint message.
        Repaint();
    }
    // Marks a press in progress: MouseMove then follows the pointer, CMMouseLeave keeps the hot
    // look, and MouseUp knows that the press began here.
    FDragging = true;
}

void TRudIvizButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (FDragging) {
        // The state for a pointer outside: a button that is down stays down, any other springs up
        // until the pointer comes back.
        TButtonState state = FDown ? bsExclusive : bsUp;
        if (x >= 0 && x < GetClientWidth() && y >= 0 && y <= GetClientHeight())
            state = FDown ? bsExclusive : bsDown;
        if (FStyle == tasCheck && FDown)
            state = bsDown;
        // Repaints only when the pointer crosses the edge, not for each mouse move.
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FHot) {
        UpdateTracking();
    }
}

void TRudIvizButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FDragging)
        return;
    // Cleared first, because CMMouseLeave, reached through UpdateTracking at the end, ignores the
    // pointer's leaving while it is set.
    FDragging = false;
    const bool inside = x >= 0 && x < GetClientWidth() && y >= 0 && y <= GetClientHeight();
    if (FGroupIndex == 0) {
        FState = bsUp;
        FHot = false;
        // A check button toggles only for a click released on it.
        if (FStyle == tasCheck && inside) {
            SetDown(!FDown);
            // SetDown does not touch FState for a check button. It is reset here, and Paint makes
            // it bsDown again if the button is now checked.
            FState = bsUp;
        }
        if (inside)
            Invalidate();
    } else if (inside) {
        // SetDown may refuse to release the button when AllowAllUp is off. When the button goes
        // down from bsDown, SetDown does not repaint, so that is done here.
        SetDown(!FDown);
        if (FDown)
            Invalidate();
    } else {
        // Released outside: Down is unchanged, and a button that was down returns to its latched
        // look.
        if (FDown)
            FState = bsExclusive;
        Invalidate();
    }
    // Comes after SetDown, so that a click handler reads the new value of Down.
    if (inside)
        Click();
    UpdateTracking();
}

void TRudIvizButton::WMLButtonDblClk(TWMMouse& message)
{
    TGraphicControl::WMLButtonDblClk(message);
    // DblClick is raised only while the button is down.
    if (FDown)
        DblClick();
}

void TRudIvizButton::UpdateTracking()
{
    if (!FFlat || !GetEnabled())
        return;
    TPoint cursor;
    GetCursorPos(&cursor);
    // FHot is set to the opposite of the truth on purpose. CMMouseEnter acts only when it is false
    // and CMMouseLeave only when it is true, so the message sent next passes that test, puts FHot
    // right and repaints.
    FHot = FindDragTarget(cursor, true) != this;
    Perform(FHot ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
}

void TRudIvizButton::CMMouseEnter(TMessage& message)
{
    TGraphicControl::CMMouseEnter(message);
    // With GetCapture at 0 no window is holding the mouse, so buttons do not light up while the
    // pointer is dragged across them from elsewhere.
    if (FFlat && !FHot && GetEnabled() && GetDragMode() != dmAutomatic && GetCapture() == 0) {
        FHot = true;
        Invalidate();
    }
}

void TRudIvizButton::CMMouseLeave(TMessage& message)
{
    TGraphicControl::CMMouseLeave(message);
    // During a press the button stays hot even with the pointer outside; MouseUp settles it
    // through UpdateTracking.
    if (FFlat && FHot && GetEnabled() && !FDragging) {
        FHot = false;
        Invalidate();
    }
}

void TRudIvizButton::CMEnabledChanged(TMessage& message)
{
    TGraphicControl::CMEnabledChanged(message);
    // Has an effect only on enabling, where it picks up a pointer already resting on the button.
    // Paint brings FState in line with the new Enabled value.
    UpdateTracking();
    Invalidate();
}

void TRudIvizButton::CMFontChanged(TMessage& message)
{
    TGraphicControl::CMFontChanged(message);
    // Paint measures the caption anew each time, so a repaint is enough for a new font or text; no
    // layout is stored.
    Invalidate();
}

void TRudIvizButton::CMTextChanged(TMessage& message)
{
    TGraphicControl::CMTextChanged(message);
    Invalidate();
}

void TRudIvizButton::CMSysColorChange(TMessage& message)
{
    TGraphicControl::CMSysColorChange(message);
    // Colours such as clBtnFace are turned into real ones while painting, so a repaint picks up
    // the new system colours.
    Invalidate();
}
