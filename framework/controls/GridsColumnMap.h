// Which data columns a grid shows. A grid whose columns stand for columns of its own (a database grid's
// field columns, say) may hide some of them: the grid then has its fixed columns and after them one
// column per shown data column, in order, so keys, clicks, painting and scrolling never meet a hidden one.
// This map turns the grid's column indexes into data column indexes and back.
#pragma once

#include <vector>

class TGridColumnMap {
public:
    // Whether a map was ever given; without one every scrolled grid column is its own data column.
    bool Assigned() const { return FAssigned; }
    // The data columns, true for each hidden one.
    void Assign(const std::vector<bool>& hidden);
    int DataCount() const { return static_cast<int>(FHidden.size()); }
    int ShownCount() const { return static_cast<int>(FShown.size()); }
    bool IsHidden(int dataCol) const;
    // The place of a shown data column among the shown ones; -1 for a hidden one or one outside.
    int ShownPlace(int dataCol) const;
    // The data column at a place among the shown ones; -1 outside.
    int DataColumnAt(int place) const;
    // The shown data column nearest to dataCol: itself, else the next shown one after it, else the last
    // shown one before it; -1 when none shows.
    int NearestShown(int dataCol) const;

private:
    bool FAssigned = false;
    std::vector<bool> FHidden;
    std::vector<int> FShown;   // the data column of each shown place
    std::vector<int> FPlace;   // the shown place of each data column, -1 hidden
};
