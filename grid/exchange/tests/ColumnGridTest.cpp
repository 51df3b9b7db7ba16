// The column grid: one item per column through every structural change, the items' headers in step with
// ColumnHeaders and row 0, the order in which a cell's attributes are decided (column item, cell record,
// event), formatted cells, the header filter, the saved column order, the column definitions and the
// column items in the form stream.
#include "ExchangeTestSupport.h"
#include "framework/controls/Menus.h"
#include "framework/core/IniFiles.h"
#include "framework/testing/PublishedCheck.h"
#include "framework/testing/TestKit.h"
#include "grid/core/GridEditLink.h"
#include "grid/core/GridEditors.h"
#include "grid/core/GridSample.h"
#include "grid/exchange/ColumnGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using Texts = std::vector<AnsiString>;

namespace {

// Holds a form and the column grid the tests drive. The grid is created with the form as its owner
// and is not deleted here, so the raw pointer is good for as long as the fixture lives.
struct ColumnGridFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvaradIrur* Grid = nullptr;

    // With loaded false the call to Loaded is left out and the items keep whatever numbering they
    // were constructed with. The saved-order tests need both states, since a grid created in code
    // gets no such call.
    explicit ColumnGridFixture(int colCount = 5, int rowCount = 5, bool loaded = true)
    {
        Form->SetBounds(0, 0, 600, 400);
        Grid = new TVedIvaradIrur(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetColCount(colCount);
        Grid->SetRowCount(rowCount);
        // As a form loads it: the items numbered in their columns' order.
        if (loaded)
            Grid->Loaded();
    }
    // The index is the item's own, counting hidden columns. With a column hidden, a shown column
    // must first go through RealColIndex to find its item.
    TGridColumnItem* Item(int i) const { return Grid->GetColumns()->Items(i); }
    // Reads by real column index but stops at the shown column count. With one of six columns
    // hidden it would read indexes 0 to 4 and miss the last column, so callers unhide first or map
    // through RealColIndex themselves.
    Texts Row(int row) const
    {
        Texts texts;
        for (int col = 0; col < Grid->GetColCount(); ++col)
            texts.push_back(Grid->GetCellEx(col, row));
        return texts;
    }
    // Runs over the items, not the shown columns, so the name of a hidden column is in the result
    // too. Comparing it with Row shows whether items and cells still stand in the same order.
    Texts Names() const
    {
        Texts names;
        for (int i = 0; i < Grid->GetColumns()->Count(); ++i)
            names.push_back(Item(i)->GetName());
        return names;
    }
    // Names the items and fills row 1 with the same letters, so a column's cells and item can be followed.
    void Label(const Texts& names)
    {
        // The loop follows the names given, so a caller passes no more names than there are items
        // and needs a grid of at least two rows. Row 0 is not written, which leaves the headers
        // out of it.
        for (size_t i = 0; i < names.size(); ++i) {
            Item(static_cast<int>(i))->SetName(names[i]);
            Grid->SetCellEx(static_cast<int>(i), 1, names[i]);
        }
    }
};

}  // namespace

TEST(ColumnGrid, ColumnCountAndItemsFollowEachOther)
{
    ColumnGridFixture f(2, 4);
    EXPECT_EQ(f.Grid->GetColumns()->Count(), 2);

    // New columns take the look of the last item, and the grid's colour and font.
    f.Item(1)->SetAlignment(taRightJustify);
    f.Item(1)->SetSortStyle(ssNumeric);
    f.Item(1)->SetColor(clRed);
    // Colour and font size are set to values unlike the grid's, so the checks below can tell a
    // copied look from the grid's own.
    f.Item(1)->GetFont()->SetSize(20);
    // Growing from 2 to 5 columns creates items 2, 3 and 4. Alignment and sort style come from
    // item 1, while its red and its size 20 must not spread.
    f.Grid->SetColCount(5);
    ASSERT_EQ(f.Grid->GetColumns()->Count(), 5);
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.Item(i)->GetAlignment(), taRightJustify);
        EXPECT_EQ(f.Item(i)->GetSortStyle(), ssNumeric);
        EXPECT_EQ(f.Item(i)->GetColor(), f.Grid->GetColor());
        EXPECT_EQ(f.Item(i)->GetFont()->GetSize(), f.Grid->GetFont()->GetSize());
    }

    // Items added in code raise the column count, never to a count that is not above the fixed columns.
    f.Grid->GetColumns()->Add();
    // Here the link runs the other way: the added item is number 5 and takes the column count from
    // 5 to 6, and deleting it takes the count back.
    EXPECT_EQ(f.Grid->GetColCount(), 6);
    f.Grid->GetColumns()->Delete(5);
    EXPECT_EQ(f.Grid->GetColCount(), 5);
    // The deletion below depends on this one fixed column. With two columns, removing item 1 would
    // leave a count of 1, equal to the fixed columns, so the grid stays at 2.
    ASSERT_EQ(f.Grid->GetFixedCols(), 1);
    f.Grid->SetColCount(2);
    f.Grid->GetColumns()->Delete(1);
    EXPECT_EQ(f.Grid->GetColCount(), 2);

    // Hidden columns keep their items.
    ColumnGridFixture h(4, 3);
    // Hiding lowers the column count from 4 to 3 but leaves four items. Code that pairs items with
    // columns therefore can't assume the two counts are equal.
    h.Grid->HideColumn(2);
    EXPECT_EQ(h.Grid->GetColCount(), 3);
    EXPECT_EQ(h.Grid->GetColumns()->Count(), 4);
}

TEST(ColumnGrid, HeadersColumnHeadersAndRowZeroAgree)
{
    ColumnGridFixture f(2, 3);
    TStringList* headers = f.Grid->GetColumnHeaders();
    // The list is emptied and refilled line by line, so the grid has to cope with a header list
    // shorter than its columns between the calls.
    headers->Clear();
    headers->Add("A");
    headers->Add("B");
    EXPECT_EQ(f.Item(0)->GetHeader(), "A");
    EXPECT_EQ(f.Item(1)->GetHeader(), "B");
    EXPECT_EQ(f.Row(0), (Texts{"A", "B"}));

    // A header set through the item must reach row 0 and the header list, and leave the
    // neighbour's header as it was.
    f.Item(1)->SetHeader("Colour");
    EXPECT_EQ(f.Grid->GetCellEx(1, 0), "Colour");
    EXPECT_EQ(headers->GetCommaText(), "A,Colour");
    EXPECT_EQ(f.Item(0)->GetHeader(), "A");

    // An item without a header takes what row 0 shows.
    ColumnGridFixture g(3, 3);
    // Here the text enters through the cell. After SynchHeaders the item has it, and the header
    // list holds one line per column, three in all.
    g.Grid->SetCellEx(2, 0, "Qty");
    g.Grid->SynchHeaders();
    EXPECT_EQ(g.Item(2)->GetHeader(), "Qty");
    EXPECT_EQ(g.Grid->GetColumnHeaders()->Count(), 3);
}

