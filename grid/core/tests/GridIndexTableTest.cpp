// Every index through every operation: each operation runs on the same table laid out four ways (nothing
// hidden; rows and a column hidden above and to the left of its target; a contracted node above it; a
// moved column), is told its target in the numbering it takes (shown or stored), and what it did is read
// back by the cells' own texts, so that all four layouts must give the same answer.
#include "grid/core/tests/GridTestSupport.h"
#include "framework/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Row 0 and column 0 are the fixed bands, so the normal cells are C1R01 to C5R11. The row windows
// written as numbers further down, such as 5 to 8, assume this size.
constexpr int Cols = 6, Rows = 12;

// Every cell names itself, "CcRrr", after a sort key that orders the rows differently in each column.
AnsiString CellText(int col, int row)
{
    // The sort key is row * 7 * (col + 1) modulo 13, so C2R06 gets 6 * 7 * 3 = 126, which leaves
    // 9, and reads "09:C2R06". As 13 is prime and the grid has fewer than 13 rows, no two rows of
    // a column share a key, and sorting by a column has exactly one right order.
    char text[24];
    std::snprintf(text, sizeof text, "%02d:C%dR%02d", row * 7 * (col + 1) % 13, col, row);
    return text;
}

// The cell's name without its key: "C2R06".
std::string Name(const AnsiString& text)
{
    // A text without a colon comes back whole, so an emptied cell reads as "" and a plain "5" as
    // "5", while "00:X" reads as "X".
    const size_t colon = text.find(':');
    return colon == AnsiString::npos ? std::string(text) : std::string(text.substr(colon + 1));
}

// The row's part of a name: "R06".
std::string RowOf(const std::string& name)
{
    // The search takes the first 'R', which in "C2R06" is the row mark. A name without one, such
    // as that of an emptied cell, is returned unchanged.
    const size_t r = name.find('R');
    return r == std::string::npos ? name : name.substr(r);
}

// LayoutNames is indexed by these values, so both lists must keep the same order. The loop at the
// end of the test also needs lyPlain to run before the others.
enum TLayout { lyPlain, lyHidden, lyNode, lyMoved };
const char* const LayoutNames[] = {"nothing hidden", "rows and a column hidden above and left",
                                   "a contracted node above", "a moved column"};

// Where the target cell, first C2R06, stands in each numbering.
struct TWhere {
    // In the layout with the contracted node, C2R06 stands at shown column 2 and shown row 4,
    // because two rows above it are folded away, while its real row stays 6. A value left at -1
    // means the cell was not found in that numbering.
    int DisplCol = -1, DisplRow = -1;   // as shown
    int StoreCol = -1;                  // the cell store's column: the real one
    int RealRow = -1;                   // among all rows, hidden ones included
};

// One table in one layout, used for a single operation. The grid is created with the form as its
// owner, so the struct keeps a plain pointer to it and never deletes it.
struct TIndexTable {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TCountingGrid* Grid = nullptr;
    TLayout Layout;

