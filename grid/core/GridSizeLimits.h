// The bounds of sizes the string grid takes from its settings: the check boxes, radio buttons and lines
// it draws in cells (pixels), and lengths on a printed page (0.1 mm: ten metres).
#pragma once

constexpr int MaxCellControlSize = 1024;
constexpr int MaxPrintLength = 100000;
