// The string grid's answers about a cell's look and behaviour (grid state first, then the cell's record,
// then the event), the accessors that set and read cell attributes directly, and the published look
// settings that only store and repaint.
#include "grid/core/Rudiviz.h"

#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"

// ---- attribute questions ----

void TVedIvuzedOvuv::GetCellHint(int col, int row, AnsiString& hint)
{
    // This event takes the row before the column, while OnGetEditorType, OnGetWordWrap,
    // OnHasComboBox and the check text events take the column first. Both are integers, so a
    // swapped pair would compile unnoticed.
    if (OnGridHint)
        OnGridHint(this, row, col, hint);
}

// Three layers write to the same brush and font, each over the one before: the active header
// highlight, the cell's record, then the event. Changing their order changes which one wins.
void TVedIvuzedOvuv::GetCellColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font)
{
    if (FActiveCellShow) {
        // The header cells of the current row and column are highlighted.
        const int displayCol = DisplColIndex(col);
        // GetRow and GetCol are compared with the shown column, not the real one. With the current
        // cell at shown column 3, row 5, the highlighted cells are (0, 5) and (3, 0), each only if
        // the grid has a fixed column or row there.
        if ((row == GetRow() && displayCol == 0 && GetFixedCols() > 0) ||
            (displayCol == GetCol() && row == 0 && GetFixedRows() > 0)) {
            font->Assign(FActiveCellFont);
            brush->SetColor(FActiveCellColor);
        }
    }
    if (const TCellProperties* record = FRecords.Find(col, row)) {
        // A record without a colour of its own leaves the brush as the highlight or the caller set
        // it.
        if (record->BrushColor != clNone)
            brush->SetColor(record->BrushColor);
        record->ApplyFont(font);
    }
    if (OnGetCellColor)
        OnGetCellColor(this, row, col, state, brush, font);
}

void TVedIvuzedOvuv::GetCellPrintColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font)
{
    if (OnGetCellPrintColor)
        OnGetCellPrintColor(this, row, col, state, brush, font);
}

void TVedIvuzedOvuv::GetCellBorder(int col, int row, TPen* pen, TCellBorders& borders)
{
    // Column 0 never gets the grouping lines. The border set is replaced, not added to, so
    // whatever the caller passed in is lost on a node row.
    if (FGrouping->HeaderUnderline && col > 0 && IsNode(row)) {
        borders = TCellBorders{cbBottom};
        pen->SetColor(FGrouping->HeaderLineColor);
        pen->SetWidth(FGrouping->HeaderLineWidth);
    }
    // Tested after the node case, so a row that is both ends with the top line and the summary pen
    // only.
    if (FGrouping->SummaryLine && col > 0 && IsSummary(row)) {
        borders = TCellBorders{cbTop};
        pen->SetColor(FGrouping->SummaryLineColor);
        pen->SetWidth(FGrouping->SummaryLineWidth);
    }
    if (OnGetCellBorder)
        OnGetCellBorder(this, row, col, pen, borders);
}

void TVedIvuzedOvuv::GetCellPrintBorder(int col, int row, TPen* pen, TCellBorders& borders)
{
    if (OnGetCellPrintBorder)
        OnGetCellPrintBorder(this, row, col, pen, borders);
}

void TVedIvuzedOvuv::GetCellAlign(int col, int row, TAlignment& hAlign, TVAlignment& vAlign)
{
    // The record's own alignment is painting's business, not this question's.
    if (col == 0 && FMouseActions->GetHotmailRowSelect())
        hAlign = taCenter;
    // Runs last, so a handler can still override the centring of column 0.
    if (OnGetAlignment)
        OnGetAlignment(this, row, col, hAlign, vAlign);
}

void TVedIvuzedOvuv::GetColFormat(int col, TSortStyle& style, AnsiString& prefix, AnsiString& suffix)
{
    if (OnGetFormat)
        OnGetFormat(this, col, style, prefix, suffix);
}

void TVedIvuzedOvuv::GetCellEditor(int col, int row, TEditorType& editor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, col, row, editor);
}

