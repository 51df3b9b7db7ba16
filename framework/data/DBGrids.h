// The database grid: one row per record of a data source, one column per field (the fields of the
// dataset, or the columns the program declares), a title row and an indicator column, and an in-place
// editor that edits the selected cell. The grid is drawn with the canvas; its rows are the window of
// records its data link holds, so scrolling the grid scrolls the dataset.
#pragma once

#include "framework/controls/Grids.h"
#include "framework/controls/StdCtrls.h"
#include "framework/data/DB.h"

#include <memory>

class TCustomDBGrid;
class TColumn;
class TGridDataLink;
class TInplaceEditList;

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit
};
using TDBGridOptions = TSet<TDBGridOption>;
// What a column sets itself instead of taking it from its field or the grid.
enum TColumnValue {
    cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont
};
using TColumnValues = TSet<TColumnValue>;
// Default: the grid builds one column per visible field. Customized: the program's columns.
enum TDBGridColumnsState { csDefault, csCustomized };

using TDrawColumnCellEvent =
    std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)>;
using TDBGridClickEvent = std::function<void(TColumn* column)>;

// The width of the button at the right of an expandable column's title: a horizontal scroll bar's arrow
// in the classic metrics (SM_CXHSCROLL).
constexpr int DBGridTitleButtonWidth = 17;

class TColumnTitle : public TPersistent {
public:
    explicit TColumnTitle(TColumn* column);
    ~TColumnTitle() override;
    void Assign(TPersistent* source) override;

    TColumn* GetColumn() const { return FColumn; }
    // The caption set for the column, else the field's display label, else the column's field name.
    AnsiString GetCaption() const;
    void SetCaption(const AnsiString& value);
    AnsiString DefaultCaption() const;
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment value);
    TColor GetColor() const;
    void SetColor(TColor value);
    // The grid's title font until the column sets its own.
    TFont* GetFont() const;
    void SetFont(TFont* value);
    virtual void RestoreDefaults();

private:
    void FontChanged();

    TColumn* FColumn;
    AnsiString FCaption;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
};

class TColumn : public TCollectionItem {
public:
    explicit TColumn(TCollection* collection);
    ~TColumn() override;
    void Assign(TPersistent* source) override;
    AnsiString GetDisplayName() const override;

    TCustomDBGrid* GetGrid() const;
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& value);
    // The dataset's field of that name (nullptr while the dataset is closed or has none).
    TField* GetField() const;
    TColumnTitle* GetTitle() const;
    // Pixels; until set, wide enough for the field's display width or the title.
    int GetWidth() const;
    void SetWidth(int value);
    int DefaultWidth() const;
    // Read-only when set so, or when the field is read-only.
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    // A visible column that has not given way to its member columns.
    bool Showing() const { return FVisible && !FExpanded; }
    // The column of an object field with members can show them as columns of their own: Expanded puts
    // one column per visible member after it (each with this column as its ParentColumn, expandable in
    // turn) and the column itself gives way to them, its title spanning theirs in the title row above.
    // Collapsing takes them (and theirs) away again.
    bool GetExpandable() const;
    bool GetExpanded() const { return FExpanded; }
    void SetExpanded(bool value);
    TColumn* GetParentColumn() const { return FParentColumn; }
    // The parent columns above it (0 for a column of the dataset's own field).
    int GetDepth() const;
    // This column, or one of its parent columns, is ancestor.
    bool IsUnder(const TColumn* ancestor) const;
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment value);
    TColor GetColor() const;
    void SetColor(TColor value);
    TFont* GetFont() const;
    void SetFont(TFont* value);
    // Texts offered for the cell: Alt+Down and Alt+Up in the editor step through them; typing stays free.
    TStrings* GetPickList() const;
    void SetPickList(TStrings* value);
    // Rows the cell's drop-down list shows at most (7 until set).
    int GetDropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    TColumnValues GetAssignedValues() const { return FAssignedValues; }
    // A column the program declared (stored), not one the grid built from a field.
    bool IsStored() const { return FStored; }
    virtual void RestoreDefaults();

