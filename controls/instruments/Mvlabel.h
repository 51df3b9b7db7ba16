// The effect label: a caption drawn plain, raised, lowered or with a drop shadow, at any angle from 0 to
// 359 degrees, aligned inside the control, optionally filled with a stretched bitmap and optionally
// sizing itself to the rotated text.
#pragma once

#include "controls/instruments/Mvcontrols.h"
#include "framework/controls/StdCtrls.h"

#include <memory>

enum TMvLabelStyle : Byte { lsNone, lsRaised, lsLowered, lsShadow };

class TMvLabel : public TMvGraphicImageControl {
public:
    explicit TMvLabel(TComponent* owner);
    ~TMvLabel() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
    // An auto-sizing label takes the size of what was read while loading.
    void Loaded() override;

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TColor GetColorHighlight() const { return FColorHighlight; }
    void SetColorHighlight(TColor value);
    TColor GetColorShadow() const { return FColorShadow; }
    void SetColorShadow(TColor value);
    TMvLabelStyle GetStyle() const { return FStyle; }
    void SetStyle(TMvLabelStyle value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    Integer GetShadowDepth() const { return FShadowDepth; }
    void SetShadowDepth(Integer value);
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value) { FBitmap->Assign(value); }
    TMvTextAngle GetAngle() const { return FAngle; }
    // 0 to 359 degrees; other angles are ignored.
    void SetAngle(TMvTextAngle value);

    bool CanAutoSize(int& newWidth, int& newHeight) override;
    // Where the rotated caption is drawn.
    void GetLayoutCoords(int& x, int& y);
    // The caption's unrotated size in the label's font, as the last paint or size query measured it.
    TPoint GetTextExtent() const { return Point(FTextWidth, FTextHeight); }

protected:
    void Paint() override;
    void FontChanged() override;
    void TextChanged() override;

private:
    void BitmapChanged(TObject* sender);
    void MeasureText(TCanvas* canvas);

    TAlignment FAlignment = taCenter;
    TColor FColorHighlight = clWhite;
    TColor FColorShadow = clGray;
    TMvLabelStyle FStyle = lsRaised;
    TTextLayout FLayout = tlCenter;
    Integer FShadowDepth = 2;
    std::unique_ptr<TBitmap> FBitmap;
    TMvTextAngle FAngle = 0;
    double FRadians = 0;
    int FTextWidth = 0;
    int FTextHeight = 0;
};