void TVedIvuzedOvuv::GetCellFixed(int col, int row, bool& isFixed)
{
    // A cell the caller already counts as fixed stays fixed, and the event is not asked.
    if (isFixed)
        return;
    // The first two cases cover a grid shrunk to nothing but its fixed part: with FSavedFixedRows
    // 1 and a single row left, row 0 still counts as fixed even if GetFixedRows() reports 0. The
    // last two are the ordinary fixed area.
    isFixed = (FFixedRowAlways && row <= FSavedFixedRows && GetRowCount() == FSavedFixedRows) ||
              (FFixedColAlways && col < FSavedFixedCols && GetColCount() == FSavedFixedCols) ||
              col < GetFixedCols() || row < GetFixedRows();
    // The event can only add fixed cells; it is never called for one that the tests above have
    // found fixed.
    if (!isFixed && OnIsFixedCell)
        OnIsFixedCell(this, row, col, isFixed);
}

void TVedIvuzedOvuv::GetCellReadOnly(int col, int row, bool& canEdit)
{
    // A merged block answers as one cell: the record, and the coordinates the event sees, are
    // those of its base cell.
    const TPoint base = BaseCell(col, row);
    // The record can only turn a true answer into false. A false passed in skips this block and
    // goes to the event as it is.
    if (const TCellProperties* record = FRecords.Find(base.X, base.Y); record && canEdit) {
        canEdit = !record->ReadOnly;
        // With goEditing off, a cell that has a record is editable only while editing is suspended
        // or the range-select-and-edit mouse action is on.
        if (!GetOptions().Contains(goEditing) && !FEditingSuspended && !FMouseActions->RangeSelectAndEdit)
            canEdit = false;
    }
    // The handler has the last word and may allow what the record refused.
    if (OnCanEditCell)
        OnCanEditCell(this, base.Y, base.X, canEdit);
}

void TVedIvuzedOvuv::GetCellPassword(int col, int row, bool& isPassword)
{
    if (OnIsPasswordCell)
        OnIsPasswordCell(this, row, col, isPassword);
}

void TVedIvuzedOvuv::GetCellWordWrap(int col, int row, bool& wordWrap)
{
    if (OnGetWordWrap)
        OnGetWordWrap(this, col, row, wordWrap);
}

bool TVedIvuzedOvuv::HasCombo(int col, int row)
{
    // Without a handler no cell has a combo.
    bool hasCombo = false;
    if (OnHasComboBox)
        OnHasComboBox(this, col, row, hasCombo);
    return hasCombo;
}

AnsiString TVedIvuzedOvuv::GetCheckTrue(int col, int row)
{
    // The grid-wide text is the starting value, so a handler that leaves it alone gives the cell
    // the common text.
    AnsiString value = FCheckTrueText;
    if (OnGetCheckTrue)
        OnGetCheckTrue(this, col, row, value);
    return value;
}

AnsiString TVedIvuzedOvuv::GetCheckFalse(int col, int row)
{
    AnsiString value = FCheckFalseText;
    if (OnGetCheckFalse)
        OnGetCheckFalse(this, col, row, value);
    return value;
}

bool TVedIvuzedOvuv::GetFilter(int) { return false; }

// ---- cell attribute accessors ----

void TVedIvuzedOvuv::RepaintDisplayCell(int col, int row) { RepaintCell(DisplColIndex(col), row); }

void TVedIvuzedOvuv::SetColors(int col, int row, TColor value)
{
    // The record repaints at the column it was made for, without converting it. The second repaint
    // below converts to the shown column: with real column 2 hidden, real column 4 stands at shown
    // column 3.
    if (TCellProperties* record = GetCellProperties(col, row))
        record->SetBrushColor(value);
    RepaintDisplayCell(col, row);
}

TColor TVedIvuzedOvuv::GetColors(int col, int row) const
{
    // Looks the record up without making one; a cell without a record answers clNone, the value a
    // new record starts with.
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->BrushColor : clNone;
}

void TVedIvuzedOvuv::SetColorsTo(int col, int row, TColor value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->SetBrushColorTo(value);
    RepaintDisplayCell(col, row);
}

TColor TVedIvuzedOvuv::GetColorsTo(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->BrushColorTo : clNone;
}

void TVedIvuzedOvuv::SetFontColors(int col, int row, TColor value)
{
    // FontColor is a plain field with no repaint of its own, so the repaint below is what makes
    // the change visible.
    if (TCellProperties* record = GetCellProperties(col, row))
        record->FontColor = value;
    RepaintDisplayCell(col, row);
}

TColor TVedIvuzedOvuv::GetFontColors(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->FontColor : clNone;
}

void TVedIvuzedOvuv::SetFontStyles(int col, int row, TFontStyles value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->FontStyle = value;
    RepaintDisplayCell(col, row);
}

TFontStyles TVedIvuzedOvuv::GetFontStyles(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->FontStyle : TFontStyles{};
}

