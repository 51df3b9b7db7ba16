// The liquid-crystal text indicator (see Zurodoliquidindicator.h).
//
// The framework sends WM_SIZE whenever the bounds change, window or not, so the size handler also runs
// for a control made in code before it has a parent; its repaint request is posted to the control itself
// (dropped when the control is gone before it arrives), not to a window that may not exist yet.

#include "controls/instruments/Zurodoliquidindicator.h"

#include "controls/instruments/MvStreaming.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles are kept in tenths of a degree, so the code turns them into radians with angle * Pi /
// 1800: 900 becomes Pi / 2.
constexpr double Pi = 3.14159265358979323846;
// A refit to an absurd indicator size stops here: the face bitmap has the window's size.
constexpr int MaxWindowSize = 4096;

struct TScheme {
    TColor Back, Bevel, NumberBack, NumberFore, NumberFore1;
};

// SETColorScheme uses the enum value as the row index, so the rows must stay in the order of
// TIAColorScheme. A new scheme needs its row at the same position here, its name in
// ColorSchemeNames, and the csTIAN limit in SETColorScheme moved to the new last value.
const TScheme Schemes[] = {
    {0xDDDDDD, 0xDDDDDD, 0xD3D3D3, 0x363636, 0x0000FF},   // csSilver
    {0x000000, 0xDDDDDD, 0x363636, 0xDDDDDD, 0x0000FF},   // csInvSilver
    {0xFFFFFF, 0xDDDDDD, 0xFFFFFF, 0x000000, 0x0000FF},   // csWhite
    {0x000000, 0x808080, 0x000000, 0xFFFFFF, 0x0080FF},   // csBlack
    {0x000080, 0x000080, 0x400080, 0x48BFFF, 0x80FFFF},   // csPlasma
    {0x48BFFF, 0x48BFFF, 0x57A3F7, 0x000080, 0x2747FC},   // csInvPlasma
    {0xA00000, 0xA00000, 0x804000, 0xDAF376, 0x00FFFF},   // csTIAN
};

}  // namespace

TZUrodoLiquidIndicator::TZUrodoLiquidIndicator(TComponent* owner)
    : TCustomControl(owner),
      FBackMaterial(std::make_unique<TBitmap>()),
      FForeMaterial(std::make_unique<TBitmap>()),
      FDarkMaterial(std::make_unique<TBitmap>()),
      FLightMaterial(std::make_unique<TBitmap>()),
      FShadowMaterial(std::make_unique<TBitmap>()),
      FFaceBitmap(std::make_unique<TBitmap>())
{
    // The face covers the whole control in tmNone, so it starts out opaque. SETTransparentMode
    // drops this flag for the other modes.
    SetControlStyle(GetControlStyle() + csOpaque);
    FFaceBitmap->SetPixelFormat(pf32bit);
    FFaceBitmap->SetSize(std::max(0, GetWidth()), std::max(0, GetHeight()));
    // Must come before the sizes are set below, because WMSize does nothing of its own until this
    // is true.
    FConstructed = true;
    // The size handler runs on each of these and takes the indicator size from the window: take both
    // values before the first one changes them.
    const Integer width = FIndicatorWidth;
    const Integer height = FIndicatorHeight;
    SetWidth(width);
    SetHeight(height);
    // Built directly, because at angle zero WMSize only posts its repaint, and the face has to
    // exist before that message arrives.
    GetIndicatorRgn();
    GetIndicatorImageRgns();
}

TZUrodoLiquidIndicator::~TZUrodoLiquidIndicator()
{
    // A raw GDI handle that has to be deleted by hand, unlike the bitmaps, which go with their
    // unique_ptr members.
    if (FClipRegion)
        DeleteObject(FClipRegion);
    FClipRegion = 0;
}

// False while properties are still being streamed in at run time. The setters of sign number,
// width, height, angle and colour scheme then only store their value, so a half-read set of
// properties never resizes the window.
bool TZUrodoLiquidIndicator::ActsFully() const { return FLoaded || ComponentState().Contains(csDesigning); }

