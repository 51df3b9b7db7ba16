// What the grid's fuzz targets share: every cell of a grid and its size, so a refused input can be
// checked to have left the grid as it was.
#pragma once

#include "grid/core/Rudiviz.h"

#include <string>
#include <vector>

inline std::vector<AnsiString> GridSnapshot(TVedIvuzedOvuv* grid)
{
    std::vector<AnsiString> cells{std::to_string(grid->GetColCount()) + "," + std::to_string(grid->GetRowCount())};
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            cells.push_back(grid->GetCells(c, r));
    return cells;
}
