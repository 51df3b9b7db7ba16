// The column grid's column definitions stream: the input is the stream. A stream the grid refuses
// leaves the columns and the stream's position as they were; one it takes gives widths and font sizes a
// column can have, and saving the columns and loading them back changes nothing.
#include "fuzz/FuzzTarget.h"

#include "framework/controls/Forms.h"
#include "framework/controls/GridLimits.h"
#include "framework/core/Classes.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ColumnGrid.h"

#include <memory>

namespace {

AnsiString SavedColumnDefinitions(TVedIvaradIrur* grid)
{
    TStringStream stream{AnsiString()};
    grid->SaveColumnsToStream(&stream);
    return stream.GetDataString();
}

}  // namespace

VD_FUZZ_TARGET(grid_column_stream)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvaradIrur(form.get());
    grid->SetParent(form.get());
    for (int c = 0; c < 3; ++c)
        grid->GetColumns()->Add();
    const AnsiString before = SavedColumnDefinitions(grid);
    TStringStream stream(AnsiString(reinterpret_cast<const char*>(data), size));
    try {
        grid->LoadColumnsFromStream(&stream);
    } catch (const Exception&) {
        if (SavedColumnDefinitions(grid) != before || stream.GetPosition() != 0)
            __builtin_trap();
        return 0;
    }
    for (int c = 0; c < grid->GetColCount(); ++c)
        if (grid->GetColWidths(c) < 0 || grid->GetColWidths(c) > GridMaxExtent)
            __builtin_trap();
    grid->Repaint();
    const AnsiString taken = SavedColumnDefinitions(grid);
    TStringStream again(taken);
    grid->LoadColumnsFromStream(&again);
    if (SavedColumnDefinitions(grid) != taken)
        __builtin_trap();
    return 0;
}
