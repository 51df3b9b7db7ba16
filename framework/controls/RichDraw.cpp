// Lays a rich document out line by line: a paragraph is cut into pieces of equal format at word ends, the
// pieces fill a line up to the right edge (a piece wider than the line stands alone), and each line is as
// high as its highest piece.
#include "framework/controls/RichDraw.h"

#include "framework/graphics/Gdi.h"

#include <algorithm>

// An empty paragraph, or a position at the end of the text, answers position itself.
size_t RichParagraphEnd(const WideString& text, size_t position)
{
    size_t end = position;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return end;
}

// The two tests in this order take CR LF as one break, while CR CR LF leaves an empty paragraph
// between two breaks.
size_t RichSkipLineBreak(const WideString& text, size_t position)
{
    if (position < text.size() && text[position] == u'\r')
        ++position;
    if (position < text.size() && text[position] == u'\n')
        ++position;
    return position;
}

std::vector<TRichPiece> CutRichPieces(TCanvas* canvas, const WideString& text, size_t from, size_t end,
                                      const TRichFormatAt& formatAt, const TRichUseFormat& useFormat)
{
    std::vector<TRichPiece> pieces;
    // In one format "ab  cd" gives the pieces "ab  " and "cd". A format change inside a word cuts
    // it too, so a line may break there.
    for (size_t i = from; i < end;) {
        size_t j = i;
        while (j < end && text[j] != u' ' && formatAt(j) == formatAt(i))
            ++j;
        while (j < end && text[j] == u' ' && formatAt(j) == formatAt(i))
            ++j;
        // Keeps the loop moving even if a format does not compare equal to itself.
        if (j == i)
            ++j;
        useFormat(formatAt(i));
        // Trailing spaces count in the width, so they can push a word to the next line.
        pieces.push_back({i, j, canvas->TextWidth(text.substr(i, j - i))});
        i = j;
    }
    return pieces;
}

size_t FitRichLine(const std::vector<TRichPiece>& pieces, size_t first, int lineLeft, int right, int& width)
{
    width = 0;
    size_t lineEnd = first;
    // The first piece is taken untested, or the caller's loop would stand still on a piece wider
    // than the line. With lineLeft 0, right 100 and widths 60, 30 and 20, two pieces fit and width
    // is 90.
    while (lineEnd < pieces.size() && (lineEnd == first || lineLeft + width + pieces[lineEnd].Width <= right)) {
        width += pieces[lineEnd].Width;
        ++lineEnd;
    }
    return lineEnd;
}

int RichLineHeight(TCanvas* canvas, const WideString& text, const std::vector<TRichPiece>& pieces, size_t first,
                   size_t last, const TRichFormatAt& formatAt, const TRichUseFormat& useFormat)
{
    int height = 0;
    for (size_t m = first; m < last; ++m) {
        useFormat(formatAt(pieces[m].From));
        height = std::max(height, canvas->TextHeight(text.substr(pieces[m].From, pieces[m].To - pieces[m].From)));
    }
    return height;
}

