// Drawing toolbox of the Mv controls: 3-D frames, gradients, shapes, decorated text, glyph and caption
// layout, raster patterns, recolouring, a copy of a control's background, and small integer, rectangle,
// colour and string helpers. The functions keep no state; InRange comes from the run-time library.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/core/MathUtils.h"
#include "framework/graphics/Graphics.h"

#include <vector>

enum TMvShapeType : Byte { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// --- integers, rectangles, strings ---
int MinIntVal(int a, int b);
int MaxIntVal(int a, int b);
void AdjustRange(int& value, int min, int max);
// Value / Total x 100 rounded; a Total of 0 raises EZeroDivide instead of trapping.
int Percent(int value, int total);
int SolveForX(int percent, int total);
int SolveForY(int value, int total);
int WidthOf(const TRect& rect);
int HeightOf(const TRect& rect);
bool CompareRect(const TRect& a, const TRect& b);
// A control's size worked out from a caller's numbers, held to what its off-screen picture can be: each
// side within MaxBitmapSide, and the height within what leaves the 32-bit picture within MaxBitmapBytes.
// Anything larger could not be painted at all.
TSize DrawableSize(Int64 width, Int64 height);
TRect BitmapRect(TBitmap* bitmap);
TRect GlyphRect(TBitmap* bitmap, int index, int count);
AnsiString GetStrParam(AnsiString& s, const AnsiString& separator);
template <typename T>
void FreeObject(T*& object)
{
    delete object;
    object = nullptr;
}
void AllocateBitmaps(std::vector<TBitmap*>& bitmaps);
void DeallocateBitmaps(std::vector<TBitmap*>& bitmaps);
// The last windowed control met walking up the owner chain from component's owner (none when the direct
// owner is not windowed).
TWinControl* GetOwnerControl(TComponent* component);

// --- colours ---
TColor Color2RGB(TColor color);
void GetRGB(TColor color, Byte& r, Byte& g, Byte& b);
// Channels brightened (amount > 0, at most 254) or darkened (amount <= 0, at least 1).
TColor AdjustColor(TColor color, int amount);

// --- frames and shapes ---
void DrawFrame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
void DrawOutline3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
void DrawShape(TCanvas* canvas, TMvShapeType shape, int x, int y, int w, int h);

// --- gradients ---
namespace Mvsysutils {
// Direction 0 top to bottom, 1 left to right; a band size below 1 draws nothing.
void DrawGradient(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, int direction,
                  int bandSize);
}  // namespace Mvsysutils
// Styles 1 to 6; a step below 1 or an extent the style cannot divide by draws nothing.
void DrawGradientExt(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, int style, int step);

// --- text ---
TPoint GetTextSize(TCanvas* canvas, const AnsiString& text);
void CalcTextBounds(TCanvas* canvas, const TRect& rect, TRect& textRect, const AnsiString& text);
namespace Mvsysutils {
void DrawButtonText(TCanvas* canvas, const AnsiString& text, const TRect& rect, bool enabled);
}  // namespace Mvsysutils
void Draw3DText(TCanvas* canvas, int x, int y, const AnsiString& text, TColor firstColor, TColor secondColor);
void DrawShadowTextExt(TCanvas* canvas, int x, int y, const AnsiString& text, TColor shadowColor, int dx, int dy);
void DrawOutlinedText(TCanvas* canvas, int x, int y, const AnsiString& text, TColor outlineColor, int width);
void SetCanvasTextAngle(TCanvas* canvas, int angle);
void CanvasTextOutAngle(TCanvas* canvas, int x, int y, int angle, const AnsiString& text);
void StretchPaintOnText(TCanvas* canvas, const TRect& rect, int x, int y, const AnsiString& text, TBitmap* bitmap,
                        int angle);

// --- layout ---
// Layout 1 glyph left of the text, 2 right, 3 above, 4 below; Margin -1 centres, Spacing -1 spreads.
void CalcImageTextLayout(TCanvas* canvas, const TRect& client, const TPoint& offset, const AnsiString& caption,
                         int layout, int margin, int spacing, const TPoint& glyphSize, TPoint& glyphPos,
                         TRect& textBounds);

// --- bitmaps and patterns ---
namespace Mvsysutils {
void ClearBitmapCanvas(const TRect& rect, TBitmap* bitmap, TColor color);
// Draws onto canvas what lies behind control on its parent: the parent's own painting and the lower
// windowless siblings that overlap it.
void CopyParentImage(TControl* control, TCanvas* canvas);
}  // namespace Mvsysutils
// A new 8 x 8 checkerboard (color1 at (0, 0)); the caller owns it.
TBitmap* CreateDitherPattern(TColor color1, TColor color2);
void DrawTiledBitmap(TCanvas* canvas, const TRect& rect, TBitmap* bitmap);
void DrawBitmap(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& source, bool transparent,
                TColor transparentColor);
void ChangeBitmapColor(TBitmap* bitmap, TColor fromColor, TColor toColor);
// One masked recolouring pass: the pixels of bitmap where copy has fromColor take toColor. Passes that
// share one unchanged copy never recolour a pixel twice.
void RecolorByMask(TBitmap* bitmap, TBitmap* copy, TColor fromColor, TColor toColor);
void DrawRasterPattern(TCanvas* canvas, const TRect& rect, TColor dotColor, TColor backColor, int dotSize, int gap);
void StretchPaintOnRasterPattern(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, TColor dotColor,
                                 TColor backColor, int dotSize, int gap);
void BitmapToLCD(TBitmap* dest, TBitmap* source, TColor dotColor, TColor backColor, int dotSize, int gap);
