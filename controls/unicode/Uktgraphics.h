// Wide text on canvases and pictures with wide file names. Every owner-drawn control of the kit draws and
// measures its captions, items and cells through these functions.
#pragma once

#include "framework/graphics/Graphics.h"

// Draws text at (x, y) with the canvas's font, text flags and brush; the pen ends at the end of the text.
void WideCanvasTextOut(TCanvas* canvas, int x, int y, const WideString& text);
// Draws text at (x, y) clipped to rect; the rectangle is filled with the brush unless the brush is clear.
// The pen does not move.
void WideCanvasTextRect(TCanvas* canvas, const TRect& rect, int x, int y, const WideString& text);
// The size of the text on one line; 0 x 0 when the device cannot measure.
TSize WideDCTextExtent(HDC dc, const WideString& text);
TSize WideCanvasTextExtent(TCanvas* canvas, const WideString& text);
int WideCanvasTextWidth(TCanvas* canvas, const WideString& text);
int WideCanvasTextHeight(TCanvas* canvas, const WideString& text);

// A picture loaded from and saved to files named in wide text.
class TUktPicture : public TPicture {
public:
    TUktPicture() = default;
    void LoadFromFile(const WideString& fileName);
    // Replaces the file as one step: a failure leaves the old file whole and no temporary file behind.
    // Nothing happens when the picture holds no graphic.
    void SaveToFile(const WideString& fileName);
};
