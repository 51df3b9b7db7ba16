// Lines and shapes on a printer page or PDF drawn as vectors through the page's painter. The canvas's
// own pen path turns wide pens into pixel regions, which suits screens and bitmaps but makes a
// 600-dpi page slow and heavy; charts and reports switch to these on a vector canvas.
#pragma once

#include "framework/graphics/Graphics.h"

#include <vector>

// True when the canvas draws through a painter (printer page, PDF) rather than into pixels.
bool IsVectorCanvas(TCanvas* canvas);

// With the canvas's pen (and brush for the closed shapes), inside the canvas's clip box; coordinates are
// the canvas's logical ones. Nothing happens on a canvas that is not a vector canvas.
void VectorPolyline(TCanvas* canvas, const std::vector<TPoint>& points);
// Separate straight lines, each from a point to the next one (points holds pairs), as one path.
void VectorLines(TCanvas* canvas, const std::vector<TPoint>& points);
void VectorPolygon(TCanvas* canvas, const std::vector<TPoint>& points);
void VectorRectangle(TCanvas* canvas, const TRect& rect);
void VectorEllipse(TCanvas* canvas, const TRect& rect);