protected:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TCustomDBGrid;
    // The title object; a derived column may supply its own kind.
    virtual TColumnTitle* CreateTitle();
    void ColumnChanged();

private:
    void FontChanged();

    AnsiString FFieldName;
    mutable std::unique_ptr<TColumnTitle> FTitle;
    int FWidth = 64;
    bool FReadOnly = false;
    bool FVisible = true;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    mutable std::unique_ptr<TStringList> FPickList;
    int FDropDownRows = 7;
    TColumnValues FAssignedValues;
    bool FStored = true;
    bool FExpanded = false;
    TColumn* FParentColumn = nullptr;
};

class TDBGridColumns : public TCollection {
public:
    TDBGridColumns(TCustomDBGrid* grid, TCollectionItemClass itemClass);

    TCustomDBGrid* GetGrid() const { return FGrid; }
    // A new declared column; the first one replaces the columns built from the fields.
    TColumn* Add();
    TColumn* GetColumn(int index) const;
    TColumn* operator[](int index) const { return GetColumn(index); }
    TDBGridColumnsState GetState() const;
    // csDefault drops the declared columns and builds one per visible field again.
    void SetState(TDBGridColumnsState value);
    void RebuildColumns();
    void RestoreDefaults();

protected:
    void Update(TCollectionItem* item) override;
    // A column that leaves takes its member columns' link to it along.
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    friend class TCustomDBGrid;
    friend class TColumn;
    // The member columns of an expanded column, put after it; every column under it taken away.
    void InsertMemberColumns(TColumn* column);
    void RemoveMemberColumns(TColumn* column);

    TCustomDBGrid* FGrid;
    bool FBuilding = false;
};

// The database grid stands on the grid base: the indicator is a fixed column, the titles a fixed row of
// their own height, the shown columns the base's columns after the indicator (hidden ones have none), and
// the rows after the titles the data link's window of records. The base lays out, hit-tests, scrolls
// columns, sizes them by dragging a title border and paints every cell through DrawCell; the database grid
// moves the dataset for the keys and clicks that go to another record, and keeps the base's current row on
// the dataset's record. Column indexes and rows in this class's own members are the columns' indexes and
// the rows of the record window (the title row -1). With expanded columns the titles take several fixed
// rows, one per level of member columns shown; a title spans the rows below it that its column has no
// members in, and the columns of its members in the rows below.
class TCustomDBGrid : public TCustomGrid {
public:
    explicit TCustomDBGrid(TComponent* owner);
    ~TCustomDBGrid() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* value);
    TDBGridColumns* GetColumns() const;
    void SetColumns(TDBGridColumns* value);
    TDBGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TDBGridOptions value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TFont* GetTitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont* value);
    // bsSingle (the default): a sunken edge around the grid; the record window follows the client height.
    void SetBorderStyle(TBorderStyle value);
    // The column the cursor is in (an index into Columns; never a hidden one) and its field.
    int GetSelectedIndex() const;
    void SetSelectedIndex(int value);
    TField* GetSelectedField() const;
    void SetSelectedField(TField* value);
    // Whether a cell of field drawn with alignment is mirrored: the grid reads right to left and the
    // field's alignment may change.
    bool UseRightToLeftAlignmentForField(const TField* field, TAlignment alignment) const;
    // The first column shown after the indicator.
    int GetLeftCol() const;
    void SetLeftCol(int value);
    // A title row's height (0 without titles); the data rows' height is the base's GetDefaultRowHeight.
    int GetTitleRowHeight() const;
    // The title rows: one per level of columns shown (1 without expanded columns, 0 without titles).
    int GetTitleRowCount() const;
    // The client rectangle of what a shown column's title takes in a title row (0 .. TitleRowCount - 1),
    // and in masterCol the column whose title it is: the column itself from its own level down to the
    // last title row, or the expanded parent column of that row's level, whose title spans its shown
    // member columns. Empty, masterCol nullptr, for a column not shown or a row that is no title row.
    TRect CalcTitleRect(TColumn* column, int row, TColumn*& masterCol) const;
    // Where an expandable column's title (titleRect) has its expand button: DBGridTitleButtonWidth at
    // the right; empty for a column that cannot expand or a title no wider than the button. A click on
    // the button expands or collapses the column.
    TRect TitleButtonRect(TColumn* masterCol, const TRect& titleRect) const;
    // Data rows that fit the client area.
    int VisibleRowCount() const;
    TGridDataLink* GetDataLink() const;

    // The editor shows over the selected cell (the base's GetEditorMode and SetEditorMode open and close it).
    void ShowEditor() override;
    void HideEditor() override;

    // The cell under a client point: X is the column index (-1 the indicator, -2 none), Y the data row
    // (-1 the title row, -2 none).
    TGridCoord MouseCoord(int x, int y) const;
    // The client rectangle of a column index's cell in a data row (-1: its title rows together); empty
    // when the cell is not on view.
    TRect CellRect(int column, int row) const;

    virtual void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void Notification(TComponent* component, TOperation operation) override;

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;

