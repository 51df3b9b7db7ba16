// Cell graphics and in-cell controls set and read back, their toggles, the size they ask of a cell, and
// the typed views of cell text.
#include "grid/core/tests/GridTestSupport.h"
#include "framework/graphics/ImgList.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each test gets its own grid, so graphics and settings never leak from one test into another.
struct CellGraphics : ::testing::Test, GridFixture {};

// The picture measures 100 x 50 throughout, so its sides stand 2 to 1 and a mode that keeps the
// ratio is easy to tell from one that does not.
TEST(CellGraphic, PictureSizeByStretchMode)
{
    TPicture picture;
    TBitmap bitmap;
    bitmap.SetSize(100, 50);
    picture.SetGraphic(&bitmap);
    // The margin comes off each side once: 60 - 10 = 50. Keeping the ratio takes the smaller
    // factor: in 300 x 100 the factors are 3 and 2, which gives 200 x 100. Plain Shrink takes the
    // whole 60 x 60 area as soon as one side does not fit. At the int limits the results are held:
    // 60 - INT_MAX is INT_MIN + 61, and twice that, for the wider side, stops at INT_MIN.
    struct Case { TStretchMode mode; int width, height, margin; TPoint size; } cases[] = {
        {noStretch, 60, 60, 0, {100, 50}},
        {Stretch, 60, 60, 0, {60, 60}},
        {Stretch, 60, 60, 10, {50, 50}},
        {StretchWithAspectRatio, 60, 60, 0, {60, 30}},
        {StretchWithAspectRatio, 300, 100, 0, {200, 100}},
        {Shrink, 200, 200, 0, {100, 50}},
        {Shrink, 60, 60, 0, {60, 60}},
        {ShrinkWithAspectRatio, 200, 200, 0, {100, 50}},
        {ShrinkWithAspectRatio, 60, 60, 0, {60, 30}},
        // Margins and areas at the ends of the int range stay inside it.
        {Stretch, 60, 60, INT_MIN, {INT_MAX, INT_MAX}},
        {Stretch, INT_MIN, 60, INT_MAX, {INT_MIN, INT_MIN + 61}},
        {StretchWithAspectRatio, INT_MAX, 60, INT_MIN, {INT_MAX, 1 << 30}},
        {ShrinkWithAspectRatio, 60, 60, INT_MAX, {INT_MIN, INT_MIN + 61}},
    };
    for (const Case& c : cases) {
        TCellGraphic graphic;
        graphic.SetPicture(&picture, false, c.mode, c.margin, haLeft, vaTop);
        EXPECT_EQ(graphic.GetPictureSize(c.width, c.height, false), c.size) << c.mode << " " << c.width;
    }
    TCellGraphic other;
    other.SetCheckBox(true, false, false, haLeft, vaTop);
    // For a graphic that is no picture, the size passed as the last argument comes back unchanged.
    EXPECT_EQ(other.GetPictureSize(60, 60, false, {7, 8}), (TPoint{7, 8}));
}

TEST(CellGraphic, AnglesAreBroughtIntoOneTurnAndAssignCopiesTheFieldsOnly)
{
    // The stored angle lies from 0 to 360 with both ends allowed: 720 comes down to 360 and stops
    // there, while -360 comes up to 0.
    struct Case { int degrees, stored; } cases[] = {{-90, 270}, {720, 360}, {45, 45}, {360, 360}, {-360, 0}};
    for (const Case& c : cases) {
        TCellGraphic graphic;
        graphic.SetAngle(c.degrees);
        EXPECT_EQ(graphic.CellType, ctRotated);
        EXPECT_EQ(graphic.CellAngle, c.stored) << c.degrees;
    }
    TBitmap bitmap;
    TCellGraphic source;
    source.SetBitmap(&bitmap, true, haRight, vaBottom);
    source.CellText = "t";
    source.CellErrLen = 4;
    TCellGraphic copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.CellType, ctBitmap);
    EXPECT_EQ(copy.CellHAlign, haRight);
    EXPECT_TRUE(copy.CellTransparent);
    EXPECT_EQ(copy.CellText, "t");
    EXPECT_EQ(copy.CellErrLen, 4);
    // The bitmap pointer stays behind, so the two graphics never share an object that one of them
    // might free.
    EXPECT_EQ(copy.GetObject(), nullptr);
}

