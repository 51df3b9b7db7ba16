// Auxiliary objects of the string grid: integer lists that remember the cell they belong to, the
// list of sort columns with their directions, and the list of controls placed in cells.
#pragma once

#include "framework/core/Classes.h"

#include <functional>

class TControl;

// Told of a change of a list that belongs to a cell.
using TImageChangeEvent = std::function<void(TObject* sender, int acol, int arow)>;

// 32-bit signed integers in a list's slots, with the cell they belong to.
class TIntList : public TList {
public:
    TIntList(int col, int row);

    int GetInteger(int index) const;
    // Fires OnChange.
    void SetInteger(int index, int value);
    int Items(int index) const { return GetInteger(index); }
    // Add and Delete fire OnChange; Insert and Clear do not.
    int Add(int value);
    void Delete(int index);
    void Insert(int index, int value);
    int IndexOf(int value) const;
    // The items as decimal numbers joined by ",". Writing takes comma text (blanks skipped): the
    // list is cleared and each part added; a part that is not an integer raises EConvertError and
    // the parts before it stay.
    AnsiString GetStrValue() const;
    void SetStrValue(const AnsiString& value);

    int GetCol() const { return FCol; }
    int GetRow() const { return FRow; }

    TImageChangeEvent OnChange;

protected:
    void Changed();

private:
    int FCol;
    int FRow;
};

// Sort columns in priority order: the column in bits 0-30, bit 31 set for a descending column.
class TSortIndexList : public TIntList {
public:
    TSortIndexList() : TIntList(0, 0) {}

    static constexpr unsigned DescendingBit = 0x80000000u;

    void AddIndex(int column, bool ascending);
    // The position of the column's entry, or -1.
    int FindIndex(int column) const;
    // Flips the direction of the column's entry; nothing when the column is absent.
    void ToggleIndex(int column);
    int GetSortColumns(int position) const;
    // Replaces the column and keeps the direction.
    void SetSortColumns(int position, int column);
    // True for an ascending entry (bit 31 clear), the sense AddIndex gives the flag.
    bool GetSortDirections(int position) const;
    void SetSortDirections(int position, bool ascending);
};

// A control placed in a cell.
class TControlItem : public TObject {
public:
    TControlItem(int col, int row, TControl* control) : FCol(col), FRow(row), FControl(control) {}

    int GetCol() const { return FCol; }
    int GetRow() const { return FRow; }
    TControl* GetControl() const { return FControl; }

private:
    int FCol;
    int FRow;
    TControl* FControl;
};

// The controls placed in cells. The list owns its items, not the controls.
class TControlList : public TList {
public:
    TControlList() = default;
    ~TControlList() override;

    int AddControl(int col, int row, TControl* control);
    // The first item for the cell, or -1.
    int ControlIndex(int col, int row) const;
    TControlItem* GetControl(int index) const;
    // True when a windowed control of the list has this window handle.
    bool HasHandle(HWND handle) const;
    void RemoveControl(int index);
};
