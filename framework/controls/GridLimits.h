// The bounds of a grid's geometry. An extent (a column's width, a row's height) or a line width beyond
// GridMaxExtent is cut to it (what a window can be wide), a negative one to 0; sums of extents are taken
// in 64 bits, and positions a grid answers lie within plus or minus GridMaxPosition, so a position plus an
// extent never overflows.
#pragma once

#include <climits>

constexpr int GridMaxExtent = 16777215;
constexpr int GridMaxPosition = 1 << 30;

// How far past the grid's columns and rows a cell may be written (a cell just past the last row, a spare
// slot). The store is dense up to its farthest cell, so a write farther out is ignored rather than
// growing it to the end of the int range.
constexpr int GridCellReach = 4096;

// Whether a count of columns or rows can take `more` (at least 0) and stay an int: an insertion that
// would pass the int range is refused, not wrapped.
constexpr bool GridCountTakes(int count, int more) { return static_cast<long long>(count) + more <= INT_MAX; }