// Gathers the current state afresh for each rendering. The five material pointers are borrowed
// from the control's own bitmaps, so the result must not outlive the control.
TIAFaceParams TZUrodoLiquidIndicator::FaceParams() const
{
    TIAFaceParams p;
    TIAGeometryParams& g = p.Geometry;
    g.Kind = FIndicatorKind;
    g.Style = FIndicatorStyle;
    g.SignNumber = FSignNumber;
    g.IndicatorWidth = FIndicatorWidth;
    g.IndicatorHeight = FIndicatorHeight;
    g.Angle = FIndicatorAngle;
    g.Gap = FIndicatorGap;
    g.OuterBevel = FOuterBevel;
    g.InnerBevel = FInnerBevel;
    g.OuterBevelWidth = FOuterBevelWidth;
    g.InnerBevelWidth = FInnerBevelWidth;
    g.Text = FIndicatorstring;
    // maBoth turns on this flag and HoverColor together, while maWidth and maColor turn on one
    // each. With the pointer outside, both are false whatever the mouse action is.
    g.HoverWidth = FMouseInside && (FMouseAction == maWidth || FMouseAction == maBoth);
    g.ControlWidth = GetWidth();
    g.ControlHeight = GetHeight();
    p.BackColor = FBackColor;
    p.BevelColor = FBevelColor;
    p.NumberForeColor = FNumberForeColor;
    p.NumberForeColor1 = FNumberForeColor1;
    p.NumberBackColor = FNumberBackColor;
    p.HoverColor = FMouseInside && (FMouseAction == maColor || FMouseAction == maBoth);
    p.TransparentMode = FTransparentMode;
    p.MaterialMode = FMaterialMode;
    p.ForeMaterialMode = FForeMaterialMode;
    p.BackMaterial = FBackMaterial.get();
    p.ForeMaterial = FForeMaterial.get();
    p.DarkMaterial = FDarkMaterial.get();
    p.LightMaterial = FLightMaterial.get();
    p.ShadowMaterial = FShadowMaterial.get();
    return p;
}

void TZUrodoLiquidIndicator::GetIndicatorImageRgns()
{
    ++FRebuildCount;
    // Draws into the face bitmap, not onto the screen. The returned rectangle is kept for Face,
    // which decides from it how much of the window to invalidate.
    FChangedRect = FFaceCache.Render(FaceParams(), FLit, FUnlit, *FFaceBitmap, FClipRegion);
}

void TZUrodoLiquidIndicator::SETLD()
{
    // The dark, light and shadow copies derive from the back material and the shadow mode. This
    // has to run after either one changes and before the next Face, which hands the copies to the
    // renderer.
    MakeMaterialCopies(FBackMaterial.get(), FMaterialShadowMode, FDarkMaterial.get(), FLightMaterial.get(),
                       FShadowMaterial.get());
}

void TZUrodoLiquidIndicator::GetIndicatorRgn()
{
    // The corners of the unrotated indicator, turned and centred in the control by
    // IndicatorToControl. That depends on the control's present size, so this method must run
    // after a resize, not before it.
    Tpoints outline{{0, 0}, {FIndicatorWidth, 0}, {FIndicatorWidth, FIndicatorHeight}, {0, FIndicatorHeight}};
    IndicatorToControl(outline, FIndicatorWidth, FIndicatorHeight, FIndicatorAngle, GetWidth(), GetHeight());
    // Outside the window nothing shows, so an outline reaching absurdly far is cut at the window's limit.
    for (TPoint& p : outline) {
        // Keeps each coordinate between -4096 and 8192: an x of 10000 becomes 8192, and one inside
        // the range is unchanged.
        p.X = std::clamp(p.X, -MaxWindowSize, 2 * MaxWindowSize);
        p.Y = std::clamp(p.Y, -MaxWindowSize, 2 * MaxWindowSize);
    }
    const HRGN region = CreatePolygonRgn(outline.data(), 4, ALTERNATE);
    // Without a parent the outline is not applied and the region is still ours to free. A later
    // call has to set the shape.
    if (GetParent())
        SetWindowRgn(region, true);   // the window owns the region from here on
    else
        DeleteObject(region);
}

// Renders at once, but leaves the drawing on screen to the next Paint. A change of the full bitmap
// invalidates the whole control, a smaller one only its rectangle without erasing the background,
// and an empty rectangle invalidates nothing, so a setter that alters no pixels costs no repaint.
void TZUrodoLiquidIndicator::Face()
{
    GetIndicatorImageRgns();
    if (FChangedRect == Rect(0, 0, FFaceBitmap->GetWidth(), FFaceBitmap->GetHeight()))
        Invalidate();
    else if (FChangedRect.Right > FChangedRect.Left && FChangedRect.Bottom > FChangedRect.Top)
        InvalidateRect(&FChangedRect, false);
}

