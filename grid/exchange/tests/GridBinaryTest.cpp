// The binary cell format: exact bytes, everything of a cell (text, record, graphic) kept, partial
// rectangles placed by their first stored cell, and damaged streams refused with the grid unchanged.
#include "grid/exchange/tests/ExchangeTestSupport.h"

#include "framework/graphics/ImgList.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Failed comparisons print as spaced hex pairs, so zero bytes and control bytes stay visible. The
// loop variable is unsigned, which keeps c >> 4 within 0 to 15; a signed char such as 0xC8 would
// index before the digit table. For example, "Hi" gives "48 69".
AnsiString Hex(const AnsiString& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    AnsiString out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The writer's window handle differs from run to run: its value is shown as 0.
AnsiString MaskId(AnsiString bytes)
{
    // The search includes the length byte 02 in front of the name, so only a property whose whole
    // name is ID can match. The length 3 is given so that exactly these three bytes are compared.
    const size_t at = bytes.find(AnsiString("\x02" "ID", 3));
    if (at == AnsiString::npos)
        return bytes;
    const size_t value = at + 3;
    // The byte after the name tells the integer's size: 2 means one byte follows, 3 means two, and
    // anything else is taken as four. An ID stored as 03 34 12 therefore becomes 02 00, and the
    // masked text can be shorter than the input.
    const size_t width = bytes[value] == 2 ? 1 : bytes[value] == 3 ? 2 : 4;
    bytes.replace(value, 1 + width, AnsiString("\x02\x00", 2));
    return bytes;
}

AnsiString SaveBin(TVedIvuzedOvuv* grid)
{
    TStringStream stream;
    grid->SaveToBinStream(&stream);
    return stream.GetDataString();
}

void LoadBin(TVedIvuzedOvuv* grid, const AnsiString& bytes)
{
    // The stream starts at position 0 on a copy of the bytes, so no rewind is needed here, unlike
    // in the tests that save and load through one stream.
    TStringStream stream(bytes);
    grid->LoadFromBinStream(&stream);
}

// Texts, counts, widths, heights and the records' colours: what a refused load must leave alone.
struct TBinSnapshot {
    TGridSnapshot Cells;
    std::vector<int> Heights;
    std::vector<TColor> Colors;
    explicit TBinSnapshot(TVedIvuzedOvuv* grid) : Cells(grid)
    {
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            Heights.push_back(grid->GetRowHeights(r));
            // Colours are gathered row by row, and a cell without a record counts as clNone. A
            // load that adds or drops a coloured record therefore changes the snapshot even when
            // every text is the same.
            for (int c = 0; c < grid->GetColCount(); ++c)
                Colors.push_back(grid->HasCellProperties(c, r) ? grid->GetCellProperties(c, r)->BrushColor : clNone);
        }
    }
    bool operator==(const TBinSnapshot&) const = default;
};

// The expected bytes are a grid header of 91 bytes followed by one cell record of 49. Only "Hi" at
// column 1, row 0 gets a record; the three empty cells add nothing.
TEST(GridBinary, WritesTheRecordsByteForByte)
{
    GridFixture f;
    FillGrid(f.Grid, {{"", "Hi"}, {"", ""}}, 0, 0);
    // Widths and heights are set outright because they appear in the expected bytes, which must
    // not hang on the grid's defaults.
    f.Grid->SetColWidths(0, 64);
    f.Grid->SetColWidths(1, 64);
    f.Grid->SetRowHeights(0, 21);
    f.Grid->SetRowHeights(1, 21);
    // Each literal carries its length because the bytes hold zeros, where a plain C string would
    // end. Literals are split after an escape when the next character is a hex digit: "\x08"
    // followed directly by "ColCount" would read the C as part of the escape.
    const AnsiString expected = AnsiString("TPF0\x0BTGridPropIO\x00", 17) +
                                AnsiString("\x08" "ColCount\x02\x02" "\x08RowCount\x02\x02", 22) +
                                AnsiString("\x09" "ColWidths\x06\x05" "64,64" "\x0ARowHeights\x06\x05" "21,21", 35) +
                                AnsiString("\x08" "FullGrid\x09" "\x02ID\x02\x00" "\x00\x00", 17) +
                                AnsiString("TPF0\x0BTGridCellIO\x00", 17) +
                                AnsiString("\x03" "Col\x02\x01" "\x03Row\x02\x00", 12) +
                                AnsiString("\x04" "Cell\x06\x02" "Hi" "\x07HasProp\x08" "\x00\x00", 20);
    ASSERT_EQ(expected.size(), 91u + 49u);
    EXPECT_EQ(Hex(MaskId(SaveBin(f.Grid))), Hex(expected));
}

