// A grid on a form, scratch files, and a snapshot of everything a load may change.
#pragma once

#include "framework/core/Classes.h"
#include "grid/core/tests/GridTestSupport.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

// A file name in a folder of this test process's own, removed with the object.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() / ("vd-gridfiles-" + std::to_string(random()));
        std::filesystem::create_directories(FPath);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    AnsiString File(const char* name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

inline AnsiString ReadBytes(const AnsiString& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const AnsiString& fileName, const AnsiString& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The counts, widths and texts of a grid, compared whole.
struct TGridSnapshot {
    int ColCount = 0;
    int RowCount = 0;
    std::vector<int> Widths;
    std::vector<AnsiString> Cells;

    explicit TGridSnapshot(TVedIvuzedOvuv* grid)
        : ColCount(grid->GetColCount()), RowCount(grid->GetRowCount())
    {
        for (int c = 0; c < ColCount; ++c)
            Widths.push_back(grid->GetColWidths(c));
        for (int r = 0; r < RowCount; ++r)
            for (int c = 0; c < ColCount; ++c)
                Cells.push_back(grid->GetCells(c, r));
    }
    bool operator==(const TGridSnapshot&) const = default;
};

// Sets the grid to the given rows of texts, sizes and fixed counts included.
inline void FillGrid(TVedIvuzedOvuv* grid, const std::vector<std::vector<AnsiString>>& rows, int fixedCols,
                     int fixedRows)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetColCount(static_cast<int>(rows.front().size()));
    grid->SetRowCount(static_cast<int>(rows.size()));
    grid->SetFixedCols(fixedCols);
    grid->SetFixedRows(fixedRows);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid->SetCells(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}