protected:
    friend class TGridDataLink;
    friend class TInplaceEdit;
    friend class TInplaceEditList;
    friend class TDBGridColumns;
    friend class TColumn;

    // Factories for the grid's parts; a derived grid supplies its own kinds. Called on first use.
    virtual TDBGridColumns* CreateColumns();
    virtual TGridDataLink* CreateDataLink();
    TInplaceEdit* CreateEditor() override;

    // The dataset can take an edit of the selected cell now (puts it into edit mode).
    bool CanEditModify() override;
    bool CanEditShow() override;
    // The text the editor starts with, and the text it holds now.
    virtual AnsiString GetEditText() const;
    virtual void SetEditText(const AnsiString& value);
    // The grid base's editor hooks: the selected field's text, whatever cell the base would name.
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    // The editor's mask: the selected field's EditMask (none for a lookup field, whose editor is a list).
    AnsiString GetEditMask(int ACol, int ARow) override;
    bool EditorWantsTab() const override { return FOptions.Contains(dgTabs); }
    // Writes the editor's text into the selected field.
    virtual void UpdateData();
    // The base's cell (grid coordinates): the indicator, a title or a column's cell of a record.
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    // A column's title caption, on the canvas the grid has set to the title's colour and font; rect is
    // the title without its expand button.
    virtual void DrawTitleCell(int column, const TRect& rect);
    // The titles draw their own edges and lines: a title may span several cells.
    bool CellDrawsOwnFrame(int ACol, int ARow) const override;
    // A column's cell of the record the link has active: its colours, the default drawing, OnDrawColumnCell.
    void DrawColumnCell(const TRect& rect, int column, TGridDrawState state);
    // The style of a list editor for the selected cell: a pick list for a lookup column whose key field can
    // be modified (with the lookup list) and for a column with pick-list entries, else a plain edit.
    void ChooseEditStyle(TInplaceEditList* editor);
    // The ellipsis button of the cell (OnEditButtonClick).
    virtual void EditButtonClick();
    void DrawIndicatorCell(int row, const TRect& rect);
    // A move of the base's current cell (a click, a program's Col or Row) becomes the dataset's move and
    // the selected column's; the base then follows the dataset, so the base's own move is refused.
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    // Widths the user dragged go to the columns.
    void ColWidthsChanged() override;
    // Only the borders of the columns' titles size by dragging.
    void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) override;

    void LinkActive(bool value);
    void DataChanged();
    void RecordChanged(TField* field);
    void EditingChanged();
    // The fields changed (default columns are built again), or only the columns' look.
    void LayoutChanged();
    void ColumnsChanged();
    void Scroll(int distance);

    void Paint() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;
    void WMGetDlgCode(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;

    // Keys the editor passes on; true when the grid used the key.
    bool EditorKeyDown(Word key, TShiftState shift) override;
    void EditorTextChanged(const AnsiString& text) override;

    AnsiString FEditText;

private:
    int CharWidth() const;
    // The base's columns, fixed bands, line widths, options and row heights from the columns and options.
    void UpdateLayout();
    // The record window's size, the base's row count and its current row from the data link.
    void UpdateRowCount();
    void SyncRows();
    bool CommitEditor();
    void UpdateEditor();
    void DeleteRecord();
    // Expands or collapses the column, keeping the selection on the column it was on (on the column
    // itself when a member column goes, on its first member when it gives way to them).
    void ExpandColumn(TColumn* column, bool expand);
    // A title cell: the title it is part of, with the expand button, the caption, edges and lines.
    void DrawTitle(int ACol, int ARow, const TRect& cell);
    // The expandable column whose button lies under a client point (nullptr when none).
    TColumn* TitleButtonAt(int x, int y) const;
    // The column whose title lies under a client point (nullptr when none), and that title's rectangle.
    TColumn* TitleAt(int x, int y, TRect* titleRect = nullptr) const;

    mutable std::unique_ptr<TGridDataLink> FDataLink;
    mutable std::unique_ptr<TDBGridColumns> FColumns;
    std::unique_ptr<TFont> FTitleFont;
    TDBGridOptions FOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                            dgConfirmDelete, dgCancelOnExit};
    bool FReadOnly = false;
    bool FUpdatingData = false;
    bool FLayingOut = false;
    // The link's active record when a paint began (-1 outside a paint).
    int FPaintRecord = -1;
    // The cell the mouse went down on, for the click events of the mouse release, and the title.
    TGridCoord FPressedCell{-2, -2};
    TColumn* FPressedTitle = nullptr;
};

