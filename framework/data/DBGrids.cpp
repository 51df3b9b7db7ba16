// The database grid. Rows are the data link's record window: drawing a row moves the link's active
// record there for the moment of drawing, never the dataset's cursor. Edits go through the in-place
// editor into the selected field when the dataset asks for the pending values (before a post, or when
// the cursor leaves the cell), so Escape can still take them back.
#include "framework/data/DBGrids.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace {

constexpr int IndicatorColumnWidth = 11;
constexpr int MinColumnWidth = 4;

int MeasureTextHeight(TFont* font)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextHeight(AnsiString("Wg"));
}

int MeasureTextWidth(TFont* font, const AnsiString& text)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextWidth(text);
}

bool IsNumericField(const TField* field)
{
    switch (field->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

}  // namespace

// =============================================================================================
// TColumnTitle

TColumnTitle::TColumnTitle(TColumn* column) : FColumn(column)
{
}

TColumnTitle::~TColumnTitle() = default;

void TColumnTitle::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TColumnTitle*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    const TColumnValues values = other->FColumn->GetAssignedValues();
    if (values.Contains(cvTitleCaption))
        SetCaption(other->FCaption);
    if (values.Contains(cvTitleAlignment))
        SetAlignment(other->FAlignment);
    if (values.Contains(cvTitleColor))
        SetColor(other->FColor);
    if (values.Contains(cvTitleFont))
        SetFont(other->FFont.get());
}

AnsiString TColumnTitle::DefaultCaption() const
{
    if (TField* field = FColumn->GetField())
        return field->GetDisplayLabel();
    return FColumn->GetFieldName();
}

