// The column grid's items and collection, the attribute questions that put the column item first, and the
// structural operations that keep one item per column.
#include "grid/exchange/ColumnGrid.h"

#include "framework/controls/Menus.h"
#include "framework/core/SysUtils.h"
#include "grid/core/GridEditLink.h"
#include "grid/core/GridEditors.h"
#include "grid/support/Gxutil.h"

#include <algorithm>

namespace {

// A font, pen or list of the item that tells the item's collection (or the grid) when it changes.
template <class T>
std::unique_ptr<T> Watched(TNotifyEvent onChange)
{
    auto object = std::make_unique<T>();
    object->OnChange = std::move(onChange);
    return object;
}

}  // namespace

// ---- TGridColumnItem ----------------------------------------------------------------------------------

TGridColumnItem::TGridColumnItem(TCollection* collection)
    : TCollectionItem(collection), FBorderPen(std::make_unique<TPen>()), FComboItems(std::make_unique<TStringList>()),
      FFilter(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()),
      FHeaderFont(std::make_unique<TFont>()), FPrintBorderPen(std::make_unique<TPen>()),
      FPrintFont(std::make_unique<TFont>())
{
    FBorderPen->SetColor(clSilver);
    FBorderPen->SetWidth(1);
    FPrintBorderPen->SetColor(clBlack);
    FPrintBorderPen->SetWidth(1);
    TVedIvaradIrur* grid = Grid();
    if (!grid)
        return;
    // Font and colour start from the grid's. The handlers are set only after these assignments, so
    // filling in the defaults does not report changes from an item still under construction.
    FFont->Assign(grid->GetFont());
    FHeaderFont->Assign(grid->GetFont());
    FPrintFont->Assign(grid->GetFont());
    FColor = grid->GetColor();
    FFont->OnChange = [this](TObject*) { Changed(); };
    FHeaderFont->OnChange = [this](TObject*) { Changed(); };
    FBorderPen->OnChange = [this](TObject*) { Changed(); };
    // A changed filter list needs only a repaint, while the fonts and the border pen go through
    // Changed. The combo list, print font and print pen have no handler: they do not alter the
    // cells on the screen.
    FFilter->OnChange = [this](TObject*) { Repaint(); };
}

TGridColumnItem::~TGridColumnItem()
{
    // The handlers capture this item. They are cleared before the members are destroyed, so a part
    // that reports a change on its way out cannot call into a half-destroyed item.
    FFont->OnChange = nullptr;
    FHeaderFont->OnChange = nullptr;
    FBorderPen->OnChange = nullptr;
    FFilter->OnChange = nullptr;
}

// Gives null for an item without a collection, such as FGroupedColumnItem, and for one in a
// collection of another type. Grid, Changed and Repaint build on that and then do nothing.
TGridColumnCollection* TGridColumnItem::Columns() const { return dynamic_cast<TGridColumnCollection*>(GetCollection()); }

TVedIvaradIrur* TGridColumnItem::Grid() const
{
    const TGridColumnCollection* columns = Columns();
    return columns ? columns->Grid() : nullptr;
}

// Reports through the collection, whose Update may adjust the column count and rebuilds the
// headers before repainting. It is therefore silent inside an update bracket, under suppression
// and while loading; Repaint has none of these checks.
void TGridColumnItem::Changed()
{
    if (TGridColumnCollection* columns = Columns())
        columns->Update(this);
}

void TGridColumnItem::Repaint() const
{
    if (TVedIvaradIrur* grid = Grid())
        grid->Invalidate();
}

// The part shared by Assign and AssignVisuals. Colour, font, combo list, drop-down count, header,
// name and tag are left out because the two callers treat them differently. A new field belongs
// either here or in Assign, or it is lost when a column moves or is ungrouped.
void TGridColumnItem::CopyVisuals(const TGridColumnItem& source)
{
    FAlignment = source.FAlignment;
    FHeaderAlignment = source.FHeaderAlignment;
    FBorderPen->Assign(source.FBorderPen.get());
    FBorders = source.FBorders;
    FCheckFalse = source.FCheckFalse;
    FCheckTrue = source.FCheckTrue;
    FEditLength = source.FEditLength;
    // The edit link and the popup menu are shared, not cloned: both items then point to the same
    // component, and Notification clears the pointer in each item that holds it.
    FEditLink = source.FEditLink;
    FEditMask = source.FEditMask;
    FEditor = source.FEditor;
    FFixed = source.FFixed;
    FPassword = source.FPassword;
    FPrintBorderPen->Assign(source.FPrintBorderPen.get());
    FPrintBorders = source.FPrintBorders;
    FPrintColor = source.FPrintColor;
    FPrintFont->Assign(source.FPrintFont.get());
    FReadOnly = source.FReadOnly;
    FSortPrefix = source.FSortPrefix;
    FSortStyle = source.FSortStyle;
    FSortSuffix = source.FSortSuffix;
    FSpinMax = source.FSpinMax;
    FSpinMin = source.FSpinMin;
    FSpinStep = source.FSpinStep;
    FColumnPopup = source.FColumnPopup;
    FShowBands = source.FShowBands;
    FMinSize = source.FMinSize;
    FMaxSize = source.FMaxSize;
    FAutoMinSize = source.FAutoMinSize;
    FAutoMaxSize = source.FAutoMaxSize;
    FFilter->Assign(source.FFilter.get());
    FFilterCaseSensitive = source.FFilterCaseSensitive;
    FSavedPosition = source.FSavedPosition;
    FFloatFormat = source.FFloatFormat;
}

