// The base of the string grid: a string grid whose cells carry optional property records in their object
// slots, can be merged into blocks drawn as one cell, are painted by the grid itself (merged blocks, its own
// grid lines, gradient backgrounds, the current row's colour) and can be undone through an undo component.
// State by concern: the records (CellRecords), the merged blocks (MergeMap), the undo list (UndoRedo).
// Definitions: Basegrid.cpp (cell store), GridMerge.cpp (blocks and their geometry), GridPaint.cpp
// (drawing), GridKeys.cpp (keys, wheel, selection), UndoRedo.cpp.
#pragma once

#include "framework/controls/Grids.h"
#include "grid/core/CellProperties.h"
#include "grid/core/CellRecords.h"
#include "grid/core/MergeMap.h"
#include "grid/core/UndoRedo.h"

#include <algorithm>

using TGetDisplTextEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value)>;
using TGetDisplWideTextEvent = std::function<void(TObject* sender, int ACol, int ARow, WideString& Value)>;

class TBaseGrid : public TStringGrid {
public:
    explicit TBaseGrid(TComponent* owner);
    ~TBaseGrid() override;

    // --- cell store ---
    // The text shown for a cell: a cell of a merged block reads its base cell, through the display-text
    // events for rows below the logical row count. Creates no record.
    AnsiString GetCellEx(int col, int row);
    // Writes a cell (the base cell for a cell of a block). Creates no record.
    void SetCellEx(int col, int row, const AnsiString& text);
    // The cell's record, made with the grid's defaults on first use; null only for a negative column or
    // row, which no cell has.
    TCellProperties* GetCellProperties(int col, int row);
    // Frees what the slot holds and stores props (may be null).
    void SetCellProperties(int col, int row, TCellProperties* props);
    bool HasCellProperties(int col, int row) const { return FRecords.Has(col, row); }
    TObject* GetObjectEx(int col, int row) const;
    void SetObjectEx(int col, int row, TObject* obj);
    TObject* GetGraphicObjectEx(int col, int row) const;
    void SetGraphicObjectEx(int col, int row, TObject* obj);
    // The raw slot and the raw text: no redirection, nothing freed, no events.
    TObject* GetGridObject(int col, int row) const { return GetObjects(col, row); }
    void SetGridObject(int col, int row, TObject* obj) { SetObjects(col, row, obj); }
    AnsiString GetGridCell(int col, int row) const { return GetCells(col, row); }
    void SetGridCell(int col, int row, const AnsiString& text) { SetCells(col, row, text); }
    // Empty the text and detach the records (not freed: the caller keeps them).
    void NilCell(int col, int row);
    void NilRow(int row);
    void NilCol(int col);
    // Free the records (and any object a slot holds).
    void ClearPropRect(int col1, int row1, int col2, int row2);
    void ClearPropRow(int row);
    void ClearPropCell(int col, int row);
    void ClearProps();
    // Copy texts and records; the records are then shared and the caller detaches one side.
    void CopyRows(int destRow, int sourceRow);
    void CopyCols(int destCol, int sourceCol);
    // Invalidates the cell's rectangle, the whole block for a merged cell.
    void RepaintCell(int col, int row);

    bool GetWordWrap() const { return FWordWrap; }
    virtual void SetWordWrap(bool value) { FWordWrap = value; }
    int GetLogicalRowCount() const { return FLogicalRowCount; }
    void SetLogicalRowCount(int value) { FLogicalRowCount = value; }
    bool GetLastRowIsFooter() const { return FLastRowIsFooter; }
    void SetLastRowIsFooter(bool value) { FLastRowIsFooter = value; }

