// Between the common controls' units (ComCtrls.cpp, ComCtrlsTabs.cpp, ComCtrlsRange.cpp,
// ComCtrlsDates.cpp, ComCtrlsListView.cpp, ComCtrlsTreeView.cpp): text measured without a window and the
// classic look's edges, fills and arrows. Not for callers outside framework/controls.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/graphics/Gdi.h"

namespace ComCtrlsInternal {

// Text width in a font without a window: tab and tool-bar layout is needed before a window exists.
int MeasureText(TFont* font, const AnsiString& text);
int MeasureText(TFont* font, const WideString& text);

// The caption without its accelerator marks ("&&" keeps one ampersand).
WideString WithoutAccel(const WideString& caption);

void Edge(TCanvas* canvas, TRect rect, UINT edge, UINT flags = BF_RECT);
void Fill(TCanvas* canvas, const TRect& rect, TColor color);
// A small filled triangle pointing up, down, left or right, centred in rect.
void Arrow(TCanvas* canvas, const TRect& rect, Word direction, bool enabled);

}  // namespace ComCtrlsInternal
