// The bounds of a font's size and height: TFont cuts larger ones to them, and readers of settings refuse
// sizes beyond them.
#pragma once

// Points, either sign.
constexpr int MaxFontSize = 4096;
// Pixels, either sign.
constexpr int MaxFontHeight = 1 << 20;