    // --- merged cells ---
    virtual void MergeCells(int col, int row, int cols, int rows);
    virtual void SplitCells(int col, int row);
    TPoint BaseCell(int col, int row) const { return FMerges.BaseCell(col, row); }
    bool IsBaseCell(int col, int row) const { return FMerges.IsBaseCell(col, row); }
    bool IsBaseCellEx(int col, int row, int& baseCol, int& baseRow) const;
    // Makes the base cell of the current cell's block current.
    void SelectBaseCell();
    // The block holding display cell (col, row), in display columns: its base cell at the top left, its
    // last shown column and last row at the bottom right; the cell alone when it is not merged.
    TGridRect ShownBlock(int col, int row) const;
    TPoint CellSpan(int col, int row) const { return FMerges.CellSpan(col, row); }
    TPoint CellExt(int col, int row) const { return FMerges.CellExt(col, row); }
    TGridRect FullCell(int col, int row) const { return FMerges.FullCell(col, row); }
    bool IsMergedCell(int col, int row) const { return FMerges.IsMerged(col, row); }
    bool IsXMergedCell(int col, int row) const { return FMerges.IsXMerged(col, row); }
    bool IsYMergedCell(int col, int row) const { return FMerges.IsYMerged(col, row); }
    int MinRowSpan(int row) const { return FMerges.MinRowSpan(row, GetColCount(), GetRowCount()); }
    int MaxRowSpan(int row) const { return FMerges.MaxRowSpan(row, GetColCount()); }
    bool RowSpanIdentical(int row1, int row2) const { return FMerges.RowSpanIdentical(row1, row2, GetColCount()); }
    bool ColSpanIdentical(int col1, int col2) const { return FMerges.ColSpanIdentical(col1, col2, GetRowCount()); }
    // One cell's client rectangle, also when scrolled out of view; col is a display column.
    TRect GetCellRect(int col, int row) const;
    // The client rectangle of the cell shown at display column col, or of its whole block: a block is
    // recorded by storage column and covers the display columns of its shown columns.
    TRect CellRect(int col, int row) const;
    TPoint CellSize(int col, int row) const;
    int FixedColsWidth() const;
    int FixedRowsHeight() const;
    void RepaintFixedMergedCols();
    void RepaintFixedMergedRows();

    // --- drawing ---
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    // The lines the grid draws inside its cells (the platform's own line width stays 0).
    int GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TColor GetGridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor value);
    bool GetActiveRowShow() const { return FActiveRowShow; }
    void SetActiveRowShow(bool value);
    TColor GetActiveRowColor() const { return FActiveRowColor; }
    void SetActiveRowColor(TColor value);
    int GetPaintPass() const { return FPaintPass; }
    // In the selection rectangle, or in a block that holds the current cell.
    bool IsSelected(int col, int row) const;

    // --- undo ---
    TRudIvizUndoRedo* GetUndoRedo() const { return FUndoRedo; }
    void SetUndoRedo(TRudIvizUndoRedo* value);

    // Display column of a storage column (the next shown one for a hidden column) and the storage column
    // shown at a display column; the base grid hides no columns.
    virtual int DisplColIndex(int col) const { return col; }
    virtual int RealColIndex(int col) const { return col; }

    TGetDisplTextEvent OnGetDisplText;
    TGetDisplWideTextEvent OnGetDisplWideText;

protected:
    virtual void GetDisplText(int col, int row, AnsiString& value);
    virtual void GetDisplWideText(int col, int row, WideString& value);
    virtual void GetDefaultProps(int col, int row, TFont* font, TBrush* brush, TColor& colorTo, TAlignment& align,
                                 TVAlignment& valign, bool& wordWrap);
    virtual void FloatFooterUpdate() {}
    virtual void DrawGridCell(TCanvas* canvas, int col, int row, TRect rect, TGridDrawState state);
    virtual void GetVisualProperties(int col, int row, TGridDrawState& state, bool print, bool useSelection,
                                     bool remap, TBrush* brush, TColor& colorTo, TFont* font, TAlignment& align,
                                     TVAlignment& valign, bool& wordWrap);
    virtual bool IsFixed(int /*col*/, int /*row*/) { return false; }
    virtual bool HasNodes() { return false; }
    virtual int NodeIndent(int /*row*/) { return 0; }

    void Paint() override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(Word& key, TShiftState shift) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void TopLeftChanged() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void Notification(TComponent* component, TOperation operation) override;

    TCellRecords FRecords;
    TMergeMap FMerges;

private:
    void FillDefaults(TCellProperties* record);
    // The client rectangle of the block with base cell base and spans span (storage columns).
    TRect BlockRect(TPoint base, TPoint span) const;
    // Paints the cell or block shown at display column ACol over rect (its CellRect), whose base cell is in
    // storage column baseCol.
    void PaintCellAt(int ACol, int ARow, int baseCol, TRect rect, TGridDrawState AState);

    int FLogicalRowCount = 0;
    bool FLastRowIsFooter = false;
    bool FWordWrap = true;
    bool FDefaultDrawing = false;
    int FGridLineWidth = 1;
    TColor FGridLineColor = clSilver;
    bool FActiveRowShow = false;
    TColor FActiveRowColor = clInfoBk;
    int FPaintPass = 1;
    TRudIvizUndoRedo* FUndoRedo = nullptr;
};
