// The database grid with wide text: wide column titles and pick lists, cells drawn from the fields' wide
// display text, a cell editor that edits wide text with drop-down pick and lookup lists, and a write-back
// of the edited wide text through SetWideText. Everything else is the framework grid's.
#pragma once

#include "controls/unicode/Uktdb.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/data/DBGrids.h"

class TUktColumn;
class TUktCustomDBGrid;

// The title caption of a column. An assigned caption is kept wide beside the framework's 8-bit caption
// (which still wins once it is changed through the framework); an unassigned one is the field's display
// label, else the column's field name.
class TUktColumnTitle : public TColumnTitle {
public:
    explicit TUktColumnTitle(TColumn* column) : TColumnTitle(column) {}
    void Assign(TPersistent* source) override;
    WideString GetCaption();
    // A column the grid built from a field takes the caption only in 8-bit form; setting the caption a
    // column shows already (its default too) changes nothing.
    void SetCaption(const WideString& value);
    WideString DefaultCaption() const;
    bool IsCaptionAssigned() const;
    // Stored in a form only when assigned and different from the default.
    bool IsCaptionStored();
    void RestoreDefaults() override;
    // The wide Caption (when IsCaptionStored) in the form stream, with its "W" and "_UTF7" companions.
    void DefineProperties(TFiler* filer) override;

private:
    WideString FCaption;
};

class TUktColumn : public TColumn {
public:
    explicit TUktColumn(TCollection* collection) : TColumn(collection) {}
    ~TUktColumn() override;
    TUktColumnTitle* GetTitle() const { return static_cast<TUktColumnTitle*>(TColumn::GetTitle()); }
    // The wide pick list, made on first use; the framework column's 8-bit pick list follows it, so the grid
    // still sees a column with a pick list. Setting nullptr frees it and empties the 8-bit list.
    TUktStrings* GetPickList();
    void SetPickList(TUktStrings* value);
    // The wide pick list in the form stream (its list forms under "PickList.").
    void DefineProperties(TFiler* filer) override;

protected:
    TColumnTitle* CreateTitle() override;

private:
    std::unique_ptr<TUktStringList> FWidePickList;
};

class TUktDBGridColumns : public TDBGridColumns {
public:
    explicit TUktDBGridColumns(TCustomDBGrid* grid) : TDBGridColumns(grid, CollectionItemClass<TUktColumn>()) {}
    TUktColumn* GetColumn(int index) const { return static_cast<TUktColumn*>(TDBGridColumns::GetColumn(index)); }
    TUktColumn* operator[](int index) const { return GetColumn(index); }
    TUktColumn* Add() { return static_cast<TUktColumn*>(TDBGridColumns::Add()); }
};

// After the framework's handling of a record change of the selected field (or of the whole record), an
// editor whose text no longer matches the field's is redrawn and its selection removed.
class TUktGridDataLink : public TGridDataLink {
public:
    using TGridDataLink::TGridDataLink;

protected:
    void RecordChanged(TField* field) override;
};

// The drop-down list of a column's wide pick list. Typed characters search it: each one within 2000 ms of
// the one before extends the search text (up to 32 characters), a longer pause starts a new search, and the
// first entry beginning with the text is selected; Backspace and Escape empty the search text.
class TUktPopupListbox : public TUktCustomListBox {
public:
    explicit TUktPopupListbox(TComponent* owner);
    const WideString& GetTypedText() const { return FTypedText; }

protected:
    void KeyPress(WideChar& key) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    WideString FTypedText;
    DWORD FLastKeyTick = 0;
};