// The window size that just encloses the turned indicator. 172 x 36 at angle 300 (30 degrees)
// gives 0.866 * 172 + 0.5 * 36 = 166.96, so 167 wide, and 0.5 * 172 + 0.866 * 36 = 117.18, so 117
// high; at 900 it gives 36 x 172. The absolute values make the result the same for angles of
// opposite sign.
TSize TZUrodoLiquidIndicator::RotatedSize() const
{
    const double theta = FIndicatorAngle * Pi / 1800;
    const double c = std::fabs(std::cos(theta));
    const double s = std::fabs(std::sin(theta));
    const double iw = FIndicatorWidth;
    const double ih = FIndicatorHeight;
    return {std::clamp(Nearest32(c * iw + s * ih), 0, MaxWindowSize),
            std::clamp(Nearest32(s * iw + c * ih), 0, MaxWindowSize)};
}

// Fits the window to the turned indicator, then redraws. With repaint true, Face invalidates what
// changed in the control; otherwise the parent is invalidated, since a moved or shrunken outline
// uncovers part of it.
void TZUrodoLiquidIndicator::Refit(bool repaint)
{
    const TSize size = RotatedSize();
    // Read before SetBounds, because this old area is what the parent has to repaint.
    const TRect previous = GetBoundsRect();
    // A change of size leads back into WMSize. At a slanted angle the window then already matches
    // RotatedSize, so no second refit starts. At right angles WMSize reads the indicator size back
    // from the window: a width of 5000 at angle zero ends up as 4096.
    SetBounds(GetLeft(), GetTop(), size.cx, size.cy);
    GetIndicatorRgn();
    if (repaint) {
        Face();
        return;
    }
    // Without a parent there is nothing behind the control to repaint.
    if (GetParent())
        GetParent()->InvalidateRect(&previous, true);
    GetIndicatorImageRgns();
    if (GetParent())
        GetParent()->Invalidate();
}

void TZUrodoLiquidIndicator::PostNeedRepaint() { PostControlMessage(this, CM_NEEDREPAINT, 0, 0); }

void TZUrodoLiquidIndicator::Loaded()
{
    TCustomControl::Loaded();
    // Set first, so that from here on the geometry setters act at once. The material copies come
    // next because Face needs them, and the outline catches up with the values that were only
    // stored during loading.
    FLoaded = true;
    SETLD();
    GetIndicatorRgn();
    Face();
}

// --- setters ---

void TZUrodoLiquidIndicator::SETSignNumber(Integer value)
{
    // Zero and negative values are ignored without an error and the old number stays, so the row
    // always has at least one cell to divide into.
    if (value <= 0 || value == FSignNumber)
        return;
    FSignNumber = value;
    if (ActsFully()) {
        GetIndicatorRgn();
        Face();
    }
}

void TZUrodoLiquidIndicator::SETIndicatorWidth(Integer value)
{
    if (value <= 0 || value == FIndicatorWidth)
        return;
    FIndicatorWidth = value;
    if (ActsFully())
        Refit(false);
}

void TZUrodoLiquidIndicator::SETIndicatorHeight(Integer value)
{
    if (value <= 0 || value == FIndicatorHeight)
        return;
    FIndicatorHeight = value;
    if (ActsFully())
        Refit(false);
}

void TZUrodoLiquidIndicator::SETIndicatorAngle(Integer value)
{
    // Any angle is accepted, negative or beyond a full turn, because it is only used through sine
    // and cosine.
    if (value == FIndicatorAngle)
        return;
    FIndicatorAngle = value;
    if (ActsFully()) {
        HandleNeeded();   // the window is resized: without a parent window this raises
        Refit(true);
    }
}

void TZUrodoLiquidIndicator::SETIndicatorGap(Integer value)
{
    if (value == FIndicatorGap)
        return;
    FIndicatorGap = value;
    Face();
}

void TZUrodoLiquidIndicator::SETIndicatorString(const AnsiString& value)
{
    if (value == FIndicatorstring)
        return;
    // Face runs before this returns, so the face bitmap already shows the new text, while the
    // window follows with its next paint.
    FIndicatorstring = value;
    Face();
}

