// Drawing toolbox of the Mv controls (see Mvsysutils.h). Degenerate sizes that would divide by zero or
// never finish a loop (a band of 0 pixels, a zero extent) draw nothing.

#include "controls/instruments/Mvsysutils.h"

#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// 0x00E20746: the brush where the source (mask) is white, the destination elsewhere.
constexpr DWORD RopBrushWhereMaskIsWhite = 0x00E20746;

int RoundInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp<double>(std::nearbyint(value), INT32_MIN, INT32_MAX));
}

void TextInColor(TCanvas* canvas, int x, int y, const AnsiString& text, TColor color)
{
    canvas->GetFont()->SetColor(color);
    canvas->TextOut(x, y, text);
}

// A coordinate moved by any amount stays within a quarter of the int range: off every canvas when it
// was, and near enough that the width between two such coordinates still fits an int.
int Within(Int64 coordinate)
{
    return static_cast<int>(std::clamp<Int64>(coordinate, INT_MIN / 4, INT_MAX / 4));
}

// Steps [First, Last) of a repeated drawing that can reach the visible part of a canvas.
struct TStepRange {
    Int64 First;
    Int64 Last;
};

// The steps i at which at + sign * i lies in [low, high].
TStepRange StepsAlong(Int64 at, int sign, Int64 low, Int64 high)
{
    return sign > 0 ? TStepRange{low - at, high - at + 1} : TStepRange{at - high, at - low + 1};
}

// Calls step for every i in [0, count) that lies in one of the ranges, each once and in increasing order.
template <typename TStep>
void ForEachStep(std::vector<TStepRange> ranges, Int64 count, TStep step)
{
    for (TStepRange& range : ranges) {
        range.First = std::max<Int64>(range.First, 0);
        range.Last = std::min<Int64>(range.Last, count);
    }
    std::sort(ranges.begin(), ranges.end(), [](const TStepRange& a, const TStepRange& b) { return a.First < b.First; });
    Int64 next = 0;
    for (const TStepRange& range : ranges)
        for (Int64 i = std::max(next, range.First); i < range.Last; ++i) {
            step(i);
            next = i + 1;
        }
}

// The bands k >= 0 of a drawing that puts band k at start + k * size, size long, which reach [low, high):
// [First, Last), to be bounded further by the drawing's own count of bands.
TStepRange BandsOver(Int64 start, Int64 size, Int64 low, Int64 high)
{
    auto floorDiv = [](Int64 a, Int64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return {std::max<Int64>(0, floorDiv(low - start - size, size) + 1), std::max<Int64>(0, floorDiv(high - start - 1, size) + 1)};
}

}  // namespace

TSize DrawableSize(Int64 width, Int64 height)
{
    const Int64 w = std::clamp<Int64>(width, 0, MaxBitmapSide);
    const Int64 rows = w > 0 ? MaxBitmapBytes / 4 / w : MaxBitmapSide;
    const Int64 h = std::clamp<Int64>(height, 0, std::min<Int64>(MaxBitmapSide, rows));
    return TSize{static_cast<int>(w), static_cast<int>(h)};
}

int MinIntVal(int a, int b) { return a < b ? a : b; }

int MaxIntVal(int a, int b) { return a > b ? a : b; }

void AdjustRange(int& value, int min, int max)
{
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
}

int Percent(int value, int total)
{
    if (total == 0)
        throw EZeroDivide("Floating point division by zero");
    return RoundInt(static_cast<double>(value) / total * 100);
}

int SolveForX(int percent, int total) { return RoundInt(total * (percent * 0.01)); }

int SolveForY(int value, int total)
{
    if (total == 0)
        return 0;
    return RoundInt(static_cast<double>(value) * 100 / total);
}

// Held at the ends of the int range: a rectangle wider than an int goes is as wide as an int goes.
int WidthOf(const TRect& rect) { return ClampToInt(Int64(rect.Right) - rect.Left); }

int HeightOf(const TRect& rect) { return ClampToInt(Int64(rect.Bottom) - rect.Top); }

