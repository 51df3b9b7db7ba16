// The map between a grid's columns and the data columns it shows.
#include "framework/controls/GridsColumnMap.h"

#include <algorithm>

// Builds both directions in one pass: hidden {false, true, false} gives FShown {0, 2} and FPlace
// {0, -1, 1}. FShown comes out ascending, which the binary search in NearestShown needs.
void TGridColumnMap::Assign(const std::vector<bool>& hidden)
{
    FAssigned = true;
    FHidden = hidden;
    FShown.clear();
    FPlace.assign(hidden.size(), -1);
    for (size_t i = 0; i < hidden.size(); ++i) {
        if (!hidden[i]) {
            FPlace[i] = static_cast<int>(FShown.size());
            FShown.push_back(static_cast<int>(i));
        }
    }
}

bool TGridColumnMap::IsHidden(int dataCol) const
{
    return dataCol >= 0 && dataCol < DataCount() && FHidden[static_cast<size_t>(dataCol)];
}

int TGridColumnMap::ShownPlace(int dataCol) const
{
    if (dataCol < 0 || dataCol >= DataCount())
        return -1;
    return FPlace[static_cast<size_t>(dataCol)];
}

int TGridColumnMap::DataColumnAt(int place) const
{
    if (place < 0 || place >= ShownCount())
        return -1;
    return FShown[static_cast<size_t>(place)];
}

int TGridColumnMap::NearestShown(int dataCol) const
{
    if (FShown.empty())
        return -1;
    // The first shown column not before dataCol. With FShown {0, 2, 5}, 3 gives 5, and 7 runs off
    // the end and falls back to 5.
    const auto next = std::lower_bound(FShown.begin(), FShown.end(), dataCol);
    return next != FShown.end() ? *next : FShown.back();
}