TEST_F(CellGraphics, AGraphicOnAnEmptyCellLeavesItEmptyAndReplacesTheOldOne)
{
    EXPECT_EQ(Grid->GetCellType(2, 2), ctEmpty);
    // A column before the first reads as empty and raises nothing.
    EXPECT_EQ(Grid->GetCellType(-1, 0), ctEmpty);
    TBitmap* bitmap = Grid->CreateBitmap(2, 2, true, haLeft, vaCenter);
    // The returned bitmap is the one the graphic holds, so sizing it now changes the 5 x 6 that
    // the cell asks for below.
    bitmap->SetSize(5, 6);
    EXPECT_EQ(Grid->GetCellEx(2, 2), "");
    EXPECT_EQ(Grid->GetCellType(2, 2), ctBitmap);
    EXPECT_EQ(Grid->GetBitmap(2, 2), bitmap);
    // For a bitmap cell this number is the object's address, not a position in an image list.
    EXPECT_EQ(Grid->GetCellImageIdx(2, 2), reinterpret_cast<intptr_t>(bitmap));
    EXPECT_EQ(Grid->GetCellGraphicSize(2, 2), (TPoint{5, 6}));

    // Replacing frees the owned bitmap (the sanitizer would report a leak); a caller's object stays.
    TBitmap mine;
    // From here on the pointer "bitmap" is dangling, because the grid has freed that object.
    Grid->AddBitmap(2, 2, &mine, false, haLeft, vaTop);
    EXPECT_EQ(Grid->GetBitmap(2, 2), &mine);
    Grid->RemovePicture(2, 2);   // another kind: nothing happens
    EXPECT_EQ(Grid->GetCellType(2, 2), ctBitmap);
    Grid->RemoveBitmap(2, 2);
    EXPECT_EQ(Grid->GetCellType(2, 2), ctEmpty);
    // Returns false because the graphic is gone already; a second removal is harmless.
    EXPECT_FALSE(Grid->FreeCellGraphic(2, 2));

    Grid->SetCellEx(3, 3, "text");
    Grid->CreatePicture(3, 3, false, Stretch, 0, haLeft, vaTop);
    Grid->CreateIcon(3, 4, haLeft, vaTop);
    Grid->CreateFilePicture(3, 5, false, noStretch, 0, haLeft, vaTop);
    // The picture shares the cell with its text, and neither setting replaces the other.
    EXPECT_EQ(Grid->GetCellEx(3, 3), "text");
    EXPECT_NE(Grid->GetPicture(3, 3), nullptr);
    EXPECT_NE(Grid->GetFilePicture(3, 5), nullptr);
    EXPECT_EQ(Grid->GetCellType(3, 4), ctIcon);
    // The grid frees the owned objects with itself.
}

TEST_F(CellGraphics, AForeignObjectInTheGraphicSlotIsNeitherReadNorFreedAsAGraphic)
{
    TObject foreign;   // on the stack: freeing it would be reported by the sanitizer
    Grid->SetGraphicObjectEx(2, 2, &foreign);
    EXPECT_EQ(Grid->GetCellType(2, 2), ctEmpty);
    // The slot holds an object, but one of another class, so readers have to check its kind before
    // they use it as a TCellGraphic.
    EXPECT_EQ(Grid->GetCellGraphic(2, 2), nullptr);
    EXPECT_FALSE(Grid->FreeCellGraphic(2, 2));
    Grid->ClearPropCell(2, 2);
    // The record has gone while the foreign object lives on.
    EXPECT_FALSE(Grid->HasCellProperties(2, 2));
}