bool CompareRect(const TRect& a, const TRect& b) { return a == b; }

TRect BitmapRect(TBitmap* bitmap) { return Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()); }

TRect GlyphRect(TBitmap* bitmap, int index, int count)
{
    if (count <= 1)
        return BitmapRect(bitmap);
    const int w = bitmap->GetWidth() / count;
    // A frame far beyond the strip stays a rectangle at the limit of the coordinates.
    const auto at = [](Int64 x) { return static_cast<int>(std::clamp<Int64>(x, INT32_MIN, INT32_MAX)); };
    return Rect(at(Int64(index) * w), 0, at(Int64(index) * w + w), bitmap->GetHeight());
}

AnsiString GetStrParam(AnsiString& s, const AnsiString& separator)
{
    const std::size_t at = separator.empty() ? AnsiString::npos : s.find(separator);
    if (at == AnsiString::npos) {
        AnsiString all = s;
        s.clear();
        return all;
    }
    AnsiString first = s.substr(0, at);
    s.erase(0, at + separator.size());
    return first;
}

void AllocateBitmaps(std::vector<TBitmap*>& bitmaps)
{
    for (TBitmap*& slot : bitmaps)
        slot = new TBitmap();
}

void DeallocateBitmaps(std::vector<TBitmap*>& bitmaps)
{
    for (TBitmap*& slot : bitmaps)
        FreeObject(slot);
}

TColor Color2RGB(TColor color)
{
    if (color < 0)
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

void GetRGB(TColor color, Byte& r, Byte& g, Byte& b)
{
    const DWORD rgb = static_cast<DWORD>(Color2RGB(color));
    r = GetRValue(rgb);
    g = GetGValue(rgb);
    b = GetBValue(rgb);
}

TColor AdjustColor(TColor color, int amount)
{
    Byte rgb[3];
    GetRGB(color, rgb[0], rgb[1], rgb[2]);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const Int64 v = Int64(rgb[i]) + amount;
        if (amount > 0)
            out[i] = v > 255 ? 254 : static_cast<int>(v);
        else
            out[i] = v < 0 ? 1 : static_cast<int>(v);
    }
    return static_cast<TColor>(RGB(out[0], out[1], out[2]));
}

namespace {

void Frame(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width, bool outline)
{
    if (width <= 0)
        return;
    canvas->GetPen()->SetWidth(1);
    // Ring i lies on the columns left + i and right - i and the rows top + i and bottom - i. Only the rings
    // with a line across the canvas's drawable box (a pixel of slack each side) are drawn: the others show
    // nothing, and a width anywhere in the int range costs a few rings per pixel of the box.
    const TRect box = canvas->GetClipRect();
    const Int64 left = rect.Left, top = rect.Top, right = Int64(rect.Right) - 1, bottom = Int64(rect.Bottom) - 1;
    const Int64 boxLeft = Int64(box.Left) - 1, boxRight = Int64(box.Right) + 1;
    const Int64 boxTop = Int64(box.Top) - 1, boxBottom = Int64(box.Bottom) + 1;
    const std::vector<TStepRange> seen = {
        StepsAlong(left, 1, boxLeft, boxRight), StepsAlong(right, -1, boxLeft, boxRight),
        StepsAlong(top, 1, boxTop, boxBottom), StepsAlong(bottom, -1, boxTop, boxBottom)};
    ForEachStep(seen, width, [&](Int64 i) {
        const int l = Within(left + i), t = Within(top + i), r = Within(right - i), b = Within(bottom - i);
        canvas->GetPen()->SetColor(topColor);
        canvas->Polyline({{l, b}, {l, t}, {r, t}});
        canvas->GetPen()->SetColor(bottomColor);
        canvas->Polyline({{r, t}, {r, b}, {outline ? l : Within(left + i - 1), b}});
    });
    rect.Left = Within(left + width);
    rect.Top = Within(top + width);
    rect.Right = Within(right + 1 - width);
    rect.Bottom = Within(bottom + 1 - width);
}

}  // namespace

void DrawFrame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    Frame(canvas, rect, topColor, bottomColor, width, false);
}

