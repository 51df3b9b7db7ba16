// The database grid. Rows are the data link's record window: drawing a row moves the link's active
// record there for the moment of drawing, never the dataset's cursor. Edits go through the in-place
// editor into the selected field when the dataset asks for the pending values (before a post, or when
// the cursor leaves the cell), so Escape can still take them back. The columns are in
// DBGridsColumns.cpp, the in-place editor and the grid's editing in DBGridsEdit.cpp.
#include "framework/data/DBGrids.h"
#include "framework/data/DBGridsInternal.h"
#include "framework/data/DBCtrls.h"

#include "framework/controls/Dialogs.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace {

// Width in pixels of the fixed column at the left. UpdateLayout sets it again on each layout while
// dgIndicator is on.
constexpr int IndicatorColumnWidth = 11;
// Floor in pixels for a width written back from the base grid: a column dragged down to 1 pixel is
// stored as 4.
constexpr int MinColumnWidth = 4;

// Measures on the canvas of a temporary bitmap, so the grid's own window and canvas are not
// needed. That matters because the constructor already gets here through UpdateLayout.
int MeasureTextHeight(TFont* font)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextHeight(AnsiString("Wg"));
}

}  // namespace

namespace DBGridsInternal {

// Measures on a temporary bitmap for the same reason as MeasureTextHeight, so a width can be asked
// for before the grid has anything to draw on.
int MeasureTextWidth(TFont* font, const AnsiString& text)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextWidth(text);
}

}  // namespace DBGridsInternal

using namespace DBGridsInternal;

// =============================================================================================
// TGridDataLink

void TGridDataLink::Reset()
{
    // With a change pending, a null field stands for the whole record: the grid refreshes its
    // editor and FModified is cleared. Without one only the editor is refreshed and nothing is
    // repainted.
    if (FModified)
        RecordChanged(nullptr);
    else
        FGrid->UpdateEditor();
}

// The flag is cleared after the grid has reacted: a pending text belongs to the columns and record
// that were current before, so it must not survive into the new state.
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

// The grid is told first and the flag is cleared afterwards, and only when the change concerns the
// selected field or the whole record.
void TGridDataLink::RecordChanged(TField* field)
{
    FGrid->RecordChanged(field);
    // A change of another field leaves the cell being edited, and its pending text, as they are.
    if (field == nullptr || field == FGrid->GetSelectedField())
        FModified = false;
}

// Moves the pending editor text into the field through the grid. FModified is cleared only after
// the grid's UpdateData has returned; if it throws, the change still counts as pending and a later
// call tries again.
void TGridDataLink::UpdateData()
{
    if (!FModified || FInUpdateData)
        return;
    // Writing a field can lead back into this method. The flag makes such a nested call return at
    // once, and it has to be lowered on the exception path too or later updates would be ignored.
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

// Selects the first shown column bound to the field and focuses the grid if it can take the focus.
// If several columns show the same field, the one with the lowest index wins; if none is shown,
// nothing changes.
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
// TCustomDBGrid

TCustomDBGrid::TCustomDBGrid(TComponent* owner) : TCustomGrid(owner), FTitleFont(std::make_unique<TFont>())
{
    // The record window is the grid's rows, so the base has no vertical scrolling of its own to show.
    TCustomGrid::SetScrollBars(ssNone);
    SetControlStyle(GetControlStyle() - csCaptureMouse + csOpaque + csDoubleClicks + csClickEvents);
    SetTabStop(true);
    SetColor(clWindow);
    FTitleFont->Assign(GetFont());
    // Attached after the Assign above, so copying the initial font does not run a layout of its
    // own; the explicit UpdateLayout below does the first one.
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

// Created on first use, so a derived grid's CreateDataLink is the one called. Code that can run
// before the link is wanted, such as UpdateRowCount, SyncRows and Notification, tests FDataLink
// itself instead of calling this, which would create it.
TGridDataLink* TCustomDBGrid::GetDataLink() const
{
    if (!FDataLink)
        FDataLink.reset(const_cast<TCustomDBGrid*>(this)->CreateDataLink());
    return FDataLink.get();
}

// Created on first use like the link. GetTitleRowCount, UpdateLayout and ColWidthsChanged read
// FColumns directly and accept null, because the constructor or the base can reach them before the
// columns exist.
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

// The editor is hidden while the old source is still attached. LinkActive is called explicitly at
// the end, so the columns and layout are brought up to date also when the old and the new source
// are both active or both inactive.
void TCustomDBGrid::SetDataSource(TDataSource* value)
{
    if (value == GetDataSource())
        return;
    HideEditor();
    GetDataLink()->SetDataSource(value);
    // Asks to be told when the source is destroyed; Notification then detaches the link, which
    // would otherwise keep a dangling pointer.
    if (value != nullptr)
        value->FreeNotification(this);
    LinkActive(GetDataLink()->GetActive());
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The editor may be destroyed from outside the grid. Dropping the pointer and the mode
    // together keeps FEditorMode from being true without an editor.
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
    // Row selection excludes cell editing, so turning dgRowSelect on closes an open editor just as
    // turning dgEditing off does.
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

// The border takes part of the client height, so the number of records that fit has to be worked
// out again.
void TCustomDBGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == GetBorderStyle())
        return;
    TCustomGrid::SetBorderStyle(value);
    UpdateRowCount();
}

// Height of one title row, not of the whole title block. UpdateLayout gives all title rows the
// same height, so row 0 stands for each of them; without titles the answer is 0.
int TCustomDBGrid::GetTitleRowHeight() const
{
    return FOptions.Contains(dgTitles) ? GetRowHeights(0) : 0;
}

// One row per nesting level among the shown columns: depths 0, 2 and 1 give 3 rows. Hidden columns
// do not count, and before the columns exist the result is 1.
int TCustomDBGrid::GetTitleRowCount() const
{
    if (!FOptions.Contains(dgTitles))
        return 0;
    int depth = 0;
    if (TDBGridColumns* columns = FColumns.get())
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->GetColumn(i)->Showing())
                depth = std::max(depth, columns->GetColumn(i)->GetDepth());
    return depth + 1;
}

