// Copy, cut and paste of cells through the process's clipboard: the text layout, texts that hold quotes,
// tabs and line breaks coming back whole, growing at the edge, the paste notifications and events, the
// smart fill, the cell format, rich text and HTML.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "framework/controls/Clipbrd.h"
#include "grid/support/Gxutil.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A grid that records what it tells its descendants during a paste.
class TPasteGrid : public TVedIvuzedOvuv {
public:
    using TVedIvuzedOvuv::TVedIvuzedOvuv;
    std::vector<AnsiString> Told;
    void PasteNotify(TPoint origin, const TGridRect& r, TClipOperation op) override
    {
        Told.push_back(Format("paste %d,%d %d,%d-%d,%d %s", {origin.X, origin.Y, r.Left, r.Top, r.Right, r.Bottom,
                                                              op == coCut ? "cut" : "copy"}));
    }
    void ImportNotification(TGridImportState state, int row) override
    {
        static const char* const names[] = {"start", "row", "done", "fail", "selrow"};
        Told.push_back(Format("%s %d", {names[state], row}));
    }
    std::vector<AnsiString> Exported;
    void ExportNotification(TGridExportState state, int row) override
    {
        static const char* const names[] = {"start", "row", "done", "fail", "selrow"};
        Exported.push_back(Format("%s %d", {names[state], row}));
    }
    std::vector<AnsiString> Resized;
    void SizeChanged(int oldCols, int oldRows) override
    {
        TVedIvuzedOvuv::SizeChanged(oldCols, oldRows);
        if (oldCols != GetColCount())
            Resized.push_back(Format("cols %d-%d", {oldCols, GetColCount()}));
        if (oldRows != GetRowCount())
            Resized.push_back(Format("rows %d-%d", {oldRows, GetRowCount()}));
    }
};

struct PasteFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPasteGrid* Grid = nullptr;

    explicit PasteFixture(const std::vector<std::vector<AnsiString>>& rows, int fixedCols = 0, int fixedRows = 0)
    {
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TPasteGrid(Form.get());
        Grid->SetParent(Form.get());
        FillGrid(Grid, rows, fixedCols, fixedRows);
        Grid->SetOptions(Grid->GetOptions() + goEditing);
    }
    void Select(int left, int top, int right, int bottom) { Grid->SetSelection(TGridRect{left, top, right, bottom}); }
    std::vector<AnsiString> Column(int col) const
    {
        std::vector<AnsiString> texts;
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            texts.push_back(Grid->GetCells(col, r));
        return texts;
    }
};

std::vector<std::vector<AnsiString>> Blank(int cols, int rows)
{
    return std::vector<std::vector<AnsiString>>(static_cast<size_t>(rows), std::vector<AnsiString>(static_cast<size_t>(cols)));
}

TEST(GridClipboard, CopiesTabsBetweenCellsAndLineEndsAfterEveryRowOfABlock)
{
    PasteFixture f({{"a", "b", "c"}, {"d", "e", "f"}, {"q\"uote\r\nnext", "tab\there", "\"lead"}});
    struct Case {
        TGridRect Selection;
        AnsiString Text;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, "a\tb\r\nd\te\r\n"},
        {{0, 0, 2, 0}, "a\tb\tc"},
        {{1, 1, 1, 1}, "e"},
        // Texts that would break the layout are quoted, their quotes doubled, CR LF carried as LF.
        {{0, 2, 2, 2}, "\"q\"\"uote\nnext\"\t\"tab\there\"\t\"\"\"lead\""},
    };
    for (const Case& c : cases) {
        f.Select(c.Selection.Left, c.Selection.Top, c.Selection.Right, c.Selection.Bottom);
        f.Grid->CopySelectionToClipboard();
        EXPECT_EQ(Clipboard()->GetAsText(), c.Text);
        EXPECT_EQ(f.Grid->GetClipOrigin(), TPoint(c.Selection.Left, c.Selection.Top));
    }
    // As CSV: line breaks as character 11; the paste turns them back.
    f.Grid->SetMultilinecells(true);
    f.Grid->SetCopyMultiLineAsCSV(true);
    f.Select(0, 2, 0, 2);
    f.Grid->CopySelectionToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), "\"q\"\"uote\x0Bnext\"");
    f.Grid->PasteFunc(1, 1);
    EXPECT_EQ(f.Grid->GetCells(1, 1), "q\"uote\r\nnext");
}