void DrawOutline3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    Frame(canvas, rect, topColor, bottomColor, width, true);
}

void DrawShape(TCanvas* canvas, TMvShapeType shape, int x, int y, int w, int h)
{
    // Worked in 64 bits and clamped to a billion pixels either way (far beyond any canvas), so that
    // neither the box nor its width and height overflow at the integer limits.
    Int64 bx = x, by = y, bw = w, bh = h;
    if (canvas->GetPen()->GetWidth() == 0) {
        --bw;
        --bh;
    }
    const Int64 s = std::min(bw, bh);
    if (shape == stSquare || shape == stRoundSquare || shape == stCircle) {
        bx += (bw - s) / 2;
        by += (bh - s) / 2;
        bw = s;
        bh = s;
    }
    static constexpr Int64 Far = Int64(1) << 30;
    const auto at = [](Int64 v) { return static_cast<int>(std::clamp<Int64>(v, -Far, Far)); };
    const int left = at(bx), top = at(by), right = at(bx + bw), bottom = at(by + bh), corner = at(s / 4);
    switch (shape) {
    case stRectangle:
    case stSquare: canvas->Rectangle(left, top, right, bottom); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(left, top, right, bottom, corner, corner); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(left, top, right, bottom); break;
    }
}

void Mvsysutils::DrawGradient(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, int direction,
                              int bandSize)
{
    if (bandSize < 1 || (direction != 0 && direction != 1))
        return;
    const Int64 w = std::max<Int64>(1, Int64(rect.Right) - rect.Left);
    const Int64 h = std::max<Int64>(1, Int64(rect.Bottom) - rect.Top);
    Byte r0, g0, b0, r1, g1, b1;
    GetRGB(startColor, r0, g0, b0);
    GetRGB(endColor, r1, g1, b1);
    const Int64 extent = direction == 0 ? h : w;
    const double dr = (static_cast<double>(r1) - r0) / extent * bandSize;
    const double dg = (static_cast<double>(g1) - g0) / extent * bandSize;
    const double db = (static_cast<double>(b1) - b0) / extent * bandSize;
    // Only the bands over the drawable box are filled, each in the colour its place in the run gives it: a
    // rectangle anywhere in the int range costs the bands of the box.
    const TRect box = canvas->GetClipRect();
    const Int64 start = direction == 0 ? rect.Top : rect.Left;
    TStepRange bands = direction == 0 ? BandsOver(start, bandSize, box.Top, box.Bottom)
                                      : BandsOver(start, bandSize, box.Left, box.Right);
    bands.Last = std::min(bands.Last, extent / bandSize + 1);
    double r = r0 + dr * bands.First, g = g0 + dg * bands.First, b = b0 + db * bands.First;
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    for (Int64 k = bands.First; k < bands.Last; ++k) {
        brush->SetColor(static_cast<TColor>(RGB(std::clamp(RoundInt(r), 0, 255), std::clamp(RoundInt(g), 0, 255),
                                                std::clamp(RoundInt(b), 0, 255))));
        const Int64 at = start + k * bandSize;
        if (direction == 0)
            canvas->FillRect(Rect(rect.Left, Within(at), Within(Int64(rect.Left) + w), Within(at + bandSize)));
        else
            canvas->FillRect(Rect(Within(at), rect.Top, Within(at + bandSize), Within(Int64(rect.Top) + h)));
        r += dr;
        g += dg;
        b += db;
    }
}

