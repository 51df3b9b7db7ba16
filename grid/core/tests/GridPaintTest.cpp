// The string grid's painting checked on rendered pictures at chosen pixels: where a cell's colours come
// from, text alignment and wrapping, rotated text and its measured size, selection, fixed-cell looks,
// cell graphics, colour schemes and the background beyond the cells.
#include "framework/testing/TestKit.h"
#include "framework/testing/TestFiles.h"
#include "grid/core/tests/GridTestSupport.h"
#include "grid/support/Gxobj.h"
#include "grid/support/tests/ThemeDouble.h"
#include "framework/controls/GridLimits.h"
#include "framework/graphics/ImgList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// TColor holds blue in its high byte and red in its low byte, so this is a pale yellow: red and
// green 0xFF, blue 0xE0. It differs from clWhite in the blue byte alone, which the exact pixel
// comparisons below still tell apart.
constexpr TColor Band = 0x00E0FFFF;

// A 5 x 5 grid with one fixed row and column, 60 x 24 cells, no window border.
struct PaintFixture : GridFixture {
    // The cells take about 300 by 120 pixels of the 400 by 200 window, which leaves an empty area
    // on the right and below. The background tests need that area, so a change of these sizes can
    // break tests that do not mention them.
    PaintFixture()
    {
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetBorderStyle(bsNone);   // client and picture coordinates agree
        Grid->SetColCount(5);
        Grid->SetRowCount(5);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(24);
        Grid->SetLook(glStandard);
        // Without this the current cell would be painted in the selection colours and spoil the
        // colour checks. Tests about selection switch it on again themselves.
        Grid->SetShowSelection(false);
    }
    // Takes display coordinates: once a column is hidden, number 2 means the second shown column
    // after the fixed one, not the real column 2. The rectangle is in client coordinates, so a
    // test that gives the grid a border has to add the border's width before reading the picture.
    TRect Cell(int col, int row) const { return Grid->CellRect(col, row); }
    // A pixel inside the cell away from its edges and text.
    TColor Inner(TBitmap* image, int col, int row) const
    {
        const TRect r = Cell(col, row);
        // In a 60 x 24 cell this is the pixel 54 across and 19 down. It shows the cell's ground
        // only while the cell's text and graphics keep out of the lower right corner.
        return PixelOf(image, r.Right - 6, r.Bottom - 5);
    }
    // Columns of the cell (relative to its left) that hold a pixel of the colour.
    std::vector<int> ColumnsWith(TBitmap* image, int col, int row, TColor colour) const
    {
        // Scans the columns from left to right, so the result is in rising order: front() is the
        // leftmost inked column, back() the rightmost, and an empty result means that no pixel has
        // exactly this colour. Pixels blended with the ground at a letter's edge do not match and
        // are not counted.
        const TRect r = Cell(col, row);
        std::vector<int> found;
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (PixelOf(image, x, y) == colour) {
                    found.push_back(x - r.Left);
                    // One hit settles the column. Each column is thus listed once, and size()
                    // gives the number of inked columns rather than of pixels.
                    break;
                }
        return found;
    }
    std::vector<int> RowsWith(TBitmap* image, int col, int row, TColor colour) const
    {
        // The same search with the axes exchanged: offsets from the cell's top, rising, each row
        // once. Together with ColumnsWith it gives the ink's extent in both directions.
        const TRect r = Cell(col, row);
        std::vector<int> found;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (PixelOf(image, x, y) == colour) {
                    found.push_back(y - r.Top);
                    break;
                }
        return found;
    }
};

}  // namespace

// Sets several colour sources on the same cells and checks which one wins. Cell 3,3 has three: the
// band of row 3, its own green and the event's blue, and blue must remain. Cell 4,4 has no colour
// of its own, so there the event is set directly against the band.
TEST(GridPaint, ColoursComeFromCellThenRowBandThenEventThenGrid)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetFixedColor(clSilver);
    f.Grid->GetBands()->SetPrimaryColor(Band);
    f.Grid->GetBands()->SetSecondaryColor(clWhite);
    // With both lengths 1 the bands alternate row by row: rows 1 and 3 get the primary colour,
    // rows 2 and 4 the secondary one. The expected colours of cells 1,1 and 1,2 follow from this.
    f.Grid->GetBands()->SetPrimaryLength(1);
    f.Grid->GetBands()->SetSecondaryLength(1);
    f.Grid->GetBands()->SetActive(true);
    f.Grid->SetColors(2, 1, clRed);     // the cell's own colour beats the band of row 1
    f.Grid->SetColors(3, 3, clGreen);   // and the event beats the cell's own colour
    f.Grid->SetColors(0, 2, clYellow);  // fixed cells: the record is applied by the colour question
    // The event passes the row before the column, the reverse of SetColors and CellRect. The brush
    // is left untouched for other cells, so they keep the colour found before the event was asked.
    f.Grid->OnGetCellColor = [](TObject*, int row, int col, TGridDrawState, TBrush* brush, TFont*) {
        if (col == 3 && row == 3)
            brush->SetColor(clBlue);
        if (col == 4 && row == 4)
            brush->SetColor(clFuchsia);
    };
    auto image = RenderToImage(f.Grid);
    struct Case { int col, row; TColor colour; } cases[] = {
        {1, 1, Band},     {1, 2, clWhite}, {2, 1, clRed},    {3, 3, clBlue}, {4, 4, clFuchsia},
        {0, 1, clSilver}, {1, 0, clSilver}, {0, 2, clYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(f.Inner(image.get(), c.col, c.row), c.colour);
    }
}

// Checks the selected cells and their neighbours on the right and below, so that a selection
// painted one cell too far is noticed as well as one painted too short.
TEST(GridPaint, SelectionColoursCoverSelectedCellsOnly)
{
    PaintFixture f;
    f.Grid->SetShowSelection(true);
    f.Grid->SetSelectionColor(clNavy);
    f.Grid->SetColor(clWhite);
    // The rectangle is left, top, right, bottom with both ends included: columns 2 to 3 of row 2,
    // two cells.
    f.Grid->SetSelection(TGridRect{2, 2, 3, 2});
    auto image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 3, 2), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 4, 2), clWhite);
    EXPECT_EQ(f.Inner(image.get(), 2, 3), clWhite);

    // The selection itself is not changed, only its showing. Cell 3,2 must therefore fall back to
    // the grid's colour although it is still inside the rectangle.
    f.Grid->SetShowSelection(false);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 3, 2), clWhite);
}

// Puts the same text in three cells that differ in alignment only and judges them by where the red
// ink begins and ends. Nothing else in these cells is red, so the ink's extent is the text's.
TEST(GridPaint, TextStandsWhereItsAlignmentPutsIt)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(90);
    for (int col = 1; col <= 3; ++col) {
        f.Grid->SetCellEx(col, 1, "MM");
        f.Grid->SetFontColors(col, 1, clRed);
    }
    f.Grid->SetAlignments(1, 1, taLeftJustify);
    f.Grid->SetAlignments(2, 1, taCenter);
    f.Grid->SetAlignments(3, 1, taRightJustify);
    auto image = RenderToImage(f.Grid);
    const std::vector<int> left = f.ColumnsWith(image.get(), 1, 1, clRed);
    const std::vector<int> centre = f.ColumnsWith(image.get(), 2, 1, clRed);
    const std::vector<int> right = f.ColumnsWith(image.get(), 3, 1, clRed);
    // The checks below call front() and back(), which are undefined on an empty vector. The
    // assertions end the test first if no text was drawn at all.
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(centre.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_LE(left.front(), 5);
    // The cell is 90 wide, so the last ink must lie at offset 84 or beyond, within about six
    // pixels of the right edge.
    EXPECT_GE(right.back(), 90 - 6);
    // The middle of the ink is compared with the middle of the cell, 90 / 2 = 45. Text inked from
    // 33 to 56, for example, has its middle at 44.5 and passes.
    EXPECT_NEAR((centre.front() + centre.back()) / 2.0, 45, 3);
}

// Two cells hold the same text in the same row and differ only in the wrap flag, so a difference
// in the height of their ink can come only from wrapping. The row is 60 high to leave room for
// further lines.
TEST(GridPaint, WordWrapBreaksTextOntoFurtherLines)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetRowHeights(1, 60);
    f.Grid->SetCellEx(1, 1, "word word word");
    f.Grid->SetFontColors(1, 1, clRed);
    f.Grid->SetWordWraps(1, 1, true);
    f.Grid->SetCellEx(2, 1, "word word word");
    f.Grid->SetFontColors(2, 1, clRed);
    f.Grid->SetWordWraps(2, 1, false);
    auto image = RenderToImage(f.Grid);
    const std::vector<int> wrapped = f.RowsWith(image.get(), 1, 1, clRed);
    const std::vector<int> single = f.RowsWith(image.get(), 2, 1, clRed);
    ASSERT_FALSE(wrapped.empty());
    ASSERT_FALSE(single.empty());
    // Compares the spans from first to last inked row. If the single line's ink spans 8 rows, the
    // wrapped text has to span more than 16, which one line cannot do.
    EXPECT_GT(wrapped.back() - wrapped.front(), 2 * (single.back() - single.front()));
}

