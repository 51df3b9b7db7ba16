// Colours (the fixed system palette, names and numbers) and the pen, brush and font objects.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/GdiObjects.h"
#include "framework/graphics/FontLimits.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The classic desktop scheme; pictures must not change with the theme of the machine they run on.
constexpr COLORREF SystemColors[] = {
    0xC0C0C0, // 0 scroll bar
    0x808000, // 1 desktop
    0x800000, // 2 active caption
    0x808080, // 3 inactive caption
    0xC0C0C0, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC0C0C0, // 10 active border
    0xC0C0C0, // 11 inactive border
    0x808080, // 12 application workspace
    0x800000, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC0C0C0, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC0C0C0, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x000000, // 21 3D dark shadow
    0xDFDFDF, // 22 3D light
    0x000000, // 23 tooltip text
    0xE1FFFF, // 24 tooltip background
    0xB5B5B5, // 25 (unused)
    0x800000, // 26 hot-tracked item
    0xD08410, // 27 active caption gradient
    0xC0C0C0, // 28 inactive caption gradient
    0x800000, // 29 menu highlight
    0xC0C0C0, // 30 menu bar
};

// One row serves both directions: ColorToIdent goes from Color to Name, IdentToColor from Name to
// Color.
struct TColorName {
    TColor Color;
    const char* Name;
};

// Both lookups scan from the top and stop at the first match. If two rows shared a colour, both
// names could be read but only the earlier one would be written.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"}, {clNone, "clNone"}, {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

} // namespace

// Entries are COLORREFs, with red in the low byte: index 24 gives 0xE1FFFF, which is red 0xFF,
// green 0xFF, blue 0xE1. An index outside the table gives black instead of failing.
COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(SystemColors)))
        return 0;
    return SystemColors[index];
}

Integer ColorToRGB(TColor color)
{
    // A set top bit makes the value negative and marks a system colour, whose table index is the
    // low byte. 0x8000000F masks to 15 and so gives 0xC0C0C0.
    if (color < 0)
        return static_cast<Integer>(GetSysColor(color & 0xFF));
    // These two are markers and not colours. Without this test their low 24 bits would be taken
    // for an RGB value.
    if (color == clNone || color == clDefault)
        return 0;
    return color & 0xFFFFFF;
}

// Compares the value as it stands, without resolving it first, so a system colour is found under
// its own name and not under that of a plain colour with the same RGB. When nothing matches, ident
// is left untouched.
bool ColorToIdent(Integer color, AnsiString& ident)
{
    for (const TColorName& entry : ColorNames) {
        if (entry.Color == color) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(const AnsiString& ident, Integer& color)
{
    for (const TColorName& entry : ColorNames) {
        // SameText ignores case, so "CLRED" finds clRed.
        if (SameText(ident, entry.Name)) {
            color = entry.Color;
            return true;
        }
    }
    return false;
}

AnsiString ColorToString(TColor color)
{
    AnsiString ident;
    if (ColorToIdent(color, ident))
        return ident;
    char text[16];
    // A colour without a name becomes a dollar sign and eight hex digits: 0x123456 gives
    // "$00123456". With the terminator that is 10 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "$%.8X", static_cast<unsigned>(color));
    return text;
}

// The reverse of ColorToString: names are tried first, then numbers, and text that is neither
// raises EConvertError.
TColor StringToColor(const AnsiString& text)
{
    Integer color = 0;
    if (IdentToColor(text, color))
        return color;
    Int64 value = 0;
    // The range spans both the signed and the unsigned 32-bit numbers, so either spelling of a
    // system colour is accepted: -2147483633 and 2147483663 both end up as 0x8000000F.
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > static_cast<Int64>(UINT32_MAX))
        throw EConvertError("'" + text + "' is not a valid integer value");
    // Going through uint32_t keeps the low 32 bits, which folds the two spellings into one value.
    return static_cast<TColor>(static_cast<std::uint32_t>(value));
}

// Ors together the flags of the items present in the set. Conflicts are not resolved here:
// tfCenter with tfRight passes both bits on.
UINT TextFormatToFlags(TTextFormat format)
{
    struct TPair {
        TTextFormats Item;
        UINT Flag;
    };
    // Rows are matched by their Item and not by position, so the enum's order need not agree with
    // this table.
    static constexpr TPair pairs[] = {
        {tfBottom, DT_BOTTOM}, {tfCalcRect, DT_CALCRECT}, {tfCenter, DT_CENTER},
        {tfEditControl, DT_EDITCONTROL}, {tfEndEllipsis, DT_END_ELLIPSIS}, {tfPathEllipsis, DT_PATH_ELLIPSIS},
        {tfExpandTabs, DT_EXPANDTABS}, {tfExternalLeading, DT_EXTERNALLEADING}, {tfLeft, DT_LEFT},
        {tfModifyString, DT_MODIFYSTRING}, {tfNoClip, DT_NOCLIP}, {tfNoPrefix, DT_NOPREFIX},
        {tfRight, DT_RIGHT}, {tfRtlReading, DT_RTLREADING}, {tfSingleLine, DT_SINGLELINE}, {tfTop, DT_TOP},
        {tfVerticalCenter, DT_VCENTER}, {tfWordBreak, DT_WORDBREAK}, {tfHidePrefix, DT_HIDEPREFIX},
        {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK}, {tfPrefixOnly, DT_PREFIXONLY},
        {tfTabStop, DT_TABSTOP}, {tfWordEllipsis, DT_WORD_ELLIPSIS},
    };
    UINT flags = 0;
    for (const TPair& p : pairs)
        if (format.Contains(p.Item))
            flags |= p.Flag;
    return flags;
}

// ---------------------------------------------------------------------------------------------------------

void TGraphicsObject::Changed()
{
    // The setters store the new value before they call this, so a handler that reads the object
    // back sees the new state.
    if (OnChange)
        OnChange(this);
}

void TPen::Assign(TPersistent* source)
{
    // The fields are copied directly and not through the setters, so the handler runs once for the
    // whole copy instead of once per field. It runs even if nothing differed.
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        FColor = pen->FColor;
        FWidth = pen->FWidth;
        FStyle = pen->FStyle;
        FMode = pen->FMode;
        Changed();
        return;
    }
    // Reached for a source of another type and also for null, since dynamic_cast of a null pointer
    // yields null.
    TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value)
{
    // Setting the value already held must not notify; the other setters keep the same rule.
    if (FColor == value)
        return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value)
{
    // Negative widths become 0 before the comparison, so setting -3 on a pen of width 0 is no
    // change.
    if (value < 0)
        value = 0;
    if (FWidth == value)
        return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (FMode == value)
        return;
    FMode = value;
    Changed();
}

