// The grid's drawing routines: gradients, progress bars and pies, range indicators, error underlines,
// combo buttons and bitmaps with a transparent colour.
#include "grid/support/Gxutil.h"
#include "grid/support/Gxxpvs.h"

#include "framework/core/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct TRgb {
    int R, G, B;
};

TRgb Components(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

int RoundToInt(double value)
{
    return static_cast<int>(Round(value));
}

// A coordinate a rectangle's edge plus a distance away; rectangles and distances come from callers, so
// the sum is held at the ends of the int range rather than wrapped round.
int At(int edge, Int64 distance)
{
    return ClampToInt(Int64{edge} + distance);
}

// The text of a progress cell's own format: the format is the program's or the user's and is read while
// the cell paints, so one that cannot take the value (a "%s", a second number) shows as it was given
// rather than raising out of the painting.
AnsiString ProgressText(const AnsiString& format, int value)
{
    try {
        return Format(format, {value});
    } catch (const EConvertError&) {
        return format;
    }
}

}  // namespace

void Gxutil::DrawGradient(TCanvas* canvas, TColor fromColor, TColor toColor, int steps, const TRect& rect,
                          bool horizontal)
{
    if (toColor == clNone) {
        canvas->GetPen()->SetColor(fromColor);
        canvas->GetBrush()->SetColor(fromColor);
        canvas->Rectangle(rect);
        return;
    }
    if (steps <= 0)
        steps = 1;
    const TRgb from = Components(fromColor);
    const TRgb to = Components(toColor);
    const double size = static_cast<double>(horizontal ? rect.Width() : rect.Height()) / steps;
    // Band starts are signed: a cell partly off-screen, or a page in a mapping mode whose y axis points
    // up, has negative coordinates.
    const Int64 bandLength = static_cast<Int64>(Round(size)) + 1;
    for (int i = 0; i < steps; ++i) {
        const TColor color = static_cast<TColor>(RGB(RoundToInt(from.R + i * static_cast<double>(to.R - from.R) / steps),
                                                     RoundToInt(from.G + i * static_cast<double>(to.G - from.G) / steps),
                                                     RoundToInt(from.B + i * static_cast<double>(to.B - from.B) / steps)));
        canvas->GetPen()->SetColor(color);
        canvas->GetBrush()->SetColor(color);
        const Int64 offset = static_cast<Int64>(Round(i * size));
        if (horizontal)
            canvas->Rectangle(At(rect.Left, offset), rect.Top, At(rect.Left, offset + bandLength), rect.Bottom);
        else
            canvas->Rectangle(rect.Left, At(rect.Top, offset), rect.Right, At(rect.Top, offset + bandLength));
    }
}

TColor GradientAt(TColor fromColor, TColor toColor, int from, int to, int offset)
{
    if (toColor == clNone || to == from)
        return fromColor;
    const TRgb first = Components(fromColor);
    const TRgb second = Components(toColor);
    // The span and the offset are taken as they come, so in double: to - from of two ints can overflow.
    const double share = static_cast<double>(offset) / (static_cast<double>(to) - from);
    // Past either end a component would run out of its byte into its neighbour's.
    auto component = [&](int a, int b) { return RoundToInt(std::clamp(a + (b - a) * share, 0.0, 255.0)); };
    return static_cast<TColor>(RGB(component(first.R, second.R), component(first.G, second.G),
                                   component(first.B, second.B)));
}

TColor DarkenColor(TColor color)
{
    const TRgb c = Components(color);
    return static_cast<TColor>(RGB(c.R / 2, c.G / 2, c.B / 2));
}