void DrawGradientExt(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, int style, int step)
{
    const Int64 w = Int64(rect.Right) - rect.Left;
    const Int64 h = Int64(rect.Bottom) - rect.Top;
    if (step < 1)
        return;
    Byte s[3], e[3];
    GetRGB(startColor, s[0], s[1], s[2]);
    GetRGB(endColor, e[0], e[1], e[2]);
    auto colorAt = [&](Int64 i, Int64 extent) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<int>((s[k] + (static_cast<Int64>(e[k]) - s[k]) * i / extent) & 0xFF);
        return static_cast<TColor>(RGB(c[0], c[1], c[2]));
    };
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    TPen* pen = canvas->GetPen();
    // Only the bands and lines that can reach the drawable box are drawn, in the colours their places in the
    // run give them: a rectangle anywhere in the int range costs what the box shows.
    const TRect box = canvas->GetClipRect();
    const Int64 right = Int64(rect.Left) + w, bottom = Int64(rect.Top) + h;
    auto rowBand = [&](Int64 at) { canvas->FillRect(Rect(rect.Left, Within(at), Within(right), Within(at + step))); };
    auto columnBand = [&](Int64 at) { canvas->FillRect(Rect(Within(at), rect.Top, Within(at + step), Within(bottom))); };
    switch (style) {
    case 1:
    case 2: {
        const bool rows = style == 1;
        const Int64 extent = rows ? h : w;
        if (extent < 1)
            return;
        const Int64 start = rows ? rect.Top : rect.Left;
        TStepRange bands = rows ? BandsOver(start, step, box.Top, box.Bottom) : BandsOver(start, step, box.Left, box.Right);
        // Style 1 stops before the extent, style 2 at it.
        bands.Last = std::min(bands.Last, rows ? (extent + step - 1) / step : extent / step + 1);
        for (Int64 k = bands.First; k < bands.Last; ++k) {
            brush->SetColor(colorAt(k * step, extent));
            if (rows)
                rowBand(start + k * step);
            else
                columnBand(start + k * step);
        }
        break;
    }
    case 3:
    case 4: {
        const Int64 extent = w + h;
        if (extent < 1)
            return;
        pen->SetWidth(step);
        // Line i runs along x + y = i (style 3) or x - y = i - h (style 4), step pixels wide.
        const Int64 slack = Int64(step) + 2;
        const Int64 low = style == 3 ? Int64(box.Left) + box.Top - slack : Int64(box.Left) - box.Bottom + h - slack;
        const Int64 high = style == 3 ? Int64(box.Right) + box.Bottom + slack : Int64(box.Right) - box.Top + h + slack;
        const Int64 first = std::max<Int64>(0, low / step);
        const Int64 last = std::min<Int64>(extent / step, high / step + 1);
        for (Int64 k = first; k <= last; ++k) {
            const Int64 i = k * step;
            pen->SetColor(colorAt(i, extent));
            if (style == 3) {
                canvas->MoveTo(Within(i), 0);
                canvas->LineTo(-1, Within(i));
            } else {
                canvas->MoveTo(0, Within(h - i));
                canvas->LineTo(Within(i), Within(h));
            }
        }
        break;
    }
    case 5:
    case 6: {
        const bool rows = style == 5;
        const Int64 extentAll = rows ? h : w;
        const Int64 half = extentAll / 2;
        if (extentAll < 2)
            return;
        // Band j lies at j * step from the start; the colours run up to the middle (n bands) and back down to
        // the first one again: band j takes offset j * step below n, (2n - j) * step from there on.
        const Int64 n = (half + step - 1) / step;
        const Int64 start = rows ? rect.Top : rect.Left;
        TStepRange bands = rows ? BandsOver(start, step, box.Top, box.Bottom) : BandsOver(start, step, box.Left, box.Right);
        bands.Last = std::min(bands.Last, 2 * n + 1);
        for (Int64 j = bands.First; j < bands.Last; ++j) {
            brush->SetColor(colorAt(j < n ? j * step : (2 * n - j) * step, half));
            if (rows)
                rowBand(start + j * step);
            else
                columnBand(start + j * step);
        }
        break;
    }
    default: break;
    }
}

TPoint GetTextSize(TCanvas* canvas, const AnsiString& text)
{
    TRect r;
    DrawText(canvas->GetHandle(), text, -1, &r, DT_CALCRECT);
    return {r.Width(), r.Height()};
}