int TCustomDBGrid::CharWidth() const
{
    return MeasureTextWidth(GetFont(), "0");
}

// Serves both as the size of the link's record window and as the step of Page Up and Page Down.
int TCustomDBGrid::VisibleRowCount() const
{
    return FRows.DefaultFitCount(GetClientHeight());
}

// Carries columns, options and fonts over into the base grid's counts, sizes and options.
// FLayingOut blocks re-entry and also stops ColWidthsChanged from writing the widths being set
// here back into the columns. The order matters: the column map comes before the widths, and the
// counts before the fixed counts.
void TCustomDBGrid::UpdateLayout()
{
    if (FLayingOut)
        return;
    FLayingOut = true;
    try {
        // The columns are made on first use only, so a derived grid's kind is made (never during construction).
        TDBGridColumns* columns = FColumns.get();
        const int columnCount = columns != nullptr ? columns->Count() : 0;
        // Remembered as a data column because raw numbers shift during the layout. With nothing
        // hidden, data column 2 is raw column 3 while the indicator is shown and raw column 2
        // without it.
        const int selected = GetSelectedIndex();
        // The indicator is the fixed column, the titles the fixed rows.
        const int fixedCols = FOptions.Contains(dgIndicator) ? 1 : 0;
        const int fixedRows = GetTitleRowCount();
        const int oldFixedRows = GetFixedRows();
        // There must be at least one column beyond the fixed ones, so the count is raised before
        // SetFixedCols is called. The rows are handled the same way further down.
        if (GetColCount() <= fixedCols)
            SetColCount(fixedCols + 1);
        SetFixedCols(fixedCols);
        std::vector<bool> hidden(static_cast<size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i)
            hidden[static_cast<size_t>(i)] = !columns->GetColumn(i)->Showing();
        // From here on RawToDataColumn and DataToRawColumn answer for the new set of shown
        // columns; the widths below depend on that.
        SetDataColumns(hidden);
        if (fixedCols > 0)
            SetColWidths(0, IndicatorColumnWidth);
        for (int raw = fixedCols; raw < GetColCount(); ++raw) {
            // A raw column with no data column behind it is only there because the base needs one,
            // so it gets width 0.
            const int column = RawToDataColumn(raw);
            SetColWidths(raw, column >= 0 ? columns->GetColumn(column)->GetWidth() : 0);
        }
        FCols.SetLineWidth(FOptions.Contains(dgColLines) ? 1 : 0);
        FRows.SetLineWidth(FOptions.Contains(dgRowLines) ? 1 : 0);
        // Built up from an empty set, so a base option not named here is off after each layout.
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
        // As with the columns, one row must remain after the titles before the fixed count is set.
        if (GetRowCount() <= fixedRows)
            SetRowCount(fixedRows + 1);
        SetFixedRows(fixedRows);
        // The 4 extra pixels match WriteCellText, which starts the text 2 pixels below the cell's
        // top: a text 13 pixels high gives a row of 17 with 2 pixels left below it.
        const int titleHeight = MeasureTextHeight(FTitleFont.get()) + 4;
        for (int row = 0; row < fixedRows; ++row)
            SetRowHeights(row, titleHeight);
        // Rows that were title rows are data rows again.
        for (int row = fixedRows; row < oldFixedRows && row < GetRowCount(); ++row)
            SetRowHeights(row, GetDefaultRowHeight());
        // Puts the selection back on the same data column. PlaceCurrent is used rather than
        // SetSelectedIndex, so no column events fire and no editor text is committed in the middle
        // of a layout.
        PlaceCurrent(DataToRawColumn(selected), GetRow());
    } catch (...) {
        // Without this reset an exception would leave the flag set, and later calls of
        // UpdateLayout would return without doing anything.
        FLayingOut = false;
        throw;
    }
    FLayingOut = false;
    UpdateRowCount();
}