AnsiString TColumnTitle::GetCaption() const
{
    return FColumn->FAssignedValues.Contains(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TColumnTitle::SetCaption(const AnsiString& value)
{
    if (FColumn->FAssignedValues.Contains(cvTitleCaption) && value == FCaption)
        return;
    FCaption = value;
    FColumn->FAssignedValues += cvTitleCaption;
    FColumn->ColumnChanged();
}

TAlignment TColumnTitle::GetAlignment() const
{
    return FColumn->FAssignedValues.Contains(cvTitleAlignment) ? FAlignment : taLeftJustify;
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    FAlignment = value;
    FColumn->FAssignedValues += cvTitleAlignment;
    FColumn->ColumnChanged();
}

TColor TColumnTitle::GetColor() const
{
    if (FColumn->FAssignedValues.Contains(cvTitleColor))
        return FColor;
    TCustomDBGrid* grid = FColumn->GetGrid();
    return grid != nullptr ? grid->GetFixedColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor value)
{
    FColor = value;
    FColumn->FAssignedValues += cvTitleColor;
    FColumn->ColumnChanged();
}

TFont* TColumnTitle::GetFont() const
{
    if (FColumn->FAssignedValues.Contains(cvTitleFont) && FFont)
        return FFont.get();
    TCustomDBGrid* grid = FColumn->GetGrid();
    return grid != nullptr ? grid->GetTitleFont() : nullptr;
}

void TColumnTitle::SetFont(TFont* value)
{
    if (!FFont) {
        FFont = std::make_unique<TFont>();
        FFont->OnChange = [this](TObject*) { FontChanged(); };
    }
    FFont->Assign(value);
    FontChanged();
}

void TColumnTitle::FontChanged()
{
    FColumn->FAssignedValues += cvTitleFont;
    FColumn->ColumnChanged();
}

void TColumnTitle::RestoreDefaults()
{
    FColumn->FAssignedValues -= TColumnValues{cvTitleCaption, cvTitleAlignment, cvTitleColor, cvTitleFont};
    FCaption.clear();
    FColumn->ColumnChanged();
}

// =============================================================================================
// TColumn

TColumn::TColumn(TCollection* collection) : TCollectionItem(collection)
{
}

TColumn::~TColumn() = default;

TCustomDBGrid* TColumn::GetGrid() const
{
    auto* columns = dynamic_cast<TDBGridColumns*>(GetCollection());
    return columns != nullptr ? columns->GetGrid() : nullptr;
}

void TColumn::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TColumn*>(source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    FFieldName = other->FFieldName;
    FVisible = other->FVisible;
    const TColumnValues values = other->FAssignedValues;
    if (values.Contains(cvWidth))
        SetWidth(other->FWidth);
    if (values.Contains(cvReadOnly))
        SetReadOnly(other->FReadOnly);
    if (values.Contains(cvAlignment))
        SetAlignment(other->FAlignment);
    if (values.Contains(cvColor))
        SetColor(other->FColor);
    if (values.Contains(cvFont))
        SetFont(other->FFont.get());
    if (other->FPickList)
        GetPickList()->Assign(other->FPickList.get());
    GetTitle()->Assign(other->GetTitle());
    ColumnChanged();
}

AnsiString TColumn::GetDisplayName() const
{
    return FFieldName.empty() ? TCollectionItem::GetDisplayName() : FFieldName;
}

void TColumn::SetFieldName(const AnsiString& value)
{
    if (value == FFieldName)
        return;
    FFieldName = value;
    ColumnChanged();
}

TField* TColumn::GetField() const
{
    TCustomDBGrid* grid = GetGrid();
    if (grid == nullptr || FFieldName.empty())
        return nullptr;
    TDataSet* dataSet = grid->GetDataLink()->GetDataSet();
    if (dataSet == nullptr || !grid->GetDataLink()->GetActive())
        return nullptr;
    return dataSet->FindField(FFieldName);
}

TColumnTitle* TColumn::CreateTitle()
{
    return new TColumnTitle(this);
}

TColumnTitle* TColumn::GetTitle() const
{
    if (!FTitle)
        FTitle.reset(const_cast<TColumn*>(this)->CreateTitle());
    return FTitle.get();
}

int TColumn::DefaultWidth() const
{
    TCustomDBGrid* grid = GetGrid();
    if (grid == nullptr)
        return 64;
    TField* field = GetField();
    if (field == nullptr)
        return 64;
    int width = field->GetDisplayWidth() * grid->CharWidth() + 4;
    if (grid->GetOptions().Contains(dgTitles))
        width = std::max(width, MeasureTextWidth(GetTitle()->GetFont(), GetTitle()->GetCaption()) + 4);
    return width;
}

int TColumn::GetWidth() const
{
    return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth();
}

void TColumn::SetWidth(int value)
{
    value = std::max(0, value);
    if (FAssignedValues.Contains(cvWidth) && value == FWidth)
        return;
    FWidth = value;
    FAssignedValues += cvWidth;
    ColumnChanged();
}

bool TColumn::GetReadOnly() const
{
    if (FAssignedValues.Contains(cvReadOnly) && FReadOnly)
        return true;
    TField* field = GetField();
    return field != nullptr && field->GetReadOnly();
}

void TColumn::SetReadOnly(bool value)
{
    FReadOnly = value;
    FAssignedValues += cvReadOnly;
    ColumnChanged();
}

void TColumn::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    ColumnChanged();
}

TAlignment TColumn::GetAlignment() const
{
    if (FAssignedValues.Contains(cvAlignment))
        return FAlignment;
    TField* field = GetField();
    return field != nullptr && IsNumericField(field) ? taRightJustify : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    FAlignment = value;
    FAssignedValues += cvAlignment;
    ColumnChanged();
}

TColor TColumn::GetColor() const
{
    if (FAssignedValues.Contains(cvColor))
        return FColor;
    TCustomDBGrid* grid = GetGrid();
    return grid != nullptr ? grid->GetColor() : clWindow;
}

void TColumn::SetColor(TColor value)
{
    FColor = value;
    FAssignedValues += cvColor;
    ColumnChanged();
}

TFont* TColumn::GetFont() const
{
    if (FAssignedValues.Contains(cvFont) && FFont)
        return FFont.get();
    TCustomDBGrid* grid = GetGrid();
    return grid != nullptr ? grid->GetFont() : nullptr;
}

void TColumn::SetFont(TFont* value)
{
    if (!FFont) {
        FFont = std::make_unique<TFont>();
        FFont->OnChange = [this](TObject*) { FontChanged(); };
    }
    FFont->Assign(value);
    FontChanged();
}

void TColumn::FontChanged()
{
    FAssignedValues += cvFont;
    ColumnChanged();
}

TStrings* TColumn::GetPickList() const
{
    if (!FPickList)
        FPickList = std::make_unique<TStringList>();
    return FPickList.get();
}

void TColumn::SetPickList(TStrings* value)
{
    if (value == nullptr) {
        FPickList.reset();
        return;
    }
    GetPickList()->Assign(value);
}

void TColumn::RestoreDefaults()
{
    FAssignedValues -= TColumnValues{cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly};
    FFont.reset();
    GetTitle()->RestoreDefaults();
}

void TColumn::ColumnChanged()
{
    Changed(false);
}

// =============================================================================================
// TDBGridColumns

TDBGridColumns::TDBGridColumns(TCustomDBGrid* grid, TCollectionItemClass itemClass)
    : TCollection(std::move(itemClass)), FGrid(grid)
{
}

TColumn* TDBGridColumns::GetColumn(int index) const
{
    return static_cast<TColumn*>(Items(index));
}

TColumn* TDBGridColumns::Add()
{
    if (!FBuilding && GetState() == csDefault && Count() > 0) {
        FBuilding = true;
        Clear();
        FBuilding = false;
    }
    // The collection reports the new item while its constructor still runs; the grid looks at the
    // columns only once the item is whole.
    const bool building = FBuilding;
    FBuilding = true;
    TCollectionItem* item;
    try {
        item = TCollection::Add();
    } catch (...) {
        FBuilding = building;
        throw;
    }
    FBuilding = building;
    auto* column = static_cast<TColumn*>(item);
    column->FStored = !FBuilding;
    if (!FBuilding)
        FGrid->ColumnsChanged();
    return column;
}

TDBGridColumnsState TDBGridColumns::GetState() const
{
    return Count() > 0 && GetColumn(0)->IsStored() ? csCustomized : csDefault;
}

void TDBGridColumns::SetState(TDBGridColumnsState value)
{
    if (value == GetState())
        return;
    if (value == csDefault) {
        FBuilding = true;
        Clear();
        FBuilding = false;
        RebuildColumns();
    } else {
        for (int i = 0; i < Count(); ++i)
            GetColumn(i)->FStored = true;
    }
}

void TDBGridColumns::RebuildColumns()
{
    if (GetState() == csCustomized)
        return;
    FBuilding = true;
    BeginUpdate();
    try {
        Clear();
        TDataSet* dataSet = FGrid->GetDataLink()->GetDataSet();
        if (dataSet != nullptr && FGrid->GetDataLink()->GetActive()) {
            for (int i = 0; i < dataSet->GetFieldCount(); ++i) {
                TField* field = dataSet->GetFields()->GetField(i);
                if (field->GetVisible())
                    Add()->FFieldName = field->GetFieldName();
            }
        }
    } catch (...) {
        EndUpdate();
        FBuilding = false;
        throw;
    }
    EndUpdate();
    FBuilding = false;
}

void TDBGridColumns::RestoreDefaults()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->RestoreDefaults();
    EndUpdate();
}

void TDBGridColumns::Update(TCollectionItem*)
{
    if (!FBuilding)
        FGrid->ColumnsChanged();
}

// =============================================================================================
// TGridDataLink

void TGridDataLink::Reset()
{
    if (FModified)
        RecordChanged(nullptr);
    else
        FGrid->UpdateEditor();
}

void TGridDataLink::ActiveChanged()
{
    FGrid->LinkActive(GetActive());
    FModified = false;
}

