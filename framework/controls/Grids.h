// The grid base: TCustomGrid (columns and rows with fixed bands, scrolling, the current cell and the
// selection, keyboard and mouse navigation, sizing and moving of columns and rows, the in-place editor),
// TDrawGrid (cells the program draws), TStringGrid (a text and an object per cell) and TInplaceEdit.
// The grid draws itself on its canvas; each cell goes through the virtual DrawCell.
// Definitions by concern: Grids.cpp (state, selection, scrolling, operations), GridsPaint.cpp,
// GridsInput.cpp (keys, mouse, wheel, timer, scroll bars), GridsEdit.cpp (the in-place editor),
// GridsString.cpp (the draw and string grids).
#pragma once

#include "framework/controls/GridsAxis.h"
#include "framework/controls/GridsColumnMap.h"
#include "framework/controls/GridsStore.h"
#include "framework/controls/Mask.h"
#include "framework/controls/ScrollBarParts.h"
#include "framework/controls/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <vector>

class TCustomGrid;
class TInplaceEdit;

VD_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
    goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

using TSelectCellEvent = std::function<void(TObject* sender, int ACol, int ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TGetEditEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent = std::function<void(TObject* sender, int ACol, int ARow, const AnsiString& Value)>;
using TMovedEvent = std::function<void(TObject* sender, int FromIndex, int ToIndex)>;

class TCustomGrid : public TCustomControl {
public:
    // The timer that scrolls while a drag selection is held outside the cells.
    static constexpr UINT ScrollTimerId = 1;
    static constexpr UINT ScrollTimerMs = 60;
    // Pixels either side of a border where the mouse sizes a column or a row.
    static constexpr int SizingZone = 3;

    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    // --- dimensions ---
    int GetColCount() const { return FCols.GetCount(); }
    void SetColCount(int value);
    int GetRowCount() const { return FRows.GetCount(); }
    void SetRowCount(int value);
    int GetFixedCols() const { return FCols.GetFixed(); }
    // EInvalidGridOperation when not below the column count.
    void SetFixedCols(int value);
    int GetFixedRows() const { return FRows.GetFixed(); }
    void SetFixedRows(int value);
    int GetDefaultColWidth() const { return FCols.GetDefaultExtent(); }
    // Resets every column's width.
    void SetDefaultColWidth(int value);
    int GetDefaultRowHeight() const { return FRows.GetDefaultExtent(); }
    void SetDefaultRowHeight(int value);
    int GetColWidths(int index) const { return FCols.GetExtent(index); }
    void SetColWidths(int index, int value);
    int GetRowHeights(int index) const { return FRows.GetExtent(index); }
    void SetRowHeights(int index, int value);
    int GetGridLineWidth() const { return FCols.GetLineWidth(); }
    void SetGridLineWidth(int value);
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    TGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TGridOptions value);
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The look of the bars (standard by default). A flat look draws them GetBarWidth() thick, so the client
    // area grows or shrinks with the width; standard bars keep the system's width.
    TScrollBarLook GetBarLook() const { return FBarLook; }
    void SetBarLook(TScrollBarLook value);
    int GetBarWidth() const { return FBarWidth; }
    void SetBarWidth(int value);
    // The colours of flat bars: the track and the arrows (clNone: the standard colours).
    TColor GetBarColor() const { return FBarColors.Track; }
    void SetBarColor(TColor value);
    TColor GetBarArrowColor() const { return FBarColors.Arrow; }
    void SetBarArrowColor(TColor value);
    // How thick the bars are drawn now.
    int GetBarThickness() const;
    TRect GetNonClientInsets() const override;
    // Sum of the column widths and row heights with their lines.
    int GetGridWidth() const;
    int GetGridHeight() const;

    // --- data columns ---
    // For a grid whose columns stand for data columns of its own, some hidden: after the fixed columns the
    // grid has one column per shown data column (at least one, standing for none when none shows).
    void SetDataColumns(const std::vector<bool>& hidden);
    // The data column of a grid column (-1 for a fixed column or one standing for none); the grid column
    // of a data column (for a hidden one the nearest shown one; -1 when none shows). Without data columns
    // every scrolled grid column is its own data column, counted from 0.
    int RawToDataColumn(int ACol) const;
    int DataToRawColumn(int dataCol) const;
    const TGridColumnMap& ColumnMap() const { return FColumnMap; }

    // --- current cell, selection ---
    int GetCol() const { return FCurrent.X; }
    void SetCol(int value);
    int GetRow() const { return FCurrent.Y; }
    void SetRow(int value);
    int Col() const { return FCurrent.X; }
    int Row() const { return FCurrent.Y; }
    // Left/Top of the rectangle become the anchor, Right/Bottom the current cell.
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& value);
    // Moves the current cell (through SelectCell); the anchor follows when moveAnchor, and the cell is
    // scrolled into view when show.
    void MoveColRow(int ACol, int ARow, bool moveAnchor, bool show);

    // --- scrolling ---
    int GetLeftCol() const { return FCols.GetFirst(); }
    void SetLeftCol(int value);
    int GetTopRow() const { return FRows.GetFirst(); }
    void SetTopRow(int value);
    // Non-fixed columns and rows that show whole.
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    // The cell under a client point; -1 for an axis outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& ACol, int& ARow) const;
    // The cell's client rectangle (the line after it excluded); empty for a cell out of view.
    TRect CellRect(int ACol, int ARow) const;
    // Whether the cell shows at least partly now.
    bool IsCellVisible(int ACol, int ARow) const;
    // Where the cell would lie with the current scroll position, in view or not.
    TRect CellBounds(int ACol, int ARow) const;
    // A bar on a scale of its own instead of columns and rows (a grid that sizes its thumb by pixels):
    // Range positions of which Page show, at Position. While a scale is set the bar's arrows, track and
    // thumb reach the grid as WM_HSCROLL / WM_VSCROLL (thumb positions on that scale) and the grid maps
    // them itself. bar 0 is the horizontal bar, 1 the vertical one; Range 0 takes the scale away.
    struct TBarScale {
        int Range = 0;
        int Page = 0;
        int Position = 0;
        bool operator==(const TBarScale&) const = default;
    };
    void SetBarScale(int bar, const TBarScale& scale);
    TBarScale GetBarScale(int bar) const { return FBarScale[bar == 0 ? 0 : 1]; }
    // The bar's position, page and range as drawn now (on its scale when it has one).
    TScrollBarLayout GetBarLayout(int bar) const { return BarLayout(bar); }
    TGridState GetGridState() const { return FGridState; }
    void SetGridState(TGridState value) { FGridState = value; }
    const TGridAxis& ColAxis() const { return FCols; }
    const TGridAxis& RowAxis() const { return FRows; }

    // --- editing ---
    bool GetEditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit* GetInplaceEditor() const { return FInplaceEdit; }
    // A derived grid with an editing of its own (a dataset's fields) opens and closes the editor its way;
    // the grid base then hides it wherever it would hide its own.
    virtual void ShowEditor();
    // Stores the editor's text through SetEditText and hides it.
    virtual void HideEditor();
    // Opens the editor with the character typed as its whole text.
    void ShowEditorChar(WideChar ch);
    void InvalidateEditor();
    void UpdateEdit();

    // --- operations ---
    // Removes a row: its cells, its height and its place (the rows below move up).
    virtual void DeleteRow(int ARow);
    virtual void DeleteColumn(int ACol);
    // A block of rows in one step, for grids of many rows: removed with their cells and heights (the
    // current row keeps its row when it lies below the block), or inserted empty with the default height
    // (the current row keeps its index).
    virtual void DeleteRowRange(int ARow, int ACount);
    virtual void InsertRowRange(int ARow, int ACount);
    // Moves a column or row with its width or height, then tells ColumnMoved/RowMoved.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid() { Invalidate(); }

    TNotifyEvent OnTopLeftChanged;