    // The cells are filled before the layout is applied. So a text names the place its cell had in
    // the plain table, and stays a reliable identity however rows and columns are shown
    // afterwards.
    explicit TIndexTable(TLayout layout) : Layout(layout)
    {
        Form->SetBounds(0, 0, 700, 500);
        Grid = new TCountingGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 680, 480);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        Grid->SetDefaultColWidth(90);
        Grid->SetDefaultRowHeight(20);
        Grid->SetLook(glStandard);
        Grid->SetColor(clWhite);
        for (int col = 0; col < Cols; ++col)
            for (int row = 0; row < Rows; ++row)
                Grid->SetCellEx(col, row, CellText(col, row));
        // Each branch changes only what lies before the target or moves a column across it. Rows 5
        // to 9 stay shown in all layouts, which the operations and their row windows rely on.
        switch (layout) {
        case lyPlain: break;
        case lyHidden:
            Grid->HideRows(2, 3);
            Grid->HideColumn(1);
            break;
        case lyNode:
            Grid->AddNode(1, 3);
            Grid->ContractNode(1);
            break;
        case lyMoved: Grid->MoveColumn(1, 4); break;
        }
    }

    // The name of the cell shown at a display position.
    std::string Shown(int col, int row) { return Name(Grid->GetCellEx(Grid->RealColIndex(col), row)); }

    // Where the cell named name stands now, found by its text alone.
    TWhere Find(const std::string& name)
    {
        // The three searches build on each other: the first finds the store column and the shown
        // row, the second needs that shown row, the third needs that store column. A name that is
        // not shown leaves all four fields at -1.
        TWhere where;
        // GetCellEx takes a real column with a shown row, so the rows run to the shown count and
        // the columns to the total count, hidden columns included.
        for (int row = 0; row < Grid->GetRowCount(); ++row)
            for (int col = 0; col < Grid->TotalColCount(); ++col)
                if (Name(Grid->GetCellEx(col, row)) == name) {
                    where.StoreCol = col;
                    where.DisplRow = row;
                }
        // Shown converts a display column to the real one, so the loop tries display columns until
        // the text matches. Without a shown row there is nothing to compare, hence the guard.
        for (int col = 0; col < Grid->GetColCount(); ++col)
            if (where.DisplRow >= 0 && Shown(col, where.DisplRow) == name)
                where.DisplCol = col;
        // GetCellsEx takes the real column and the real row, so this loop runs over all rows,
        // hidden ones included.
        for (int row = 0; row < Grid->TotalRowCount(); ++row)
            if (where.StoreCol >= 0 && Name(Grid->GetCellsEx(where.StoreCol, row)) == name)
                where.RealRow = row;
        return where;
    }

    // The names of the shown normal cells for which shown(col, row) holds, in reading order.
    std::string ShownWhere(const std::function<bool(int, int)>& shown)
    {
        // The predicate gets shown positions, but the result holds names. That is what makes
        // results of different layouts comparable, since the positions themselves differ between
        // them.
        std::string names;
        for (int row = Grid->GetFixedRows(); row < Grid->GetRowCount(); ++row)
            for (int col = Grid->GetFixedCols(); col < Grid->GetColCount(); ++col)
                if (shown(col, row))
                    names += (names.empty() ? "" : ",") + Shown(col, row);
        return names;
    }
    // The rows (by name) for which shown(row) holds.
    std::string RowsWhere(const std::function<bool(int)>& shown)
    {
        // A row is named by its first normal column, whichever that is in the layout, and only the
        // "R06" part is kept. The text of that cell must still be intact when this is called.
        std::string names;
        for (int row = Grid->GetFixedRows(); row < Grid->GetRowCount(); ++row)
            if (shown(row))
                names += (names.empty() ? "" : ",") + RowOf(Shown(Grid->GetFixedCols(), row));
        return names;
    }

    // Puts every row and column back where the table had it: what the cells carry then is compared.
    void Restore()
    {
        // Each branch undoes exactly what the constructor did. The move from 1 to 4 is undone by a
        // move from 4 to 1, since the column now stands at 4.
        switch (Layout) {
        case lyPlain: break;
        case lyHidden:
            Grid->UnHideRowsAll();
            Grid->UnHideColumnsAll();
            break;
        case lyNode: Grid->ExpandAll(); break;
        case lyMoved: Grid->MoveColumn(4, 1); break;
        }
    }
    // The places (by the name the table gave them) and the texts of all cells, everything back in place, for
    // which stored(col, row) holds.
    std::string StoredWhere(const std::function<bool(int, int)>& stored)
    {
        // Restoring first makes shown and stored numbers agree, so the predicate may use the plain
        // table's numbers. It also makes an earlier TWhere stale, so operations call this last and
        // read what depends on the layout before it.
        Restore();
        std::string names;
        // Each entry pairs the place with what it holds now: a cell overwritten with "00:X" gives
        // "C2R06=X", an emptied one "C2R06=". Starting at 1 leaves out the fixed row and column.
        for (int row = 1; row < Grid->GetRowCount(); ++row)
            for (int col = 1; col < Grid->GetColCount(); ++col)
                if (stored(col, row))
                    names += (names.empty() ? "" : ",") + Name(CellText(col, row)) + "=" + Name(Grid->GetCellEx(col, row));
        return names;
    }
};