void TGridDataLink::DataSetChanged()
{
    FGrid->DataChanged();
    FModified = false;
}

void TGridDataLink::DataSetScrolled(int distance)
{
    FGrid->Scroll(distance);
}

void TGridDataLink::EditingChanged()
{
    FGrid->EditingChanged();
}

void TGridDataLink::LayoutChanged()
{
    FGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* field)
{
    FGrid->RecordChanged(field);
    // A change of another field leaves the cell being edited, and its pending text, as they are.
    if (field == nullptr || field == FGrid->GetSelectedField())
        FModified = false;
}

void TGridDataLink::UpdateData()
{
    if (!FModified || FInUpdateData)
        return;
    FInUpdateData = true;
    try {
        FGrid->UpdateData();
    } catch (...) {
        FInUpdateData = false;
        throw;
    }
    FInUpdateData = false;
    FModified = false;
}

void TGridDataLink::FocusControl(TField* field)
{
    if (field == nullptr)
        return;
    TDBGridColumns* columns = FGrid->GetColumns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (columns->GetColumn(i)->GetField() == field && columns->GetColumn(i)->Showing()) {
            FGrid->SetSelectedIndex(i);
            if (FGrid->CanFocus())
                FGrid->SetFocus();
            return;
        }
    }
}

// =============================================================================================
// TInplaceEditList

TInplaceEditList::TInplaceEditList(TCustomDBGrid* grid) : TInplaceEdit(grid)
{
}

TInplaceEditList::~TInplaceEditList() = default;

void TInplaceEditList::SetEditStyle(TEditStyle value)
{
    if (value == FEditStyle)
        return;
    if (FListVisible)
        CloseUp(false);
    FEditStyle = value;
}

void TInplaceEditList::DropDown()
{
    if (FListVisible || FActiveList == nullptr)
        return;
    TCustomForm* form = GetParentForm();
    TWinControl* host = form != nullptr ? static_cast<TWinControl*>(form) : GetParent();
    if (FActiveList->GetParent() != host)
        FActiveList->SetParent(host);
    const TPoint below = host->ScreenToClient(ClientToScreen(TPoint{0, GetHeight()}));
    const TPoint above = host->ScreenToClient(ClientToScreen(TPoint{0, 0}));
    const int width = std::max(FActiveList->GetWidth(), GetWidth());
    const int height = FActiveList->GetHeight();
    int top = below.Y;
    if (top + height > host->GetClientHeight() && above.Y - height >= 0)
        top = above.Y - height;
    FActiveList->SetBounds(below.X, top, width, height);
    FActiveList->BringToFront();
    FActiveList->SetVisible(true);
    FListVisible = true;
    Invalidate();
}

void TInplaceEditList::CloseUp(bool accept)
{
    if (!FListVisible)
        return;
    FListVisible = false;
    if (FActiveList != nullptr) {
        const bool listFocused = FActiveList->Focused();
        FActiveList->SetVisible(false);
        if (listFocused && CanFocus())
            SetFocus();
    }
    Invalidate();
    if (accept && FActiveList != nullptr && FActiveList->GetItemIndex() >= 0 && GetDBGrid()->CanEditModify()) {
        SetWideText(FActiveList->GetItems()->GetCount() > 0
                        ? AnsiToWide(FActiveList->GetItems()->Get(FActiveList->GetItemIndex()))
                        : WideString());
        SelectAll();
    }
}

void TInplaceEditList::ListMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft || FActiveList == nullptr)
        return;
    CloseUp(x >= 0 && y >= 0 && x < FActiveList->GetWidth() && y < FActiveList->GetHeight());
}

void TInplaceEditList::DoEditButtonClick()
{
    GetDBGrid()->EditButtonClick();
}