// The buffer size goes to the link first, because the record count and the active record that
// SyncRows reads depend on it.
void TCustomDBGrid::UpdateRowCount()
{
    if (FDataLink)
        FDataLink->SetBufferCount(VisibleRowCount());
    SyncRows();
}

// Makes the base's rows follow the link's window. With 2 title rows, 5 records and active record
// 3, the grid gets 7 rows and the current row is 5. With no link, an inactive one or no records,
// one data row of height 0 remains.
void TCustomDBGrid::SyncRows()
{
    TGridDataLink* link = FDataLink.get();
    const bool active = link != nullptr && link->GetActive();
    const int records = active ? link->GetRecordCount() : 0;
    SetRowCount(GetFixedRows() + std::max(1, records));
    // The base keeps a row after the titles; with no record to show it takes no height. (This row may also
    // have been the title row before the titles were turned off.)
    SetRowHeights(GetFixedRows(), records > 0 ? GetDefaultRowHeight() : 0);
    // Only the row is taken from the link, the column stays. A negative active record is treated
    // as the first data row.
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

// Also returns 0 when the current raw column has no data column, so a result of 0 does not prove
// that a column exists. Callers that index the columns have to check the count; GetSelectedField
// does its own lookup and returns null instead.
int TCustomDBGrid::GetSelectedIndex() const
{
    return std::max(0, RawToDataColumn(GetCol()));
}

bool TCustomDBGrid::UseRightToLeftAlignmentForField(const TField* field, TAlignment alignment) const
{
    return UseRightToLeftAlignment() && OkToChangeFieldAlignment(field, alignment);
}

TField* TCustomDBGrid::GetSelectedField() const
{
    TDBGridColumns* columns = GetColumns();
    const int index = RawToDataColumn(GetCol());
    if (index < 0 || index >= columns->Count())
        return nullptr;
    return columns->GetColumn(index)->GetField();
}

// Takes the first column bound to the field, hidden or not; SetSelectedIndex then turns a hidden
// one into its nearest shown neighbour. A null field, or one without a column, leaves the
// selection alone.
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
    // No raw column to go to means nothing can be selected, so the current cell and the editor
    // stay as they are.
    if (raw < 0)
        return;
    // Already there: the cell is only scrolled into view. No events fire and an open editor keeps
    // its text.
    if (raw == GetCol()) {
        ScrollCellIntoView(raw, GetRow());
        return;
    }
    // Read before HideEditor, so that an editor open in the old column can be opened again in the
    // new one.
    const bool editorWasShown = FEditorMode;
    // The text is committed while the old column is still selected, since it is written to the
    // selected field. If the commit is refused, the selection does not move and no events fire.
    if (!CommitEditor())
        return;
    HideEditor();
    if (OnColExit)
        OnColExit(this);
    // The cell is placed directly; going through SelectCell would lead back into this method.
    // OnColExit therefore sees the old column as selected and OnColEnter the new one.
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

// The value is a data column index, while the base counts raw columns including the indicator. An
// index without a raw column is ignored.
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

// Writes widths changed in the base, by dragging for instance, back into the columns. During a
// layout the flow runs the other way, from columns to base, so the method returns at once.
void TCustomDBGrid::ColWidthsChanged()
{
    TCustomGrid::ColWidthsChanged();
    // The base tells row height changes here too; before the columns exist there is nothing to write back.
    TDBGridColumns* columns = FColumns.get();
    if (FLayingOut || columns == nullptr)
        return;
    for (int raw = GetFixedCols(); raw < GetColCount(); ++raw) {
        const int column = RawToDataColumn(raw);
        // Only a width that differs is assigned, so columns that were not resized are not touched.
        // The comparison uses the raw width, the assignment the width after the minimum.
        if (column >= 0 && GetColWidths(raw) != columns->GetColumn(column)->GetWidth())
            columns->GetColumn(column)->SetWidth(std::max(MinColumnWidth, GetColWidths(raw)));
    }
    UpdateEditor();
}

// Lets the base find the border under the mouse and then takes back the cases where dragging makes
// no sense: a raw column without data, and a border inside a spanning title.
void TCustomDBGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs)
{
    TCustomGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    if (state == gsColSizing && RawToDataColumn(index) < 0)
        state = gsNormal;
    // Inside a title that spans member columns there is no border to drag.
    if (state == gsColSizing) {
        TColumn* master = nullptr;
        const int row = TCustomGrid::MouseCoord(x, y).Y;
        // Below the title rows master stays null, so the check that follows applies to titles
        // only.
        const TRect title = CalcTitleRect(GetColumns()->GetColumn(RawToDataColumn(index)), row, master);
        // Only the border where the title ends may be dragged. If a title spans columns whose
        // right edges are at 100, 160 and 220, just the one at 220 can be taken hold of.
        if (master != nullptr && title.Right != CellBounds(index, row).Right)
            state = gsNormal;
    }
}