namespace {
// Writes the value only if it differs and tells whether it did, so the setters below redraw for
// real changes only.
template <typename T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
}  // namespace

void TZUrodoLiquidIndicator::SETIndicatorKind(TIAIndicatorKind value)
{
    if (Store(FIndicatorKind, value))
        Face();
}

void TZUrodoLiquidIndicator::SETInnerBevel(TIABevelKind value)
{
    if (Store(FInnerBevel, value))
        Face();
}

void TZUrodoLiquidIndicator::SETOuterBevel(TIABevelKind value)
{
    if (Store(FOuterBevel, value))
        Face();
}

void TZUrodoLiquidIndicator::SETInnerBevelWidth(Integer value)
{
    // The order of the tests matters: Store writes the field, so a value of zero or less must be
    // turned away before it is called.
    if (value > 0 && Store(FInnerBevelWidth, value))
        Face();
}

void TZUrodoLiquidIndicator::SETOuterBevelWidth(Integer value)
{
    if (value > 0 && Store(FOuterBevelWidth, value))
        Face();
}

void TZUrodoLiquidIndicator::SETBevelColor(TColor value)
{
    if (Store(FBevelColor, value))
        Face();
}

void TZUrodoLiquidIndicator::SETBackColor(TColor value)
{
    if (Store(FBackColor, value))
        Face();
}

void TZUrodoLiquidIndicator::SETNumberForeColor(TColor value)
{
    if (Store(FNumberForeColor, value))
        Face();
}

void TZUrodoLiquidIndicator::SETNumberForeColor1(TColor value)
{
    if (Store(FNumberForeColor1, value))
        Face();
}

void TZUrodoLiquidIndicator::SETNumberBackColor(TColor value)
{
    if (Store(FNumberBackColor, value))
        Face();
}

void TZUrodoLiquidIndicator::SETIndicatorStyle(TIAIndicatorStyle value)
{
    if (Store(FIndicatorStyle, value))
        Face();
}

void TZUrodoLiquidIndicator::SETMouseAction(TIAMouseAction value)
{
    if (Store(FMouseAction, value))
        Face();
}

void TZUrodoLiquidIndicator::SETTransparentMode(TIATransparentMode value)
{
    if (!Store(FTransparentMode, value))
        return;
    // The opaque flag has to follow the mode, in step with WMEraseBkgnd, which also treats tmNone
    // apart from the other two.
    if (value == tmNone)
        SetControlStyle(GetControlStyle() + csOpaque);
    else
        SetControlStyle(GetControlStyle() - csOpaque);
    Face();
}

void TZUrodoLiquidIndicator::SETColorScheme(TIAColorScheme value)
{
    // There is no test for an equal value, so choosing the current scheme again brings back its
    // colours after single ones were changed. During loading only the scheme is stored, which
    // keeps it from overwriting colours that are streamed on their own.
    FColorScheme = value;
    if (!ActsFully())
        return;
    // A value beyond the last scheme takes the last row: 9 picks row 6 instead of reading past the
    // table.
    const TScheme& scheme = Schemes[std::min<int>(value, csTIAN)];
    // The fields are written directly instead of through their setters, which would render the
    // face up to five times with mixed colours.
    FBackColor = scheme.Back;
    FBevelColor = scheme.Bevel;
    FNumberBackColor = scheme.NumberBack;
    FNumberForeColor = scheme.NumberFore;
    FNumberForeColor1 = scheme.NumberFore1;
    PostMessage(GetHandle(), CM_NEEDREPAINT, 0, 0);
}

void TZUrodoLiquidIndicator::SETBackMaterial(TBitmap* value)
{
    // Copied into the control's own bitmap, which is never replaced: none empties it in place.
    FBackMaterial->Assign(value);
    SETLD();
    Face();
}

void TZUrodoLiquidIndicator::SETForeMaterial(TBitmap* value)
{
    // No shadow copies are made from this bitmap, so SETLD is not needed here as it is for the
    // back material.
    FForeMaterial->Assign(value);
    Face();
}

void TZUrodoLiquidIndicator::SETMaterialShadowMode(TIAMaterialShadowMode value)
{
    if (!Store(FMaterialShadowMode, value))
        return;
    SETLD();
    Face();
}