void TInplaceEditList::KeyDown(Word& key, TShiftState shift)
{
    if (FEditStyle == esPickList &&
        (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt)))) {
        if (FListVisible)
            CloseUp(true);
        else
            DropDown();
        key = 0;
        return;
    }
    if (FListVisible && FActiveList != nullptr) {
        switch (key) {
        case VK_RETURN: CloseUp(true); key = 0; return;
        case VK_ESCAPE: CloseUp(false); key = 0; return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const int count = FActiveList->GetItems()->GetCount();
            const int page = std::max(1, FDropDownRows);
            int index = FActiveList->GetItemIndex();
            const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
            if (count == 0)
                index = -1;
            else if (index < 0)
                index = step > 0 ? 0 : count - 1;
            else
                index = std::clamp(index + step, 0, count - 1);
            FActiveList->SetItemIndex(index);
            key = 0;
            return;
        }
        default: break;
        }
    }
    if (FEditStyle == esEllipsis && key == VK_RETURN && shift.Contains(ssCtrl)) {
        DoEditButtonClick();
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TInplaceEditList::KeyPress(WideChar& key)
{
    if (FListVisible && FActiveList != nullptr && (key == 8 || key >= 32)) {
        FActiveList->Perform(WM_CHAR, key, 0);
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TInplaceEditList::DblClick()
{
    if (FEditStyle == esEllipsis)
        DoEditButtonClick();
    else
        TInplaceEdit::DblClick();
}

void TInplaceEditList::WMKillFocus(TWMKillFocus& message)
{
    // A click on the list takes the focus there; the list closes on the button's release instead.
    if (FActiveList == nullptr || FindControl(message.FocusedWnd()) != FActiveList)
        CloseUp(false);
    TInplaceEdit::WMKillFocus(message);
}

// =============================================================================================
// TCustomDBGrid

TCustomDBGrid::TCustomDBGrid(TComponent* owner) : TCustomGrid(owner), FTitleFont(std::make_unique<TFont>())
{
    // The record window is the grid's rows, so the base has no vertical scrolling of its own to show.
    TCustomGrid::SetScrollBars(ssNone);
    SetControlStyle(GetControlStyle() - csCaptureMouse + csOpaque + csDoubleClicks + csClickEvents);
    SetTabStop(true);
    SetColor(clWindow);
    FTitleFont->Assign(GetFont());
    FTitleFont->OnChange = [this](TObject*) { ColumnsChanged(); };
    SetBounds(0, 0, 320, 120);
    UpdateLayout();
}

TCustomDBGrid::~TCustomDBGrid()
{
    // The editor is gone already (children go first); the link leaves its source without telling.
    FTitleFont->OnChange = nullptr;
    FDataLink.reset();
}

TDBGridColumns* TCustomDBGrid::CreateColumns()
{
    return new TDBGridColumns(this, CollectionItemClass<TColumn>());
}

TGridDataLink* TCustomDBGrid::CreateDataLink()
{
    return new TGridDataLink(this);
}

TInplaceEdit* TCustomDBGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

TGridDataLink* TCustomDBGrid::GetDataLink() const
{
    if (!FDataLink)
        FDataLink.reset(const_cast<TCustomDBGrid*>(this)->CreateDataLink());
    return FDataLink.get();
}

TDBGridColumns* TCustomDBGrid::GetColumns() const
{
    if (!FColumns)
        FColumns.reset(const_cast<TCustomDBGrid*>(this)->CreateColumns());
    return FColumns.get();
}

void TCustomDBGrid::SetColumns(TDBGridColumns* value)
{
    GetColumns()->Assign(value);
}

TDataSource* TCustomDBGrid::GetDataSource() const
{
    return GetDataLink()->GetDataSource();
}

void TCustomDBGrid::SetDataSource(TDataSource* value)
{
    if (value == GetDataSource())
        return;
    HideEditor();
    GetDataLink()->SetDataSource(value);
    if (value != nullptr)
        value->FreeNotification(this);
    LinkActive(GetDataLink()->GetActive());
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FInplaceEdit) {
        FInplaceEdit = nullptr;
        FEditorMode = false;
    }
    if (FDataLink && component == FDataLink->GetDataSource())
        SetDataSource(nullptr);
}

void TCustomDBGrid::SetOptions(TDBGridOptions value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    if (!FOptions.Contains(dgEditing) || FOptions.Contains(dgRowSelect))
        HideEditor();
    ColumnsChanged();
}

void TCustomDBGrid::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    FReadOnly = value;
    if (value)
        HideEditor();
}

void TCustomDBGrid::SetTitleFont(TFont* value)
{
    FTitleFont->Assign(value);
}

void TCustomDBGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == GetBorderStyle())
        return;
    TCustomGrid::SetBorderStyle(value);
    UpdateRowCount();
}

int TCustomDBGrid::GetTitleRowHeight() const
{
    return FOptions.Contains(dgTitles) ? GetRowHeights(0) : 0;
}

int TCustomDBGrid::CharWidth() const
{
    return MeasureTextWidth(GetFont(), "0");
}

int TCustomDBGrid::VisibleRowCount() const
{
    return FRows.DefaultFitCount(GetClientHeight());
}

void TCustomDBGrid::UpdateLayout()
{
    if (FLayingOut)
        return;
    FLayingOut = true;
    try {
        // The columns are made on first use only, so a derived grid's kind is made (never during construction).
        TDBGridColumns* columns = FColumns.get();
        const int columnCount = columns != nullptr ? columns->Count() : 0;
        const int selected = GetSelectedIndex();
        // The indicator is the fixed column, the titles the fixed row.
        const int fixedCols = FOptions.Contains(dgIndicator) ? 1 : 0;
        const int fixedRows = FOptions.Contains(dgTitles) ? 1 : 0;
        if (GetColCount() <= fixedCols)
            SetColCount(fixedCols + 1);
        SetFixedCols(fixedCols);
        std::vector<bool> hidden(static_cast<size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i)
            hidden[static_cast<size_t>(i)] = !columns->GetColumn(i)->Showing();
        SetDataColumns(hidden);
        if (fixedCols > 0)
            SetColWidths(0, IndicatorColumnWidth);
        for (int raw = fixedCols; raw < GetColCount(); ++raw) {
            const int column = RawToDataColumn(raw);
            SetColWidths(raw, column >= 0 ? columns->GetColumn(column)->GetWidth() : 0);
        }
        FCols.SetLineWidth(FOptions.Contains(dgColLines) ? 1 : 0);
        FRows.SetLineWidth(FOptions.Contains(dgRowLines) ? 1 : 0);
        TGridOptions options;
        if (FOptions.Contains(dgColLines))
            options += TGridOptions{goFixedVertLine, goVertLine};
        if (FOptions.Contains(dgRowLines))
            options += TGridOptions{goFixedHorzLine, goHorzLine};
        if (FOptions.Contains(dgColumnResize))
            options += goColSizing;
        if (FOptions.Contains(dgTabs))
            options += goTabs;
        if (FOptions.Contains(dgRowSelect))
            options += goRowSelect;
        if (FOptions.Contains(dgEditing))
            options += goEditing;
        TCustomGrid::SetOptions(options);
        // Data rows take the grid font's height, the title row the title font's.
        SetDefaultRowHeight(MeasureTextHeight(GetFont()) + 4);
        if (GetRowCount() <= fixedRows)
            SetRowCount(fixedRows + 1);
        SetFixedRows(fixedRows);
        if (fixedRows > 0)
            SetRowHeights(0, MeasureTextHeight(FTitleFont.get()) + 4);
        PlaceCurrent(DataToRawColumn(selected), GetRow());
    } catch (...) {
        FLayingOut = false;
        throw;
    }
    FLayingOut = false;
    UpdateRowCount();
}

void TCustomDBGrid::UpdateRowCount()
{
    if (FDataLink)
        FDataLink->SetBufferCount(VisibleRowCount());
    SyncRows();
}