// Run changes a fresh table and describes the outcome as a string. The string must be built from
// names, colours or counts that do not depend on the layout, as it is compared literally.
struct TIndexOperation {
    const char* Name;
    std::function<std::string(TIndexTable&, const TWhere&)> Run;
};

// A negative column stands for "not found" and becomes a word. Otherwise the point is taken as a
// shown position and turned into the name of the cell there.
std::string Point(TIndexTable& t, TPoint p) { return p.X < 0 ? "none" : t.Shown(p.X, p.Y); }

// The colour the rendered grid shows inside a shown cell, away from its text, as a word.
std::string PaintedAt(TIndexTable& t, int col, int row)
{
    // The whole grid is rendered for each call, so the picture includes all changes made before
    // it.
    const std::unique_ptr<TBitmap> image = RenderToImage(t.Grid);
    const TRect cell = t.Grid->CellRect(col, row);
    // The sample lies four pixels in from the lower right corner, clear of the text and of the
    // grid lines.
    const TColor c = PixelOf(image.get(), cell.Right - 4, cell.Bottom - 4);
    // Colours must match exactly, so a blended pixel counts as "other;". The semicolon lets two
    // samples be joined, as in "red;lime;".
    return c == clRed ? "red;" : c == clLime ? "lime;" : c == clWhite ? "white;" : "other;";
}

}  // namespace