void CalcTextBounds(TCanvas* canvas, const TRect& rect, TRect& textRect, const AnsiString& text)
{
    textRect = Rect(0, 0, WidthOf(rect), 0);
    DrawText(canvas->GetHandle(), text, -1, &textRect, DT_CALCRECT);
    // The exact centre, however large the rectangle; the result is held to the int range.
    const Int64 dx = (Int64(rect.Right) - rect.Left - textRect.Width() + 1) / 2 + rect.Left;
    const Int64 dy = (Int64(rect.Bottom) - rect.Top - textRect.Height() + 1) / 2 + rect.Top;
    textRect = Rect(ClampToInt(textRect.Left + dx), ClampToInt(textRect.Top + dy), ClampToInt(textRect.Right + dx),
                    ClampToInt(textRect.Bottom + dy));
}

void Mvsysutils::DrawButtonText(TCanvas* canvas, const AnsiString& text, const TRect& rect, bool enabled)
{
    canvas->GetBrush()->SetStyle(bsClear);
    TRect r = rect;
    if (enabled) {
        DrawText(canvas->GetHandle(), text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    OffsetRect(&r, 1, 1);
    canvas->GetFont()->SetColor(clBtnHighlight);
    DrawText(canvas->GetHandle(), text, -1, &r, 0);
    r = rect;
    canvas->GetFont()->SetColor(clBtnShadow);
    DrawText(canvas->GetHandle(), text, -1, &r, 0);
}

void Draw3DText(TCanvas* canvas, int x, int y, const AnsiString& text, TColor firstColor, TColor secondColor)
{
    canvas->GetBrush()->SetStyle(bsClear);
    const TColor own = canvas->GetFont()->GetColor();
    TextInColor(canvas, Within(Int64(x) + 1), Within(Int64(y) + 1), text, secondColor);
    TextInColor(canvas, Within(Int64(x) - 1), Within(Int64(y) - 1), text, firstColor);
    TextInColor(canvas, x, y, text, own);
}

void DrawShadowTextExt(TCanvas* canvas, int x, int y, const AnsiString& text, TColor shadowColor, int dx, int dy)
{
    canvas->GetBrush()->SetStyle(bsClear);
    const TColor own = canvas->GetFont()->GetColor();
    TextInColor(canvas, Within(Int64(x) + dx), Within(Int64(y) + dy), text, shadowColor);
    TextInColor(canvas, x, y, text, own);
}

void DrawOutlinedText(TCanvas* canvas, int x, int y, const AnsiString& text, TColor outlineColor, int width)
{
    const TColor own = canvas->GetFont()->GetColor();
    canvas->GetFont()->SetColor(outlineColor);
    canvas->GetBrush()->SetStyle(bsClear);
    if (width > 0) {
        // The copies of step i lie at (x +- i, y +- i); the text reaches at most its width plus its height
        // from there, whatever the font's turn. Only the steps with a copy that can reach the drawable box
        // are drawn, so a width anywhere in the int range costs a few steps per pixel of the box.
        const TRect box = canvas->GetClipRect();
        const TSize extent = canvas->TextExtent(text);
        const Int64 reach = Int64(extent.cx) + extent.cy;
        const Int64 boxLeft = box.Left - reach, boxRight = box.Right + reach;
        const Int64 boxTop = box.Top - reach, boxBottom = box.Bottom + reach;
        std::vector<TStepRange> seen;
        for (int sx : {1, -1})
            for (int sy : {1, -1}) {
                const TStepRange across = StepsAlong(x, sx, boxLeft, boxRight);
                const TStepRange down = StepsAlong(y, sy, boxTop, boxBottom);
                seen.push_back({std::max<Int64>({across.First, down.First, 1}), std::min(across.Last, down.Last)});
            }
        ForEachStep(seen, Int64(width) + 1, [&](Int64 i) {
            const int right = Within(x + i), left = Within(x - i), below = Within(y + i), above = Within(y - i);
            canvas->TextOut(right, below, text);
            canvas->TextOut(left, below, text);
            canvas->TextOut(left, above, text);
            canvas->TextOut(right, above, text);
        });
    }
    TextInColor(canvas, x, y, text, own);
}

namespace {

// An angle in whole degrees as the font's tenths; one too large for them is taken a whole number of turns
// nearer to 0, which points the text the same way.
int AngleTenths(int angle)
{
    const Int64 tenths = Int64(angle) * 10;
    return tenths >= INT_MIN && tenths <= INT_MAX ? static_cast<int>(tenths) : static_cast<int>(tenths % 3600);
}

}  // namespace

void SetCanvasTextAngle(TCanvas* canvas, int angle)
{
    LOGFONT logFont = canvas->GetFont()->GetLogFont();
    logFont.lfEscapement = logFont.lfOrientation = AngleTenths(angle);
    const HFONT turned = CreateFontIndirect(logFont);
    canvas->GetFont()->SetHandle(turned);
    DeleteObject(turned);
}

void CanvasTextOutAngle(TCanvas* canvas, int x, int y, int angle, const AnsiString& text)
{
    TFont saved;
    saved.Assign(canvas->GetFont());
    canvas->GetFont()->SetOrientation(AngleTenths(angle));
    try {
        canvas->TextOut(x, y, text);
    } catch (...) {
        canvas->GetFont()->Assign(&saved);
        throw;
    }
    canvas->GetFont()->Assign(&saved);
}

namespace {

// image := stretched bitmap inside the black parts of mask, image elsewhere.
void PaintThroughMask(TBitmap* image, TBitmap* mask, TBitmap* bitmap, int w, int h)
{
    TCanvas* canvas = image->GetCanvas();
    const TCopyMode oldMode = canvas->GetCopyMode();
    canvas->SetCopyMode(cmSrcInvert);
    canvas->StretchDraw(Rect(0, 0, w, h), bitmap);
    canvas->SetCopyMode(cmSrcAnd);
    canvas->Draw(0, 0, mask);
    canvas->SetCopyMode(cmSrcInvert);
    canvas->StretchDraw(Rect(0, 0, w, h), bitmap);
    canvas->SetCopyMode(oldMode);
}

}  // namespace

void StretchPaintOnText(TCanvas* canvas, const TRect& rect, int x, int y, const AnsiString& text, TBitmap* bitmap,
                        int angle)
{
    const int w = WidthOf(rect);
    const int h = HeightOf(rect);
    if (w <= 0 || h <= 0)
        return;
    auto mask = std::make_unique<TBitmap>();
    mask->SetSize(w, h);
    mask->GetCanvas()->GetBrush()->SetColor(clWhite);
    mask->GetCanvas()->FillRect(Rect(0, 0, w, h));
    mask->GetCanvas()->GetFont()->Assign(canvas->GetFont());
    mask->GetCanvas()->GetFont()->SetColor(clBlack);
    SetCanvasTextAngle(mask->GetCanvas(), angle);
    mask->GetCanvas()->GetBrush()->SetStyle(bsClear);
    mask->GetCanvas()->TextOut(x, y, text);
    auto image = std::make_unique<TBitmap>();
    image->SetSize(w, h);
    image->GetCanvas()->CopyRect(Rect(0, 0, w, h), canvas, Rect(0, 0, w, h));
    PaintThroughMask(image.get(), mask.get(), bitmap, w, h);
    canvas->Draw(0, 0, image.get());
}

void CalcImageTextLayout(TCanvas* canvas, const TRect& client, const TPoint& offset, const AnsiString& caption,
                         int layout, int margin, int spacing, const TPoint& glyphSize, TPoint& glyphPos,
                         TRect& textBounds)
{
    const TPoint clientSize{WidthOf(client), HeightOf(client)};
    TPoint textSize;
    if (!caption.empty()) {
        textBounds = Rect(0, 0, clientSize.X, 0);
        DrawText(canvas->GetHandle(), caption, -1, &textBounds, DT_CALCRECT);
        textSize = {textBounds.Width(), textBounds.Height()};
    } else {
        textBounds = Rect(0, 0, 0, 0);
    }
    // In 64 bits: a margin or spacing anywhere in the int range moves the glyph and the text off the
    // control instead of overflowing; the places are brought back into the int range at the end.
    Int64 glyphX = glyphPos.X, glyphY = glyphPos.Y, textX = 0, textY = 0;
    Int64 margin64 = margin, spacing64 = spacing;
    const bool horizontal = layout == 1 || layout == 2;
    if (horizontal) {
        glyphY = (Int64(clientSize.Y) - glyphSize.Y + 1) / 2;
        textY = (Int64(clientSize.Y) - textSize.Y + 1) / 2;
    } else {
        glyphX = (Int64(clientSize.X) - glyphSize.X + 1) / 2;
        textX = (Int64(clientSize.X) - textSize.X + 1) / 2;
    }
    if (textSize.X == 0 || glyphSize.X == 0)
        spacing64 = 0;
    const Int64 client1 = horizontal ? clientSize.X : clientSize.Y;
    const Int64 glyph1 = horizontal ? glyphSize.X : glyphSize.Y;
    const Int64 text1 = horizontal ? textSize.X : textSize.Y;
    if (margin64 == -1) {
        if (spacing64 == -1) {
            margin64 = (client1 - (glyph1 + text1)) / 3;
            spacing64 = margin64;
        } else {
            margin64 = (client1 - (glyph1 + spacing64 + text1) + 1) / 2;
        }
    } else if (spacing64 == -1) {
        spacing64 = (client1 - (margin64 + glyph1) - text1) / 2;
    }
    switch (layout) {
    case 1:
        glyphX = margin64;
        textX = glyphX + glyphSize.X + spacing64;
        break;
    case 2:
        glyphX = clientSize.X - margin64 - glyphSize.X;
        textX = glyphX - spacing64 - textSize.X;
        break;
    case 3:
        glyphY = margin64;
        textY = glyphY + glyphSize.Y + spacing64;
        break;
    case 4:
        glyphY = clientSize.Y - margin64 - glyphSize.Y;
        textY = glyphY - spacing64 - textSize.Y;
        break;
    default: break;
    }
    // Within half the int range, so that the sizes added to a place later still fit.
    auto place = [](Int64 value) { return static_cast<int>(std::clamp<Int64>(value, INT_MIN / 2, INT_MAX / 2)); };
    glyphPos.X = place(glyphX + client.Left + offset.X);
    glyphPos.Y = place(glyphY + client.Top + offset.Y);
    OffsetRect(&textBounds, place(textX + client.Left + offset.X), place(textY + client.Top + offset.Y));
}

void Mvsysutils::ClearBitmapCanvas(const TRect& rect, TBitmap* bitmap, TColor color)
{
    bitmap->SetSize(WidthOf(rect), HeightOf(rect));
    bitmap->GetCanvas()->GetBrush()->SetStyle(bsSolid);
    bitmap->GetCanvas()->GetBrush()->SetColor(color);
    bitmap->GetCanvas()->FillRect(rect);
}

TBitmap* CreateDitherPattern(TColor color1, TColor color2)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(8, 8);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(color2);
    canvas->FillRect(Rect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x % 2) == (y % 2))
                canvas->SetPixels(x, y, color1);
    return bitmap.release();
}

