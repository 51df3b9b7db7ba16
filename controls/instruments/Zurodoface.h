// The face of the liquid-crystal indicator: background, the two bevels lit from the light sector, the
// unlit and the lit segments, each filled with a colour or textured with a material, and the clip region
// that makes parts of the control transparent. The control rebuilds it on every change and only copies
// it when it paints; a rebuild for a new text redraws only the cells whose character changed.
#pragma once

#include "controls/instruments/Zurodogeometry.h"
#include "framework/graphics/Graphics.h"

#include <memory>

struct TIAFaceParams {
    TIAGeometryParams Geometry;
    TColor BackColor = 0xDDDDDD;
    TColor BevelColor = 0xDDDDDD;
    TColor NumberForeColor = 0x363636;
    TColor NumberForeColor1 = 0x0000FF;
    TColor NumberBackColor = 0xD3D3D3;
    bool HoverColor = false;   // the pointer is inside and the mouse action recolours the lit segments
    TIATransparentMode TransparentMode = tmNone;
    TIAMaterialMode MaterialMode = mmStretch;
    TIAMaterialMode ForeMaterialMode = mmStretch;
    TBitmap* BackMaterial = nullptr;
    TBitmap* ForeMaterial = nullptr;
    TBitmap* DarkMaterial = nullptr;
    TBitmap* LightMaterial = nullptr;
    TBitmap* ShadowMaterial = nullptr;
};

// The octant (1 to 8) the light comes from for a rotation in tenths of a degree; 0 gives 8.
int LightOctant(int angle);
// The four bevel quadrilaterals (top, left, bottom, right) at inset a with width w, indicator coordinates.
void BevelQuadrilaterals(int a, int w, int indicatorWidth, int indicatorHeight, Tpoints quads[4]);
// Which quadrilaterals of a bevel are drawn first and second, and whether the first pair is light.
void BevelDrawOrder(int octant, TIABevelKind kind, int order[4], bool& firstPairLight);

TColor GetLColor(TColor color);
TColor GetDColor(TColor color);
// Darken or lighten every colour byte of a 24-bit bitmap, limited at 0 and 255.
void Getme24D(TBitmap* bitmap, int amount);
void Getme24L(TBitmap* bitmap, int amount);
// Draws material over the whole face, stretched or tiled, inside whatever clip the face canvas has.
void DrawLD(TBitmap* face, TBitmap* material, TIAMaterialMode mode);
// The plain-darkened, lightened and shadow copies of the background material.
void MakeMaterialCopies(TBitmap* backMaterial, TIAMaterialShadowMode shadowMode, TBitmap* dark, TBitmap* light,
                        TBitmap* shadow);

// Rebuilds lit, unlit, the face (the control's size, 32-bit) and the clip region (0 when the mode is
// tmNone; the previous region is freed).
void RenderIndicatorFace(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                         HRGN& clipRegion);

// What one rebuild leaves for the next: the face without its segments, the shapes of every cell and
// the items shown. When nothing but the text changes, Render repaints only the cells whose item changed
// and gives exactly the face (and sets) RenderIndicatorFace gives. That holds for an opaque face of plain
// colours whose cells lie apart; any other face is always rebuilt whole.
class TIAFaceCache {
public:
    TIAFaceCache();
    ~TIAFaceCache();
    TIAFaceCache(const TIAFaceCache&) = delete;
    TIAFaceCache& operator=(const TIAFaceCache&) = delete;

    // RenderIndicatorFace, or the redraw of the changed cells. Returns the part of the face that changed
    // (the whole face after a full rebuild, empty when no cell changed).
    TRect Render(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                 HRGN& clipRegion);
    // The next Render rebuilds the whole face.
    void Clear();
    // How many Render calls rebuilt the whole face.
    int GetFullRebuilds() const { return FFullRebuilds; }

private:
    bool RedrawCells(const TIAFaceParams& params, TIAPolygonSet& lit, TIAPolygonSet& unlit, TBitmap& face,
                     TRect& changed);
    void Remember(const TIAFaceParams& params, const TBitmap& base);

    bool FValid = false;
    TIAFaceParams FParams;
    std::unique_ptr<TBitmap> FBase;   // background and bevels
    TIACellShapes FShapes;
    std::vector<TRect> FCellBoxes;    // the pixels any shape of a cell can cover
    std::vector<TIACellItem> FItems;
    int FFullRebuilds = 0;
};