TEST(ColumnGrid, EachAttributeComesFromTheColumnThenTheCellThenTheEvent)
{
    // For each attribute: the value with nothing set, after the column item, after the cell's own record
    // (where the attribute has one), and after the event; every stage overrides the one before.
    struct Case {
        const char* Attribute;
        std::function<void(TVedIvaradIrur*, TGridColumnItem*)> Column;
        // Left null for an attribute that has no record per cell. Its FromCell value then repeats
        // FromColumn, because nothing changes between those two readings.
        std::function<void(TVedIvaradIrur*)> Cell;
        std::function<void(TVedIvaradIrur*)> Event;
        // Gives the attribute back as an int, so that colours, enumerations, flags and border sets
        // can share one table and one comparison.
        std::function<int(TVedIvaradIrur*)> Read;
        int Plain, FromColumn, FromCell, FromEvent;
    };
    // Both must stay const with constant initialisers: the lambdas below capture nothing and may
    // name them for that reason alone. Cell 2,2 lies outside the header row and the fixed column,
    // where column settings apply.
    const int col = 2;
    const int row = 2;
    auto brush = [](TVedIvaradIrur* g) {
        TBrush b;
        TFont font;
        // The colour is preset because the grid changes the brush it is handed. With nothing set,
        // clWindow comes back, which is the Plain value of this case.
        b.SetColor(clWindow);
        g->GetCellColor(col, row, {}, &b, &font);
        return static_cast<int>(b.GetColor());
    };
    const Case cases[] = {
        {"colour", [](auto*, auto* item) { item->SetColor(0x111111); },
         [](auto* g) { g->SetColors(col, row, 0x222222); },
         [](auto* g) { g->OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* b, TFont*) { b->SetColor(0x333333); }; },
         brush, static_cast<int>(clWindow), 0x111111, 0x222222, 0x333333},
        {"alignment", [](auto*, auto* item) { item->SetAlignment(taCenter); },
         [](auto* g) { g->SetAlignments(col, row, taRightJustify); },
         [](auto* g) { g->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment&) { h = taLeftJustify; }; },
         [](auto* g) {
             // Left is the plain answer and also the event's. The event's stage still shows, since
             // the cell's record has made it right-justified just before.
             TAlignment h = taLeftJustify;
             TVAlignment v = vtaTop;
             g->GetCellAlign(col, row, h, v);
             return static_cast<int>(h);
         },
         taLeftJustify, taCenter, taRightJustify, taLeftJustify},
        {"may edit", [](auto*, auto* item) { item->SetReadOnly(false); },
         [](auto* g) { g->SetReadOnly(col, row, true); },
         [](auto* g) { g->OnCanEditCell = [](TObject*, int, int, bool& canEdit) { canEdit = !canEdit; }; },
         [](auto* g) {
             // Traced through the stages: true to start with, still true after the column's
             // SetReadOnly(false), false from the cell's record, then true again. The event
             // negates what it receives, so the final 1 shows that it was handed the cell's
             // answer.
             bool canEdit = true;
             g->GetCellReadOnly(col, row, canEdit);
             return static_cast<int>(canEdit);
         },
         1, 1, 0, 1},
        {"password", [](auto*, auto* item) { item->SetPassword(true); }, nullptr,
         [](auto* g) { g->OnIsPasswordCell = [](TObject*, int, int, bool& p) { p = false; }; },
         [](auto* g) {
             // Passwords have no record per cell, so the column's 1 is expected twice before the
             // event turns it to 0.
             bool password = false;
             g->GetCellPassword(col, row, password);
             return static_cast<int>(password);
         },
         0, 1, 1, 0},
        {"borders", [](auto*, auto* item) { item->SetBorders({cbTop, cbBottom}); }, nullptr,
         [](auto* g) { g->OnGetCellBorder = [](TObject*, int, int, TPen*, TCellBorders& b) { b = {cbLeft}; }; },
         [](auto* g) {
             // The pen is there because the call asks for one. The set is compared through its
             // bits: top and bottom from the column, then left alone, so the event's set replaces
             // the column's and is not added to it.
             TPen pen;
             TCellBorders borders;
             g->GetCellBorder(col, row, &pen, borders);
             return static_cast<int>(borders.Bits());
         },
         0, (1 << cbTop) | (1 << cbBottom), (1 << cbTop) | (1 << cbBottom), 1 << cbLeft},
        {"editor", [](auto*, auto* item) { item->SetEditor(edSpinEdit); }, nullptr,
         [](auto* g) { g->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edFloat; }; },
         [](auto* g) {
             // Preset to the plain editor, which must survive as long as neither the column nor
             // the event names another.
             TEditorType editor = edNormal;
             g->GetCellEditor(col, row, editor);
             return static_cast<int>(editor);
         },
         edNormal, edSpinEdit, edSpinEdit, edFloat},
        {"combo", [](auto*, auto* item) { item->SetEditor(edComboList); }, nullptr,
         [](auto* g) { g->OnHasComboBox = [](TObject*, int, int, bool& has) { has = false; }; },
         [](auto* g) { return static_cast<int>(g->HasCombo(col, row)); }, 0, 1, 1, 0},
        {"sort style", [](auto*, auto* item) { item->SetSortStyle(ssNumeric); }, nullptr,
         [](auto* g) { g->OnGetFormat = [](TObject*, int, TSortStyle& s, AnsiString&, AnsiString&) { s = ssDate; }; },
         [](auto* g) {
             // The format is asked for by column alone, without a row, so no cell record could
             // take part. Prefix and suffix are received but not compared.
             TSortStyle style = ssAutomatic;
             AnsiString prefix, suffix;
             g->GetColFormat(col, style, prefix, suffix);
             return static_cast<int>(style);
         },
         ssAutomatic, ssNumeric, ssNumeric, ssDate},
    };
    // Every case gets a grid of its own, so a setting or handler from one attribute can't colour
    // the next. Within a case the settings pile up, which is what makes the order of precedence
    // visible.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attribute);
        ColumnGridFixture f(4, 4);
        EXPECT_EQ(c.Read(f.Grid), c.Plain);
        c.Column(f.Grid, f.Item(col));
        EXPECT_EQ(c.Read(f.Grid), c.FromColumn);
        // Calling an empty std::function throws std::bad_function_call, so cases without a cell
        // record skip this step.
        if (c.Cell)
            c.Cell(f.Grid);
        EXPECT_EQ(c.Read(f.Grid), c.FromCell);
        c.Event(f.Grid);
        EXPECT_EQ(c.Read(f.Grid), c.FromEvent);
    }
}

TEST(ColumnGrid, ColumnAttributesStayInsideTheirRows)
{
    ColumnGridFixture f(4, 5);
    // Splits the five rows into the header row 0, the normal rows 1 to 3 and the footer row 4. The
    // row numbers in the checks below rest on this.
    f.Grid->SetFixedFooters(1);
    TGridColumnItem* item = f.Item(2);
    item->SetColor(0x123456);
    item->SetHeaderAlignment(taCenter);
    item->SetAlignment(taRightJustify);
    item->SetCheckTrue("X");
    item->SetEditor(edDataCheckBox);
    item->SetFixed(true);
    // Answers for whatever cell asks, so the text "event" marks the rows where the column's own
    // check text does not apply.
    f.Grid->OnGetCheckTrue = [](TObject*, int, int, AnsiString& text) { text = "event"; };

    // Presets clWindow and returns what the grid made of it. Getting clWindow back means that no
    // other colour was chosen for that row.
    auto brushOf = [&](int row) {
        TBrush brush;
        TFont font;
        brush.SetColor(clWindow);
        f.Grid->GetCellColor(2, row, {}, &brush, &font);
        return brush.GetColor();
    };
    // A fixed column looks fixed in the column body; the footer row keeps its own colour.
    EXPECT_EQ(brushOf(2), f.Grid->GetFixedColor());
    EXPECT_EQ(brushOf(4), clWindow);
    // Once the column is no longer fixed, its own colour shows in the body. The header row still
    // returns the preset, so the item's colour does not reach up to it.
    item->SetFixed(false);
    EXPECT_EQ(brushOf(0), clWindow);
    EXPECT_EQ(brushOf(2), TColor(0x123456));

    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    // The header row follows HeaderAlignment and the body follows Alignment. The two are set
    // differently above so that a mix-up would show.
    f.Grid->GetCellAlign(2, 0, h, v);
    EXPECT_EQ(h, taCenter);
    f.Grid->GetCellAlign(2, 1, h, v);
    EXPECT_EQ(h, taRightJustify);

    // The column's check text wins over the event in normal rows only.
    EXPECT_EQ(f.Grid->GetCheckTrue(2, 1), "X");
    EXPECT_EQ(f.Grid->GetCheckTrue(2, 0), "event");
    EXPECT_EQ(f.Grid->GetCheckTrue(2, 4), "event");

    // Virtual check boxes in the normal rows only.
    EXPECT_EQ(f.Grid->GetCellType(2, 1), ctDataCheckBox);
    EXPECT_EQ(f.Grid->GetCellType(2, 0), ctEmpty);
    EXPECT_EQ(f.Grid->GetCellType(2, 4), ctEmpty);
    // Row 3 is the last normal row, next to the footer. The assertion guards the dereference on
    // the following line.
    ASSERT_NE(f.Grid->GetCellGraphic(2, 3), nullptr);
    // The same column answers ctDataCheckBox as a cell type but ctVirtCheckBox as a graphic, so
    // code that tests for one constant will not match the other.
    EXPECT_EQ(f.Grid->GetCellGraphic(2, 3)->CellType, ctVirtCheckBox);
    EXPECT_EQ(f.Grid->GetCellGraphic(2, 0), nullptr);
    EXPECT_EQ(f.Grid->GetCellGraphic(1, 3), nullptr);

    // A column that keeps sizes within limits.
    item->SetMinSize(40);
    int width = 10;
    // The width is passed by reference and corrected in place: 10 is raised to the minimum of 40.
    // No MaxSize has been set here, so 5000 passes unchanged further down.
    f.Grid->UpdateColSize(2, width);
    EXPECT_EQ(width, 40);
    width = 5000;
    f.Grid->UpdateColSize(2, width);
    EXPECT_EQ(width, 5000);
}