void DrawTiledBitmap(TCanvas* canvas, const TRect& rect, TBitmap* bitmap)
{
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    // Only the tiles over the drawable box, in the places the tiling from the rectangle's corner gives them:
    // a rectangle anywhere in the int range costs the tiles of the box.
    const TRect box = canvas->GetClipRect();
    auto first = [](Int64 start, Int64 visible, int size) {
        return visible <= start ? start : start + (visible - start) / size * size;
    };
    const Int64 right = std::min<Int64>(rect.Right, box.Right), bottom = std::min<Int64>(rect.Bottom, box.Bottom);
    for (Int64 y = first(rect.Top, box.Top, h); y < bottom; y += h)
        for (Int64 x = first(rect.Left, box.Left, w); x < right; x += w)
            canvas->Draw(static_cast<int>(x), static_cast<int>(y), bitmap);
}

void DrawBitmap(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& source, bool transparent,
                TColor transparentColor)
{
    if (transparent) {
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->BrushCopy(dest, bitmap, source, transparentColor);
    } else {
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->StretchDraw(dest, bitmap);
    }
}

void RecolorByMask(TBitmap* bitmap, TBitmap* copy, TColor fromColor, TColor toColor)
{
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    auto mask = std::make_unique<TBitmap>();
    mask->Assign(copy);
    mask->Mask(fromColor);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(toColor);
    HDC dc = canvas->GetHandle();
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, 0, 0, w, h, mask->GetCanvas()->GetHandle(), 0, 0, RopBrushWhereMaskIsWhite);
}