// Defined here, where TBitmap is a complete type, which the unique_ptr in FBitmap needs in order
// to delete it.
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* source)
{
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        FColor = brush->FColor;
        FStyle = brush->FStyle;
        // A brush owns its bitmap, so the copy gets a new TBitmap filled from the other one.
        // Sharing the pointer would make two brushes delete the same object.
        if (brush->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(brush->FBitmap.get());
        } else {
            FBitmap.reset();
        }
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor value)
{
    // An equal colour is still a change on a clear brush, because choosing a colour turns it
    // solid: a clear white brush set to white starts to paint. Hatched styles keep their pattern.
    if (FColor == value && FStyle != bsClear)
        return;
    FColor = value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* value)
{
    // Null removes the bitmap, and notifies only if there was one to remove.
    if (value == nullptr) {
        if (!FBitmap)
            return;
        FBitmap.reset();
    } else {
        // The contents go into a new bitmap owned by the brush; the caller keeps ownership of
        // value.
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(value);
    }
    Changed();
}

TFont::~TFont()
{
    ReleaseHandle();
}

void TFont::ReleaseHandle()
{
    // Clearing the field after the delete makes a second call harmless and tells GetHandle to
    // build a new font on its next call.
    if (FHandle) {
        GdiObjects::Delete(FHandle);
        FHandle = 0;
    }
}

namespace {

// A height in pixels rounded half away from zero, within the font's bounds.
int ClampFontHeight(double height)
{
    // The clamp comes before the cast, because converting a double outside the range of int is
    // undefined. As an example of the rounding, -10.67 becomes -11.17, and ceil gives -11.
    height = std::clamp(height, -double(MaxFontHeight), double(MaxFontHeight));
    return static_cast<int>(height < 0 ? std::ceil(height - 0.5) : std::floor(height + 0.5));
}

}  // namespace

