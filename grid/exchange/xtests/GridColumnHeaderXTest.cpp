// The column grid's header filter list and its column menus in a real window: the list opened with the
// real mouse on the filter button at a header's right edge, a choice made with a click or with the keys
// filtering the grid, a second click on the header closing it, and a column's menu popped up below the
// cell by a right click. Every wait runs this program's event loop.
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/GridEditors.h"
#include "grid/exchange/ColumnGrid.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Cardinal HeaderPatience = 30000;

// Column 1 holds 5, 10, ..., 40; its header offers two filters; the grid filters on each choice.
struct HeaderWindow {
    using Texts = std::vector<AnsiString>;
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvaradIrur* Grid = nullptr;
    TRealInput Input;
    int Done = 0;

    HeaderWindow()
    {
        Form->SetBounds(40, 40, 520, 360);
        Grid = new TVedIvaradIrur(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 340);
        Grid->SetColCount(3);
        Grid->SetRowCount(9);
        Grid->Loaded();
        Grid->SetColWidths(1, 120);
        for (int row = 1; row < 9; ++row) {
            Grid->SetCellEx(1, row, IntToStr(row * 5));
            Grid->SetCellEx(2, row, "Kiln " + IntToStr(row));
        }
        Item(1)->GetFilter()->Add("Big=>20");
        Item(1)->GetFilter()->Add("Small=<=10");
        Item(1)->GetFilter()->Add("All=*");
        Grid->SetAutoFilterUpdate(true);
        Grid->SetAutoFilterDisplay(true);
        Grid->OnFilterDone = [this](TObject*) { ++Done; };
        Form->Show();
    }
    TGridColumnItem* Item(int i) const { return Grid->GetColumns()->Items(i); }
    TPoint FilterButton() const
    {
        const TRect r = Grid->CellRect(1, 0);
        return ScreenPointOf(Grid, {r.Right - 9, r.Top + 8});
    }
    Texts Column(int col) const
    {
        Texts texts;
        for (int row = Grid->GetFixedRows(); row < Grid->GetRowCount(); ++row)
            texts.push_back(Grid->GetCellEx(col, row));
        return texts;
    }
    // Opens the list with a click on the filter button; true once it is shown and holds the keyboard.
    bool OpenList()
    {
        Input.Click(FilterButton());
        return WaitUntil([&] { return Grid->GetDropList()->GetVisible() && Grid->GetDropList()->Focused(); },
                         HeaderPatience);
    }
    TPoint Entry(int index) const
    {
        TDropList* list = Grid->GetDropList();
        const TRect r = list->ItemRect(index);
        return ScreenPointOf(list, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
};

}  // namespace

TEST(ColumnHeaderFilterOnScreen, TheFilterButtonOpensTheListAndAChoiceFiltersTheGrid)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));
    TDropList* list = w.Grid->GetDropList();

    // The button at the header's right edge opens the list below it with the filters' names.
    ASSERT_TRUE(w.OpenList());
    EXPECT_EQ(w.Grid->GetFilterColumn(), 1);
    EXPECT_EQ(list->GetItems()->GetCommaText(), "Big,Small,All");
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(list->GetTop(), w.Grid->CellRect(1, 0).Top + 16);
    EXPECT_EQ(list->GetLeft(), w.Grid->CellRect(1, 0).Left);

    // A click on an entry chooses it: the grid keeps the rows it lets through and the header names it.
    w.Input.Click(w.Entry(1));
    ASSERT_TRUE(WaitUntil([&] { return w.Done == 1; }, HeaderPatience)) << "the click in the list chose nothing";
    EXPECT_FALSE(list->GetVisible());
    EXPECT_EQ(w.Grid->GetFilterColumn(), -1);
    EXPECT_TRUE(w.Grid->GetFilterActive());
    EXPECT_EQ(w.Column(1), (HeaderWindow::Texts{"5", "10"}));
    EXPECT_EQ(w.Grid->GetCellEx(1, 0), "Small");
    EXPECT_EQ(w.Grid->GetRow(), 1);

    // Opened again, the keys choose: Down to the first entry's neighbour, Enter.
    ASSERT_TRUE(w.OpenList());
    w.Input.Key(VK_DOWN);
    w.Input.Key(VK_DOWN);
    w.Input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return w.Done == 2; }, HeaderPatience)) << "Enter in the list chose nothing";
    EXPECT_FALSE(list->GetVisible());
    EXPECT_EQ(w.Column(1), (HeaderWindow::Texts{"5", "10", "15", "20", "25", "30", "35", "40"}));
    EXPECT_EQ(w.Grid->GetCellEx(1, 0), "All");
    EXPECT_EQ(w.Grid->GetFilter()->Count(), 1);

    // A second click on the header of the open list closes it and chooses nothing; so does a click on a
    // cell beside the list.
    ASSERT_TRUE(w.OpenList());
    w.Input.Click(w.FilterButton());
    ASSERT_TRUE(WaitUntil([&] { return !list->GetVisible(); }, HeaderPatience));
    EXPECT_EQ(w.Grid->GetFilterColumn(), -1);
    ASSERT_TRUE(w.OpenList());
    const TRect cell = w.Grid->CellRect(0, 3);
    ASSERT_LE(cell.Right, list->GetLeft());
    w.Input.Click(ScreenPointOf(w.Grid, {cell.Left + 10, cell.Top + 5}));
    ASSERT_TRUE(WaitUntil([&] { return !list->GetVisible(); }, HeaderPatience));
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
    EXPECT_EQ(w.Done, 2);
    EXPECT_EQ(w.Grid->GetCellEx(1, 0), "All");
}