TEST_F(CellGraphics, TheSizeAGraphicAsksOnScreenAndOnAPage)
{
    Grid->SetColWidths(1, 80);
    Grid->SetRowHeights(1, 30);
    // A bitmap over text counts on screen only beside or above the text; a page takes it whole.
    TBitmap bitmap;
    bitmap.SetSize(16, 12);
    Grid->SetCellEx(1, 1, "text");
    Grid->AddBitmap(1, 1, &bitmap, false, haLeft, vaTop);
    // The bitmap lies over the text, where the text already claims the room, so it adds nothing.
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{0, 0}));
    Grid->AddBitmap(1, 1, &bitmap, false, haBeforeText, vaUnderText);
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{16, 12}));
    Grid->AddBitmap(1, 1, &bitmap, false, haFull, vaTop);
    // haFull asks for the full column width of 80; the height stays 0 because vaTop still puts the
    // bitmap over the text.
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{80, 0}));
    EXPECT_EQ(Grid->GetPrintGraphicSize(1, 1, 400, 150, 5.0), (TPoint{16, 12}));

    // A stretched picture fills the cell; on a page it is scaled back by the factor.
    TPicture* picture = Grid->CreatePicture(1, 1, false, Stretch, 0, haLeft, vaTop);
    TBitmap content;
    content.SetSize(10, 10);
    picture->SetGraphic(&content);
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{80, 30}));
    // The page rectangle divided by the factor and rounded: 400 / 4 = 100 and 150 / 4 = 37.5,
    // which becomes 38.
    EXPECT_EQ(Grid->GetPrintGraphicSize(1, 1, 400, 150, 4.0), (TPoint{100, 38}));

    // A progress bar asks nothing of the screen and its whole cell of a page.
    Grid->AddProgress(1, 1, clRed, clWhite);
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{0, 0}));
    // This is the column width and row height set above. The page rectangle over the factor would
    // have given 100 x 38.
    EXPECT_EQ(Grid->GetPrintGraphicSize(1, 1, 400, 150, 4.0), (TPoint{80, 30}));
    EXPECT_EQ(Grid->GetCellGraphicSize(2, 2), (TPoint{0, 0}));
}

// A button's sides are kept in 16 bits each: a program's size beyond them is the largest they hold, a
// negative one none, and one side never spills into the other.
TEST_F(CellGraphics, AButtonSizeOutsideSixteenBitsIsHeldAtItsLimits)
{
    // Keeping only the low 16 bits would turn 70000 into 4464, and a carry would change the other
    // side. Each case therefore checks both sides together.
    struct Case { int width, height; TPoint size; } cases[] = {
        {40, 18, {40, 18}},
        {65535, 65535, {65535, 65535}},
        {40, 70000, {40, 65535}},
        {70000, 18, {65535, 18}},
        {-5, 18, {0, 18}},
        {40, -1, {40, 0}},
        {INT_MAX, INT_MIN, {65535, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("%d x %d", {c.width, c.height}));
        Grid->AddButton(2, 1, c.width, c.height, "Go", haLeft, vaTop);
        EXPECT_EQ(Grid->GetCellGraphicSize(2, 1), c.size);
    }
}

TEST_F(CellGraphics, CheckBoxesSetAndReadBack)
{
    Grid->SetVAlignment(vtaCenter);
    // The first flag is the state, the second says whether the state lives in the cell text. This
    // box keeps it in the graphic.
    Grid->AddCheckBox(1, 1, true, false);
    const TCellGraphic* box = Grid->GetCellGraphic(1, 1);
    EXPECT_EQ(box->CellHAlign, haBeforeText);
    // The box takes its vertical place from the grid's own alignment, which was set to centre
    // before it was added.
    EXPECT_EQ(box->CellVAlign, vaCenter);
    EXPECT_TRUE(box->CellTransparent);
    bool state = false;
    EXPECT_TRUE(Grid->GetCheckBoxState(1, 1, state));
    EXPECT_TRUE(state);
    EXPECT_TRUE(Grid->SetCheckBoxState(1, 1, false));
    Grid->GetCheckBoxState(1, 1, state);
    EXPECT_FALSE(state);
    EXPECT_TRUE(Grid->ToggleCheckBox(1, 1));
    Grid->GetCheckBoxState(1, 1, state);
    EXPECT_TRUE(state);
    EXPECT_TRUE(Grid->HasCheckBox(1, 1));
    EXPECT_FALSE(Grid->HasDataCheckBox(1, 1));
    EXPECT_TRUE(Grid->HasStaticEdit(1, 1));
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 1), (TPoint{15, 15}));

    // A data check box keeps its state in the text; an unknown text toggles to checked.
    Grid->SetCellEx(2, 1, "maybe");
    // The false passed as the state does not touch the text: "maybe" stays until the first toggle.
    Grid->AddCheckBox(2, 1, false, true);
    EXPECT_TRUE(Grid->HasDataCell(2, 1));
    Grid->GetCheckBoxState(2, 1, state);
    EXPECT_FALSE(state);
    // The last argument tells whether the toggle comes from the editor. With false, the cell's
    // read-only state is not what decides.
    Grid->ToggleCheck(2, 1, false);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "Y");
    Grid->ToggleCheck(2, 1, false);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "N");
    Grid->SetCheckBoxState(2, 1, true);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "Y");

    // Toggled from the editor only where the cell may be edited, unless check boxes are always active.
    Grid->SetReadOnly(2, 1, true);
    // Editing is on for the grid as a whole, so the refusal below comes from the read-only cell
    // alone.
    Grid->SetOptions(Grid->GetOptions() + goEditing);
    EXPECT_FALSE(Grid->ToggleCheck(2, 1, true));
    EXPECT_EQ(Grid->GetCellEx(2, 1), "Y");
    Grid->GetControlLook()->SetCheckAlwaysActive(true);
    EXPECT_TRUE(Grid->ToggleCheck(2, 1, true));
    EXPECT_EQ(Grid->GetCellEx(2, 1), "N");

    EXPECT_FALSE(Grid->ToggleCheck(3, 3, false));
    EXPECT_FALSE(Grid->GetCheckBoxState(3, 3, state));
    Grid->RemoveCheckBox(2, 1);
    EXPECT_EQ(Grid->GetCellType(2, 1), ctEmpty);
    // Removing the box leaves the text, so the last state of a data check box survives as "N".
    EXPECT_EQ(Grid->GetCellEx(2, 1), "N");
}

