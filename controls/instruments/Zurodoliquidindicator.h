// The liquid-crystal text indicator: a windowed control showing a short text on a row of seven-segment,
// nine-segment or 5 x 7 dot-matrix cells, lit segments in one colour and unlit ones in another, with
// optional bevels, colour schemes, texture materials, transparency, rotation in tenths of a degree (the
// window takes the rotated outline) and hover effects. Every change rebuilds a face picture (a new text
// only the cells it changes); painting only copies it through the clip region.
#pragma once

#include "controls/instruments/Zurodoface.h"
#include "framework/controls/Controls.h"

#include <memory>

// Private message: rebuild the face later in the message loop.
constexpr Cardinal CM_NEEDREPAINT = CM_BASE + 101;

using TMouseInOutEvent = std::function<void(TObject* sender)>;

class TZUrodoLiquidIndicator : public TCustomControl {
public:
    explicit TZUrodoLiquidIndicator(TComponent* owner);
    ~TZUrodoLiquidIndicator() override;
    void DefineProperties(TFiler* filer) override;

    void Loaded() override;

    virtual void SETSignNumber(Integer value);
    virtual void SETIndicatorWidth(Integer value);
    virtual void SETIndicatorHeight(Integer value);
    virtual void SETIndicatorAngle(Integer value);
    virtual void SETIndicatorGap(Integer value);
    virtual void SETIndicatorString(const AnsiString& value);
    virtual void SETIndicatorKind(TIAIndicatorKind value);
    virtual void SETInnerBevel(TIABevelKind value);
    virtual void SETOuterBevel(TIABevelKind value);
    virtual void SETInnerBevelWidth(Integer value);
    virtual void SETOuterBevelWidth(Integer value);
    virtual void SETBevelColor(TColor value);
    virtual void SETBackColor(TColor value);
    virtual void SETNumberForeColor(TColor value);
    virtual void SETNumberForeColor1(TColor value);
    virtual void SETNumberBackColor(TColor value);
    virtual void SETIndicatorStyle(TIAIndicatorStyle value);
    virtual void SETMouseAction(TIAMouseAction value);
    virtual void SETTransparentMode(TIATransparentMode value);
    virtual void SETColorScheme(TIAColorScheme value);
    virtual void SETBackMaterial(TBitmap* value);
    virtual void SETForeMaterial(TBitmap* value);
    virtual void SETMaterialShadowMode(TIAMaterialShadowMode value);
    virtual void SETMaterialMode(TIAMaterialMode value);
    virtual void SETForeMaterialMode(TIAMaterialMode value);

    TIAColorScheme GetColorScheme() const { return FColorScheme; }
    Integer GetSignNumber() const { return FSignNumber; }
    Integer GetIndicatorWidth() const { return FIndicatorWidth; }
    Integer GetIndicatorHeight() const { return FIndicatorHeight; }
    Integer GetIndicatorAngle() const { return FIndicatorAngle; }
    Integer GetIndicatorGap() const { return FIndicatorGap; }
    const AnsiString& GetIndicatorstring() const { return FIndicatorstring; }
    TIAIndicatorKind GetIndicatorKind() const { return FIndicatorKind; }
    TIABevelKind GetInnerBevel() const { return FInnerBevel; }
    TIABevelKind GetOuterBevel() const { return FOuterBevel; }
    Integer GetInnerBevelWidth() const { return FInnerBevelWidth; }
    Integer GetOuterBevelWidth() const { return FOuterBevelWidth; }
    TColor GetBevelColor() const { return FBevelColor; }
    TColor GetBackColor() const { return FBackColor; }
    TColor GetNumberForeColor() const { return FNumberForeColor; }
    TColor GetNumberForeColor1() const { return FNumberForeColor1; }
    TColor GetNumberBackColor() const { return FNumberBackColor; }
    TIAIndicatorStyle GetIndicatorStyle() const { return FIndicatorStyle; }
    TIAMouseAction GetMouseAction() const { return FMouseAction; }
    TIATransparentMode GetTransparentMode() const { return FTransparentMode; }
    TBitmap* GetBackMaterial() const { return FBackMaterial.get(); }
    TBitmap* GetForeMaterial() const { return FForeMaterial.get(); }
    TIAMaterialShadowMode GetMaterialShadowMode() const { return FMaterialShadowMode; }
    TIAMaterialMode GetMaterialMode() const { return FMaterialMode; }
    TIAMaterialMode GetForeMaterialMode() const { return FForeMaterialMode; }

