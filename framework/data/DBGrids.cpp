// The database grid. Rows are the data link's record window: drawing a row moves the link's active
// record there for the moment of drawing, never the dataset's cursor. Edits go through the in-place
// editor into the selected field when the dataset asks for the pending values (before a post, or when
// the cursor leaves the cell), so Escape can still take them back.
#include "framework/data/DBGrids.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

namespace {

constexpr int IndicatorColumnWidth = 11;
constexpr int SizingMargin = 2;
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
// TInplaceEdit

TInplaceEdit::TInplaceEdit(TCustomDBGrid* grid) : TCustomEdit(grid), FGrid(grid)
{
    SetBorderStyle(bsNone);
    SetTabStop(false);
    SetVisible(false);
    SetParent(grid);
}

void TInplaceEdit::UpdateContents()
{
    FGrid->FEditText = FGrid->GetEditText();
    SetText(FGrid->FEditText);
    SetModified(false);
}

void TInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (key == 0)
        return;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_F2:
        if (FGrid->EditorKeyDown(key, shift))
            key = 0;
        break;
    case VK_DELETE:
        if (shift.Contains(ssCtrl)) {
            if (FGrid->EditorKeyDown(key, shift))
                key = 0;
        } else if (!FGrid->CanEditModify()) {
            key = 0;
        }
        break;
    default: break;
    }
}

void TInplaceEdit::KeyPress(WideChar& key)
{
    TCustomEdit::KeyPress(key);
    if (key == 13 || key == 27 || key == 9) {
        key = 0;   // handled as keys already; the edit must not beep or insert them
        return;
    }
    if ((key == 8 || key == 22 || key == 24 || key >= 32) && !FGrid->CanEditModify())
        key = 0;
}

void TInplaceEdit::Change()
{
    TCustomEdit::Change();
    if (!FGrid->FLoadingEditor)
        FGrid->EditorTextChanged(GetText());
}

void TInplaceEdit::DblClick()
{
    FGrid->DblClick();
}

