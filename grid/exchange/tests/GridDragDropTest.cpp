// Drag and drop without a pointer: the drop target's calls made directly with data objects, as the
// window system makes them, and what the grid does with text, rich text, files and columns dropped on it.
#include "grid/exchange/GridDragDrop.h"
#include "grid/exchange/tests/ExchangeTestSupport.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The screen point at the middle of a cell.
TPoint CellPoint(TVedIvuzedOvuv* grid, int col, int row)
{
    // CellRect answers in the grid's client coordinates, while the drop target's calls take screen
    // points, so the point is converted last. The middle keeps clear of the cell's borders, where
    // rounding could pick a neighbour.
    const TRect cell = grid->CellRect(col, row);
    return grid->ClientToScreen(TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
}

// The caller owns the returned object; the tests put it in a unique_ptr at once.
TDataObject* TextData(const AnsiString& text)
{
    auto* data = new TDataObject();
    data->SetText(text);
    return data;
}

// A target that only records what reaches it.
class TRecordingTarget : public TSGDropTarget {
public:
    // Each entry starts with the name of the operation that was reached, so one comparison of the
    // list checks which operations ran, with what, and in what order.
    std::vector<AnsiString> Calls;
    void DropText(TPoint, const AnsiString& text) override { Calls.push_back("text " + text); }
    void DropRTF(TPoint, const AnsiString& rtf) override { Calls.push_back("rtf " + rtf); }
    void DropCol(TPoint, int col) override { Calls.push_back("col " + IntToStr(col)); }
    void DropFiles(TPoint, TStrings* files) override { Calls.push_back("files " + files->GetCommaText()); }
};

// A grid that is a drop target; its target's calls are made directly.
struct DropGrid : GridFixture {
    // Members are initialised in the order they are declared, after the base has made Grid.
    // Settings must therefore stay above Target, whose initialiser already uses it.
    TDragDropSettings* Settings = Grid->GetDragDropSettings();
    TGridDropTarget& Target = [this]() -> TGridDropTarget& {
        // Dropped text is pasted, which a grid takes when it may be edited or always takes pastes.
        Grid->GetNavigation()->AllowClipboardAlways = true;
        // The target is fetched after the setting is on, the state in which it is registered for
        // the grid.
        Settings->SetOleDropTarget(true);
        return *Settings->GetGridDropTarget();
    }();
    // The grid's drop-position arrow pointing that way.
    TArrowWindow* Arrow(TArrowDirection direction)
    {
        // The arrows are found among the grid's own components by type and direction, and the
        // first match is taken. ADD_FAILURE records the failure but does not leave the function,
        // hence the null return after it.
        for (int i = 0; i < Grid->GetComponentCount(); ++i)
            if (auto* arrow = dynamic_cast<TArrowWindow*>(Grid->GetComponent(i)); arrow && arrow->GetDirection() == direction)
                return arrow;
        ADD_FAILURE() << "no arrow " << direction;
        return nullptr;
    }
};

// With no key held, a move is preferred when the source allows both effects, and Ctrl turns it
// into a copy. What the source allows wins over the preference: a source that allows only a copy
// gets a copy even without Ctrl.
TEST(Sgdd, EffectFollowsCtrlAndWhatTheSourceAllows)
{
    struct Case {
        TShiftState Shift;
        DWORD Allowed;
        DWORD Effect;
    };
    for (const Case& c : {Case{{}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                          Case{{ssCtrl}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
                          Case{{}, DROPEFFECT_COPY, DROPEFFECT_COPY}, Case{{ssShift}, DROPEFFECT_MOVE, DROPEFFECT_MOVE}})
        EXPECT_EQ(StandardEffect(c.Shift, c.Allowed), c.Effect);
}

// A text drag offers its text in both text forms, and its rich text only while rich text is switched on;
// a column drag offers its column alone.
TEST(Sgdd, ADragOffersItsTextOrItsColumn)
{
    // The first pass runs with rich text off, the second with it on. The data object is the same
    // in both, so only the switch can change what HasFormat answers.
    for (const bool rtfAware : {false, true}) {
        SetRTFAware(rtfAware);
        // A column of -1 marks a drag that carries no column, so the column format must be
        // missing.
        const TSourceDataObject text("a\tb", "{\\rtf1 a}", -1);
        EXPECT_TRUE(text.HasFormat(CF_TEXT));
        EXPECT_TRUE(text.HasFormat(CF_UNICODETEXT));
        EXPECT_EQ(text.HasFormat(RichTextDropFormat()), rtfAware);
        EXPECT_FALSE(text.HasFormat(GridColumnDropFormat()));
        EXPECT_EQ(TEnumFormats(&text).Text(), "a\tb");

        // With a real column index the object becomes a column drag. Neither CF_TEXT nor rich text
        // may appear, even in the pass where rich text is switched on.
        const TSourceDataObject column("", "", 12);
        EXPECT_FALSE(column.HasFormat(CF_TEXT));
        EXPECT_FALSE(column.HasFormat(RichTextDropFormat()));
        EXPECT_EQ(TEnumFormats(&column).Col(), 12);
    }
    // The switch belongs to no object and outlives this test, so it is put back for the tests that
    // follow.
    SetRTFAware(false);
}

// One recording target receives a series of drops, and its list is compared at the end. Refused
// calls must add nothing to that list, so they are checked there as well as by their answers.
TEST(Sgdd, DropGoesToOneOperationByWhatTheDataHolds)
{
    TRecordingTarget target;
    std::unique_ptr<TDataObject> rich(TextData("plain"));
    // The length is given in bytes: the rich text has 12 characters, and its terminating zero is
    // left out.
    rich->SetData(RichTextDropFormat(), "{\\rtf1 rich}", 12);

    // Rich text switched off: only the plain text is taken.
    SetRTFAware(false);
    EXPECT_EQ(target.Drop(*rich, {}, {}, DROPEFFECT_COPY), DROPEFFECT_COPY);
    // The same object now goes to the rich text operation alone. The expected list has one plain
    // entry, from the first drop, so a drop never reaches both operations here.
    SetRTFAware(true);
    target.Drop(*rich, {}, {}, DROPEFFECT_COPY);
    SetRTFAware(false);

    // A column goes alone to its operation, and only to a target that takes columns.
    TDataObject column;
    // The column index travels as four bytes with the lowest first, so {7, 0, 0, 0} is column 7.
    const Byte index[4] = {7, 0, 0, 0};
    column.SetData(GridColumnDropFormat(), index, 4);
    EXPECT_EQ(target.DragEnter(column, {}, {}, DROPEFFECT_MOVE), DROPEFFECT_NONE);
    EXPECT_EQ(target.Drop(column, {}, {}, DROPEFFECT_MOVE), DROPEFFECT_NONE);
    // The two calls above ran while columns were not accepted and answered none. From here the
    // same object is taken, and with both effects allowed and no key held the answer is a move.
    target.AcceptCols = true;
    EXPECT_EQ(target.DragEnter(column, {}, {}, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    EXPECT_TRUE(target.GetDropFormats().Contains(dfCol));
    target.Drop(column, {}, {}, DROPEFFECT_MOVE);

    // Files without their text form; refused when files are not accepted.
    TDataObject files;
    // The second path holds a space, so the comma text puts quotes around it; the first path stays
    // bare.
    files.SetFiles({"/tmp/a.csv", "/tmp/b c.txt"});
    target.Drop(files, {}, {}, DROPEFFECT_COPY);
    target.AcceptFiles = false;
    EXPECT_EQ(target.DragEnter(files, {}, {}, DROPEFFECT_COPY), DROPEFFECT_NONE);

    // Four entries stand for four accepted drops. The column refused before AcceptCols was set and
    // the files refused after AcceptFiles was cleared left no trace.
    EXPECT_EQ(target.Calls, (std::vector<AnsiString>{"text plain", "rtf {\\rtf1 rich}", "col 7",
                                                     "files /tmp/a.csv,\"/tmp/b c.txt\""}));
    // The enumerator finds the column index in any data object that holds the format, and answers
    // -1 when there is none, as for the files.
    EXPECT_EQ(TEnumFormats(&column).Col(), 7);
    EXPECT_EQ(TEnumFormats(&files).Col(), -1);
}

// The text is three columns by two rows, dropped at column 2, row 5, so it fills columns 2 to 4 of
// rows 5 and 6. With row insertion on, two new rows are made first: 10 rows become 12 and the old
// row 5 moves to row 7. With it off, the old text is overwritten and row 7 stays empty.
TEST(GridDragDrop, TextDropPastesAtTheCellAndSelectsIt)
{
    for (const bool insertRows : {false, true}) {
        DropGrid f;
        f.Grid->SetColCount(6);
        f.Grid->SetRowCount(10);
        f.Grid->SetCells(2, 5, "old row 5");
        f.Settings->SetOleInsertRows(insertRows);
        TGridRect dropped{};
        // The handler reports the filled rectangle as left, top, right, bottom. It must match the
        // selection the drop leaves behind.
        f.Grid->OnOleDropped = [&](TObject*, const TGridRect& rect) { dropped = rect; };
        std::unique_ptr<TDataObject> data(TextData("a\tb\tc\r\nd\te\tf"));
        const TPoint at = CellPoint(f.Grid, 2, 5);
        EXPECT_EQ(f.Target.DragEnter(*data, {}, at, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
        // Ctrl is held at the drop but was not at entry, and the answer changes from move to copy.
        // The effect is worked out anew from the keys passed to each call.
        EXPECT_EQ(f.Target.Drop(*data, {ssCtrl}, at, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);

        EXPECT_EQ(f.Grid->GetCells(2, 5), "a");
        EXPECT_EQ(f.Grid->GetCells(4, 5), "c");
        EXPECT_EQ(f.Grid->GetCells(3, 6), "e");
        EXPECT_EQ(f.Grid->GetRowCount(), insertRows ? 12 : 10);
        EXPECT_EQ(f.Grid->GetCells(2, 7), insertRows ? "old row 5" : "");
        EXPECT_EQ(dropped, (TGridRect{2, 5, 4, 6}));
        EXPECT_EQ(f.Grid->GetSelection(), (TGridRect{2, 5, 4, 6}));
    }
}

// Three separate reasons for refusal are tried in turn on one grid: the event handler, the setting
// for text, and a grid that takes no paste. Each is lifted again before the next that a drop must
// get past, so only one is at work.
TEST(GridDragDrop, RefusedDropsChangeNothing)
{
    DropGrid f;
    std::unique_ptr<TDataObject> data(TextData("x"));
    f.Grid->OnOleDrop = [](TObject*, int, int, const AnsiString&, bool& allow) { allow = false; };
    f.Target.DragEnter(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    f.Target.Drop(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "");

    f.Settings->SetOleAcceptText(false);
    EXPECT_EQ(f.Target.DragEnter(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY), DROPEFFECT_NONE);

    // A grid that takes no pastes takes no dropped text either.
    f.Grid->OnOleDrop = nullptr;
    f.Settings->SetOleAcceptText(true);
    // With the event handler gone and text accepted again, this is the one thing left that can
    // refuse the drop.
    f.Grid->GetNavigation()->AllowClipboardAlways = false;
    f.Target.DragEnter(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    f.Target.Drop(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "");
    // Editing alone is enough to make the grid take pastes. The drop succeeds without a new
    // DragEnter, so the permission is read when the drop happens.
    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
    f.Target.Drop(*data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "x");
}

// A drop answers the effect it performed: none when it took nothing, so a source that moves keeps its
// cells; at most a copy when it took only part of the text, or a file it only reads.
TEST(GridDragDrop, ADropAnswersOnlyTheEffectItPerformed)
{
    TScratchFolder folder;
    WriteBytes(folder.File("in.csv"), "p,q\r\n");
    enum TData { dText, dRich, dFile, dTwoFiles, dColumn };
    struct Case {
        const char* Name;
        TData Data;
        std::function<void(DropGrid&)> Setup;
        TShiftState Shift;
        DWORD Over;     // what hovering answers
        DWORD Effect;   // what the drop answers
        // Rows after the drop. Each grid starts with 5, so another number shows that rows were
        // inserted or a file was loaded.
        int RowCount;
    };
    // Undoes the permission that DropGrid gives every grid, so a case can show what happens
    // without it.
    const auto noPaste = [](DropGrid& f) { f.Grid->GetNavigation()->AllowClipboardAlways = false; };
    const std::vector<Case> cases = {
        {"taken whole", dText, [](DropGrid&) {}, {}, DROPEFFECT_MOVE, DROPEFFECT_MOVE, 5},
        {"copy asked", dText, [](DropGrid&) {}, {ssCtrl}, DROPEFFECT_COPY, DROPEFFECT_COPY, 5},
        {"grid takes no paste", dText, noPaste, {}, DROPEFFECT_NONE, DROPEFFECT_NONE, 5},
        {"editing grid", dText, [](DropGrid& f) {
             f.Grid->GetNavigation()->AllowClipboardAlways = false;
             // Editing stands in for the permission taken away on the line above, so the text is
             // still taken whole.
             f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
         }, {}, DROPEFFECT_MOVE, DROPEFFECT_MOVE, 5},
        {"event refuses", dText, [](DropGrid& f) {
             // The handler is asked at the drop and not while hovering, which is why this case
             // hovers as a move but ends with none.
             f.Grid->OnOleDrop = [](TObject*, int, int, const AnsiString&, bool& allow) { allow = false; };
         }, {}, DROPEFFECT_MOVE, DROPEFFECT_NONE, 5},
        {"every cell refused, rows made for it go again", dText, [](DropGrid& f) {
             // The two lines of text would bring the grid to 7 rows. As no cell accepts its text,
             // the count must end at 5 again and the source must keep its cells.
             f.Settings->SetOleInsertRows(true);
             f.Grid->OnClipboardBeforePasteCell = [](TObject*, int, int, AnsiString&, bool& allow) { allow = false; };
         }, {}, DROPEFFECT_MOVE, DROPEFFECT_NONE, 5},
        {"part of the text has no cell", dText, [](DropGrid& f) {
             // The first line has five fields and lands at column 2 of a five-column grid. Columns
             // 2 to 4 take a, b and c, while d and e would need columns 5 and 6. Without growth
             // they are lost, so the drop answers a copy and the source keeps its text.
             f.Grid->GetNavigation()->AllowClipboardColGrow = false;
         }, {}, DROPEFFECT_MOVE, DROPEFFECT_COPY, 5},
        {"rows inserted", dText, [](DropGrid& f) { f.Settings->SetOleInsertRows(true); }, {}, DROPEFFECT_MOVE,
         DROPEFFECT_MOVE, 7},
        {"rich text over a grid that takes no paste", dRich, [&](DropGrid& f) {
             noPaste(f);
             f.Settings->SetOleDropRTF(true);
         }, {}, DROPEFFECT_NONE, DROPEFFECT_NONE, 5},
        {"rich text over a cell that may not change", dRich, [&](DropGrid& f) {
             noPaste(f);
             f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
             // This is the very cell the drop aims at. The grid as a whole may be edited, so
             // hovering answers a move, and the refusal comes at the drop.
             f.Grid->SetReadOnly(2, 1, true);
             f.Settings->SetOleDropRTF(true);
         }, {}, DROPEFFECT_MOVE, DROPEFFECT_NONE, 5},
        {"a file is read, never taken over", dFile, noPaste, {}, DROPEFFECT_MOVE, DROPEFFECT_COPY, 2},
        {"two files load nothing", dTwoFiles, [](DropGrid&) {}, {}, DROPEFFECT_MOVE, DROPEFFECT_NONE, 5},
        {"a column nobody moves", dColumn, [](DropGrid& f) { f.Settings->SetOleColumnDragDrop(true); }, {},
         DROPEFFECT_MOVE, DROPEFFECT_NONE, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DropGrid f;
        f.Grid->SetColCount(5);
        f.Grid->SetRowCount(5);
        // Matters to the file case: the header stays and the file's single line goes below it,
        // which gives the 2 rows expected there.
        f.Grid->SetSaveFixedCells(false);
        c.Setup(f);
        TDataObject data;
        switch (c.Data) {
        case dText: data.SetText("a\tb\tc\td\te\r\nf"); break;
        // The size of 10 takes in the nine characters and the terminating zero.
        case dRich: data.SetText("plain"); data.SetData(RichTextDropFormat(), "{\\rtf1 x}", 10); break;
        case dFile: data.SetFiles({folder.File("in.csv")}); break;
        // The file itself would load, as the case before shows, so it is the number of files that
        // prevents it.
        case dTwoFiles: data.SetFiles({folder.File("in.csv"), folder.File("in.csv")}); break;
        case dColumn: {
            const Byte index[4] = {1, 0, 0, 0};
            data.SetData(GridColumnDropFormat(), index, 4);
            break;
        }
        }
        // Columns are taken on the header row, text and files in the cells below it.
        const int row = c.Data == dColumn ? 0 : 1;
        const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // DragOver is not handed the data, so what it answers rests on what DragEnter saw.
        // DragEnter must come first.
        f.Target.DragEnter(data, c.Shift, CellPoint(f.Grid, 2, row), both);
        EXPECT_EQ(f.Target.DragOver(c.Shift, CellPoint(f.Grid, 2, row), both), c.Over);
        EXPECT_EQ(f.Target.Drop(data, c.Shift, CellPoint(f.Grid, 2, row), both), c.Effect);
        EXPECT_EQ(f.Grid->GetRowCount(), c.RowCount);
        // A drop that answers none must also have left its cell empty. The file cases are judged
        // by effect and row count.
        if (c.Effect == DROPEFFECT_NONE && c.Data != dFile && c.Data != dTwoFiles) {
            EXPECT_EQ(f.Grid->GetCells(2, row), "");
        }
        // The rich text cases switch the shared setting on through SetOleDropRTF, and it would
        // otherwise carry over into the next case.
        SetRTFAware(false);
    }
}

TEST(GridDragDrop, HoverMarksTheDropCellRefusesHeadersAndScrollsAtTheEdge)
{
    DropGrid f;
    // More rows than fit in the window, so there is something to scroll to.
    f.Grid->SetRowCount(50);
    std::unique_ptr<TDataObject> data(TextData("x"));
    f.Target.DragEnter(*data, {}, CellPoint(f.Grid, 1, 2), DROPEFFECT_COPY);

    EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 1, 2), DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_TRUE(f.Arrow(arrLeft)->GetVisible());
    const TPoint cell = f.Grid->ClientToScreen(TPoint(f.Grid->CellRect(1, 2).Left, f.Grid->CellRect(1, 2).Top));
    // The arrow stands 10 pixels to the left of the cell with its top level with the cell's top.
    EXPECT_EQ(f.Arrow(arrLeft)->GetLeft(), cell.X - 10);
    EXPECT_EQ(f.Arrow(arrLeft)->GetTop(), cell.Y);

    // Row 0 is the header, which takes no text. The refusal must hide the arrow left over from the
    // last accepted cell.
    EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 1, 0), DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_FALSE(f.Arrow(arrLeft)->GetVisible());

    // The row just below the shown ones scrolls the grid down by one.
    const int top = f.Grid->GetTopRow();
    // The first row that is not shown: with top row 1 and 8 visible rows it is row 9, and row 8 is
    // the last one shown. The pointer is then put 2 pixels below that last row.
    const int below = top + f.Grid->GetVisibleRowCount();
    const TRect last = f.Grid->CellRect(1, below - 1);
    const TPoint edge = f.Grid->ClientToScreen(TPoint(last.Left + 2, last.Bottom + 2));
    // A single hover at the edge moves the top row by exactly one.
    f.Target.DragOver({}, edge, DROPEFFECT_COPY);
    EXPECT_EQ(f.Grid->GetTopRow(), top + 1);

    f.Target.DragLeave();
    EXPECT_FALSE(f.Arrow(arrLeft)->GetVisible());
}

// A column drop is reported through an event and is accepted over a header cell that is not in the
// fixed column. Two arrows mark the place, one above and one below the header.
TEST(GridDragDrop, ColumnDropsAreToldOnTheHeaderRowOnly)
{
    DropGrid f;
    f.Settings->SetOleColumnDragDrop(true);
    std::vector<std::vector<int>> told;
    f.Grid->OnOleDropCol = [&](TObject*, int row, int col, int dragged) { told.push_back({row, col, dragged}); };
    TDataObject column;
    const Byte index[4] = {3, 0, 0, 0};
    column.SetData(GridColumnDropFormat(), index, 4);

    f.Target.DragEnter(column, {}, CellPoint(f.Grid, 2, 0), DROPEFFECT_MOVE);
    EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 2, 0), DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    EXPECT_TRUE(f.Arrow(arrDown)->GetVisible());
    EXPECT_TRUE(f.Arrow(arrUp)->GetVisible());
    const TRect header = f.Grid->CellRect(2, 0);
    // The down arrow starts 8 pixels above the header and the up arrow starts at its bottom edge,
    // so the two point at each other across the left edge of the column.
    EXPECT_EQ(f.Arrow(arrDown)->GetTop(), f.Grid->ClientToScreen(TPoint(header.Left, header.Top)).Y - 8);
    EXPECT_EQ(f.Arrow(arrUp)->GetTop(), f.Grid->ClientToScreen(TPoint(header.Left, header.Bottom)).Y);
    EXPECT_EQ(f.Arrow(arrUp)->GetLeft(), f.Grid->ClientToScreen(TPoint(header.Left, header.Top)).X);
    EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 2, 3), DROPEFFECT_MOVE), DROPEFFECT_NONE);
    // The corner cell lies on the header row but in the fixed column, and is refused too.
    EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 0, 0), DROPEFFECT_MOVE), DROPEFFECT_NONE);
    f.Target.Drop(column, {}, CellPoint(f.Grid, 2, 0), DROPEFFECT_MOVE);
    // One report in all: row 0, column 2 under the pointer, and column 3 as the one dragged.
    // Hovering reports nothing.
    EXPECT_EQ(told, (std::vector<std::vector<int>>{{0, 2, 3}}));
    EXPECT_FALSE(f.Arrow(arrDown)->GetVisible());
}

// The extension is compared without regard to case, and only the last one counts: IN.CSV loads,
// in.csv.bak does not. Two files load nothing, even when each would load alone.
TEST(GridDragDrop, OneDroppedFileLoadsByItsExtension)
{
    TScratchFolder folder;
    WriteBytes(folder.File("IN.CSV"), "p,q\r\nr,s\r\n");
    WriteBytes(folder.File("in.csv.bak"), "no,load\r\n");
    struct Case {
        std::vector<AnsiString> Files;
        AnsiString Cell;
    };
    for (const Case& c : {Case{{folder.File("IN.CSV")}, "p"}, Case{{folder.File("in.csv.bak")}, ""},
                          Case{{folder.File("IN.CSV"), folder.File("IN.CSV")}, ""}}) {
        DropGrid f;
        // The header is left alone, so the first field of the file lands in cell 1,1.
        f.Grid->SetSaveFixedCells(false);
        TDataObject data;
        data.SetFiles(c.Files);
        f.Target.DragEnter(data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
        f.Target.Drop(data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
        EXPECT_EQ(f.Grid->GetCells(1, 1), c.Cell) << c.Files.front();
    }

    // The file event may refuse the load.
    DropGrid f;
    TDataObject data;
    data.SetFiles({folder.File("IN.CSV")});
    AnsiString offered;
    f.Grid->OnOleDropFile = [&](TObject*, int, int, const AnsiString& name, bool& allow) {
        offered = name;
        allow = false;
    };
    // No DragEnter comes first here: Drop looks at the data object it is given. The handler gets
    // the full path and its refusal leaves the cell empty.
    f.Target.Drop(data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
    EXPECT_EQ(offered, folder.File("IN.CSV"));
    EXPECT_EQ(f.Grid->GetCells(1, 1), "");
}

// One file exists but has a quote that is not closed, the other does not exist. Both look
// acceptable while hovering because the contents are not read until the drop.
TEST(GridDragDrop, AFileThatDoesNotLoadLeavesNoDropMarkBehind)
{
    TScratchFolder folder;
    WriteBytes(folder.File("damaged.csv"), "\"unclosed,quote\r\n");
    for (const AnsiString& name : {folder.File("damaged.csv"), folder.File("missing.csv")}) {
        SCOPED_TRACE(name);
        DropGrid f;
        TDataObject data;
        data.SetFiles({name});
        f.Target.DragEnter(data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
        EXPECT_EQ(f.Target.DragOver({}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY), DROPEFFECT_COPY);
        // Without a visible arrow beforehand, the checks after the drop would prove nothing.
        ASSERT_TRUE(f.Arrow(arrLeft)->GetVisible());
        DWORD effect = DROPEFFECT_COPY;
        // The drop may answer none or let the loader's exception through; both count as nothing
        // done. The arrows must be hidden either way, so hiding them cannot depend on the load
        // returning normally.
        try {
            effect = f.Target.Drop(data, {}, CellPoint(f.Grid, 1, 1), DROPEFFECT_COPY);
        } catch (const Exception&) {
            effect = DROPEFFECT_NONE;  // the loader's message reaches the user through the event loop
        }
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_FALSE(f.Arrow(arrLeft)->GetVisible());
        EXPECT_FALSE(f.Arrow(arrDown)->GetVisible());
    }
}

// Uses the plain fixture because DropGrid has already registered its target, and the state before
// that is part of the test.
TEST(GridDragDrop, SettingsRegisterTheGridAndCopyScrollOptions)
{
    GridFixture f;
    TDragDropSettings* settings = f.Grid->GetDragDropSettings();
    EXPECT_TRUE(settings->GetOleAcceptText());
    EXPECT_FALSE(settings->GetOleDropTarget());
    settings->SetOleDropTarget(true);
    ASSERT_TRUE(settings->GetOleDropTargetRegistered());
    EXPECT_EQ(GetDropTarget(f.Grid), settings->GetGridDropTarget());
    settings->SetOleDropTarget(false);
    EXPECT_EQ(GetDropTarget(f.Grid), nullptr);

    // The setting of one grid drives the shared rich text switch, in both directions.
    settings->SetOleDropRTF(true);
    EXPECT_TRUE(GetRTFAware());
    settings->SetOleDropRTF(false);
    EXPECT_FALSE(GetRTFAware());

    TDragScrollOptions options, copy;
    EXPECT_EQ(copy.GetDelays()->InitialDelay, 1000);
    EXPECT_EQ(copy.GetMargins()->LeftMargin, 50);
    options.Active = true;
    // One field is changed in each nested object, so the copy shows that Assign carries over the
    // delays and margins and not just the object's own fields.
    options.GetDelays()->RepeatDelay = 100;
    options.GetMargins()->BottomMargin = 7;
    copy.Assign(&options);
    EXPECT_TRUE(copy.Active);
    EXPECT_EQ(copy.GetDelays()->RepeatDelay, 100);
    EXPECT_EQ(copy.GetMargins()->BottomMargin, 7);
    copy.Assign(settings);
    EXPECT_TRUE(copy.Active) << "another kind of source changes nothing";
}

// With no pointer to follow, both kinds of drag end as cancelled. The stop event still fires once
// for each, with no effect, and the dragged cell keeps its text as it would not after a move.
TEST(GridDragDrop, DragWithoutAPointerIsCancelledAndLeavesTheSource)
{
    DropGrid f;
    f.Grid->SetCells(1, 1, "stays");
    f.Grid->SetSelection(TGridRect{1, 1, 1, 1});
    std::vector<int> stops;
    f.Grid->OnOleDragStop = [&](TObject*, int effect) { stops.push_back(effect); };
    EXPECT_EQ(f.Grid->OleDragText(1, 1), DRAGDROP_S_CANCEL);
    EXPECT_EQ(f.Grid->OleDragColumn(1), DRAGDROP_S_CANCEL);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "stays");
    EXPECT_EQ(stops, (std::vector<int>{DROPEFFECT_NONE, DROPEFFECT_NONE})) << "both drags tell their end";
}

}  // namespace