// Measures the unrotated text first and derives from it the box expected at each angle, so the
// test does not depend on the width of a particular font.
TEST(GridPaint, RotatedTextMeasuresItsTurnedBox)
{
    PaintFixture f;
    f.Grid->SetCellEx(1, 1, "Temperature");
    f.Grid->SetWordWraps(1, 1, false);
    const TPoint plain = f.Grid->GetCellTextSize(1, 1, false);
    // If the text were not wider than high, the 90 degree case could not show that the sides are
    // exchanged.
    ASSERT_GT(plain.X, plain.Y);
    // An angle of 0 set through SetRotated still measures as rotated text: 12 pixels more each way
    // than the plain size. At 45 degrees each side is (width + height) * sqrt(0.5): a text of 60 x
    // 13 gives 73 * 0.7071 = 51.6, cut to 51, plus 12 = 63.
    struct Case { int angle; TPoint size; } cases[] = {
        {0, {plain.X + 12, plain.Y + 12}},
        {90, {plain.Y + 12, plain.X + 12}},
        // At 45 degrees the box holds the whole turned text (a difference of the sides would not).
        {45, {static_cast<int>((plain.X + plain.Y) * std::sqrt(0.5)) + 12,
              static_cast<int>((plain.X + plain.Y) * std::sqrt(0.5)) + 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        f.Grid->SetRotated(1, 1, c.angle);
        const TPoint size = f.Grid->GetCellTextSize(1, 1, false);
        // One pixel of tolerance covers the rounding of the sines and cosines; the expected values
        // above are cut to whole pixels, not rounded.
        EXPECT_NEAR(size.X, c.size.X, 1);
        EXPECT_NEAR(size.Y, c.size.Y, 1);
    }
}

// Counts inked columns and rows of the same text at three angles. At 90 degrees the columns of the
// flat text become rows, so the two counts must nearly agree. The cell is made 80 x 80 so that the
// text fits whichever way it is turned.
TEST(GridPaint, RotatedTextIsDrawnTurned)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetColWidths(1, 80);
    f.Grid->SetRowHeights(1, 80);
    f.Grid->AddRotated(1, 1, 0, "WWWWW");
    f.Grid->SetFontColors(1, 1, clRed);
    auto flat = RenderToImage(f.Grid);
    const int flatWidth = static_cast<int>(f.ColumnsWith(flat.get(), 1, 1, clRed).size());
    const int flatHeight = static_cast<int>(f.RowsWith(flat.get(), 1, 1, clRed).size());
    f.Grid->SetRotated(1, 1, 90);
    auto upright = RenderToImage(f.Grid);
    const int uprightWidth = static_cast<int>(f.ColumnsWith(upright.get(), 1, 1, clRed).size());
    const int uprightHeight = static_cast<int>(f.RowsWith(upright.get(), 1, 1, clRed).size());
    EXPECT_GT(flatWidth, flatHeight);
    EXPECT_GT(uprightHeight, uprightWidth);
    EXPECT_NEAR(uprightHeight, flatWidth, 3);
    f.Grid->SetRotated(1, 1, 45);
    auto tilted = RenderToImage(f.Grid);
    const int tiltedWidth = static_cast<int>(f.ColumnsWith(tilted.get(), 1, 1, clRed).size());
    const int tiltedHeight = static_cast<int>(f.RowsWith(tilted.get(), 1, 1, clRed).size());
    // A text of 50 x 9 turned by 45 degrees covers about (50 + 9) * 0.7071 = 42 pixels each way:
    // well over its flat height of 9, yet less than its flat width of 50. The two checks hold the
    // tilted text between the flat and the upright one.
    EXPECT_GT(tiltedHeight, flatHeight + 10);
    EXPECT_LT(tiltedWidth, flatWidth);
}

TEST(GridPaint, FixedCellsTakeTheLookGradient)
{
    PaintFixture f;
    f.Grid->SetLook(glXP);
    f.Grid->SetLookGradFrom(clWhite);
    f.Grid->SetLookGradTo(clNavy);
    auto image = RenderToImage(f.Grid);
    const TRect r = f.Cell(1, 0);
    // Ten bands from white at the top to navy at the bottom.
    EXPECT_EQ(PixelOf(image.get(), r.Left + 10, r.Top + 1), clWhite);
    // Three pixels above the bottom edge lies the end of the gradient and not yet the cell's edge
    // lines.
    const TColor low = PixelOf(image.get(), r.Left + 10, r.Bottom - 3);
    // Blue is in bits 16 to 23 and red in the low byte. Navy is blue 0x80 and red 0, white is 0xFF
    // in both, so much blue with little red means near the navy end. The ranges accept a last band
    // that falls a little short of pure navy.
    EXPECT_GT((low >> 16) & 0xFF, 0x60u);
    EXPECT_LT(low & 0xFF, 0x40u);

    f.Grid->SetFlat(true);
    f.Grid->Invalidate();
    image = RenderToImage(f.Grid);
    // The fixed colour may be a system colour, which is a code and not a pixel value. ColorToRGB
    // turns it into the colour that can be found in the picture.
    EXPECT_EQ(PixelOf(image.get(), r.Left + 10, r.Bottom - 3), ColorToRGB(f.Grid->GetFixedColor()));
}

// The picture is drawn once while its file exists and once after the file has been removed. The
// first drawing proves that the red ink really comes from the file; otherwise the empty cell
// afterwards would prove nothing.
TEST(GridPaint, AFilePictureWhoseFileIsGoneLeavesItsCellEmptyAndTheRestOfTheGridPainted)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    TScratchFolder folder;
    const AnsiString file = folder.File("mark.bmp");
    {
        // The block ends the bitmap's life once it is saved, so that from here on the file is the
        // only source of the red square.
        TBitmap mark;
        mark.SetWidth(8);
        mark.SetHeight(8);
        mark.GetCanvas()->GetBrush()->SetColor(clRed);
        mark.GetCanvas()->FillRect(TRect{0, 0, 8, 8});
        mark.SaveToFile(file);
    }
    f.Grid->CreateFilePicture(1, 1, false, noStretch, 0, haLeft, vaTop)->SetFileName(file);
    f.Grid->SetColors(4, 4, clGreen);
    auto image = RenderToImage(f.Grid);
    EXPECT_FALSE(f.ColumnsWith(image.get(), 1, 1, clRed).empty());
    // The second render has to notice that the file is gone. The cell holds only a file name here,
    // and the check for no red fails if the picture from the first render is still shown.
    std::filesystem::remove(std::filesystem::path(file));
    ASSERT_NO_THROW(image = RenderToImage(f.Grid));
    EXPECT_TRUE(f.ColumnsWith(image.get(), 1, 1, clRed).empty());
    // A failure in cell 1,1 must not end the painting: a cell at the other corner of the grid
    // still has to get its colour.
    EXPECT_EQ(f.Inner(image.get(), 4, 4), clGreen);
}

// Recognises each control by a colour that nothing else in its cell has: the mark of the check box
// and the dot of the radio by one green, the progress bar by lime.
TEST(GridPaint, CheckBoxesRadiosAndProgressAreDrawn)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(70);
    f.Grid->GetControlLook()->SetControlStyle(csWinXP);
    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);   // editable boxes draw in their enabled look
    f.Grid->AddCheckBox(1, 1, true, false);
    f.Grid->AddCheckBox(2, 1, false, false);
    // The last argument is the selected item counted from 0, so 1 selects "b". The items are added
    // afterwards through the returned list.
    TStrings* items = f.Grid->CreateRadio(3, 1, 1, 1);
    items->Add("a");
    items->Add("b");
    f.Grid->AddProgress(1, 2, clLime, clWhite);
    // The bar's length follows the number in the cell: 50 of 100 in a cell 70 wide gives an end
    // near 35, with four pixels allowed for margins.
    f.Grid->SetInts(1, 2, 50);
    auto image = RenderToImage(f.Grid);
    // The colour in which the csWinXP style draws both the tick and the radio's dot: red 0x21,
    // green 0x7A, blue 0x1A.
    const TColor tick = 0x1A7A21;
    EXPECT_FALSE(f.ColumnsWith(image.get(), 1, 1, tick).empty());
    EXPECT_TRUE(f.ColumnsWith(image.get(), 2, 1, tick).empty());
    // The second radio item is the selected one: its dot lies right of the first item.
    const std::vector<int> dot = f.ColumnsWith(image.get(), 3, 1, tick);
    ASSERT_FALSE(dot.empty());
    EXPECT_GT(dot.front(), 16);
    // Half the bar in the bar colour, the rest not.
    const std::vector<int> bar = f.ColumnsWith(image.get(), 1, 2, clLime);
    ASSERT_FALSE(bar.empty());
    EXPECT_NEAR(bar.back(), 35, 4);
}

// One call to SetTheme has to reach several objects: the grid's own gradient, the control look,
// the active cell, the search footer and the search panel. The test then follows the ways a scheme
// is chosen: by hand, by ThemeAdapt, and automatically. The literals are blue, green, red from
// high to low byte.
TEST(GridPaint, ThemesSetTheSchemeColours)
{
    PaintFixture f;
    f.Grid->SetTheme(xpBlue);
    EXPECT_EQ(f.Grid->GetLookGradFrom(), 0xFCE1CBu);
    EXPECT_EQ(f.Grid->GetControlLook()->GetFixedGradientTo(), 0xE0A57Du);
    EXPECT_EQ(f.Grid->GetActiveCellColorTo(), 0x1595EEu);
    // The search bar takes the scheme's gradient, and its panel with it.
    EXPECT_EQ(f.Grid->GetSearchFooter()->GetColor(), 0xFCE1CBu);
    EXPECT_EQ(f.Grid->GetSearchFooter()->GetColorTo(), 0xE0A57Du);
    EXPECT_EQ(f.Grid->GetSearchPanel()->GetColorTo(), 0xE0A57Du);
    f.Grid->SetTheme(xpNone);
    // Going back to xpNone does not leave the blue scheme's values behind. The fixed gradient is
    // switched off with clNone, while the look gradient and the search footer return to colours of
    // their own.
    EXPECT_EQ(f.Grid->GetControlLook()->GetFixedGradientFrom(), clNone);
    EXPECT_EQ(f.Grid->GetLookGradFrom(), clWhite);
    EXPECT_EQ(f.Grid->GetLookGradTo(), ColorToRGB(clBtnFace));
    EXPECT_EQ(f.Grid->GetSearchFooter()->GetColor(), clWhite);
    EXPECT_EQ(f.Grid->GetSearchFooter()->GetColorTo(), 0xFFD9B3u);

    // Without a visual style the grid adapts to no scheme; a running "HomeStead" style gives green.
    f.Grid->ThemeAdapt();
    EXPECT_EQ(f.Grid->GetLookGradFrom(), clWhite);
    // From here to the end of the test a visual style counts as running, because the double lives
    // as long as the test body. The checks without a style must therefore stand above this line.
    TThemeDouble theme(u"HomeStead");
    f.Grid->ThemeAdapt();
    EXPECT_EQ(f.Grid->GetLookGradFrom(), 0xCFF0EAu);

    // Following the style: at once when switched on, and when the grid has been loaded.
    f.Grid->SetTheme(xpNone);
    f.Grid->SetAutoThemeAdapt(true);
    EXPECT_EQ(f.Grid->GetLookGradFrom(), 0xCFF0EAu);
    // A scheme set by hand replaces the adapted colours even while following is on. That makes the
    // next step meaningful: only the call to Loaded can bring the green back.
    f.Grid->SetTheme(xpBlue);
    f.Grid->Loaded();
    EXPECT_EQ(f.Grid->GetLookGradFrom(), 0xCFF0EAu);
}

// Probes the area right of and below the last cell, then shows each footer in turn and checks that
// the gradient gives up the bottom strip while it still fills the room above.
TEST(GridPaint, BackgroundGradientFillsOnlyBeyondTheCells)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->GetBackGround()->SetDisplay(bdGradientHorz);
    f.Grid->GetBackGround()->SetCells(bcFixed);
    // Both ends of the gradient are the same red, so its pixels can be compared exactly wherever
    // they are taken.
    f.Grid->GetBackGround()->SetColor(clRed);
    f.Grid->GetBackGround()->SetColorTo(clRed);
    auto image = RenderToImage(f.Grid);
    const TRect last = f.Cell(4, 4);
    EXPECT_EQ(PixelOf(image.get(), last.Right + 10, 10), clRed);
    EXPECT_EQ(PixelOf(image.get(), 10, last.Bottom + 10), clRed);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clWhite);
    // The bottom pixel is checked as red before a footer appears. Without that, its being
    // something else later would not show that the footer caused it.
    const int bottom = f.Grid->GetClientHeight() - 2;
    EXPECT_EQ(PixelOf(image.get(), 10, bottom), clRed);

    // The search footer's room at the bottom is left to it.
    f.Grid->GetSearchFooter()->SetVisible(true);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(PixelOf(image.get(), 10, last.Bottom + 10), clRed);
    EXPECT_NE(PixelOf(image.get(), 10, bottom), clRed);

    // So is the floating footer's strip.
    f.Grid->GetSearchFooter()->SetVisible(false);
    // The client is 200 high, so the strip begins at 169. The pixel at bottom - 40 = 158 lies
    // above it and below the cells, and the one at 198 lies inside it.
    f.Grid->GetFloatingFooter()->SetHeight(31);
    f.Grid->GetFloatingFooter()->SetVisible(true);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(PixelOf(image.get(), 10, bottom - 40), clRed);
    EXPECT_NE(PixelOf(image.get(), 10, bottom), clRed);
}