void TInplaceEdit::WMGetDlgCode(TMessage& message)
{
    TCustomEdit::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid->GetOptions().Contains(dgTabs))
        message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::Dispatch(TMessage& message)
{
    if (message.Msg == WM_PASTE || message.Msg == WM_CUT) {
        if (!FGrid->CanEditModify())
            return;
    }
    TCustomEdit::Dispatch(message);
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
    if (accept && FActiveList != nullptr && FActiveList->GetItemIndex() >= 0 && GetGrid()->CanEditModify()) {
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
    GetGrid()->EditButtonClick();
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

TCustomDBGrid::TCustomDBGrid(TComponent* owner) : TCustomControl(owner), FTitleFont(std::make_unique<TFont>())
{
    SetControlStyle(GetControlStyle() + csOpaque + csDoubleClicks + csClickEvents);
    SetTabStop(true);
    SetColor(clWindow);
    FTitleFont->Assign(GetFont());
    FTitleFont->OnChange = [this](TObject*) { ColumnsChanged(); };
    SetBounds(0, 0, 320, 120);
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
    TCustomControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FEditor) {
        FEditor = nullptr;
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

void TCustomDBGrid::SetFixedColor(TColor value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    Invalidate();
}

void TCustomDBGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (HandleAllocated())
        RecreateWnd();
    UpdateRowCount();
    Invalidate();
}

void TCustomDBGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

int TCustomDBGrid::GetDefaultRowHeight() const
{
    return MeasureTextHeight(GetFont()) + 4;
}

int TCustomDBGrid::GetTitleRowHeight() const
{
    return FOptions.Contains(dgTitles) ? MeasureTextHeight(FTitleFont.get()) + 4 : 0;
}

int TCustomDBGrid::IndicatorWidth() const
{
    return FOptions.Contains(dgIndicator) ? IndicatorColumnWidth : 0;
}

int TCustomDBGrid::LineWidth(TDBGridOption option) const
{
    return FOptions.Contains(option) ? 1 : 0;
}

int TCustomDBGrid::CharWidth() const
{
    return MeasureTextWidth(GetFont(), "0");
}

int TCustomDBGrid::VisibleRowCount() const
{
    const int titleSpace = FOptions.Contains(dgTitles) ? GetTitleRowHeight() + LineWidth(dgRowLines) : 0;
    const int rowSpace = GetDefaultRowHeight() + LineWidth(dgRowLines);
    return std::max(1, (GetClientHeight() - titleSpace) / rowSpace);
}

void TCustomDBGrid::UpdateRowCount()
{
    GetDataLink()->SetBufferCount(VisibleRowCount());
}

void TCustomDBGrid::Resize()
{
    TCustomControl::Resize();
    UpdateRowCount();
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    ColumnsChanged();
}

TField* TCustomDBGrid::GetSelectedField() const
{
    TDBGridColumns* columns = GetColumns();
    if (FSelectedIndex < 0 || FSelectedIndex >= columns->Count())
        return nullptr;
    return columns->GetColumn(FSelectedIndex)->GetField();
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
    const int count = GetColumns()->Count();
    if (count == 0) {
        FSelectedIndex = 0;
        return;
    }
    value = std::clamp(value, 0, count - 1);
    if (value == FSelectedIndex) {
        MakeColumnVisible(value);
        return;
    }
    const bool editorWasShown = FEditorMode;
    if (!CommitEditor())
        return;
    HideEditor();
    if (OnColExit)
        OnColExit(this);
    FSelectedIndex = value;
    MakeColumnVisible(value);
    Invalidate();
    if (OnColEnter)
        OnColEnter(this);
    if (editorWasShown || FOptions.Contains(dgAlwaysShowEditor))
        ShowEditor();
}

void TCustomDBGrid::SetLeftCol(int value)
{
    const int count = GetColumns()->Count();
    value = std::clamp(value, 0, std::max(0, count - 1));
    if (value == FLeftCol)
        return;
    FLeftCol = value;
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::MakeColumnVisible(int index)
{
    if (index < FLeftCol) {
        SetLeftCol(index);
        return;
    }
    // Move the left edge on until the column's right edge is inside the client area.
    TDBGridColumns* columns = GetColumns();
    while (FLeftCol < index) {
        int right = IndicatorWidth() + LineWidth(dgColLines);
        for (int i = FLeftCol; i <= index; ++i) {
            if (columns->GetColumn(i)->Showing())
                right += columns->GetColumn(i)->GetWidth() + LineWidth(dgColLines);
        }
        if (right <= GetClientWidth())
            break;
        SetLeftCol(FLeftCol + 1);
    }
}

bool TCustomDBGrid::NextVisibleColumn(int& index, int direction) const
{
    TDBGridColumns* columns = GetColumns();
    for (int i = index + direction; i >= 0 && i < columns->Count(); i += direction) {
        if (columns->GetColumn(i)->Showing()) {
            index = i;
            return true;
        }
    }
    return false;
}

void TCustomDBGrid::MoveCol(int index, int direction)
{
    int target = index;
    if (NextVisibleColumn(target, direction))
        SetSelectedIndex(target);
}

TRect TCustomDBGrid::CellRect(int column, int row) const
{
    TDBGridColumns* columns = GetColumns();
    if (column < 0 || column >= columns->Count() || !columns->GetColumn(column)->Showing() || column < FLeftCol)
        return TRect();
    int x = IndicatorWidth() + (FOptions.Contains(dgIndicator) ? LineWidth(dgColLines) : 0);
    for (int i = FLeftCol; i < column; ++i) {
        if (columns->GetColumn(i)->Showing())
            x += columns->GetColumn(i)->GetWidth() + LineWidth(dgColLines);
    }
    if (x >= GetClientWidth())
        return TRect();
    const int titleHeight = GetTitleRowHeight();
    if (row < 0)
        return FOptions.Contains(dgTitles) ? Rect(x, 0, x + columns->GetColumn(column)->GetWidth(), titleHeight)
                                           : TRect();
    const int rowHeight = GetDefaultRowHeight();
    const int top = (FOptions.Contains(dgTitles) ? titleHeight + LineWidth(dgRowLines) : 0) +
                    row * (rowHeight + LineWidth(dgRowLines));
    return Rect(x, top, x + columns->GetColumn(column)->GetWidth(), top + rowHeight);
}

TGridCoord TCustomDBGrid::MouseCoord(int x, int y) const
{
    TGridCoord cell{-2, -2};
    const int titleHeight = GetTitleRowHeight();
    const int rowLine = LineWidth(dgRowLines);
    if (FOptions.Contains(dgTitles) && y >= 0 && y < titleHeight) {
        cell.Y = -1;
    } else {
        const int top = FOptions.Contains(dgTitles) ? titleHeight + rowLine : 0;
        if (y >= top) {
            const int row = (y - top) / (GetDefaultRowHeight() + rowLine);
            if (row < GetDataLink()->GetRecordCount())
                cell.Y = row;
        }
    }
    if (FOptions.Contains(dgIndicator) && x >= 0 && x < IndicatorWidth()) {
        cell.X = -1;
        return cell;
    }
    TDBGridColumns* columns = GetColumns();
    for (int i = FLeftCol; i < columns->Count(); ++i) {
        const TRect rect = CellRect(i, -1 + (FOptions.Contains(dgTitles) ? 0 : 1));
        if (rect.Right > rect.Left && x >= rect.Left && x < rect.Right + LineWidth(dgColLines)) {
            cell.X = i;
            break;
        }
    }
    return cell;
}

// --- data link notifications ---------------------------------------------------------------

void TCustomDBGrid::LinkActive(bool value)
{
    if (!value)
        HideEditor();
    TDBGridColumns* columns = GetColumns();
    if (columns->GetState() == csDefault)
        columns->RebuildColumns();
    FLeftCol = 0;
    FSelectedIndex = 0;
    int first = -1;
    if (columns->Count() > 0 && !columns->GetColumn(0)->Showing() && NextVisibleColumn(first, 1))
        FSelectedIndex = first;
    UpdateRowCount();
    Invalidate();
}

void TCustomDBGrid::DataChanged()
{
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
    TDBGridColumns* columns = GetColumns();
    if (FSelectedIndex >= columns->Count())
        FSelectedIndex = std::max(0, columns->Count() - 1);
    if (FLeftCol >= columns->Count())
        FLeftCol = std::max(0, columns->Count() - 1);
    if (FDataLink)
        UpdateRowCount();
    UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::Scroll(int)
{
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
    if (FSelectedIndex < 0 || FSelectedIndex >= columns->Count())
        return false;
    TColumn* column = columns->GetColumn(FSelectedIndex);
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
    if (FEditor == nullptr || !FEditorMode)
        return;
    const TRect rect = CellRect(FSelectedIndex, GetDataLink()->GetActiveRecord());
    if (rect.Right <= rect.Left || !CanEditShow()) {
        HideEditor();
        return;
    }
    FEditor->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (auto* list = dynamic_cast<TInplaceEditList*>(FEditor))
        ChooseEditStyle(list);
    if (!GetDataLink()->GetModified()) {
        FLoadingEditor = true;
        try {
            FEditor->UpdateContents();
        } catch (...) {
            FLoadingEditor = false;
            throw;
        }
        FLoadingEditor = false;
    }
}

void TCustomDBGrid::ChooseEditStyle(TInplaceEditList* editor)
{
    TEditStyle style = esSimple;
    editor->SetUseLookupList(false);
    TColumn* column = FSelectedIndex >= 0 && FSelectedIndex < GetColumns()->Count() ? GetColumns()->GetColumn(FSelectedIndex)
                                                                                      : nullptr;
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
    if (FEditor == nullptr)
        FEditor = CreateEditor();
    FEditorMode = true;
    TColumn* column = GetColumns()->GetColumn(FSelectedIndex);
    FEditor->SetFont(column->GetFont());
    FEditor->SetColor(column->GetColor());
    UpdateEditor();
    if (!FEditorMode)
        return;
    FEditor->SetVisible(true);
    FEditor->SelectAll();
    if (Focused() && FEditor->CanFocus())
        FEditor->SetFocus();
}

void TCustomDBGrid::HideEditor()
{
    if (!FEditorMode)
        return;
    FEditorMode = false;
    if (FEditor != nullptr) {
        const bool hadFocus = FEditor->Focused();
        FEditor->SetVisible(false);
        if (hadFocus && CanFocus())
            SetFocus();
    }
    Invalidate();
}

void TCustomDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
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
        TColumn* column = GetColumns()->GetColumn(FSelectedIndex);
        TStrings* list = column->GetPickList();
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FEditor->GetText());
        FEditor->SetText(list->Get(index + 1 < list->GetCount() ? index + 1 : 0));
        FEditor->SelectAll();
        EditorTextChanged(FEditor->GetText());
        return true;
    }
    if (key == VK_UP && shift.Contains(ssAlt)) {
        TColumn* column = GetColumns()->GetColumn(FSelectedIndex);
        TStrings* list = column->GetPickList();
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FEditor->GetText());
        FEditor->SetText(list->Get(index > 0 ? index - 1 : list->GetCount() - 1));
        FEditor->SelectAll();
        EditorTextChanged(FEditor->GetText());
        return true;
    }
    KeyDown(grid, shift);
    return grid == 0;
}