// Plain fields are written directly, without their setters. News reaches the grid only through the
// handlers of the fonts, border pen and filter, and the header is not written into row 0 here.
void TGridColumnItem::Assign(TPersistent* source)
{
    const auto* other = dynamic_cast<const TGridColumnItem*>(source);
    if (!other || other == this)
        return;
    CopyVisuals(*other);
    FColor = other->FColor;
    FComboItems->Assign(other->FComboItems.get());
    FDropDownCount = other->FDropDownCount;
    FFont->Assign(other->FFont.get());
    FHeader = other->FHeader;
    FName = other->FName;
    FTag = other->FTag;
}

// Used for a column that should look like its neighbour without taking over its identity: name,
// header and combo choices stay as they are, and colour and font return to the grid's own.
void TGridColumnItem::AssignVisuals(TPersistent* source)
{
    const auto* other = dynamic_cast<const TGridColumnItem*>(source);
    if (!other || other == this)
        return;
    CopyVisuals(*other);
    if (TVedIvaradIrur* grid = Grid()) {
        FColor = grid->GetColor();
        FFont->Assign(grid->GetFont());
    }
}

AnsiString TGridColumnItem::GetDisplayName() const
{
    if (!FName.empty())
        return "Col " + IntToStr(GetIndex()) + ": " + FName;
    return "Column " + IntToStr(GetIndex());
}

void TGridColumnItem::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Changed();
}

void TGridColumnItem::SetBorders(TCellBorders value)
{
    FBorders = value;
    Changed();
}

void TGridColumnItem::SetBorderPen(TPen* value)
{
    FBorderPen->Assign(value);
    Changed();
}

void TGridColumnItem::SetColor(TColor value)
{
    FColor = value;
    Changed();
}

void TGridColumnItem::SetColumnPopup(TPopupMenu* value)
{
    FColumnPopup = value;
    // The item does not own the menu. Registering the grid makes the menu report its destruction
    // to the grid's Notification, which then clears this pointer; without that it would dangle.
    if (value)
        if (TVedIvaradIrur* grid = Grid())
            value->FreeNotification(grid);
}

void TGridColumnItem::SetComboItems(TStrings* value) { FComboItems->Assign(value); }

void TGridColumnItem::SetEditLink(TEditLink* value)
{
    FEditLink = value;
    if (value)
        if (TVedIvaradIrur* grid = Grid())
            value->FreeNotification(grid);
}

void TGridColumnItem::SetEditor(TEditorType value)
{
    if (value == FEditor)
        return;
    // Only a change to or from the data check box alters how cells look, because GetCellType and
    // GetCellGraphic depend on it. Other editors are asked for as an edit starts and need no
    // repaint.
    const bool checkBoxChange = value == edDataCheckBox || FEditor == edDataCheckBox;
    FEditor = value;
    if (checkBoxChange)
        Repaint();
}

void TGridColumnItem::SetFilter(TStrings* value) { FFilter->Assign(value); }

void TGridColumnItem::SetFixed(bool value)
{
    FFixed = value;
    Changed();
}

void TGridColumnItem::SetFloatFormat(const AnsiString& value)
{
    FFloatFormat = value;
    Repaint();
}

void TGridColumnItem::SetFont(TFont* value)
{
    FFont->Assign(value);
    Changed();
}

void TGridColumnItem::SetHeader(const AnsiString& value)
{
    FHeader = value;
    TVedIvaradIrur* grid = Grid();
    if (!grid)
        return;
    // The cell is written before Changed because SynchHeaders fills an empty header from row 0.
    // With the order reversed, clearing a header would bring its old text back. During a column
    // move the cell is left alone.
    if (grid->GetFixedRows() > 0 && !grid->FColumnMoving) {
        grid->SetCellEx(GetIndex(), 0, value);
        Changed();
    }
    // The whole list is rebuilt from the items, one line per item, so its positions match theirs.
    // The bracket makes it a single change for whoever listens to the list.
    TStringList* headers = grid->GetColumnHeaders();
    headers->BeginUpdate();
    headers->Clear();
    for (int i = 0; i < grid->FColumns->Count(); ++i)
        headers->Add(grid->FColumns->Items(i)->FHeader);
    headers->EndUpdate();
}

void TGridColumnItem::SetHeaderAlignment(TAlignment value)
{
    FHeaderAlignment = value;
    Repaint();
}

void TGridColumnItem::SetHeaderFont(TFont* value)
{
    FHeaderFont->Assign(value);
    Repaint();
}

void TGridColumnItem::SetPassword(bool value)
{
    FPassword = value;
    Changed();
}

void TGridColumnItem::SetPrintBorderPen(TPen* value) { FPrintBorderPen->Assign(value); }

void TGridColumnItem::SetPrintFont(TFont* value) { FPrintFont->Assign(value); }