void TCustomDBGrid::SyncRows()
{
    TGridDataLink* link = FDataLink.get();
    const bool active = link != nullptr && link->GetActive();
    const int records = active ? link->GetRecordCount() : 0;
    SetRowCount(GetFixedRows() + std::max(1, records));
    // The base keeps a row after the titles; with no record to show it takes no height. (This row may also
    // have been the title row before the titles were turned off.)
    SetRowHeights(GetFixedRows(), records > 0 ? GetDefaultRowHeight() : 0);
    PlaceCurrent(GetCol(), GetFixedRows() + (active ? std::max(0, link->GetActiveRecord()) : 0));
}

void TCustomDBGrid::Resize()
{
    TCustomGrid::Resize();
    UpdateRowCount();
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::CMFontChanged(TMessage& message)
{
    TCustomGrid::CMFontChanged(message);
    ColumnsChanged();
}

int TCustomDBGrid::GetSelectedIndex() const
{
    return std::max(0, RawToDataColumn(GetCol()));
}

TField* TCustomDBGrid::GetSelectedField() const
{
    TDBGridColumns* columns = GetColumns();
    const int index = RawToDataColumn(GetCol());
    if (index < 0 || index >= columns->Count())
        return nullptr;
    return columns->GetColumn(index)->GetField();
}

void TCustomDBGrid::SetSelectedField(TField* value)
{
    if (value == nullptr)
        return;
    TDBGridColumns* columns = GetColumns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (columns->GetColumn(i)->GetField() == value) {
            SetSelectedIndex(i);
            return;
        }
    }
}

void TCustomDBGrid::SetSelectedIndex(int value)
{
    // A hidden column has no grid column: the nearest shown one takes the selection.
    const int raw = DataToRawColumn(std::clamp(value, 0, std::max(0, GetColumns()->Count() - 1)));
    if (raw < 0)
        return;
    if (raw == GetCol()) {
        ScrollCellIntoView(raw, GetRow());
        return;
    }
    const bool editorWasShown = FEditorMode;
    if (!CommitEditor())
        return;
    HideEditor();
    if (OnColExit)
        OnColExit(this);
    PlaceCurrent(raw, GetRow());
    Invalidate();
    if (OnColEnter)
        OnColEnter(this);
    if (editorWasShown || FOptions.Contains(dgAlwaysShowEditor))
        ShowEditor();
}

int TCustomDBGrid::GetLeftCol() const
{
    return std::max(0, RawToDataColumn(TCustomGrid::GetLeftCol()));
}

void TCustomDBGrid::SetLeftCol(int value)
{
    const int raw = DataToRawColumn(value);
    if (raw >= 0)
        TCustomGrid::SetLeftCol(raw);
}

void TCustomDBGrid::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
    UpdateEditor();
}

void TCustomDBGrid::ColWidthsChanged()
{
    TCustomGrid::ColWidthsChanged();
    // The base tells row height changes here too; before the columns exist there is nothing to write back.
    TDBGridColumns* columns = FColumns.get();
    if (FLayingOut || columns == nullptr)
        return;
    for (int raw = GetFixedCols(); raw < GetColCount(); ++raw) {
        const int column = RawToDataColumn(raw);
        if (column >= 0 && GetColWidths(raw) != columns->GetColumn(column)->GetWidth())
            columns->GetColumn(column)->SetWidth(std::max(MinColumnWidth, GetColWidths(raw)));
    }
    UpdateEditor();
}

void TCustomDBGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs)
{
    TCustomGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    if (state == gsColSizing && RawToDataColumn(index) < 0)
        state = gsNormal;
}

TRect TCustomDBGrid::CellRect(int column, int row) const
{
    TDBGridColumns* columns = GetColumns();
    if (column < 0 || column >= columns->Count() || !columns->GetColumn(column)->Showing())
        return TRect();
    if (row < 0 && !FOptions.Contains(dgTitles))
        return TRect();
    return TCustomGrid::CellRect(DataToRawColumn(column), row < 0 ? 0 : GetFixedRows() + row);
}

TGridCoord TCustomDBGrid::MouseCoord(int x, int y) const
{
    const TGridCoord raw = TCustomGrid::MouseCoord(x, y);
    TGridCoord cell{-2, -2};
    if (raw.X >= 0 && raw.X < GetFixedCols())
        cell.X = -1;
    else if (raw.X >= 0 && RawToDataColumn(raw.X) >= 0)
        cell.X = RawToDataColumn(raw.X);
    if (raw.Y >= 0 && raw.Y < GetFixedRows()) {
        cell.Y = -1;
    } else if (raw.Y >= 0) {
        const int record = raw.Y - GetFixedRows();
        if (record < GetDataLink()->GetRecordCount())
            cell.Y = record;
    }
    return cell;
}

bool TCustomDBGrid::SelectCell(int ACol, int ARow)
{
    TGridDataLink* link = GetDataLink();
    if (link->GetActive() && ARow >= GetFixedRows()) {
        const int record = ARow - GetFixedRows();
        const int distance = record - link->GetActiveRecord();
        if (distance != 0 && record < link->GetRecordCount()) {
            CommitEditor();
            link->GetDataSet()->MoveBy(distance);
        }
    }
    const int column = RawToDataColumn(ACol);
    if (column >= 0)
        SetSelectedIndex(column);
    return false;
}

// --- data link notifications ---------------------------------------------------------------

void TCustomDBGrid::LinkActive(bool value)
{
    if (!value)
        HideEditor();
    TDBGridColumns* columns = GetColumns();
    if (columns->GetState() == csDefault)
        columns->RebuildColumns();
    UpdateLayout();
    // A newly opened dataset shows from its first shown column.
    PlaceCurrent(GetFixedCols(), GetRow());
    TCustomGrid::SetLeftCol(GetFixedCols());
    Invalidate();
}