// Takes data coordinates, as MouseCoord returns them: a negative row means the title, and row 0 is
// the first record of the window. With 2 title rows, record 3 is raw row 5. Hidden or unknown
// columns, and titles that are turned off, give an empty rectangle.
TRect TCustomDBGrid::CellRect(int column, int row) const
{
    TDBGridColumns* columns = GetColumns();
    if (column < 0 || column >= columns->Count() || !columns->GetColumn(column)->Showing())
        return TRect();
    if (row < 0 && !FOptions.Contains(dgTitles))
        return TRect();
    if (row < 0) {
        // The title of a column may take several rows, so the rectangle is stretched from the
        // first title row to the last.
        TRect rect = TCustomGrid::CellRect(DataToRawColumn(column), 0);
        if (!IsRectEmpty(rect))
            rect.Bottom = TCustomGrid::CellRect(DataToRawColumn(column), GetFixedRows() - 1).Bottom;
        return rect;
    }
    return TCustomGrid::CellRect(DataToRawColumn(column), GetFixedRows() + row);
}

// Finds the title that covers a given title row above a column, and in masterCol the column it
// belongs to. For a column of depth 2 under 3 title rows, row 0 belongs to its grandparent, row 1
// to its parent and row 2 to itself. When there is no title, masterCol is null and the rectangle
// is empty.
TRect TCustomDBGrid::CalcTitleRect(TColumn* column, int row, TColumn*& masterCol) const
{
    masterCol = nullptr;
    const int titleRows = FOptions.Contains(dgTitles) ? GetFixedRows() : 0;
    if (column == nullptr || column->GetGrid() != this || !column->Showing() || row < 0 || row >= titleRows)
        return TRect();
    const int raw = DataToRawColumn(column->GetIndex());
    // DataToRawColumn can answer with a neighbouring column, so the number is mapped back and has
    // to match.
    if (raw < 0 || RawToDataColumn(raw) != column->GetIndex())
        return TRect();
    const int depth = column->GetDepth();
    // Keeps the top and bottom of this one row, which is what a parent's title needs; only its
    // left and right are widened further down.
    TRect rect = CellBounds(raw, row);
    if (row >= depth) {
        // The column's own title, from its level down to the last title row.
        masterCol = column;
        // A column of depth 0 under 3 title rows gets a title three rows high, and one of depth 2
        // only the last row.
        rect.Top = CellBounds(raw, depth).Top;
        rect.Bottom = CellBounds(raw, titleRows - 1).Bottom;
        return rect;
    }
    // The parent of that level: its title spans the shown columns under it, which follow it.
    TColumn* master = column;
    // Climbs one parent per level. From depth 2 to row 0 that takes two steps.
    for (int level = depth; level > row; --level)
        master = master->GetParentColumn();
    masterCol = master;
    TDBGridColumns* columns = GetColumns();
    int first = -1;
    int last = -1;
    // Starts after the master and stops at the first column not under it, so the members must stay
    // together right behind their parent. The column passed in is itself shown and under the
    // master, so first and last get set.
    for (int i = master->GetIndex() + 1; i < columns->Count() && columns->GetColumn(i)->IsUnder(master); ++i) {
        if (columns->GetColumn(i)->Showing()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    rect.Left = CellBounds(DataToRawColumn(first), row).Left;
    rect.Right = CellBounds(DataToRawColumn(last), row).Right;
    return rect;
}

// The button takes the right end of the title over its full height. An expanded column keeps it
// even if it no longer counts as expandable, otherwise it could not be collapsed. A title no wider
// than the button gets none.
TRect TCustomDBGrid::TitleButtonRect(TColumn* masterCol, const TRect& titleRect) const
{
    if (masterCol == nullptr || (!masterCol->GetExpandable() && !masterCol->GetExpanded()) ||
        titleRect.Width() <= DBGridTitleButtonWidth)
        return TRect();
    return TRect(titleRect.Right - DBGridTitleButtonWidth, titleRect.Top, titleRect.Right, titleRect.Bottom);
}

// Returns the column whose title lies at the point, which for a spanning title is the parent and
// not the column below the mouse. On the early returns titleRect is not written, so the caller has
// to initialise it.
TColumn* TCustomDBGrid::TitleAt(int x, int y, TRect* titleRect) const
{
    const TGridCoord raw = TCustomGrid::MouseCoord(x, y);
    if (raw.X < GetFixedCols() || raw.Y < 0 || raw.Y >= GetFixedRows() || !FOptions.Contains(dgTitles))
        return nullptr;
    const int index = RawToDataColumn(raw.X);
    if (index < 0)
        return nullptr;
    TColumn* master = nullptr;
    const TRect title = CalcTitleRect(GetColumns()->GetColumn(index), raw.Y, master);
    if (titleRect != nullptr)
        *titleRect = title;
    return master;
}

// The right and bottom edges are outside the button, and an empty rectangle contains no point, so
// a title without a button gives null.
TColumn* TCustomDBGrid::TitleButtonAt(int x, int y) const
{
    TRect title;
    TColumn* master = TitleAt(x, y, &title);
    const TRect button = TitleButtonRect(master, title);
    return x >= button.Left && x < button.Right && y >= button.Top && y < button.Bottom ? master : nullptr;
}

// Inserts or removes the member columns and keeps the selection on a column that is still there.
// An expandable column is required only for expanding; collapsing is possible in any case.
void TCustomDBGrid::ExpandColumn(TColumn* column, bool expand)
{
    if (expand == column->FExpanded || (expand && !column->GetExpandable()))
        return;
    // Done before the columns change, because the pending text belongs to the column selected now,
    // and that one may be removed below.
    CommitEditor();
    HideEditor();
    TDBGridColumns* columns = GetColumns();
    // Held as a pointer because inserting or removing members shifts the indices of the columns
    // that follow.
    TColumn* selected = columns->Count() > 0 ? columns->GetColumn(GetSelectedIndex()) : nullptr;
    column->FExpanded = expand;
    if (expand) {
        columns->InsertMemberColumns(column);
        // Without a visible member the column stays as it is (it would leave nothing to show).
        const int next = column->GetIndex() + 1;
        if (next >= columns->Count() || !columns->GetColumn(next)->IsUnder(column)) {
            column->FExpanded = false;
            return;
        }
        // The expanded column gives its place to its members, so a selection on it passes to the
        // first of them.
        if (selected == column)
            selected = columns->GetColumn(next);
    } else {
        // Moved to the parent before the members are removed; afterwards the pointer to a member
        // could no longer be used.
        if (selected != nullptr && selected != column && selected->IsUnder(column))
            selected = column;
        columns->RemoveMemberColumns(column);
    }
    ColumnsChanged();
    if (selected != nullptr)
        PlaceCurrent(DataToRawColumn(selected->GetIndex()), GetRow());
    Invalidate();
}

// Turns a point into data coordinates: -1 stands for the indicator column or the titles, -2 for no
// cell at all. With the indicator, one title row and nothing hidden, raw cell (2, 3) becomes
// column 1, record 2; if the window holds fewer than 3 records, the row is -2.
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

// Does the move itself, through the dataset for the row and SetSelectedIndex for the column. It
// returns false so that the base does not also move its current cell, which SyncRows and
// PlaceCurrent have already set.
bool TCustomDBGrid::SelectCell(int ACol, int ARow)
{
    TGridDataLink* link = GetDataLink();
    if (link->GetActive() && ARow >= GetFixedRows()) {
        const int record = ARow - GetFixedRows();
        // The distance is relative to the active record of the window: choosing record 4 while
        // record 1 is active moves the dataset by 3.
        const int distance = record - link->GetActiveRecord();
        if (distance != 0 && record < link->GetRecordCount()) {
            // The pending text belongs to the record being left, so it is committed before the
            // dataset moves.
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
    // Only columns built from the dataset's fields are rebuilt; a set of columns defined otherwise
    // is kept when the dataset opens or closes.
    if (columns->GetState() == csDefault)
        columns->RebuildColumns();
    UpdateLayout();
    // A newly opened dataset shows from its first shown column.
    PlaceCurrent(GetFixedCols(), GetRow());
    // The base's method is called because GetFixedCols is a raw column number; the grid's own
    // SetLeftCol would take it for a data column.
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
    // While this flag is set the notification is dropped entirely, so a field written at that time
    // does not make the editor reload its text.
    if (FUpdatingData)
        return;
    if (field == nullptr || field == GetSelectedField())
        UpdateEditor();
    Invalidate();
}

void TCustomDBGrid::EditingChanged()
{
    SyncRows();
    // With the permanent editor, it is opened as soon as the dataset is in an editing state; in
    // the other direction nothing is hidden here.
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

// The common path after a change of options, fonts or columns. The layout comes first, since the
// editor takes its place from the cell sizes.
void TCustomDBGrid::ColumnsChanged()
{
    UpdateLayout();
    UpdateEditor();
    Invalidate();
}

// The distance is not needed: SyncRows reads the active record again from the link. An editor
// opened on request is closed when the record changes, a permanent one is refreshed for the new
// record.
void TCustomDBGrid::Scroll(int)
{
    SyncRows();
    if (FEditorMode && !FOptions.Contains(dgAlwaysShowEditor))
        HideEditor();
    else
        UpdateEditor();
    Invalidate();
}

// --- keys -----------------------------------------------------------------------------------

bool TCustomDBGrid::EditorKeyDown(Word key, TShiftState shift)
{
    // A copy, because KeyDown sets its argument to 0 when it has handled the key. The result tells
    // the editor whether to leave the key alone.
    Word grid = key;
    if (key == VK_DOWN && shift.Contains(ssAlt)) {
        // Alt+Down / Alt+Up step through the column's pick list.
        TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
        TStrings* list = column->GetPickList();
        // The key counts as handled even when there is nothing to step through or the cell can't
        // be modified, so the editor does not act on it either.
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FInplaceEdit->GetText());
        // Wraps at the end: in a list of 3, index 2 goes back to 0. A text that is not in the list
        // has index -1 and so leads to the first entry.
        FInplaceEdit->SetText(list->Get(index + 1 < list->GetCount() ? index + 1 : 0));
        FInplaceEdit->SelectAll();
        // The text was set by code and not typed, so the grid is told of the change explicitly.
        EditorTextChanged(FInplaceEdit->GetText());
        return true;
    }
    if (key == VK_UP && shift.Contains(ssAlt)) {
        TColumn* column = GetColumns()->GetColumn(GetSelectedIndex());
        TStrings* list = column->GetPickList();
        if (list->GetCount() == 0 || !CanEditModify())
            return true;
        const int index = list->IndexOf(FInplaceEdit->GetText());
        // Wraps the other way: the first entry, and a text not in the list, both lead to the last
        // entry.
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
    // A handler called by the base may have used up the key.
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
    // With Ctrl the key moves the dataset even while the editor is open. Without Ctrl an open
    // editor keeps it for its caret, so the method returns with the key unchanged. End works the
    // same way.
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
        // Without dgTabs the key is left alone, and WMGetDlgCode does not ask for it, so Tab can
        // move on to the next control.
        if (!FOptions.Contains(dgTabs))
            return;
        MoveColRow(col + (shift.Contains(ssShift) ? -1 : 1), GetRow(), true, true);
        break;
    case VK_RETURN:
    case VK_F2:
        // The same keys open and close the editor. The text is committed before hiding; Escape is
        // the way to leave without it.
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
        // An open editor keeps Insert for itself. Otherwise the grid, the link and the dataset
        // must all allow the change before a record is inserted.
        if (FEditorMode || !FOptions.Contains(dgEditing) || FReadOnly || link->GetReadOnly() ||
            !dataSet->GetCanModify())
            return;
        dataSet->Insert();
        break;
    case VK_DELETE:
        // Only Ctrl+Delete deletes a record, and only with the editor closed; a plain Delete
        // passes through unhandled.
        if (!ctrl || FEditorMode)
            return;
        DeleteRecord();
        break;
    default: return;
    }
    // Reached only by the cases that end in break. The cases that return leave the key set, which
    // EditorKeyDown reads as not handled.
    key = 0;
}

void TCustomDBGrid::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0 || FEditorMode)
        return;
    // Backspace (8) and characters from the space (32) upwards count as typing. Other control
    // characters, such as Enter (13) or Escape (27), do not open the editor.
    if (key == 8 || key >= 32) {
        // The first character typed opens the editor and replaces the cell's text.
        if (!CanEditShow()) {
            key = 0;
            return;
        }
        // The character is kept aside and the key cleared, then it is sent to the editor as if
        // typed there. ShowEditor may not succeed, so the mode and the pointer are checked before
        // sending.
        const WideChar ch = key;
        key = 0;
        ShowEditor();
        if (FEditorMode && FInplaceEdit != nullptr)
            FInplaceEdit->Perform(WM_CHAR, ch, 0);
    }
}

// Tells Windows which keys the grid wants for itself inside a dialog; without this the arrows
// would move the focus between controls.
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
        // Only an insert nobody has filled in is dropped: the dataset must be unmodified and the
        // link must have no pending editor text.
        if (dataSet->GetState() == dsInsert && !dataSet->GetModified() && !GetDataLink()->GetModified())
            dataSet->Cancel();
    }
    TCustomGrid::CMExit(message);
}