void TCustomDBGrid::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    TGridDataLink* link = GetDataLink();
    if (!link->GetActive())
        return;
    TDataSet* dataSet = link->GetDataSet();
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP: dataSet->Prior(); break;
    case VK_DOWN: dataSet->Next(); break;
    case VK_PRIOR: dataSet->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: dataSet->MoveBy(VisibleRowCount()); break;
    case VK_HOME:
        if (ctrl)
            dataSet->First();
        else if (!FEditorMode) {
            int first = -1;
            if (NextVisibleColumn(first, 1))
                SetSelectedIndex(first);
        } else
            return;
        break;
    case VK_END:
        if (ctrl)
            dataSet->Last();
        else if (!FEditorMode) {
            int last = GetColumns()->Count();
            if (NextVisibleColumn(last, -1))
                SetSelectedIndex(last);
        } else
            return;
        break;
    case VK_LEFT:
        if (FEditorMode)
            return;
        MoveCol(FSelectedIndex, -1);
        break;
    case VK_RIGHT:
        if (FEditorMode)
            return;
        MoveCol(FSelectedIndex, 1);
        break;
    case VK_TAB:
        if (!FOptions.Contains(dgTabs))
            return;
        MoveCol(FSelectedIndex, shift.Contains(ssShift) ? -1 : 1);
        break;
    case VK_RETURN:
        if (FEditorMode) {
            CommitEditor();
            HideEditor();
        } else {
            ShowEditor();
        }
        break;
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
        if (FEditorMode && FEditor != nullptr)
            FEditor->Perform(WM_CHAR, ch, 0);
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
    if (FEditor != nullptr && FEditor->Focused()) {
        TCustomControl::CMExit(message);
        return;
    }
    if (FOptions.Contains(dgCancelOnExit) && GetDataLink()->GetActive()) {
        TDataSet* dataSet = GetDataLink()->GetDataSet();
        if (dataSet->GetState() == dsInsert && !dataSet->GetModified() && !GetDataLink()->GetModified())
            dataSet->Cancel();
    }
    TCustomControl::CMExit(message);
}