// Indexes take the smallest integer that holds them, and large ones keep every bit.
TEST(GridBinary, StoresTheWholeIndexInTheSmallestInteger)
{
    // The rows sit on both sides of the signed limits. 5 fits one byte; 200 is above 127 and takes
    // two, C8 00; 40000 is above 32767 and takes four, low byte first, as 40 9C 00 00. 70000 is
    // hex 11170, so cutting it to 16 bits would give row 4464.
    struct Case {
        int Row;
        AnsiString Bytes;
    };
    const Case cases[] = {
        {5, AnsiString("\x03Row\x02\x05", 6)},
        {200, AnsiString("\x03Row\x03\xC8\x00", 7)},
        {40000, AnsiString("\x03Row\x04\x40\x9C\x00\x00", 9)},
        {70000, AnsiString("\x03Row\x04\x70\x11\x01\x00", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        GridFixture f;
        FillGrid(f.Grid, {{""}}, 0, 0);
        f.Grid->SetRowCount(c.Row + 1);
        f.Grid->SetCells(0, c.Row, "deep");
        TStringStream stream;
        // The rectangle is the one deep cell. The pattern's length byte 03 keeps it from matching
        // the header's RowCount, whose length byte is 8.
        f.Grid->SaveRectToBinStream(TRect(0, c.Row, 0, c.Row), &stream);
        EXPECT_NE(stream.GetDataString().find(c.Bytes), AnsiString::npos);

        GridFixture target;
        FillGrid(target.Grid, {{""}}, 0, 0);
        target.Grid->SetRowCount(c.Row + 1);
        // The second half reads a whole-grid save back, which shows that the reader takes each
        // integer size as well as the writer makes it.
        LoadBin(target.Grid, SaveBin(f.Grid));
        EXPECT_EQ(target.Grid->GetCells(0, c.Row), "deep");
    }
}

TEST(GridBinary, WholeGridComesBackWithSizesRecordsAndOwnedGraphics)
{
    GridFixture f;
    FillGrid(f.Grid, {{"h0", "h1", "h2", ""}, {"r1", "Oak\r\nAsh", "", ""}, {"r2", "", "ro", ""}}, 1, 1);
    f.Grid->SetColWidths(2, 99);
    f.Grid->SetRowHeights(2, 33);
    f.Grid->SetColors(2, 1, 0x123456);                       // a coloured empty cell
    f.Grid->SetFontStyles(1, 1, TFontStyles{fsBold, fsItalic});
    f.Grid->SetFontNames(1, 1, "Liberation Sans");
    f.Grid->SetAlignments(1, 1, taCenter);
    f.Grid->SetReadOnly(2, 2, true);
    // The block is one column wide and two rows high from column 3, row 1. CellSpan counts the
    // cells beyond the base, hence the expected (0, 1), and the covered cell at row 2 must name
    // row 1 as its base.
    f.Grid->MergeCells(3, 1, 1, 2);
    TBitmap* owned = f.Grid->CreateBitmap(0, 1, true, haRight, vaCenter);
    owned->SetSize(3, 2);
    // The coloured pixel is the last one of a 3 x 2 bitmap, so a wrong size or a mixed-up row
    // order on loading would lose it.
    owned->GetCanvas()->SetPixels(2, 1, 0x0000FF);
    TBitmap outside;
    outside.SetSize(1, 1);
    // Two graphics here belong to the test and not to the grid: this bitmap and the radio list
    // added below. Both cells must come back as ctEmpty, while the bitmap and radio list made by
    // the Create calls return with their contents.
    f.Grid->AddBitmap(0, 2, &outside, false, haLeft, vaTop);
    TStringList radio;
    radio.Add("Beech");
    radio.Add("Pine");
    f.Grid->AddRadio(1, 2, 1, 1, &radio);
    f.Grid->CreateRadio(3, 0, 0, 0)->Add("own");
    f.Grid->AddProgress(2, 0, clRed, clWhite);
    // 37.25 has an exact binary form, so the value can be compared after the trip without a
    // rounding allowance.
    f.Grid->GetCellGraphic(2, 0)->CellValue = 37.25;
    auto* picture = f.Grid->CreateFilePicture(0, 0, false, noStretch, 0, haLeft, vaTop);
    picture->SetStored("/tmp/kiln.png", 40, 30);
    const AnsiString bytes = SaveBin(f.Grid);

    GridFixture target;
    // The target starts with another size, other texts and a coloured cell, so the checks below
    // also show that a whole-grid load replaces what was there.
    FillGrid(target.Grid, {{"old", "old"}}, 0, 0);
    target.Grid->SetColors(0, 0, clRed);
    LoadBin(target.Grid, bytes);
    TVedIvuzedOvuv* g = target.Grid;
    EXPECT_EQ(g->GetColCount(), 4);
    EXPECT_EQ(g->GetRowCount(), 3);
    EXPECT_EQ(g->GetColWidths(2), 99);
    EXPECT_EQ(g->GetRowHeights(2), 33);
    EXPECT_EQ(TGridSnapshot(g).Cells, TGridSnapshot(f.Grid).Cells);
    EXPECT_EQ(g->GetColors(2, 1), static_cast<TColor>(0x123456));
    EXPECT_TRUE(g->GetFontStyles(1, 1).Contains(fsItalic));
    EXPECT_TRUE(g->GetFontStyles(1, 1).Contains(fsBold));
    EXPECT_EQ(g->GetFontNames(1, 1), "Liberation Sans");
    EXPECT_EQ(g->GetAlignments(1, 1), taCenter);
    EXPECT_TRUE(g->GetReadOnly(2, 2));
    EXPECT_EQ(g->CellSpan(3, 1), TPoint(0, 1));
    EXPECT_EQ(g->BaseCell(3, 2), TPoint(3, 1));
    EXPECT_EQ(g->GetCellProperties(2, 1)->OwnerCol, 2);
    // The old cell's record went with the clear; only what the stream holds came back.
    EXPECT_FALSE(g->HasCellProperties(1, 0));

    TBitmap* bitmap = g->GetBitmap(0, 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(2, 1), static_cast<TColor>(0x0000FF));
    EXPECT_EQ(g->GetCellGraphic(0, 1)->CellHAlign, haRight);
    EXPECT_TRUE(g->GetCellGraphic(0, 1)->CellTransparent);
    // A bitmap the grid only refers to stays behind; the cell keeps its text and record.
    EXPECT_EQ(g->GetCellType(0, 2), ctEmpty);
    EXPECT_EQ(g->GetCells(0, 2), "r2");
    EXPECT_EQ(g->GetCellType(1, 2), ctEmpty);
    ASSERT_EQ(g->GetCellType(3, 0), ctRadio);
    EXPECT_EQ(g->GetRadioStrings(3, 0)->Strings(0), "own");
    ASSERT_EQ(g->GetCellType(2, 0), ctProgress);
    EXPECT_DOUBLE_EQ(g->GetCellGraphic(2, 0)->CellValue, 37.25);
    ASSERT_NE(g->GetFilePicture(0, 0), nullptr);
    EXPECT_EQ(g->GetFilePicture(0, 0)->GetFilename(), "/tmp/kiln.png");
    EXPECT_EQ(g->GetFilePicture(0, 0)->GetHeight(), 30);
}

// Every kind of graphic that holds an object travels with it: an icon, a picture, a button's glyph and
// caption, and a list of image indexes; the save tells its rows as it goes.
TEST(GridBinary, EveryGraphicKindComesBackWithItsObject)
{
    GridFixture f;
    f.Grid->SetColCount(4);
    f.Grid->SetRowCount(4);
    // The image list stays empty. Only the indexes 4 and 7 put into the cell travel, so no
    // pictures are needed to compare them.
    TImageList images(nullptr);
    f.Grid->SetGridImages(&images);
    f.Grid->CreateIcon(1, 1, haLeft, vaTop)->SetPixels(2, 1, {0xFF0000FF, 0x80FF0000});
    TBitmap content;
    content.SetSize(4, 3);
    content.GetCanvas()->SetPixels(1, 1, 0x00FF00);
    f.Grid->CreatePicture(2, 1, false, Stretch, 0, haLeft, vaTop)->SetGraphic(&content);
    f.Grid->AddMultiImage(3, 1, 0, haLeft, vaTop);
    f.Grid->GetCellImages(3, 1)->Add(4);
    f.Grid->GetCellImages(3, 1)->Add(7);
    f.Grid->CreateBitButton(1, 2, 30, 20, "Go", haLeft, vaTop)->SetSize(2, 2);
    std::vector<int> progress;
    f.Grid->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    const AnsiString bytes = SaveBin(f.Grid);
    // One value is told for each of the four rows, as the row's share of the last index: 0/3, 1/3,
    // 2/3 and 3/3 round to 0, 33, 67 and 100. Changing the row count changes this list.
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 67, 100}));

    GridFixture t;
    t.Grid->SetGridImages(&images);
    LoadBin(t.Grid, bytes);
    ASSERT_EQ(t.Grid->GetCellType(1, 1), ctIcon);
    EXPECT_EQ(t.Grid->GetCellGraphic(1, 1)->GetIcon()->GetPixels(), (std::vector<DWORD>{0xFF0000FF, 0x80FF0000}));
    ASSERT_EQ(t.Grid->GetCellType(2, 1), ctPicture);
    EXPECT_EQ(t.Grid->GetPicture(2, 1)->GetBitmap()->GetCanvas()->GetPixels(1, 1), static_cast<TColor>(0x00FF00));
    ASSERT_EQ(t.Grid->GetCellType(3, 1), ctImages);
    // The index list is compared with the source cell's own text, so this test does not fix how
    // that text is laid out.
    EXPECT_EQ(t.Grid->GetCellImages(3, 1)->GetStrValue(), f.Grid->GetCellImages(3, 1)->GetStrValue());
    ASSERT_EQ(t.Grid->GetCellType(1, 2), ctBitButton);
    EXPECT_EQ(t.Grid->GetCellGraphic(1, 2)->CellText, "Go");
    // The image list is declared after f and so is destroyed before f's grid. Both grids let go of
    // it while it still exists.
    t.Grid->SetGridImages(nullptr);
    f.Grid->SetGridImages(nullptr);
}