// --- mouse ----------------------------------------------------------------------------------

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Taken before the base handles the press, because the base may move the dataset or scroll,
    // after which the same point could lie over another cell.
    const TGridCoord cell = MouseCoord(x, y);
    TGridDataLink* link = GetDataLink();
    // Cleared first, so that a press which ends in sizing or on an expand button leaves nothing
    // for MouseUp to report as a click.
    FPressedCell = {-2, -2};
    FPressedTitle = nullptr;
    // The base takes the focus, starts sizing on a title's border, moves to a data cell (SelectCell) and,
    // on the release over the cell that was selected already, opens the editor.
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || GetGridState() != gsNormal)
        return;
    // The expand button of a title expands or collapses its column; it is no title click.
    if (TColumn* expandable = TitleButtonAt(x, y)) {
        ExpandColumn(expandable, !expandable->GetExpanded());
        return;
    }
    FPressedCell = cell;
    if (cell.Y == -1)
        FPressedTitle = TitleAt(x, y);
    // The indicator of a row goes to its record.
    if (cell.X == -1 && cell.Y >= 0 && link->GetActive() && cell.Y != link->GetActiveRecord()) {
        // The distance is worked out from the link's active record at this moment, after the base
        // has done its part of the press.
        CommitEditor();
        link->GetDataSet()->MoveBy(cell.Y - link->GetActiveRecord());
    }
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Read before the base is called, since the base ends the sizing there and the state would be
    // lost.
    const bool sizing = GetGridState() != gsNormal;
    TCustomGrid::MouseUp(button, shift, x, y);
    // Copied and cleared before any event handler runs, so a handler that leads to another mouse
    // event does not find the old press.
    const TGridCoord pressed = FPressedCell;
    TColumn* pressedTitle = FPressedTitle;
    FPressedCell = {-2, -2};
    FPressedTitle = nullptr;
    // A negative column is the indicator or no cell at all; neither gives a click event.
    if (sizing || button != mbLeft || pressed.X < 0)
        return;
    if (pressed.Y == -1) {
        // A title spanning member columns is one title wherever it is pressed and released.
        if (pressedTitle != nullptr && TitleAt(x, y) == pressedTitle && OnTitleClick)
            OnTitleClick(pressedTitle);
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    // The release must be in the same column and not on a title, but the row is not compared: a
    // press on record 2 released over record 4 of that column is still a cell click.
    if (cell.X != pressed.X || cell.Y == -1)
        return;
    TColumn* column = GetColumns()->GetColumn(pressed.X);
    if (pressed.Y >= 0) {
        if (OnCellClick)
            OnCellClick(column);
    }
}

