// Seven-segment digit cells (see Mvdigit.h).

#include "controls/instruments/Mvdigit.h"

#include "controls/instruments/MvStreaming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<Byte, 10> DigitPatterns{0x7D, 0x50, 0x37, 0x57, 0x5A, 0x4F, 0x6F, 0x51, 0x7F, 0x5F};
constexpr Byte DecimalPointBit = 0x80;

TMvDigitSegments SegmentsOf(Byte pattern)
{
    return TMvDigitSegments::FromBits(pattern);
}

}  // namespace

Byte Value2Bin(TMvDigitValues value, bool withPoint)
{
    const Byte pattern = DigitPatterns.at(value);
    return withPoint ? static_cast<Byte>(pattern | DecimalPointBit) : pattern;
}

void DrawSegments(TCanvas* canvas, const TRect& rect, TMvPalette* palette, bool showPoint, bool activeOnly,
                  Byte pattern, TColor outlineColor)
{
    canvas->GetPen()->SetColor(outlineColor);
    canvas->GetBrush()->SetStyle(bsSolid);
    const int l = rect.Left;
    const int w = rect.Width() - rect.Width() / 6;
    const int h = rect.Height() - 1;
    const int t = std::min(w / 12, h / 12);
    constexpr int g = 2;

    // Chooses the brush for a segment; false when the segment is not drawn at all.
    auto brushFor = [&](int bit) {
        const bool lit = (pattern >> bit) & 1;
        if (!lit && activeOnly)
            return false;
        canvas->GetBrush()->SetColor(palette->GetColors(lit ? 1 : 0));
        return true;
    };

    const std::array<int, 3> barTops{0, h / 2 - t, h - 2 * t};
    for (int bit = 0; bit < 3; ++bit) {
        if (!brushFor(bit))
            continue;
        const int y0 = barTops[bit];
        const TPoint points[6] = {Point(l + t + g, y0 + t),         Point(l + 2 * t + g, y0),
                                  Point(l + w - 2 * t - g, y0),     Point(l + w - t - g, y0 + t),
                                  Point(l + w - 2 * t - g, y0 + 2 * t), Point(l + 2 * t + g, y0 + 2 * t)};
        canvas->Polygon(points, 6);
    }
    for (int bit = 3; bit < 7; ++bit) {
        if (!brushFor(bit))
            continue;
        const bool right = bit == 4 || bit == 6;
        const bool lower = bit == 5 || bit == 6;
        const int x0 = right ? w - 2 * t : 0;
        const int y0 = lower ? h / 2 - t : 0;
        const TPoint points[6] = {Point(l + x0, y0 + 2 * t + g),          Point(l + x0 + t, y0 + t + g),
                                  Point(l + x0 + 2 * t, y0 + 2 * t + g),    Point(l + x0 + 2 * t, y0 + h / 2 - t - g),
                                  Point(l + x0 + t, y0 + h / 2 - g),        Point(l + x0, y0 + h / 2 - t - g)};
        canvas->Polygon(points, 6);
    }
    if (showPoint && brushFor(7))
        canvas->Rectangle(l + w, h - 2 * t, l + w + 2 * t, h);
}

// --- TMvDigit ---

TMvDigit::TMvDigit(TComponent* owner) : TMvGraphicImageControl(owner), FPalette(std::make_unique<TMvPalette>())
{
    SetControlStyle(GetControlStyle() - csSetCaption + csOpaque);
    SetBounds(0, 0, 50, 60);
    SetColor(clBlack);
    SetParentColor(false);
    FSegments = SegmentsOf(FBinaryValue);
    FPalette->OnChange = [this](TObject* sender) { PaletteModified(sender); };
}

TMvDigit::~TMvDigit()
{
    FPalette->OnChange = nullptr;
}

void TMvDigit::SetBinaryValue(Byte value)
{
    if (value == FBinaryValue)
        return;
    FBinaryValue = value;
    FSegments = SegmentsOf(value);
    UpdateControlCanvas();
    Change();
}

void TMvDigit::SetSegments(TMvDigitSegments value)
{
    if (value == FSegments)
        return;
    FSegments = value;
    SetBinaryValue(static_cast<Byte>(value.Bits() & 0xFF));
}

void TMvDigit::SetValue(TMvDigitValues value)
{
    if (value == FValue || value > 9)
        return;
    // Stored before the pattern changes, so that OnChange already reads the new digit.
    FValue = value;
    SetBinaryValue(Value2Bin(value, FShowDecimal));
}

void TMvDigit::SetShowDecimal(bool value)
{
    if (value == FShowDecimal)
        return;
    FShowDecimal = value;
    SetBinaryValue(Value2Bin(FValue, value));
    UpdateControlCanvas();
}

void TMvDigit::SetActiveOnly(bool value)
{
    if (value == FActiveOnly)
        return;
    FActiveOnly = value;
    UpdateControlCanvas();
}

void TMvDigit::SetOutlineColor(TColor value)
{
    if (value == FOutlineColor)
        return;
    FOutlineColor = value;
    UpdateControlCanvas();
}

void TMvDigit::PaletteModified(TObject*)
{
    UpdateControlCanvas();
}

void TMvDigit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMvDigit::Paint()
{
    ClearBitmapCanvas();
    DrawSegments(GetBitmapCanvas(), GetClientRect(), FPalette.get(), FShowDecimal, FActiveOnly, FBinaryValue,
                 FOutlineColor);
    TMvGraphicImageControl::Paint();
}

// --- TMvDigitGroup ---