protected:
    friend class TInplaceEdit;

    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
    virtual bool SelectCell(int ACol, int ARow);
    virtual bool CanEditShow();
    virtual bool CanEditModify();
    virtual TInplaceEdit* CreateEditor();
    virtual AnsiString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const AnsiString& Value);
    virtual AnsiString GetEditMask(int ACol, int ARow);
    virtual int GetEditLimit();
    // Keys the editor hands on; true when the grid used the key.
    virtual bool EditorKeyDown(Word key, TShiftState shift);
    // The editor's text changed while it was open.
    virtual void EditorTextChanged(const AnsiString& text);
    virtual bool EditorWantsTab() const { return FOptions.Contains(goTabs); }
    virtual void TopLeftChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    // A cell that draws its own edges and lines in DrawCell (one of several cells drawn as one): the grid
    // then draws neither for it.
    virtual bool CellDrawsOwnFrame(int /*ACol*/, int /*ARow*/) const { return false; }
    // The sizing or moving state a press at (x, y) starts; gsNormal for none.
    virtual void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs);
    // Shows shape where the pointer is until it moves on (the control's Cursor stays as it is): the split
    // over a border that a press would size.
    void ShowPointerShapeHere(TCursor shape);

    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;
    void Dispatch(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMTimer(TWMTimer& message) override;
    void WMCancelMode(TWMNoParams& message) override;
    virtual void WMHScroll(TWMScroll& message);
    virtual void WMVScroll(TWMScroll& message);

    // Draws the lines after each cell of the rectangle in the line colour of its band.
    void DrawCellLines(const TRect& rect, bool fixed);
    void ClampScrollPosition();
    void ScrollCellIntoView(int ACol, int ARow);
    // Puts the current cell, with the anchor, where a cursor of the derived grid's own now is (a dataset's
    // record, say) and scrolls it into view: no SelectCell, no click, the editor left alone.
    void PlaceCurrent(int ACol, int ARow);
    void InvalidateSelection(const TGridRect& old);
    // The editor takes the current cell's contents; its change notices meanwhile are no edits.
    void LoadEditorContents();
    // What the in-place editor holds while it loads a cell (its change notices are not edits).
    bool FEditorLoading = false;
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    TGridAxis FCols;
    TGridAxis FRows;

private:
    TGridColumnMap FColumnMap;
    TScrollBarLayout BarLayout(int bar) const;
    void ScrollBy(int bar, int code, int pos);
    void StopMouseState();
    void DrawSizingLine();
    void MoveCurrentBy(int dCol, int dRow, TShiftState shift);
    void DoTab(bool goForward);

    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TGridState FGridState = gsNormal;
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    AnsiString FEditOriginal;     // the cell's text when the editor opened, for Escape
    TGridCoord FEditCell{-1, -1};
    // Sizing and moving with the mouse.
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    TPoint FLastMouse{0, 0};
    bool FPressedOnCurrent = false;
    TScrollBarMouse FScrollBarMouse{this, 2};
    TBarScale FBarScale[2];
    TScrollBarLook FBarLook = blStandard;
    int FBarWidth = 17;
    TScrollBarColors FBarColors;
    // Applies a change of the bars' thickness: the client area's new size reaches the grid as WM_SIZE.
    void BarFrameChanged(int oldClientWidth, int oldClientHeight);
};

