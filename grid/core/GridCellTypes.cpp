// The string grid's cell kinds, the typed views of cell text (integers, floats, values of form controls
// in cell markup), the header row and column filled from their string lists, and small accessors.
#include "grid/core/Rudiviz.h"

#include "framework/core/SysUtils.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Sghtmle.h"

// Answers typed questions about a cell from its graphic or its text, and fills row 0 and column 0
// from the header lists. Numbers and control values have no store of their own here: a read parses
// the cell text and a write formats back into it. The header setters copy the given list first and
// then write its lines into cells, which happens only while the grid has fixed rows or columns to
// take them. In column 0, row selection by check box outranks a graphic the cell may hold.
TCellType TVedIvuzedOvuv::GetCellType(int col, int row)
{
    if (col < 0 || row < 0)
        return ctEmpty;
    if (col == 0 && FMouseActions->GetHotmailRowSelect())
        return ctRowCheckBox;
    const TCellGraphic* graphic = GraphicOf(col, row);
    return graphic ? graphic->CellType : ctEmpty;
}

TIntList* TVedIvuzedOvuv::GetCellImages(int col, int row)
{
    TCellGraphic* graphic = GraphicOf(col, row);
    return graphic && graphic->CellType == ctImages ? graphic->GetImages() : nullptr;
}

intptr_t TVedIvuzedOvuv::GetCellImageIdx(int col, int row)
{
    // The result -1 means no image to compare, both for a cell without a graphic and for a kind
    // not listed below.
    TCellGraphic* graphic = GraphicOf(col, row);
    if (!graphic)
        return -1;
    switch (graphic->CellType) {
    case ctImageList:
        return graphic->CellIndex;
    // Cells sharing one bitmap or icon sort together: the object itself identifies it.
    case ctBitmap:
        return reinterpret_cast<intptr_t>(graphic->GetObject());
    case ctIcon:
        return reinterpret_cast<intptr_t>(graphic->GetIcon());
    default:
        return -1;
    }
}

// ---- typed values ----

int TVedIvuzedOvuv::GetInts(int col, int row)
{
    AnsiString text = GetCellEx(col, row);
    // An empty cell and a lone minus sign count as 0, so "" and "-" give 0 while "12a" throws.
    if (text.empty() || text == "-")
        text = "0";
    int value = 0;
    if (!TryStrToInt(text, value))
        throw ZOriDidiDeriv("Cell does not contain integer value");
    return value;
}

void TVedIvuzedOvuv::SetInts(int col, int row, int value) { SetCellEx(col, row, IntToStr(value)); }

namespace {

double FloatOfCell(const AnsiString& cellText)
{
    AnsiString text = RemoveSeps(cellText);
    if (text.empty() || text == "-")
        text = "0";
    // Parsing uses a copy of the settings with '.' as decimal separator, so the current settings
    // neither affect the result nor change.
    TFormatSettings point = GetFormatSettings();
    point.DecimalSeparator = '.';
    double value = 0;
    if (!TryStrToFloat(text, value, point))
        throw ZOriDidiDeriv("Cell does not contain a float value");
    return value;
}

}  // namespace

double TVedIvuzedOvuv::GetFloats(int col, int row) { return FloatOfCell(GetCellEx(col, row)); }

// The cell keeps only the digits FFloatFormat writes: with "%.2f", 1.239 is stored as 1.24 and
// reads back as 1.24.
void TVedIvuzedOvuv::SetFloats(int col, int row, double value) { SetCellEx(col, row, Format(FFloatFormat, {value})); }

double TVedIvuzedOvuv::GetAllFloats(int col, int realRow) { return FloatOfCell(GetCellsEx(col, realRow)); }

void TVedIvuzedOvuv::SetAllFloats(int col, int realRow, double value)
{
    SetCellsEx(col, realRow, Format(FFloatFormat, {value}));
}

AnsiString TVedIvuzedOvuv::GetCtrlVal(int col, int row, const AnsiString& ctrlId)
{
    AnsiString value;
    // A control that is not found gives the same empty string as a control whose value is empty.
    if (!GetControlValue(GetCellEx(col, row), ctrlId, value))
        return "";
    return value;
}

void TVedIvuzedOvuv::SetCtrlVal(int col, int row, const AnsiString& ctrlId, const AnsiString& value)
{
    AnsiString markup = GetCellEx(col, row);
    // The local copy of the markup reaches the cell only when SetControlValue reports success;
    // otherwise no write takes place.
    if (SetControlValue(markup, ctrlId, value))
        SetCellEx(col, row, markup);
}

int TVedIvuzedOvuv::GetPrintColWidth(int index) const
{
    if (index < 0 || index >= static_cast<int>(FPrintColWidth.size()))
        throw ZOriDidiDeriv("Columns is not in valid range");
    return FPrintColWidth[index];
}

int TVedIvuzedOvuv::GetPrintColOffset(int index) const
{
    // The index is checked against the widths, so both arrays have to be kept at the same length.
    if (index < 0 || index >= static_cast<int>(FPrintColWidth.size()))
        throw ZOriDidiDeriv("Columns is not in valid range");
    return FPrintColOffset[index];
}

// ---- headers ----

// A header row kept by FixedRowAlways takes the headers as a fixed row does.
void TVedIvuzedOvuv::ShowColumnHeaders()
{
    if (GetFixedRowsEx() <= 0)
        return;
    // The shorter of list and grid sets the end: 3 lines in a grid of 5 columns write cells 0 to 2
    // and leave 3 and 4 alone.
    for (int i = 0; i < FColumnHeaders->Count() && i < GetColCount(); ++i)
        SetCellEx(i, 0, CLFToLF(FColumnHeaders->Strings(i)));
}

void TVedIvuzedOvuv::ClearColumnHeaders()
{
    for (int col = 0; col < GetColCount(); ++col)
        SetCellEx(col, 0, "");
}

void TVedIvuzedOvuv::ColHeaderChanged(TObject*)
{
    UpdateColHeaders();
    ShowColumnHeaders();
}

void TVedIvuzedOvuv::SetColumnHeaders(TStrings* value)
{
    FColumnHeaders->Assign(value);
    // ClearColumnHeaders has no check of its own; without this one, a grid with no fixed row would
    // lose the data in row 0.
    if (GetFixedRowsEx() > 0) {
        // Clearing first keeps captions of a longer, earlier list from staying behind the new
        // ones.
        ClearColumnHeaders();
        ShowColumnHeaders();
    }
}

void TVedIvuzedOvuv::ShowRowHeaders()
{
    if (GetFixedColsEx() <= 0)
        return;
    for (int i = 0; i < FRowHeaders->Count() && i < GetRowCount(); ++i)
        SetCellEx(0, i, CLFToLF(FRowHeaders->Strings(i)));
}

void TVedIvuzedOvuv::ClearRowHeaders()
{
    for (int row = 0; row < GetRowCount(); ++row)
        SetCellEx(0, row, "");
}

void TVedIvuzedOvuv::RowHeaderChanged(TObject*) { ShowRowHeaders(); }

void TVedIvuzedOvuv::SetRowHeaders(TStrings* value)
{
    // Header cells without a line keep their text at run time; only a designer clears them first.
    FRowHeaders->Assign(value);
    if (ComponentState().Contains(csDesigning) && GetFixedColsEx() > 0)
        ClearRowHeaders();
    ShowRowHeaders();
}

void TVedIvuzedOvuv::SetLookupItems(TStrings* value)
{
    // A null list leaves the present items as they are.
    if (value)
        FLookupItems->Assign(value);
}