TEST(GridBinary, StoresCellsWithTextOrARecordOnly)
{
    GridFixture f;
    FillGrid(f.Grid, {{"", ""}, {"", ""}}, 0, 0);
    f.Grid->SetColors(1, 1, clLime);
    const AnsiString bytes = SaveBin(f.Grid);
    // Equal first and last positions mean there are not two records. Both would also be equal if
    // none were found, which the next check rules out.
    EXPECT_EQ(bytes.find("TGridCellIO"), bytes.rfind("TGridCellIO"));
    // HasProp follows Row directly, so the coloured cell at (1, 1) is stored without a text, and
    // its 09 stands where a cell without a record has 08.
    EXPECT_NE(bytes.find(AnsiString("\x03" "Col\x02\x01" "\x03Row\x02\x01" "\x07HasProp\x09", 20)), AnsiString::npos);
    EXPECT_EQ(bytes.find("\x04" "Cell"), AnsiString::npos);
}

// Rectangles are in shown columns: a hidden column is neither copied nor pasted over, and each cell is
// read from and written to its real column.
TEST(GridBinary, HiddenColumnsAreSkippedOnBothSides)
{
    GridFixture f;
    FillGrid(f.Grid, {{"a", "hidden", "b", "c"}, {"-", "-", "-", "-"}}, 0, 0);
    f.Grid->HideColumn(1);
    f.Grid->SetColors(3, 0, clLime);
    TStringStream stream;
    // Shown columns 0 to 2 are real columns 0, 2 and 3 of the source, so "a", "b" and "c" are
    // stored.
    f.Grid->SaveRectToBinStream(TRect(0, 0, 2, 0), &stream);
    EXPECT_EQ(stream.GetDataString().find("hidden"), AnsiString::npos);

    GridFixture target;
    FillGrid(target.Grid, {{"", "keep", "", "", ""}, {"", "", "", "", ""}}, 0, 0);
    target.Grid->HideColumn(1);
    // Saving left the position at the end of the stream, so it must go back to the start before
    // the load reads anything.
    stream.SetPosition(0);
    // Shown column 1 of the target is real column 2, because real column 1 is hidden. The three
    // cells land in real columns 2, 3 and 4, and the lime record moves from real column 3 to 4.
    target.Grid->LoadAtPointFromBinStream(TPoint(1, 1), &stream);
    const char* expected[] = {"", "", "a", "b", "c"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(target.Grid->GetCells(c, 1), expected[c]) << c;
    EXPECT_EQ(target.Grid->GetCells(1, 0), "keep");
    ASSERT_TRUE(target.Grid->HasCellProperties(4, 1));
    EXPECT_EQ(target.Grid->GetCellProperties(4, 1)->OwnerCol, 4);
}

TEST(GridBinary, APartialRectangleLandsWithItsFirstStoredCellOnTheTarget)
{
    GridFixture f;
    // The corner (0, 0) is empty and has no record, so the first stored cell is "top" at (1, 0).
    // Placing it at (5, 5) shifts every cell by 4 columns and 5 rows: "l" goes from (0, 1) to (4,
    // 6) and "end" from (2, 2) to (6, 7).
    FillGrid(f.Grid, {{"", "top", "", "-"}, {"l", "m", "r", "-"}, {"", "", "end", "-"}}, 0, 0);
    f.Grid->SetColors(1, 1, clLime);
    TStringStream stream;
    f.Grid->SaveRectToBinStream(TRect(0, 0, 2, 2), &stream);
    // A stray byte after the last record is ignored.
    stream.Seek(0, soEnd);
    stream.Write("\x00", 1);

    GridFixture target;
    FillGrid(target.Grid, std::vector<std::vector<AnsiString>>(10, std::vector<AnsiString>(10, "")), 0, 0);
    // This cell is where the source's empty corner would fall. Since that corner is not stored,
    // the paste must not clear the text here.
    target.Grid->SetCells(4, 5, "kept");
    stream.SetPosition(0);
    target.Grid->LoadAtPointFromBinStream(TPoint(5, 5), &stream);
    EXPECT_EQ(target.Grid->GetCells(5, 5), "top");
    EXPECT_EQ(target.Grid->GetCells(4, 6), "l");
    EXPECT_EQ(target.Grid->GetCells(6, 7), "end");
    EXPECT_EQ(target.Grid->GetCells(4, 5), "kept");
    EXPECT_EQ(target.Grid->GetColCount(), 10);
    // A record placed elsewhere names its new cell.
    ASSERT_TRUE(target.Grid->HasCellProperties(5, 6));
    EXPECT_EQ(target.Grid->GetCellProperties(5, 6)->OwnerCol, 5);
    EXPECT_EQ(target.Grid->GetCellProperties(5, 6)->OwnerRow, 6);
    EXPECT_EQ(target.Grid->GetColors(5, 6), clLime);
}

// Cells that fall beyond the grid make it grow as the paste settings allow, or are left out.
TEST(GridBinary, CellsBeyondTheEdgeGrowTheGridOrAreLeftOut)
{
    GridFixture f;
    FillGrid(f.Grid, {{"a", "b", "-"}, {"c", "d", "-"}}, 0, 0);
    TStringStream stream;
    // Two by two cells pasted at (2, 2) of a 3 x 3 grid need a 4 x 4 grid, so just "a" fits
    // without growth.
    f.Grid->SaveRectToBinStream(TRect(0, 0, 1, 1), &stream);
    struct Case {
        bool ColGrow, RowGrow;
        int Cols, Rows;
    };
    for (const Case& c : {Case{true, true, 4, 4}, Case{false, false, 3, 3}, Case{true, false, 4, 3}}) {
        SCOPED_TRACE(c.Cols * 10 + c.Rows);
        GridFixture target;
        FillGrid(target.Grid, {{"", "", ""}, {"", "", ""}, {"", "", ""}}, 0, 0);
        target.Grid->GetNavigation()->AllowClipboardColGrow = c.ColGrow;
        target.Grid->GetNavigation()->AllowClipboardRowGrow = c.RowGrow;
        stream.SetPosition(0);
        target.Grid->LoadAtPointFromBinStream(TPoint(2, 2), &stream);
        EXPECT_EQ(target.Grid->GetColCount(), c.Cols);
        EXPECT_EQ(target.Grid->GetRowCount(), c.Rows);
        EXPECT_EQ(target.Grid->GetCells(2, 2), "a");
        if (c.ColGrow) {
            EXPECT_EQ(target.Grid->GetCells(3, 2), "b");
        }
        // "d" lies in the new row and in the new column. The check holds because each case that
        // grows rows also grows columns; a case with rows alone would need a different one.
        if (c.RowGrow) {
            EXPECT_EQ(target.Grid->GetCells(3, 3), "d");
        }
    }
}

// A rectangle reaching past the grid, to the ends of the integer range, stores the cells inside it.
TEST(GridBinary, ARectanglePastTheGridStoresItsPartInside)
{
    GridFixture f;
    FillGrid(f.Grid, {{"a", "b"}, {"c", "d"}}, 0, 0);
    // The first two rectangles reach the integer limits, where a width worked out as Right - Left
    // + 1 would overflow. The third passes the grid by a few cells on every side.
    for (const TRect rect : {TRect(0, 0, INT_MAX, INT_MAX), TRect(INT_MIN, INT_MIN, 1, 1), TRect(-3, -3, 5, 5)}) {
        SCOPED_TRACE(rect.Right);
        TStringStream stream;
        f.Grid->SaveRectToBinStream(rect, &stream);
        GridFixture target;
        FillGrid(target.Grid, {{"", "", ""}, {"", "", ""}, {"", "", ""}}, 0, 0);
        stream.SetPosition(0);
        target.Grid->LoadAtPointFromBinStream(TPoint(1, 1), &stream);
        EXPECT_EQ(target.Grid->GetCells(1, 1), "a");
        EXPECT_EQ(target.Grid->GetCells(2, 2), "d");
    }
}

// Saved without fixed cells, a whole grid goes back beside the target's own fixed row and column.
TEST(GridBinary, NormalCellsReturnBesideTheFixedCellsTheyLeftOut)
{
    GridFixture f;
    FillGrid(f.Grid, {{"", "Name", "Qty"}, {"1", "Oak", "12"}, {"2", "Ash", "7"}}, 1, 1);
    // Both grids need the setting: the writer leaves its fixed row and column out, and the reader
    // starts placing at its own first normal cell. "Oak" therefore lands at (1, 1) while "Head"
    // and "9" stay.
    f.Grid->SetSaveFixedCells(false);
    f.Grid->SetColWidths(2, 77);
    const AnsiString bytes = SaveBin(f.Grid);

    GridFixture target;
    FillGrid(target.Grid, {{"", "Head", "Count"}, {"9", "x", "y"}, {"8", "z", "w"}, {"7", "old", "old"}}, 1, 1);
    target.Grid->SetSaveFixedCells(false);
    LoadBin(target.Grid, bytes);
    // The target had four rows and must shrink to the source's three, so the stored size still
    // counts the fixed row.
    EXPECT_EQ(target.Grid->GetRowCount(), 3);
    EXPECT_EQ(target.Grid->GetColCount(), 3);
    EXPECT_EQ(target.Grid->GetColWidths(2), 77);
    EXPECT_EQ(target.Grid->GetCells(1, 0), "Head");
    EXPECT_EQ(target.Grid->GetCells(0, 1), "9");
    EXPECT_EQ(target.Grid->GetCells(1, 1), "Oak");
    EXPECT_EQ(target.Grid->GetCells(2, 2), "7");
}

TEST(GridBinary, ADamagedStreamIsRefusedAndTheGridStaysAsItWas)
{
    GridFixture f;
    FillGrid(f.Grid, {{"a", "b"}, {"c", "d"}}, 0, 0);
    // The coloured cell puts a record into the good stream. Several cases below edit that record's
    // alignment, span and font style, and would find nothing to replace without it.
    f.Grid->SetColors(0, 0, clYellow);
    const AnsiString good = SaveBin(f.Grid);
    const auto replaced = [&](const AnsiString& from, const AnsiString& to) {
        AnsiString bytes = good;
        const size_t at = bytes.find(from);
        // A case whose pattern is no longer in the stream fails here, so a change of format cannot
        // quietly turn a damaged stream into a good one.
        EXPECT_NE(at, AnsiString::npos) << from;
        bytes.replace(at, from.size(), to);
        return bytes;
    };
    struct Case {
        const char* What;
        AnsiString Bytes;
    };
    // Most cases change one thing and keep the rest readable. The short width list also has its
    // length byte lowered from 5 to 2, so the string itself reads well and the fault is one width
    // for two columns.
    const Case cases[] = {
        {"empty", ""},
        {"signature", replaced("TPF0", "TPF1")},
        {"cut off", good.substr(0, good.size() - 9)},
        {"short width list", replaced(AnsiString("\x06\x05" "64,64", 7), AnsiString("\x06\x02" "64", 4))},
        {"width not a number", replaced("64,64", "64,6x")},
        {"unknown property", replaced("HasProp", "HasPrup")},
        {"wrong kind", replaced(AnsiString("\x04" "Cell\x06", 6), AnsiString("\x04" "Cell\x09", 6))},
        {"unknown identifier", replaced("taLeftJustify", "taLeftJustifx")},
        // A record or a set far longer than any the writer makes: one property or element over and over.
        {"a property repeated", [&] {
             AnsiString row;
             for (int k = 0; k < 65; ++k)
                 row += AnsiString("\x03Row\x02\x00", 6);
             return replaced(AnsiString("\x03Row\x02\x00", 6), row);
         }()},
        // A merged block of 2^20 x 2^20 cells, which splitting it would visit one by one.
        {"a vast merged block", [&] {
             // Both spans start as FF, which is -1 in one signed byte. They become four-byte
             // integers, low byte first: 00 00 10 00 is hex 100000, or 1048576. Each replacement
             // is three bytes longer, from 27 to 30.
             AnsiString bytes = replaced(AnsiString("\x18" "CellProperties.CellSpanX\x02\xFF", 27),
                                         AnsiString("\x18" "CellProperties.CellSpanX\x04\x00\x00\x10\x00", 30));
             const size_t at = bytes.find(AnsiString("\x18" "CellProperties.CellSpanY\x02\xFF", 27));
             EXPECT_NE(at, AnsiString::npos);
             return bytes.replace(at, 27, AnsiString("\x18" "CellProperties.CellSpanY\x04\x00\x00\x10\x00", 30));
         }()},
        {"a set element repeated", [&] {
             AnsiString set = AnsiString("\x18" "CellProperties.FontStyle\x0B", 26);
             for (int k = 0; k < 65; ++k)
                 set += AnsiString("\x06" "fsBold", 7);
             return replaced(AnsiString("\x18" "CellProperties.FontStyle\x0B", 26), set);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GridFixture target;
        // The target differs from the stream in size, text, colour and column width, so any part
        // of the stream applied before the refusal would show in the snapshot.
        FillGrid(target.Grid, {{"x", "y", "z"}}, 0, 0);
        target.Grid->SetColors(1, 0, clAqua);
        target.Grid->SetColWidths(1, 50);
        const TBinSnapshot before(target.Grid);
        TStringStream stream(c.Bytes);
        EXPECT_THROW(target.Grid->LoadFromBinStream(&stream), Exception);
        EXPECT_TRUE(TBinSnapshot(target.Grid) == before);
        // The refused load also puts the stream back where it began, even when it had read part of
        // the way.
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(GridBinary, FilesWriteAndReadTheStreamAndNameAFileThatFails)
{
    GridFixture f;
    TScratchFolder folder;
    FillGrid(f.Grid, {{"a", "b"}}, 0, 0);
    f.Grid->SaveToBinFile(folder.File("cells.bin"));
    // The file must hold the same bytes as a stream save, with the window handle masked on both
    // sides.
    EXPECT_EQ(MaskId(ReadBytes(folder.File("cells.bin"))), MaskId(SaveBin(f.Grid)));
    GridFixture target;
    target.Grid->LoadFromBinFile(folder.File("cells.bin"));
    EXPECT_EQ(target.Grid->GetCells(1, 0), "b");
    EXPECT_EQ(target.Grid->GetColCount(), 2);

    try {
        target.Grid->LoadFromBinFile(folder.File("missing.bin"));
        // Reaching this line means the load of a missing file did not throw, which the catch block
        // alone would let pass.
        FAIL();
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + folder.File("missing.bin"));
    }
    EXPECT_THROW(f.Grid->SaveToBinFile(folder.File("no/such/dir.bin")), ZOriDidiDeriv);
}

}  // namespace
