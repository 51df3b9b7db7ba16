// The level bar: a row of equal LED segments inside a bevel, lit from one end up to the position, in
// three colour zones (dim when unlit, bright when lit). The bar snaps its length to whole segments.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"

#include <memory>

class TMvLevelBar : public TMvGraphicImageControl {
public:
    explicit TMvLevelBar(TComponent* owner);
    ~TMvLevelBar() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    Integer GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer value);
    Integer GetMinValue() const { return FMinValue; }
    void SetMinValue(Integer value);
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer value);
    TMvPercentInt GetPercent1() const { return FPercent1; }
    void SetPercent1(TMvPercentInt value);
    TMvPercentInt GetPercent2() const { return FPercent2; }
    void SetPercent2(TMvPercentInt value);
    TMvPalette* GetPalette1() const { return FPalette1.get(); }
    void SetPalette1(TMvPalette* value) { FPalette1->Assign(value); }
    TMvPalette* GetPalette2() const { return FPalette2.get(); }
    void SetPalette2(TMvPalette* value) { FPalette2->Assign(value); }
    TMvPalette* GetPalette3() const { return FPalette3.get(); }
    void SetPalette3(TMvPalette* value) { FPalette3->Assign(value); }
    TMvBevel* GetBevel() const { return FBevel.get(); }
    void SetBevel(TMvBevel* value) { FBevel->Assign(value); }
    TMvOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TMvOrientation value);
    Integer GetSpacing() const { return FSpacing; }
    // A negative spacing is ignored: it could make a segment step of zero or less.
    void SetSpacing(Integer value);
    Integer GetTickHeight() const { return FTickHeight; }
    void SetTickHeight(Integer value);
    TMvProgressStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvProgressStyle value);
    Integer GetStep() const { return FStep; }
    void SetStep(Integer value) { FStep = value; }

    // A step past either end of the int range stops at the end of the bar's range.
    void StepIt() { StepBy(FStep); }
    void StepBy(Integer delta);
    // The whole percentage of the position within the range.
    int GetPercentDone() const;

    // What the last paint computed: the bar area inside the bevel and the number of segments.
    TRect GetBarArea() const { return FBarArea; }
    int GetSegmentCount() const { return FCount; }
    // The rectangle segment k (counted from the origin end) occupies, and whether it is lit.
    TRect SegmentRect(int k) const;
    bool SegmentLit(int k) const;
    // The colour segment k shows.
    TColor SegmentColor(int k) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnMinValue;
    TNotifyEvent OnMaxValue;

protected:
    void Paint() override;
    virtual void Changed();
    void BevelChanged(TObject* sender);

private:
    void PaletteChanged(TObject*) { UpdateControlCanvas(); }
    void CalcPaintParams();
    int LitCount() const;

    Integer FMaxValue = 100;
    Integer FMinValue = 0;
    Integer FPosition = 0;
    TMvPercentInt FPercent1 = 60;
    TMvPercentInt FPercent2 = 25;
    std::unique_ptr<TMvPalette> FPalette1;
    std::unique_ptr<TMvPalette> FPalette2;
    std::unique_ptr<TMvPalette> FPalette3;
    std::unique_ptr<TMvBevel> FBevel;
    TMvOrientation FOrientation = voVertical;
    Integer FSpacing = 1;
    Integer FTickHeight = 1;
    TMvProgressStyle FStyle = psBottomLeft;
    Integer FStep = 10;

    TRect FBarArea;
    int FBarStep = 2;
    int FCount = 0;
    bool FPainted = false;
};