// A copy measures its rows, then joins them: a part of the rows is told as selected rows first.
// A rectangle reaching past the grid, to the ends of the integer range, copies the cells inside it.
TEST(GridClipboard, ACopyPastTheGridTakesItsPartInside)
{
    GridFixture f;
    FillGrid(f.Grid, {{"a", "b"}, {"c", "d"}}, 0, 0);
    for (const TGridRect rect : {TGridRect{0, 0, INT_MAX, INT_MAX}, TGridRect{INT_MIN, INT_MIN, 1, 1}}) {
        f.Grid->CopyFunc(rect, false);
        EXPECT_EQ(Clipboard()->GetAsText(), "a\tb\r\nc\td\r\n");
    }
}

TEST(GridClipboard, ACopyTellsItsRowsTwice)
{
    PasteFixture f(Blank(2, 4), 0, 1);
    f.Grid->CopyToClipBoard();
    EXPECT_EQ(f.Grid->Exported, (std::vector<AnsiString>{"start -1", "row 0", "row 1", "row 2", "row 3", "row 0",
                                                         "row 1", "row 2", "row 3", "done -1"}));
    f.Grid->Exported.clear();
    f.Select(0, 1, 1, 2);
    f.Grid->CopySelectionToClipboard();
    EXPECT_EQ(f.Grid->Exported,
              (std::vector<AnsiString>{"start -1", "selrow 1", "selrow 2", "row 1", "row 2", "done -1"}));
}

TEST(GridClipboard, TextsComeBackWholeThroughCopyAndPaste)
{
    const std::vector<std::vector<AnsiString>> tricky = {
        {"Дуб красный", "\"quoted\"", "a,b;c|d", "", "tab\there"},
        {"line one\r\nline two", "😀 smile", "\"", "x\"\"y", "ends with quote\""},
        {"", "two\r\n\r\nbreaks", "\t", "Ёлка, \"ель\"\r\nсосна", "\"\r\n"},
    };
    PasteFixture source(tricky);
    source.Grid->CopyToClipBoard();
    PasteFixture target(Blank(5, 3));
    target.Grid->PasteFromClipboard();
    EXPECT_TRUE(TGridSnapshot(target.Grid) == TGridSnapshot(source.Grid));

    // The layout another program writes: LF line ends, no quotes.
    Clipboard()->SetAsText("1\t2\n3\t4\n");
    target.Grid->PasteFromClipboard();
    EXPECT_EQ(target.Grid->GetCells(1, 1), "4");
}