TPoint DrawRichDocument(TCanvas* canvas, const TRichDocument& document, const TRect& rect,
                        const TRichDrawOptions& options)
{
    TFont saved;
    saved.Assign(canvas->GetFont());
    const TBrushStyle savedBrush = canvas->GetBrush()->GetStyle();
    HDC dc = canvas->GetHandle();
    const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    // Points to device pixels, rounded towards zero: 18 points are 24 pixels at 96 dpi.
    auto points = [dpi](int value) { return value * dpi / 72; };
    const WideString& text = document.Text;
    const TRichCharFormat fallback;
    // A position past the character formats, such as an empty last paragraph, takes the last
    // format, or the default one when there are none.
    auto formatAt = [&](size_t i) -> const TRichCharFormat& {
        return i < document.Chars.size() ? document.Chars[i] : (document.Chars.empty() ? fallback : document.Chars.back());
    };
    // A size of 10 becomes 21 / 3 = 7 when raised or lowered.
    auto useFormat = [&](const TRichCharFormat& f) {
        TFont* font = canvas->GetFont();
        font->SetName(f.Name);
        // Raised and lowered characters are drawn in two thirds of their size, as the rich editor shows them.
        font->SetSize(f.Offset != 0 ? std::max(1, (f.Size * 2 + 1) / 3) : f.Size);
        font->SetColor(options.TextColor != clNone ? options.TextColor : f.Color);
        font->SetStyle(f.Style);
        font->SetCharset(f.Charset);
    };

    int saveIndex = 0;
    if (options.Render) {
        saveIndex = SaveDC(dc);
        IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
        canvas->GetBrush()->SetStyle(bsClear);
    }
    // y runs on below rect.Bottom, where drawing is merely clipped, so the answered height covers
    // all lines laid out.
    int y = rect.Top, widest = 0;
    size_t position = 0;
    // A document without paragraph formats still gets one paragraph, so an empty text has the
    // height of one line.
    const size_t paragraphs = std::max<size_t>(1, document.Paras.size());
    for (size_t p = 0; p < paragraphs && position <= text.size(); ++p) {
        // The mark closing the last paragraph opens no empty line after it.
        if (p > 0 && position >= text.size())
            break;
        const TRichParaFormat para = p < document.Paras.size() ? document.Paras[p] : TRichParaFormat{};
        const size_t end = RichParagraphEnd(text, position);
        const std::vector<TRichPiece> pieces = CutRichPieces(canvas, text, position, end, formatAt, useFormat);
        const int left = rect.Left + points(para.LeftIndent);
        // Without wrapping the edge lies so far out that FitRichLine takes the whole paragraph as
        // one line.
        const int right = options.WordWrap ? rect.Right - points(para.RightIndent) : 0x3FFFFFFF;
        size_t k = 0;
        bool firstLine = true;
        // The body runs once even without pieces, which gives an empty paragraph its line.
        do {
            const int lineLeft = left + (firstLine ? points(para.FirstIndent) : 0);
            int width = 0;
            const size_t lineEnd = FitRichLine(pieces, k, lineLeft, right, width);
            int height = RichLineHeight(canvas, text, pieces, k, lineEnd, formatAt, useFormat);
            // An empty line has nothing to measure, so sample letters in the format at the
            // paragraph's start give its height.
            if (height == 0) {
                useFormat(formatAt(position));
                height = canvas->TextHeight(WideString(u"Wg"));
            }
            // Both indents count, so a rectangle of the answered width holds the line with its
            // margins.
            widest = std::max(widest, lineLeft - rect.Left + width + points(para.RightIndent));
            if (options.Render) {
                const int lineRight = options.WordWrap ? right : rect.Right - points(para.RightIndent);
                int x = para.Alignment == taCenter       ? lineLeft + (lineRight - lineLeft - width) / 2
                        : para.Alignment == taRightJustify ? lineRight - width
                                                           : lineLeft;
                // The bullet hangs 12 points left of the text, but not beyond the rectangle's left
                // edge.
                if (firstLine && para.Numbering == nsBullet) {
                    useFormat(formatAt(position));
                    canvas->TextOut(std::max(rect.Left, lineLeft - points(12)), y, WideString(1, WideChar(0x2022)));
                }
                for (size_t m = k; m < lineEnd; ++m) {
                    const TRichCharFormat& format = formatAt(pieces[m].From);
                    useFormat(format);
                    const WideString piece = text.substr(pieces[m].From, pieces[m].To - pieces[m].From);
                    // Raised characters stand at the top of their line, lowered ones at its bottom.
                    const int top = format.Offset < 0 ? y + height - canvas->TextHeight(piece) : y;
                    canvas->TextOut(x, top, piece);
                    x += pieces[m].Width;
                }
            }
            y += height;
            k = lineEnd;
            firstLine = false;
        } while (k < pieces.size());
        position = RichSkipLineBreak(text, end);
    }
    if (options.Render) {
        RestoreDC(dc, saveIndex);
        canvas->GetBrush()->SetStyle(savedBrush);
    }
    // Needed after measuring too, because measuring also changes the canvas's font.
    canvas->GetFont()->Assign(&saved);
    return TPoint(widest, y - rect.Top);
}