// Automatic sizing keeps to the column's AutoMinSize and AutoMaxSize, the user's sizing to MinSize and
// MaxSize, and in both the grid's OnUpdateColumnSize has the last word.
TEST(ColumnGrid, SizingKeepsTheColumnsLimitsAndTellsTheEvent)
{
    ColumnGridFixture f(4, 3);
    // Without goColSizing the mouse drag in the second half would not resize anything.
    f.Grid->SetOptions(f.Grid->GetOptions() + goColSizing);
    f.Form->Show();
    f.Grid->SetCellEx(1, 1, "x");
    // The texts are chosen to break the limits: a single x needs far less than the minimum of 150,
    // and eighty wide letters need far more than the maximum of 50.
    f.Grid->SetCellEx(2, 1, AnsiString(80, 'W'));
    std::vector<std::pair<int, int>> told;
    f.Grid->OnUpdateColumnSize = [&](TObject*, int col, int& width) { told.emplace_back(col, width); };

    f.Item(1)->SetAutoMinSize(150);
    f.Item(2)->SetAutoMaxSize(50);
    f.Grid->SizeToWidth(1, false);
    f.Grid->SizeToWidth(2, false);
    EXPECT_EQ(f.Grid->GetColWidths(1), 150);
    EXPECT_EQ(f.Grid->GetColWidths(2), 50);
    // The widths handed to the event are already limited. A grid that told the event first would
    // have recorded the measured text widths instead.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 150}, {2, 50}}));

    told.clear();
    f.Grid->OnUpdateColumnSize = [&](TObject*, int col, int& width) {
        told.emplace_back(col, width);
        // Changes the width after noting it, so the log shows what the event was given and the
        // column shows what it gave back.
        width += 2;
    };
    f.Item(3)->SetMinSize(40);
    // The right edge of the last column is where a press takes hold of its border. The drag then
    // ends 10 pixels from the column's left side, well below the minimum of 40.
    const int border = f.Grid->CellRect(3, 0).Right;
    SendMouseMove(f.Grid, border, 8);
    SendMouseDown(f.Grid, border, 8);
    SendMouseMove(f.Grid, f.Grid->CellRect(3, 0).Left + 10, 8, {ssLeft});
    SendMouseUp(f.Grid, f.Grid->CellRect(3, 0).Left + 10, 8);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 40}}));
    // The drag asks for about 10, MinSize makes it 40, and the event adds 2. The result of 42
    // shows that the event's answer is what the column takes.
    EXPECT_EQ(f.Grid->GetColWidths(3), 42);
}

TEST(ColumnGrid, FormattedCellsRefuseFormatsThatDoNotFitOneNumber)
{
    // A format is used when it takes exactly one floating-point value. Text, integer, double, bare
    // and starred conversions leave the cell's own text. In "%8.1f kg" the 8 pads 2.5 with five
    // spaces, and "%n" groups the thousands and gives two decimals.
    struct Case {
        AnsiString Format;
        AnsiString Cell;
        AnsiString Shown;
    } cases[] = {
        {"%.2f", "3.14159", "3.14"},
        {"%8.1f kg", "2.5", "     2.5 kg"},
        {"", "3.14159", "3.14159"},
        {"%.2f", "abc", "abc"},
        {"%s", "3.5", "3.5"},
        {"%d", "3.5", "3.5"},
        {"%f %f", "3.5", "3.5"},
        {"%n", "1234.5", "1,234.50"},
        {"%", "3.5", "3.5"},
        {"%*.*f", "3.5", "3.5"},
    };
    ColumnGridFixture f(3, 3);
    // One grid serves all the cases, which works because each round overwrites both the format and
    // the cell before reading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        f.Item(1)->SetFloatFormat(c.Format);
        f.Grid->SetCellEx(1, 1, c.Cell);
        EXPECT_EQ(f.Grid->GetFormattedCell(1, 1), c.Shown);
    }
    // The event may change both the format and whether the cell counts as a number.
    f.Grid->OnGetFloatFormat = [](TObject*, int, int, bool& isFloat, AnsiString& format) {
        isFloat = true;
        format = "%.1f";
    };
    f.Grid->SetCellEx(1, 1, "2.71");
    EXPECT_EQ(f.Grid->GetFormattedCell(1, 1), "2.7");
}

TEST(ColumnGrid, CellsAndItemsTravelTogetherThroughStructuralChanges)
{
    ColumnGridFixture f(5, 4);
    f.Label({"a", "b", "c", "d", "e"});
    // Colour, filter and header font are put on column c alone, so the checks can follow it by its
    // settings as well as by its name.
    f.Item(2)->SetColor(0x0000FF);
    f.Item(2)->GetFilter()->Add("Big=>10");
    f.Item(2)->GetHeaderFont()->SetSize(30);
    std::vector<std::pair<int, int>> moves;
    f.Grid->OnAfterColumnMoved = [&](TObject*, int from, int to) { moves.emplace_back(from, to); };

    // The second argument is the place the column has after the move. Column c leaves index 2, d
    // and e close up, and c ends at index 4.
    f.Grid->MoveColumn(2, 4);
    EXPECT_EQ(f.Names(), (Texts{"a", "b", "d", "e", "c"}));
    EXPECT_EQ(f.Row(1), (Texts{"a", "b", "d", "e", "c"}));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 4}}));
    // A moved column keeps its colour and filter; its header font is the grid's again.
    EXPECT_EQ(f.Item(4)->GetColor(), TColor(0x0000FF));
    EXPECT_EQ(f.Item(4)->GetFilter()->GetCommaText(), "Big=>10");
    EXPECT_EQ(f.Item(4)->GetHeaderFont()->GetSize(), f.Grid->GetFont()->GetSize());

    // Two blank columns open at index 1 and push b from 1 to 3. Their items have empty names and
    // the grid's colour, with nothing taken from a neighbour.
    f.Grid->InsertCols(1, 2);
    EXPECT_EQ(f.Names(), (Texts{"a", "", "", "b", "d", "e", "c"}));
    EXPECT_EQ(f.Row(1), (Texts{"a", "", "", "b", "d", "e", "c"}));
    EXPECT_EQ(f.Item(1)->GetColor(), f.Grid->GetColor());

    // Takes out the same two columns, so items and cells must return to the order they had before
    // the insertion.
    f.Grid->RemoveCols(1, 2);
    EXPECT_EQ(f.Names(), (Texts{"a", "b", "d", "e", "c"}));
    EXPECT_EQ(f.Row(1), (Texts{"a", "b", "d", "e", "c"}));
}