// Walks pixel by pixel across the border between the last cells and the background and on to the
// client's edge. It fails both if the gradient starts too early and paints over the last grid
// line, and if it stops short of the edge.
TEST(GridPaint, BackgroundBeyondTheCellsReachesTheClientEdgesInsideTheBorderAndLeavesTheLastGridLines)
{
    PaintFixture f;
    f.Grid->SetBorderStyle(bsSingle);
    f.Grid->SetColor(clWhite);
    f.Grid->GetBackGround()->SetDisplay(bdGradientVert);
    f.Grid->GetBackGround()->SetCells(bcFixed);
    f.Grid->GetBackGround()->SetColor(clRed);
    f.Grid->GetBackGround()->SetColorTo(clRed);
    auto image = RenderToImage(f.Grid);   // window coordinates: the client lies inside the border
    const TRect insets = f.Grid->GetNonClientInsets();
    // Without a real border the client and the window would coincide, and a background placed in
    // the wrong coordinates would go unnoticed.
    ASSERT_GT(insets.Left, 0);
    // Translates client coordinates into picture coordinates by adding the border's width, so that
    // the loops below can work with CellRect values directly.
    const auto at = [&](int x, int y) { return PixelOf(image.get(), insets.Left + x, insets.Top + y); };
    const TRect last = f.Cell(4, 4);
    const int clientW = f.Grid->GetClientWidth(), clientH = f.Grid->GetClientHeight();
    const int midY = (f.Cell(4, 2).Top + f.Cell(4, 2).Bottom) / 2, midX = (f.Cell(2, 4).Left + f.Cell(2, 4).Right) / 2;
    for (int x = last.Right - 3; x < clientW; ++x) {
        SCOPED_TRACE(x);
        // CellRect leaves out the line after the cell, so x == last.Right is the grid line itself.
        // With last.Right at 304, the pixels 301 to 303 are cell, 304 is line, and red starts at
        // 305. Comparing two truth values checks the pixels that must be red and those that must
        // not.
        EXPECT_EQ(at(x, midY) == clRed, x > last.Right);
    }
    for (int y = last.Bottom - 3; y < clientH; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(midX, y) == clRed, y > last.Bottom);
    }
    // The loops run along the middle of a row and of a column and do not meet the corner where the
    // two empty areas join.
    EXPECT_EQ(at(clientW - 1, clientH - 1), clRed);
}

// A sizing line has to be visible while dragging and go away when it is drawn a second time in the
// same place. The test reads the pixels along the line before, between and after the two calls.
TEST(GridPaint, SizingLinesShowOnAPlainGridAndDrawnTwiceLeaveNoTrace)
{
    PaintFixture f;
    f.Grid->SetBorderStyle(bsSingle);
    f.Grid->SetColor(clWhite);
    f.Form->Show();
    f.Form->Update();
    // The pixels are read from the live window and not from a rendered picture. Painting has to be
    // finished first, or a pending repaint could change the pixels between two readings.
    f.Grid->Update();
    TCanvas* canvas = f.Grid->GetCanvas();
    const int clientW = f.Grid->GetClientWidth(), clientH = f.Grid->GetClientHeight();
    struct TCase {
        const char* Name;
        std::function<void()> Draw;
        // Turns a running index into a point on the line, so that one loop can serve the vertical
        // line at x 90 and the horizontal one at y 60.
        std::function<TPoint(int)> Along;
        int Length;
    } cases[] = {
        {"column line", [&] { f.Grid->DrawSizingLine(90); }, [](int i) { return Point(90, i); }, clientH},
        {"row line", [&] { f.Grid->DrawSizingLineR(60); }, [](int i) { return Point(i, 60); }, clientW},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto line = [&] {
            std::vector<TColor> pixels;
            for (int i = 0; i < c.Length; ++i)
                pixels.push_back(canvas->GetPixels(c.Along(i).X, c.Along(i).Y));
            return pixels;
        };
        const std::vector<TColor> plain = line();
        c.Draw();
        const std::vector<TColor> drawn = line();
        int changed = 0;
        for (int i = 0; i < c.Length; ++i)
            changed += drawn[static_cast<size_t>(i)] != plain[static_cast<size_t>(i)];
        // A quarter of the pixels is enough, so a dotted line passes as well as a solid one.
        EXPECT_GT(changed, c.Length / 4) << "the line does not show";
        // The second call with the same position is what removes the line. It works only if
        // nothing has painted over the line in between.
        c.Draw();
        EXPECT_EQ(line(), plain) << "drawn twice, the line leaves pixels changed";
    }
}

TEST(GridPaint, FocusedGridFramesItsCurrentCellUnlessHidden)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Form->Show();
    // The frame is drawn for a focused grid only, and a control can take the focus only on a form
    // that is shown, so the form is shown first.
    f.Grid->SetFocus();
    f.Grid->SetCol(2);
    f.Grid->SetRow(2);
    // The dotted frame inverts every other pixel of the cell's border (white turns black).
    auto framePixels = [&](TBitmap* image) {
        const TRect r = f.Cell(2, 2);
        int dark = 0;
        for (int x = r.Left + 2; x < r.Right - 2; ++x)
            dark += PixelOf(image, x, r.Top) == clBlack;
        return dark;
    };
    auto image = RenderToImage(f.Grid);
    EXPECT_GT(framePixels(image.get()), 15);
    f.Grid->SetHideFocusRect(true);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(framePixels(image.get()), 0);
}

// Reads three pixels on the vertical middle line of a header, away from its left and right edges:
// the lit top, the dark bottom and the plain face between them. The flat grid must then lose the
// lit edge.
TEST(GridPaint, ClassicFixedCellsAreRaised)
{
    PaintFixture f;
    f.Grid->SetLook(glClassic);
    f.Grid->SetFixedColor(clSilver);
    auto image = RenderToImage(f.Grid);
    const TRect r = f.Cell(2, 0);
    const int mid = (r.Left + r.Right) / 2;
    EXPECT_EQ(PixelOf(image.get(), mid, r.Top), clWhite);          // lit top edge
    EXPECT_EQ(PixelOf(image.get(), mid, r.Bottom - 1), clBlack);   // dark bottom line
    EXPECT_EQ(PixelOf(image.get(), mid, (r.Top + r.Bottom) / 2), clSilver);
    f.Grid->SetFlat(true);
    f.Grid->Invalidate();
    image = RenderToImage(f.Grid);
    EXPECT_NE(PixelOf(image.get(), mid, r.Top), clWhite);
}

// Markup shows by the colour its font tag sets, and a password cell by ink that differs from that
// of the same cell drawn as ordinary text.
TEST(GridPaint, MarkupAndPasswordCellsShowTheirText)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(90);
    f.Grid->SetCellEx(1, 1, "<b>ab</b> <font color=\"clRed\">cd</font>");
    f.Grid->SetCellEx(2, 1, "<b>ab</b> <font color=\"clRed\">cd</font>");
    f.Grid->SetEnableHTML(true);
    // The event is asked for more than one cell, so the answer is assigned for every cell and not
    // only set to true for cell 3,1.
    f.Grid->OnIsPasswordCell = [](TObject*, int row, int col, bool& isPassword) { isPassword = col == 3 && row == 1; };
    f.Grid->SetCellEx(3, 1, "secret");
    f.Grid->SetFontColors(3, 1, clBlue);
    auto image = RenderToImage(f.Grid);
    // The marked-up part in its colour, and no tag shown as text.
    const std::vector<int> red = f.ColumnsWith(image.get(), 1, 1, clRed);
    ASSERT_FALSE(red.empty());
    // "ab cd" is short and stays in the left half of the 90 pixel cell. Were the tags drawn as
    // text, "cd" would stand much further right or be cut off.
    EXPECT_LT(red.back(), 45);
    // Six stars are narrower than the word.
    const std::vector<int> stars = f.ColumnsWith(image.get(), 3, 1, clBlue);
    ASSERT_FALSE(stars.empty());
    f.Grid->OnIsPasswordCell = nullptr;
    f.Grid->Invalidate();
    image = RenderToImage(f.Grid);
    const std::vector<int> plain = f.ColumnsWith(image.get(), 3, 1, clBlue);
    ASSERT_FALSE(plain.empty());
    // The same cell is drawn again without the event, and the inked columns must differ. Since
    // text, font and colour stay the same, the difference comes from the hidden characters.
    EXPECT_NE(stars, plain);
}

// The test bitmap is a 10 x 10 magenta square with a 4 x 4 red core. The core shows where the
// bitmap stands and how large it is drawn, the ground whether it is drawn transparent.
TEST(GridPaint, PicturesAndBitmapsStandInTheirBox)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    TBitmap square;
    square.SetWidth(10);
    square.SetHeight(10);
    square.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    square.GetCanvas()->FillRect(TRect(0, 0, 10, 10));
    square.GetCanvas()->GetBrush()->SetColor(clRed);
    square.GetCanvas()->FillRect(TRect(3, 3, 7, 7));
    // A transparent bitmap on the right: its magenta ground does not show.
    f.Grid->AddBitmap(1, 1, &square, true, haRight, vaTop);
    // A picture stretched over the whole cell.
    TPicture* picture = f.Grid->CreatePicture(2, 1, false, Stretch, 0, haFull, vaFull);
    picture->SetGraphic(&square);
    auto image = RenderToImage(f.Grid);
    const std::vector<int> red = f.ColumnsWith(image.get(), 1, 1, clRed);
    ASSERT_FALSE(red.empty());
    // The bitmap stands at the right of a cell 60 wide, so its core begins near 53. An offset
    // below 40 would mean that it stood elsewhere.
    EXPECT_GT(red.front(), 40);
    EXPECT_TRUE(f.ColumnsWith(image.get(), 1, 1, clFuchsia).empty());
    EXPECT_FALSE(f.ColumnsWith(image.get(), 2, 1, clFuchsia).empty());
    // Stretched over 60 pixels the core takes 4/10 of the width, about 24 columns. Drawn in its
    // own size it would take 4, so more than 10 proves the stretching.
    EXPECT_GT(f.ColumnsWith(image.get(), 2, 1, clRed).size(), 10u);
}