class TDBGrid : public TCustomDBGrid {
public:
    using TCustomDBGrid::TCustomDBGrid;
};

// Links the grid to its data source; its record window is the grid's rows.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : FGrid(grid) {}
    TCustomDBGrid* GetGrid() const { return FGrid; }
    // The editor's text differs from the field's.
    void Modified() { FModified = true; }
    bool GetModified() const { return FModified; }
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField* field) override;

private:
    TCustomDBGrid* FGrid;
    bool FModified = false;
    bool FInUpdateData = false;
};

enum TEditStyle { esSimple, esEllipsis, esPickList };

// The cell editor with a drop-down list: in the pick-list style Alt+Down, Alt+Up and F4 open and close the
// active list below the cell; while it is open, the arrow and page keys move its selection, typed characters
// go to it, Enter closes it taking its choice and Escape closes it leaving the cell as it was. The list is a
// control of the grid's form laid over the controls below the cell.
class TInplaceEditList : public TInplaceEdit {
public:
    explicit TInplaceEditList(TCustomDBGrid* grid);
    TCustomDBGrid* GetDBGrid() const { return static_cast<TCustomDBGrid*>(GetGrid()); }
    ~TInplaceEditList() override;
    TEditStyle GetEditStyle() const { return FEditStyle; }
    void SetEditStyle(TEditStyle value);
    // The cell takes its list from a lookup field's dataset (set by the grid with the pick-list style).
    bool GetUseLookupList() const { return FUseLookupList; }
    void SetUseLookupList(bool value) { FUseLookupList = value; }
    int GetDropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    TCustomListBox* GetActiveList() const { return FActiveList; }
    void SetActiveList(TCustomListBox* value) { FActiveList = value; }
    bool GetListVisible() const { return FListVisible; }
    // Places the active list below the cell (above it when the form has no room below) and shows it.
    virtual void DropDown();
    // Hides the list; accepting takes its selected entry as the cell's text.
    virtual void CloseUp(bool accept);
    // A mouse button released over the list closes it, accepting when the point lies inside.
    void ListMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

protected:
    virtual void DoEditButtonClick();
    // Hides the list without a choice; the list leaves with the editor when the editor goes first.
    void ForgetList() { FListVisible = false; }
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void DblClick() override;
    void WMKillFocus(TWMKillFocus& message) override;
    // A press anywhere but on the editor or its list (one that moves no focus too) closes the list
    // without a choice.
    void WndProc(TMessage& message) override;

private:
    TEditStyle FEditStyle = esSimple;
    bool FUseLookupList = false;
    int FDropDownRows = 7;
    TCustomListBox* FActiveList = nullptr;
    bool FListVisible = false;
};