void DrawProgressLin(TCanvas* canvas, TRect rect, TColor color, TColor textColor, TColor bkColor, TColor bkTextColor,
                     int value, int marginX, int marginY, int min, int max, const AnsiString& format,
                     TColor borderColor, bool textShift)
{
    const TColor savedBrush = canvas->GetBrush()->GetColor();
    canvas->GetPen()->SetColor(color);
    canvas->GetBrush()->SetColor(color);
    canvas->GetFont()->SetColor(textColor);

    // The share of the range between min and max, whatever min is; an empty range fills nothing and shows
    // the value itself. The text is that share, unclamped, so a value past the range says by how much.
    const double share =
        max == min ? 0.0 : (static_cast<double>(value) - min) * 100.0 / (static_cast<double>(max) - min);
    const double percent = std::clamp(share, 0.0, 100.0);
    const Int64 shown = max == min ? Int64{value} : static_cast<Int64>(std::llround(share));
    const AnsiString text = format.empty() ? IntToStr(shown) + "%" : ProgressText(format, value);

    rect = Rect(At(rect.Left, marginX), At(rect.Top, marginY), At(rect.Right, -Int64{marginX}),
                At(rect.Bottom, -Int64{marginY}));
    const int filledRight = At(rect.Left, static_cast<Int64>(Round(rect.Width() * percent / 100.0)));
    const TSize extent = canvas->TextExtent(text);
    const int x = At(rect.Left, (Int64{rect.Width()} - extent.cx) / 2);
    const int y = textShift ? At(rect.Top, (Int64{rect.Height()} + extent.cy) / 2)
                            : At(rect.Top, (Int64{rect.Height()} - extent.cy) / 2);

    const TRect filled(rect.Left, rect.Top, filledRight, rect.Bottom);
    if (filled.Right > filled.Left)
        canvas->TextRect(filled, x, y, text);
    canvas->GetPen()->SetColor(bkColor);
    canvas->GetBrush()->SetColor(bkColor);
    canvas->GetFont()->SetColor(bkTextColor);
    const TRect rest(filledRight, rect.Top, rect.Right, rect.Bottom);
    if (rest.Right > rest.Left)
        canvas->TextRect(rest, x, y, text);

    canvas->GetBrush()->SetColor(borderColor);
    canvas->GetPen()->SetColor(savedBrush);
    InflateRect(&rect, 1, 1);
    if (borderColor != clNone)
        canvas->FrameRect(rect);
    canvas->GetBrush()->SetColor(savedBrush);
    InflateRect(&rect, 1, 1);
    canvas->FrameRect(rect);
}

void DrawProgressPie(TCanvas* canvas, const TRect& rect, TColor color, int value, bool)
{
    canvas->GetPen()->SetColor(clGray);
    canvas->GetPen()->SetWidth(1);
    canvas->Ellipse(rect);
    const Int64 width = Int64{rect.Right} - rect.Left;
    const Int64 height = Int64{rect.Bottom} - rect.Top;
    const int centreX = At(rect.Left, width / 2);
    const int centreY = At(rect.Top, height / 2);
    const double radiusX = (width + 1) / 2.0;
    const double radiusY = (height + 1) / 2.0;
    const double angle = value / 100.0 * 2.0 * std::numbers::pi;
    auto onEdge = [&](double a) {
        return TPoint{At(centreX, static_cast<Int64>(Round(radiusX * std::sin(a)))),
                      At(centreY, -static_cast<Int64>(Round(radiusY * std::cos(a))))};
    };

    if (value > 0) {
        // The sector as a polygon of its outline: at 0 it is nothing and at a full turn the whole
        // ellipse, where a flood fill from a fixed seed filled the wrong side. In logical coordinates it
        // is right whichever way the canvas's y axis points.
        const double sweep = std::min(angle, 2.0 * std::numbers::pi);
        const int segments = std::max(2, static_cast<int>(std::ceil(sweep / (2.0 * std::numbers::pi) * 64)));
        std::vector<TPoint> points{{centreX, centreY}};
        for (int i = 0; i <= segments; ++i)
            points.push_back(onEdge(sweep * i / segments));
        canvas->GetBrush()->SetColor(color);
        canvas->GetPen()->SetColor(color);
        canvas->Polygon(points);
        // The grey outline drawn again over the sector's edge.
        canvas->GetPen()->SetColor(clGray);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->Ellipse(rect);
        canvas->GetBrush()->SetColor(color);
    }
    canvas->GetPen()->SetColor(clGray);
    canvas->MoveTo(centreX, rect.Top);
    canvas->LineTo(centreX, centreY);
    const TPoint end = onEdge(angle);
    canvas->LineTo(end.X, end.Y);
    canvas->GetBrush()->SetColor(color);
}

