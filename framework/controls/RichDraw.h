// Rich text laid out in a rectangle of a canvas: paragraphs in their alignment and indents, words wrapped
// at the rectangle's right edge (or each paragraph on one line), every run in its character format.
#pragma once

#include "framework/controls/ComCtrlsRich.h"

struct TRichDrawOptions {
    bool WordWrap = true;
    // False measures only: nothing is drawn.
    bool Render = true;
    // Other than clNone: every character in this colour instead of its own.
    TColor TextColor = clNone;
};

// Draws document into rect, clipped to it, on a clear background, and answers the size the text needs:
// the widest line and the height of all lines (a line break ending the text opens no further line).
// The canvas's font and brush style are restored afterwards.
TPoint DrawRichDocument(TCanvas* canvas, const TRichDocument& document, const TRect& rect,
                        const TRichDrawOptions& options);
