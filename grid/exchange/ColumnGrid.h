// The column grid: a string grid whose every column (hidden ones included) is described by a column item
// of its Columns collection. For each cell the column item gives the starting value of an attribute, the
// cell's own record may replace parts of it, and the string grid's own question with its events runs last.
// The items are kept in step when columns are added, removed, moved, grouped or given header texts.
// Definitions: ColumnGrid.cpp (items, collection, attribute questions, structure), ColumnGridFilter.cpp
// (header filter drop-down, column popups, column order and column definitions).
#pragma once

#include "framework/controls/StdCtrls.h"
#include "grid/core/Rudiviz.h"

#include <memory>

class TPopupMenu;
class TVedIvaradIrur;
class TGridColumnCollection;

// Which clicks open a column's popup menu.
enum TColumnPopupType {
    cpFixedCellsRClick, cpFixedCellsLClick, cpNormalCellsRClick, cpNormalCellsLClick, cpAllCellsRClick,
    cpAllCellsLClick
};

using TAfterColumnMoved = std::function<void(TObject* sender, int FromIndex, int ToIndex)>;
using TColumnPopupEvent = std::function<void(TObject* sender, int ACol, int ARow, TPopupMenu*& PopupMenu)>;
using TFilterSelectEvent = std::function<void(TObject* sender, int Column, int ItemIndex,
                                              const AnsiString& FriendlyName, AnsiString& FilterCondition)>;
using TDropSelectEvent = std::function<void(TObject* sender, int ItemIndex)>;

class TGridColumnItem : public TCollectionItem {
public:
    // Made in a column grid's collection, the item takes the grid's font and colour and tells the
    // collection of changes; made without one (collection null) it keeps the initial values and tells nobody.
    explicit TGridColumnItem(TCollection* collection);
    ~TGridColumnItem() override;

    // Copies the column's settings, not its header font, popup type, print switches or width; a source
    // that is not a column item changes nothing.
    void Assign(TPersistent* source) override;
    // As Assign without header, name, tag and combo entries; colour and font are the grid's.
    void AssignVisuals(TPersistent* source);
    // "Col <index>: <Name>", or "Column <index>" without a name.
    AnsiString GetDisplayName() const override;
    // The item's published properties, every one written (ColumnGridPublished.cpp).
    void DefineProperties(TFiler* filer) override;

