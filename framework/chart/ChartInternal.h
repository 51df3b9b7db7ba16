// Between the chart's units (Chart.cpp, ChartAxes.cpp, ChartSeries.cpp): the drawing helpers every
// part of the picture uses, with pixel rules on screens and bitmaps and vectors on a page.
#pragma once

#include "framework/graphics/Graphics.h"

#include <vector>

namespace ChartInternal {

[[noreturn]] void IndexError(int index);
// A pen width or a margin scaled to the target canvas; never below one pixel unless it is zero.
int Scaled(int value, double scale);
void UseFont(TCanvas* canvas, TFont* font);
void UsePen(TCanvas* canvas, TPen* pen, double scale);
// Lines and shapes with the canvas's pen and brush: pixel rules on screens and bitmaps, vectors on a page.
void Line(TCanvas* canvas, int x1, int y1, int x2, int y2);
// A polyline that reaches its last point (the canvas leaves the last pixel out).
void DrawPolyline(TCanvas* canvas, const std::vector<TPoint>& points);
void DrawRectangle(TCanvas* canvas, const TRect& rect);
void DrawEllipse(TCanvas* canvas, const TRect& rect);
void DrawPolygon(TCanvas* canvas, const std::vector<TPoint>& points);
// A "nice" label step (1, 2 or 5 times a power of ten; for date-times a calendar step) at least `raw`.
double NiceStep(double raw, bool dateTime);

}  // namespace ChartInternal
