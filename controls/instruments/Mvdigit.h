// Seven-segment digits drawn as polygons: TMvDigit shows one cell with a decimal point, set by value or
// segment by segment; TMvDigitGroup shows a floating-point value as a row of such cells. Lit segments take
// the palette's High colour, unlit ones its Low colour.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"

#include <memory>

// Segment bits: 0 top, 1 middle, 2 bottom, 3 upper left, 4 upper right, 5 lower left, 6 lower right,
// 7 decimal point.
enum TMvDigitSegment : Byte { seg1, seg2, seg3, seg4, seg5, seg6, seg7, seg8 };
using TMvDigitSegments = TSet<TMvDigitSegment>;
using TMvDigitValues = Byte;   // 0 .. 9

// The pattern of one digit (bits 0 to 6), plus the decimal point when withPoint.
Byte Value2Bin(TMvDigitValues value, bool withPoint);

// Draws the segments of pattern into the cell rect (whose top is 0) on canvas: lit segments in the
// palette's High, unlit ones in its Low or not at all when activeOnly; the point only when showPoint.
void DrawSegments(TCanvas* canvas, const TRect& rect, TMvPalette* palette, bool showPoint, bool activeOnly,
                  Byte pattern, TColor outlineColor);

class TMvDigit : public TMvGraphicImageControl {
public:
    explicit TMvDigit(TComponent* owner);
    ~TMvDigit() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    Byte GetBinaryValue() const { return FBinaryValue; }
    void SetBinaryValue(Byte value);
    TMvDigitSegments GetSegments() const { return FSegments; }
    void SetSegments(TMvDigitSegments value);
    TMvDigitValues GetValue() const { return FValue; }
    // Values above 9 are ignored.
    void SetValue(TMvDigitValues value);
    bool GetShowDecimal() const { return FShowDecimal; }
    void SetShowDecimal(bool value);
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    bool GetActiveOnly() const { return FActiveOnly; }
    void SetActiveOnly(bool value);
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value);

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    virtual void Change();

private:
    void PaletteModified(TObject* sender);

    Byte FBinaryValue = 125;
    TMvDigitValues FValue = 0;
    TMvDigitSegments FSegments;
    bool FShowDecimal = false;
    std::unique_ptr<TMvPalette> FPalette;
    bool FActiveOnly = false;
    TColor FOutlineColor = clBlack;
};

class TMvDigitGroup : public TMvGraphicImageControl {
public:
    explicit TMvDigitGroup(TComponent* owner);
    ~TMvDigitGroup() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    double GetValue() const { return FValue; }
    void SetValue(double value);
    Integer GetDecimals() const { return FDecimals; }
    // A negative count is ignored.
    void SetDecimals(Integer value);
    Integer GetDigits() const { return FDigits; }
    // Fewer than one cell is ignored.
    void SetDigits(Integer value);
    TMvPalette* GetPalette() const { return FPalette.get(); }
    void SetPalette(TMvPalette* value) { FPalette->Assign(value); }
    bool GetActiveOnly() const { return FActiveOnly; }
    void SetActiveOnly(bool value);
    bool GetLeadingZero() const { return FLeadingZero; }
    void SetLeadingZero(bool value);
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value);

    // The characters the cells show, one cell per digit or blank (the separator rides on the cell
    // before it).
    AnsiString DisplayText() const;

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    virtual void Change();

private:
    void PaletteModified(TObject* sender);

    double FValue = 0;
    Integer FDigits = 4;
    Integer FDecimals = 3;
    std::unique_ptr<TMvPalette> FPalette;
    bool FActiveOnly = false;
    TColor FOutlineColor = clBlack;
    bool FLeadingZero = true;
};