void TZUrodoLiquidIndicator::SETMaterialMode(TIAMaterialMode value)
{
    if (Store(FMaterialMode, value))
        Face();
}

void TZUrodoLiquidIndicator::SETForeMaterialMode(TIAMaterialMode value)
{
    if (Store(FForeMaterialMode, value))
        Face();
}

// --- messages and painting ---

void TZUrodoLiquidIndicator::WndProc(TMessage& message)
{
    // Ends here without reaching the inherited WndProc; CMNEEDREPAINT passes the message to
    // DefaultHandler itself.
    if (message.Msg == CM_NEEDREPAINT) {
        CMNEEDREPAINT(message);
        return;
    }
    TCustomControl::WndProc(message);
}

// At right angles the window dictates the indicator size; at slanted angles the indicator keeps
// its size and the window is made to fit it.
void TZUrodoLiquidIndicator::WMSize(TWMSize& message)
{
    TCustomControl::WMSize(message);
    // Sizes set by the constructor before the fields are complete are taken up by its own rebuild.
    if (!FConstructed)
        return;
    const double theta = FIndicatorAngle * Pi / 1800;
    // Sine and cosine of a multiple of Pi / 2 are rarely exactly zero in floating point, hence the
    // tolerance. The smallest step, a tenth of a degree, has a sine of about 0.0017, so no slanted
    // angle is mistaken for a right one.
    if (std::fabs(std::sin(theta)) < 0.0001) {
        FIndicatorHeight = GetHeight();
        FIndicatorWidth = GetWidth();
        GetIndicatorRgn();
        PostNeedRepaint();
    } else if (std::fabs(std::cos(theta)) < 0.0001) {
        // On its side the indicator's width runs along the window's height: a window of 36 x 172
        // holds an indicator of 172 x 36.
        FIndicatorHeight = GetWidth();
        FIndicatorWidth = GetHeight();
        GetIndicatorRgn();
        Face();
    } else {
        const TSize size = RotatedSize();
        // Refitting only on a mismatch is what ends the recursion, since Refit sets the bounds and
        // so can bring this handler up again.
        if (size.cx != GetWidth() || size.cy != GetHeight())
            Refit(false);
        else
            GetIndicatorRgn();
        PostNeedRepaint();
    }
}

void TZUrodoLiquidIndicator::WMEraseBkgnd(TWMEraseBkgnd& message)
{
    if (FTransparentMode == tmNone) {
        TCustomControl::WMEraseBkgnd(message);
        return;
    }
    // Reports the background as erased although nothing was filled, so what lies behind the
    // control is not painted over.
    message.Result() = 1;
}

void TZUrodoLiquidIndicator::CMMouseEnter(TMessage& message)
{
    // Set before the repaint is posted. FaceParams reads the flag only when the message is
    // handled, so if the pointer enters and leaves quickly, both repaints draw the final state.
    FMouseInside = true;
    PostNeedRepaint();
    TCustomControl::CMMouseEnter(message);
    if (onMouseEnter)
        onMouseEnter(this);
}

void TZUrodoLiquidIndicator::CMMouseLeave(TMessage& message)
{
    FMouseInside = false;
    PostNeedRepaint();
    TCustomControl::CMMouseLeave(message);
    if (onMouseExit)
        onMouseExit(this);
}

void TZUrodoLiquidIndicator::CMNEEDREPAINT(TMessage& message)
{
    DefaultHandler(message);
    Face();
}

// Only copies the finished face bitmap, clipped to FClipRegion. Rendering belongs in Face, so a
// change of state that skips Face does not show up here.
void TZUrodoLiquidIndicator::Paint()
{
    TCustomControl::Paint();
    TCanvas* canvas = GetCanvas();
    const HDC dc = canvas->GetHandle();
    // The saved state is restored below so the clip region does not stay selected on the canvas.
    // SelectClipRgn works with a copy, so FClipRegion remains owned by the control.
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, FClipRegion);
    canvas->Draw(0, 0, FFaceBitmap.get());
    RestoreDC(dc, saved);
}

void Zurodoliquidindicator::Register() {}