// A handler in the base goes first. After that the wheel counts as handled even without an open
// dataset.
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
    // In a cell from 0 to 100 with a text 30 pixels wide, left alignment starts at 2, right at 100
    // - 30 - 3 = 67 and centred at 50 - 15 = 35. TextRect clips a text that is too wide.
    int left = rect.Left + 2;
    if (alignment == taRightJustify)
        left = rect.Right - canvas->TextWidth(text) - 3;
    else if (alignment == taCenter)
        left = rect.Left + rect.Width() / 2 - canvas->TextWidth(text) / 2;
    canvas->TextRect(rect, left, rect.Top + 2, text);
}

}  // namespace

// Uses the brush and font as they are on the canvas; DrawColumnCell has set them before. Without a
// column or a field the cell is filled and stays blank.
void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TField* field = column != nullptr ? column->GetField() : nullptr;
    GetCanvas()->FillRect(rect);
    WriteCellText(GetCanvas(), rect, field != nullptr ? field->GetDisplayText() : AnsiString(),
                  column != nullptr ? column->GetAlignment() : taLeftJustify);
}

// Draws the caption only. DrawTitle has already filled the background, set the title's font and
// cut the button off the rectangle.
void TCustomDBGrid::DrawTitleCell(int column, const TRect& rect)
{
    TColumnTitle* title = GetColumns()->GetColumn(column)->GetTitle();
    WriteCellText(GetCanvas(), rect, title->GetCaption(), title->GetAlignment());
}