TEST(GridClipboard, APasteAtTheEdgeGrowsOrDropsAsTheSettingsSay)
{
    struct Case {
        const char* Text;
        bool RowGrow, ColGrow;
        int Cols, Rows;
        int Count;
    };
    const Case cases[] = {
        {"1\r\n2\r\n3\r\n", true, true, 3, 5, 4},
        {"1\r\n2\r\n3\r\n", false, true, 3, 4, 4},
        {"x\ty\tz", true, true, 4, 4, 3},
        {"x\ty\tz", true, false, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        PasteFixture f(Blank(3, 4));
        f.Grid->GetNavigation()->AllowClipboardRowGrow = c.RowGrow;
        f.Grid->GetNavigation()->AllowClipboardColGrow = c.ColGrow;
        EXPECT_EQ(f.Grid->PasteText(1, 2, c.Text), c.Count);
        EXPECT_EQ(f.Grid->GetColCount(), c.Cols);
        EXPECT_EQ(f.Grid->GetRowCount(), c.Rows);
        EXPECT_FALSE(f.Grid->GetCells(1, 2).empty());
    }
    // A paste at the last column or row there is counts its fields and changes nothing.
    for (const TPoint at : {TPoint(INT_MAX, 1), TPoint(1, INT_MAX), TPoint(INT_MAX, INT_MAX)}) {
        PasteFixture edge(Blank(3, 4));
        EXPECT_EQ(edge.Grid->PasteText(at.X, at.Y, "x\ty\r\nz\tw"), 4);
        EXPECT_EQ(edge.Grid->GetColCount(), 3);
        EXPECT_EQ(edge.Grid->GetRowCount(), 4);
    }
    TPoint size;
    PasteFixture f(Blank(1, 1));
    for (const char* text : {"a\tb\tc\r\nd\te\tf\r\n", "a\tb\tc\r\nd\te\tf"}) {
        f.Grid->PasteSize(text, size);
        EXPECT_EQ(size, TPoint(3, 1)) << text;
    }
}

// A floating footer shown as the grid's last row stays the last row: a growing paste takes new rows in
// front of it, and one that may not grow stops above it.
TEST(GridClipboard, AFloatingFooterRowIsNeverPastedOver)
{
    for (const bool rowGrow : {true, false}) {
        SCOPED_TRACE(rowGrow ? "growing" : "not growing");
        PasteFixture f(Blank(3, 4));
        f.Grid->SetCells(2, 3, "footer");
        f.Grid->GetFloatingFooter()->SetVisible(true);
        f.Grid->GetNavigation()->AllowClipboardRowGrow = rowGrow;
        f.Grid->PasteText(1, 1, "1\r\n2\r\n3");
        EXPECT_EQ(f.Column(1), rowGrow ? (std::vector<AnsiString>{"", "1", "2", "3", ""})
                                       : (std::vector<AnsiString>{"", "1", "2", ""}));
        EXPECT_EQ(f.Grid->GetCells(2, f.Grid->GetRowCount() - 1), "footer");
    }
}

TEST(GridClipboard, APasteTellsItsRowsAndRectangleAndOffersEachValue)
{
    PasteFixture f(Blank(4, 4), 1, 1);
    f.Grid->SetSaveFixedCells(false);
    f.Grid->SetReadOnly(2, 2, true);
    f.Grid->OnClipboardBeforePasteCell = [](TObject*, int col, int, AnsiString& value, bool& allow) {
        value += "!";
        allow = col != 3;
    };
    Clipboard()->SetAsText("a\tb\tc\r\nd\te\tf\r\n");
    f.Grid->PasteFromClipboard();
    EXPECT_EQ(f.Grid->Told, (std::vector<AnsiString>{"start -1", "row 1", "row 2", "paste -1,-1 1,1-3,2 copy", "done -1"}));
    EXPECT_EQ(f.Column(1), (std::vector<AnsiString>{"", "a!", "d!", ""}));
    EXPECT_EQ(f.Column(2), (std::vector<AnsiString>{"", "b!", "", ""}));   // read-only
    EXPECT_EQ(f.Column(3), (std::vector<AnsiString>{"", "", "", ""}));     // refused by the event

    f.Grid->GetNavigation()->AllowClipboardAlways = true;
    f.Grid->PasteFromClipboard();
    EXPECT_EQ(f.Grid->GetCells(2, 2), "e!");

    // An encoded Unicode field is offered decoded and stored encoded again.
    f.Grid->OnClipboardBeforePasteWideCell = [](TObject*, int, int, WideString& value, bool&) { value += u"\u03A9"; };
    f.Grid->PasteText(1, 3, EncodeWideStr(u"\u0416").c_str());
    EXPECT_EQ(f.Grid->GetCells(1, 3), EncodeWideStr(u"\u0416\u03A9"));

    // Without editing a paste changes nothing.
    PasteFixture locked(Blank(2, 2));
    locked.Grid->SetOptions(locked.Grid->GetOptions() - goEditing);
    EXPECT_EQ(locked.Grid->PasteText(0, 0, "z"), 0);
    EXPECT_EQ(locked.Grid->GetCells(0, 0), "");
}

TEST(GridClipboard, CutEmptiesOnlyTheCellsThatMayChange)
{
    PasteFixture f({{"a", "b"}, {"c", "d"}});
    f.Grid->SetReadOnly(1, 0, true);
    f.Grid->CutToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), "a\tb\r\nc\td\r\n");
    EXPECT_EQ(f.Grid->GetClipOperation(), coCut);
    EXPECT_EQ(TGridSnapshot(f.Grid).Cells, (std::vector<AnsiString>{"", "b", "", ""}));

    f.Grid->GetNavigation()->AllowClipboardAlways = true;
    f.Select(1, 0, 1, 0);
    f.Grid->CutSelectionToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), "b");
    EXPECT_EQ(f.Grid->GetCells(1, 0), "");
}