namespace {
// Each of these tables lists the constants of its enum in order of declaration; keep them in step
// when an enum grows.
constexpr const char* ColorSchemeNames[] = {"csSilver", "csInvSilver", "csWhite", "csBlack",
                                            "csPlasma", "csInvPlasma", "csTIAN"};
constexpr const char* IndicatorKindNames[] = {"ik7segment", "ik5x7matrix", "ik9segment"};
constexpr const char* BevelKindNames[] = {"bkUP", "bkDown", "bkNone"};
constexpr const char* IndicatorStyleNames[] = {"isThin", "isNormal", "isThick"};
constexpr const char* MouseActionNames[] = {"maNone", "maColor", "maWidth", "maBoth"};
constexpr const char* TransparentModeNames[] = {"tmNone", "tmBackOnly", "tmAll"};
constexpr const char* MaterialShadowModeNames[] = {"msmDark", "msmLight", "msmNone"};
constexpr const char* MaterialModeNames[] = {"mmStretch", "mmTile"};
}  // namespace

// Values are streamed through the ordinary setters, so those that depend on ActsFully only store
// while loading and Loaded draws the result. The dark, light and shadow bitmaps are not published
// because SETLD makes them again from BackMaterial.
void TZUrodoLiquidIndicator::DefineProperties(TFiler* filer)
{
    using T = TZUrodoLiquidIndicator;
    TCustomControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Enum("ColorScheme", &T::GetColorScheme, &T::SETColorScheme, ColorSchemeNames, csSilver);
    p.Int("SignNumber", &T::GetSignNumber, &T::SETSignNumber, 10);
    p.Int("IndicatorWidth", &T::GetIndicatorWidth, &T::SETIndicatorWidth, 172);
    p.Int("IndicatorHeight", &T::GetIndicatorHeight, &T::SETIndicatorHeight, 36);
    p.Int("IndicatorAngle", &T::GetIndicatorAngle, &T::SETIndicatorAngle, 0);
    p.Int("IndicatorGap", &T::GetIndicatorGap, &T::SETIndicatorGap, 2);
    p.Str("Indicatorstring", &T::GetIndicatorstring, &T::SETIndicatorString);
    p.Enum("IndicatorKind", &T::GetIndicatorKind, &T::SETIndicatorKind, IndicatorKindNames, ik7segment);
    p.Enum("InnerBevel", &T::GetInnerBevel, &T::SETInnerBevel, BevelKindNames, bkDown);
    p.Enum("OuterBevel", &T::GetOuterBevel, &T::SETOuterBevel, BevelKindNames, bkUP);
    p.Int("InnerBevelWidth", &T::GetInnerBevelWidth, &T::SETInnerBevelWidth, 2);
    p.Int("OuterBevelWidth", &T::GetOuterBevelWidth, &T::SETOuterBevelWidth, 2);
    p.Color("BevelColor", &T::GetBevelColor, &T::SETBevelColor, 0xDDDDDD);
    p.Color("BackColor", &T::GetBackColor, &T::SETBackColor, 0xDDDDDD);
    p.Color("NumberForeColor", &T::GetNumberForeColor, &T::SETNumberForeColor, 0x363636);
    p.Color("NumberForeColor1", &T::GetNumberForeColor1, &T::SETNumberForeColor1, 0x0000FF);
    p.Color("NumberBackColor", &T::GetNumberBackColor, &T::SETNumberBackColor, 0xD3D3D3);
    p.Enum("IndicatorStyle", &T::GetIndicatorStyle, &T::SETIndicatorStyle, IndicatorStyleNames, isNormal);
    p.Enum("MouseAction", &T::GetMouseAction, &T::SETMouseAction, MouseActionNames, maNone);
    p.Enum("TransparentMode", &T::GetTransparentMode, &T::SETTransparentMode, TransparentModeNames, tmNone);
    p.Bitmap("BackMaterial", &T::GetBackMaterial, &T::SETBackMaterial);
    p.Bitmap("ForeMaterial", &T::GetForeMaterial, &T::SETForeMaterial);
    p.Enum("MaterialShadowMode", &T::GetMaterialShadowMode, &T::SETMaterialShadowMode, MaterialShadowModeNames, msmDark);
    p.Enum("MaterialMode", &T::GetMaterialMode, &T::SETMaterialMode, MaterialModeNames, mmStretch);
    p.Enum("ForeMaterialMode", &T::GetForeMaterialMode, &T::SETForeMaterialMode, MaterialModeNames, mmStretch);
}