    int GetAutoMinSize() const { return FAutoMinSize; }
    void SetAutoMinSize(int value) { FAutoMinSize = value; }
    int GetAutoMaxSize() const { return FAutoMaxSize; }
    void SetAutoMaxSize(int value) { FAutoMaxSize = value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TCellBorders GetBorders() const { return FBorders; }
    void SetBorders(TCellBorders value);
    TPen* GetBorderPen() const { return FBorderPen.get(); }
    void SetBorderPen(TPen* value);
    AnsiString GetCheckFalse() const { return FCheckFalse; }
    void SetCheckFalse(const AnsiString& value) { FCheckFalse = value; }
    AnsiString GetCheckTrue() const { return FCheckTrue; }
    void SetCheckTrue(const AnsiString& value) { FCheckTrue = value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    // Not owned; cleared when the menu goes.
    TPopupMenu* GetColumnPopup() const { return FColumnPopup; }
    void SetColumnPopup(TPopupMenu* value);
    TColumnPopupType GetColumnPopupType() const { return FColumnPopupType; }
    void SetColumnPopupType(TColumnPopupType value) { FColumnPopupType = value; }
    TStringList* GetComboItems() const { return FComboItems.get(); }
    void SetComboItems(TStrings* value);
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value) { FDropDownCount = value; }
    int GetEditLength() const { return FEditLength; }
    void SetEditLength(int value) { FEditLength = value; }
    // Not owned; cleared when the link goes.
    TEditLink* GetEditLink() const { return FEditLink; }
    void SetEditLink(TEditLink* value);
    AnsiString GetEditMask() const { return FEditMask; }
    void SetEditMask(const AnsiString& value) { FEditMask = value; }
    TEditorType GetEditor() const { return FEditor; }
    // Repaints only when a data check box comes or goes.
    void SetEditor(TEditorType value);
    // Lines "friendly name=condition" or a bare condition; every change repaints the grid.
    TStringList* GetFilter() const { return FFilter.get(); }
    void SetFilter(TStrings* value);
    bool GetFilterCaseSensitive() const { return FFilterCaseSensitive; }
    void SetFilterCaseSensitive(bool value) { FFilterCaseSensitive = value; }
    bool GetFixed() const { return FFixed; }
    void SetFixed(bool value);
    AnsiString GetFloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const AnsiString& value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* value);
    AnsiString GetHeader() const { return FHeader; }
    // Shows the text in row 0 and rebuilds the grid's ColumnHeaders from the items.
    void SetHeader(const AnsiString& value);
    TAlignment GetHeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(TAlignment value);
    TFont* GetHeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(TFont* value);
    int GetMinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }
    int GetMaxSize() const { return FMaxSize; }
    void SetMaxSize(int value) { FMaxSize = value; }
    AnsiString GetName() const { return FName; }
    void SetName(const AnsiString& value) { FName = value; }
    bool GetPassword() const { return FPassword; }
    void SetPassword(bool value);
    bool GetPrintBorderCustom() const { return FPrintBorderCustom; }
    void SetPrintBorderCustom(bool value) { FPrintBorderCustom = value; }
    TCellBorders GetPrintBorders() const { return FPrintBorders; }
    void SetPrintBorders(TCellBorders value) { FPrintBorders = value; }
    TPen* GetPrintBorderPen() const { return FPrintBorderPen.get(); }
    void SetPrintBorderPen(TPen* value);
    TColor GetPrintColor() const { return FPrintColor; }
    void SetPrintColor(TColor value) { FPrintColor = value; }
    bool GetPrintFontCustom() const { return FPrintFontCustom; }
    void SetPrintFontCustom(bool value) { FPrintFontCustom = value; }
    TFont* GetPrintFont() const { return FPrintFont.get(); }
    void SetPrintFont(TFont* value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool GetShowBands() const { return FShowBands; }
    void SetShowBands(bool value);
    TSortStyle GetSortStyle() const { return FSortStyle; }
    void SetSortStyle(TSortStyle value) { FSortStyle = value; }
    AnsiString GetSortPrefix() const { return FSortPrefix; }
    void SetSortPrefix(const AnsiString& value) { FSortPrefix = value; }
    AnsiString GetSortSuffix() const { return FSortSuffix; }
    void SetSortSuffix(const AnsiString& value) { FSortSuffix = value; }
    int GetSpinMax() const { return FSpinMax; }
    void SetSpinMax(int value) { FSpinMax = value; }
    int GetSpinMin() const { return FSpinMin; }
    void SetSpinMin(int value) { FSpinMin = value; }
    int GetSpinStep() const { return FSpinStep; }
    void SetSpinStep(int value) { FSpinStep = value; }
    int GetTag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // The grid's width of the column with the item's index (hidden columns included); 0 without a grid.
    int GetWidth() const;
    void SetWidth(int value);
    // The column's place in a saved column order.
    int GetSavedPosition() const { return FSavedPosition; }
    void SetSavedPosition(int value) { FSavedPosition = value; }

    // The cells of the item's column, by row.
    AnsiString GetRows(int row) const;
    void SetRows(int row, const AnsiString& value);
    int GetInts(int row) const;
    void SetInts(int row, int value);
    double GetFloats(int row) const;
    void SetFloats(int row, double value);
    TDateTime GetDates(int row) const;
    void SetDates(int row, TDateTime value);
    TDateTime GetTimes(int row) const;
    void SetTimes(int row, TDateTime value);

private:
    friend class TVedIvaradIrur;
    friend class TGridColumnCollection;
    // The grid of the item's collection, or null.
    TVedIvaradIrur* Grid() const;
    TGridColumnCollection* Columns() const;
    // Tells the collection of a change of this item.
    void Changed();
    void Repaint() const;
    // The settings Assign and AssignVisuals share.
    void CopyVisuals(const TGridColumnItem& source);

    int FAutoMinSize = 0;
    int FAutoMaxSize = 0;
    TAlignment FAlignment = taLeftJustify;
    TCellBorders FBorders;
    std::unique_ptr<TPen> FBorderPen;
    AnsiString FCheckFalse = "N";
    AnsiString FCheckTrue = "Y";
    TColor FColor = 0;
    TPopupMenu* FColumnPopup = nullptr;
    TColumnPopupType FColumnPopupType = cpFixedCellsRClick;
    std::unique_ptr<TStringList> FComboItems;
    int FDropDownCount = 8;
    int FEditLength = 0;
    TEditLink* FEditLink = nullptr;
    AnsiString FEditMask;
    TEditorType FEditor = edNormal;
    std::unique_ptr<TStringList> FFilter;
    bool FFilterCaseSensitive = false;
    bool FFixed = false;
    AnsiString FFloatFormat;
    std::unique_ptr<TFont> FFont;
    AnsiString FHeader;
    TAlignment FHeaderAlignment = taLeftJustify;
    std::unique_ptr<TFont> FHeaderFont;
    int FMinSize = 0;
    int FMaxSize = 0;
    AnsiString FName;
    bool FPassword = false;
    bool FPrintBorderCustom = true;
    TCellBorders FPrintBorders{cbTop, cbLeft, cbRight, cbBottom};
    std::unique_ptr<TPen> FPrintBorderPen;
    TColor FPrintColor = clWhite;
    bool FPrintFontCustom = true;
    std::unique_ptr<TFont> FPrintFont;
    bool FReadOnly = false;
    bool FShowBands = false;
    TSortStyle FSortStyle = ssAutomatic;
    AnsiString FSortPrefix;
    AnsiString FSortSuffix;
    int FSpinMax = 0;
    int FSpinMin = 0;
    int FSpinStep = 1;
    int FTag = 0;
    int FSavedPosition = 0;
};

