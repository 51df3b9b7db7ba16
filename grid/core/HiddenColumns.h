// The string grid's hidden columns: a flag and a saved width per real column, as many as the store has
// columns (no fixed limit), and the mapping between real and display column indexes.
#pragma once

#include <vector>

class THiddenColumns {
public:
    bool IsHidden(int col) const;
    // Sets the flag alone; Hide and Show also keep the count.
    void SetFlag(int col, bool hidden);
    void Hide(int col);
    void Show(int col);
    int Count() const { return FHiddenColCount; }
    // The width a column had when it was hidden (0 for one never saved).
    int SavedWidth(int col) const;
    void SetSavedWidth(int col, int width);

    // The real column shown at display column displCol among totalCols storage columns; 0 when none is.
    int RealIndex(int displCol, int totalCols) const;
    // The display column of a real column: the column minus the hidden ones before it.
    int DisplIndex(int col) const;

    // Column insertion, removal and moves keep flags and saved widths on their real columns.
    void Insert(int col, int count);
    void Delete(int col, int count);
    void Move(int from, int to);

private:
    void Grow(int col);
    std::vector<char> FColumnVisible;     // 1: the real column is shown; columns past it are shown
    std::vector<int> FHiddenColWidths;   // the width each column had when it was hidden
    int FHiddenColCount = 0;
};