void TVedIvuzedOvuv::SetFontNames(int col, int row, const AnsiString& value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->FontName = value;
    RepaintDisplayCell(col, row);
}

AnsiString TVedIvuzedOvuv::GetFontNames(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->FontName : AnsiString();
}

void TVedIvuzedOvuv::SetFontSizes(int col, int row, int value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->FontSize = value;
    RepaintDisplayCell(col, row);
}

int TVedIvuzedOvuv::GetFontSizes(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->FontSize : 0;
}

void TVedIvuzedOvuv::SetAlignments(int col, int row, TAlignment value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->SetAlignment(value);
    RepaintDisplayCell(col, row);
}

TAlignment TVedIvuzedOvuv::GetAlignments(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->Alignment : taLeftJustify;
}

void TVedIvuzedOvuv::SetReadOnly(int col, int row, bool value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->ReadOnly = value;
}

// The two readers below answer for a cell without a record what a new record would hold, and make none:
// a reader that made records would fill the store with them, one per cell ever asked about.
bool TVedIvuzedOvuv::GetReadOnly(int col, int row)
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record && record->ReadOnly;
}

void TVedIvuzedOvuv::SetWordWraps(int col, int row, bool value)
{
    if (TCellProperties* record = GetCellProperties(col, row))
        record->SetWordWrap(value);
}

bool TVedIvuzedOvuv::GetWordWraps(int col, int row)
{
    if (const TCellProperties* record = FRecords.Find(col, row))
        return record->WordWrap;
    // GetDefaultProps fills a whole set of attributes; the font, brush, colour and alignments are
    // throwaway targets, and only word wrap is used. It starts from the grid's setting, as a new
    // record does.
    TFont font;
    TBrush brush;
    TColor colorTo = clNone;
    TAlignment align = taLeftJustify;
    TVAlignment valign = vtaTop;
    bool wordWrap = GetWordWrap();
    GetDefaultProps(col, row, &font, &brush, colorTo, align, valign, wordWrap);
    return wordWrap;
}

// Shared loop of the three row colour setters. The setter passed in is a plain function pointer,
// so the lambdas given to it must capture nothing.
void TVedIvuzedOvuv::SetRowAttribute(int row, TColor value, void (*apply)(TCellProperties*, TColor))
{
    // Real columns: the hidden ones and those after them included.
    for (int col = GetFixedCols(); col < GetAllColCount(); ++col) {
        // clNone goes to ClearPropCell, so the setter passed in never sees it.
        if (value == clNone)
            ClearPropCell(col, row);
        else
            if (TCellProperties* record = GetCellProperties(col, row))
                apply(record, value);
    }
    // Needed even though the brush setters repaint each cell: the font colour is written straight
    // to the field.
    RepaintRow(row);
}

void TVedIvuzedOvuv::SetRowColor(int row, TColor value)
{
    SetRowAttribute(row, value, [](TCellProperties* record, TColor color) { record->SetBrushColor(color); });
}

void TVedIvuzedOvuv::SetRowColorTo(int row, TColor value)
{
    SetRowAttribute(row, value, [](TCellProperties* record, TColor color) { record->SetBrushColorTo(color); });
}

void TVedIvuzedOvuv::SetRowFontColor(int row, TColor value)
{
    SetRowAttribute(row, value, [](TCellProperties* record, TColor color) { record->FontColor = color; });
}

void TVedIvuzedOvuv::RepaintRow(int row) { InvalidateRow(row); }

void TVedIvuzedOvuv::SetCellControls(int col, int row, TControl* control)
{
    // Taking a control away makes no record.
    TCellProperties* record = control ? GetCellProperties(col, row) : FRecords.Find(col, row);
    // Reached when a control is taken from a cell that has no record, so there is nothing to undo.
    if (!record)
        return;
    // The list keeps the cell by real row, which hiding and showing rows leave as it is.
    const int realRow = RealRowIndex(row);
    if (control) {
        // The old entry goes before the new one is added, so replacing a control does not leave
        // two entries for the cell.
        const int index = FCellControlList->ControlIndex(col, realRow);
        if (index >= 0)
            FCellControlList->RemoveControl(index);
        // Counts cells with a control, not calls: putting a second control in the same cell leaves
        // the count as it was. The test must come before record->Control is overwritten.
        if (!record->Control)
            ++FCellControlCount;
        FCellControlList->AddControl(col, realRow, control);
        record->Control = control;
        // The cell rectangle is in the grid's coordinates, so the grid has to be the parent before
        // the bounds are set.
        control->SetParent(this);
        const TRect rect = CellRect(DisplColIndex(col), row);
        // One pixel is left free at the right and bottom: a cell from 100 to 164 gives a control
        // 63 wide.
        control->SetBounds(rect.Left, rect.Top, rect.Right - rect.Left - 1, rect.Bottom - rect.Top - 1);
    } else if (record->Control) {
        const int index = FCellControlList->ControlIndex(col, realRow);
        if (index >= 0)
            FCellControlList->RemoveControl(index);
        // Held at 0 so the count cannot turn negative.
        FCellControlCount = std::max(0, FCellControlCount - 1);
        record->Control = nullptr;
    }
}