void TCustomDBGrid::DataChanged()
{
    SyncRows();
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::RecordChanged(TField* field)
{
    if (FUpdatingData)
        return;
    if (field == nullptr || field == GetSelectedField())
        UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::EditingChanged()
{
    SyncRows();
    if (FOptions.Contains(dgAlwaysShowEditor) && GetDataLink()->GetEditing())
        ShowEditor();
    Invalidate();
}

void TCustomDBGrid::LayoutChanged()
{
    TDBGridColumns* columns = GetColumns();
    if (columns->GetState() == csDefault && FDataLink && FDataLink->GetActive()) {
        // Fields added or hidden: the built columns follow them.
        columns->RebuildColumns();
    }
    ColumnsChanged();
}

void TCustomDBGrid::ColumnsChanged()
{
    UpdateLayout();
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::Scroll(int)
{
    SyncRows();
    if (FEditorMode && !FOptions.Contains(dgAlwaysShowEditor))
        HideEditor();
    else
        UpdateEditor();
    Invalidate();
}

// --- editing --------------------------------------------------------------------------------

bool TCustomDBGrid::CanEditShow() const
{
    if (!FOptions.Contains(dgEditing) || FOptions.Contains(dgRowSelect) || FReadOnly)
        return false;
    TGridDataLink* link = GetDataLink();
    if (!link->GetActive() || link->GetReadOnly() || link->GetRecordCount() == 0)
        return false;
    TDBGridColumns* columns = GetColumns();
    if (RawToDataColumn(GetCol()) < 0 || GetSelectedIndex() >= columns->Count())
        return false;
    TColumn* column = columns->GetColumn(GetSelectedIndex());
    return column->Showing() && column->GetField() != nullptr && !column->GetReadOnly();
}

bool TCustomDBGrid::CanEditModify()
{
    if (!CanEditShow())
        return false;
    TField* field = GetSelectedField();
    if (!field->GetCanModify())
        return false;
    return GetDataLink()->Edit();
}

AnsiString TCustomDBGrid::GetEditText() const
{
    TField* field = GetSelectedField();
    return field != nullptr ? field->GetText() : AnsiString();
}

void TCustomDBGrid::SetEditText(const AnsiString& value)
{
    FEditText = value;
}

AnsiString TCustomDBGrid::GetEditText(int, int)
{
    FEditText = GetEditText();
    return FEditText;
}

AnsiString TCustomDBGrid::GetEditMask(int, int)
{
    TField* field = GetSelectedField();
    if (field == nullptr || field->GetFieldKind() == fkLookup)
        return AnsiString();
    return field->GetEditMask();
}

void TCustomDBGrid::SetEditText(int, int, const AnsiString& Value)
{
    SetEditText(Value);
}

void TCustomDBGrid::EditorTextChanged(const AnsiString& text)
{
    SetEditText(text);
    GetDataLink()->Modified();
}

void TCustomDBGrid::UpdateData()
{
    TField* field = GetSelectedField();
    if (field == nullptr)
        return;
    FUpdatingData = true;
    try {
        field->SetText(FEditText);
    } catch (...) {
        FUpdatingData = false;
        throw;
    }
    FUpdatingData = false;
}

void TCustomDBGrid::UpdateEditor()
{
    if (FInplaceEdit == nullptr || !FEditorMode)
        return;
    const TRect rect = CellRect(GetSelectedIndex(), GetDataLink()->GetActiveRecord());
    if (rect.Right <= rect.Left || !CanEditShow()) {
        HideEditor();
        return;
    }
    FInplaceEdit->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (auto* list = dynamic_cast<TInplaceEditList*>(FInplaceEdit))
        ChooseEditStyle(list);
    if (!GetDataLink()->GetModified())
        LoadEditorContents();
}

void TCustomDBGrid::ChooseEditStyle(TInplaceEditList* editor)
{
    TEditStyle style = esSimple;
    editor->SetUseLookupList(false);
    const int index = GetSelectedIndex();
    TColumn* column = index < GetColumns()->Count() ? GetColumns()->GetColumn(index) : nullptr;
    TField* field = column != nullptr ? column->GetField() : nullptr;
    TGridDataLink* link = GetDataLink();
    if (field != nullptr && field->GetLookup()) {
        TDataSet* dataSet = field->GetDataSet();
        const AnsiString keys = field->GetKeyFields();
        TField* key = keys.find(';') == AnsiString::npos ? dataSet->FindField(keys) : nullptr;
        if (key != nullptr && key->GetCanModify() && link->GetActive() && !link->GetReadOnly()) {
            editor->SetUseLookupList(true);
            style = esPickList;
        }
    } else if (column != nullptr && column->GetPickList()->GetCount() > 0) {
        style = esPickList;
    }
    editor->SetEditStyle(style);
    if (column != nullptr)
        editor->SetDropDownRows(column->GetDropDownRows());
}

void TCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TCustomDBGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    if (FInplaceEdit == nullptr)
        FInplaceEdit = CreateEditor();
    FEditorMode = true;
    TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
    FInplaceEdit->SetFont(column->GetFont());
    FInplaceEdit->SetColor(column->GetColor());
    UpdateEditor();
    if (!FEditorMode)
        return;
    FInplaceEdit->SetVisible(true);
    FInplaceEdit->SelectAll();
    if (Focused() && FInplaceEdit->CanFocus())
        FInplaceEdit->SetFocus();
}

void TCustomDBGrid::HideEditor()
{
    if (!FEditorMode)
        return;
    FEditorMode = false;
    if (FInplaceEdit != nullptr) {
        const bool hadFocus = FInplaceEdit->Focused();
        FInplaceEdit->SetVisible(false);
        if (hadFocus && CanFocus())
            SetFocus();
    }
    Invalidate();
}

bool TCustomDBGrid::CommitEditor()
{
    if (!FEditorMode || !GetDataLink()->GetModified())
        return true;
    TDataSet* dataSet = GetDataLink()->GetDataSet();
    if (dataSet != nullptr && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert))
        GetDataLink()->UpdateRecord();
    return true;
}

void TCustomDBGrid::DeleteRecord()
{
    TDataSet* dataSet = GetDataLink()->GetDataSet();
    if (dataSet == nullptr || !GetDataLink()->GetActive() || FReadOnly || !dataSet->GetCanModify() ||
        dataSet->IsEmpty())
        return;
    if (FOptions.Contains(dgConfirmDelete) &&
        MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) == mrCancel)
        return;
    HideEditor();
    dataSet->Delete();
}