void TFont::Assign(TPersistent* source)
{
    if (auto* font = dynamic_cast<TFont*>(source)) {
        FName = font->FName;
        FHeight = font->FHeight;
        FColor = font->FColor;
        FStyle = font->FStyle;
        FCharset = font->FCharset;
        FPitch = font->FPitch;
        FOrientation = font->FOrientation;
        // The resolution is not copied, so between different resolutions the point size is kept
        // and the height worked out again: -16 at 96 per inch is size 12, which at 120 becomes
        // -20. At equal resolutions the exact height is kept, without a detour through whole
        // points.
        if (FPixelsPerInch != font->FPixelsPerInch)
            FHeight = ClampFontHeight(-font->GetSize() * static_cast<double>(FPixelsPerInch) / 72.0);
        // The cached handle was built from the old fields. It has to go before Changed, or a
        // handler calling GetHandle would still get the old font.
        ReleaseHandle();
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::SetName(const TFontName& value)
{
    // An empty name is ignored and the current face stays.
    if (FName == value || value.empty())
        return;
    FName = value;
    ReleaseHandle();
    Changed();
}

// The sign is reversed, so the usual negative height gives a positive size: -13 at 96 per inch is
// 9.75 and comes out as 10.
int TFont::GetSize() const
{
    // Size = -Height * 72 / 96, rounded as the classic font does (MulDiv).
    const double size = -static_cast<double>(FHeight) * 72.0 / FPixelsPerInch;
    return static_cast<int>(size < 0 ? std::ceil(size - 0.5) : std::floor(size + 0.5));
}

void TFont::SetSize(int value)
{
    // Limiting the size first keeps the negation below from overflowing on INT_MIN. Size 10 at 96
    // per inch is -13.33, stored as height -13; SetHeight then does the comparison, the handle
    // release and the notification.
    value = std::clamp(value, -MaxFontSize, MaxFontSize);
    SetHeight(ClampFontHeight(-value * static_cast<double>(FPixelsPerInch) / 72.0));
}

// Zero and negative values are ignored because GetSize divides by this field. A font of height -16
// reads as size 12 at 96 per inch and as size 8 at 144.
void TFont::SetPixelsPerInch(int value)
{
    // Only later Size conversions change; the height stays as it is.
    if (value > 0)
        FPixelsPerInch = value;
}

void TFont::SetHeight(int value)
{
    value = std::clamp(value, -MaxFontHeight, MaxFontHeight);
    if (FHeight == value)
        return;
    FHeight = value;
    ReleaseHandle();
    Changed();
}

// The handle stays valid here, since GetLogFont does not use the colour. Setters for fields that
// it does use must call ReleaseHandle before Changed.
void TFont::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    ReleaseHandle();
    Changed();
}

void TFont::SetCharset(TFontCharset value)
{
    if (FCharset == value)
        return;
    FCharset = value;
    ReleaseHandle();
    Changed();
}

void TFont::SetPitch(TFontPitch value)
{
    if (FPitch == value)
        return;
    FPitch = value;
    ReleaseHandle();
    Changed();
}

// The value reaches LOGFONT unchanged, where angles are tenths of a degree: 900 is a quarter turn.
// It is not reduced to one turn, so 0 and 3600 count as different.
void TFont::SetOrientation(int value)
{
    if (FOrientation == value)
        return;
    FOrientation = value;
    ReleaseHandle();
    Changed();
}

LOGFONT TFont::GetLogFont() const
{
    LOGFONT lf;
    lf.lfHeight = FHeight;
    // Both angles get the same value, so the characters turn together with their baseline.
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    lf.lfFaceName = FName;
    return lf;
}

// The handle is created on first use and then cached. It stays owned by the font, and a caller
// must not keep it across a setter that releases it.
HFONT TFont::GetHandle() const
{
    if (!FHandle)
        FHandle = CreateFontIndirect(GetLogFont());
    return FHandle;
}

void TFont::SetHandle(HFONT value)
{
    if (value == FHandle)
        return;
    LOGFONT lf;
    // The description is read before anything is touched. If that fails, the font keeps its old
    // handle and fields and does not take over value.
    if (!GetFontLogFont(value, lf))
        return;
    ReleaseHandle();
    // From here on the font owns value and will delete it. The fields below are set directly
    // because the setters would release the handle just taken.
    FHandle = value;
    FHeight = std::clamp(lf.lfHeight, -MaxFontHeight, MaxFontHeight);
    if (!lf.lfFaceName.empty())
        FName = lf.lfFaceName;
    FStyle = TFontStyles();
    // Weight is reduced to bold or not: 600 counts as bold and 500 does not. A handle rebuilt
    // later from these fields uses FW_BOLD or FW_NORMAL, not the exact weight.
    if (lf.lfWeight >= 600)
        FStyle += fsBold;
    if (lf.lfItalic)
        FStyle += fsItalic;
    if (lf.lfUnderline)
        FStyle += fsUnderline;
    if (lf.lfStrikeOut)
        FStyle += fsStrikeOut;
    FCharset = lf.lfCharSet;
    // One angle is enough, because GetLogFont writes FOrientation to both angle fields.
    FOrientation = lf.lfEscapement;
    Changed();
}