TEST_F(CellGraphics, CheckAllSetsEveryNormalRowOfAColumn)
{
    for (int row = 0; row < Grid->GetRowCount(); ++row)
        Grid->AddCheckBox(1, row, false, row % 2 == 0);
    Grid->CheckAll(1);
    bool state = false;
    Grid->GetCheckBoxState(1, 0, state);
    EXPECT_FALSE(state);   // the fixed row is left alone
    for (int row = 1; row < Grid->GetRowCount(); ++row) {
        Grid->GetCheckBoxState(1, row, state);
        EXPECT_TRUE(state) << row;
    }
    Grid->UnCheckAll(1);
    // Row 4 holds a data box, so this reads the state back from its text.
    Grid->GetCheckBoxState(1, 4, state);
    EXPECT_FALSE(state);

    // A header row kept without fixed rows is no normal row either.
    Grid->SetFixedRows(0);
    Grid->SetFixedRowAlways(true);
    // Row 0 was left unchecked by the first pass, so it would now read true if this call treated
    // it as a normal row.
    Grid->CheckAll(1);
    Grid->GetCheckBoxState(1, 0, state);
    EXPECT_FALSE(state);
    Grid->GetCheckBoxState(1, 1, state);
    EXPECT_TRUE(state);
}

TEST_F(CellGraphics, RemovingAllCommentsAndMarkersReachesTheHiddenColumnsToo)
{
    Grid->SetColCount(5);
    // The index of the last column, 4, is taken before hiding and stays the real index of that
    // column throughout.
    const int last = Grid->GetColCount() - 1;
    Grid->AddComment(last, 1, "note");
    Grid->AddMarker(last, 2, 0, 2);
    Grid->HideColumn(1);   // the last real column now stands beyond the shown count
    // With one of five columns hidden, a loop over the shown count ends at column 3 and would miss
    // the comment and marker in column 4.
    Grid->RemoveAllComments();
    Grid->RemoveAllMarkers();
    AnsiString comment;
    EXPECT_FALSE(Grid->IsComment(last, 1, comment));
    int from = -1, length = -1;
    Grid->GetMarker(last, 2, from, length);
    // A length of 0 means that the cell has no marker; the -1 set above shows that the call really
    // wrote the value.
    EXPECT_EQ(length, 0);
}