// Compares two kinds of check box in right-aligned cells. The plain one moves with its text and
// stays to the left of it; the data one, made with the last argument true, has the cell's right
// edge to itself.
TEST(GridPaint, CheckBoxBesideRightAlignedTextStandsLeftOfIt)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(120);
    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
    f.Grid->GetControlLook()->SetControlStyle(csWinXP);
    f.Grid->AddCheckBox(1, 1, true, false);
    f.Grid->SetCellEx(1, 1, "text");
    f.Grid->SetAlignments(1, 1, taRightJustify);
    f.Grid->SetFontColors(1, 1, clRed);
    f.Grid->AddCheckBox(2, 1, true, true);
    f.Grid->SetCellEx(2, 1, "Y");
    f.Grid->SetAlignments(2, 1, taRightJustify);
    auto image = RenderToImage(f.Grid);
    const TColor tick = 0x1A7A21;
    const std::vector<int> box = f.ColumnsWith(image.get(), 1, 1, tick);
    const std::vector<int> text = f.ColumnsWith(image.get(), 1, 1, clRed);
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(text.empty());
    EXPECT_LT(box.back(), text.front());
    // The box must not stay at the left edge of the 120 pixel cell: it follows the short text to
    // the right part.
    EXPECT_GT(box.front(), 40);
    // A data check box shows no text and stands at the right edge.
    const std::vector<int> dataBox = f.ColumnsWith(image.get(), 2, 1, tick);
    ASSERT_FALSE(dataBox.empty());
    EXPECT_GT(dataBox.back(), 120 - 20);
}

// Here the drawing is judged by the calls that reach the theme double and not by pixels: each
// recorded call names the class, part, state and rectangle asked for.
TEST(GridPaint, ThemedLooksDrawTheirStyleParts)
{
    TThemeDouble theme;
    PaintFixture f;   // made while a style runs: the grid is themed
    ASSERT_TRUE(f.Grid->GetThemed());
    f.Grid->GetControlLook()->SetControlStyle(csTheme);
    f.Grid->GetControlLook()->SetProgressXP(true);
    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
    f.Grid->AddCheckBox(1, 1, true, false);
    f.Grid->AddProgress(2, 1, clLime, clWhite);
    f.Grid->SetInts(2, 1, 150);
    f.Grid->SetLook(glListView);
    // Drops the calls recorded so far, so that the search below sees only those of the next
    // render.
    theme.Calls.clear();
    RenderToImage(f.Grid);
    // Returns the first recorded call of this class and part, or null if there was none. The names
    // are compared exactly, including case. The pointer leads into theme.Calls and is invalid once
    // that list is cleared.
    auto find = [&](const std::u16string& cls, int part) -> const TThemeDrawCall* {
        for (const TThemeDrawCall& call : theme.Calls)
            if (call.ClassName == cls && call.Part == part)
                return &call;
        return nullptr;
    };
    const TThemeDrawCall* check = find(u"button", 3);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->State, 5);   // checked, enabled
    const TThemeDrawCall* bar = find(u"Progress", 1);
    const TThemeDrawCall* chunk = find(u"Progress", 3);
    // A copy of the rectangle, taken with a guard because the assertion that the bar was drawn
    // comes only on the next line.
    const TRect barRect = bar ? bar->Rect : TRect{};
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(chunk, nullptr);
    // The value is not clamped: 150 draws a chunk wider than the bar.
    EXPECT_GT(chunk->Rect.Right, barRect.Right);
    // A value at the end of the int range still gives a width a window can have.
    f.Grid->SetInts(2, 1, INT_MAX);
    theme.Calls.clear();
    RenderToImage(f.Grid);
    // Looked up again, because clearing the call list has made the earlier pointer useless.
    chunk = find(u"Progress", 3);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->Rect.Right - chunk->Rect.Left, GridMaxExtent);
    EXPECT_NE(find(u"header", 1), nullptr);
}


TEST(GridPaint, ButtonsRememberWhereTheyWereDrawn)
{
    PaintFixture f;
    f.Grid->SetDefaultColWidth(90);
    f.Grid->AddButton(1, 1, 40, 16, "OK", haRight, vaCenter);
    f.Grid->AddButton(2, 1, 40, 16, "Da", haLeft, vaTop);
    // The picture is not needed, but the painting is: ButtonRect gives back the place that the
    // last drawing recorded, so it must not be asked before one.
    RenderToImage(f.Grid);
    const TRect cell = f.Cell(1, 1);
    const TRect right = f.Grid->ButtonRect(1, 1);
    // A right-aligned button keeps one pixel from the cell's edge; the left and top placed one
    // below keeps the same distance on its sides.
    EXPECT_EQ(right.Right, cell.Right - 1);
    EXPECT_EQ(right.Right - right.Left, 40);
    // The button is centred in height: in a row of 24 a button of 16 leaves (24 - 16) / 2 = 4
    // pixels above it.
    EXPECT_EQ(right.Top, cell.Top + (cell.Bottom - cell.Top - 16) / 2);
    const TRect left = f.Grid->ButtonRect(2, 1);
    EXPECT_EQ(left.Left, f.Cell(2, 1).Left + 1);
    EXPECT_EQ(left.Top, f.Cell(2, 1).Top + 1);
}

// What the mouse code takes for a button is the button on the screen, whatever the grid lines take of
// the cell.
TEST(GridPaint, AButtonsPlaceIsWhereItIsDrawn)
{
    // Thick grid lines take a visible part of the cell, so a button whose recorded place ignored
    // them would be off by several pixels.
    for (const int lineWidth : {3, 6}) {
        SCOPED_TRACE(lineWidth);
        PaintFixture f;
        f.Grid->SetDefaultColWidth(90);
        f.Grid->SetGridLineWidth(lineWidth);
        f.Grid->SetGridLineColor(clLime);
        // The caption is empty, and the two buttons sit in opposite corners, bottom right and top
        // left, so a shift caused by the lines shows on all four sides.
        f.Grid->AddButton(1, 1, 40, 16, "", haRight, vaBottom);
        f.Grid->AddButton(2, 1, 40, 16, "", haLeft, vaTop);
        for (const int col : {1, 2})
            f.Grid->SetColors(col, 1, clYellow);
        auto image = RenderToImage(f.Grid);
        for (const int col : {1, 2}) {
            // The cell's yellow and the lines' lime are named as ground, so what is left in the
            // cell is the button as drawn. Its bounds must equal the recorded rectangle exactly.
            EXPECT_EQ(f.Grid->ButtonRect(col, 1), InkBounds(image.get(), f.Cell(col, 1), {clYellow, clLime})) << col;
        }
    }
}

// Colours are set while real and display numbers are still the same, then a column and a row are
// hidden. From then on the picture is read in display numbers: with column 2 hidden, display
// column 2 shows real column 3 and display column 3 shows real column 4.
TEST(GridPaint, HiddenColumnsAndRowsShowTheCellsThatFollowThem)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetFixedColor(clSilver);
    f.Grid->SetColors(2, 1, clGreen);
    f.Grid->SetColors(3, 1, clBlue);
    f.Grid->SetColors(4, 1, clYellow);
    f.Grid->SetColors(1, 2, clRed);
    f.Grid->SetColors(1, 3, clFuchsia);
    f.Grid->SetCellEx(3, 0, "MMMM");   // a header of real column 3, drawn in red
    f.Grid->SetFontColors(3, 0, clRed);
    f.Grid->HideColumn(2);
    f.Grid->HideRow(2);
    auto image = RenderToImage(f.Grid);
    struct Case { int col, row; TColor colour; } cases[] = {
        {2, 1, clBlue}, {3, 1, clYellow}, {1, 2, clFuchsia}, {1, 1, clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(f.Inner(image.get(), c.col, c.row), c.colour);
    }
    EXPECT_FALSE(f.ColumnsWith(image.get(), 2, 0, clRed).empty());
    // The header must have moved along with its column and not also stay at its old place.
    EXPECT_TRUE(f.ColumnsWith(image.get(), 3, 0, clRed).empty());

    // Takes the real column number. Row 2 stays hidden, which does not matter to the two cells
    // checked in row 1.
    f.Grid->UnHideColumn(2);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 2, 1), clGreen);
    EXPECT_EQ(f.Inner(image.get(), 3, 1), clBlue);
}

// Both cells hold the same text, so only the font can make a difference. GetCellTextSize takes
// real column numbers: if 3 were read as a display column, the font of real column 4 would be used
// and the large size would be missed.
TEST(GridPaint, ContentIsMeasuredInTheFontOfItsOwnCellWithColumnsHidden)
{
    PaintFixture f;
    for (int col = 3; col <= 4; ++col)
        f.Grid->SetCellEx(col, 1, "MMMM");
    f.Grid->SetFontSizes(3, 1, 20);
    f.Grid->HideColumn(2);
    const TPoint large = f.Grid->GetCellTextSize(3, 1, false);
    const TPoint plain = f.Grid->GetCellTextSize(4, 1, false);
    EXPECT_GT(large.X, plain.X);
    EXPECT_GT(large.Y, plain.Y);
}

// Hiding one of five columns leaves display columns 0 to 3, so the right fixed one is number 3.
// Counted from all five columns it would be number 4, which is not shown, and column 3 would
// wrongly get the band colour.
TEST(GridPaint, RightFixedColumnsAreTheLastShownOnesWithColumnsHidden)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetFixedColor(clSilver);
    f.Grid->SetFixedRightCols(1);
    f.Grid->GetBands()->SetPrimaryColor(Band);
    // Both bands have the same colour, so the result does not depend on the row: a cell shows Band
    // if it is normal and silver if it is fixed.
    f.Grid->GetBands()->SetSecondaryColor(Band);
    f.Grid->GetBands()->SetPrimaryLength(1);
    f.Grid->GetBands()->SetSecondaryLength(1);
    f.Grid->GetBands()->SetActive(true);
    f.Grid->HideColumn(1);
    auto image = RenderToImage(f.Grid);
    // Display columns 1, 2 normal; 3, the last, fixed on the right.
    EXPECT_EQ(f.Inner(image.get(), 1, 2), Band);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), Band);
    EXPECT_EQ(f.Inner(image.get(), 3, 2), clSilver);
}

// The mark is looked for near the right edge of the fixed column, in the marked row and at the
// same place in the next row, which has none.
TEST(GridPaint, ModifiedRowsCarryTheirMark)
{
    PaintFixture f;
    f.Grid->SetFixedColor(clSilver);
    f.Grid->GetShowModified()->SetEnabled(true);
    f.Grid->GetShowModified()->SetColor(clRed);
    f.Grid->SetRowModified(2, true);
    auto image = RenderToImage(f.Grid);
    const TRect marked = f.Cell(0, 2), plain = f.Cell(0, 3);
    EXPECT_EQ(PixelOf(image.get(), marked.Right - 3, marked.Top + 10), clRed);
    EXPECT_NE(PixelOf(image.get(), plain.Right - 3, plain.Top + 10), clRed);
}