// --- mouse ----------------------------------------------------------------------------------

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!Focused() && CanFocus() && !(FEditor != nullptr && FEditor->Focused()))
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
    FPressedCell = {-2, -2};
    if (button != mbLeft)
        return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y == -1 && FOptions.Contains(dgColumnResize)) {
        TDBGridColumns* columns = GetColumns();
        for (int i = FLeftCol; i < columns->Count(); ++i) {
            const TRect rect = CellRect(i, -1);
            if (rect.Right > rect.Left && std::abs(x - rect.Right) <= SizingMargin) {
                FSizingColumn = i;
                FSizingStartX = x;
                FSizingStartWidth = columns->GetColumn(i)->GetWidth();
                return;
            }
        }
    }
    FPressedCell = cell;
    if (cell.Y < 0 || !GetDataLink()->GetActive())
        return;
    const int distance = cell.Y - GetDataLink()->GetActiveRecord();
    if (distance != 0) {
        CommitEditor();
        GetDataLink()->GetDataSet()->MoveBy(distance);
    }
    if (cell.X >= 0) {
        const bool wasSelected = distance == 0 && cell.X == FSelectedIndex;
        SetSelectedIndex(cell.X);
        if (wasSelected && !shift.Contains(ssDouble) && !FEditorMode)
            ShowEditor();
    }
}