// Titles may span several cells, so DrawTitle draws the lines around the whole title; lines around
// single cells would cut through it.
bool TCustomDBGrid::CellDrawsOwnFrame(int, int ARow) const
{
    return ARow < GetFixedRows();
}

// Called for each title cell, but paints the whole title the cell belongs to. A title over three
// columns can thus be painted more than once with the same result, and it comes out complete
// whichever of its cells is repainted.
void TCustomDBGrid::DrawTitle(int ACol, int ARow, const TRect& cell)
{
    TCanvas* canvas = GetCanvas();
    const int titleRows = GetFixedRows();
    TRect title = cell;
    TColumn* master = nullptr;
    if (ACol < GetFixedCols()) {
        // The indicator's title is one cell down all title rows.
        title.Top = CellBounds(ACol, 0).Top;
        title.Bottom = CellBounds(ACol, titleRows - 1).Bottom;
    } else {
        const int column = RawToDataColumn(ACol);
        if (column >= 0)
            title = CalcTitleRect(GetColumns()->GetColumn(column), ARow, master);
        // No title here, as in the spare column of a grid without columns: the cell gets the plain
        // fixed colour and its lines.
        if (master == nullptr) {
            canvas->GetBrush()->SetColor(GetFixedColor());
            canvas->FillRect(cell);
            DrawCellLines(cell, true);
            return;
        }
    }
    const HDC dc = canvas->GetHandle();
    // The clipping set below must not reach the cells painted afterwards, so the device context is
    // restored on both ways out, normal and exception.
    const int saved = SaveDC(dc);
    try {
        // A title that reaches left of the scrolled columns stays off the fixed columns.
        if (ACol >= GetFixedCols() && GetFixedCols() > 0)
            IntersectClipRect(dc, CellBounds(GetFixedCols() - 1, 0).Right + FCols.GetLineWidth(), 0,
                              GetClientWidth(), GetClientHeight());
        // Only the indicator column still has no master at this point. Row -1 makes
        // DrawIndicatorCell fill the background without a record mark.
        if (master == nullptr) {
            DrawIndicatorCell(-1, title);
        } else {
            TColumnTitle* columnTitle = master->GetTitle();
            canvas->GetBrush()->SetColor(columnTitle->GetColor());
            canvas->SetFont(columnTitle->GetFont());
            canvas->FillRect(title);
            TRect caption = title;
            const TRect button = TitleButtonRect(master, title);
            if (!IsRectEmpty(button)) {
                caption.Right = button.Left;
                // The arrow alone, its frame clipped away: right to expand, left to collapse (the other
                // way round on a right-to-left canvas).
                const int inner = SaveDC(dc);
                IntersectClipRect(dc, button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 1);
                const bool rightToLeft = canvas->GetCanvasOrientation() == coRightToLeft;
                // Left to right, an expanded title gives true != false and points left. Right to
                // left, it gives true != true and points right.
                const bool pointsLeft = master->GetExpanded() != rightToLeft;
                TRect arrow = button;
                DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_FLAT | (pointsLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT));
                RestoreDC(dc, inner);
            }
            DrawTitleCell(master->GetIndex(), caption);
        }
        if (GetDefaultDrawing() && FOptions.Contains(dgColLines) && FOptions.Contains(dgRowLines)) {
            TRect edge = title;
            // Without an adjusting flag DrawEdge leaves the rectangle as it is, so both calls draw
            // along the same outer edge.
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_TOPLEFT);
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
        }
        DrawCellLines(title, true);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TCustomDBGrid::DrawIndicatorCell(int row, const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetFixedColor());
    canvas->FillRect(rect);
    // While the grid paints, the link's active record walks the rows; the cursor's row is the one saved.
    const int current = FPaintRecord >= 0 ? FPaintRecord : GetDataLink()->GetActiveRecord();
    // Past this line the row is a real record, which DrawCell passes on only while the link is
    // active, so there is a dataset to ask for its state below.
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
        // LineTo leaves out its end point, so the target is one pixel further: the stem covers cy
        // - 4 to cy + 4.
        canvas->LineTo(cx, cy + 5);
        canvas->MoveTo(cx - 2, cy - 4);
        canvas->LineTo(cx + 3, cy - 4);
        canvas->MoveTo(cx - 2, cy + 4);
        canvas->LineTo(cx + 3, cy + 4);
        break;
    // Four crossing strokes form a star for a record being inserted.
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
        // A triangle pointing right. Around the centre (5, 10) its corners are (3, 6), (7, 10) and
        // (3, 14).
        const TPoint points[] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        canvas->Polygon(points, 3);
        break;
    }
    }
}

