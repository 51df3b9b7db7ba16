// Hidden columns: flags and saved widths by real column.
#include "grid/core/HiddenColumns.h"

#include <algorithm>

// Keeps one flag and one width per real column in two vectors that Grow, Insert, Delete and Move
// change together, so an index valid in one is valid in the other. Columns past their end count as
// shown, which lets the vectors grow on demand. FHiddenColCount must equal the number of zero
// flags, because both index mappings return their argument unchanged when it is 0.
void THiddenColumns::Grow(int col)
{
    if (col >= static_cast<int>(FColumnVisible.size())) {
        FColumnVisible.resize(static_cast<size_t>(col) + 1, 1);
        FHiddenColWidths.resize(static_cast<size_t>(col) + 1, 0);
    }
}

bool THiddenColumns::IsHidden(int col) const
{
    return col >= 0 && col < static_cast<int>(FColumnVisible.size()) && !FColumnVisible[static_cast<size_t>(col)];
}

void THiddenColumns::SetFlag(int col, bool hidden)
{
    if (col < 0)
        return;
    Grow(col);
    FColumnVisible[static_cast<size_t>(col)] = !hidden;
}

void THiddenColumns::Hide(int col)
{
    // Hiding a hidden column again would raise the count twice for one flag, so it returns early.
    if (col < 0 || IsHidden(col))
        return;
    SetFlag(col, true);
    ++FHiddenColCount;
}

void THiddenColumns::Show(int col)
{
    if (!IsHidden(col))
        return;
    SetFlag(col, false);
    --FHiddenColCount;
}

int THiddenColumns::SavedWidth(int col) const
{
    return col >= 0 && col < static_cast<int>(FHiddenColWidths.size()) ? FHiddenColWidths[static_cast<size_t>(col)]
                                                                        : 0;
}

void THiddenColumns::SetSavedWidth(int col, int width)
{
    if (col < 0)
        return;
    Grow(col);
    FHiddenColWidths[static_cast<size_t>(col)] = width;
}

int THiddenColumns::RealIndex(int displCol, int totalCols) const
{
    if (FHiddenColCount == 0)
        return displCol;
    int shown = 0;
    for (int col = 0; col < totalCols; ++col) {
        if (!IsHidden(col)) {
            // With column 1 of 4 hidden, display column 1 passes column 0, skips 1 and finds
            // column 2; DisplIndex(2) gives 2 - 1 = 1 back.
            if (shown == displCol)
                return col;
            ++shown;
        }
    }
    return 0;
}

int THiddenColumns::DisplIndex(int col) const
{
    if (FHiddenColCount == 0)
        return col;
    const int below = std::min(col, static_cast<int>(FColumnVisible.size()));
    return col - static_cast<int>(std::count(FColumnVisible.begin(), FColumnVisible.begin() + std::max(0, below), 0));
}

void THiddenColumns::Insert(int col, int count)
{
    // A column past the tracked ones already counts as shown, so nothing needs inserting.
    if (col < 0 || count <= 0 || col >= static_cast<int>(FColumnVisible.size()))
        return;
    FColumnVisible.insert(FColumnVisible.begin() + col, static_cast<size_t>(count), 1);
    FHiddenColWidths.insert(FHiddenColWidths.begin() + col, static_cast<size_t>(count), 0);
}

void THiddenColumns::Delete(int col, int count)
{
    if (col < 0 || count <= 0 || col >= static_cast<int>(FColumnVisible.size()))
        return;
    const auto last = static_cast<size_t>(std::min(static_cast<int>(FColumnVisible.size()), col + count));
    // Counted before the erase, while the flags of the removed columns are still there.
    FHiddenColCount -= static_cast<int>(
        std::count(FColumnVisible.begin() + col, FColumnVisible.begin() + static_cast<long>(last), 0));
    FColumnVisible.erase(FColumnVisible.begin() + col, FColumnVisible.begin() + static_cast<long>(last));
    FHiddenColWidths.erase(FHiddenColWidths.begin() + col, FHiddenColWidths.begin() + static_cast<long>(last));
}

void THiddenColumns::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    Grow(std::max(from, to));
    const char flag = FColumnVisible[static_cast<size_t>(from)];
    const int width = FHiddenColWidths[static_cast<size_t>(from)];
    FColumnVisible.erase(FColumnVisible.begin() + from);
    FHiddenColWidths.erase(FHiddenColWidths.begin() + from);
    // The place is taken after the erase, so to is the final index: flags 1,0,1 with from 1 and to
    // 2 become 1,1 and then 1,1,0.
    FColumnVisible.insert(FColumnVisible.begin() + to, flag);
    FHiddenColWidths.insert(FHiddenColWidths.begin() + to, width);
}
