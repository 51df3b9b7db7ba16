// One axis of a grid (its columns or its rows): how many there are, how many are fixed, each one's extent,
// the line after each, and the first scrolled one shown after the fixed band. Positions and hit tests in
// client pixels come from here, so the grid's painting, mouse and scrolling agree on one geometry.
#pragma once

#include <vector>

class TGridAxis {
public:
    int GetCount() const { return FCount; }
    // New entries take the default extent; the fixed count drops to count - 1 when the count reaches it.
    void SetCount(int value);
    int GetFixed() const { return FFixed; }
    void SetFixed(int value) { FFixed = value; }
    int GetDefaultExtent() const { return FDefaultExtent; }
    // Resets every extent to the new default.
    void SetDefaultExtent(int value);
    int GetExtent(int index) const;
    void SetExtent(int index, int value);
    int GetLineWidth() const { return FLineWidth; }
    void SetLineWidth(int value) { FLineWidth = value; }
    // The first non-fixed entry shown right after the fixed band (LeftCol, TopRow).
    int GetFirst() const { return FFirst; }
    void SetFirst(int value) { FFirst = value; }

    // Pixels the fixed entries take, their lines included.
    int FixedExtent() const;
    // Where an entry starts in client pixels with the current scroll position. Entries scrolled out before
    // the first one start at negative offsets from the fixed band, so a block reaching back is measured.
    int Start(int index) const;
    // The entry under a client pixel, -1 when none (past the last entry or the client size).
    int IndexAt(int pos, int clientExtent) const;
    // Non-fixed entries that fit whole from the first one on (at least 1 while any exists).
    int FullyVisibleCount(int clientExtent) const;
    // Entries of the default extent that fit whole after the fixed band (at least 1): the size of a window
    // of entries the grid fills from outside (a dataset's records).
    int DefaultFitCount(int clientExtent) const;
    // The last entry that shows at least partly.
    int LastVisible(int clientExtent) const;
    // The largest first entry that still fills the client extent (the scroll range's end).
    int MaxFirst(int clientExtent) const;
    bool IsVisible(int index, int clientExtent) const;

    // Moves one entry's extent from one place to another (the others shift).
    void Move(int from, int to);
    void Delete(int index);
    void Insert(int index);
    // A block of entries; inserted ones take the default extent.
    void Delete(int index, int count);
    void Insert(int index, int count);

private:
    int FCount = 0;
    int FFixed = 0;
    int FDefaultExtent = 0;
    int FLineWidth = 1;
    int FFirst = 0;
    std::vector<int> FExtents;
};