    // The finished face, the clip region (0 when opaque) and the polygon sets of the last rebuild.
    TBitmap* GetFaceBitmap() const { return FFaceBitmap.get(); }
    HRGN GetClipRegion() const { return FClipRegion; }
    const TIAPolygonSet& GetLitSet() const { return FLit; }
    const TIAPolygonSet& GetUnlitSet() const { return FUnlit; }
    bool GetMouseInside() const { return FMouseInside; }
    bool GetIsLoaded() const { return FLoaded; }
    // How many face rebuilds have run (a repaint costs one rebuild; the count shows which setters act).
    int GetRebuildCount() const { return FRebuildCount; }

    // Rebuilds the polygon sets, the face and the clip region.
    void GetIndicatorImageRgns();
    // How many rebuilds drew the whole face (the others redrew only the cells a new text changed).
    int GetFullRebuildCount() const { return FFaceCache.GetFullRebuilds(); }
    // Remakes the tinted copies of the background material.
    void SETLD();
    // Builds the window outline of the rotated indicator.
    void GetIndicatorRgn();
    // The rotated indicator's bounding box.
    TSize RotatedSize() const;

    TMouseInOutEvent onMouseEnter;
    TMouseInOutEvent onMouseExit;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void WMSize(TWMSize& message) override;
    // A transparent indicator leaves its background alone, so what lies behind it shows through.
    void WMEraseBkgnd(TWMEraseBkgnd& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMNEEDREPAINT(TMessage& message);

private:
    bool ActsFully() const;
    void Face();
    void Refit(bool repaint);
    void PostNeedRepaint();
    TIAFaceParams FaceParams() const;

    TIAColorScheme FColorScheme = csSilver;
    Integer FSignNumber = 10;
    Integer FIndicatorWidth = 172;
    Integer FIndicatorHeight = 36;
    Integer FIndicatorAngle = 0;
    Integer FIndicatorGap = 2;
    AnsiString FIndicatorstring;
    TIAIndicatorKind FIndicatorKind = ik7segment;
    TIABevelKind FInnerBevel = bkDown;
    TIABevelKind FOuterBevel = bkUP;
    Integer FInnerBevelWidth = 2;
    Integer FOuterBevelWidth = 2;
    TColor FBevelColor = 0xDDDDDD;
    TColor FBackColor = 0xDDDDDD;
    TColor FNumberForeColor = 0x363636;
    TColor FNumberForeColor1 = 0x0000FF;
    TColor FNumberBackColor = 0xD3D3D3;
    TIAIndicatorStyle FIndicatorStyle = isNormal;
    TIAMouseAction FMouseAction = maNone;
    TIATransparentMode FTransparentMode = tmNone;
    TIAMaterialShadowMode FMaterialShadowMode = msmDark;
    TIAMaterialMode FMaterialMode = mmStretch;
    TIAMaterialMode FForeMaterialMode = mmStretch;

    bool FMouseInside = false;
    bool FLoaded = false;
    TIAPolygonSet FLit;
    TIAPolygonSet FUnlit;
    std::unique_ptr<TBitmap> FBackMaterial;
    std::unique_ptr<TBitmap> FForeMaterial;
    std::unique_ptr<TBitmap> FDarkMaterial;
    std::unique_ptr<TBitmap> FLightMaterial;
    std::unique_ptr<TBitmap> FShadowMaterial;
    std::unique_ptr<TBitmap> FFaceBitmap;
    HRGN FClipRegion = 0;
    TIAFaceCache FFaceCache;
    TRect FChangedRect{};   // the part of the face the last rebuild changed
    int FRebuildCount = 0;
    bool FConstructed = false;
};

namespace Zurodoliquidindicator {
// Registers the class with the design environment (palette page "TIA"); there is none in this system,
// so it does nothing.
void Register();
}  // namespace Zurodoliquidindicator