TEST(ColumnHeaderFilterOnScreen, InALowGridTheListStaysInsideItAndItsLastEntryIsWithinReach)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    w.Grid->SetBounds(0, 0, 500, 90);
    for (int k = 0; k < 12; ++k)
        w.Item(2)->GetFilter()->Add("F" + IntToStr(k) + "=*" + IntToStr(k % 8 + 1));
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));
    TDropList* list = w.Grid->GetDropList();
    const TRect header = w.Grid->CellRect(2, 0);
    w.Input.Click(ScreenPointOf(w.Grid, {header.Right - 9, header.Top + 8}));
    ASSERT_TRUE(WaitUntil([&] { return list->GetVisible() && list->Focused(); }, HeaderPatience));

    // A list reaching past the grid's bottom would be cut off there, its lower entries out of reach.
    EXPECT_LE(list->GetTop() + list->GetHeight(), w.Grid->GetClientHeight());
    EXPECT_EQ(list->GetTop(), header.Top + 16);
    const TPoint middle = ScreenPointOf(list, {list->GetClientWidth() / 2, list->GetClientHeight() / 2});
    w.Input.Wheel(middle, -6);
    ASSERT_TRUE(WaitUntil([&] { return list->ItemRect(11).Bottom <= list->GetClientHeight(); }, HeaderPatience))
        << "the wheel does not bring the last entry into the list";
    // On the screen the entry's place shows the list, not what lies around the grid.
    const TRect entry = list->ItemRect(11);
    const TPoint at = ScreenPointOf(list, {entry.Right - 4, (entry.Top + entry.Bottom) / 2});
    const auto shot = GrabScreenArea(TRect(at.X, at.Y, at.X + 1, at.Y + 1));
    EXPECT_EQ(PixelOf(shot.get(), 0, 0), ColorToRGB(w.Grid->GetFilterDropDown()->GetColor()));
    w.Input.Click(w.Entry(11));
    ASSERT_TRUE(WaitUntil([&] { return w.Done == 1; }, HeaderPatience)) << "the click on the last entry chose nothing";
    EXPECT_EQ(w.Grid->GetCellEx(2, 0), "F11");
    EXPECT_EQ(w.Column(2), (HeaderWindow::Texts{"Kiln 4"}));
}