void ChangeBitmapColor(TBitmap* bitmap, TColor fromColor, TColor toColor)
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    copy->SetPixelFormat(pfDevice);
    RecolorByMask(bitmap, copy.get(), fromColor, toColor);
}

void DrawRasterPattern(TCanvas* canvas, const TRect& rect, TColor dotColor, TColor backColor, int dotSize, int gap)
{
    const Int64 pitch64 = static_cast<Int64>(dotSize) + gap;
    // A pitch of 0 or less would never step forward; a huge one would make a tile no bitmap can hold.
    if (pitch64 <= 0 || dotSize <= 0 || pitch64 > 4096)
        return;
    const int pitch = static_cast<int>(pitch64);
    const int tileSize = pitch * 20;
    auto tile = std::make_unique<TBitmap>();
    tile->SetSize(tileSize, tileSize);
    TCanvas* tc = tile->GetCanvas();
    tc->GetBrush()->SetStyle(bsSolid);
    tc->GetBrush()->SetColor(backColor);
    // The whole tile, whatever part of it rect covers: a tile never shows uninitialised pixels.
    tc->FillRect(Rect(0, 0, tileSize, tileSize));
    tc->GetBrush()->SetColor(dotColor);
    for (int y = 0; y <= tileSize; y += pitch)
        for (int x = 0; x <= tileSize; x += pitch)
            tc->FillRect(Rect(x, y, x + dotSize, y + dotSize));
    // Only the tiles over the drawable box, in their places from the rectangle's corner.
    const TRect box = canvas->GetClipRect();
    const TStepRange rows = BandsOver(rect.Top, tileSize, box.Top, std::min(box.Bottom, rect.Bottom));
    const TStepRange columns = BandsOver(rect.Left, tileSize, box.Left, std::min(box.Right, rect.Right));
    for (Int64 j = rows.First; j < rows.Last; ++j)
        for (Int64 i = columns.First; i < columns.Last; ++i)
            canvas->Draw(static_cast<int>(rect.Left + i * tileSize), static_cast<int>(rect.Top + j * tileSize), tile.get());
}