// When rows are picked one by one, the ordinary selection rectangle no longer decides what is
// highlighted. The rectangle is put on row 3 and the pick on row 2, so the two cannot be confused.
TEST(GridPaint, RowsPickedOneByOneShowSelectedWhateverTheRectangle)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetShowSelection(true);
    f.Grid->SetSelectionColor(clNavy);
    f.Grid->GetMouseActions()->DisjunctRowSelect = true;
    f.Grid->SetSelection(TGridRect{1, 3, 1, 3});
    f.Grid->SetRowSelect(2, true);
    auto image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 1, 3), clWhite);
    EXPECT_EQ(f.Inner(image.get(), 2, 4), clWhite);

    // Kept by real row, a picked row stays picked when a row above it is hidden.
    f.Grid->GetMouseActions()->RowSelectPersistent = true;
    // Removes the pick of the first half, so that the highlight checked below can come only from
    // row 3.
    f.Grid->ClearRowSelect();
    f.Grid->SetRowSelect(3, true);
    // Real row 3 now shows as display row 2, and display row 3 is real row 4. A pick kept by
    // display number would light up the wrong one of the two.
    f.Grid->HideRow(1);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 2, 3), clWhite);
}

// The picked cells are far apart, and cell 2,2 lies inside the rectangle that would enclose them
// both. Its staying white shows that the cells are kept singly and not as a range.
TEST(GridPaint, CellsPickedOneByOneShowSelected)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetShowSelection(true);
    f.Grid->SetSelectionColor(clNavy);
    f.Grid->GetMouseActions()->DisjunctCellSelect = true;
    f.Grid->SetSelectedCells(3, 2, true);
    f.Grid->SetSelectedCells(1, 4, true);
    auto image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 3, 2), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 1, 4), clNavy);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clWhite);
    EXPECT_EQ(f.Inner(image.get(), 1, 1), clWhite);   // the current cell, not picked
}

TEST(GridPaint, NodeGlyphsShowWhetherTheNodeIsContracted)
{
    // The extent of the glyph's dark strokes: a minus when expanded, a plus (or a turned triangle) when
    // contracted.
    struct Case { TNodeType type; int openW, openH, closedW, closedH; } cases[] = {
        {cnXP, 5, 1, 5, 5},
        {cnLeaf, 9, 5, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        PaintFixture f;
        f.Grid->SetColor(clWhite);
        f.Grid->SetRowCount(8);
        f.Grid->GetCellNode()->SetNodeType(c.type);
        f.Grid->GetCellNode()->SetShowTree(false);
        f.Grid->AddNode(1, 3);
        // Finds the box around the pixels of the stroke colour 0x404040. The limits start
        // reversed, so a cell without such a pixel gives a negative size, which equals none of the
        // expected ones.
        auto extent = [&](TBitmap* image) {
            const TRect r = f.Cell(0, 1);
            int left = r.Right, right = -1, top = r.Bottom, bottom = -1;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    if (PixelOf(image, x, y) == static_cast<TColor>(0x404040)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return TPoint(right - left + 1, bottom - top + 1);
        };
        auto image = RenderToImage(f.Grid);
        EXPECT_EQ(extent(image.get()), TPoint(c.openW, c.openH));
        f.Grid->ContractNode(1);
        image = RenderToImage(f.Grid);
        EXPECT_EQ(extent(image.get()), TPoint(c.closedW, c.closedH));
    }
}

// Node 1 spans rows 1 to 3, so rows 2 and 3 are its children and row 4 lies outside. The test
// looks for the vertical trunk and the horizontal branches in these rows and for nothing in row 4.
TEST(GridPaint, TreeLinesJoinANodesRows)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetRowCount(8);
    f.Grid->GetCellNode()->SetTreeColor(clRed);
    f.Grid->AddNode(1, 3);
    f.Grid->SetCellEx(0, 2, "MM");
    f.Grid->SetFontColors(0, 2, clBlue);
    auto image = RenderToImage(f.Grid);
    // Looks for the tree colour at one height, allowing one pixel to either side of dx. A negative
    // y counts from the bottom of the cell, so -2 is the last row but one.
    auto redAt = [&](int row, int dx, int y) {
        const TRect r = f.Cell(0, row);
        const int yy = y >= 0 ? r.Top + y : r.Bottom + y;
        for (int x = r.Left + dx - 1; x <= r.Left + dx + 1; ++x)
            if (PixelOf(image.get(), x, yy) == clRed)
                return true;
        return false;
    };
    // The branches leave the trunk at half the row's height, 12 in a row of 24.
    const int mid = (f.Cell(0, 2).Bottom - f.Cell(0, 2).Top) / 2;
    // The trunk at x 8 runs through the middle child and stops half-way down the last one; each child has
    // its branch to the right.
    EXPECT_TRUE(redAt(2, 8, 1));
    EXPECT_TRUE(redAt(2, 8, -2));
    EXPECT_TRUE(redAt(2, 40, mid));
    EXPECT_TRUE(redAt(3, 8, 1));
    EXPECT_FALSE(redAt(3, 8, -3));
    EXPECT_TRUE(redAt(3, 40, mid));
    EXPECT_FALSE(redAt(4, 8, 1));
    EXPECT_FALSE(redAt(4, 40, mid));
    // A child's text stands right of its indent.
    const std::vector<int> text = f.ColumnsWith(image.get(), 0, 2, clBlue);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.front(), 12);
}

// Nested nodes: the outer trunk runs on past an inner node's last row, each level's branch and the
// inner node's line down stop where their rows end, and a flat glyph shows its plus only while closed.
TEST(GridPaint, TreeLinesAndFlatGlyphsOfNestedNodes)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetFixedColor(clWhite);
    f.Grid->SetRowCount(8);
    f.Grid->GetCellNode()->SetTreeColor(clRed);
    f.Grid->GetCellNode()->SetNodeType(cnFlat);
    f.Grid->GetCellNode()->SetNodeColor(clBlue);
    f.Grid->GetCellNode()->SetColor(clYellow);
    f.Grid->AddNode(1, 5);   // rows 1-5 at level 1
    f.Grid->AddNode(2, 2);   // rows 2-3 at level 2
    std::unique_ptr<TBitmap> image;
    // Reads through the image variable declared above, so after a new render the same helper looks
    // at the new picture.
    auto at = [&](int row, int x, int y) {
        const TRect r = f.Cell(0, row);
        return PixelOf(image.get(), r.Left + x, r.Top + y);
    };
    image = RenderToImage(f.Grid);
    // The trunk of level 1 stands at x 8 and that of level 2 at x 20, 12 pixels further in. With
    // rows 24 high the middle is at y 12, so y 2 tests the upper half and y 20 or 21 the lower
    // half of a row.
    struct Case {
        int Row, X, Y;
        bool Red;
    } lines[] = {
        {2, 20, 21, true},    // the inner node's line down from its glyph
        {3, 20, 2, true},     // ... ends half-way down its last row
        {3, 20, 20, false},
        {3, 30, 12, true},    // the last row's branch
        {3, 8, 20, true},     // the outer trunk runs on
        {4, 8, 20, true},
        {5, 8, 2, true},      // ... and ends half-way down the outer node's last row
        {5, 8, 20, false},
        {6, 8, 2, false},
    };
    for (const Case& c : lines) {
        SCOPED_TRACE(testing::Message() << c.Row << " " << c.X << "," << c.Y);
        EXPECT_EQ(at(c.Row, c.X, c.Y) == clRed, c.Red);
    }
    // The inner glyph: an 8 x 8 box from x 16, framed in the node colour, with a minus.
    EXPECT_EQ(at(2, 15, 12), clBlue);
    EXPECT_EQ(at(2, 18, 11), clBlue);
    // This pixel lies above the minus stroke, where only the upright stroke of a plus would pass.
    // It is yellow now and must turn blue when the node is closed.
    EXPECT_EQ(at(2, 19, 9), clYellow);
    f.Grid->ContractNode(2);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(at(2, 19, 9), clBlue);       // the plus
    EXPECT_NE(at(2, 20, 21), clRed);       // nothing hangs below a closed node
    EXPECT_EQ(at(3, 8, 20), clRed);        // row 4 shows here; the trunk goes on
}

namespace {
// A small rich text in which \cf1 selects the first colour after the empty entry of the colour
// table, here pure red. The ink of MMMM can then be found by clRed without setting a font colour
// on the cell.
const char* const RedRich = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 MMMM\\par}";
}

// Two cells hold the same rich text and one of them is selected. The selection's ground is white
// like the grid, so the text colour is the only thing that tells them apart.
TEST(GridPaint, RichTextCellsShowTheirFormattedText)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(90);
    f.Grid->SetCellEx(1, 1, RedRich);
    f.Grid->SetCellEx(2, 1, RedRich);
    f.Grid->SetShowSelection(true);
    f.Grid->SetSelectionColor(clWhite);
    f.Grid->SetSelectionTextColor(clBlue);
    f.Grid->SetSelection(TGridRect{2, 1, 2, 1});
    auto image = RenderToImage(f.Grid);
    // The text's own colour, and the selection text colour in the selected cell; no markup shows.
    const std::vector<int> red = f.ColumnsWith(image.get(), 1, 1, clRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.front(), 2);
    // Four letters stay under 60 pixels. Control words drawn as text would spread the ink much
    // wider.
    EXPECT_LT(red.back() - red.front(), 60);
    EXPECT_TRUE(f.ColumnsWith(image.get(), 2, 1, clRed).empty());
    EXPECT_FALSE(f.ColumnsWith(image.get(), 2, 1, clBlue).empty());

    // Now the selected cell keeps the colours of its own text instead of taking the selection's.
    f.Grid->SetSelectionRTFKeep(true);
    image = RenderToImage(f.Grid);
    EXPECT_FALSE(f.ColumnsWith(image.get(), 2, 1, clRed).empty());
}

TEST(GridPaint, RaisedAndLoweredRichTextStandsAboveAndBelowTheLine)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultColWidth(80);
    // A black N sets the line; the red M beside it is normal, raised or lowered.
    const AnsiString start = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}N\\cf1 ";
    f.Grid->SetCellEx(2, 2, start + "M\\par}");
    f.Grid->SetCellEx(3, 2, start + "\\up6 M\\par}");
    f.Grid->SetCellEx(4, 2, start + "\\dn6 M\\par}");
    auto image = RenderToImage(f.Grid);
    // Gives the middle of the red ink's height, or -1 when there is none, which the assertions
    // below catch before the values are compared. Rows count downwards, so raised text has the
    // smaller number.
    auto middle = [&](int col) {
        const std::vector<int> rows = f.RowsWith(image.get(), col, 2, clRed);
        return rows.empty() ? -1.0 : (rows.front() + rows.back()) / 2.0;
    };
    const double normal = middle(2), raised = middle(3), lowered = middle(4);
    SCOPED_TRACE(testing::Message() << normal << " " << raised << " " << lowered);
    ASSERT_GE(normal, 0);
    ASSERT_GE(raised, 0);
    ASSERT_GE(lowered, 0);
    EXPECT_LT(raised, normal);
    EXPECT_GT(lowered, normal);
    // Smaller than the text around them, as the rich editor shows them.
    EXPECT_LT(f.RowsWith(image.get(), 3, 2, clRed).size(), f.RowsWith(image.get(), 2, 2, clRed).size());
}