TEST(GridIndexTable, EveryOperationFindsItsTargetInEveryLayout)
{
    // An operation picks from TWhere the numbering its grid method expects: DisplCol and DisplRow
    // for selection, StoreCol with DisplRow for cell attributes, RealRow for persistent row flags
    // and nodes. Passing the wrong one still works in the plain layout and fails in the others.
    const TIndexOperation operations[] = {
        // ---- selection (row flags by shown row, or by stored row when persistent) ----
        {"row flag by shown row",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             // Without RowSelectPersistent the flag is set by shown row. The next operation turns
             // that option on and must pass the stored row for the same result.
             t.Grid->SetRowSelect(w.DisplRow, true);
             return t.RowsWhere([&](int r) { return t.Grid->IsSelected(2, r); });
         }},
        {"row flag by stored row",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             // IsSelected takes shown positions in both modes. Column 2 serves as the probe
             // because it is a normal, shown column in all four layouts, and a row flag covers the
             // whole row.
             return t.RowsWhere([&](int r) { return t.Grid->IsSelected(2, r); });
         }},
        {"picked rows, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SelectRows(w.DisplRow, 2);
             // RowsWhere can see only shown rows. The count is added so that a flag landing on a
             // hidden row still changes the result.
             return t.RowsWhere([&](int r) { return t.Grid->IsSelected(2, r); }) + " " +
                    std::to_string(t.Grid->GetRowSelectCount());
         }},
        {"picked rows down to the last",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             // As many rows are asked for as the grid shows, starting at the target: 12 from row 6
             // in the plain table. The request runs past the end, and the flags must stop at the
             // last row.
             t.Grid->SelectRows(w.DisplRow, t.Grid->GetRowCount());
             return t.RowsWhere([&](int r) { return t.Grid->IsSelected(2, r); });
         }},
        {"rectangle into row flags",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetSelection(TGridRect{w.DisplCol, w.DisplRow, w.DisplCol, w.DisplRow + 1});
             t.Grid->SelectToRowSelect(true);
             // GetRowSelect is asked by stored row here because the flags are persistent, so the
             // shown row is converted first.
             return t.RowsWhere([&](int r) { return t.Grid->GetRowSelect(t.Grid->RealRowIndex(r)); });
         }},
        {"column flag",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctColSelect = true;
             t.Grid->SetColSelect(w.DisplCol, true);
             // A column flag covers the whole column. Looking only at the target's row reduces the
             // answer to one name.
             return t.ShownWhere([&](int c, int r) { return r == w.DisplRow && t.Grid->IsSelected(c, r); });
         }},
        {"picked cell",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctCellSelect = true;
             t.Grid->SetSelectedCells(w.DisplCol, w.DisplRow, true);
             return t.ShownWhere([&](int c, int r) { return t.Grid->GetSelectedCells(c, r); });
         }},
        {"selected text",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetSelection(TGridRect{w.DisplCol, w.DisplRow, w.DisplCol, w.DisplRow + 1});
             // The first eight characters are the target's full text, "09:C2R06", and the second
             // row of the rectangle follows after them. The flag behind the bar is 1 when the grid
             // also calls the cell selected.
             return Name(t.Grid->SelectedText().substr(0, 8)) + "|" + std::to_string(t.Grid->IsSelected(w.DisplCol, w.DisplRow));
         }},
        {"modified mark",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetRowModified(w.DisplRow, true);
             return t.RowsWhere([&](int r) { return t.Grid->GetRowModified(r); });
         }},
        {"Ctrl+click picks a row, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Form->Show();
             const TRect r = t.Grid->CellRect(w.DisplCol, w.DisplRow);
             SendClick(t.Grid, r.Left + 5, r.Top + 5);
             // The second click lands two shown rows lower, which is R08 in all layouts. With Ctrl
             // it must add to the row picked by the first click.
             const TRect below = t.Grid->CellRect(w.DisplCol, w.DisplRow + 2);
             SendClick(t.Grid, below.Left + 5, below.Top + 5, mbLeft, {ssCtrl});
             return t.RowsWhere([&](int row) { return t.Grid->IsSelected(2, row); });
         }},
        {"Ctrl+A marks every row, persistent",
         [](TIndexTable& t, const TWhere&) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetOptions(t.Grid->GetOptions() + goRangeSelect);
             t.Form->Show();
             t.Grid->SetFocus();
             SendKeyTo(t.Grid, 'A', {ssCtrl});
             // The rows that are not marked are listed, so the first part should be empty. The
             // count is compared with the shown normal rows instead of being printed, because it
             // differs by layout: 11 in the plain table, 9 with the node contracted.
             return t.RowsWhere([&](int row) { return !t.Grid->IsSelected(2, row); }) + "|" +
                    std::to_string(t.Grid->GetRowCount() - 1 == t.Grid->GetRowSelectCount());
         }},
        {"space flips the current row, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Form->Show();
             t.Grid->SetFocus();
             t.Grid->MoveColRow(w.DisplCol, w.DisplRow, true, true);
             SendKeyTo(t.Grid, VK_SPACE);
             return t.RowsWhere([&](int row) { return t.Grid->IsSelected(2, row); });
         }},
        {"row check boxes, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->GetMouseActions()->SetHotmailRowSelect(true);
             t.Grid->SetRowSelect(w.RealRow, true);
             // The same kind of mark is set by two routes: R06 by its stored row flag, the next
             // row through the check box in column 0 by its shown row. Both views, boxes and
             // selection, must then name both rows.
             t.Grid->SetCheckBoxState(0, w.DisplRow + 1, true);
             return t.RowsWhere([&](int row) {
                 bool state = false;
                 return t.Grid->GetCheckBoxState(0, row, state) && state;
             }) + "|" + t.RowsWhere([&](int row) { return t.Grid->IsSelected(2, row); });
         }},
        // ---- the current cell, by method, mouse and keyboard ----
        {"current cell",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetCol(w.DisplCol);
             t.Grid->SetRow(w.DisplRow);
             // The current cell is read once by its shown position and once by its real one. Both
             // halves must name C2R06.
             return t.Shown(t.Grid->GetCol(), t.Grid->GetRow()) + "|" +
                    Name(t.Grid->GetCellsEx(t.Grid->GetRealCol(), t.Grid->GetRealRow()));
         }},
        {"click",
         [](TIndexTable& t, const TWhere& w) {
             std::string clicked;
             // This event passes the row before the column, while Shown takes the column first.
             t.Grid->OnClickCell = [&](TObject*, int row, int col) { clicked = t.Shown(col, row); };
             const TRect r = t.Grid->CellRect(w.DisplCol, w.DisplRow);
             SendClick(t.Grid, r.Left + 5, r.Top + 5);
             return t.Shown(t.Grid->GetCol(), t.Grid->GetRow()) + "|" + clicked;
         }},
        {"keys down and right",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetCol(w.DisplCol);
             t.Grid->SetRow(w.DisplRow);
             t.Form->Show();
             t.Grid->SetFocus();
             // The right neighbour of column 2 is column 3 and the row below R06 is R07 in all
             // layouts, so the keys must end on C3R07 everywhere.
             SendKeyTo(t.Grid, VK_DOWN);
             SendKeyTo(t.Grid, VK_RIGHT);
             return t.Shown(t.Grid->GetCol(), t.Grid->GetRow());
         }},
        {"edit by keys",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetOptions(t.Grid->GetOptions() + goEditing);
             t.Form->Show();
             t.Grid->SetFocus();
             ProcessPendingMessages();
             t.Grid->MoveColRow(w.DisplCol, w.DisplRow, true, true);
             SendKeyTo(t.Grid, VK_F2);
             TypeText("Z", t.Grid->GetInplaceEditor());
             SendKeyTo(t.Grid->GetInplaceEditor(), VK_RETURN);
             // No original text contains a 'Z', so the search finds exactly the cells the editor
             // wrote to.
             return t.StoredWhere([&](int c, int r) { return t.Grid->GetCellEx(c, r).find('Z') != AnsiString::npos; });
         }},
        {"check box by the space key",
         [](TIndexTable& t, const TWhere& w) {
             // Editing is switched on because the space key may change the box only in a cell that
             // can be edited.
             t.Grid->SetOptions(t.Grid->GetOptions() + goEditing);
             t.Grid->AddCheckBox(w.StoreCol, w.DisplRow, false, false);
             t.Form->Show();
             t.Grid->SetFocus();
             ProcessPendingMessages();
             t.Grid->MoveColRow(w.DisplCol, w.DisplRow, true, true);
             SendKeyTo(t.Grid, VK_SPACE);
             return t.StoredWhere([&](int c, int r) {
                 bool state = false;
                 return t.Grid->GetCheckBoxState(c, r, state) && state;
             });
         }},
        // ---- cell attributes, graphics, values: the store's numbering ----
        {"colour",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetColors(w.StoreCol, w.DisplRow, clRed);
             return t.StoredWhere([&](int c, int r) { return t.Grid->GetColors(c, r) == clRed; });
         }},
        {"row colour",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetRowColor(w.DisplRow, clRed);
             // The colour covers the whole row, and column 2 alone is listed to keep the result to
             // one entry for each coloured row.
             return t.StoredWhere([&](int c, int r) { return c == 2 && t.Grid->GetColors(c, r) == clRed; });
         }},
        {"check box",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->AddCheckBox(w.StoreCol, w.DisplRow, true, false);
             return t.StoredWhere([&](int c, int r) { return t.Grid->HasCheckBox(c, r); });
         }},
        {"text by stored row",
         [](TIndexTable& t, const TWhere& w) {
             // The text is read before it is overwritten, so the result shows that reading and
             // writing by stored row reach the same cell.
             const std::string read = Name(t.Grid->GetCellsEx(w.StoreCol, w.RealRow));
             t.Grid->SetCellsEx(w.StoreCol, w.RealRow, "00:X");
             return read + "|" + t.StoredWhere([&](int c, int r) { return t.Grid->GetCellEx(c, r) == "00:X"; });
         }},
        {"merged cells",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->MergeCells(w.StoreCol, w.DisplRow, 2, 2);
             // Columns 2 and 3 stand side by side in all layouts, so the block of two by two
             // covers the same four cells. IsMergedCell wants the real column, hence the
             // conversion.
             return t.ShownWhere([&](int c, int r) { return t.Grid->IsMergedCell(t.Grid->RealColIndex(c), r); });
         }},
        // ---- nodes: stored rows in, shown rows out ----
        {"node",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->AddNode(w.RealRow, 3);
             t.Grid->ContractNode(w.RealRow);
             // Rows above the target are left out because the node layout has a contracted node of
             // its own at row 1. State and node mark are read before the node is expanded again.
             const std::string contracted =
                 t.RowsWhere([&](int r) { return r >= w.DisplRow && t.Grid->GetNodeState(r); });
             const std::string nodes = t.RowsWhere([&](int r) { return r >= w.DisplRow && t.Grid->IsNode(r); });
             t.Grid->ExpandNode(w.RealRow);
             // The node is open again here, as child rows must be shown to be asked for their
             // parent.
             return contracted + "|" + nodes + "|" +
                    t.RowsWhere([&](int r) { return t.Grid->GetParentRow(r) == w.DisplRow; });
         }},
        {"child row",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->AddNode(w.RealRow, 3);
             t.Grid->InsertChildRow(w.RealRow, 1);
             t.Grid->SetCellEx(w.StoreCol, w.DisplRow + 1, "00:new");
             // The span is read by shown row, so this has to come before StoredWhere puts the
             // layout back.
             const std::string span = std::to_string(t.Grid->GetNodeSpan(w.DisplRow));
             // Stored rows 6 to 8 hold the target, the row after it and one more, enough to show
             // both the new row and the shift below it.
             return span + "|" + t.StoredWhere([&](int c, int r) { return c == 2 && r > 5 && r < 9; });
         }},
        // ---- find, filter, sort ----
        {"find",
         [](TIndexTable& t, const TWhere&) {
             const TPoint first = t.Grid->FindFirst("C2R06", TFindParameters{});
             return Point(t, first);
         }},
        {"filter",
         [](TIndexTable& t, const TWhere& w) {
             TFilterData* data = t.Grid->GetFilter()->Add();
             data->Column = static_cast<short>(w.StoreCol);
             // The pattern accepts texts ending in R06, R07 or R08. None of the rows hidden by a
             // layout matches, so the same rows must remain everywhere.
             data->Condition = "*R0[6-8]";
             data->Data = fcNormal;
             t.Grid->SetFilterActive(true);
             return t.RowsWhere([](int) { return true; });
         }},
        {"sort",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetSortSettings()->Column = w.StoreCol;
             t.Grid->GetSortSettings()->Direction = sdDescending;
             t.Grid->QSort();
             bool descending = true;
             // The keys have two digits and differ within a column, so comparing them as text
             // gives their numeric order and a strict "greater than" is right.
             for (int r = 2; r < t.Grid->GetRowCount(); ++r)
                 descending = descending && t.Grid->GetCellEx(w.StoreCol, r - 1) > t.Grid->GetCellEx(w.StoreCol, r);
             return std::string(descending ? "descending" : "not sorted by the column");
         }},
        {"sort carries the row marks with their rows",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             // The flag is set on R06 before sorting, and R06 moves. The answer must still be R06,
             // read at whatever shown row it reached.
             t.Grid->GetNavigation()->MoveRowOnSort = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             t.Grid->GetSortSettings()->Column = w.StoreCol;
             t.Grid->GetSortSettings()->Direction = sdDescending;
             t.Grid->QSort();
             return t.RowsWhere([&](int r) { return t.Grid->IsSelected(2, r); });
         }},
        // ---- clearing what is selected: shown columns in, the cells of those columns cleared ----
        {"clear the rectangle",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetSelection(TGridRect{w.DisplCol, w.DisplRow, w.DisplCol + 1, w.DisplRow});
             t.Grid->ClearSelection();
             return t.StoredWhere([&](int c, int r) { return t.Grid->GetCellEx(c, r).empty(); });
         }},
        {"clear picked columns",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctColSelect = true;
             t.Grid->SetColSelect(w.DisplCol, true);
             t.Grid->ClearSelection();
             // The flag empties the target's column in many rows. Row 9, which is not the
             // target's, is taken as a sample that the whole column was cleared and no other.
             return t.StoredWhere([&](int c, int r) { return r == 9 && t.Grid->GetCellEx(c, r).empty(); });
         }},
        {"cut picked columns",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctColSelect = true;
             t.Grid->SetColSelect(w.DisplCol, true);
             t.Grid->CutSelectionToClipboard();
             return t.StoredWhere([&](int c, int r) { return r == 9 && t.Grid->GetCellEx(c, r).empty(); });
         }},
        {"cut the rectangle",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetSelection(TGridRect{w.DisplCol, w.DisplRow, w.DisplCol + 1, w.DisplRow});
             t.Grid->CutSelectionToClipboard();
             return t.StoredWhere([&](int c, int r) { return t.Grid->GetCellEx(c, r).empty(); });
         }},
        {"clear picked rows, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             t.Grid->ClearSelection();
             return t.StoredWhere([&](int c, int r) { return c == 2 && t.Grid->GetCellEx(c, r).empty(); });
         }},
        {"remove picked rows, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             t.Grid->RemoveSelectedRows();
             // Rows 5 to 7 show the removal and its neighbours: place 6 must now hold C2R07, and
             // place 5 its own text.
             return t.StoredWhere([&](int c, int r) { return c == 2 && r > 4 && r < 8; });
         }},
        {"hide picked rows, persistent",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             t.Grid->HideSelectedRows();
             const std::string shown = t.RowsWhere([](int) { return true; });
             std::string which;
             // Only the target and its two neighbours are looked up, because the layouts already
             // differ in the rows hidden above. StoredWhere would not do, as it shows hidden rows
             // again.
             for (const char* name : {"R05", "R06", "R07"})
                 which += shown.find(name) == std::string::npos ? "hidden;" : "shown;";
             return which;
         }},
        {"insert and remove rows",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->InsertRows(w.DisplRow, 1);
             // The new row takes the target's place and pushes R06 down by one, so two rows below
             // the old position stands R07. After that, places 5 to 8 hold R05, an empty row, R06
             // and R08.
             t.Grid->RemoveRows(w.DisplRow + 2, 1);
             return t.StoredWhere([&](int c, int r) { return c == 2 && r > 4 && r < 9; });
         }},
        // ---- clipboard, export ----
        {"copy and paste",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetSelection(TGridRect{w.DisplCol, w.DisplRow, w.DisplCol + 1, w.DisplRow});
             t.Grid->CopySelectionToClipboard();
             t.Grid->PasteFunc(w.DisplCol, w.DisplRow + 2);
             // The two copied cells land in row 8. A cell there counts as pasted when its text
             // names another row, giving "C2R08=C2R06".
             return t.StoredWhere([&](int c, int r) { return r == 8 && RowOf(Name(t.Grid->GetCellEx(c, r))) != "R08"; });
         }},
        {"export keeps each row's cells together",
         [](TIndexTable& t, const TWhere&) {
             TScratchFolder folder;
             const AnsiString file = (folder.Path() / "t.csv").string();
             t.Grid->SaveToCSV(file);
             const std::string text = ReadBytes(file);
             std::string mixed;
             size_t start = 0;
             while (start < text.size()) {
                 size_t end = text.find('\n', start);
                 if (end == std::string::npos)
                     end = text.size();
                 const std::string line = text.substr(start, end - start);
                 // In a line of the export, each row part such as "R06" must equal the first one.
                 // A line that mixes two rows is reported in full, and one without any 'R' is
                 // skipped.
                 const size_t r = line.find('R');
                 if (r != std::string::npos)
                     for (size_t at = line.find('R', r + 1); at != std::string::npos; at = line.find('R', at + 1))
                         if (line.compare(at, 3, line, r, 3) != 0)
                             mixed += line + ";";
                 start = end + 1;
             }
             return mixed.empty() ? std::string("rows whole") : mixed;
         }},
        // ---- painting: what the picture shows at the target's shown place ----
        {"painted colour",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetColors(w.StoreCol, w.DisplRow, clRed);
             // The neighbour gets a second colour, so a picture shifted by one row gives a
             // different answer from the right "red;lime;".
             t.Grid->SetColors(w.StoreCol, w.DisplRow + 1, clLime);
             return PaintedAt(t, w.DisplCol, w.DisplRow) + PaintedAt(t, w.DisplCol, w.DisplRow + 1);
         }},
        {"painted row flag",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetSelectionColor(clRed);
             t.Grid->GetMouseActions()->DisjunctRowSelect = true;
             t.Grid->GetMouseActions()->RowSelectPersistent = true;
             t.Grid->SetRowSelect(w.RealRow, true);
             // The flagged row must take the selection colour and the row below must not, so that
             // a flag painted one row off is noticed.
             return PaintedAt(t, w.DisplCol, w.DisplRow) + PaintedAt(t, w.DisplCol, w.DisplRow + 1);
         }},
        {"painted rows below a contracted node",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetColors(w.StoreCol, w.DisplRow, clRed);
             // R08 is coloured while it still stands two rows below the target. The contracted
             // node then hides R07, so the lime cell must be painted directly below the red one.
             t.Grid->SetColors(w.StoreCol, w.DisplRow + 2, clLime);
             t.Grid->AddNode(w.RealRow, 2);
             t.Grid->ContractNode(w.RealRow);
             return PaintedAt(t, w.DisplCol, w.DisplRow) + PaintedAt(t, w.DisplCol, w.DisplRow + 1);
         }},
        // ---- aggregates ----
        {"column sum",
         [](TIndexTable& t, const TWhere& w) {
             t.Grid->SetCellEx(w.StoreCol, w.DisplRow, "5");
             // The sum covers the target's row alone, so it must be 5. The cast drops the decimals
             // that std::to_string would add to a floating-point sum.
             return std::to_string(static_cast<int>(t.Grid->ColumnSum(w.StoreCol, w.DisplRow, w.DisplRow)));
         }},
    };

    // Each pair of operation and layout gets a new table, as operations leave options, flags and
    // changed rows behind. The traces name both in a failure.
    for (const TIndexOperation& op : operations) {
        SCOPED_TRACE(op.Name);
        std::string expected;
        for (TLayout layout : {lyPlain, lyHidden, lyNode, lyMoved}) {
            SCOPED_TRACE(LayoutNames[layout]);
            TIndexTable table(layout);
            const TWhere where = table.Find("C2R06");
            // A target that is not found would send -1 into the grid's methods, so the test stops
            // here.
            ASSERT_GE(where.DisplCol, 0);
            const std::string result = op.Run(table, where);
            // The plain layout's answer becomes the reference for the other three. It is not
            // compared with a literal, so lyPlain has to stay first in the list.
            if (layout == lyPlain)
                expected = result;
            else
                EXPECT_EQ(result, expected);
        }
    }
}