void DrawRangeIndicator(TCanvas* canvas, TRect rect, int value, int range, bool showValue, TColor negColor,
                        TColor posColor)
{
    InflateRect(&rect, -2, -2);
    const int half = rect.Width() / 2;
    if (range > 0) {
        value = std::clamp(value, -range, range);
        const int length = RoundToInt(static_cast<double>(value) * half / range);
        const TColor color = value < 0 ? negColor : posColor;
        canvas->GetPen()->SetColor(color);
        canvas->GetBrush()->SetColor(color);
        if (value < 0)
            canvas->Rectangle(At(rect.Left, Int64{half} + length), rect.Top, At(rect.Left, half), rect.Bottom);
        else if (length > 0)
            canvas->Rectangle(At(rect.Left, half), rect.Top, At(rect.Left, Int64{half} + length), rect.Bottom);
    }
    if (showValue) {
        canvas->GetBrush()->SetStyle(bsClear);
        TRect textRect = rect;
        canvas->TextRect(textRect, IntToStr(value), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    }
}

void DrawErrorLines(TControl*, TCanvas* canvas, const AnsiString& text, const TRect& rect, int offset, int first,
                    int count)
{
    // Where a character starts when the text is drawn from x = 0 on one line.
    const int textLength = static_cast<int>(text.size());
    auto positionOf = [&](int index) {
        index = std::clamp(index, 0, textLength);
        return canvas->TextWidth(text.substr(0, static_cast<size_t>(index)));
    };
    // first + count in 64 bits: both come from the cell's marker as they were set.
    const Int64 last = static_cast<Int64>(first) + count;
    const int startX = first < textLength ? positionOf(first) : positionOf(textLength) + 4;
    const int endX = last < textLength ? positionOf(static_cast<int>(last - 1)) : positionOf(textLength - 1) + 4;

    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetWidth(2);
    int x = startX;
    int phase = 3;
    const Int64 top = Int64{rect.Top} + offset;
    canvas->MoveTo(At(rect.Left, x), ClampToInt(top + 3));
    while (endX >= x) {
        phase = phase == 3 ? 0 : 3;
        canvas->LineTo(At(rect.Left, Int64{x} + 3), ClampToInt(top + phase));
        x += 3;
    }
    phase = phase == 3 ? 0 : 3;
    canvas->LineTo(At(rect.Left, Int64{x} + 3), ClampToInt(top + phase));
}

void DrawComboButton(TCanvas* canvas, HWND handle, const TRect& rect, bool themed)
{
    TRect button(At(rect.Right, -16), At(rect.Top, 1), rect.Right, At(rect.Bottom, -1));
    OffsetRect(&button, -2, 0);
    // A cell too low (or too far out) for a button shows none rather than a frame outside the cell.
    if (button.Right <= button.Left || button.Bottom <= button.Top)
        return;
    const HDC dc = canvas->GetHandle();
    if (themed && OpenThemeData && DrawThemeBackground && CloseThemeData) {
        const HTHEME theme = OpenThemeData(handle, u"combobox");
        DrawThemeBackground(theme, dc, 1, 1, &button, nullptr);
        CloseThemeData(theme);
        return;
    }
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
}

void DrawBitmapTransp(TCanvas* canvas, TBitmap* bitmap, TColor color, const TRect& rect)
{
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    TBitmap copy;
    copy.SetSize(width, height);
    copy.GetCanvas()->GetBrush()->SetColor(color);
    const TRect all(0, 0, width, height);
    copy.GetCanvas()->BrushCopy(all, bitmap, all, bitmap->GetCanvas()->GetPixels(0, 0));
    canvas->Draw(rect.Left, rect.Top, &copy);
}

void DrawBitmapResourceTransp(TCanvas* canvas, TColor color, const TRect& rect, const AnsiString& resourceName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(0, resourceName);
    DrawBitmapTransp(canvas, &bitmap, color, rect);
}