TEST(ColumnPopupOnScreen, ARightClickOnACellPopsTheColumnsMenuUpBelowIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    auto* menu = new TPopupMenu(w.Form.get());
    int ran = 0;
    for (const char* caption : {"Sort up", "Sort down"}) {
        auto* entry = new TMenuItem(w.Form.get());
        entry->SetCaption(caption);
        entry->OnClick = [&ran](TObject*) { ++ran; };
        menu->Items()->Add(entry);
    }
    w.Item(2)->SetColumnPopup(menu);
    w.Item(2)->SetColumnPopupType(cpNormalCellsRClick);
    std::vector<TPoint> events;
    w.Grid->OnColumnPopup = [&](TObject*, int col, int row, TPopupMenu*&) { events.emplace_back(col, row); };
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));

    // A right click in a fixed row asks the event (a right click is the type's button) but pops no menu.
    const TRect header = w.Grid->CellRect(2, 0);
    w.Input.Click(ScreenPointOf(w.Grid, {header.Left + 10, header.Top + 5}), mbRight);
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
    EXPECT_TRUE(OpenNativeMenuEntries().empty());
    EXPECT_EQ(events, (std::vector<TPoint>{{2, 0}}));

    // A right click on a normal cell pops the menu up with its top left at the cell's bottom left.
    const TRect cell = w.Grid->CellRect(2, 3);
    w.Input.Click(ScreenPointOf(w.Grid, {cell.Left + 10, cell.Top + 5}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, HeaderPatience))
        << "the right click did not open the column's menu";
    EXPECT_EQ(events, (std::vector<TPoint>{{2, 0}, {2, 3}}));
    const std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    const TPoint corner = ScreenPointOf(w.Grid, {cell.Left, cell.Bottom});
    EXPECT_NEAR(entries[0].Bounds.Left, corner.X, 8);
    EXPECT_NEAR(entries[0].Bounds.Top, corner.Y, 8);

    // A click on an entry runs it and closes the menu.
    const TRect second = entries[1].Bounds;
    w.Input.Click({(second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return ran == 1; }, HeaderPatience)) << "the click on the entry ran nothing";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, HeaderPatience));
}

TEST(ColumnHeaderSortOnScreen, HeaderClicksSortByTheColumnsStyleAndTurnTheDirection)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    w.Item(1)->GetFilter()->Clear();
    w.Grid->GetSortSettings()->SetShow(true);
    w.Grid->SetOptions(w.Grid->GetOptions() + goColSizing);
    w.Item(1)->SetSortStyle(ssNumeric);
    w.Item(2)->SetSortStyle(ssAlphabetic);
    w.Item(2)->SetMinSize(40);
    const std::vector<int> values{25, 5, 40, 10, 35, 15, 30, 20};
    for (int row = 1; row < 9; ++row)
        w.Grid->SetCellEx(1, row, IntToStr(values[row - 1]));
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));
    // Each click lands at the other side of the header from the one before, so no two are a double click.
    bool right = false;
    auto clickHeader = [&](int col) {
        right = !right;
        const TRect r = w.Grid->CellRect(col, 0);
        w.Input.Click(ScreenPointOf(w.Grid, {right ? r.Right - 25 : r.Left + 12, (r.Top + r.Bottom) / 2}));
        return w.Input.WaitUntilHandled(HeaderPatience);
    };

    // The first click sorts ascending by the column's numbers, not by their texts.
    ASSERT_TRUE(clickHeader(1));
    EXPECT_EQ(w.Column(1), (HeaderWindow::Texts{"5", "10", "15", "20", "25", "30", "35", "40"}));
    EXPECT_EQ(w.Grid->GetSortSettings()->Column, 1);
    // The rows moved whole: each kiln kept its number.
    EXPECT_EQ(w.Grid->GetCellEx(2, 1), "Kiln 2");
    // A second click on the same header turns the direction.
    ASSERT_TRUE(clickHeader(1));
    EXPECT_EQ(w.Column(1), (HeaderWindow::Texts{"40", "35", "30", "25", "20", "15", "10", "5"}));
    EXPECT_EQ(w.Grid->GetSortSettings()->Direction, sdDescending);
    // Another header sorts by its column, ascending again.
    ASSERT_TRUE(clickHeader(2));
    EXPECT_EQ(w.Grid->GetSortSettings()->Column, 2);
    EXPECT_EQ(w.Grid->GetSortSettings()->Direction, sdAscending);
    EXPECT_EQ(w.Column(2), (HeaderWindow::Texts{"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7",
                                                "Kiln 8"}));

    // Dragging the column's right border far to the left stops at the column's smallest width.
    const TRect header = w.Grid->CellRect(2, 0);
    const int y = (header.Top + header.Bottom) / 2;
    w.Input.Drag(ScreenPointOf(w.Grid, {header.Right - 1, y}), ScreenPointOf(w.Grid, {header.Left + 5, y}));
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
    EXPECT_EQ(w.Grid->GetColWidths(2), 40);
    EXPECT_EQ(w.Grid->GetSortSettings()->Column, 2) << "the drag sorted";
}