TControl* TVedIvuzedOvuv::GetCellControls(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->Control : nullptr;
}

// Finds where a row index stands in the sort list. With the list 2, 0, 1, index 2 gives 0 and
// index 0 gives 1; an index not in it, such as 5, gives the count, 3. An empty list means
// unsorted, and the index comes back unchanged.
int TVedIvuzedOvuv::UnSortedRowIndex(int index) const
{
    if (FSortXRef->Count() == 0)
        return index;
    const int position = FSortXRef->IndexOf(index);
    return position >= 0 ? position : FSortXRef->Count();
}

int TVedIvuzedOvuv::SortedRowIndex(int row) const
{
    // The opposite direction: the list entry at the row, so row 0 of 2, 0, 1 gives 2. Rows outside
    // the list pass unchanged, and the result still goes through RemapRowInv.
    const int unsorted = row >= 0 && row < FSortXRef->Count() ? FSortXRef->Items(row) : row;
    return RemapRowInv(unsorted);
}

int TVedIvuzedOvuv::UnSortedRow(int index) const
{
    // Unlike UnSortedRowIndex, an index beyond the count is returned as it is: with three entries,
    // 4 gives 4 here but 3 there.
    if (FSortXRef->Count() == 0 || FSortXRef->Count() < index)
        return index;
    const int position = FSortXRef->IndexOf(index);
    return position >= 0 ? position : FSortXRef->Count();
}

AnsiString TVedIvuzedOvuv::GetUnSortedCell(int col, int index) { return GetCellEx(col, UnSortedRow(index)); }

void TVedIvuzedOvuv::SetUnSortedCell(int col, int index, const AnsiString& text)
{
    // Uses the same mapping as GetUnSortedCell, so a text written at an index is read back from
    // the same row.
    SetCellEx(col, UnSortedRow(index), text);
}

void TVedIvuzedOvuv::SetColumnOrder()
{
    // Resets the list to 0, 1, 2 and so on, making the present arrangement the one that
    // ResetColumnOrder returns to.
    FColumnOrder->Clear();
    for (int col = 0; col < GetColCount(); ++col)
        FColumnOrder->Add(col);
}

void TVedIvuzedOvuv::ColumnMoved(int FromIndex, int ToIndex)
{
    // The list is filled on the first move, before the move is recorded; an empty list would have
    // nothing to move.
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    if (FromIndex < FColumnOrder->Count() && ToIndex < FColumnOrder->Count())
        FColumnOrder->Move(FromIndex, ToIndex);
    // The cells and the hidden columns' marks stand at real columns: the shown column goes to the real
    // place of the shown column it lands on, and a hidden column keeps its place among the others.
    const int realFrom = RemapCol(FromIndex), realTo = RemapCol(ToIndex);
    // The list above works in shown columns, the calls from here on in real ones. With real column
    // 2 hidden, a move from shown 3 to shown 1 is real 4 to real 1.
    MoveHiddenColumnData(realFrom, realTo);
    TBaseGrid::ColumnMoved(realFrom, realTo);
    ColumnMovedFollow(realFrom, realTo);
}

void TVedIvuzedOvuv::ResetColumnOrder()
{
    // An order read back from settings may name a column twice or one outside the grid: a target that
    // cannot be reached is skipped, and the passes stop once one leaves the order as it was (an
    // insertion sort needs no more passes than there are columns).
    for (int pass = 0; pass <= GetColCount(); ++pass) {
        // A pass over 2, 0, 1 moves column 1 to 0, giving 0, 2, 1, then column 2 to 1, giving 0,
        // 1, 2. The next pass changes nothing and ends the loop.
        const AnsiString before = FColumnOrder->GetStrValue();
        for (int col = 0; col < GetColCount(); ++col) {
            const int target = FColumnOrder->GetInteger(col);
            // Only moves to the left are made. With a column named twice, 0, 0, 1 becomes 0, 1, 0
            // and then 0, 0, 1 again, so only the limit on passes ends that case.
            if (target >= 0 && target < col)
                MoveColumn(col, target);
        }
        if (FColumnOrder->GetStrValue() == before)
            return;
    }
}