// --- keys -----------------------------------------------------------------------------------

bool TCustomDBGrid::EditorKeyDown(Word key, TShiftState shift)
{
    Word grid = key;
    if (key == VK_DOWN && shift.Contains(ssAlt)) {
        // Alt+Down / Alt+Up step through the column's pick list.
        TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
        TStrings* list = column->GetPickList();
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FInplaceEdit->GetText());
        FInplaceEdit->SetText(list->Get(index + 1 < list->GetCount() ? index + 1 : 0));
        FInplaceEdit->SelectAll();
        EditorTextChanged(FInplaceEdit->GetText());
        return true;
    }
    if (key == VK_UP && shift.Contains(ssAlt)) {
        TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
        TStrings* list = column->GetPickList();
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FInplaceEdit->GetText());
        FInplaceEdit->SetText(list->Get(index > 0 ? index - 1 : list->GetCount() - 1));
        FInplaceEdit->SelectAll();
        EditorTextChanged(FInplaceEdit->GetText());
        return true;
    }
    KeyDown(grid, shift);
    return grid == 0;
}

void TCustomDBGrid::KeyDown(Word& key, TShiftState shift)
{
    // Keys that go to another record move the dataset; keys that go to another column move the base's
    // current column (hidden columns have none, so they are never met).
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    TGridDataLink* link = GetDataLink();
    if (!link->GetActive())
        return;
    TDataSet* dataSet = link->GetDataSet();
    const bool ctrl = shift.Contains(ssCtrl);
    const int col = GetCol();
    switch (key) {
    case VK_UP: dataSet->Prior(); break;
    case VK_DOWN: dataSet->Next(); break;
    case VK_PRIOR: dataSet->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: dataSet->MoveBy(VisibleRowCount()); break;
    case VK_HOME:
        if (ctrl)
            dataSet->First();
        else if (!FEditorMode)
            MoveColRow(GetFixedCols(), GetRow(), true, true);
        else
            return;
        break;
    case VK_END:
        if (ctrl)
            dataSet->Last();
        else if (!FEditorMode)
            MoveColRow(GetColCount() - 1, GetRow(), true, true);
        else
            return;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (FEditorMode)
            return;
        MoveColRow(col + (key == VK_LEFT ? -1 : 1), GetRow(), true, true);
        break;
    case VK_TAB:
        if (!FOptions.Contains(dgTabs))
            return;
        MoveColRow(col + (shift.Contains(ssShift) ? -1 : 1), GetRow(), true, true);
        break;
    case VK_RETURN:
    case VK_F2:
        if (FEditorMode) {
            CommitEditor();
            HideEditor();
        } else {
            ShowEditor();
        }
        break;
    case VK_ESCAPE:
        // The first Escape takes back the cell's change, the state of the record stays; with nothing
        // left to take back it cancels the record's edit.
        if (link->GetModified()) {
            link->Reset();
            if (!FOptions.Contains(dgAlwaysShowEditor))
                HideEditor();
        } else {
            HideEditor();
            if (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert)
                dataSet->Cancel();
        }
        break;
    case VK_INSERT:
        if (FEditorMode || !FOptions.Contains(dgEditing) || FReadOnly || link->GetReadOnly() ||
            !dataSet->GetCanModify())
            return;
        dataSet->Insert();
        break;
    case VK_DELETE:
        if (!ctrl || FEditorMode)
            return;
        DeleteRecord();
        break;
    default: return;
    }
    key = 0;
}

void TCustomDBGrid::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0 || FEditorMode)
        return;
    if (key == 8 || key >= 32) {
        // The first character typed opens the editor and replaces the cell's text.
        if (!CanEditShow()) {
            key = 0;
            return;
        }
        const WideChar ch = key;
        key = 0;
        ShowEditor();
        if (FEditorMode && FInplaceEdit != nullptr)
            FInplaceEdit->Perform(WM_CHAR, ch, 0);
    }
}

void TCustomDBGrid::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FOptions.Contains(dgTabs))
        message.Result |= DLGC_WANTTAB;
}

void TCustomDBGrid::CMExit(TMessage& message)
{
    // Leaving for the grid's own editor is no exit from the grid.
    if (FInplaceEdit != nullptr && FInplaceEdit->Focused()) {
        TCustomGrid::CMExit(message);
        return;
    }
    if (FOptions.Contains(dgCancelOnExit) && GetDataLink()->GetActive()) {
        TDataSet* dataSet = GetDataLink()->GetDataSet();
        if (dataSet->GetState() == dsInsert && !dataSet->GetModified() && !GetDataLink()->GetModified())
            dataSet->Cancel();
    }
    TCustomGrid::CMExit(message);
}

// --- mouse ----------------------------------------------------------------------------------

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    TGridDataLink* link = GetDataLink();
    FPressedCell = {-2, -2};
    // The base takes the focus, starts sizing on a title's border, moves to a data cell (SelectCell) and,
    // on the release over the cell that was selected already, opens the editor.
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || GetGridState() != gsNormal)
        return;
    FPressedCell = cell;
    // The indicator of a row goes to its record.
    if (cell.X == -1 && cell.Y >= 0 && link->GetActive() && cell.Y != link->GetActiveRecord()) {
        CommitEditor();
        link->GetDataSet()->MoveBy(cell.Y - link->GetActiveRecord());
    }
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const bool sizing = GetGridState() != gsNormal;
    TCustomGrid::MouseUp(button, shift, x, y);
    const TGridCoord pressed = FPressedCell;
    FPressedCell = {-2, -2};
    if (sizing || button != mbLeft || pressed.X < 0)
        return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X != pressed.X || (cell.Y == -1) != (pressed.Y == -1))
        return;
    TColumn* column = GetColumns()->GetColumn(pressed.X);
    if (pressed.Y == -1) {
        if (OnTitleClick)
            OnTitleClick(column);
    } else if (pressed.Y >= 0) {
        if (OnCellClick)
            OnCellClick(column);
    }
}