class TGridColumnCollection : public TCollection {
public:
    explicit TGridColumnCollection(TVedIvaradIrur* grid);

    TVedIvaradIrur* Grid() const { return FOwner; }
    TPersistent* GetOwner() const override;
    TGridColumnItem* Items(int index) const { return static_cast<TGridColumnItem*>(TCollection::Items(index)); }
    TGridColumnItem* GetItem(int index) const { return Items(index); }
    void SetItem(int index, TGridColumnItem* value) { TCollection::SetItem(index, value); }
    // A new item at the end; after the first it takes the look of the item before it.
    TGridColumnItem* Add();
    // A new item with the initial values at index.
    TGridColumnItem* Insert(int index);
    // Brings the items in step with the columns and numbers their saved positions 0 .. count - 1.
    void SetOrganization();
    // Moves the columns until every item stands at its saved position; positions that are not a
    // permutation of the items move nothing.
    void ResetOrganization();
    // Something changed: the grid's column count follows the items, then the headers; nothing while the
    // collection is updating, the column grid rearranges items or the grid is loading.
    void Update(TCollectionItem* item) override;

    bool GetSuppressUpdate() const { return FSuppressUpdate; }
    void SetSuppressUpdate(bool value) { FSuppressUpdate = value; }

private:
    TVedIvaradIrur* FOwner;
    bool FSuppressUpdate = false;
};

// The look of the header filter drop-down.
class TFilterDropDown : public TPersistent {
public:
    TFilterDropDown();
    ~TFilterDropDown() override;
    void Assign(TPersistent* source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    // The list as wide as the column instead of Width.
    bool GetColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(bool value) { FColumnWidth = value; }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    int GetWidth() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }

private:
    TColor FColor = clWindow;
    bool FColumnWidth = false;
    std::unique_ptr<TFont> FFont;
    int FHeight = 200;
    int FWidth = 200;
};

// The drop-down list of filter choices: Enter or a release of the mouse hides it and reports the entry.
class TDropList : public TListBox {
public:
    using TListBox::TListBox;
    TDropSelectEvent OnSelect;

protected:
    void KeyPress(WideChar& key) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void Select();
};

// The carrier through which column definitions travel in a stream.
class TVedIvaradIrurIO : public TComponent {
public:
    // owner must be the column grid whose columns travel.
    explicit TVedIvaradIrurIO(TVedIvaradIrur* owner);
    ~TVedIvaradIrurIO() override;
    TGridColumnCollection* GetItems() const { return FItems.get(); }
    void SetItems(TGridColumnCollection* value);

private:
    std::unique_ptr<TGridColumnCollection> FItems;
};

class TVedIvaradIrur : public TVedIvuzedOvuv {
public:
    explicit TVedIvaradIrur(TComponent* owner);
    ~TVedIvaradIrur() override;
    void BeforeDestruction() override;

    // The column grid's published properties after the string grid's: its column items and filter
    // switches (ColumnGridPublished.cpp).
    void DefineProperties(TFiler* filer) override;
    TGridColumnCollection* GetColumns() const { return FColumns.get(); }
    // Copies the given collection's items.
    void SetColumns(TGridColumnCollection* value);
    // The string grid's column count, then the items follow it.
    void SetColCount(int value);
    TFilterDropDown* GetFilterDropDown() const { return FFilterDropDown.get(); }
    void SetFilterDropDown(TFilterDropDown* value) { FFilterDropDown->Assign(value); }
    bool GetAutoFilterDisplay() const { return FAutoFilterDisplay; }
    void SetAutoFilterDisplay(bool value) { FAutoFilterDisplay = value; }
    bool GetAutoFilterUpdate() const { return FAutoFilterUpdate; }
    void SetAutoFilterUpdate(bool value) { FAutoFilterUpdate = value; }
    // The first item with exactly this name, or null.
    TGridColumnItem* GetColumnByName(const AnsiString& name) const;
    // One item per column, hidden columns included.
    void SynchColumns();
    // Items without a header take the text of row 0; then ColumnHeaders is rebuilt from the items.
    void SynchHeaders();
    bool GetColumnMoving() const { return FColumnMoving; }
    // The real column whose filter list is open, -1 when none.
    int GetFilterColumn() const { return FFilterColumn; }
    TDropList* GetDropList() const { return FDropList; }