// The other ways a header click sorts, with the real mouse: a grid with nodes sorts each group within
// itself; a third click on the sort column goes back to the first order when the grid may undo a sort;
// with sort positions shown, a Shift-click adds a column to the sort or turns its direction there; an
// open edit is written first; row selection keeps its horizontal scroll.
TEST(ColumnHeaderSortOnScreen, HeaderClicksSortGroupsUndoAddColumnsWithShiftWriteTheEditAndKeepTheScroll)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    using Texts = HeaderWindow::Texts;
    auto prepare = [](HeaderWindow& w, const Texts& names) {
        w.Item(1)->GetFilter()->Clear();
        w.Grid->GetSortSettings()->SetShow(true);
        w.Item(1)->SetSortStyle(ssNumeric);
        w.Item(2)->SetSortStyle(ssAlphabetic);
        for (int row = 1; row < 9; ++row)
            w.Grid->SetCellEx(2, row, names[static_cast<size_t>(row - 1)]);
        return WaitUntilExposed(w.Form.get(), HeaderPatience);
    };
    // Each click lands at the other side of the header from the one before, so no two are a double click.
    bool right = false;
    auto clickHeader = [&](HeaderWindow& w, int col, TShiftState shift = {}) {
        right = !right;
        const TRect r = w.Grid->CellRect(col, 0);
        if (!shift.Empty())
            w.Input.HoldModifiers(shift, true);
        w.Input.Click(ScreenPointOf(w.Grid, {right ? r.Right - 25 : r.Left + 12, (r.Top + r.Bottom) / 2}));
        if (!shift.Empty())
            w.Input.HoldModifiers(shift, false);
        return w.Input.WaitUntilHandled(HeaderPatience);
    };

    {
        HeaderWindow w;
        ASSERT_TRUE(prepare(w, {"Group 1", "Kiln c", "Kiln a", "Kiln b", "Group 2", "Kiln z", "Kiln x", "Kiln y"}));
        w.Grid->AddNode(1, 4);
        w.Grid->AddNode(5, 4);
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), (Texts{"Group 1", "Kiln a", "Kiln b", "Kiln c", "Group 2", "Kiln x", "Kiln y", "Kiln z"}));
        EXPECT_TRUE(w.Grid->IsNode(1));
        EXPECT_TRUE(w.Grid->IsNode(5));
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), (Texts{"Group 1", "Kiln c", "Kiln b", "Kiln a", "Group 2", "Kiln z", "Kiln y", "Kiln x"}));
    }
    {
        HeaderWindow w;
        const Texts first{"Kiln 4", "Kiln 2", "Kiln 7", "Kiln 1", "Kiln 8", "Kiln 3", "Kiln 6", "Kiln 5"};
        ASSERT_TRUE(prepare(w, first));
        w.Grid->GetSortSettings()->UndoSort = true;
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7", "Kiln 8"}));
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 8", "Kiln 7", "Kiln 6", "Kiln 5", "Kiln 4", "Kiln 3", "Kiln 2", "Kiln 1"}));
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), first) << "the third click goes back to the first order";
        EXPECT_EQ(w.Grid->GetSortSettings()->Column, -1);
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7", "Kiln 8"}));
    }
    {
        HeaderWindow w;
        ASSERT_TRUE(prepare(w, {"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7", "Kiln 8"}));
        w.Grid->GetSortSettings()->IndexShow = true;
        for (int row = 1; row < 9; ++row)
            w.Grid->SetCellEx(1, row, row % 2 ? "2" : "1");
        ASSERT_TRUE(clickHeader(w, 1));  // by column 1 alone: equal numbers keep their order
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 2", "Kiln 4", "Kiln 6", "Kiln 8", "Kiln 1", "Kiln 3", "Kiln 5", "Kiln 7"}));
        ASSERT_TRUE(clickHeader(w, 2, TShiftState{ssShift}));  // column 2 joins, ascending
        ASSERT_TRUE(clickHeader(w, 2, TShiftState{ssShift}));  // and turns descending
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 8", "Kiln 6", "Kiln 4", "Kiln 2", "Kiln 7", "Kiln 5", "Kiln 3", "Kiln 1"}));
        EXPECT_EQ(w.Column(1), (Texts{"1", "1", "1", "1", "2", "2", "2", "2"}));
        ASSERT_TRUE(clickHeader(w, 2));  // without Shift: column 2 alone
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7", "Kiln 8"}));
    }
    {
        // A comparison that raises: the program hears of it, the rows stay whole and merged as they were,
        // and the grid paints again.
        HeaderWindow w;
        ASSERT_TRUE(prepare(w, {"oak", "oak", "ash", "ash", "elm", "elm", "fir", "fir"}));
        w.Item(1)->SetSortStyle(ssCustom);
        w.Grid->OnCustomCompare = [](TObject*, const AnsiString&, const AnsiString&, int&) {
            throw Exception("no comparison");
        };
        w.Grid->GetSortSettings()->AutoColumnMerge = true;
        w.Grid->GetMergedColumns()->Add(2);
        w.Grid->ApplyColumnMerge();
        ASSERT_TRUE(w.Grid->IsMergedCell(2, 1));
        int raised = 0;
        const TExceptionEvent previous = Application->OnException;
        Application->OnException = [&](TObject*, Exception*) { ++raised; };
        const bool handled = clickHeader(w, 1);
        Application->OnException = previous;
        ASSERT_TRUE(handled);
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(w.Column(2), (Texts{"oak", "oak", "ash", "ash", "elm", "elm", "fir", "fir"}));
        EXPECT_TRUE(w.Grid->IsMergedCell(2, 1));
        EXPECT_TRUE(w.Grid->IsMergedCell(2, 7));
        EXPECT_EQ(w.Grid->GetUpdateCount(), 0);
    }
    {
        // A click on a header while a cell is being edited: the edit is written, and sorts with the rest.
        HeaderWindow w;
        ASSERT_TRUE(prepare(w, {"Kiln 4", "Kiln 2", "Kiln 7", "Kiln 1", "Kiln 8", "Kiln 3", "Kiln 6", "Kiln 5"}));
        w.Grid->SetOptions(w.Grid->GetOptions() + goEditing);
        const TRect cell = w.Grid->CellRect(2, 3);
        w.Input.Click(ScreenPointOf(w.Grid, {cell.Left + 10, (cell.Top + cell.Bottom) / 2}));
        ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetCol() == 2 && w.Grid->GetRow() == 3 && w.Grid->Focused(); },
                              HeaderPatience));
        w.Input.Key(VK_F2);
        ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetEditorShowing(); }, HeaderPatience));
        w.Input.Key(VK_END);
        w.Input.Key('Z');
        ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
        ASSERT_TRUE(clickHeader(w, 2));
        EXPECT_FALSE(w.Grid->GetEditorShowing());
        EXPECT_EQ(w.Column(2), (Texts{"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7z", "Kiln 8"}));
    }
    {
        // Row selection keeping its scroll: the current row follows its data down, the columns stay put.
        HeaderWindow w;
        ASSERT_TRUE(prepare(w, {"Kiln 1", "Kiln 2", "Kiln 3", "Kiln 4", "Kiln 5", "Kiln 6", "Kiln 7", "Kiln 8"}));
        w.Grid->SetColCount(30);
        w.Grid->SetOptions(w.Grid->GetOptions() + goRowSelect);
        w.Grid->GetNavigation()->MoveRowOnSort = true;
        w.Grid->GetNavigation()->KeepHorizScroll = true;
        for (int row = 1; row < 9; ++row)
            w.Grid->SetCellEx(17, row, IntToStr(100 - row));
        w.Grid->SetRow(2);
        w.Grid->SetLeftCol(15);
        ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetLeftCol() == 15; }, HeaderPatience));
        ASSERT_TRUE(clickHeader(w, 17));
        EXPECT_EQ(w.Grid->GetCellEx(17, 1), "92");
        EXPECT_EQ(w.Grid->GetRow(), 7) << "the current row went with its data";
        EXPECT_EQ(w.Grid->GetLeftCol(), 15);
    }
}