// The grid whose cells the program draws in OnDrawCell.
class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* owner);

    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditText;
    TGetEditEvent OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    AnsiString GetEditMask(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
};

// A text and an object per cell; the cells move with their columns and rows.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* owner);

    // Any cell may be read, and reading allocates nothing; reads outside the store give "". Writes beyond
    // ColCount are kept, within GridCellReach of the storage columns and the rows; farther ones are ignored.
    AnsiString GetCells(int ACol, int ARow) const { return FStore.GetText(ACol, ARow); }
    void SetCells(int ACol, int ARow, const AnsiString& value);
    AnsiString Cells(int ACol, int ARow) const { return FStore.GetText(ACol, ARow); }
    // The object of a cell; never freed by the grid, and setting one does not repaint.
    TObject* GetObjects(int ACol, int ARow) const { return FStore.GetObject(ACol, ARow); }
    void SetObjects(int ACol, int ARow, TObject* value)
    {
        if (InReach(ACol, ARow))
            FStore.SetObject(ACol, ARow, value);
    }
    // Columns whose cells the grid keeps: those shown and those stored past them (a grid that hides
    // columns counts its hidden ones too).
    virtual int StorageColCount() const { return std::max(GetColCount(), FStore.StoredColumns()); }
    // Whether a write to the cell is kept: a cell already stored, or one within GridCellReach of the
    // storage columns and the rows.
    bool InReach(int ACol, int ARow) const;
    // A column's or a row's texts and objects (over the current counts) into a list, and back.
    void GetCols(int index, TStrings* list) const;
    void SetCols(int index, TStrings* list);
    void GetRows(int index, TStrings* list) const;
    void SetRows(int index, TStrings* list);
    // Copies texts and objects of row `from` over row `to` for every stored column.
    void CopyRow(int from, int to);
    // Exchanges two rows' texts and objects in every stored column without repainting (a sort repaints
    // once when it is done).
    void SwapRowCells(int row1, int row2)
    {
        if (InReach(0, row1) && InReach(0, row2))
            FStore.SwapRows(row1, row2);
    }
    // Puts row first+order[k] at first+k (see TGridCellStore::PermuteRows); a range reaching past
    // GridCellReach of the rows is left alone.
    void PermuteRowCells(int first, const std::vector<int>& order);
    // Sizes the cell store once for a load that fills columns 0..colCount-1 down to rowCount rows (no
    // farther than a write may reach).
    void ReserveCells(int colCount, int rowCount);
    // The cell store's journal (see TGridCellStore): a load that fails puts the cells back.
    void BeginCellJournal() { FStore.BeginJournal(); }
    void EndCellJournal() { FStore.EndJournal(); }
    void RollBackCells() noexcept { FStore.RollBack(); }
    void DeleteRow(int ARow) override;
    void DeleteColumn(int ACol) override;
    void DeleteRowRange(int ARow, int ACount) override;
    void InsertRowRange(int ARow, int ACount) override;
    const TGridCellStore& Store() const { return FStore; }