// The drop-down list of a lookup column: the lookup dataset's rows in its result field's wide display text,
// each with its key. It paints RowCount rows itself: the row of the current key in the highlight colours
// with a focus rectangle, each text placed as its field lines up, rows past the records left empty; with
// no key chosen while the list shows its first records, the focus rectangle marks the first row.
class TUktPopupDataList : public TUktCustomListBox {
public:
    explicit TUktPopupDataList(TComponent* owner);
    // Reads the rows of dataSet (keyField, listField) and selects the one holding keyValue.
    void Fill(TDataSet* dataSet, const AnsiString& keyField, const AnsiString& listField, const TDbValue& keyValue);
    // The selected row's key (null when none).
    TDbValue GetKeyValue() const;
    int GetRowCount() const { return FRowCount; }
    void SetRowCount(int value) { FRowCount = value; }

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void PaintWindow(HDC dc) override;

private:
    std::vector<TDbValue> FKeys;
    TAlignment FListAlignment = taLeftJustify;
    int FRowCount = 7;
};

// The grid's cell editor with its two lists: the pick list of a column with entries and the lookup list of
// a lookup column whose key can be modified. A picked entry is written into the column's field, a picked
// lookup row's key into the lookup's key field.
class TDBGridInplaceEdit : public TInplaceEditList {
public:
    explicit TDBGridInplaceEdit(TUktCustomDBGrid* grid);
    ~TDBGridInplaceEdit() override;
    void UpdateContents() override;
    TUktPopupListbox* GetWidePickListBox();
    TUktPopupDataList* GetLookupList();
    void DropDown() override;
    void CloseUp(bool accept) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    TUktCustomDBGrid* UktGrid() const;

private:
    // Owned by the editor as components; they live on the grid's form while shown.
    TUktPopupDataList* FLookupList = nullptr;
    TUktPopupListbox* FWidePickListBox = nullptr;
    // The lookup list's source: the lookup dataset of the column dropped down.
    TDataSource* FLookupDataSource = nullptr;
};

// Loads the cell's wide edit text after the framework's loading, so the 8-bit text never
// overwrites it.
class TUktDBGridInplaceEdit : public TDBGridInplaceEdit {
public:
    using TDBGridInplaceEdit::TDBGridInplaceEdit;
    WideString GetText() { return UktControl_GetText(this); }
    void SetText(const WideString& value) { UktControl_SetText(this, value); }
    void UpdateContents() override;
    // True while the editor's double-click handling runs.
    bool InDblClick() const { return FInDblClick; }

protected:
    void DblClick() override;

private:
    bool FInDblClick = false;
};

class TUktCustomDBGrid : public TUktWideTextControl<TCustomDBGrid> {
public:
    using TUktWideTextControl<TCustomDBGrid>::TUktWideTextControl;
    TUktDBGridColumns* GetColumns() const { return static_cast<TUktDBGridColumns*>(TCustomDBGrid::GetColumns()); }
    TUktDBGridInplaceEdit* GetInplaceEditor() const { return static_cast<TUktDBGridInplaceEdit*>(TCustomGrid::GetInplaceEditor()); }
    // The selected cell's wide edit text (the field's GetWideText; empty without a field), also kept as the
    // text being edited.
    WideString GetWideEditText();
    // The field of the data column under grid column aCol; nullptr for the indicator or a column without one.
    TField* GetColField(int aCol) const;
    const WideString& GetEditingText() const { return FEditText; }
    // Draw the column field's (or the field's) wide display text as the framework would draw 8-bit text.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);

protected:
    friend class TUktGridDataLink;
    friend class TDBGridInplaceEdit;
    TDBGridColumns* CreateColumns() override;
    TGridDataLink* CreateDataLink() override;
    TInplaceEdit* CreateEditor() override;
    void SetEditText(const AnsiString& value) override;
    void UpdateData() override;
    // The title's wide caption; the framework grid has drawn the title's background and, for an
    // expandable column, its button, and rect is what the button leaves.
    void DrawTitleCell(int column, const TRect& rect) override;

private:
    WideString FEditText;
};

class TUktDBGrid : public TUktCustomDBGrid {
public:
    using TUktCustomDBGrid::TUktCustomDBGrid;
};

// Left, right or centred text in a cell (right: width + 3 from the right edge; centre: by halves).
void WriteWideCellText(TCanvas* canvas, const TRect& rect, int dx, int dy, const WideString& text, TAlignment alignment);