// A header dragged with the real mouse past a hidden column lands on the column it was dropped on, its
// cells and column item with it; the hidden column comes back between its old neighbours.
TEST(ColumnMoveOnScreen, AHeaderDraggedPastAHiddenColumnLandsWhereItWasDropped)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    w.Item(1)->GetFilter()->Clear();
    w.Grid->SetColCount(6);
    w.Grid->SetColWidths(1, 64);
    w.Grid->SetOptions(w.Grid->GetOptions() + goColMoving);
    const HeaderWindow::Texts names{"a", "b", "c", "d", "e", "f"};
    for (int col = 0; col < 6; ++col) {
        w.Item(col)->SetName(names[static_cast<size_t>(col)]);
        w.Grid->SetCellEx(col, 1, names[static_cast<size_t>(col)]);
    }
    w.Grid->HideColumn(2);
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));
    auto shown = [&] {
        HeaderWindow::Texts cells, items;
        for (int col = 0; col < w.Grid->GetColCount(); ++col) {
            cells.push_back(w.Grid->GetCellEx(w.Grid->RealColIndex(col), 1));
            items.push_back(w.Item(w.Grid->RealColIndex(col))->GetName());
        }
        EXPECT_EQ(items, cells) << "each item stays with its column's cells";
        return cells;
    };
    ASSERT_EQ(shown(), (HeaderWindow::Texts{"a", "b", "d", "e", "f"}));

    // "b" dropped on "e".
    const TRect from = w.Grid->CellRect(1, 0), to = w.Grid->CellRect(3, 0);
    const int y = (from.Top + from.Bottom) / 2;
    w.Input.Drag(ScreenPointOf(w.Grid, {(from.Left + from.Right) / 2, y}),
                 ScreenPointOf(w.Grid, {(to.Left + to.Right) / 2, y}));
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
    ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetCellEx(w.Grid->RealColIndex(3), 1) == "b"; }, HeaderPatience))
        << w.Grid->GetCellEx(w.Grid->RealColIndex(3), 1);
    EXPECT_EQ(shown(), (HeaderWindow::Texts{"a", "d", "e", "b", "f"}));
    w.Grid->UnHideColumnsAll();
    EXPECT_EQ(shown(), (HeaderWindow::Texts{"a", "c", "d", "e", "b", "f"}));
}

