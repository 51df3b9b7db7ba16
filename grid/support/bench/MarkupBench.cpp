// Cells per second the markup renderer draws: a typical two-line cell (bold, a colour, an anchor) drawn
// into a cell-sized rectangle of a bitmap, and the same cell only measured, as sizing a row does. Then the
// time one hostile 60 KB cell of 20,000 nested tags takes: as markup, and as the one long word the grid
// wraps at a narrow cell's width when the tags do not make it markup. Last, one cell of 25,000, 50,000
// and 100,000 tag pairs (16 bytes a pair, 1.6 MB at the most, as a loaded file may hold) drawn on one
// line as a cell without word wrap is, and measured wrapped as sizing its row does, medians of 5 rounds
// (or the rounds given as the first argument), each beside its yardstick: the smallest cell's time
// scaled by the pairs, which a renderer linear in the markup's length keeps to.
// Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen.
#include "grid/support/Sghtmle.h"

#include "framework/controls/Forms.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double CellsPerSecond(TCanvas* canvas, const AnsiString& markup, bool measureOnly, int cells, bool wrap = true)
{
    AnsiString anchor, plain, focused, title, id, value, type;
    int extentX = 0, extentY = 0, anchors = 0, number = 0;
    TRect anchorRect, controlRect;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < cells; ++i) {
        const int top = (i % 20) * 36;
        HTMLDrawEx(canvas, markup, Rect(0, top, 200, top + 36), nullptr, -1, -1, -1, 0, 1, false, measureOnly,
                   false, false, true, false, wrap, false, 1.0, clBlue, clNone, clNone, clGray, anchor, plain,
                   focused, title, extentX, extentY, anchors, number, anchorRect, controlRect, id, value, type,
                   nullptr, nullptr, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return cells / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Application->Initialize();
    TBitmap sheet;
    sheet.SetSize(200, 720);
    TCanvas* canvas = sheet.GetCanvas();
    canvas->GetFont()->SetName("Tahoma");
    canvas->GetFont()->SetSize(8);
    const AnsiString cell = "<B>Komora 3</B> <FONT COLOR=\"clred\">118.4</FONT> C<BR>"
                            "Ciklus <A HREF=\"c17\">17</A> &amp; para <I>otvorena</I>";
    CellsPerSecond(canvas, cell, false, 200); // warm the font caches
    std::printf("%-34s %14s\n", "two-line markup cell", "cells/s");
    std::printf("%-34s %14.0f\n", "drawn", CellsPerSecond(canvas, cell, false, 20000));
    std::printf("%-34s %14.0f\n", "measured only", CellsPerSecond(canvas, cell, true, 20000));

    AnsiString bold, underline;
    for (int i = 0; i < 20000; ++i) {
        bold += "<B>";
        underline += "<U>";
    }
    bold += "x";
    underline += "x";
    std::printf("%-34s %14s\n", "60 KB cell of 20,000 nested tags", "ms");
    std::printf("%-34s %14.1f\n", "markup drawn", 1000.0 / CellsPerSecond(canvas, bold, false, 1));
    const auto start = std::chrono::steady_clock::now();
    TRect narrow = Rect(0, 0, 64, 36);
    DrawText(canvas->GetHandle(), underline, -1, &narrow, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    const double wrapped = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %14.1f\n", "one word wrapped at 64 pixels", wrapped);

    for (const bool measureOnly : {false, true}) {
        std::printf("%-34s %14s %14s %8s\n",
                    measureOnly ? "a cell of tag pairs, measured" : "a cell of tag pairs, drawn", "ms", "linear ms",
                    "ratio");
        double smallestMsPerPair = 0;
        for (const int pairs : {25000, 50000, 100000}) {
            AnsiString cell;
            cell.reserve(static_cast<size_t>(pairs) * 16);
            for (int i = 0; i < pairs; ++i)
                cell += "<B>118.4</B> C, ";
            std::vector<double> times;
            for (int round = 0; round < rounds; ++round)
                times.push_back(1000.0 / CellsPerSecond(canvas, cell, measureOnly, 1, measureOnly));
            std::sort(times.begin(), times.end());
            const double ms = times[times.size() / 2];
            if (smallestMsPerPair == 0)
                smallestMsPerPair = ms / pairs;
            const double linear = smallestMsPerPair * pairs;
            char what[64];
            std::snprintf(what, sizeof what, "%d pairs (%.1f MB)", pairs, static_cast<double>(cell.size()) / 1e6);
            std::printf("%-34s %14.1f %14.1f %8.2f\n", what, ms, linear, ms / linear);
        }
    }
    return 0;
}