void TCustomDBGrid::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FSizingColumn >= 0 && FSizingColumn < GetColumns()->Count())
        GetColumns()->GetColumn(FSizingColumn)->SetWidth(std::max(MinColumnWidth, FSizingStartWidth + x - FSizingStartX));
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (FSizingColumn >= 0) {
        FSizingColumn = -1;
        return;
    }
    const TGridCoord pressed = FPressedCell;
    FPressedCell = {-2, -2};
    if (button != mbLeft || pressed.X < 0)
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

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = GetCanvas();
    TField* field = column != nullptr ? column->GetField() : nullptr;
    const AnsiString text = field != nullptr ? field->GetDisplayText() : AnsiString();
    canvas->FillRect(rect);
    int left = rect.Left + 2;
    const TAlignment alignment = column != nullptr ? column->GetAlignment() : taLeftJustify;
    if (alignment == taRightJustify)
        left = rect.Right - canvas->TextWidth(text) - 3;
    else if (alignment == taCenter)
        left = rect.Left + rect.Width() / 2 - canvas->TextWidth(text) / 2;
    canvas->TextRect(rect, left, rect.Top + 2, text);
}

void TCustomDBGrid::DrawTitleCell(int column, const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    TColumn* item = GetColumns()->GetColumn(column);
    TColumnTitle* title = item->GetTitle();
    canvas->GetBrush()->SetColor(title->GetColor());
    canvas->SetFont(title->GetFont());
    canvas->FillRect(rect);
    const AnsiString caption = title->GetCaption();
    int left = rect.Left + 2;
    if (title->GetAlignment() == taRightJustify)
        left = rect.Right - canvas->TextWidth(caption) - 3;
    else if (title->GetAlignment() == taCenter)
        left = rect.Left + rect.Width() / 2 - canvas->TextWidth(caption) / 2;
    canvas->TextRect(rect, left, rect.Top + 2, caption);
    if (FOptions.Contains(dgRowLines) && FOptions.Contains(dgColLines)) {
        TRect edge = rect;
        DrawEdge(canvas->GetHandle(), &edge, BDR_RAISEDINNER, BF_RECT);
    }
}

void TCustomDBGrid::DrawIndicatorCell(int row, const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(FFixedColor);
    canvas->FillRect(rect);
    if (FOptions.Contains(dgRowLines) && FOptions.Contains(dgColLines)) {
        TRect edge = rect;
        DrawEdge(canvas->GetHandle(), &edge, BDR_RAISEDINNER, BF_RECT);
    }
    if (row < 0 || row != GetDataLink()->GetActiveRecord())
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

void TCustomDBGrid::DrawCell(int column, int row, const TRect& rect, TGridDrawState state)
{
    TCanvas* canvas = GetCanvas();
    TColumn* item = GetColumns()->GetColumn(column);
    canvas->SetFont(item->GetFont());
    canvas->GetBrush()->SetColor(item->GetColor());
    if (state.Contains(gdSelected) && (Focused() || FOptions.Contains(dgAlwaysShowSelection) ||
                                       (FEditor != nullptr && FEditor->Focused()))) {
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
    }
    if (!GetEnabled())
        canvas->GetFont()->SetColor(clGrayText);
    if (FDefaultDrawing)
        DefaultDrawColumnCell(rect, column, item, state);
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, column, item, state);
    (void)row;
}