TEST_F(CellGraphics, RowCheckBoxesStandInColumnZeroWhateverItHolds)
{
    Grid->AddComment(0, 3, "kept");
    Grid->GetMouseActions()->SetHotmailRowSelect(true);
    Grid->GetMouseActions()->DisjunctRowSelect = true;
    // The row check box hides the comment put there before; the cell's own graphic is kept
    // underneath.
    EXPECT_EQ(Grid->GetCellType(0, 3), ctRowCheckBox);
    EXPECT_EQ(Grid->GetCellType(0, 7), ctRowCheckBox);
    bool state = true;
    Grid->GetCheckBoxState(0, 3, state);
    EXPECT_FALSE(state);
    Grid->SetCheckBoxState(0, 3, true);
    Grid->GetCheckBoxState(0, 3, state);
    EXPECT_TRUE(state);
    // The box has no state of its own: checking it selects the row, and reading it reports that
    // selection.
    EXPECT_TRUE(Grid->GetRowSelect(3));
    // One graphic serves the boxes of all rows, so its CellBoolean has to be brought up to date
    // for the row being asked.
    EXPECT_TRUE(Grid->GetCellGraphic(0, 3)->CellBoolean);
    // Removing the row check box frees the cell's own graphic underneath; the shared one stays.
    EXPECT_TRUE(Grid->RemoveCellGraphic(0, 3, ctRowCheckBox));
    EXPECT_EQ(Grid->GetCellGraphic(0, 5)->CellType, ctRowCheckBox);
    Grid->GetMouseActions()->SetHotmailRowSelect(false);
    // Empty, and not the comment again, because that graphic was freed by the removal above.
    EXPECT_EQ(Grid->GetCellType(0, 3), ctEmpty);
}

TEST_F(CellGraphics, RadioGroupsStepThroughTheirCaptions)
{
    // An index of -1 means that the group follows the cell text: the caption equal to the text is
    // the chosen one.
    TStrings* captions = Grid->CreateRadio(2, 2, 0, -1);
    captions->Add("A");
    captions->Add("B");
    captions->Add("C");
    Grid->SetCellEx(2, 2, "B");
    EXPECT_TRUE(Grid->IsRadio(2, 2));
    EXPECT_EQ(Grid->GetRadioStrings(2, 2), captions);
    EXPECT_TRUE(Grid->ToggleRadio(2, 2, false));
    EXPECT_EQ(Grid->GetCellEx(2, 2), "C");
    Grid->ToggleRadio(2, 2, false);
    // Stepping on from the last caption returns to the first.
    EXPECT_EQ(Grid->GetCellEx(2, 2), "A");
    int index = 0;
    EXPECT_TRUE(Grid->GetRadioIdx(2, 2, index));
    // The steps changed only the text; a group that follows its text keeps -1.
    EXPECT_EQ(index, -1);

    // With a selected index the index steps and wraps, and the text follows.
    Grid->SetRadioIdx(2, 2, 2);
    // The index goes from 2, the last of three, to 0, and the caption "A" is written into the
    // cell.
    Grid->ToggleRadio(2, 2, false);
    Grid->GetRadioIdx(2, 2, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Grid->GetCellEx(2, 2), "A");
    // An index a program set far past the captions wraps the same way.
    Grid->SetRadioIdx(2, 2, INT_MAX);
    Grid->ToggleRadio(2, 2, false);
    Grid->GetRadioIdx(2, 2, index);
    // An index at or past the last caption goes to the first. Adding one would overflow, and a
    // remainder would not do either: 2147483648 % 3 is 2, not 0.
    EXPECT_EQ(index, 0);

    // A group without captions has nothing to step to.
    Grid->CreateRadio(3, 3, 1, 0);
    // With an empty caption list there is no next entry, so the toggle reports false and does not
    // divide by a count of zero.
    EXPECT_FALSE(Grid->ToggleRadio(3, 3, false));
    EXPECT_FALSE(Grid->GetRadioIdx(4, 4, index));
    Grid->RemoveRadio(3, 3);
    EXPECT_FALSE(Grid->IsRadio(3, 3));
}

TEST_F(CellGraphics, AClickOnAHorizontalRadioGroupMeasuresTheCaptionsInTheCellsFont)
{
    // Captions "wwwwww" and "x" side by side, each after a 16-pixel circle; the cell draws them in a font
    // three times the grid's, so a click just past the first caption in the grid's font still hits it.
    TStrings* captions = Grid->CreateRadio(2, 2, 1, 0);
    captions->Add("wwwwww");
    captions->Add("x");
    Grid->SetFontSizes(2, 2, Grid->GetFont()->GetSize() * 3);
    TCanvas* canvas = Grid->GetCanvas();
    // Leaves the canvas with the small font on purpose, so the click handler has to choose the
    // cell's font itself before it measures.
    canvas->GetFont()->Assign(Grid->GetFont());
    const int small = canvas->TextWidth("wwwwww");
    // The click falls 3 pixels past the end of the first caption as measured in the grid's font.
    // In the cell's larger font it is still inside that caption, so index 0 is expected.
    Grid->HandleRadioClick(2, 2, 16 + small + 3, 5);
    int index = -1;
    Grid->GetRadioIdx(2, 2, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Grid->GetCellEx(2, 2), "wwwwww");
    // The click also moves the grid's current cell to the one that was hit.
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Grid->GetCol(), 2);
}