// A column moved past (or onto the place after) a hidden column lands where the shown columns say, its item
// with it, and the hidden column comes back between the same neighbours.
TEST(ColumnGrid, AMoveBesideAHiddenColumnMovesTheShownColumnWithItsItem)
{
    // From and To count shown columns. With c hidden the grid shows a b d e f, so moving 1 to 3
    // carries b past d and e. In the full order c then stands between a and d.
    struct Case {
        int From, To;
        Texts Shown, All;
    } cases[] = {
        {1, 3, {"a", "d", "e", "b", "f"}, {"a", "c", "d", "e", "b", "f"}},
        {3, 1, {"a", "e", "b", "d", "f"}, {"a", "e", "b", "c", "d", "f"}},
        {4, 0, {"f", "a", "b", "d", "e"}, {"f", "a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.From * 10 + c.To);
        ColumnGridFixture f(6, 4);
        f.Label({"a", "b", "c", "d", "e", "f"});
        f.Grid->HideColumn(2);
        f.Grid->MoveColumn(c.From, c.To);
        Texts shown, items;
        for (int col = 0; col < f.Grid->GetColCount(); ++col) {
            // Cells and items are both looked up through RealColIndex, then compared separately,
            // so a move that shifted one without the other would fail.
            shown.push_back(f.Grid->GetCellEx(f.Grid->RealColIndex(col), 1));
            items.push_back(f.Item(f.Grid->RealColIndex(col))->GetName());
        }
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(items, c.Shown);
        // The full order can be read directly only after this, when shown and real indexes are the
        // same again.
        f.Grid->UnHideColumnsAll();
        EXPECT_EQ(f.Row(1), c.All);
        EXPECT_EQ(f.Names(), c.All);
    }
}

TEST(ColumnGrid, GroupingKeepsTheGroupedColumnsSettingsUntilUngrouped)
{
    ColumnGridFixture f(4, 5);
    f.Label({"n", "kind", "qty", "x"});
    // Starts at row 2 because Label has already put the names in row 1. The word "kind" in column
    // 1 is therefore one of the values being grouped, beside ash and oak.
    for (int row = 2; row < 5; ++row) {
        f.Grid->SetCellEx(1, row, row == 3 ? "oak" : "ash");
        f.Grid->SetCellEx(2, row, IntToStr(row));
    }
    f.Item(1)->SetAlignment(taCenter);
    f.Item(1)->SetSortStyle(ssAlphaNoCase);
    f.Grid->Group(1);
    // Grouping takes the column out of the grid together with its item, unlike hiding, where the
    // item stays in the collection.
    EXPECT_EQ(f.Grid->GetColumns()->Count(), f.Grid->GetColCount());
    EXPECT_EQ(f.Names(), (Texts{"n", "qty", "x"}));

    f.Grid->UnGroup();
    // The item returns to index 1 with its alignment and sort style, so the grid has to keep those
    // settings somewhere while the column is grouped.
    EXPECT_EQ(f.Names(), (Texts{"n", "kind", "qty", "x"}));
    EXPECT_EQ(f.Item(1)->GetAlignment(), taCenter);
    EXPECT_EQ(f.Item(1)->GetSortStyle(), ssAlphaNoCase);
}

TEST(ColumnGrid, ItemsCopyWhatTheyShouldAndFindByName)
{
    ColumnGridFixture f(3, 3);
    TGridColumnItem* source = f.Item(0);
    source->SetName("qty");
    source->SetHeader("Quantity");
    source->SetTag(7);
    source->GetComboItems()->Add("one");
    source->SetColor(0x00FF00);
    source->SetEditMask("999");
    // The popup type and the custom print font are moved off their defaults on purpose. The copy
    // is expected to show the defaults, which proves that Assign leaves these two behind.
    source->SetColumnPopupType(cpAllCellsLClick);
    source->SetPrintFontCustom(false);

    // An item without a collection has no grid column behind it, so the width reads as 0 and the
    // other settings live in the item alone.
    TGridColumnItem copy(nullptr);
    copy.Assign(source);
    EXPECT_EQ(copy.GetName(), "qty");
    EXPECT_EQ(copy.GetHeader(), "Quantity");
    EXPECT_EQ(copy.GetTag(), 7);
    EXPECT_EQ(copy.GetComboItems()->Count(), 1);
    EXPECT_EQ(copy.GetColor(), TColor(0x00FF00));
    EXPECT_EQ(copy.GetEditMask(), "999");
    EXPECT_EQ(copy.GetColumnPopupType(), cpFixedCellsRClick);
    EXPECT_TRUE(copy.GetPrintFontCustom());
    EXPECT_EQ(copy.GetWidth(), 0);

    // A narrower copy than Assign: the edit mask comes across, but the name stays empty and the
    // colour stays the grid's.
    f.Item(1)->AssignVisuals(source);
    EXPECT_EQ(f.Item(1)->GetName(), "");
    EXPECT_EQ(f.Item(1)->GetEditMask(), "999");
    EXPECT_EQ(f.Item(1)->GetColor(), f.Grid->GetColor());

    // The lookup compares case and answers null when no item has the name, so callers must test
    // the result before using it.
    EXPECT_EQ(f.Grid->GetColumnByName("qty"), source);
    EXPECT_EQ(f.Grid->GetColumnByName("QTY"), nullptr);
    EXPECT_EQ(source->GetDisplayName(), "Col 0: qty");
    EXPECT_EQ(f.Item(2)->GetDisplayName(), "Column 2");

    // Typed access to the item's cells.
    f.Item(2)->SetInts(1, 42);
    EXPECT_EQ(f.Item(2)->GetRows(1), "42");
    f.Item(2)->SetRows(2, "2.5");
    EXPECT_DOUBLE_EQ(f.Item(2)->GetFloats(2), 2.5);
    EXPECT_EQ(f.Grid->GetVersionString(), "3.0.2.0 Mar, 2006");
}

TEST(ColumnGrid, APopupMenuThatGoesIsForgotten)
{
    ColumnGridFixture f(3, 3);
    auto* menu = new TPopupMenu(f.Form.get());
    f.Item(1)->SetColumnPopup(menu);
    // The menu is destroyed while the item still refers to it. The item must drop its reference at
    // that moment, or the next popup would use freed memory.
    delete menu;
    EXPECT_EQ(f.Item(1)->GetColumnPopup(), nullptr);
}

// ---- header filter and column popups ----

TEST(ColumnHeaderFilter, TheButtonAtTheHeadersRightEdgeOpensTheList)
{
    ColumnGridFixture f(3, 4);
    f.Grid->SetDefaultColWidth(100);
    f.Grid->SetFixedCols(0);
    f.Item(1)->GetFilter()->Add("Big=>10");
    f.Item(1)->GetFilter()->Add("<5");
    const TRect header = f.Grid->CellRect(1, 0);
    // The cases walk the edges of the button. Right - 15 to Right - 4 opens the list, while one
    // pixel further out on either side does not, nor does a press too low or in the row below.
    struct Case {
        int X, Y;
        bool Opens;
    } cases[] = {
        {header.Right - 15, 5, true}, {header.Right - 4, 5, true}, {header.Right - 16, 5, false},
        {header.Right - 3, 5, false}, {header.Right - 10, header.Top + 19, false},
        {header.Right - 10, f.Grid->CellRect(1, 1).Top + 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X - header.Left);
        SendMouseDown(f.Grid, c.X, c.Y);
        SendMouseUp(f.Grid, c.X, c.Y);
        // The filter column is the index of the column whose list is open, and -1 when none is.
        EXPECT_EQ(f.Grid->GetFilterColumn(), c.Opens ? 1 : -1);
        EXPECT_EQ(f.Grid->GetDropList()->GetVisible(), c.Opens);
        if (c.Opens) {
            // A line is split at its first equals sign, so "Big=>10" is listed as Big. The line
            // "<5" has none and is listed whole.
            EXPECT_EQ(f.Grid->GetDropList()->GetItems()->GetCommaText(), "Big,<5");
            // A second press on the same header closes it.
            SendMouseDown(f.Grid, c.X, c.Y);
            EXPECT_EQ(f.Grid->GetFilterColumn(), -1);
            EXPECT_FALSE(f.Grid->GetDropList()->GetVisible());
        }
    }
}

TEST(ColumnHeaderFilter, AChoiceBecomesTheColumnsFilterCondition)
{
    ColumnGridFixture f(3, 6);
    f.Item(1)->GetFilter()->Add("Big=>10");
    f.Item(1)->GetFilter()->Add("<5");
    // Set to false so that the condition made by a choice can be seen to take this setting from
    // the item.
    f.Item(1)->SetFilterCaseSensitive(false);
    f.Grid->SetAutoFilterDisplay(true);
    const TRect header = f.Grid->CellRect(1, 0);

    // Eight pixels from the right edge is well inside the button. The list must be open before
    // FilterSelect, which otherwise ignores the choice.
    SendMouseDown(f.Grid, header.Right - 8, 4);
    ASSERT_EQ(f.Grid->GetFilterColumn(), 1);
    f.Grid->FilterSelect(f.Grid->GetDropList(), 0);
    EXPECT_EQ(f.Grid->GetFilterColumn(), -1);
    // The pointer is kept and read again after later choices, so this test relies on the filter
    // updating the column's existing condition and not replacing the object.
    TFilterData* condition = f.Grid->GetFilter()->GetColFilter(1);
    EXPECT_EQ(condition->Condition, ">10");
    EXPECT_FALSE(condition->CaseSensitive);
    EXPECT_EQ(f.Item(1)->GetHeader(), "Big");
    EXPECT_EQ(f.Grid->GetCellEx(1, 0), "Big");
    // Without automatic updates nothing is filtered yet.
    EXPECT_FALSE(f.Grid->GetFilterActive());

    // A bare line is both name and condition; the event may change the condition.
    f.Grid->OnFilterSelect = [](TObject*, int column, int index, const AnsiString& name, AnsiString& cond) {
        EXPECT_EQ(column, 1);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(name, "<5");
        // The condition arrives by reference and the list's entry has already been put in it, so
        // "<5" becomes "<5&>0" in the column's filter.
        cond += "&>0";
    };
    SendMouseDown(f.Grid, header.Right - 8, 4);
    f.Grid->FilterSelect(f.Grid->GetDropList(), 1);
    EXPECT_EQ(condition->Condition, "<5&>0");

    // Without an open list, or with an entry outside the lines, a choice changes nothing.
    f.Grid->FilterSelect(f.Grid->GetDropList(), 0);
    SendMouseDown(f.Grid, header.Right - 8, 4);
    // The list has two lines, so index 2 is just past the end. The condition stays as it was, but
    // the list closes all the same.
    f.Grid->FilterSelect(f.Grid->GetDropList(), 2);
    EXPECT_EQ(condition->Condition, "<5&>0");
    EXPECT_EQ(f.Grid->GetFilterColumn(), -1);
}

TEST(ColumnPopup, TheColumnsMenuOpensForTheClicksItsTypeNames)
{
    class TRecordingMenu : public TPopupMenu {
    public:
        using TPopupMenu::TPopupMenu;
        // Notes the position and shows nothing, so no real menu opens and holds up the test.
        void Popup(int x, int y) override { Shown.push_back(TPoint{x, y}); }
        std::vector<TPoint> Shown;
    };
    ColumnGridFixture f(3, 4);
    auto* menu = new TRecordingMenu(f.Form.get());
    f.Item(1)->SetColumnPopup(menu);
    int events = 0;
    // The handler receives the menu by reference, already set to the column's own. It is checked
    // here but not exchanged.
    f.Grid->OnColumnPopup = [&](TObject*, int col, int, TPopupMenu*& popup) {
        ++events;
        EXPECT_EQ(col, 1);
        EXPECT_EQ(popup, menu);
    };
    const TRect normal = f.Grid->CellRect(1, 2);
    const TRect fixed = f.Grid->CellRect(1, 0);

    f.Item(1)->SetColumnPopupType(cpAllCellsRClick);
    SendMouseDown(f.Grid, normal.Left + 5, normal.Top + 5, mbRight);
    SendMouseUp(f.Grid, normal.Left + 5, normal.Top + 5, mbRight);
    ASSERT_EQ(menu->Shown.size(), 1u);
    // The menu opens at the lower left corner of the cell, in screen coordinates, and not where
    // the mouse was pressed.
    EXPECT_EQ(menu->Shown[0], f.Grid->ClientToScreen(TPoint{normal.Left, normal.Bottom}));
    EXPECT_EQ(events, 1);

    // Emptied so that the following checks count from zero: none for the normal cell, then one for
    // the header.
    menu->Shown.clear();
    f.Item(1)->SetColumnPopupType(cpFixedCellsRClick);
    SendMouseDown(f.Grid, normal.Left + 5, normal.Top + 5, mbRight);
    SendMouseUp(f.Grid, normal.Left + 5, normal.Top + 5, mbRight);
    EXPECT_TRUE(menu->Shown.empty());
    SendMouseDown(f.Grid, fixed.Left + 5, fixed.Top + 5, mbRight);
    SendMouseUp(f.Grid, fixed.Left + 5, fixed.Top + 5, mbRight);
    EXPECT_EQ(menu->Shown.size(), 1u);
    // A left click is not the type's.
    SendMouseDown(f.Grid, fixed.Left + 5, fixed.Top + 5, mbLeft);
    SendMouseUp(f.Grid, fixed.Left + 5, fixed.Top + 5, mbLeft);
    EXPECT_EQ(menu->Shown.size(), 1u);
}

// ---- column order and definitions ----

TEST(ColumnPositions, ASavedOrderComesBackTheSame)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("columns.ini");
    ColumnGridFixture saved(3, 3);
    // With no fixed columns, index 0 can take part in the move as well.
    saved.Grid->SetFixedCols(0);
    saved.Label({"A", "B", "C"});
    saved.Grid->MoveColumn(2, 0);
    ASSERT_EQ(saved.Names(), (Texts{"C", "A", "B"}));
    saved.Grid->SaveColumnPositions(file, "Grid");
    {
        // The inner block closes the file's reader before another grid loads the same file.
        TIniFile ini(file);
        // Key CPn stands for the column now at place n and holds the place it started from. After
        // the move the order is C, A, B, which started at 2, 0 and 1.
        EXPECT_EQ(ini.ReadInteger("Grid", "CP0", -1), 2);
        EXPECT_EQ(ini.ReadInteger("Grid", "CP1", -1), 0);
        EXPECT_EQ(ini.ReadInteger("Grid", "CP2", -1), 1);
    }

    ColumnGridFixture loaded(3, 3);
    loaded.Grid->SetFixedCols(0);
    loaded.Label({"A", "B", "C"});
    loaded.Grid->LoadColumnPositions(file, "Grid");
    EXPECT_EQ(loaded.Names(), (Texts{"C", "A", "B"}));
    EXPECT_EQ(loaded.Row(1), (Texts{"C", "A", "B"}));

    // Saved again, the order is the same; loaded again, nothing moves.
    loaded.Grid->SaveColumnPositions(file, "Grid");
    // Loading over an order that is already in place must not apply the moves a second time. The
    // third grid then shows that the second save wrote the same list as the first.
    loaded.Grid->LoadColumnPositions(file, "Grid");
    EXPECT_EQ(loaded.Names(), (Texts{"C", "A", "B"}));
    ColumnGridFixture third(3, 3);
    third.Grid->SetFixedCols(0);
    third.Label({"A", "B", "C"});
    third.Grid->LoadColumnPositions(file, "Grid");
    EXPECT_EQ(third.Names(), (Texts{"C", "A", "B"}));
}

TEST(ColumnPositions, AGridMadeInCodeSavesTheOrderItsColumnsWereMovedInto)
{
    // No form loads this grid, so nothing numbered its columns before the user moved one.
    TScratchFolder folder;
    const AnsiString file = folder.File("columns.ini");
    ColumnGridFixture saved(3, 3, false);
    saved.Grid->SetFixedCols(0);
    saved.Label({"A", "B", "C"});
    // This move is the first moment at which the grid can learn the starting order. Without
    // numbering taken by then, the saved list could not say where the columns came from.
    saved.Grid->MoveColumn(2, 0);
    saved.Grid->SaveColumnPositions(file, "Grid");

    ColumnGridFixture loaded(3, 3, false);
    loaded.Grid->SetFixedCols(0);
    loaded.Label({"A", "B", "C"});
    loaded.Grid->LoadColumnPositions(file, "Grid");
    EXPECT_EQ(loaded.Names(), (Texts{"C", "A", "B"}));
    EXPECT_EQ(loaded.Row(1), (Texts{"C", "A", "B"}));
}

TEST(ColumnPositions, ADamagedListMovesNothing)
{
    TScratchFolder folder;
    const AnsiString file = folder.File("columns.ini");
    // A list counts when it names each of the three places once. Each case breaks that in one way,
    // and the last holds a sound list under a section that is not asked for.
    struct Case {
        const char* Why;
        const char* Section;
    } cases[] = {
        {"missing key", "[Grid]\nCP0=1\nCP1=0\n"},
        {"repeated position", "[Grid]\nCP0=1\nCP1=1\nCP2=0\n"},
        {"outside the columns", "[Grid]\nCP0=1\nCP1=5\nCP2=0\n"},
        {"negative", "[Grid]\nCP0=-1\nCP1=0\nCP2=2\n"},
        {"no section", "[Other]\nCP0=2\nCP1=0\nCP2=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        WriteBytes(file, c.Section);
        ColumnGridFixture f(3, 3);
        f.Label({"A", "B", "C"});
        // The whole list has to be checked before the first move. Several cases begin with usable
        // entries, and acting on those would leave the columns half rearranged.
        f.Grid->LoadColumnPositions(file, "Grid");
        EXPECT_EQ(f.Names(), (Texts{"A", "B", "C"}));
        EXPECT_EQ(f.Row(1), (Texts{"A", "B", "C"}));
    }
}

TEST(ColumnDefinitions, SavedDefinitionsLoadIntoAnotherGridWithoutChangingItsColumnCount)
{
    ColumnGridFixture from(2, 3);
    from.Item(0)->SetName("name");
    // An equals sign and a line break inside the header would end the value early in a plain
    // name=value format, so the stream has to carry them some other way.
    from.Item(0)->SetHeader("Name=x\ny");
    from.Item(0)->GetFilter()->Add("Oak=O*");
    from.Item(0)->GetFilter()->Add("Ash=A*");
    from.Item(1)->SetColor(0x00C000);
    from.Item(1)->SetSortStyle(ssFinancial);
    from.Item(1)->SetBorders({cbLeft, cbRight});
    from.Item(1)->GetFont()->SetStyle({fsBold, fsItalic});
    from.Item(1)->SetPrintFontCustom(false);
    from.Item(1)->SetWidth(77);
    TStringStream stream("");
    from.Grid->SaveColumnsToStream(&stream);
    const AnsiString bytes = stream.GetDataString();

    ColumnGridFixture to(5, 3);
    // Text after the record stands for whatever follows in a longer stream. Reading must stop
    // exactly at the record's end, which the position check confirms.
    TStringStream in(bytes + "rest");
    to.Grid->LoadColumnsFromStream(&in);
    EXPECT_EQ(in.GetPosition(), static_cast<Int64>(bytes.size()));
    // Loading replaces the items without touching the columns, so the grid now has five columns
    // and two items.
    EXPECT_EQ(to.Grid->GetColCount(), 5);
    ASSERT_EQ(to.Grid->GetColumns()->Count(), 2);
    EXPECT_EQ(to.Item(0)->GetName(), "name");
    EXPECT_EQ(to.Item(0)->GetHeader(), "Name=x\ny");
    EXPECT_EQ(to.Item(0)->GetFilter()->GetCommaText(), from.Item(0)->GetFilter()->GetCommaText());
    EXPECT_EQ(to.Item(1)->GetColor(), TColor(0x00C000));
    EXPECT_EQ(to.Item(1)->GetSortStyle(), ssFinancial);
    EXPECT_EQ(to.Item(1)->GetBorders(), (TCellBorders{cbLeft, cbRight}));
    EXPECT_EQ(to.Item(1)->GetFont()->GetStyle(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_FALSE(to.Item(1)->GetPrintFontCustom());
    // The width belongs to the grid's column, so loading has to pass it on to column 1 and not
    // merely keep it in the item.
    EXPECT_EQ(to.Grid->GetColWidths(1), 77);
}

namespace {

// A column definitions record around the given entries.
AnsiString Record(const AnsiString& entries)
{
    // The first line gives the number of bytes that follow. It is worked out here, so a record
    // built this way has a correct length and is refused for its values alone.
    return "TVedIvaradIrurIO " + IntToStr(static_cast<int>(entries.size())) + "\n" + entries;
}

}  // namespace

TEST(ColumnDefinitions, ADamagedStreamChangesNothing)
{
    ColumnGridFixture from(2, 3);
    TStringStream stream("");
    from.Grid->SaveColumnsToStream(&stream);
    const AnsiString good = stream.GetDataString();
    AnsiString badValue = good;
    // The replacement has the same 13 characters, which keeps the record's length right and leaves
    // the alignment value as the one fault. Should the searched text ever change, replace would
    // throw std::out_of_range here.
    badValue.replace(badValue.find("Alignment=1:0"), 13, "Alignment=1:9");
    const AnsiString damaged[] = {
        "", "garbage", good.substr(0, good.size() - 5), "TVedIvaradIrurIO 99999\nItem=0:\n", badValue,
        "TVedIvaradIrurIO 12\nItem=5:\n\n\n\n",
        // Widths and font sizes no column or font can take.
        Record("Item=0:\nWidth=10:2147483647\n"),
        Record("Item=0:\nWidth=2:-5\n"),
        Record("Item=0:\nFont.Size=11:-2147483648\n"),
        Record("Item=0:\nHeaderFont.Size=10:2147483647\n"),
        Record("Item=0:\nPrintFont.Size=11:-2147483648\n"),
    };
    for (const AnsiString& bytes : damaged) {
        SCOPED_TRACE(bytes.substr(0, 40));
        ColumnGridFixture to(3, 3);
        to.Item(1)->SetName("kept");
        TStringStream in(bytes);
        // A refused stream must leave no trace: the reading position goes back to where it began
        // and the three items stay, including the one named beforehand. Values therefore have to
        // be checked before the first item is replaced.
        EXPECT_THROW(to.Grid->LoadColumnsFromStream(&in), ZOriDidiDeriv);
        EXPECT_EQ(in.GetPosition(), 0);
        EXPECT_EQ(to.Names(), (Texts{"", "kept", ""}));
    }
}

TEST(ColumnHeaderFilter, WithAutomaticUpdatesAChoiceFiltersAtOnce)
{
    ColumnGridFixture f(3, 6);
    // Gives rows 1 to 5 the values 5, 10, 15, 20 and 25, which both conditions below divide into
    // two groups.
    for (int row = 1; row < 6; ++row)
        f.Grid->SetCellEx(1, row, IntToStr(row * 5));
    f.Item(1)->GetFilter()->Add("Big=>10");
    f.Item(1)->GetFilter()->Add("Small=<=10");
    f.Grid->SetAutoFilterUpdate(true);
    f.Form->Show();
    int done = 0;
    f.Grid->OnFilterDone = [&](TObject*) { ++done; };
    const TRect header = f.Grid->CellRect(1, 0);

    SendMouseDown(f.Grid, header.Right - 8, 4);
    f.Grid->FilterSelect(f.Grid->GetDropList(), 0);
    EXPECT_TRUE(f.Grid->GetFilterActive());
    // The condition above 10 keeps 15, 20 and 25, and with the header that makes four rows. The
    // first match, 15, moves up to row 1.
    EXPECT_EQ(f.Grid->GetRowCount(), 4);
    EXPECT_EQ(f.Grid->GetCellEx(1, 1), "15");
    EXPECT_EQ(f.Grid->GetRow(), 1);
    EXPECT_EQ(done, 1);

    // The next choice, made with Enter in the list, replaces the column's condition and filters all rows
    // again.
    SendMouseDown(f.Grid, header.Right - 8, 4);
    ASSERT_TRUE(f.Grid->GetDropList()->GetVisible());
    f.Grid->GetDropList()->SetItemIndex(1);
    SendKeyTo(f.Grid->GetDropList(), VK_RETURN);
    EXPECT_FALSE(f.Grid->GetDropList()->GetVisible());
    // Two matches, 5 and 10, and the header. Had the new condition been applied to the rows left
    // by the first choice, nothing would have matched.
    EXPECT_EQ(f.Grid->GetRowCount(), 3);
    EXPECT_EQ(f.Grid->GetCellEx(1, 2), "10");
    EXPECT_EQ(f.Grid->GetFilter()->Count(), 1);
    EXPECT_EQ(done, 2);

    // A release of the mouse in the list chooses too.
    SendMouseDown(f.Grid, header.Right - 8, 4);
    // This release belongs to the press that opened the list, so it must not count as a choice or
    // close the list again.
    SendMouseUp(f.Grid, header.Right - 8, 4);
    ASSERT_TRUE(f.Grid->GetDropList()->GetVisible());
    // A click near the top left corner falls on the first entry, Big, so the condition goes back
    // to above 10.
    SendClick(f.Grid->GetDropList(), 5, 5);
    EXPECT_FALSE(f.Grid->GetDropList()->GetVisible());
    EXPECT_EQ(f.Grid->GetFilter()->GetColFilter(1)->Condition, ">10");
    EXPECT_EQ(done, 3);
}

TEST(ColumnPositions, ResettingTheOrganizationPutsEveryItemAtItsSavedPosition)
{
    // A fixed seed gives the same twenty orders on each run with the same library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        ColumnGridFixture f(6, 3);
        f.Grid->SetFixedCols(0);
        f.Label({"0", "1", "2", "3", "4", "5"});
        std::vector<int> positions{0, 1, 2, 3, 4, 5};
        std::shuffle(positions.begin(), positions.end(), random);
        for (int i = 0; i < 6; ++i)
            f.Item(i)->SetSavedPosition(positions[static_cast<size_t>(i)]);
        f.Grid->GetColumns()->ResetOrganization();
        for (int i = 0; i < 6; ++i) {
            // Saved positions must now rise from 0 to 5 along the columns, whichever order they
            // were shuffled into.
            EXPECT_EQ(f.Item(i)->GetSavedPosition(), i);
            // The cells went with their items.
            EXPECT_EQ(f.Grid->GetCellEx(i, 1), f.Item(i)->GetName());
        }
    }
    // Positions that are no permutation move nothing.
    ColumnGridFixture f(3, 3);
    f.Label({"A", "B", "C"});
    // Position 2 is given twice and position 1 not at all, so there is no order to restore and the
    // columns stay.
    f.Item(0)->SetSavedPosition(2);
    f.Item(1)->SetSavedPosition(2);
    f.Item(2)->SetSavedPosition(0);
    f.Grid->GetColumns()->ResetOrganization();
    EXPECT_EQ(f.Names(), (Texts{"A", "B", "C"}));
}

// ---- the column's settings on the editors and on paper ----

TEST(ColumnGrid, AnEditStartHandsTheColumnsChoicesRangeAndLinkToTheEditors)
{
    ColumnGridFixture f(5, 4);
    TGridColumnItem* combo = f.Item(1);
    combo->SetEditor(edComboList);
    combo->GetComboItems()->Add("oak");
    combo->GetComboItems()->Add("beech");
    combo->SetDropDownCount(3);
    TGridColumnItem* spin = f.Item(2);
    spin->SetEditor(edSpinEdit);
    spin->SetSpinMin(5);
    spin->SetSpinMax(9);
    spin->SetSpinStep(2);
    // The form owns the link. The test deletes it early, further down, to see that the references
    // to it are cleared.
    auto* link = new TEditLink(f.Form.get());
    f.Item(3)->SetEditor(edCustom);
    f.Item(3)->SetEditLink(link);
    // The grid's event runs after the column and may add to its choices.
    f.Grid->OnGetEditorType = [&](TObject*, int col, int, TEditorType&) {
        if (col == 1)
            f.Grid->AddComboString("ash");
    };
    auto comboItems = [&] {
        Texts items;
        for (int i = 0; i < f.Grid->GetComboEditor()->Items()->Count(); ++i)
            items.push_back(f.Grid->GetComboEditor()->Items()->Get(i));
        return items;
    };

    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
    f.Form->Show();
    ProcessPendingMessages();
    // The key press below is meant for the grid, so the form must be shown and the focus settled
    // first. That is why pending messages are processed around this call.
    f.Grid->SetFocus();
    ProcessPendingMessages();
    f.Grid->MoveColRow(1, 1, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(f.Grid->GetEditorShowing());
    // The column's two choices come first and the event's addition last, so the event adds to a
    // list the column has already filled.
    EXPECT_EQ(comboItems(), (Texts{"oak", "beech", "ash"}));
    EXPECT_EQ(f.Grid->GetComboEditor()->GetDropDownCount(), 3);
    // While the combo is open, asking another column's editor leaves the open control's settings alone.
    TEditorType editor = edNormal;
    // With an editor open, the query still names the right editor type but does not load the spin
    // editor, whose maximum is therefore not yet 9.
    f.Grid->GetCellEditor(2, 1, editor);
    EXPECT_EQ(editor, edSpinEdit);
    EXPECT_EQ(comboItems(), (Texts{"oak", "beech", "ash"}));
    EXPECT_NE(f.Grid->GetSpinEditor()->GetMaxValue(), 9);
    f.Grid->HideInplaceEdit();
    ASSERT_FALSE(f.Grid->GetEditorShowing());

    // The same query as before, now with no editor open, and this time it fills in the column's
    // range and step. The order of these two halves is the point of the test.
    f.Grid->GetCellEditor(2, 1, editor);
    EXPECT_EQ(f.Grid->GetSpinEditor()->GetMinValue(), 5);
    EXPECT_EQ(f.Grid->GetSpinEditor()->GetMaxValue(), 9);
    EXPECT_EQ(f.Grid->GetSpinEditor()->GetIncrement(), 2);
    EXPECT_EQ(f.Grid->GetGridEditLink(), nullptr);
    // Moving on to a column with a link puts that link in the grid. For the spin column just
    // before, the grid held none.
    f.Grid->GetCellEditor(3, 1, editor);
    EXPECT_EQ(editor, edCustom);
    EXPECT_EQ(f.Grid->GetGridEditLink(), link);

    // The link travels with copies of the item and is forgotten when it goes.
    TGridColumnItem copy(nullptr);
    copy.Assign(f.Item(3));
    EXPECT_EQ(copy.GetEditLink(), link);
    // Both the item and the grid held this pointer, so both have to let go of it when the link is
    // destroyed.
    delete link;
    EXPECT_EQ(f.Item(3)->GetEditLink(), nullptr);
    EXPECT_EQ(f.Grid->GetGridEditLink(), nullptr);
}

TEST(ColumnGrid, PrintFontsComeFromTheColumnOrThePrintSettings)
{
    ColumnGridFixture f(4, 4);
    // The names are markers and need not exist as fonts. The checks compare the name alone to
    // learn which source the font came from.
    f.Grid->GetPrintSettings()->GetFont()->SetName("Body");
    f.Grid->GetPrintSettings()->GetFixedFont()->SetName("Heading");
    f.Item(1)->GetPrintFont()->SetName("Column");
    f.Item(2)->SetPrintFontCustom(false);
    f.Grid->SetFontNames(1, 3, "Cell");
    struct Case { int col, row; AnsiString font; } cases[] = {
        {1, 2, "Column"},    // the column's own print font
        {1, 3, "Cell"},      // ... with the cell's font name over it
        {2, 2, "Body"},      // the print settings' font
        {1, 0, "Heading"},   // fixed rows: the print settings' fixed font
        {2, 0, "Heading"},
        {0, 2, "Heading"},   // fixed column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToStr(c.col) + "," + IntToStr(c.row));
        TBrush brush;
        TFont font;
        // A starting name that no case expects, so a call that left the font alone would fail.
        font.SetName("Unchanged");
        f.Grid->GetCellPrintColor(c.col, c.row, {}, &brush, &font);
        EXPECT_EQ(font.GetName(), c.font);
    }
}

TEST(ColumnGrid, TheGallerysSeriesGridSortsOnAHeaderClickFiltersAndFinds)
{
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 760, 460);
    // The cast gives null when the sample holds another kind of grid, and the assertion then stops
    // the test before the pointer is used.
    auto* grid = dynamic_cast<TVedIvaradIrur*>(AddStringGridSampleToGallery(form.get()).Series);
    ASSERT_NE(grid, nullptr);
    form->Show();
    ProcessPendingMessages();
    // Starts below the header and reads the row count anew at each call, so the list shrinks and
    // grows with the filter.
    auto names = [&] {
        Texts texts;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            texts.push_back(grid->GetCellEx(0, row));
        return texts;
    };
    const Texts unsorted = names();
    const TRect header = grid->CellRect(0, 0);
    // Two clicks on the name header: sorted one way, then the other, the colours going with their names.
    const TColor ofAir = grid->GetColors(1, 2);
    Texts first, second;
    for (Texts* order : {&first, &second}) {
        // The press is near the left edge, well away from the filter button on the right, so it
        // sorts and does not open the list.
        SendMouseDown(grid, header.Left + 20, header.Top + 5);
        SendMouseUp(grid, header.Left + 20, header.Top + 5);
        *order = names();
    }
    // Either direction is accepted for the first click, as long as the second click gives the
    // exact reverse.
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()) || std::is_sorted(first.rbegin(), first.rend()));
    EXPECT_NE(first, unsorted);
    EXPECT_EQ(second, Texts(first.rbegin(), first.rend()));
    // Names are collected from row 1 onwards, so the place in this list is one less than the grid
    // row, hence the added 1 below.
    const auto air = std::find(second.begin(), second.end(), "Temperatura vazduha") - second.begin();
    EXPECT_EQ(grid->GetColors(1, static_cast<int>(air) + 1), ofAir);

    // The header's filter button offers the choices; one filters at once.
    SendMouseDown(grid, header.Right - 8, header.Top + 4);
    ASSERT_TRUE(grid->GetDropList()->GetVisible());
    EXPECT_EQ(grid->GetDropList()->GetItems()->GetCommaText(), "Temperature,Komore");
    grid->GetDropList()->SetItemIndex(1);
    SendKeyTo(grid->GetDropList(), VK_RETURN);
    Texts shown = names();
    // The rows stand in the order of the last sort, so they are sorted here to compare the set of
    // names and not their order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Texts{"Komora 2", "Komora 3"}));
    // Brings the filtered rows back, since the search below looks for a name that the filter has
    // hidden.
    grid->SetFilterActive(false);

    // The find bar below searches while typing.
    ASSERT_TRUE(grid->GetSearchFooter()->GetVisible());
    grid->GetSearchPanel()->SearchEdit()->SetText("Vlaž");
    EXPECT_EQ(grid->GetCellEx(0, grid->GetRow()), "Vlažnost");
}

namespace column_grid_stream {

TEST(ColumnGridStream, ColumnItemsComeBackWithTheirSettings)
{
    TVedIvaradIrur source(nullptr);
    source.SetColCount(3);
    // The assertion protects the access to item 1 below, and shows that a grid without a form
    // makes its items too.
    ASSERT_EQ(source.GetColumns()->Count(), 3);
    TGridColumnItem* column = source.GetColumns()->Items(1);
    column->SetHeader("Kiln");
    column->SetName("kiln");
    column->SetEditor(edSpinEdit);
    column->SetSpinMax(40);
    column->SetColor(clYellow);
    column->SetAlignment(taRightJustify);
    column->SetBorders(TCellBorders{cbTop, cbBottom});
    column->GetFilter()->Add("Hot=>80");
    column->GetHeaderFont()->SetStyle(TFontStyles{fsItalic});
    column->SetPrintFontCustom(false);
    source.SetAutoFilterUpdate(true);

    // The state goes through a stream into a second grid that has had no column count set, so the
    // three columns found there must come from the stream.
    std::unique_ptr<TMemoryStream> stream = published_check::Written(&source);
    TVedIvaradIrur target(nullptr);
    ReadComponentState(stream.get(), &target);

    ASSERT_EQ(target.GetColumns()->Count(), 3);
    EXPECT_EQ(target.GetColCount(), 3);
    TGridColumnItem* read = target.GetColumns()->Items(1);
    EXPECT_EQ(read->GetHeader(), "Kiln");
    EXPECT_EQ(target.GetColumnByName("kiln"), read);
    EXPECT_EQ(read->GetEditor(), edSpinEdit);
    EXPECT_EQ(read->GetSpinMax(), 40);
    EXPECT_EQ(read->GetColor(), clYellow);
    EXPECT_EQ(read->GetAlignment(), taRightJustify);
    EXPECT_EQ(read->GetBorders(), (TCellBorders{cbTop, cbBottom}));
    EXPECT_EQ(read->GetFilter()->GetCommaText(), "Hot=>80");
    EXPECT_TRUE(read->GetHeaderFont()->GetStyle().Contains(fsItalic));
    EXPECT_FALSE(read->GetPrintFontCustom());
    EXPECT_TRUE(target.GetAutoFilterUpdate());
}

}  // namespace

// Beside each class stands a property set apart from the round trip, with the reason. For Width it
// is the behaviour seen above, where an item without a grid reads a width of 0.
INSTANTIATE_TEST_SUITE_P(ColumnGrid, PublishedRoundTrip,
                         testing::Values(PublishedClass<TVedIvaradIrur>(
                                             "TVedIvaradIrur",
                                             {{"ColumnHeaders", "the column grid rebuilds it from its items' Header"}}),
                                         PublishedClass<TGridColumnItem>(
                                             "TGridColumnItem",
                                             {{"Width", "an item outside a grid has no column to hold a width"}})), PublishedClassName);