protected:
    // Stores a cell's text without asking for a repaint: for a load that repaints the whole grid when it
    // is done.
    void StoreCellText(int ACol, int ARow, const AnsiString& value)
    {
        if (InReach(ACol, ARow))
            FStore.SetText(ACol, ARow, value);
    }
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;

private:
    TGridCellStore FStore;
};

// The cell editor: a borderless masked edit over the current cell. Keys that move between cells go to the
// grid; typing the cell cannot take is refused.
// It is a single-line edit unless a derived editor's CreateParams adds ES_MULTILINE. A multi-line editor
// (without a mask) keeps line breaks of what is typed or pasted; with ES_WANTRETURN Ctrl+Enter breaks the
// line (plain Enter still goes to the grid); Up and Down move between its lines and reach the grid only
// from the first and the last line; its text wraps at the editor's width unless the style has
// ES_AUTOHSCROLL. ES_RIGHT and ES_CENTER align the text of either kind.
class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TCustomGrid* grid);
    TCustomGrid* GetGrid() const { return FGrid; }
    // Takes the current cell's text (the grid's GetEditText) as the edit's own, unmodified; then, when
    // CreateParams now gives another style than the window has, the window is made again (the focus stays).
    virtual void UpdateContents();
    // Places the editor over a client rectangle of the grid and shows it.
    void Move(const TRect& rect);
    void Deselect();
    // What the window was made with.
    bool GetMultiLine() const { return FMultiLine; }
    bool GetWantReturn() const { return FWantReturn; }
    bool GetWrapsWords() const { return FMultiLine && FWordWrap; }
    TAlignment GetTextAlignment() const { return FAlignment; }
    // Makes the window again when CreateParams now gives another style.
    void UpdateStyle();

protected:
    bool IsMultiLine() const override { return FMultiLine; }
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    bool EditKeyDown(Word key, TShiftState shift) override;
    bool EditChar(WideChar ch) override;
    // A multi-line editor selects its text on entry as the single-line one does.
    void CMEnter(TMessage& message) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void Change() override;
    void DblClick() override;
    void WMGetDlgCode(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    // The caret's line and the number of lines (1 for a single-line editor).
    int CaretLine();
    int LineCount();

private:
    TCustomGrid* FGrid;
    DWORD FStyle = 0;
    bool FMultiLine = false;
    bool FWantReturn = false;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
};