TEST_F(CellGraphics, ProgressButtonsCommentsMarkersAndRotatedTextSetAndReadBack)
{
    // A progress graphic reuses fields that other kinds use differently: the second colour is
    // stored in CellIndex, the fourth in CellAngle, and the values 5 and 50 in CellErrFrom and
    // CellErrLen. Read these fields only after checking CellType.
    Grid->AddProgressFormatted(1, 1, clRed, clWhite, clGray, clBlack, "%d%%", 5, 50);
    const TCellGraphic* bar = Grid->GetCellGraphic(1, 1);
    EXPECT_EQ(bar->CellType, ctProgress);
    EXPECT_EQ(bar->CellColor, clRed);
    EXPECT_EQ(bar->CellColorTo, clGray);
    EXPECT_EQ(bar->CellIndex, static_cast<int>(clWhite));
    EXPECT_EQ(bar->CellAngle, static_cast<int>(clBlack));
    EXPECT_TRUE(bar->CellBoolean);
    EXPECT_EQ(bar->CellErrFrom, 5);
    EXPECT_EQ(bar->CellErrLen, 50);
    EXPECT_EQ(bar->CellText, "%d%%");
    Grid->AddProgress(1, 1, clRed, clGray);
    EXPECT_FALSE(Grid->GetCellGraphic(1, 1)->CellBoolean);
    // A new bar starts from fresh values: the 50 of the bar it replaces does not carry over, and
    // CellErrLen is 100.
    EXPECT_EQ(Grid->GetCellGraphic(1, 1)->CellErrLen, 100);

    Grid->AddProgressPie(1, 2, clLime, 30);
    Grid->SetProgressPie(1, 2, 60);
    // For a pie, CellAngle holds the value that was set, not a rotation.
    EXPECT_EQ(Grid->GetCellGraphic(1, 2)->CellAngle, 60);
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 2), (TPoint{20, 20}));
    Grid->AddRangeIndicator(1, 3, 10, clGreen, clRed, true);
    EXPECT_EQ(Grid->GetCellGraphic(1, 3)->CellIndex, 10);

    Grid->AddButton(2, 1, 40, 18, "Go", haRight, vaCenter);
    TBitmap* glyph = Grid->CreateBitButton(2, 2, 30, 16, "Bit", haLeft, vaTop);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(Grid->HasButton(2, 1) && Grid->HasButton(2, 2));
    Grid->SetButtonText(2, 1, "Stop");
    Grid->PushButton(2, 1, true);
    EXPECT_EQ(Grid->GetButtonText(2, 1), "Stop");
    EXPECT_TRUE(Grid->GetCellGraphic(2, 1)->CellBoolean);
    const TRect cell = Grid->CellRect(2, 1);
    // The expected rectangle starts at the left top corner of the cell and has the 40 x 18 the
    // button was made with.
    EXPECT_EQ(Grid->ButtonRect(2, 1), TRect(cell.Left, cell.Top, cell.Left + 40, cell.Top + 18));
    Grid->RemoveButton(2, 1);
    // The glyph belongs to the grid, so its pointer must not be used after this line.
    Grid->RemoveButton(2, 2);
    EXPECT_FALSE(Grid->HasButton(2, 1) || Grid->HasButton(2, 2));

    AnsiString comment;
    Grid->AddComment(3, 1, "first");
    Grid->AddColorComment(3, 2, "second", clBlue);
    EXPECT_TRUE(Grid->IsComment(3, 2, comment));
    EXPECT_EQ(comment, "second");
    // A comment added without a colour says so with clNone, kept in CellAngle.
    EXPECT_EQ(Grid->GetCellGraphic(3, 1)->CellAngle, static_cast<int>(clNone));
    Grid->RemoveAllComments();
    EXPECT_FALSE(Grid->IsComment(3, 1, comment) || Grid->IsComment(3, 2, comment));

    int from = -1, length = -1;
    Grid->AddMarker(4, 1, 2, 3);
    Grid->AddRotated(4, 2, -90, "up");
    // The marker joins the rotated text that already stands in this cell, whereas in (4, 1) a
    // graphic had to be made just to carry one.
    Grid->AddMarker(4, 2, 1, 1);
    Grid->GetMarker(4, 1, from, length);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Grid->GetCellType(4, 1), ctEmpty);   // a marker-only graphic reads as none
    EXPECT_TRUE(Grid->HasCellProperties(4, 1));
    Grid->RemoveAllMarkers();
    Grid->GetMarker(4, 1, from, length);
    EXPECT_EQ(length, 0);
    int angle = 0;
    EXPECT_TRUE(Grid->IsRotated(4, 2, angle));   // kept, only its marker went
    // The -90 given above, stored as 270.
    EXPECT_EQ(angle, 270);
    EXPECT_EQ(Grid->GetCellEx(4, 2), "up");
    Grid->SetRotated(4, 3, 45);
    EXPECT_TRUE(Grid->IsRotated(4, 3, angle));
    EXPECT_EQ(angle, 45);
}