// The editors the column items choose, used with the real keyboard and mouse: F2 in a combo column opens a
// list of the column's own entries, Down and Enter write the next one; a click on a column's virtual check
// box writes the column's check texts; F2 in a read-only column opens nothing.
TEST(ColumnEditorsOnScreen, EachColumnEditsItsCellsWithItsOwnEditor)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    HeaderWindow w;
    w.Item(1)->GetFilter()->Clear();
    w.Grid->SetColCount(4);
    w.Grid->SetColWidths(1, 120);
    w.Grid->SetColWidths(2, 120);
    w.Grid->SetOptions(w.Grid->GetOptions() + goEditing);
    w.Grid->GetControlLook()->SetCheckAlwaysActive(true);
    for (const char* item : {"Bukva", "Hrast", "Jasen"})
        w.Item(1)->GetComboItems()->Add(item);
    w.Item(1)->SetEditor(edComboList);
    w.Item(2)->SetEditor(edDataCheckBox);
    w.Item(2)->SetCheckTrue("X");
    w.Item(2)->SetCheckFalse("-");
    w.Item(3)->SetReadOnly(true);
    w.Grid->SetCellEx(1, 2, "Bukva");
    w.Grid->SetCellEx(2, 2, "-");
    w.Grid->SetCellEx(3, 2, "kept");
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), HeaderPatience));
    bool right = false;
    auto clickCell = [&](int col, int row) {
        right = !right;
        const TRect r = w.Grid->CellRect(col, row);
        w.Input.Click(ScreenPointOf(w.Grid, {right ? r.Right - 10 : r.Left + 10, (r.Top + r.Bottom) / 2}));
        return WaitUntil([&] { return w.Grid->GetCol() == col && w.Grid->GetRow() == row && w.Grid->Focused(); },
                         HeaderPatience);
    };

    ASSERT_TRUE(clickCell(1, 2));
    w.Input.Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetComboEditor() && w.Grid->GetComboEditor()->Focused(); },
                          HeaderPatience));
    EXPECT_EQ(w.Grid->GetComboEditor()->Items()->GetCommaText(), "Bukva,Hrast,Jasen");
    w.Input.Key(VK_DOWN);
    w.Input.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetCellEx(1, 2) == "Hrast" && !w.Grid->GetEditorShowing(); },
                          HeaderPatience))
        << w.Grid->GetCellEx(1, 2);

    // The check box is drawn in the middle of its cell.
    const TRect box = w.Grid->CellRect(2, 2);
    w.Input.Click(ScreenPointOf(w.Grid, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return w.Grid->GetCellEx(2, 2) == "X"; }, HeaderPatience)) << w.Grid->GetCellEx(2, 2);
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));

    ASSERT_TRUE(clickCell(3, 2));
    w.Input.Key(VK_F2);
    w.Input.Key('Z');
    ASSERT_TRUE(w.Input.WaitUntilHandled(HeaderPatience));
    EXPECT_FALSE(w.Grid->GetEditorShowing());
    EXPECT_EQ(w.Grid->GetCellEx(3, 2), "kept");
}
