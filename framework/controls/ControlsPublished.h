// The published basics every control shares, as rows of the published-property table
// (framework/core/Published.h): a control class's DefineProperties calls PublishControl (and
// PublishWinControl for windowed controls) before its own rows, then lists the colour and font rows
// whose defaults are its own (p.Color("Color", ...), p.Font("Font", GetFont()), ParentColor, ParentFont).
#pragma once

#include "framework/controls/Controls.h"
#include "framework/graphics/GraphicsPublished.h"

inline constexpr const char* AlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
inline constexpr const char* AnchorNames[] = {"akLeft", "akTop", "akRight", "akBottom"};

// Left, Top, Width and Height (always written), Align (alNone), Anchors (akLeft, akTop), Cursor
// (crDefault), Enabled (true), Hint (empty), ParentShowHint (true), ShowHint (false), Tag (0) and
// Visible (true).
void PublishControl(TFiler* filer, TControl* control);
// TabStop, with the class's published default, and TabOrder (-1: none).
void PublishWinControl(TFiler* filer, TWinControl* control, bool tabStopDefault);