TEST(GridPaint, ACellOfThousandsOfNestedTagsWrapsAtTheCellWidth)
{
    // Tags that do not make the cell markup stand as one long word: it breaks at the cell's width, each
    // line measured once, however long the word (drawing it once took seconds here and grew with the square).
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->SetDefaultRowHeight(40);
    AnsiString nested;
    // Makes a single word of 3000 * 3 = 9000 characters without a blank; with the x added it is
    // 9001.
    for (int i = 0; i < 3000; ++i)
        nested += "<U>";
    f.Grid->SetCells(1, 1, nested + "x");
    auto image = RenderToImage(f.Grid);
    const std::vector<int> inked = f.RowsWith(image.get(), 1, 1, clBlack);
    ASSERT_FALSE(inked.empty());
    const int lineHeight = f.Grid->GetCanvas()->TextHeight("gh");
    EXPECT_LT(inked.front(), lineHeight) << "the text starts on the cell's first line";
    EXPECT_GT(inked.back(), lineHeight) << "and goes on below it, broken inside the word";
    // The size the cell needs counts every line: far more than fits in it.
    EXPECT_GT(f.Grid->GetCellTextSize(1, 1, true).Y, 100 * lineHeight);
}

// Compares three cells: one line of rich text, three lines of it, and the same word as plain text.
// Equal widths of the first and the last show that the control words add nothing to the measure.
TEST(GridPaint, RichTextCellsMeasureTheirLines)
{
    PaintFixture f;
    f.Grid->SetCellEx(1, 1, "{\\rtf1 one\\par}");
    f.Grid->SetCellEx(1, 2, "{\\rtf1 one\\par two\\par three\\par}");
    f.Grid->SetCellEx(1, 3, "one");
    const TPoint one = f.Grid->GetCellTextSize(1, 1, false);
    const TPoint three = f.Grid->GetCellTextSize(1, 2, false);
    const TPoint plain = f.Grid->GetCellTextSize(1, 3, false);
    EXPECT_EQ(one.X, plain.X);
    // Four pixels are taken off the one-line height so that a fixed margin is not counted twice. A
    // one-line height of 17 gives 2 * 13 = 26, which three lines must exceed.
    EXPECT_GT(three.Y, 2 * (one.Y - 4));
    EXPECT_GT(three.X, one.X);   // "three" is the widest line
}

// The selection is in display numbers: columns 1 to 2 are real columns 1 and 3, so the hidden text
// is left out. Cells are joined by a tab and rows by a line break, with none after the last row.
TEST(GridPaint, SelectedTextGivesRichTextAsItsCharacters)
{
    PaintFixture f;
    f.Grid->SetCellEx(1, 1, "a");
    f.Grid->SetCellEx(2, 1, "hidden");
    f.Grid->SetCellEx(3, 1, "{\\rtf1 Hello {\\b world}\\par}");
    f.Grid->SetCellEx(1, 2, "b");
    f.Grid->SetCellEx(3, 2, "c");
    f.Grid->HideColumn(2);
    f.Grid->SetSelection(TGridRect{1, 1, 2, 2});
    EXPECT_EQ(f.Grid->SelectedText(), "a\tHello world\r\nb\tc");
}

TEST(GridPaint, SortHeadersShowTheirMarkAndTheirPlaceInASortOnSeveralColumns)
{
    PaintFixture f;
    f.Grid->SetFixedColor(clSilver);
    TSortSettings* sort = f.Grid->GetSortSettings();
    sort->SetShow(true);
    sort->Column = 2;
    f.Grid->GetSortIndexes()->AddIndex(2, true);
    f.Grid->GetSortIndexes()->AddIndex(3, false);
    // The headers are silver, so white or yellow pixels in row 0 can only come from the sort mark
    // or from the number of its place.
    auto has = [&](TBitmap* image, int col, TColor colour) { return !f.ColumnsWith(image, col, 0, colour).empty(); };

    // One mark, on the first sort column only.
    auto image = RenderToImage(f.Grid);
    EXPECT_TRUE(has(image.get(), 2, clWhite));
    EXPECT_FALSE(has(image.get(), 3, clWhite));
    EXPECT_FALSE(has(image.get(), 4, clWhite));

    // With the places shown, every sort column carries its own.
    sort->IndexShow = true;
    sort->IndexColor = clYellow;
    image = RenderToImage(f.Grid);
    EXPECT_TRUE(has(image.get(), 2, clYellow));
    EXPECT_TRUE(has(image.get(), 3, clYellow));
    EXPECT_FALSE(has(image.get(), 1, clYellow));
    EXPECT_FALSE(has(image.get(), 4, clYellow));
}

// The XP and soft looks draw an outer line in the form's colour and a grey one inside it; a flat
// grid does not, even in the XP look. The form is made yellow so that the outer line cannot be
// mistaken for a system border.
TEST(GridPaint, FramedLooksDrawTheirOwnLinesRoundTheWindow)
{
    struct Case { TGridLook look; bool flat; bool framed; } cases[] = {
        {glXP, false, true}, {glSoft, false, true}, {glStandard, false, false}, {glClassic, false, false},
        {glXP, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.look));
        PaintFixture f;
        f.Form->SetColor(clYellow);
        f.Grid->SetBorderStyle(bsSingle);
        f.Grid->SetLook(c.look);
        f.Grid->SetFlat(c.flat);
        auto image = RenderToImage(f.Grid);
        const int w = image->GetWidth(), h = image->GetHeight();
        // Compares two truth values, so the looks without a frame are checked as well: there the
        // outermost pixel must not be yellow.
        EXPECT_EQ(PixelOf(image.get(), 0, h / 2) == clYellow, c.framed);
        EXPECT_EQ(PixelOf(image.get(), w / 2, 0) == clYellow, c.framed);
        if (c.framed) {
            EXPECT_EQ(PixelOf(image.get(), 1, h / 2), clGray);
            EXPECT_EQ(PixelOf(image.get(), w / 2, 1), clGray);
            // The pen's path closes both frames: every corner is drawn.
            for (TPoint corner : {Point(0, 0), Point(w - 1, 0), Point(0, h - 1), Point(w - 1, h - 1)})
                EXPECT_EQ(PixelOf(image.get(), corner.X, corner.Y), clYellow) << corner.X << "," << corner.Y;
            for (TPoint corner : {Point(1, 1), Point(w - 2, 1), Point(1, h - 2), Point(w - 2, h - 2)})
                EXPECT_EQ(PixelOf(image.get(), corner.X, corner.Y), clGray) << corner.X << "," << corner.Y;
        }
    }
}

// Uses three drawing events on a grid whose column 1 is hidden. The events get real column
// numbers, while the picture is read in display numbers, so real column 3 is found at display
// column 2.
TEST(GridPaint, CustomDrawingAndBorderPensComeLast)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->HideColumn(1);
    std::vector<int> drawnCols;
    f.Grid->OnCustomCellDraw = [&](TObject*, TCanvas* canvas, int col, int row, TGridDrawState, const TRect& rect,
                                   bool printing) {
        EXPECT_FALSE(printing);
        if (row == 1 && col == 3) {
            drawnCols.push_back(col);
            canvas->GetBrush()->SetColor(clLime);
            canvas->FillRect(TRect(rect.Left + 20, rect.Top + 4, rect.Left + 30, rect.Top + 14));
        }
    };
    // Says which sides get a line and offers one pen for them. The next event then gives separate
    // pens for the sides, and their colours must win: no black may be left in the cell.
    f.Grid->OnGetCellBorder = [](TObject*, int row, int col, TPen* pen, TCellBorders& borders) {
        if (row == 3 && col == 3) {
            borders = TCellBorders{cbLeft, cbBottom};
            pen->SetColor(clBlack);
        }
    };
    f.Grid->OnGetCellBorderProp = [](TObject*, int row, int col, TPen* left, TPen*, TPen*, TPen* bottom) {
        if (row == 3 && col == 3) {
            left->SetColor(clRed);
            bottom->SetColor(clBlue);
        }
    };
    auto image = RenderToImage(f.Grid);
    // Real column 3 shows at display column 2.
    EXPECT_EQ(drawnCols, std::vector<int>{3});
    const TRect custom = f.Cell(2, 1);
    EXPECT_EQ(PixelOf(image.get(), custom.Left + 25, custom.Top + 9), clLime);
    EXPECT_FALSE(f.ColumnsWith(image.get(), 2, 3, clRed).empty());
    EXPECT_FALSE(f.RowsWith(image.get(), 2, 3, clBlue).empty());
    EXPECT_TRUE(f.ColumnsWith(image.get(), 2, 3, clBlack).empty());
}

