// The database grid's columns: column titles, columns bound to fields, and the grid's column list.
#include "framework/data/DBGrids.h"
#include "framework/data/DBGridsInternal.h"

#include "framework/core/TextCodec.h"

#include <algorithm>

using namespace DBGridsInternal;

namespace {

// GetAlignment uses this to pick a column's default: the types listed here are right-justified,
// and any other type is left-justified.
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
    // Another title hands over just the values that were set on it. Values it merely shows by
    // default are not copied, so they go on following this column's own field and grid.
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

// The fallback is worked out on each call and not stored, so an unset caption follows a change of
// field. Without a resolved field, as when the dataset is closed, the title shows the bare field
// name.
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
    // Comparing the text is not enough: FCaption starts empty, so setting an empty caption on an
    // untouched title must still get past this test. It then records cvTitleCaption and the title
    // stays blank instead of showing DefaultCaption.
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
    // The assigned flag decides, not the stored colour, so an unset title follows the grid's fixed
    // colour when that changes. A column outside a grid falls back to clBtnFace.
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

// The result can be the grid's own title font, shared with other titles, or null when the column
// has no grid.
TFont* TColumnTitle::GetFont() const
{
    if (FColumn->FAssignedValues.Contains(cvTitleFont) && FFont)
        return FFont.get();
    TCustomDBGrid* grid = FColumn->GetGrid();
    return grid != nullptr ? grid->GetTitleFont() : nullptr;
}

void TColumnTitle::SetFont(TFont* value)
{
    // The title's own font is made on first use. Its OnChange hook leads to FontChanged, so a
    // later edit made directly on the font object also counts as an assigned font.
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
    // Clearing the flags is what brings the defaults back, since the getters test them first. The
    // title flags live in the column's set beside the column's own, so just these four are taken
    // out.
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
    // The grid is reached through the owning collection. A column with no collection, or in one of
    // another kind, has no grid, so callers must be ready for null.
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
    // A copied member column keeps its place under the copy of its parent (copies go in order, so the
    // parent, which comes first, is there already).
    FParentColumn = nullptr;
    // The flag is copied directly because SetExpanded would ask the grid to expand the column,
    // while the member columns are copied as items of their own.
    FExpanded = other->FExpanded;
    if (other->FParentColumn != nullptr && GetCollection() != nullptr) {
        const int parent = other->FParentColumn->GetIndex();
        // The parent is matched by position and then by name. If the source's parent is at index 2
        // and this copy is at index 3, item 2 is taken when its field name agrees; otherwise the
        // copy stays at the top level. Requiring a lower index keeps a column from becoming its
        // own parent.
        if (parent >= 0 && parent < GetIndex()) {
            auto* candidate = static_cast<TColumn*>(GetCollection()->Items(parent));
            if (SameText(candidate->FFieldName, other->FParentColumn->FFieldName))
                FParentColumn = candidate;
        }
    }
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
    // FPickList is tested directly because GetPickList would create an empty list in the source.
    if (other->FPickList)
        GetPickList()->Assign(other->FPickList.get());
    GetTitle()->Assign(other->GetTitle());
    ColumnChanged();
}

bool TColumn::GetExpandable() const
{
    auto* object = dynamic_cast<TObjectField*>(GetField());
    return object != nullptr && object->GetFieldCount() > 0;
}

void TColumn::SetExpanded(bool value)
{
    // FExpanded is not set here. The change is handed to the grid, and a column without a grid
    // stays as it was.
    if (value == FExpanded)
        return;
    if (TCustomDBGrid* grid = GetGrid())
        grid->ExpandColumn(this, value);
}

int TColumn::GetDepth() const
{
    // A top-level column has depth 0, a member of it 1, and a member of that member 2.
    int depth = 0;
    for (const TColumn* parent = FParentColumn; parent != nullptr; parent = parent->FParentColumn)
        ++depth;
    return depth;
}

// A column counts as being under itself. RemoveMemberColumns therefore starts its scan one place
// after the parent, so that the parent is not taken for one of its members.
bool TColumn::IsUnder(const TColumn* ancestor) const
{
    for (const TColumn* column = this; column != nullptr; column = column->FParentColumn)
        if (column == ancestor)
            return true;
    return false;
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

// The field is looked up by name on each call and no pointer is kept, so a column can outlive the
// dataset's fields. Null is an ordinary result: no grid, an empty name, no dataset, an inactive
// link or an unknown name.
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
    // The title is created on first request, even from const callers, and FTitle takes ownership
    // of the object CreateTitle returns.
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
    // With a display width of 10 and 7-pixel characters this gives 10 * 7 + 4 = 74. If titles are
    // shown and the caption measures 90, the column widens to 94.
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
    // Negative widths become 0 before the comparison, so setting -5 on a column already assigned 0
    // reports no change.
    value = std::max(0, value);
    if (FAssignedValues.Contains(cvWidth) && value == FWidth)
        return;
    FWidth = value;
    FAssignedValues += cvWidth;
    ColumnChanged();
}

bool TColumn::GetReadOnly() const
{
    // A column can add a restriction but not lift one: with FReadOnly assigned false, the answer
    // still comes from the field.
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
    // The column keeps its own font and copies the given one into it, so the caller's object stays
    // the caller's. Changes made later through GetFont reach FontChanged by the hook.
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

// The list is created when first asked for, so callers get an empty list instead of null.
// ChooseEditStyle relies on this when it tests the count.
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
    // Visibility, field name and pick list are not defaults and stay as they are. The font object
    // goes together with its flag, and the title's reset below reports the change for both.
    FAssignedValues -= TColumnValues{cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly};
    FFont.reset();
    GetTitle()->RestoreDefaults();
}

void TColumn::ColumnChanged()
{
    // False means that this item alone changed. The collection's Update receives it and tells the
    // grid, unless a build is under way.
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
    // The first column added by hand replaces the automatic ones. With five automatic columns, Add
    // leaves a list of one stored column, so the two kinds don't mix. FBuilding keeps this step
    // out during RebuildColumns, which calls Add for each field.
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
    // The earlier value is put back instead of false, because Add may run inside RebuildColumns,
    // which still needs the flag set.
    FBuilding = building;
    auto* column = static_cast<TColumn*>(item);
    // Columns made during a build are automatic, others are stored. GetState reads this mark.
    column->FStored = !FBuilding;
    if (!FBuilding)
        FGrid->ColumnsChanged();
    return column;
}

TDBGridColumnsState TDBGridColumns::GetState() const
{
    // The first column speaks for the whole list, which works because a list is kept all stored or
    // all automatic. An empty list counts as csDefault.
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
    // Stored columns are not replaced by ones made from the dataset's fields.
    if (GetState() == csCustomized)
        return;
    // Columns that were expanded are expanded again where their fields still have members.
    std::vector<AnsiString> expanded;
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->FExpanded)
            expanded.push_back(GetColumn(i)->FFieldName);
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
            // Member columns join the list as it is walked, so theirs expand too.
            for (int i = 0; i < Count() && !expanded.empty(); ++i) {
                TColumn* column = GetColumn(i);
                auto name = std::find_if(expanded.begin(), expanded.end(),
                                         [&](const AnsiString& e) { return SameText(e, column->FFieldName); });
                if (name != expanded.end() && column->GetExpandable()) {
                    // Each remembered name is used once, so the walk can stop as soon as none are
                    // left.
                    expanded.erase(name);
                    column->FExpanded = true;
                    InsertMemberColumns(column);
                }
            }
        }
    } catch (...) {
        EndUpdate();
        FBuilding = false;
        throw;
    }
    // The update ends while FBuilding is still set, so the Update it triggers does not call back
    // into the grid.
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

