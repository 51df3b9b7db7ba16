// The base grid's cell store: texts through merged blocks and the display-text events, the property
// records in the object slots, and the undo link.
#include "grid/core/Basegrid.h"

#include "grid/support/Gxutil.h"

// Keeps a cell's text in the string grid and its extra properties in a record in the cell's object
// slot, managed by FRecords, on which FMerges is built. GetCellEx and SetCellEx look the record up
// first and go to the base cell it names, so what the slot holds at that moment decides which cell
// is touched. New records get their defaults through FillDefaults, which asks the virtual
// GetDefaultProps. Cutting rows, clearing properties and destruction free records, while the Nil
// methods just detach them.
TBaseGrid::TBaseGrid(TComponent* owner)
    : TStringGrid(owner),
      FRecords(*this, this, [this](TCellProperties* record) { FillDefaults(record); }),
      FMerges(FRecords)
{
    // The grid draws its own lines inside the cells and paints every cell itself.
    TStringGrid::SetGridLineWidth(0);
    // The qualified calls set the platform's own properties; FGridLineWidth and FDefaultDrawing of
    // this class keep their values.
    TStringGrid::SetDefaultDrawing(false);
    SetOptions(GetOptions() + goDrawFocusSelected);
}

// The records must go here, while the string grid whose slots hold them still exists: base classes
// are destroyed after this body.
TBaseGrid::~TBaseGrid()
{
    // Records past the column and row counts (hidden columns, cells written outside the grid) are the
    // grid's too.
    FRecords.FreeAll();
}

// For a block based at (2, 3), reading (3, 4) takes the text of (2, 3), and the events are told 2
// and 3 as well. GetDisplText runs even without a handler, so an override takes effect;
// GetDisplWideText is reached only when the wide handler is set.
AnsiString TBaseGrid::GetCellEx(int col, int row)
{
    TPoint base{col, row};
    if (const TCellProperties* record = FRecords.Find(col, row))
        base = record->GetBaseCell(col, row);
    AnsiString value = GetCells(base.X, base.Y);
    if (base.Y < FLogicalRowCount) {
        GetDisplText(base.X, base.Y, value);
        if (OnGetDisplWideText) {
            // A cell already holding encoded wide text is decoded first, so it is not encoded twice.
            WideString wide = DecodeWideStr(value);
            GetDisplWideText(base.X, base.Y, wide);
            value = EncodeWideStr(wide);
        }
    }
    return value;
}

void TBaseGrid::SetCellEx(int col, int row, const AnsiString& text)
{
    if (const TCellProperties* record = FRecords.Find(col, row)) {
        const TPoint base = record->GetBaseCell(col, row);
        SetCells(base.X, base.Y, text);
        if (GetParent())
            RepaintCell(col, row);
    } else {
        SetCells(col, row, text);
    }
    // The test uses the row as passed in; with 10 rows it is row 9 that triggers the update.
    if (FLastRowIsFooter && row == GetRowCount() - 1)
        FloatFooterUpdate();
}

void TBaseGrid::GetDisplText(int col, int row, AnsiString& value)
{
    if (OnGetDisplText)
        OnGetDisplText(this, col, row, value);
}

void TBaseGrid::GetDisplWideText(int col, int row, WideString& value)
{
    if (OnGetDisplWideText)
        OnGetDisplWideText(this, col, row, value);
}

void TBaseGrid::GetDefaultProps(int, int, TFont* font, TBrush* brush, TColor& colorTo, TAlignment& align,
                                TVAlignment& valign, bool& wordWrap)
{
    font->Assign(GetFont());
    brush->SetColor(GetColor());
    colorTo = clNone;
    align = taLeftJustify;
    valign = vtaTop;
    wordWrap = FWordWrap;
}

// Called by FRecords through the constructor's callback. OwnerCol and OwnerRow must already be set
// in the record, since GetDefaultProps may choose by cell; the locals start with usable values in
// case an override leaves some of them alone.
void TBaseGrid::FillDefaults(TCellProperties* record)
{
    TFont font;
    TBrush brush;
    TColor colorTo = clNone;
    TAlignment align = taLeftJustify;
    TVAlignment valign = vtaTop;
    bool wordWrap = FWordWrap;
    GetDefaultProps(record->OwnerCol, record->OwnerRow, &font, &brush, colorTo, align, valign, wordWrap);
    record->SetAlignment(align);
    record->SetVAlignment(valign);
    record->SetWordWrap(wordWrap);
    record->FontName = font.GetName();
    record->FontSize = font.GetSize();
    record->FontStyle = font.GetStyle();
    record->FontColor = font.GetColor();
    record->SetBrushColor(brush.GetColor());
    record->SetBrushColorTo(colorTo);
}