// Wide text is kept in the ordinary cell string in encoded form, so code reading the cell directly
// gets the encoded text.
WideString TVedIvuzedOvuv::GetWideCells(int col, int row) { return DecodeWideStr(GetCellEx(col, row)); }

void TVedIvuzedOvuv::SetWideCells(int col, int row, const WideString& value)
{
    SetGridCell(col, row, EncodeWideStr(value));
}

// ---- look ----

void TVedIvuzedOvuv::SetLookGradFrom(TColor value)
{
    // A system colour is resolved to its RGB value now, so a later change of the system colours
    // does not reach the stored gradient.
    FLookGradFrom = ColorToRGB(value);
    Invalidate();
}

void TVedIvuzedOvuv::SetLookGradTo(TColor value)
{
    FLookGradTo = ColorToRGB(value);
    Invalidate();
}

void TVedIvuzedOvuv::SetFixedFont(TFont* value)
{
    // Copies into the grid's own font object; the caller keeps the one passed in.
    FFixedFont->Assign(value);
    Invalidate();
}

void TVedIvuzedOvuv::FixedFontChanged(TObject*) { Invalidate(); }

void TVedIvuzedOvuv::SetActiveCellFont(TFont* value)
{
    FActiveCellFont->Assign(value);
    Invalidate();
}

void TVedIvuzedOvuv::SetActiveCellShow(bool value)
{
    // Setting the value it already has costs no repaint; the other setters with this test work the
    // same way.
    if (value == FActiveCellShow)
        return;
    FActiveCellShow = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetActiveCellColor(TColor value)
{
    if (value == FActiveCellColor)
        return;
    FActiveCellColor = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetActiveCellColorTo(TColor value)
{
    if (value == FActiveCellColorTo)
        return;
    FActiveCellColorTo = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetLook(TGridLook value)
{
    if (value == FLook)
        return;
    FLook = value;
    Invalidate();
    // While the component is loading, other properties may not have been read yet, so the footer
    // is left alone.
    if (!GetComponentState().Contains(csLoading))
        UpdateFooter();
}

void TVedIvuzedOvuv::SetSelectionColor(TColor value)
{
    if (value == FSelectionColor)
        return;
    FSelectionColor = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetSelectionColorTo(TColor value)
{
    if (value == FSelectionColorTo)
        return;
    FSelectionColorTo = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetSelectionTextColor(TColor value)
{
    if (value == FSelectionTextColor)
        return;
    FSelectionTextColor = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetSelectionRectangle(bool value)
{
    if (value == FSelectionRectangle)
        return;
    FSelectionRectangle = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetSelectionResizer(bool value)
{
    if (value == FSelectionResizer)
        return;
    FSelectionResizer = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetShowSelection(bool value)
{
    if (value == FShowSelection)
        return;
    FShowSelection = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetURLColor(TColor value)
{
    if (value == FURLColor)
        return;
    FURLColor = value;
    // The colour is stored either way, but without URL display a repaint would show no difference.
    if (FURLShow)
        Invalidate();
}

void TVedIvuzedOvuv::SetVAlignment(TVAlignment value)
{
    if (value == FVAlignment)
        return;
    FVAlignment = value;
    // The matching DrawText flag is kept beside the alignment, so both must change together; any
    // value but centre and bottom gives DT_TOP.
    FVAlignFormat = value == vtaCenter ? DT_VCENTER : value == vtaBottom ? DT_BOTTOM : DT_TOP;
    // Inside an open update the repaint is left out.
    if (GetUpdateCount() <= 0)
        Invalidate();
}

void TVedIvuzedOvuv::SetEnableHTML(bool value)
{
    if (value == FEnableHTML)
        return;
    FEnableHTML = value;
    Invalidate();
}

void TVedIvuzedOvuv::SetRowIndicator(TBitmap* value)
{
    FRowIndicator->Assign(value);
    Invalidate();
}

void TVedIvuzedOvuv::SetCursorEx(TCursor value)
{
    // The cursor is applied at once and also remembered as the normal one, so both fields agree
    // after this call.
    SetCursor(value);
    FNormalCursor = value;
}