void TDBGridColumns::Notify(TCollectionItem* item, TCollectionNotification action)
{
    TCollection::Notify(item, action);
    if (action != cnExtracting)
        return;
    // The item is part way through its destruction: only the others are looked at as columns.
    for (int i = 0; i < Count(); ++i)
        if (Items(i) != item && GetColumn(i)->FParentColumn == item)
            GetColumn(i)->FParentColumn = nullptr;
}

void TDBGridColumns::InsertMemberColumns(TColumn* column)
{
    // A column whose field has no members is left alone, as is one whose field can't be resolved.
    auto* object = dynamic_cast<TObjectField*>(column->GetField());
    if (object == nullptr)
        return;
    const bool building = FBuilding;
    FBuilding = true;
    try {
        int at = column->GetIndex() + 1;
        for (int i = 0; i < object->GetFieldCount(); ++i) {
            TField* member = object->GetFields()->GetField(i);
            if (!member->GetVisible())
                continue;
            // Members go directly behind their parent in field order: for a parent at index 2 they
            // land at 3, 4 and so on. RemoveMemberColumns depends on this unbroken run.
            auto* child = static_cast<TColumn*>(Insert(at++));
            // The full name is stored because GetField looks it up from the dataset, not from the
            // parent's object field.
            child->FFieldName = member->GetFullName();
            child->FParentColumn = column;
            // Members take the parent's mark, so expanding a column does not mix stored and
            // automatic columns.
            child->FStored = column->FStored;
        }
    } catch (...) {
        FBuilding = building;
        throw;
    }
    FBuilding = building;
}

void TDBGridColumns::RemoveMemberColumns(TColumn* column)
{
    const bool building = FBuilding;
    FBuilding = true;
    try {
        // From the last: a column that goes unlinks its own members from it.
        int end = column->GetIndex() + 1;
        // The run ends at the first column outside the parent's branch. Deeper levels are
        // included, as IsUnder follows the whole parent chain.
        while (end < Count() && GetColumn(end)->IsUnder(column))
            ++end;
        for (int i = end - 1; i > column->GetIndex(); --i)
            Delete(i);
    } catch (...) {
        FBuilding = building;
        throw;
    }
    FBuilding = building;
}