// Counts how often a setter asks for a repaint. A setter whose effect cannot be seen at the moment
// must not cause one, nor must one that sets the value already held, nor one inside an update.
TEST(GridPaint, LookSettersRepaintWhenTheLookChanges)
{
    struct Case {
        const char* what;
        std::function<void(TCountingGrid*)> set;
        int repaints;
    } cases[] = {
        {"flat", [](TCountingGrid* g) { g->SetFlat(true); }, 1},
        {"URL colour, URLs not shown", [](TCountingGrid* g) { g->SetURLColor(clRed); }, 0},
        {"URL full, URLs not shown", [](TCountingGrid* g) { g->SetURLFull(true); }, 0},
        {"URLs shown", [](TCountingGrid* g) { g->SetURLShow(true); }, 1},
        {"URL colour, URLs shown", [](TCountingGrid* g) { g->SetURLShow(true); g->SetURLColor(clRed); }, 2},
        {"vertical alignment in an update", [](TCountingGrid* g) { g->BeginUpdate(); g->SetVAlignment(vtaCenter); }, 0},
        {"selection rectangle", [](TCountingGrid* g) { g->SetSelectionRectangle(true); }, 1},
        {"selection resizer", [](TCountingGrid* g) { g->SetSelectionResizer(true); }, 1},
        {"selection shown", [](TCountingGrid* g) { g->SetShowSelection(true); }, 1},
        {"selection hidden again", [](TCountingGrid* g) { g->SetShowSelection(false); g->SetShowSelection(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh grid, so settings do not carry over. The counter is read after
        // the fixture is built, because its setup may already have caused repaints.
        PaintFixture f;
        const int before = f.Grid->Invalidations;
        c.set(f.Grid);
        EXPECT_EQ(f.Grid->Invalidations - before, c.repaints);
    }
    PaintFixture f;
    f.Grid->SetVAlignment(vtaBottom);
    EXPECT_EQ(f.Grid->GetVAlignFormat(), static_cast<UINT>(DT_BOTTOM));

    // Automatic size fits the columns to their cells at once.
    f.Grid->SetCellEx(2, 1, "a rather long text for a narrow column");
    f.Grid->SetAutoSizeP(true);
    // The column was 60 wide by default. More than 150 shows that it was widened to its text and
    // did not just grow a little.
    EXPECT_GT(f.Grid->GetColWidths(2), 150);
}

// In each case two of the shown columns belong to the block. Merging 1 to 3 and hiding 2 leaves
// real columns 1 and 3; merging 2 to 3 and hiding 1 leaves both of them. With the base hidden, its
// colour must still fill the block.
TEST(GridPaint, MergedBlocksWithHiddenColumnsShowAsOneCellOverTheirShownColumns)
{
    // Each case colours a block's base cell red in a 60-pixel grid: the block must cover display columns
    // 1 and 2 (x 60..180 in row 1, y 24..48) without a line between them, and display column 3 stays plain.
    struct Case { const char* name; int mergeCol, mergeCols, hideCol; } cases[] = {
        {"hidden inside", 1, 3, 2},
        {"hidden before", 2, 2, 1},
        {"base hidden", 1, 3, 1},
        {"last hidden", 1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintFixture f;
        f.Grid->SetColor(clWhite);
        f.Grid->SetGridLineColor(clBlack);
        f.Grid->SetColors(c.mergeCol, 1, clRed);
        f.Grid->MergeCells(c.mergeCol, 1, c.mergeCols, 1);
        f.Grid->HideColumn(c.hideCol);
        auto image = RenderToImage(f.Grid);
        // 70 and 170 lie inside the two columns; 119 and 121 lie on either side of their border,
        // where a black grid line would show if the cells were drawn apart.
        for (int x : {70, 119, 121, 170})
            EXPECT_EQ(PixelOf(image.get(), x, 36), clRed) << "x " << x;
        EXPECT_EQ(PixelOf(image.get(), 210, 36), clWhite);
        EXPECT_EQ(PixelOf(image.get(), 150, 60), clWhite);   // the row below
    }
}

// CellBalloonText answers false while balloons are off, and otherwise fills in title, text and
// icon. The test first checks the cleaned text with the default title and icon, then what the
// event may change.
TEST(GridPaint, BalloonsShowTheCellsTextAsPlainCharactersCutToLength)
{
    PaintFixture f;
    AnsiString title, text;
    int icon = 0;
    EXPECT_FALSE(f.Grid->CellBalloonText(1, 1, title, text, icon));   // balloons off
    f.Grid->GetBalloon()->SetEnable(true);
    struct Case { const char* name; AnsiString cell, shown; } cases[] = {
        {"markup and tabs", "<b>hot</b>\tkiln", "hot kiln"},
        {"leading line breaks", "\r\n\r\nsecond", "second"},
        {"long", AnsiString(2000, 'x'), AnsiString(1021, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Grid->SetCellEx(1, 1, c.cell);
        ASSERT_TRUE(f.Grid->CellBalloonText(1, 1, title, text, icon));
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(title, " ");
        EXPECT_EQ(icon, 1);
    }
    // The event sees the real column and may change all three; a long title is cut.
    f.Grid->SetCellEx(3, 2, "real three");
    f.Grid->HideColumn(2);
    int seenCol = -1;
    // Title, text and icon come by reference, already filled with the defaults. The title is set
    // to 150 characters here and comes back with 100, so the cutting happens after the event.
    f.Grid->OnCellBalloon = [&](TObject*, int col, int, AnsiString& t, AnsiString& body, int& i) {
        seenCol = col;
        t = AnsiString(150, 'T');
        body += "!";
        i = 2;
    };
    // Asks for display cell 2,2. With column 2 hidden this is real cell 3,2, whose text is
    // expected and whose column the event sees, while GetBalloonCell keeps the display numbers.
    ASSERT_TRUE(f.Grid->CellBalloonText(2, 2, title, text, icon));
    EXPECT_EQ(seenCol, 3);
    EXPECT_EQ(text, "real three!");
    EXPECT_EQ(title, AnsiString(97, 'T') + "...");
    EXPECT_EQ(icon, 2);
    EXPECT_EQ(f.Grid->GetBalloonCell(), (TPoint{2, 2}));
}

TEST(GridPaint, AStyleChangeReachesOnlyAGridThatFollowsTheStyle)
{
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "following" : "not following");
        PaintFixture f;
        f.Grid->SetAutoThemeAdapt(follows);
        // Taken before the theme double exists, so it is the colour without a running style. A
        // grid that does not follow must still have it after the message.
        const TColor before = f.Grid->GetLookGradFrom();
        TThemeDouble theme(u"HomeStead");
        // Sends the message straight to the grid, so the handler has run when the call returns and
        // no message loop is needed.
        f.Grid->Perform(WM_THEMECHANGED, 0, 0);
        EXPECT_EQ(f.Grid->GetLookGradFrom(), follows ? 0xCFF0EAu : before);
    }
}

TEST(GridPaint, ADesktopThemeChangeGivesAFollowingGridTheColoursOfTheNewScheme)
{
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "following" : "not following");
        PaintFixture f;
        // A theme change is announced to windows, so the grid needs a window handle before the
        // change or it would not hear of it.
        f.Grid->HandleNeeded();
        f.Grid->SetAutoThemeAdapt(follows);
        const TColor before = f.Grid->GetLookGradFrom();
        const TColor footerBefore = f.Grid->GetSearchFooter()->GetColor();
        TThemeDouble theme(u"Metallic");
        ChangeDesktopTheme();
        // The announcement may reach the grid through the message queue, so the waiting messages
        // are handled before the colours are checked.
        ProcessPendingMessages();
        EXPECT_EQ(f.Grid->GetLookGradFrom(), follows ? 0xECE2E1u : before);
        EXPECT_EQ(f.Grid->GetSearchFooter()->GetColor(), follows ? 0xECE2E1u : footerBefore);
    }
}

TEST(GridPaint, ListViewHeadersShowHotUnderThePointerAndPressedWhileTheButtonIsDown)
{
    TThemeDouble theme;
    PaintFixture f;
    ASSERT_TRUE(f.Grid->GetThemed());
    f.Grid->SetLook(glListView);
    // Renders the grid and returns the state of the first header part whose rectangle overlaps the
    // column from left to right, or -1 if there was none. The list is cleared first so that states
    // of an earlier render are not found again.
    auto stateOfHeader = [&](int col) {
        theme.Calls.clear();
        RenderToImage(f.Grid);
        const TRect cell = f.Cell(col, 0);
        for (const TThemeDrawCall& call : theme.Calls)
            if (call.ClassName == u"header" && call.Rect.Left < cell.Right && call.Rect.Right > cell.Left)
                return call.State;
        return -1;
    };
    const TRect header = f.Cell(2, 0);
    // SetCursorPos works in screen coordinates, so the point inside the header has to be
    // converted. No mouse message is sent for the hot state: the painting itself has to see where
    // the pointer is.
    const TPoint inside = f.Grid->ClientToScreen(TPoint{header.Left + 10, header.Top + 5});
    SetCursorPos(inside.X, inside.Y);
    EXPECT_EQ(stateOfHeader(2), 2);   // hot
    EXPECT_EQ(stateOfHeader(3), 1);   // normal
    SendMouseDown(f.Grid, header.Left + 10, header.Top + 5);
    EXPECT_EQ(stateOfHeader(2), 3);   // pressed
    SendMouseUp(f.Grid, header.Left + 10, header.Top + 5);
    // After the release the pointer goes to an ordinary cell, so the header is neither pressed nor
    // under the pointer and must be normal again.
    const TPoint away = f.Grid->ClientToScreen(TPoint{f.Cell(3, 3).Left + 5, f.Cell(3, 3).Top + 5});
    SetCursorPos(away.X, away.Y);
    EXPECT_EQ(stateOfHeader(2), 1);
}

// The picture is as large as the grid and plain red, so red at a cell's corner means that the
// picture shows through, and white that the cell filled its ground first.
TEST(GridPaint, EncodedWideTextFillsItsTextRoomOverTheBackgroundPicture)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    auto picture = std::make_unique<TBitmap>();
    picture->SetWidth(400);
    picture->SetHeight(200);
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(TRect(0, 0, 400, 200));
    f.Grid->GetBackGround()->SetBitmap(picture.get());
    f.Grid->GetBackGround()->SetDisplay(bdFixed);
    f.Grid->SetCellEx(1, 1, "plain");
    f.Grid->SetWideCells(2, 1, u"wide");
    auto image = RenderToImage(f.Grid);
    // A plain text stands on the picture; an encoded wide text on the cell's colour.
    EXPECT_EQ(f.Inner(image.get(), 1, 1), clRed);
    EXPECT_EQ(f.Inner(image.get(), 2, 1), clWhite);
}

// Takes extreme values through the bands, a fixed picture and a tiled one. Sums such as INT_MAX +
// INT_MAX, the length of both bands together, do not fit an int, and the drawing must still come
// out right.
TEST(GridPaint, BandsAndBackgroundsHoldAtTheEndsOfTheIntRange)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    f.Grid->GetBands()->SetPrimaryColor(Band);
    f.Grid->GetBands()->SetSecondaryColor(clYellow);
    f.Grid->GetBands()->SetPrimaryLength(INT_MAX);
    f.Grid->GetBands()->SetSecondaryLength(INT_MAX);
    f.Grid->GetBands()->SetActive(true);
    auto image = RenderToImage(f.Grid);
    // A primary band of INT_MAX rows covers every row of the grid, so row 3 must have its colour
    // and not the secondary yellow.
    EXPECT_EQ(f.Inner(image.get(), 1, 3), Band);
    f.Grid->GetBands()->SetActive(false);

    auto picture = std::make_unique<TBitmap>();
    picture->SetWidth(7);
    picture->SetHeight(7);
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(TRect(0, 0, 7, 7));
    f.Grid->GetBackGround()->SetBitmap(picture.get());
    f.Grid->GetBackGround()->SetDisplay(bdFixed);
    f.Grid->GetBackGround()->SetLeft(INT_MAX);
    f.Grid->GetBackGround()->SetTop(INT_MIN);
    // The setters limit the position to GridMaxExtent either way. The picture then lies far
    // outside the window, and the cells keep their white.
    EXPECT_EQ(f.Grid->GetBackGround()->GetLeft(), GridMaxExtent);
    EXPECT_EQ(f.Grid->GetBackGround()->GetTop(), -GridMaxExtent);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 2, 2), clWhite);

    // Tiles continue across columns wider together than the int range.
    f.Grid->GetBackGround()->SetDisplay(bdTile);
    f.Grid->SetColCount(300);
    for (int c = 1; c < 299; ++c)
        f.Grid->SetColWidths(c, GridMaxExtent);
    f.Grid->SetColWidths(299, 60);
    // Scrolls past 298 columns of the largest width, so the start of the tiles has to be worked
    // out from a distance beyond the int range. The 7 x 7 tile is plain red, and any gap between
    // tiles would show as white.
    f.Grid->SetLeftCol(299);
    image = RenderToImage(f.Grid);
    EXPECT_EQ(f.Inner(image.get(), 299, 2), clRed);
}