TCellProperties* TBaseGrid::GetCellProperties(int col, int row) { return FRecords.Obtain(col, row, true); }

void TBaseGrid::SetCellProperties(int col, int row, TCellProperties* props) { FRecords.Replace(col, row, props); }

// Reads a field inside the record, not the slot itself, and gives null for a cell without a record
// rather than making one.
TObject* TBaseGrid::GetObjectEx(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->CellObject : nullptr;
}

void TBaseGrid::SetObjectEx(int col, int row, TObject* obj)
{
    // A cell with empty text gets a space while its record is made, then its empty text back.
    const bool empty = GetCellEx(col, row).empty();
    if (empty)
        SetCellEx(col, row, " ");
    if (TCellProperties* record = FRecords.Obtain(col, row, false))
        record->CellObject = obj;
    if (empty)
        SetCellEx(col, row, "");
}

TObject* TBaseGrid::GetGraphicObjectEx(int col, int row) const
{
    const TCellProperties* record = FRecords.Find(col, row);
    return record ? record->FGraphicObj : nullptr;
}

void TBaseGrid::SetGraphicObjectEx(int col, int row, TObject* obj)
{
    const bool empty = GetCellEx(col, row).empty();
    if (empty)
        SetCellEx(col, row, " ");
    // Obtain can yield null, as for a negative column or row, and then the object is not stored.
    if (TCellProperties* record = FRecords.Obtain(col, row, false))
        record->FGraphicObj = obj;
    if (empty)
        SetCellEx(col, row, "");
}

void TBaseGrid::NilCell(int col, int row)
{
    // The text is emptied while the record is still in the slot, so for a cell of a block it is
    // the base cell's text that goes.
    SetCellEx(col, row, "");
    FRecords.Detach(col, row);
}

void TBaseGrid::NilRow(int row)
{
    for (int col = 0; col < GetColCount(); ++col) {
        // Detaching comes first here, so SetCellEx finds no record and empties this cell's own
        // text instead of a base cell's.
        FRecords.Detach(col, row);
        SetCellEx(col, row, "");
    }
}

void TBaseGrid::NilCol(int col)
{
    for (int row = 0; row < GetRowCount(); ++row) {
        FRecords.Detach(col, row);
        SetCellEx(col, row, "");
    }
}

void TBaseGrid::ClearPropRect(int col1, int row1, int col2, int row2) { FRecords.FreeRect(col1, row1, col2, row2); }

void TBaseGrid::ClearPropRow(int row) { FRecords.FreeRect(0, row, GetColCount() - 1, row); }

void TBaseGrid::ClearPropCell(int col, int row) { FRecords.Free(col, row); }

// Covers just the current columns and rows; records beyond those counts stay until they are freed
// by other means, at the latest by the destructor.
void TBaseGrid::ClearProps() { FRecords.FreeRect(0, 0, GetColCount() - 1, GetRowCount() - 1); }

void TBaseGrid::CopyRows(int destRow, int sourceRow)
{
    for (int col = 0; col < GetColCount(); ++col) {
        // Copies the shown text, with the display events applied. The write comes before the slot
        // is replaced, so it still follows the block of the target's old record.
        SetCellEx(col, destRow, GetCellEx(col, sourceRow));
        SetObjects(col, destRow, GetObjects(col, sourceRow));
    }
}

void TBaseGrid::CopyCols(int destCol, int sourceCol)
{
    // The whole column passes through one list, without the display events and base cell
    // redirection that CopyRows gets from GetCellEx and SetCellEx.
    TStringList column;
    GetCols(sourceCol, &column);
    SetCols(destCol, &column);
}

void TBaseGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    // A change of columns alone also lands here, so a value given to SetLogicalRowCount lasts only
    // until the next size change.
    FLogicalRowCount = GetRowCount();
    // The store drops the rows cut away, and with them the only pointer to their records.
    if (GetRowCount() < OldRowCount)
        FRecords.FreeRecordsFrom(GetRowCount());
    TStringGrid::SizeChanged(OldColCount, OldRowCount);
}

void TBaseGrid::SetUndoRedo(TRudIvizUndoRedo* value)
{
    if (value == FUndoRedo)
        return;
    // The old component is unlinked only if it still points here; another grid may have taken it
    // over since, and that link must stay.
    if (FUndoRedo && FUndoRedo->FUndoGrid == this)
        FUndoRedo->FUndoGrid = nullptr;
    FUndoRedo = value;
    if (value) {
        value->FUndoGrid = this;
        // Asks to be told when the component is destroyed; Notification then clears FUndoRedo,
        // which would otherwise dangle.
        value->FreeNotification(this);
    }
}

void TBaseGrid::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FUndoRedo)
        FUndoRedo = nullptr;
    TStringGrid::Notification(component, operation);
}