TEST(GridClipboard, SmartPasteFillsFromOneValueAndContinuesSeries)
{
    const AnsiString jan = DateToStr(EncodeDate(2026, 1, 15));
    const AnsiString feb = DateToStr(EncodeDate(2026, 2, 15));
    struct Case {
        AnsiString Text;
        std::vector<AnsiString> Column;
    };
    const Case cases[] = {
        {"10", {"10", "10", "10", "10", "10"}},
        {"1\r\n3\r\n", {"1", "3", "5", "7", "9"}},
        {"1.5\r\n2\r\n", {"1.50", "2.00", "2.50", "3.00", "3.50"}},
        {"oak\r\nash\r\n", {"oak", "ash", "oak", "ash", "oak"}},
        {jan + "\r\n" + feb + "\r\n",
         {jan, feb, DateToStr(EncodeDate(2026, 3, 15)), DateToStr(EncodeDate(2026, 4, 15)),
          DateToStr(EncodeDate(2026, 5, 15))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        PasteFixture f(Blank(3, 6), 0, 1);
        f.Grid->GetNavigation()->AllowSmartClipboard = true;
        f.Select(1, 1, 1, 5);
        Clipboard()->SetAsText(c.Text);
        f.Grid->PasteSelectionFromClipboard();
        std::vector<AnsiString> column = f.Column(1);
        column.erase(column.begin());
        EXPECT_EQ(column, c.Column);
        EXPECT_EQ(f.Grid->Told.back(), "done -1");
    }
    // Along a row the pasted block repeats to the right.
    PasteFixture f(Blank(6, 2), 0, 1);
    f.Grid->GetNavigation()->AllowSmartClipboard = true;
    f.Select(0, 1, 4, 1);
    Clipboard()->SetAsText("a\tb");
    f.Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(TGridSnapshot(f.Grid).Cells,
              (std::vector<AnsiString>{"", "", "", "", "", "", "a", "b", "a", "b", "a", ""}));
}

// A smart paste counts the values pasted, whether or not the text ends with a line break: values that
// cover the selection stay as they came, and a block without a final break repeats whole.
TEST(GridClipboard, SmartPasteKeepsEveryPastedValue)
{
    struct Case {
        AnsiString Text;
        TGridRect Selection;
        std::vector<AnsiString> Cells;   // the selection, column by column, top to bottom
    };
    const Case cases[] = {
        {"1\t3\t4", {0, 1, 2, 1}, {"1", "3", "4"}},
        {"1\r\n3\r\n4", {1, 1, 1, 3}, {"1", "3", "4"}},
        {"oak\nash", {1, 1, 1, 5}, {"oak", "ash", "oak", "ash", "oak"}},
        {"oak\tash\r\n", {0, 1, 4, 1}, {"oak", "ash", "oak", "ash", "oak"}},
        {"10\r\n", {1, 1, 1, 3}, {"10", "10", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        PasteFixture f(Blank(6, 7), 0, 1);
        f.Grid->GetNavigation()->AllowSmartClipboard = true;
        f.Select(c.Selection.Left, c.Selection.Top, c.Selection.Right, c.Selection.Bottom);
        Clipboard()->SetAsText(c.Text);
        f.Grid->PasteSelectionFromClipboard();
        std::vector<AnsiString> cells;
        for (int col = c.Selection.Left; col <= c.Selection.Right; ++col)
            for (int row = c.Selection.Top; row <= c.Selection.Bottom; ++row)
                cells.push_back(f.Grid->GetCells(col, row));
        EXPECT_EQ(cells, c.Cells);
    }
}

// The values of a series come from another program: a series stops at the first value its type cannot
// hold (beyond the 64-bit integers, past the year 9999, beyond the floating-point range), as it stops at a
// value that does not convert, and never writes a wrapped number, a date of zeros or "INF".
TEST(GridClipboard, SmartSeriesStopAtTheFirstValueTheirTypeCannotHold)
{
    const AnsiString dec1 = DateToStr(EncodeDate(9999, 12, 1));
    const AnsiString dec31 = DateToStr(EncodeDate(9999, 12, 31));
    struct Case {
        AnsiString Text;
        std::vector<AnsiString> Column;
    };
    const Case cases[] = {
        {"9223372036854775807\r\n-9223372036854775808\r\n",
         {"9223372036854775807", "-9223372036854775808", "", "", ""}},
        {"9223372036854775805\r\n9223372036854775806\r\n",
         {"9223372036854775805", "9223372036854775806", "9223372036854775807", "", ""}},
        {"-9223372036854775806\r\n-9223372036854775807\r\n",
         {"-9223372036854775806", "-9223372036854775807", "-9223372036854775808", "", ""}},
        {"1.5E308\r\n1.7E308\r\n", {Format("%g", {1.5E308}), Format("%g", {1.7E308}), "", "", ""}},
        {dec1 + "\r\n" + dec31 + "\r\n", {dec1, dec31, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        PasteFixture f(Blank(3, 6), 0, 1);
        f.Grid->GetNavigation()->AllowSmartClipboard = true;
        f.Grid->SetFloatFormat("%g");
        f.Select(1, 1, 1, 5);
        Clipboard()->SetAsText(c.Text);
        f.Grid->PasteSelectionFromClipboard();
        std::vector<AnsiString> column = f.Column(1);
        column.erase(column.begin());
        EXPECT_EQ(column, c.Column);
    }
}

// However many lines and fields a text holds, the grid grows once to take them, in front of a floating
// footer shown as the last row.
TEST(GridClipboard, APasteGrowsTheGridInOneStep)
{
    AnsiString text;
    for (int i = 0; i < 3000; ++i)
        text += Format("%d\tb\tc\r\n", {i});
    for (const bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "footer" : "no footer");
        PasteFixture f(Blank(2, 3));
        f.Grid->SetCells(1, 2, "footer");
        f.Grid->GetFloatingFooter()->SetVisible(footer);
        f.Grid->Resized.clear();
        EXPECT_EQ(f.Grid->PasteText(0, 1, text.c_str()), 9001);
        const int rows = footer ? 3002 : 3001;
        EXPECT_EQ(f.Grid->Resized, (std::vector<AnsiString>{Format("rows 3-%d", {rows}), Format("cols 2-3", {})}));
        EXPECT_EQ(f.Grid->GetCells(0, 3000), "2999");
        EXPECT_EQ(f.Grid->GetCells(2, 3000), "c");
        if (footer) {
            EXPECT_EQ(f.Grid->GetCells(1, rows - 1), "footer");
        }
    }
}

// A text from another program grows the grid no further than a load may make it: the fields beyond are
// left out as where the grid may not grow.
TEST(GridClipboard, APasteGrowsTheGridNoFurtherThanALoadMay)
{
    PasteFixture f(Blank(2, 2));
    Clipboard()->SetAsText(AnsiString(70000, '\t') + "last");
    EXPECT_EQ(f.Grid->PasteFunc(0, 0), 70001);
    EXPECT_EQ(f.Grid->GetColCount(), 65536);
    EXPECT_EQ(f.Grid->GetCells(65535, 0), "");
    EXPECT_EQ(f.Grid->GetRowCount(), 2);
}

TEST(GridClipboard, TheCellFormatCarriesRecordsAndNamesTheGridItCameFrom)
{
    PasteFixture f(Blank(6, 6));
    f.Grid->GetNavigation()->AllowFmtClipboard = true;
    f.Grid->SetCells(1, 1, "x");
    f.Grid->SetColors(2, 2, clRed);
    f.Select(1, 1, 2, 2);
    f.Grid->CopySelectionToClipboard();
    EXPECT_TRUE(Clipboard()->HasFormat(TVedIvuzedOvuv::CellsClipboardFormat()));
    EXPECT_EQ(Clipboard()->GetAsText(), "x\t\r\n\t\r\n");

    EXPECT_EQ(f.Grid->PasteFunc(4, 4), 4);
    EXPECT_EQ(f.Grid->GetCells(4, 4), "x");
    EXPECT_EQ(f.Grid->GetColors(5, 5), clRed);
    EXPECT_EQ(f.Grid->Told.back(), "paste 1,1 4,4-5,5 copy");

    // Another grid gets no origin; near its edge it grows by the paste settings.
    PasteFixture other(Blank(3, 3));
    other.Grid->GetNavigation()->AllowFmtClipboard = true;
    other.Grid->PasteFunc(2, 2);
    EXPECT_EQ(other.Grid->Told.back(), "paste -1,-1 2,2-3,3 copy");
    EXPECT_EQ(other.Grid->GetColors(3, 3), clRed);
    EXPECT_EQ(other.Grid->GetColCount(), 4);
    // At the last column and row there is nothing lands, and the rectangle told ends there.
    const TGridSnapshot edge(other.Grid);
    EXPECT_EQ(other.Grid->PasteFunc(INT_MAX, INT_MAX), 4);
    EXPECT_EQ(other.Grid->Told.back(), "paste -1,-1 2147483647,2147483647-2147483647,2147483647 copy");
    EXPECT_TRUE(TGridSnapshot(other.Grid) == edge);

    // A damaged block from another program is refused whole, the grid as it was.
    const AnsiString damaged("\x01\x00\x00\x00garbage", 11);
    Clipboard()->SetBuffer(TVedIvuzedOvuv::CellsClipboardFormat(), damaged.data(), static_cast<int>(damaged.size()));
    const TGridSnapshot before(other.Grid);
    EXPECT_THROW(other.Grid->PasteFunc(0, 0), Exception);
    EXPECT_TRUE(TGridSnapshot(other.Grid) == before);
    f.Grid->CopySelectionToClipboard();

    // Without the setting the text is what gets pasted.
    PasteFixture plain(Blank(3, 3));
    EXPECT_EQ(plain.Grid->PasteFunc(0, 0), 5);
    EXPECT_FALSE(plain.Grid->HasCellProperties(1, 1));
}

TEST(GridClipboard, RichTextAndHtmlTravelBesideTheText)
{
    PasteFixture f(std::vector<std::vector<AnsiString>>{{"{\\rtf1\\ansi Kiln {\\b three}}", "b"}});
    f.Grid->GetNavigation()->AllowRTFClipboard = true;
    f.Select(0, 0, 0, 0);
    f.Grid->CopySelectionToClipboard();
    const UINT rich = RegisterClipboardFormat("Rich Text Format");
    const std::vector<Byte> rtf = Clipboard()->GetBuffer(rich);
    EXPECT_EQ(AnsiString(rtf.begin(), rtf.end()), AnsiString("{\\rtf1\\ansi Kiln {\\b three}}\0", 29));
    EXPECT_EQ(Clipboard()->GetAsText(), "Kiln three");
    f.Grid->PasteFunc(1, 0);
    EXPECT_EQ(f.Grid->GetCells(1, 0), "{\\rtf1\\ansi Kiln {\\b three}}");

    // Beside a copy of several cells the rich text would stand for the first alone: it is left out, and a
    // paste gives back every cell.
    f.Grid->SetCells(1, 0, "b");
    f.Select(0, 0, 1, 0);
    f.Grid->CopySelectionToClipboard();
    EXPECT_FALSE(Clipboard()->HasFormat(rich));
    f.Grid->SetCells(0, 0, "");
    f.Grid->SetCells(1, 0, "");
    f.Grid->PasteFunc(0, 0);
    EXPECT_EQ(f.Grid->GetCells(0, 0), "Kiln three");
    EXPECT_EQ(f.Grid->GetCells(1, 0), "b");

    // Beside hidden columns the rich text is the copied cell's, as the text is.
    f.Grid->SetCells(0, 0, "{\\rtf1\\ansi hidden}");
    f.Grid->SetCells(1, 0, "{\\rtf1\\ansi shown}");
    f.Grid->HideColumn(0);
    f.Select(0, 0, 0, 0);
    f.Grid->CopySelectionToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), "shown");
    const std::vector<Byte> shown = Clipboard()->GetBuffer(rich);
    EXPECT_EQ(AnsiString(shown.begin(), shown.end()), AnsiString("{\\rtf1\\ansi shown}\0", 19));
    f.Grid->UnHideColumn(0);

    f.Grid->CopyToClipBoardAsHTML();
    AnsiString fragment = f.Grid->SaveToHTMLString();
    MakeFragment(fragment);
    const std::vector<Byte> html = Clipboard()->GetBuffer(RegisterClipboardFormat("HTML Format"));
    EXPECT_EQ(AnsiString(html.begin(), html.end()), fragment);
    EXPECT_EQ(Clipboard()->GetAsText(), fragment);
}

TEST(GridClipboard, SelectionWidensToWholeMergedBlocks)
{
    PasteFixture f(Blank(6, 6));
    f.Grid->MergeCells(1, 1, 2, 2);
    f.Grid->MergeCells(3, 3, 2, 2);
    f.Select(2, 2, 3, 3);
    f.Grid->CorrectSelection();
    EXPECT_EQ(f.Grid->GetSelection(), (TGridRect{1, 1, 4, 4}));
}

}  // namespace