TMvDigitGroup::TMvDigitGroup(TComponent* owner)
    : TMvGraphicImageControl(owner), FPalette(std::make_unique<TMvPalette>())
{
    SetControlStyle(GetControlStyle() - csSetCaption + csOpaque);
    SetBounds(0, 0, 120, 35);
    SetColor(clBlack);
    SetParentColor(false);
    FPalette->OnChange = [this](TObject* sender) { PaletteModified(sender); };
}

TMvDigitGroup::~TMvDigitGroup()
{
    FPalette->OnChange = nullptr;
}

void TMvDigitGroup::SetValue(double value)
{
    // A NaN never equals itself; compare the bits so that setting NaN twice reports once.
    if (value == FValue || (std::isnan(value) && std::isnan(FValue)))
        return;
    FValue = value;
    UpdateControlCanvas();
    Change();
}

void TMvDigitGroup::SetDecimals(Integer value)
{
    if (value == FDecimals || value < 0)
        return;
    FDecimals = value;
    UpdateControlCanvas();
}

void TMvDigitGroup::SetDigits(Integer value)
{
    if (value == FDigits || value < 1)
        return;
    FDigits = value;
    UpdateControlCanvas();
}

void TMvDigitGroup::SetActiveOnly(bool value)
{
    if (value == FActiveOnly)
        return;
    FActiveOnly = value;
    UpdateControlCanvas();
}

void TMvDigitGroup::SetLeadingZero(bool value)
{
    if (value == FLeadingZero)
        return;
    FLeadingZero = value;
    UpdateControlCanvas();
}

void TMvDigitGroup::SetOutlineColor(TColor value)
{
    if (value == FOutlineColor)
        return;
    FOutlineColor = value;
    UpdateControlCanvas();
}

void TMvDigitGroup::PaletteModified(TObject*)
{
    UpdateControlCanvas();
}

void TMvDigitGroup::Change()
{
    if (OnChange)
        OnChange(this);
}

AnsiString TMvDigitGroup::DisplayText() const
{
    // Padded to Digits cells, but to no more cells than the control has pixels across: past that a cell
    // is narrower than a pixel and Paint draws none (a Digits near INT_MAX must not build gigabytes).
    const int cells = std::min(FDigits, std::max(GetWidth(), 1));
    const size_t width = static_cast<size_t>(cells) + (FDecimals > 0 ? 1 : 0);
    // Not a number and infinity have no digits to show: every cell stays blank.
    if (!std::isfinite(FValue))
        return AnsiString(width, ' ');
    AnsiString text = Format("%." + IntToStr(FDecimals) + "f", {std::fabs(FValue)}, GetFormatSettings());
    if (text.size() < width)
        text.insert(0, width - text.size(), FLeadingZero ? '0' : ' ');
    return text;
}

void TMvDigitGroup::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    const char separator = GetFormatSettings().DecimalSeparator;
    const int cellWidth = GetWidth() / FDigits;
    if (cellWidth <= 0) {
        // More cells than pixels across: no cell has room to show a digit.
        TMvGraphicImageControl::Paint();
        return;
    }
    const AnsiString text = DisplayText();
    TRect cell = Rect(0, 0, cellWidth, GetHeight());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == separator)
            continue;
        // Anything but a digit (a blank, or the letters of NaN and infinity) leaves its cell empty.
        if (c >= '0' && c <= '9') {
            // The point rides on the digit before the separator, unless the separator ends the text.
            const bool point = i + 2 < text.size() && text[i + 1] == separator;
            const Byte pattern = Value2Bin(static_cast<TMvDigitValues>(c - '0'), point);
            DrawSegments(canvas, cell, FPalette.get(), point, FActiveOnly, pattern, FOutlineColor);
        }
        cell.Left += cellWidth;
        cell.Right += cellWidth;
    }
    TMvGraphicImageControl::Paint();
}

// --- in the component stream ---

namespace {
constexpr const char* DigitSegmentNames[] = {"seg1", "seg2", "seg3", "seg4", "seg5", "seg6", "seg7", "seg8"};
}  // namespace

void TMvDigit::DefineProperties(TFiler* filer)
{
    using T = TMvDigit;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Int("BinaryValue", &T::GetBinaryValue, &T::SetBinaryValue, 125);
    p.Set("Segments", &T::GetSegments, &T::SetSegments, DigitSegmentNames, 0xFF);
    // The pattern read just before holds the point already: while loading, the flag is only stored, where
    // setting it would replace the pattern by the digit's own. Its default is the value a digit starts
    // with, so that a digit with its point shown comes back so.
    p.Bool("ShowDecimal", &T::GetShowDecimal,
           [](T* digit, bool value) {
               if (!digit->Loading()) {
                   digit->SetShowDecimal(value);
               } else if (value != digit->FShowDecimal) {
                   digit->FShowDecimal = value;
                   digit->UpdateControlCanvas();
               }
           },
           false);
    p.Object("Palette", GetPalette());
    p.Bool("ActiveOnly", &T::GetActiveOnly, &T::SetActiveOnly, false);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
    p.Color("OutlineColor", &T::GetOutlineColor, &T::SetOutlineColor, clBlack);
}

void TMvDigitGroup::DefineProperties(TFiler* filer)
{
    using T = TMvDigitGroup;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Float("Value", &T::GetValue, &T::SetValue, 0);
    p.Int("Decimals", &T::GetDecimals, &T::SetDecimals, 3);
    p.Int("Digits", &T::GetDigits, &T::SetDigits, 4);
    p.Object("Palette", GetPalette());
    p.Bool("ActiveOnly", &T::GetActiveOnly, &T::SetActiveOnly, false);
    p.Bool("LeadingZero", &T::GetLeadingZero, &T::SetLeadingZero, true);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
    p.Color("OutlineColor", &T::GetOutlineColor, &T::SetOutlineColor, clBlack);
}