// Later settings override earlier ones: first the column's font and colour, then the highlight,
// then the grey text of a disabled grid. The event comes after the default drawing, so a handler
// paints over it.
void TCustomDBGrid::DrawColumnCell(const TRect& rect, int column, TGridDrawState state)
{
    TCanvas* canvas = GetCanvas();
    TColumn* item = GetColumns()->GetColumn(column);
    canvas->SetFont(item->GetFont());
    canvas->GetBrush()->SetColor(item->GetColor());
    // The focus may be in the in-place editor, which is a window of its own; the selection stays
    // highlighted then as well.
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
        DrawTitle(ACol, ARow, rect);
        return;
    }
    TGridDataLink* link = GetDataLink();
    const int record = ARow - GetFixedRows();
    // Leaves out the spare data row that SyncRows keeps when there are no records.
    if (!link->GetActive() || record >= link->GetRecordCount())
        return;
    // The field texts read while the cell is drawn then come from this record. Paint puts the old
    // active record back afterwards.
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
    // Tells DrawIndicatorCell which row is really current, since the link's active record changes
    // with each row drawn. Outside painting the value is -1 and the link itself is asked.
    FPaintRecord = saved;
    try {
        TCustomGrid::Paint();
    } catch (...) {
        // An exception while drawing must not leave the link on the row painted last, or later
        // reads and edits would take that row for the current record.
        FPaintRecord = -1;
        link->SetActiveRecord(saved);
        throw;
    }
    FPaintRecord = -1;
    link->SetActiveRecord(saved);
}