    // --- column order and definitions (ColumnGridFilter.cpp) ---
    // Keys "CP0".."CP<n-1>": the original index of the column at each position.
    void SaveColumnPositions(const AnsiString& fileName, const AnsiString& section);
    // Arranges the columns in the saved order. A list that is incomplete or not a permutation of the
    // columns changes nothing.
    void LoadColumnPositions(const AnsiString& fileName, const AnsiString& section);
    // The items' settings as a self-describing record at the stream's position.
    void SaveColumnsToStream(TStream* stream);
    // Replaces the items by those of the record; the column count stays. A damaged record raises
    // ZOriDidiDeriv and changes nothing.
    void LoadColumnsFromStream(TStream* stream);
    // The drop-down's choice: the entry's condition becomes the column's filter condition.
    void FilterSelect(TObject* sender, int ItemIndex);

    // --- attribute questions: the column item first, then the cell's record and the events ---
    TCellType GetCellType(int col, int row) override;
    TCellGraphic* GetCellGraphic(int col, int row) override;
    AnsiString GetFormattedCell(int col, int row) override;
    void GetCellColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font) override;
    void GetCellPrintColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font) override;
    void GetCellBorder(int col, int row, TPen* pen, TCellBorders& borders) override;
    void GetCellPrintBorder(int col, int row, TPen* pen, TCellBorders& borders) override;
    void GetCellAlign(int col, int row, TAlignment& hAlign, TVAlignment& vAlign) override;
    void GetColFormat(int col, TSortStyle& style, AnsiString& prefix, AnsiString& suffix) override;
    void GetCellEditor(int col, int row, TEditorType& editor) override;
    void GetCellFixed(int col, int row, bool& isFixed) override;
    void GetCellReadOnly(int col, int row, bool& canEdit) override;
    void GetCellPassword(int col, int row, bool& isPassword) override;
    bool HasCombo(int col, int row) override;
    AnsiString GetCheckTrue(int col, int row) override;
    AnsiString GetCheckFalse(int col, int row) override;
    bool GetFilter(int col) override;
    using TVedIvuzedOvuv::GetFilter;
    // A width the user or the automatic sizing gives a column, kept within the item's limits.
    void UpdateColSize(int col, int& width) override;
    void UpdateAutoColSize(int col, int& width) override;
    int GetVersionNr() override;
    AnsiString GetVersionString() override;

    // --- structure ---
    void Loaded() override;
    void CellsLoaded() override;
    void InsertCols(int col, int count) override;
    void RemoveCols(int col, int count) override;
    void Group(int col) override;
    void UnGroup() override;

    TAfterColumnMoved OnAfterColumnMoved;
    TColumnPopupEvent OnColumnPopup;
    TFilterSelectEvent OnFilterSelect;
    TNotifyEvent OnFilterDone;

protected:
    virtual TGridColumnCollection* CreateColumns();
    void Notification(TComponent* component, TOperation operation) override;
    void GetDefaultProps(int col, int row, TFont* font, TBrush* brush, TColor& colorTo, TAlignment& align,
                         TVAlignment& valign, bool& wordWrap) override;
    void UpdateColHeaders() override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    int GetEditLimit() override;
    AnsiString GetEditMask(int ACol, int ARow) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TGridColumnItem;
    friend class TGridColumnCollection;
    // The item of column col (a storage index), or null past the items.
    TGridColumnItem* ItemOf(int col) const;
    bool InColumnBody(int col) const;
    bool InRowBody(int row) const;
    bool IsNormalRow(int row) const;
    // SynchColumns with FSuppressUpdate set.
    void SynchColumnsQuietly();
    // A grid whose column order was never recorded takes its present order as the original one.
    void EnsureOrganization();
    void HideDropList();
    // The glyph of the header's filter button, registered once for every column grid.
    static void RegisterFilterGlyph();
    // The column popup of a mouse press on cell (col, row).
    void ColumnPopup(TMouseButton button, int col, int row);
    void FreeColumnParts();

    std::unique_ptr<TGridColumnCollection> FColumns;
    std::unique_ptr<TFilterDropDown> FFilterDropDown;
    TDropList* FDropList = nullptr;
    int FFilterColumn = -1;
    bool FColumnMoving = false;
    bool FAutoFilterDisplay = false;
    bool FAutoFilterUpdate = false;
    std::unique_ptr<TCellGraphic> FVirtCheckGraphic;
    std::unique_ptr<TGridColumnItem> FGroupedColumnItem;
};