void TCustomDBGrid::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(client);
    TGridDataLink* link = GetDataLink();
    TDBGridColumns* columns = GetColumns();
    const int colLine = LineWidth(dgColLines);
    const int rowLine = LineWidth(dgRowLines);
    const int rowHeight = GetDefaultRowHeight();
    const int titleHeight = GetTitleRowHeight();
    const int recordCount = link->GetActive() ? link->GetRecordCount() : 0;
    const int activeRecord = link->GetActive() ? link->GetActiveRecord() : -1;
    const bool hasFocus = Focused() || (FEditor != nullptr && FEditor->Focused());
    int rowsTop = FOptions.Contains(dgTitles) ? titleHeight + rowLine : 0;
    int right = IndicatorWidth() + (FOptions.Contains(dgIndicator) ? colLine : 0);

    // Titles and the indicator column.
    if (FOptions.Contains(dgTitles)) {
        if (FOptions.Contains(dgIndicator))
            DrawIndicatorCell(-1, Rect(0, 0, IndicatorWidth(), titleHeight));
        for (int i = FLeftCol; i < columns->Count(); ++i) {
            const TRect rect = CellRect(i, -1);
            if (rect.Right > rect.Left)
                DrawTitleCell(i, rect);
        }
    }
    if (FOptions.Contains(dgIndicator)) {
        for (int row = 0; row < recordCount; ++row) {
            const int top = rowsTop + row * (rowHeight + rowLine);
            DrawIndicatorCell(row, Rect(0, top, IndicatorWidth(), top + rowHeight));
        }
    }

    // Data cells, each row read through the link's record window.
    if (recordCount > 0) {
        const int saved = link->GetActiveRecord();
        try {
            for (int row = 0; row < recordCount; ++row) {
                link->SetActiveRecord(row);
                for (int i = FLeftCol; i < columns->Count(); ++i) {
                    const TRect rect = CellRect(i, row);
                    if (rect.Right <= rect.Left)
                        continue;
                    right = std::max(right, rect.Right + colLine);
                    TGridDrawState state;
                    if (row == activeRecord && (i == FSelectedIndex || FOptions.Contains(dgRowSelect))) {
                        state += gdSelected;
                        if (hasFocus)
                            state += gdFocused;
                    }
                    DrawCell(i, row, rect, state);
                }
            }
        } catch (...) {
            link->SetActiveRecord(saved);
            throw;
        }
        link->SetActiveRecord(saved);
        if (hasFocus && !FEditorMode && !FOptions.Contains(dgRowSelect) && activeRecord >= 0) {
            const TRect focus = CellRect(FSelectedIndex, activeRecord);
            if (focus.Right > focus.Left)
                canvas->DrawFocusRect(focus);
        }
    }
    for (int i = FLeftCol; i < columns->Count(); ++i) {
        const TRect rect = CellRect(i, -1 + (FOptions.Contains(dgTitles) ? 0 : 1));
        if (rect.Right > rect.Left)
            right = std::max(right, rect.Right + colLine);
    }

    // Grid lines to the right of every cell and below every row.
    canvas->GetPen()->SetColor(clSilver);
    const int bottom = rowsTop + recordCount * (rowHeight + rowLine);
    if (colLine > 0) {
        int x = IndicatorWidth();
        if (FOptions.Contains(dgIndicator)) {
            canvas->MoveTo(x, 0);
            canvas->LineTo(x, bottom);
            x += colLine;
        }
        for (int i = FLeftCol; i < columns->Count(); ++i) {
            const TRect rect = CellRect(i, -1 + (FOptions.Contains(dgTitles) ? 0 : 1));
            if (rect.Right <= rect.Left)
                continue;
            canvas->MoveTo(rect.Right, 0);
            canvas->LineTo(rect.Right, bottom);
        }
    }
    if (rowLine > 0) {
        if (FOptions.Contains(dgTitles)) {
            canvas->MoveTo(0, titleHeight);
            canvas->LineTo(right, titleHeight);
        }
        for (int row = 0; row < recordCount; ++row) {
            const int y = rowsTop + row * (rowHeight + rowLine) + rowHeight;
            canvas->MoveTo(0, y);
            canvas->LineTo(right, y);
        }
    }
}