void StretchPaintOnRasterPattern(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, TColor dotColor,
                                 TColor backColor, int dotSize, int gap)
{
    const int w = WidthOf(rect);
    const int h = HeightOf(rect);
    if (w <= 0 || h <= 0)
        return;
    auto mask = std::make_unique<TBitmap>();
    mask->SetSize(w, h);
    DrawRasterPattern(mask->GetCanvas(), Rect(0, 0, w, h), clBlack, clWhite, dotSize, gap);
    auto image = std::make_unique<TBitmap>();
    image->SetSize(w, h);
    DrawRasterPattern(image->GetCanvas(), Rect(0, 0, w, h), dotColor, backColor, dotSize, gap);
    PaintThroughMask(image.get(), mask.get(), bitmap, w, h);
    canvas->Draw(0, 0, image.get());
}

void BitmapToLCD(TBitmap* dest, TBitmap* source, TColor dotColor, TColor backColor, int dotSize, int gap)
{
    const Int64 pitch = static_cast<Int64>(dotSize) + gap;
    const Int64 w = source->GetWidth() * pitch;
    const Int64 h = source->GetHeight() * pitch;
    if (pitch <= 0 || dotSize <= 0 || w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return;
    dest->SetSize(static_cast<int>(w), static_cast<int>(h));
    StretchPaintOnRasterPattern(dest->GetCanvas(), Rect(0, 0, static_cast<int>(w), static_cast<int>(h)), source,
                                dotColor, backColor, dotSize, gap);
}
