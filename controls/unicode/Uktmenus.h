// Shortcut texts and hot keys of wide captions.
#pragma once

#include "framework/core/Types.h"

// A key in the low byte, modifiers in the high byte.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// "Shift+", "Ctrl+", "Alt+" and the key's name; empty for a key without a name.
WideString WideShortCutToText(TShortCut shortCut);
// The shortcut a text names (prefixes "Shift+", "^", "Ctrl+", "Alt+" are case-sensitive), or 0.
TShortCut WideTextToShortCut(const WideString& text);
// The character marked by "&" in a caption ("&&" is a literal "&"; the last mark wins).
WideString WideGetHotkey(const WideString& text);
// The caption without its marks; on a Far-East locale "(&F)" goes with its parentheses.
WideString WideStripHotkey(const WideString& text);
bool WideSameCaption(const WideString& text1, const WideString& text2);
// True on a Far-East system locale (Japanese, Chinese, Korean).
bool UktSysLocaleFarEast();