void TGridColumnItem::SetShowBands(bool value)
{
    FShowBands = value;
    Changed();
}

int TGridColumnItem::GetWidth() const
{
    // Items exist for hidden columns too, so the width is looked up with the item's index among
    // all columns, not among those shown.
    const TVedIvaradIrur* grid = Grid();
    return grid ? grid->GetAllColWidths(GetIndex()) : 0;
}

void TGridColumnItem::SetWidth(int value)
{
    if (TVedIvaradIrur* grid = Grid())
        grid->SetAllColWidths(GetIndex(), value);
}

// These cell accessors are for items in a grid's collection; a free-standing item has no cells to
// read or write.
AnsiString TGridColumnItem::GetRows(int row) const { return Grid()->GetCellEx(GetIndex(), row); }
void TGridColumnItem::SetRows(int row, const AnsiString& value) { Grid()->SetCellEx(GetIndex(), row, value); }
int TGridColumnItem::GetInts(int row) const { return Grid()->GetInts(GetIndex(), row); }
void TGridColumnItem::SetInts(int row, int value) { Grid()->SetInts(GetIndex(), row, value); }
double TGridColumnItem::GetFloats(int row) const { return Grid()->GetFloats(GetIndex(), row); }
void TGridColumnItem::SetFloats(int row, double value) { Grid()->SetFloats(GetIndex(), row, value); }
TDateTime TGridColumnItem::GetDates(int row) const { return Grid()->GetDates(GetIndex(), row); }
void TGridColumnItem::SetDates(int row, TDateTime value) { Grid()->SetDates(GetIndex(), row, value); }
TDateTime TGridColumnItem::GetTimes(int row) const { return Grid()->GetTimes(GetIndex(), row); }
void TGridColumnItem::SetTimes(int row, TDateTime value) { Grid()->SetTimes(GetIndex(), row, value); }

// ---- TGridColumnCollection ----------------------------------------------------------------------------

TGridColumnCollection::TGridColumnCollection(TVedIvaradIrur* grid)
    : TCollection(CollectionItemClass<TGridColumnItem>()), FOwner(grid)
{
}

TPersistent* TGridColumnCollection::GetOwner() const { return FOwner; }