TEST_F(CellGraphics, ImageKindsNeedTheGridsImageList)
{
    // Without an image list the three calls are ignored: no graphic is made and nothing is raised.
    Grid->AddImageIdx(1, 1, 3, haLeft, vaTop);
    Grid->AddDataImage(1, 2, 1, haLeft, vaTop);
    Grid->AddMultiImage(1, 3, 0, haLeft, vaTop);
    EXPECT_EQ(Grid->GetCellType(1, 1), ctEmpty);
    EXPECT_EQ(Grid->GetCellType(1, 2), ctEmpty);
    EXPECT_EQ(Grid->GetCellType(1, 3), ctEmpty);

    TImageList images(nullptr);
    Grid->SetGridImages(&images);
    Grid->AddImageIdx(1, 1, 3, haLeft, vaTop);
    Grid->AddDataImage(1, 2, 1, haLeft, vaTop);
    Grid->AddMultiImage(1, 3, 0, haLeft, vaTop);
    int index = 0;
    EXPECT_TRUE(Grid->GetImageIdx(1, 1, index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(Grid->GetCellImageIdx(1, 1), 3);
    EXPECT_TRUE(Grid->HasDataImage(1, 2));
    // The list starts empty and belongs to the cell's graphic. Images added to it count at once,
    // so two entries ask for two image widths and one image height.
    TIntList* list = Grid->GetCellImages(1, 3);
    ASSERT_NE(list, nullptr);
    list->Add(4);
    list->Add(5);
    EXPECT_EQ(Grid->GetCellGraphicSize(1, 3), (TPoint{2 * images.GetWidth(), images.GetHeight()}));
    Grid->RemoveMultiImage(1, 3);
    // The list went with its graphic, so the pointer held above is dangling now.
    EXPECT_EQ(Grid->GetCellImages(1, 3), nullptr);
}

TEST_F(CellGraphics, IntegersAndFloatsReadFromTheCellText)
{
    Grid->SetCellEx(1, 1, "");
    Grid->SetCellEx(1, 2, "-");
    Grid->SetCellEx(1, 3, "12a");
    Grid->SetCellEx(1, 4, "-42");
    EXPECT_EQ(Grid->GetInts(1, 1), 0);
    // A lone minus sign reads as 0, like an empty cell, while "12a" raises an exception.
    EXPECT_EQ(Grid->GetInts(1, 2), 0);
    EXPECT_EQ(Grid->GetInts(1, 4), -42);
    try {
        Grid->GetInts(1, 3);
        // FAIL returns from the test, so the lines after the try run only when the exception came.
        FAIL() << "12a read as an integer";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_STREQ(e.what(), "Cell does not contain integer value");
    }
    Grid->SetInts(2, 1, 17);
    EXPECT_EQ(Grid->GetCellEx(2, 1), "17");

    Grid->SetCellEx(3, 1, "1,234.5");
    // The thousands separator is dropped before the text is read.
    EXPECT_DOUBLE_EQ(Grid->GetFloats(3, 1), 1234.5);
    EXPECT_DOUBLE_EQ(Grid->GetFloats(3, 2), 0.0);
    Grid->SetCellEx(3, 3, "1.2.3");
    try {
        Grid->GetFloats(3, 3);
        FAIL() << "1.2.3 read as a float";
    } catch (const ZOriDidiDeriv& e) {
        EXPECT_STREQ(e.what(), "Cell does not contain a float value");
    }
    Grid->SetFloats(3, 4, 1234.5);
    // Two decimals and no thousands separator are what the grid writes before a format is set.
    EXPECT_EQ(Grid->GetCellEx(3, 4), "1234.50");
    Grid->SetFloatFormat("%.1f");
    Grid->SetFloats(3, 4, 2.04);
    EXPECT_EQ(Grid->GetCellEx(3, 4), "2.0");
}

TEST_F(CellGraphics, ControlValuesInCellMarkupAndPrintColumnsOutOfRange)
{
    Grid->SetCellEx(1, 1, "Name: <CONTROL ID=\"ed\" VALUE=\"x\" WIDTH=\"40\" TYPE=\"EDIT\">");
    EXPECT_EQ(Grid->GetCtrlVal(1, 1, "ed"), "x");
    EXPECT_EQ(Grid->GetCtrlVal(1, 1, "none"), "");
    // Replaces the VALUE of the control whose ID matches, inside the cell's own markup text.
    Grid->SetCtrlVal(1, 1, "ed", "y");
    EXPECT_EQ(Grid->GetCtrlVal(1, 1, "ed"), "y");
    const AnsiString before = Grid->GetCellEx(1, 1);
    Grid->SetCtrlVal(1, 1, "none", "z");
    // An unknown ID leaves the markup exactly as it was; no control is added.
    EXPECT_EQ(Grid->GetCellEx(1, 1), before);

    EXPECT_EQ(Grid->GetPrintColWidth(511), 0);
    // The nearest indexes on either side of the valid range, which runs from 0 to 511.
    for (int index : {-1, 512}) {
        try {
            Grid->GetPrintColOffset(index);
            FAIL() << index;
        } catch (const ZOriDidiDeriv& e) {
            EXPECT_STREQ(e.what(), "Columns is not in valid range");
        }
    }
}

}  // namespace

TEST_F(CellGraphics, ARadioGroupAsksTheRoomOfItsCaptionsInTheCellsFont)
{
    TStrings* captions = Grid->CreateRadio(2, 2, 1, 0);
    captions->Add("wwwwww");
    captions->Add("x");
    Grid->SetFontSizes(2, 2, Grid->GetFont()->GetSize() * 3);
    // Measured on a separate canvas, so that the grid's own canvas does not pick up the large font
    // from the test.
    TBitmap measure;
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(Grid->GetFont());
    canvas->GetFont()->SetSize(Grid->GetFont()->GetSize() * 3);
    // Each caption takes its text width plus 12 pixels for the circle, and the group is one text
    // line high.
    const int wide = canvas->TextWidth("wwwwww") + 12 + canvas->TextWidth("x") + 12;
    EXPECT_EQ(Grid->GetCellGraphicSize(2, 2), (TPoint{wide, canvas->TextHeight("gh")}));
    // Beside the grid's font the group stands wider than a column fitted to it.
    Grid->AutoSizeCol(2);
    EXPECT_GE(Grid->GetColWidths(2), wide);
}

TEST_F(CellGraphics, AGraphicAsksTheSizeOfItsOwnColumnWhereColumnsAreHidden)
{
    // Column 2 hidden: column 3 shows at display column 2, column 4 at 3.
    Grid->SetColWidths(2, 40);
    Grid->SetColWidths(3, 90);
    Grid->SetColWidths(4, 150);
    Grid->AddProgress(3, 1, clRed, clWhite);
    Grid->AddButton(4, 2, 30, 50, "Go", haLeft, vaUnderText);
    Grid->HideColumn(2);
    ASSERT_EQ(Grid->RealColIndex(2), 3);
    // 90 is the width of real column 3. Taking 3 for a display column would lead to column 4 and
    // give 150.
    EXPECT_EQ(Grid->GetPrintGraphicSize(3, 1, 400, 150, 4.0).X, 90);
    // A row fitted to its cells makes room for the button of column 4.
    Grid->AutoSizeRow(2);
    EXPECT_GE(Grid->GetRowHeights(2), 50);
}
