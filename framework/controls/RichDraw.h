// Rich text laid out in a rectangle of a canvas: paragraphs in their alignment and indents, words wrapped
// at the rectangle's right edge (or each paragraph on one line), every run in its character format.
#pragma once

#include "framework/controls/ComCtrlsRich.h"

#include <cstddef>
#include <functional>
#include <vector>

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

// The layout steps the document's drawing and printing share. formatAt answers a character's format,
// useFormat puts a format on the canvas.
using TRichFormatAt = std::function<const TRichCharFormat&(size_t)>;
using TRichUseFormat = std::function<void(const TRichCharFormat&)>;

// A stretch of a paragraph in one format: a word with its trailing spaces, or the part of it one format covers.
struct TRichPiece {
    size_t From, To;
    int Width;
};

// Where the paragraph starting at position ends: its line break or the end of the text.
size_t RichParagraphEnd(const WideString& text, size_t position);
// The start of the next paragraph: position past the line break (CR, LF or CR LF) at it, if any.
size_t RichSkipLineBreak(const WideString& text, size_t position);
// text[from, end) cut into pieces, each measured on canvas in its format.
std::vector<TRichPiece> CutRichPieces(TCanvas* canvas, const WideString& text, size_t from, size_t end,
                                      const TRichFormatAt& formatAt, const TRichUseFormat& useFormat);
// The end of the line opening at piece first: pieces fill it from lineLeft up to right, a first piece wider
// than that standing alone; width gets the line's width.
size_t FitRichLine(const std::vector<TRichPiece>& pieces, size_t first, int lineLeft, int right, int& width);
// The height of the highest of pieces [first, last) on canvas; 0 for none.
int RichLineHeight(TCanvas* canvas, const WideString& text, const std::vector<TRichPiece>& pieces, size_t first,
                   size_t last, const TRichFormatAt& formatAt, const TRichUseFormat& useFormat);