// Values a program sets at the ends of the int range draw as the nearest sensible ones: a radio index
// beyond the captions selects none, margins and text offsets stop at a cell's reach.
TEST(GridPaint, InCellControlsAndMarginsHoldAtTheEndsOfTheIntRange)
{
    const TColor tick = 0x1A7A21;
    for (const int end : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(end);
        PaintFixture f;
        f.Grid->SetColor(clWhite);
        f.Grid->SetDefaultColWidth(70);
        f.Grid->GetControlLook()->SetControlStyle(csWinXP);
        f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
        TStrings* items = f.Grid->CreateRadio(1, 1, 1, end);
        items->Add("a");
        items->Add("b");
        // Lime is given for both the filled and the unfilled part, so the whole bar can be
        // measured by one colour.
        f.Grid->AddProgressFormatted(2, 1, clLime, clBlack, clLime, clBlack, "", 0, 100);
        f.Grid->SetInts(2, 1, 100);
        f.Grid->GetControlLook()->SetProgressMarginX(end);
        f.Grid->GetControlLook()->SetProgressMarginY(end);
        f.Grid->SetCells(3, 1, "offset");
        f.Grid->SetXYOffset(TPoint(end, end));
        auto image = RenderToImage(f.Grid);
        EXPECT_TRUE(f.ColumnsWith(image.get(), 1, 1, tick).empty());
        // No margin at all, or one that leaves the bar no room.
        const std::vector<int> bar = f.ColumnsWith(image.get(), 2, 1, clLime);
        // A negative margin counts as none, so the bar fills nearly the whole 70 pixel cell, from
        // 4 or less to 64 or more. A huge margin leaves it no width, and no lime may appear.
        if (end < 0) {
            ASSERT_FALSE(bar.empty());
            EXPECT_LE(bar.front(), 4);
            EXPECT_GE(bar.back(), 64);
        } else {
            EXPECT_TRUE(bar.empty());
        }
        // The offset goes into the measured width. Added without a limit, an offset at the end of
        // the range could overflow and give a negative size.
        EXPECT_GT(f.Grid->GetCellTextSize(3, 1, false).X, 0);
    }
}

TEST(GridPaint, AFlatGridHasAFlatFrame)
{
    PaintFixture f;
    f.Grid->SetBorderStyle(bsSingle);
    EXPECT_TRUE(f.Grid->GetCtl3D());
    const int sunken = f.Grid->GetClientWidth();
    f.Grid->SetFlat(true);
    EXPECT_FALSE(f.Grid->GetCtl3D());
    // The sunken border takes two pixels on each side and the plain one takes one, so the client
    // gains one on the left and one on the right.
    EXPECT_EQ(f.Grid->GetClientWidth(), sunken + 2);   // one plain line instead of two sunken ones
    f.Grid->SetFlat(false);
    EXPECT_TRUE(f.Grid->GetCtl3D());
}

// While a cell is being edited its new text exists only in the editor. The measured size must
// follow the editor, so that the cell can grow during typing. The second half checks the frame
// drawn around the cell being edited.
TEST(GridPaint, TheCellBeingTypedIntoIsFramedAndMeasuredByWhatTheEditorHolds)
{
    PaintFixture f;
    f.Grid->SetOptions(f.Grid->GetOptions() + goEditing);
    f.Grid->SetGridLineColor(clRed);
    f.Grid->SetColor(clWhite);
    f.Grid->SetCellEx(2, 2, "ab");
    f.Form->Show();
    ProcessPendingMessages();
    // The editor needs a shown form and a focused grid. The message calls let both take effect
    // before keys are sent.
    f.Grid->SetFocus();
    ProcessPendingMessages();
    const TPoint before = f.Grid->GetCellTextSize(2, 2, false);
    f.Grid->MoveColRow(2, 2, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(f.Grid->GetEditorMode());
    TInplaceEdit* editor = f.Grid->GetInplaceEditor();
    TypeText("cdefghijklmnop", editor);
    // Fourteen characters are typed, so even narrow letters add more than 40 pixels to the width.
    // The cell's stored text has not been touched at this point.
    EXPECT_GT(f.Grid->GetCellTextSize(2, 2, false).X, before.X + 40);
    // A line break typed at the end makes room for the line after it.
    const int oneLine = f.Grid->GetCellTextSize(2, 2, true).Y;
    editor->SetText(editor->GetText() + "\r\n");
    EXPECT_GT(f.Grid->GetCellTextSize(2, 2, true).Y, oneLine);

    // Ends the first edit, so that moving to the next cell starts from a grid without an open
    // editor.
    SendKeyTo(editor, VK_ESCAPE);

    // An edit control lower than its row leaves the frame showing below it.
    f.Grid->SetRowHeights(3, 60);
    // Set before the next F2, because the type of editor is asked for when editing starts. A combo
    // box has a height of its own and does not fill the 60 pixel row.
    f.Grid->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edComboList; };
    f.Grid->MoveColRow(2, 3, true, true);
    SendKeyTo(f.Grid, VK_F2);
    ASSERT_TRUE(f.Grid->GetEditorShowing());
    auto image = RenderToImage(f.Grid);
    const TRect cell = f.Cell(2, 3);
    // The frame takes the grid line colour, red here. One pixel is read on its left side and one
    // on its bottom line, both below the edit control.
    EXPECT_EQ(PixelOf(image.get(), cell.Left, cell.Bottom - 4), clRed);
    EXPECT_EQ(PixelOf(image.get(), cell.Left + 10, cell.Bottom - 1), clRed);
}

// The image number is the cell's value plus the given offset. Cell 3,1 shows the normal case: -5 +
// 5 = 0, the one image in the list. The other two sums leave the int range and must draw nothing.
TEST(GridPaint, ADataImageOfACellValueAtTheEndOfTheIntRangeDrawsNothing)
{
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    TImageList images(nullptr);
    images.SetWidth(8);
    images.SetHeight(8);
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(8, 8);
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(TRect(0, 0, 8, 8));
    images.Add(picture.get(), nullptr);
    f.Grid->SetGridImages(&images);
    f.Grid->SetCellEx(1, 1, "2147483647");
    f.Grid->AddDataImage(1, 1, 1, haLeft, vaTop);
    f.Grid->SetCellEx(2, 1, "-2147483648");
    // Both numbers are -2147483648, and their sum cut to 32 bits is 0, which would be a valid
    // image. Only a sum formed in a wider type shows that there is no such image.
    f.Grid->AddDataImage(2, 1, INT_MIN, haLeft, vaTop);
    f.Grid->SetCellEx(3, 1, "-5");
    f.Grid->AddDataImage(3, 1, 5, haLeft, vaTop);   // image 0
    auto image = RenderToImage(f.Grid);
    EXPECT_TRUE(f.ColumnsWith(image.get(), 1, 1, clRed).empty());
    EXPECT_TRUE(f.ColumnsWith(image.get(), 2, 1, clRed).empty());
    EXPECT_FALSE(f.ColumnsWith(image.get(), 3, 1, clRed).empty());
    // The image list is declared after the fixture and so is destroyed before the grid. Taking it
    // away here keeps the grid from holding a pointer to a list that is gone.
    f.Grid->SetGridImages(nullptr);
}

// A graphic placed before or after the text stands beside the text's ink, never over it, whatever the text's
// alignment and kind; one placed above or under it likewise in height.
TEST(GridPaint, AGraphicBesideTheTextLeavesTheTextUncovered)
{
    struct Case {
        TCellHAlign Place;
        TAlignment Align;
        const char* Text;
        bool FromImageList;
    };
    // The texts cover plain text, an encoded wide text and markup, all showing MMMM: 004D is the
    // code of M. The width of each kind has to be known to place the graphic beside it.
    const Case cases[] = {
        {haBeforeText, taLeftJustify, "MMMM", false},      {haBeforeText, taRightJustify, "MMMM", false},
        {haBeforeText, taCenter, "MMMM", false},           {haAfterText, taLeftJustify, "MMMM", false},
        {haAfterText, taRightJustify, "MMMM", false},      {haAfterText, taCenter, "MMMM", false},
        {haBeforeText, taCenter, "MMMM", true},            {haAfterText, taCenter, "MMMM", true},
        {haBeforeText, taRightJustify, "|\\004D004D004D004D", false},
        {haAfterText, taLeftJustify, "|\\004D004D004D004D", false},
        {haBeforeText, taRightJustify, "<b>MMMM</b>", false},
    };
    PaintFixture f;
    f.Grid->SetColor(clWhite);
    // Eleven cases and the fixed row make 12 rows of 24 pixels, 288 and their lines. The fixture's
    // height of 200 would cut off the last cases.
    f.Grid->SetBounds(0, 0, 400, 400);
    f.Grid->SetDefaultColWidth(140);
    f.Grid->SetRowCount(static_cast<int>(std::size(cases)) + 1);
    TBitmap square;
    square.SetWidth(12);
    square.SetHeight(12);
    square.GetCanvas()->GetBrush()->SetColor(clBlue);
    square.GetCanvas()->FillRect(TRect(0, 0, 12, 12));
    TImageList images(nullptr);
    images.SetWidth(12);
    images.SetHeight(12);
    images.Add(&square, nullptr);
    f.Grid->SetGridImages(&images);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        if (c.FromImageList)
            f.Grid->AddImageIdx(1, i + 1, 0, c.Place, vaCenter);
        else
            f.Grid->AddBitmap(1, i + 1, &square, false, c.Place, vaCenter);
        f.Grid->SetCellEx(1, i + 1, c.Text);
        f.Grid->SetAlignments(1, i + 1, c.Align);
        f.Grid->SetFontColors(1, i + 1, clRed);
    }
    auto image = RenderToImage(f.Grid);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.Text << " aligned " << int(c.Align)
                                        << (c.Place == haBeforeText ? ", graphic before" : ", graphic after"));
        const std::vector<int> graphic = f.ColumnsWith(image.get(), 1, i + 1, clBlue);
        const std::vector<int> text = f.ColumnsWith(image.get(), 1, i + 1, clRed);
        // All 12 columns of the square must be found, so it is neither cut by the cell nor covered
        // across its width by the text.
        ASSERT_EQ(graphic.size(), 12u);
        ASSERT_FALSE(text.empty());
        if (c.Place == haBeforeText) {
            EXPECT_LT(graphic.back(), text.front());
            // Not only on the proper side but close by: at most six pixels from the text's ink. A
            // graphic left at the cell's edge while the text is centred or right-aligned fails
            // here.
            EXPECT_LE(text.front() - graphic.back(), 6);
        } else {
            EXPECT_GT(graphic.front(), text.back());
            EXPECT_LE(graphic.front() - text.back(), 6);
        }
    }
    // The list dies before the grid here too, as it is declared after the fixture, so the grid has
    // to let go of it first.
    f.Grid->SetGridImages(nullptr);
}