// The collection tells of a new item while the item is still being made; the update bracket holds that
// news back until the item is whole.
TGridColumnItem* TGridColumnCollection::Add()
{
    BeginUpdate();
    TGridColumnItem* item = nullptr;
    try {
        item = static_cast<TGridColumnItem*>(TCollection::Add());
        // The new item is already last, so the one before it is at Count() - 2: the fourth column
        // copies from index 2. The saved position is copied along with the looks, so both hold the
        // same number until SetOrganization renumbers them.
        if (Count() > 1)
            item->AssignVisuals(Items(Count() - 2));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

TGridColumnItem* TGridColumnCollection::Insert(int index)
{
    // An index equal to Count() is allowed and appends. Checking before anything is added means
    // that a bad index leaves the collection as it was.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    BeginUpdate();
    TGridColumnItem* item = nullptr;
    try {
        // The item is made at the end and then moved to its place. Unlike Add, this copies no
        // looks from a neighbour, so the item keeps the defaults from its constructor.
        item = static_cast<TGridColumnItem*>(TCollection::Add());
        item->SetIndex(index);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

// Turns a change among the items into a change of the grid. An open update bracket, suppression, a
// missing owner or loading stops it, because the item count may then be only half-way to its final
// value.
void TGridColumnCollection::Update(TCollectionItem*)
{
    if (UpdateCount() > 0 || FSuppressUpdate || !FOwner || FOwner->GetComponentState().Contains(csLoading))
        return;
    // Hidden columns keep their items but are not in the grid's column count: 7 items with 2
    // hidden ask for 5 columns. The count is changed only if at least one column remains beyond
    // the fixed ones.
    const int columns = Count() - FOwner->NumHiddenColumns();
    if (FOwner->GetColCount() != columns && FOwner->GetFixedCols() < columns)
        FOwner->SetColCount(columns);
    FOwner->SynchHeaders();
    FOwner->Invalidate();
}

void TGridColumnCollection::SetOrganization()
{
    // Items are matched to the columns first, so each column has one to number. The current order
    // then becomes the saved order.
    FOwner->SynchColumnsQuietly();
    for (int i = 0; i < Count(); ++i)
        Items(i)->FSavedPosition = i;
}

// ---- TVedIvaradIrur: life ------------------------------------------------------------------------------

TVedIvaradIrur::TVedIvaradIrur(TComponent* owner) : TVedIvuzedOvuv(owner)
{
    FColumns.reset(CreateColumns());
    // The base constructor cannot reach this class's overrides, so the columns it set up have no
    // items until this call creates them.
    SynchColumnsQuietly();
    FColumnMoving = false;
    FVirtCheckGraphic = std::make_unique<TCellGraphic>();
    FDropList = new TDropList(this);
    FDropList->SetParent(this);
    FDropList->SetName("droplist");
    FDropList->SetWidth(0);
    FDropList->SetHeight(0);
    FDropList->SetVisible(false);
    FDropList->OnSelect = [this](TObject* sender, int index) { FilterSelect(sender, index); };
    FFilterColumn = -1;
    // With no collection this item has no grid and no change handlers, so it can store a grouped
    // column's settings without causing any update.
    FGroupedColumnItem = std::make_unique<TGridColumnItem>(nullptr);
    FFilterDropDown = std::make_unique<TFilterDropDown>();
    RegisterFilterGlyph();
}

// BeforeDestruction normally has done this work already, and then the second call returns at once
// because FColumns is null.
TVedIvaradIrur::~TVedIvaradIrur() { FreeColumnParts(); }

void TVedIvaradIrur::BeforeDestruction()
{
    FreeColumnParts();
    TVedIvuzedOvuv::BeforeDestruction();
}

void TVedIvaradIrur::FreeColumnParts()
{
    // FColumns also serves as the sign that the column parts exist; the overrides that may run
    // during teardown test it for the same reason.
    if (!FColumns)
        return;
    FFilterDropDown.reset();
    if (FDropList) {
        // The handler captures the grid, so it is taken off before the list goes. Deleting the
        // list here also removes it from its owner, which will not delete it again.
        FDropList->OnSelect = nullptr;
        delete FDropList;
        FDropList = nullptr;
    }
    // Items may still tell the collection of changes while they go; nobody listens by then.
    FColumns->SetSuppressUpdate(true);
    // A unique_ptr becomes null before it deletes its object, so code that reaches the grid while
    // the items are being destroyed already sees no collection.
    FColumns.reset();
    FVirtCheckGraphic.reset();
    FGroupedColumnItem.reset();
}

TGridColumnCollection* TVedIvaradIrur::CreateColumns() { return new TGridColumnCollection(this); }

void TVedIvaradIrur::SetColumns(TGridColumnCollection* value) { FColumns->Assign(value); }

void TVedIvaradIrur::SetColCount(int value)
{
    SetColCountEx(value);
    SynchColumnsQuietly();
}

// Compares whole names and returns the first match in column order, so a later column with the
// same name is not found. The result is null when no name matches.
TGridColumnItem* TVedIvaradIrur::GetColumnByName(const AnsiString& name) const
{
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->GetName() == name)
            return FColumns->Items(i);
    return nullptr;
}

void TVedIvaradIrur::SynchColumns()
{
    // One item per column, hidden ones included: 5 columns shown and 2 hidden need 7 items.
    // Missing items are added at the end and surplus ones deleted from the end, so the remaining
    // items keep their indexes.
    const int columns = GetColCount() + NumHiddenColumns();
    while (FColumns->Count() < columns)
        FColumns->Add();
    while (FColumns->Count() > columns)
        FColumns->Delete(FColumns->Count() - 1);
    if (GetComponentState().Contains(csDesigning) && GetFixedRows() < GetRowCount())
        for (int i = 0; i < GetColCount(); ++i)
            SetCellEx(i, GetFixedRows(), "Column " + IntToStr(i));
}

void TVedIvaradIrur::SynchColumnsQuietly()
{
    // Structure may still change while the grid's parts go; the items are gone by then.
    if (!FColumns)
        return;
    // Without suppression each Add would report back through Update. Growing from 3 items to 6,
    // the first Add would make 4 and set the grid itself to 4 columns. The earlier value is
    // restored rather than false, so a caller that had already suppressed updates stays
    // suppressed.
    const bool suppressed = FColumns->GetSuppressUpdate();
    FColumns->SetSuppressUpdate(true);
    try {
        SynchColumns();
    } catch (...) {
        FColumns->SetSuppressUpdate(suppressed);
        throw;
    }
    FColumns->SetSuppressUpdate(suppressed);
}

// Rebuilds the header list from the items, and lets an item without a header adopt the text in row
// 0. A header already set wins over the cell. With no fixed row there is no header row to read,
// and the list stays as it is.
void TVedIvaradIrur::SynchHeaders()
{
    if (GetFixedRows() <= 0)
        return;
    TStringList* headers = GetColumnHeaders();
    headers->BeginUpdate();
    headers->Clear();
    for (int i = 0; i < FColumns->Count(); ++i) {
        TGridColumnItem* item = FColumns->Items(i);
        if (item->FHeader.empty()) {
            const AnsiString cell = GetCellEx(i, 0);
            if (!cell.empty())
                item->FHeader = cell;
        }
        headers->Add(item->FHeader);
    }
    headers->EndUpdate();
}

void TVedIvaradIrur::UpdateColHeaders()
{
    // Called before the header lines are written into row 0, so every line is the header of its item.
    if (!FColumns)
        return;
    TStringList* headers = GetColumnHeaders();
    // The field is set directly because SetHeader would clear and rebuild the very list being read
    // here. When the list is shorter than the columns, the remaining items keep their headers.
    for (int i = 0; i < FColumns->Count() && i < headers->Count(); ++i)
        FColumns->Items(i)->FHeader = headers->Strings(i);
}

void TVedIvaradIrur::Loaded()
{
    TVedIvuzedOvuv::Loaded();
    SynchColumns();
    FColumns->SetOrganization();
}

void TVedIvaradIrur::CellsLoaded()
{
    TVedIvuzedOvuv::CellsLoaded();
    SynchColumnsQuietly();
}

void TVedIvaradIrur::InsertCols(int col, int count)
{
    TVedIvuzedOvuv::InsertCols(col, count);
    // Each new item goes in at the same index, pushing the earlier ones to the right. A column
    // past the last item appends, and a negative one inserts at the front.
    for (int k = 0; k < count && FColumns; ++k)
        FColumns->Insert(std::clamp(col, 0, FColumns->Count()));
}

void TVedIvaradIrur::RemoveCols(int col, int count)
{
    TVedIvuzedOvuv::RemoveCols(col, count);
    // The same index is deleted repeatedly because later items move down into it. From 4 items,
    // removing 3 at column 2 deletes two and then stops, as nothing is left at index 2.
    for (int k = 0; k < count && FColumns && col >= 0 && col < FColumns->Count(); ++k)
        FColumns->Delete(col);
}

void TVedIvaradIrur::Group(int col)
{
    // The item is copied before the base class groups, while it still stands at this index.
    // UnGroup puts the copy back.
    if (TGridColumnItem* item = ItemOf(col))
        FGroupedColumnItem->Assign(item);
    TVedIvuzedOvuv::Group(col);
}

void TVedIvaradIrur::UnGroup()
{
    // The group column is read first because the base call ends the grouping; afterwards there
    // would be no telling which item should get its settings back.
    const int groupColumn = GetGroupColumn();
    TVedIvuzedOvuv::UnGroup();
    if (groupColumn != -1)
        if (TGridColumnItem* item = ItemOf(groupColumn))
            item->Assign(FGroupedColumnItem.get());
}

void TVedIvaradIrur::ColumnMoved(int FromIndex, int ToIndex)
{
    if (!FColumns) {
        TVedIvuzedOvuv::ColumnMoved(FromIndex, ToIndex);
        return;
    }
    // The saved order records where each column stood before columns were moved: a grid no form loaded
    // (or whose columns were added since) is numbered now, before this move changes the order.
    EnsureOrganization();
    // The move adds and deletes items one at a time. With 4 columns the first Add makes 5, and
    // without suppression Update would resize the grid to match.
    FColumns->SetSuppressUpdate(true);
    const int topRow = GetTopRow();
    // Items are indexed among all columns, hidden ones included, so the positions on the screen
    // are translated. That happens before the base class moves anything.
    const int realFrom = RealColIndex(FromIndex);
    const int realTo = RealColIndex(ToIndex);
    try {
        TVedIvuzedOvuv::ColumnMoved(FromIndex, ToIndex);
        BeginUpdate();
        // Tells SetHeader to keep out of row 0 until the items are back in step with the columns.
        FColumnMoving = true;
        if (realFrom >= 0 && realFrom < FColumns->Count() && realTo >= 0 && realTo < FColumns->Count()) {
            // The item travels as a copy: what Assign does not copy starts afresh.
            TGridColumnItem* copy = FColumns->Add();
            copy->Assign(FColumns->Items(realFrom));
            // Moving column 0 to 2 in A B C D: the copy of A makes five items, deleting index 0
            // leaves B C D copy, and inserting at 2 gives B C new D copy. Once the new item is
            // filled and the copy deleted, the order is B C A D.
            FColumns->Delete(realFrom);
            TGridColumnItem* moved = FColumns->Insert(realTo);
            moved->Assign(copy);
            // The copy's index is asked for now because the delete and the insert before it have
            // both shifted it.
            FColumns->Delete(copy->GetIndex());
        }
    } catch (...) {
        FColumnMoving = false;
        EndUpdate();
        FColumns->SetSuppressUpdate(false);
        throw;
    }
    // The first row in view is put back as it was before the move, still inside the grid's update
    // bracket, so no other scroll position is painted in between.
    SetTopRow(topRow);
    FColumnMoving = false;
    EndUpdate();
    FColumns->SetSuppressUpdate(false);
    // The handler runs after the locks are released, so column changes it makes are synchronised
    // as usual. It receives indexes among all columns, not positions on the screen.
    if (OnAfterColumnMoved)
        OnAfterColumnMoved(this, realFrom, realTo);
}

void TVedIvaradIrur::Notification(TComponent* component, TOperation operation)
{
    TVedIvuzedOvuv::Notification(component, operation);
    if (operation != opRemove || !FColumns)
        return;
    // One menu or edit link may serve several columns, so the search goes on after a match. The
    // fields are cleared directly, without the setters.
    for (int i = 0; i < FColumns->Count(); ++i) {
        TGridColumnItem* item = FColumns->Items(i);
        if (item->FColumnPopup == component)
            item->FColumnPopup = nullptr;
        if (item->FEditLink == component)
            item->FEditLink = nullptr;
    }
    // GetCellEditor hands a column's link to the grid, so the grid may hold a pointer to the same
    // component and must drop it too.
    if (GetGridEditLink() == component)
        SetGridEditLink(nullptr);
}

// ---- where a cell stands ---------------------------------------------------------------------------------

TGridColumnItem* TVedIvaradIrur::ItemOf(int col) const
{
    // Null means there is no item for this column, or no collection yet or any longer. The
    // attribute methods then leave the answer to the base class or to their own default.
    return FColumns && col >= 0 && col < FColumns->Count() ? FColumns->Items(col) : nullptr;
}

// Counts among all columns, hidden ones included, and leaves out the fixed ones on both sides.
// With 10 shown, 2 hidden and one fixed on each side, the body is columns 1 to 10.
bool TVedIvaradIrur::InColumnBody(int col) const
{
    return col >= GetFixedCols() && col < GetColCount() + NumHiddenColumns() - GetFixedRightCols();
}

// Excludes only the footers; header rows pass, and GetCellColor relies on that to give them the
// header font. IsNormalRow adds the lower bound: of 20 rows with 1 fixed and 2 footers, rows 1 to
// 17 are normal.
bool TVedIvaradIrur::InRowBody(int row) const { return row < GetRowCount() - GetFixedFooters(); }

bool TVedIvaradIrur::IsNormalRow(int row) const { return row >= GetFixedRows() && InRowBody(row); }

// ---- attribute questions ---------------------------------------------------------------------------------

void TVedIvaradIrur::GetDefaultProps(int col, int row, TFont* font, TBrush* brush, TColor& colorTo,
                                     TAlignment& align, TVAlignment& valign, bool& wordWrap)
{
    const TGridColumnItem* item = ItemOf(col);
    if (!item) {
        TVedIvuzedOvuv::GetDefaultProps(col, row, font, brush, colorTo, align, valign, wordWrap);
        return;
    }
    font->Assign(item->GetFont());
    brush->SetColor(item->GetColor());
    colorTo = clNone;
    align = item->GetAlignment();
    valign = GetVAlignment();
    wordWrap = GetWordWrap();
}

void TVedIvaradIrur::GetCellColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font)
{
    const TGridColumnItem* item = ItemOf(col);
    // The column's values go in first and the base class runs last with them in hand, so it can
    // still override them. Most of the attribute methods below follow this order.
    if (item && InColumnBody(col) && InRowBody(row)) {
        // A fixed column takes the fixed colour even in its header cells. Otherwise a header cell
        // keeps the brush it came with, and so does a normal cell where active bands are to show.
        if (item->GetFixed())
            brush->SetColor(GetFixedColor());
        else if (row >= GetFixedRows() && !(item->GetShowBands() && GetBands()->GetActive()))
            brush->SetColor(item->GetColor());
        font->Assign(row < GetFixedRows() ? item->GetHeaderFont() : item->GetFont());
    }
    TVedIvuzedOvuv::GetCellColor(col, row, state, brush, font);
}

void TVedIvaradIrur::GetCellPrintColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font)
{
    const TGridColumnItem* item = ItemOf(col);
    // This condition is the reverse of the next one, so a cell of a column with an item gets
    // either the fixed print font here or a normal cell's font below.
    if (item && !(InColumnBody(col) && IsNormalRow(row)))
        font->Assign(GetPrintSettings()->GetFixedFont());
    if (item && InColumnBody(col) && IsNormalRow(row)) {
        const TCellProperties* record = FRecords.Find(col, row);
        if (item->GetFixed())
            brush->SetColor(GetFixedColor());
        else if (!(item->GetShowBands() && GetBands()->GetActive() && GetBands()->GetPrint()))
            brush->SetColor(item->GetPrintColor());
        else if (record && record->BrushColor != clNone)
            brush->SetColor(record->BrushColor);
        // A custom column font is the starting point and the cell's own record is applied over it;
        // otherwise the print settings' font is used.
        if (item->GetPrintFontCustom()) {
            font->Assign(item->GetPrintFont());
            if (record)
                record->ApplyFont(font);
        } else {
            font->Assign(GetPrintSettings()->GetFont());
        }
    }
    TVedIvuzedOvuv::GetCellPrintColor(col, row, state, brush, font);
}

void TVedIvaradIrur::GetCellBorder(int col, int row, TPen* pen, TCellBorders& borders)
{
    if (const TGridColumnItem* item = ItemOf(col); item && col >= GetFixedCols() && row >= GetFixedRows()) {
        borders = item->GetBorders();
        pen->Assign(item->GetBorderPen());
    }
    TVedIvuzedOvuv::GetCellBorder(col, row, pen, borders);
}

void TVedIvaradIrur::GetCellPrintBorder(int col, int row, TPen* pen, TCellBorders& borders)
{
    if (const TGridColumnItem* item = ItemOf(col);
        item && col >= GetFixedCols() && row >= GetFixedRows() && item->GetPrintBorderCustom()) {
        borders = item->GetPrintBorders();
        pen->Assign(item->GetPrintBorderPen());
    }
    TVedIvuzedOvuv::GetCellPrintBorder(col, row, pen, borders);
}

void TVedIvaradIrur::GetCellAlign(int col, int row, TAlignment& hAlign, TVAlignment& vAlign)
{
    if (const TGridColumnItem* item = ItemOf(col)) {
        // The column decides first, with a separate setting for header rows. A cell that has a
        // property record takes the record's alignment instead.
        hAlign = row < GetFixedRows() ? item->GetHeaderAlignment() : item->GetAlignment();
        if (const TCellProperties* record = FRecords.Find(col, row))
            hAlign = record->Alignment;
    }
    TVedIvuzedOvuv::GetCellAlign(col, row, hAlign, vAlign);
}

void TVedIvaradIrur::GetColFormat(int col, TSortStyle& style, AnsiString& prefix, AnsiString& suffix)
{
    if (const TGridColumnItem* item = ItemOf(col)) {
        style = item->GetSortStyle();
        prefix = item->GetSortPrefix();
        suffix = item->GetSortSuffix();
    }
    TVedIvuzedOvuv::GetColFormat(col, style, prefix, suffix);
}

void TVedIvaradIrur::GetCellEditor(int col, int row, TEditorType& editor)
{
    // Asking for the editor has side effects: it also loads the column's choices, range and link
    // into the shared editor controls. Fixed cells are skipped, so they leave those controls
    // alone.
    if (const TGridColumnItem* item = ItemOf(col); item && col >= GetFixedCols() && row >= GetFixedRows()) {
        editor = item->GetEditor();
        // The column's choices, spin range and edit link go to the editors as an edit starts; while an
        // editor is open its control keeps the settings of the cell it edits.
        if (!GetEditorShowing()) {
            if (TGridCombo* combo = GetComboEditor()) {
                combo->Items()->Assign(item->GetComboItems());
                combo->SetDropDownCount(item->GetDropDownCount());
            }
            if (TGridSpin* spin = GetSpinEditor()) {
                spin->SetMinValue(item->GetSpinMin());
                spin->SetMaxValue(item->GetSpinMax());
                spin->SetIncrement(item->GetSpinStep());
            }
            SetGridEditLink(item->GetEditLink());
        }
    }
    TVedIvuzedOvuv::GetCellEditor(col, row, editor);
}

void TVedIvaradIrur::GetCellFixed(int col, int row, bool& isFixed)
{
    // The column on the screen decides whether the cell is in the fixed area, but the item is
    // found by its index among all columns. With column 1 hidden, the column shown at 1 belongs to
    // item 2.
    if (ItemOf(col) && col >= GetFixedCols() && row >= GetFixedRows())
        if (const TGridColumnItem* item = ItemOf(RealColIndex(col)))
            isFixed = item->GetFixed();
    TVedIvuzedOvuv::GetCellFixed(col, row, isFixed);
}

void TVedIvaradIrur::GetCellReadOnly(int col, int row, bool& canEdit)
{
    // Despite the method's name, canEdit is true when the cell may be edited. It starts as false,
    // so fixed cells, columns without an item and a grid that is loading stay closed unless the
    // event opens them.
    canEdit = false;
    if (const TGridColumnItem* item = ItemOf(col); item && !GetComponentState().Contains(csLoading) &&
                                                   col >= GetFixedCols() && row >= GetFixedRows())
        canEdit = !(item->GetReadOnly() || item->GetFixed());
    // A cell's own read-only mark can only close a cell that its column leaves open; it cannot
    // open one that the column has closed.
    if (HasCellProperties(col, row) && canEdit)
        canEdit = !GetReadOnly(col, row);
    if (OnCanEditCell) {
        // The question is put for the base cell that BaseCell returns, and the event takes the row
        // before the column. Its answer is final, as nothing runs after it.
        const TPoint base = BaseCell(col, row);
        OnCanEditCell(this, base.Y, base.X, canEdit);
    }
}

void TVedIvaradIrur::GetCellPassword(int col, int row, bool& isPassword)
{
    if (const TGridColumnItem* item = ItemOf(col))
        isPassword = item->GetPassword();
    TVedIvuzedOvuv::GetCellPassword(col, row, isPassword);
}

bool TVedIvaradIrur::HasCombo(int col, int row)
{
    bool hasCombo = false;
    // Both combo editors count, the editable one and the plain list. The event comes last and may
    // overrule the column either way; the base class is not asked.
    if (const TGridColumnItem* item = ItemOf(col); item && col >= GetFixedCols() && row >= GetFixedRows())
        hasCombo = item->GetEditor() == edComboEdit || item->GetEditor() == edComboList;
    if (OnHasComboBox)
        OnHasComboBox(this, col, row, hasCombo);
    return hasCombo;
}

AnsiString TVedIvaradIrur::GetCheckTrue(int col, int row)
{
    AnsiString text = TVedIvuzedOvuv::GetCheckTrue(col, row);
    // In normal cells the column's text replaces whatever the base class answered, so there the
    // column has the last word. GetCheckFalse follows the same rule.
    if (const TGridColumnItem* item = ItemOf(col); item && InColumnBody(col) && IsNormalRow(row))
        text = item->GetCheckTrue();
    return text;
}

AnsiString TVedIvaradIrur::GetCheckFalse(int col, int row)
{
    AnsiString text = TVedIvuzedOvuv::GetCheckFalse(col, row);
    if (const TGridColumnItem* item = ItemOf(col); item && InColumnBody(col) && IsNormalRow(row))
        text = item->GetCheckFalse();
    return text;
}

bool TVedIvaradIrur::GetFilter(int col)
{
    const TGridColumnItem* item = ItemOf(col);
    // Tells only whether the column has entries to filter by; it does not say whether a filter is
    // applied.
    return item && item->GetFilter()->Count() > 0;
}

TCellType TVedIvaradIrur::GetCellType(int col, int row)
{
    const TCellType type = TVedIvuzedOvuv::GetCellType(col, row);
    // The column's check box fills in only where the base class finds the cell empty; a cell with
    // a type of its own keeps it.
    if (const TGridColumnItem* item = ItemOf(col); item && InColumnBody(col) && IsNormalRow(row) &&
                                                   type == ctEmpty && item->GetEditor() == edDataCheckBox)
        return ctDataCheckBox;
    return type;
}

TCellGraphic* TVedIvaradIrur::GetCellGraphic(int col, int row)
{
    TCellGraphic* graphic = TVedIvuzedOvuv::GetCellGraphic(col, row);
    // A graphic of the cell's own comes first. The other two tests matter during teardown, when
    // the shared check box graphic may already be gone.
    if (graphic || !FVirtCheckGraphic || GetComponentState().Contains(csDestroying))
        return graphic;
    if (const TGridColumnItem* item = ItemOf(col);
        item && InColumnBody(col) && IsNormalRow(row) && item->GetEditor() == edDataCheckBox) {
        // One object owned by the grid stands for the check boxes of such cells and is set up
        // again at each call. Callers must neither free it nor keep cell-specific state in it.
        FVirtCheckGraphic->CellType = ctVirtCheckBox;
        FVirtCheckGraphic->CellTransparent = GetControlLook()->GetControlStyle() == Rudiviz::csFlat;
        return FVirtCheckGraphic.get();
    }
    return graphic;
}

AnsiString TVedIvaradIrur::GetFormattedCell(int col, int row)
{
    const TGridColumnItem* item = ItemOf(col);
    if (!item)
        return TVedIvuzedOvuv::GetFormattedCell(col, row);
    // The event is asked before the empty format is tested, so a handler can supply a format for a
    // column that has none, or turn isFloat off to keep the text as typed.
    AnsiString format = item->GetFloatFormat();
    const AnsiString text = GetCellEx(col, row);
    const TAutoType kind = IsType(text);
    bool isFloat = kind == atNumeric || kind == atFloat;
    if (OnGetFloatFormat)
        OnGetFloatFormat(this, col, row, isFloat, format);
    if (format.empty() || !isFloat)
        return text;
    // The format comes from the user: the framework's Format checks it against the one floating-point
    // argument and refuses anything else, and then the text stays as it is.
    try {
        return Format(format, {GetFloats(col, row)});
    } catch (const Exception&) {
        return text;
    }
}

int TVedIvaradIrur::GetEditLimit()
{
    // The current column on the screen decides whether the column's limit applies, and the real
    // index finds the item once columns are hidden. Fixed columns and those without an item use
    // the grid's own limit.
    if (ItemOf(GetCol()) && GetCol() >= GetFixedCols())
        if (const TGridColumnItem* item = ItemOf(GetRealCol()))
            return item->GetEditLength();
    return TVedIvuzedOvuv::GetEditLimit();
}

AnsiString TVedIvaradIrur::GetEditMask(int ACol, int ARow)
{
    AnsiString mask;
    if (ItemOf(ACol) && ACol >= GetFixedCols())
        if (const TGridColumnItem* item = ItemOf(RealColIndex(ACol)))
            mask = item->GetEditMask();
    const AnsiString fromGrid = TVedIvuzedOvuv::GetEditMask(ACol, ARow);
    // A mask from the grid is more specific and wins; the column's mask is the fallback when the
    // grid has none.
    return fromGrid.empty() ? mask : fromGrid;
}

void TVedIvaradIrur::UpdateColSize(int col, int& width)
{
    if (const TGridColumnItem* item = ItemOf(col)) {
        // Zero or less means no limit. The maximum is applied last and so wins a conflict: width
        // 10 with minimum 50 and maximum 30 becomes 50 and then 30.
        if (item->GetMinSize() > 0 && width < item->GetMinSize())
            width = item->GetMinSize();
        if (item->GetMaxSize() > 0 && width > item->GetMaxSize())
            width = item->GetMaxSize();
    }
    TVedIvuzedOvuv::UpdateColSize(col, width);
}

void TVedIvaradIrur::UpdateAutoColSize(int col, int& width)
{
    if (const TGridColumnItem* item = ItemOf(col)) {
        // Automatic sizing has limits of its own, apart from those in UpdateColSize, but they work
        // the same way: with a minimum of 40 a measured width of 25 becomes 40. The base class
        // then receives the limited width.
        if (item->GetAutoMinSize() > 0 && width < item->GetAutoMinSize())
            width = item->GetAutoMinSize();
        if (item->GetAutoMaxSize() > 0 && width > item->GetAutoMaxSize())
            width = item->GetAutoMaxSize();
    }
    TVedIvuzedOvuv::UpdateAutoColSize(col, width);
}

int TVedIvaradIrur::GetVersionNr() { return 0x03000200; }

AnsiString TVedIvaradIrur::GetVersionString() { return GetVersion() + " Mar, 2006"; }