bool TCustomDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // The wheel steps through the records, past the window's edge too.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos))
        return true;
    if (GetDataLink()->GetActive())
        GetDataLink()->GetDataSet()->Next();
    return true;
}

bool TCustomDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos))
        return true;
    if (GetDataLink()->GetActive())
        GetDataLink()->GetDataSet()->Prior();
    return true;
}

// --- painting -------------------------------------------------------------------------------

namespace {

// Left (2 pixels in), right (3 pixels from the edge) or centred text in a cell, 2 pixels below its top.
void WriteCellText(TCanvas* canvas, const TRect& rect, const AnsiString& text, TAlignment alignment)
{
    int left = rect.Left + 2;
    if (alignment == taRightJustify)
        left = rect.Right - canvas->TextWidth(text) - 3;
    else if (alignment == taCenter)
        left = rect.Left + rect.Width() / 2 - canvas->TextWidth(text) / 2;
    canvas->TextRect(rect, left, rect.Top + 2, text);
}

}  // namespace

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TField* field = column != nullptr ? column->GetField() : nullptr;
    GetCanvas()->FillRect(rect);
    WriteCellText(GetCanvas(), rect, field != nullptr ? field->GetDisplayText() : AnsiString(),
                  column != nullptr ? column->GetAlignment() : taLeftJustify);
}

void TCustomDBGrid::DrawTitleCell(int column, const TRect& rect)
{
    TColumnTitle* title = GetColumns()->GetColumn(column)->GetTitle();
    WriteCellText(GetCanvas(), rect, title->GetCaption(), title->GetAlignment());
}

void TCustomDBGrid::DrawIndicatorCell(int row, const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetFixedColor());
    canvas->FillRect(rect);
    // While the grid paints, the link's active record walks the rows; the cursor's row is the one saved.
    const int current = FPaintRecord >= 0 ? FPaintRecord : GetDataLink()->GetActiveRecord();
    if (row < 0 || row != current)
        return;
    const int cx = (rect.Left + rect.Right) / 2;
    const int cy = (rect.Top + rect.Bottom) / 2;
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clBlack);
    switch (GetDataLink()->GetDataSet()->GetState()) {
    case dsEdit:
        // An I-beam: the record is being edited.
        canvas->MoveTo(cx, cy - 4);
        canvas->LineTo(cx, cy + 5);
        canvas->MoveTo(cx - 2, cy - 4);
        canvas->LineTo(cx + 3, cy - 4);
        canvas->MoveTo(cx - 2, cy + 4);
        canvas->LineTo(cx + 3, cy + 4);
        break;
    case dsInsert:
        canvas->MoveTo(cx - 3, cy);
        canvas->LineTo(cx + 4, cy);
        canvas->MoveTo(cx, cy - 3);
        canvas->LineTo(cx, cy + 4);
        canvas->MoveTo(cx - 2, cy - 2);
        canvas->LineTo(cx + 3, cy + 3);
        canvas->MoveTo(cx + 2, cy - 2);
        canvas->LineTo(cx - 3, cy + 3);
        break;
    default: {
        const TPoint points[] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        canvas->Polygon(points, 3);
        break;
    }
    }
}

void TCustomDBGrid::DrawColumnCell(const TRect& rect, int column, TGridDrawState state)
{
    TCanvas* canvas = GetCanvas();
    TColumn* item = GetColumns()->GetColumn(column);
    canvas->SetFont(item->GetFont());
    canvas->GetBrush()->SetColor(item->GetColor());
    if (state.Contains(gdSelected) && (Focused() || FOptions.Contains(dgAlwaysShowSelection) ||
                                       (FInplaceEdit != nullptr && FInplaceEdit->Focused()))) {
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
    }
    if (!GetEnabled())
        canvas->GetFont()->SetColor(clGrayText);
    if (GetDefaultDrawing())
        DefaultDrawColumnCell(rect, column, item, state);
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, column, item, state);
}

void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    // The base paints the cells row by row; a data row reads its record through the link's window.
    const int column = RawToDataColumn(ACol);
    if (ARow < GetFixedRows()) {
        if (ACol < GetFixedCols())
            DrawIndicatorCell(-1, rect);
        else if (column >= 0) {
            TColumnTitle* title = GetColumns()->GetColumn(column)->GetTitle();
            TCanvas* canvas = GetCanvas();
            canvas->GetBrush()->SetColor(title->GetColor());
            canvas->SetFont(title->GetFont());
            canvas->FillRect(rect);
            DrawTitleCell(column, rect);
        }
        return;
    }
    TGridDataLink* link = GetDataLink();
    const int record = ARow - GetFixedRows();
    if (!link->GetActive() || record >= link->GetRecordCount())
        return;
    link->SetActiveRecord(record);
    if (ACol < GetFixedCols())
        DrawIndicatorCell(record, rect);
    else if (column >= 0)
        DrawColumnCell(rect, column, state);
}

void TCustomDBGrid::Paint()
{
    // Drawing moves the link's active record from row to row, never the dataset's cursor.
    TGridDataLink* link = GetDataLink();
    if (!link->GetActive()) {
        TCustomGrid::Paint();
        return;
    }
    const int saved = link->GetActiveRecord();
    FPaintRecord = saved;
    try {
        TCustomGrid::Paint();
    } catch (...) {
        FPaintRecord = -1;
        link->SetActiveRecord(saved);
        throw;
    }
    FPaintRecord = -1;
    link->SetActiveRecord(saved);
}
