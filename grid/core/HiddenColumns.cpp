// Hidden columns: flags and saved widths by real column.
#include "grid/core/HiddenColumns.h"

#include <algorithm>

void THiddenColumns::Grow(int col)
{
    if (col >= static_cast<int>(FHidden.size())) {
        FHidden.resize(static_cast<size_t>(col) + 1, 0);
        FWidths.resize(static_cast<size_t>(col) + 1, 0);
    }
}

bool THiddenColumns::IsHidden(int col) const
{
    return col >= 0 && col < static_cast<int>(FHidden.size()) && FHidden[static_cast<size_t>(col)];
}

void THiddenColumns::SetFlag(int col, bool hidden)
{
    if (col < 0)
        return;
    Grow(col);
    FHidden[static_cast<size_t>(col)] = hidden;
}

void THiddenColumns::Hide(int col)
{
    if (col < 0 || IsHidden(col))
        return;
    SetFlag(col, true);
    ++FCount;
}

void THiddenColumns::Show(int col)
{
    if (!IsHidden(col))
        return;
    SetFlag(col, false);
    --FCount;
}

int THiddenColumns::SavedWidth(int col) const
{
    return col >= 0 && col < static_cast<int>(FWidths.size()) ? FWidths[static_cast<size_t>(col)] : 0;
}

void THiddenColumns::SetSavedWidth(int col, int width)
{
    if (col < 0)
        return;
    Grow(col);
    FWidths[static_cast<size_t>(col)] = width;
}

int THiddenColumns::RealIndex(int displCol, int totalCols) const
{
    if (FCount == 0)
        return displCol;
    int shown = 0;
    for (int col = 0; col < totalCols; ++col) {
        if (!IsHidden(col)) {
            if (shown == displCol)
                return col;
            ++shown;
        }
    }
    return 0;
}

int THiddenColumns::DisplIndex(int col) const
{
    if (FCount == 0)
        return col;
    const int below = std::min(col, static_cast<int>(FHidden.size()));
    return col - static_cast<int>(std::count(FHidden.begin(), FHidden.begin() + std::max(0, below), 1));
}

void THiddenColumns::Insert(int col, int count)
{
    if (col < 0 || count <= 0 || col >= static_cast<int>(FHidden.size()))
        return;
    FHidden.insert(FHidden.begin() + col, static_cast<size_t>(count), 0);
    FWidths.insert(FWidths.begin() + col, static_cast<size_t>(count), 0);
}

void THiddenColumns::Delete(int col, int count)
{
    if (col < 0 || count <= 0 || col >= static_cast<int>(FHidden.size()))
        return;
    const auto last = static_cast<size_t>(std::min(static_cast<int>(FHidden.size()), col + count));
    FCount -= static_cast<int>(std::count(FHidden.begin() + col, FHidden.begin() + static_cast<long>(last), 1));
    FHidden.erase(FHidden.begin() + col, FHidden.begin() + static_cast<long>(last));
    FWidths.erase(FWidths.begin() + col, FWidths.begin() + static_cast<long>(last));
}

void THiddenColumns::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    Grow(std::max(from, to));
    const char flag = FHidden[static_cast<size_t>(from)];
    const int width = FWidths[static_cast<size_t>(from)];
    FHidden.erase(FHidden.begin() + from);
    FWidths.erase(FWidths.begin() + from);
    FHidden.insert(FHidden.begin() + to, flag);
    FWidths.insert(FWidths.begin() + to, width);
}
