// The string grid as an object: what a new grid holds, its version, the header row and column, copying
// another grid, whole rows of height, the texts export and import see, and the owner form's size.
#include "framework/testing/TestKit.h"
#include "grid/core/tests/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct GridObject : ::testing::Test, GridFixture {};

TEST_F(GridObject, ANewGridHasThePublishedValues)
{
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetRowCount(), 10);
    EXPECT_EQ(Grid->GetLogicalRowCount(), 10);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 21);
    EXPECT_EQ(Grid->GetFixedRowHeight(), 21);
    EXPECT_EQ(Grid->GetFixedColWidth(), 64);
    EXPECT_EQ(Grid->GetWidth(), 400);
    EXPECT_EQ(Grid->GetHeight(), 250);
    EXPECT_EQ(Grid->GetScrollBars(), ssBoth);
    EXPECT_TRUE(Grid->GetOptions().Contains(goDrawFocusSelected));
    EXPECT_TRUE(Grid->GetControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(Grid->GetGridLineWidth(), 1);
    EXPECT_EQ(Grid->GetGridLineColor(), clSilver);
    EXPECT_FALSE(Grid->GetDefaultDrawing());
    EXPECT_EQ(Grid->GetLook(), glXP);
    EXPECT_EQ(Grid->GetLookGradFrom(), TColor(0xFFFFFF));
    EXPECT_EQ(Grid->GetLookGradTo(), ColorToRGB(clBtnFace));
    EXPECT_EQ(Grid->GetActiveCellColor(), clGray);
    EXPECT_EQ(Grid->GetActiveCellColorTo(), clNone);
    EXPECT_EQ(Grid->GetSelectionColor(), TColor(0xEACAB6));
    EXPECT_EQ(Grid->GetSelectionColorTo(), clNone);
    EXPECT_EQ(Grid->GetHintColor(), clInfoBk);
    EXPECT_EQ(Grid->GetURLColor(), clBlue);
    EXPECT_EQ(Grid->GetScrollColor(), clNone);
    EXPECT_EQ(Grid->GetScrollWidth(), 17);
    EXPECT_TRUE(Grid->GetEnableHTML());
    EXPECT_TRUE(Grid->GetEnableWheel());
    EXPECT_TRUE(Grid->GetIntelliZoom());
    EXPECT_TRUE(Grid->GetEnhRowColMove());
    EXPECT_TRUE(Grid->GetWordWrap());
    EXPECT_EQ(Grid->GetVAlignment(), vtaTop);
    EXPECT_EQ(Grid->GetDefaultEditor(), edNormal);
    EXPECT_EQ(Grid->GetFloatFormat(), "%.2f");
    EXPECT_EQ(Grid->GetCheckTrueText(), "Y");
    EXPECT_EQ(Grid->GetCheckFalseText(), "N");
    EXPECT_EQ(Grid->GetXYOffset(), (TPoint{2, 2}));
    EXPECT_EQ(Grid->GetFixedFont()->GetName(), "Tahoma");
    EXPECT_EQ(Grid->GetFixedFont()->GetStyle(), TFontStyles{fsBold});
    EXPECT_EQ(Grid->GetActiveCellFont()->GetStyle(), TFontStyles{fsBold});
    EXPECT_EQ(Grid->GetUndoRedo(), nullptr);
    EXPECT_EQ(Grid->GetGridImages(), nullptr);
    EXPECT_EQ(Grid->GetColumnHeaders()->Count(), 0);
    EXPECT_TRUE(Grid->GetShowSelection());
    EXPECT_FALSE(Grid->GetFlat() || Grid->GetFixedAsButtons() || Grid->GetHovering() || Grid->GetURLShow() ||
                 Grid->GetMultilinecells() || Grid->GetLookup() || Grid->GetFilterActive() || Grid->GetAutoSize() ||
                 Grid->GetIntegralHeight() || Grid->GetSizeWithForm() || Grid->GetFixedRowAlways());
    EXPECT_EQ(Grid->GetMaxEditLength(), 0);
    EXPECT_EQ(Grid->GetFixedFooters(), 0);
    EXPECT_EQ(Grid->GetFixedRightCols(), 0);
    EXPECT_EQ(Grid->GetScrollHints(), shNone);
    EXPECT_EQ(Grid->GetScrollBarAlways(), saNone);
    EXPECT_EQ(Grid->GetIntelliPan(), ipVertical);
    EXPECT_TRUE(Grid->GetRowIndicator()->GetEmpty());
}

TEST_F(GridObject, TheApplicationsRoadHeadersNamesAndColoursWithoutEditing)
{
    // Two columns of series: the name and its colour, filled and read back as the report dialog does.
    Grid->SetColCount(2);
    Grid->SetRowCount(4);
    Grid->GetColumnHeaders()->Add("Name/description");
    Grid->GetColumnHeaders()->Add("Color");
    const TColor colours[] = {clRed, clLime, clBlue};
    for (int row = 1; row < 4; ++row) {
        Grid->SetCellEx(0, row, "Series " + IntToStr(row));
        Grid->SetColors(1, row, colours[row - 1]);
    }
    EXPECT_EQ(Grid->GetCellEx(1, 0), "Color");
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(Grid->GetCellEx(0, row), "Series " + IntToStr(row));
        EXPECT_EQ(Grid->GetColors(1, row), colours[row - 1]);
        EXPECT_EQ(Grid->GetCellEx(1, row), "");
    }
    EXPECT_EQ(Grid->GetColors(0, 1), clNone);
    Form->Show();
    RenderToImage(Grid);   // the records and headers paint without fault
}

// A grid that reports another version number.
class TVersionGrid : public TVedIvuzedOvuv {
public:
    using TVedIvuzedOvuv::TVedIvuzedOvuv;
    int Number = 0;
    int GetVersionNr() override { return Number; }
};

TEST_F(GridObject, SettingsObjectsAreTakenIntoTheGridsOwn)
{
    TBackGround background(nullptr);
    background.SetColor(clLime);
    background.SetTop(7);
    const int before = Grid->Invalidations;
    Grid->SetBackground(&background);
    EXPECT_EQ(Grid->GetBackGround()->GetColor(), clLime);
    EXPECT_EQ(Grid->GetBackGround()->GetTop(), 7);
    EXPECT_GT(Grid->Invalidations, before);

    TShowModified modified;
    modified.SetColor(clRed);
    Grid->SetShowModified(&modified);
    EXPECT_EQ(Grid->GetShowModified()->GetColor(), clRed);

    TBalloonSettings balloon;
    balloon.SetInitialDelay(1234);
    Grid->SetBalloonSettings(&balloon);
    EXPECT_EQ(Grid->GetBalloon()->GetInitialDelay(), 1234);

    TDragScrollOptions scroll;
    scroll.Active = true;
    scroll.GetMargins()->TopMargin = 9;
    Grid->SetDragScrollOptions(&scroll);
    EXPECT_TRUE(Grid->GetDragScrollOptions()->Active);
    EXPECT_EQ(Grid->GetDragScrollOptions()->GetMargins()->TopMargin, 9);
    EXPECT_EQ(Grid->GetFooterCanvas(), Grid->GetFooterPanel()->GetCanvas());
}

TEST_F(GridObject, TheVersionTextsComeFromTheVersionNumber)
{
    EXPECT_EQ(Grid->GetVersionNr(), 0x03030209);
    EXPECT_EQ(Grid->GetVersion(), "3.3.2.9");
    EXPECT_EQ(Grid->GetVersionString(), "3.3.2.9 May, 2006");
    Grid->SetVersion("9.9.9.9");
    EXPECT_EQ(Grid->GetVersion(), "3.3.2.9");

    TVersionGrid other(nullptr);
    other.Number = static_cast<int>(0xFE0A0100u);
    EXPECT_EQ(other.GetVersion(), "254.10.1.0");
    EXPECT_EQ(other.GetVersionString(), "254.10.1.0 May, 2006");
}

TEST_F(GridObject, ColumnHeadersGoIntoRowZero)
{
    Grid->SetColCount(2);
    TStringList* headers = Grid->GetColumnHeaders();
    headers->Add("Name/description");
    headers->Add("Color");
    headers->Add("X");   // no third column: skipped
    EXPECT_EQ(Grid->GetCellEx(0, 0), "Name/description");
    EXPECT_EQ(Grid->GetCellEx(1, 0), "Color");
    EXPECT_EQ(Grid->GetCellEx(2, 0), "");

    // Clearing the list shows nothing, so the old headers stay.
    headers->Clear();
    EXPECT_EQ(Grid->GetCellEx(0, 0), "Name/description");
    // Assigning a list empties the header cells it has no line for.
    TStringList replacement;
    replacement.Add("a\\nb");
    Grid->SetColumnHeaders(&replacement);
    EXPECT_EQ(Grid->GetCellEx(0, 0), "a\rb");
    EXPECT_EQ(Grid->GetCellEx(1, 0), "");
    TStringList empty;
    Grid->SetColumnHeaders(&empty);
    EXPECT_EQ(Grid->GetCellEx(0, 0), "");

    // Without fixed rows there is no header row to fill.
    Grid->SetFixedRows(0);
    Grid->SetCellEx(0, 0, "data");
    headers->Add("ignored");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "data");
    // A header row kept by FixedRowAlways is one to fill.
    Grid->SetFixedRowAlways(true);
    headers->Add("kept");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "ignored");
    EXPECT_EQ(Grid->GetCellEx(1, 0), "kept");
}

TEST_F(GridObject, RowHeadersGoIntoColumnZeroAndLoadedShowsBothLists)
{
    TStringList lines;
    lines.Add("");
    lines.Add("first");
    lines.Add("second\\nline");
    Grid->SetRowHeaders(&lines);
    EXPECT_EQ(Grid->GetCellEx(0, 1), "first");
    EXPECT_EQ(Grid->GetCellEx(0, 2), "second\rline");

    // Texts written over the headers come back from the lists when loading ends.
    Grid->SetCellEx(0, 1, "x");
    Grid->GetColumnHeaders()->Add("corner");
    Grid->SetCellEx(0, 0, "y");
    Grid->Loaded();
    EXPECT_EQ(Grid->GetCellEx(0, 1), "first");
    EXPECT_EQ(Grid->GetCellEx(0, 0), "");   // row header line 0 is written after the column header

    // At run time header cells without a line keep their text; a designer sees them emptied.
    TStringList shorter;
    shorter.Add("");
    Grid->SetCellEx(0, 3, "own");
    Grid->SetRowHeaders(&shorter);
    EXPECT_EQ(Grid->GetCellEx(0, 2), "second\rline");
    Grid->SetDesigning(true);
    Grid->SetRowHeaders(&shorter);
    Grid->SetDesigning(false);
    EXPECT_EQ(Grid->GetCellEx(0, 2), "");
    EXPECT_EQ(Grid->GetCellEx(0, 3), "");
}

// A grid placed on a form being designed makes none of the controls that editing and moving columns use,
// works without them, and shows in the designer's font from its first window on.
TEST(GridDesigned, AGridOnAFormBeingDesignedMakesNoEditorControlsAndTakesTheDesignersFont)
{
    GridFixture running;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    form->SetDesigning(true);
    auto* grid = new TVedIvuzedOvuv(form.get());
    ASSERT_TRUE(grid->ComponentState().Contains(csDesigning));
    // The 14 editor controls, the move button and the 4 arrow windows.
    EXPECT_EQ(running.Grid->ComponentCount() - grid->ComponentCount(), 19);
    EXPECT_EQ(grid->GetComboEditor(), nullptr);
    EXPECT_EQ(grid->GetSpinEditor(), nullptr);
    EXPECT_EQ(grid->GetDateTimePicker(), nullptr);
    EXPECT_EQ(grid->GetFixedCellEditor(), nullptr);
    EXPECT_EQ(grid->GetMoveButton(), nullptr);
    for (int direction = 0; direction < 4; ++direction)
        EXPECT_EQ(grid->GetMoveArrow(direction), nullptr);

    grid->GetFont()->SetName("Arial");
    grid->SetParent(form.get());
    grid->HandleNeeded();
    EXPECT_EQ(grid->GetFont()->GetName(), "Tahoma");
    running.Grid->GetFont()->SetName("Arial");
    running.Grid->HandleNeeded();
    EXPECT_EQ(running.Grid->GetFont()->GetName(), "Arial");

    // What needs the missing controls does nothing.
    grid->AddComboString("a");
    EXPECT_EQ(grid->GetComboCount(), 0);
    EXPECT_FALSE(grid->SetComboSelectionString("a"));
    grid->SetLook(glGradient);
    grid->Loaded();
    EXPECT_EQ(grid->GetLookGradFrom(), TColor(0xC0C0C0));
    grid->SetCellEx(1, 1, "x");
    EXPECT_NE(RenderToImage(grid), nullptr);

    // A designed grid read from a stored form keeps the font stored with it.
    auto stored = std::make_unique<TForm>(nullptr);
    stored->SetDesigning(true);
    auto* loading = new TVedIvuzedOvuv(stored.get());
    loading->IncludeComponentState(csLoading);
    loading->GetFont()->SetName("Arial");
    loading->SetParent(stored.get());
    loading->HandleNeeded();
    EXPECT_EQ(loading->GetFont()->GetName(), "Arial");
}

TEST_F(GridObject, LoadedRemembersTheCursorAndTheFixedCountsAndMovesAlwaysShowEditor)
{
    Grid->SetCursor(crHandPoint);
    Grid->SetFixedRows(2);
    Grid->SetOptions(Grid->GetOptions() + goAlwaysShowEditor);
    Grid->GetControlLook()->SetControlStyle(csTheme);
    Grid->SetLook(glGradient);
    Grid->Loaded();
    EXPECT_EQ(Grid->GetNormalCursor(), crHandPoint);
    EXPECT_TRUE(Grid->GetNavigation()->AlwaysEdit);
    EXPECT_FALSE(Grid->GetOptions().Contains(goAlwaysShowEditor));
    // No visual styles on this platform: the themed control look falls back to the classic one.
    EXPECT_EQ(Grid->GetControlLook()->GetControlStyle(), csClassic);
    EXPECT_EQ(Grid->GetLookGradFrom(), TColor(0xC0C0C0));
    EXPECT_EQ(Grid->GetLookGradTo(), TColor(0xFFFFFF));
    // A grid of header rows only stays fixed once its count is remembered.
    Grid->SetFixedRowAlways(true);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(2);
    bool fixed = false;
    Grid->GetCellFixed(2, 2, fixed);
    EXPECT_TRUE(fixed);
}

TEST_F(GridObject, TheSearchFooterAdaptsToTheThemeWhenTheGridDoes)
{
    Grid->SetAutoThemeAdapt(true);
    EXPECT_TRUE(Grid->GetSearchFooter()->GetAutoThemeAdapt());
    Grid->SetAutoThemeAdapt(false);
    EXPECT_FALSE(Grid->GetSearchFooter()->GetAutoThemeAdapt());
    // A grid given the setting without its setter (copied from another) hands it on once loaded.
    TVedIvuzedOvuv source(nullptr);
    source.SetAutoThemeAdapt(true);
    Grid->Assign(&source);
    Grid->Loaded();
    EXPECT_TRUE(Grid->GetSearchFooter()->GetAutoThemeAdapt());
}

TEST_F(GridObject, AssignCopiesSettingsDimensionsAndCellsFromAGridOfItsKindOnly)
{
    TStringGrid plain(nullptr);
    plain.SetColCount(9);
    plain.SetCells(1, 1, "plain");
    Grid->Assign(&plain);
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetCellEx(1, 1), "");

    TVedIvuzedOvuv source(nullptr);
    source.SetColCount(7);
    source.SetRowCount(4);
    source.SetFixedCols(2);
    source.SetDefaultColWidth(50);
    source.SetCellEx(6, 3, "far");
    source.SetActiveCellColor(clRed);
    source.GetBands()->SetActive(true);
    source.GetNavigation()->AdvanceOnEnter = true;
    source.GetMouseActions()->SetHotmailRowSelect(true);   // not copied by the mouse actions' Assign
    source.GetControlLook()->SetCheckSize(20);             // the control look is not among the copies
    source.GetFilter()->GetColFilter(3)->Condition = ">5";
    int saved = 0, loaded = 0;
    source.OnSaveCell = [&](TObject*, int, int, AnsiString&) { ++saved; };
    Grid->OnLoadCell = [&](TObject*, int, int, AnsiString&) { ++loaded; };
    Grid->Assign(&source);
    EXPECT_GT(saved, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(Grid->GetLogicalRowCount(), 4);
    EXPECT_EQ(Grid->GetColCount(), 7);
    EXPECT_EQ(Grid->GetRowCount(), 4);
    EXPECT_EQ(Grid->GetFixedCols(), 2);
    EXPECT_EQ(Grid->GetDefaultColWidth(), 50);
    EXPECT_EQ(Grid->GetCellEx(6, 3), "far");
    EXPECT_EQ(Grid->GetActiveCellColor(), clRed);
    EXPECT_TRUE(Grid->GetBands()->GetActive());
    EXPECT_TRUE(Grid->GetNavigation()->AdvanceOnEnter);
    EXPECT_FALSE(Grid->GetMouseActions()->GetHotmailRowSelect());
    EXPECT_EQ(Grid->GetControlLook()->GetCheckSize(), 15);
    ASSERT_EQ(Grid->GetFilter()->Count(), 1);
    EXPECT_EQ(Grid->GetFilter()->GetItems(0)->Condition, ">5");
}

TEST_F(GridObject, IntegralHeightCutsTheHeightToWholeRows)
{
    Grid->SetBorderStyle(bsSingle);
    Grid->SetColCount(2);   // every column shows: no horizontal bar
    Grid->SetIntegralHeight(true);
    Grid->SetBounds(0, 0, 400, 250);
    EXPECT_EQ(Grid->GetHeight(), 235);   // 250 - 2 = 248, less 248 mod 21, plus twice the border
    Grid->BeginUpdate();   // an update in progress takes the height as asked
    Grid->SetBounds(0, 0, 400, 250);
    EXPECT_EQ(Grid->GetHeight(), 250);
    Grid->EndUpdate();
    Grid->SetIntegralHeight(false);
    Grid->SetBounds(0, 0, 400, 250);
    EXPECT_EQ(Grid->GetHeight(), 250);
    Grid->SetIntegralHeight(true);   // switched on, it cuts the height the grid has now
    EXPECT_EQ(Grid->GetHeight(), 235);
}

TEST_F(GridObject, SaveCellGivesACheckBoxItsTextAndLetsTheEventsChangeTheValues)
{
    Grid->AddCheckBox(1, 1, true, false);
    Grid->AddCheckBox(1, 2, false, false);
    EXPECT_EQ(Grid->SaveCell(1, 1), "Y");
    EXPECT_EQ(Grid->SaveCell(1, 2), "N");
    Grid->SetCellEx(1, 2, "own");
    EXPECT_EQ(Grid->SaveCell(1, 2), "own");

    Grid->SetCellEx(2, 1, "<b>bold</b>");
    EXPECT_EQ(Grid->SaveCell(2, 1), "<b>bold</b>");
    Grid->FSaveWithHTML = false;
    EXPECT_EQ(Grid->SaveCell(2, 1), "bold");

    Grid->OnSaveCell = [](TObject*, int col, int row, AnsiString& value) { value += IntToStr(col) + IntToStr(row); };
    EXPECT_EQ(Grid->SaveCell(2, 1), "bold21");
    Grid->OnLoadCell = [](TObject*, int, int, AnsiString& value) { value = "[" + value + "]"; };
    Grid->LoadCell(3, 3, "in");
    EXPECT_EQ(Grid->GetGridCell(3, 3), "[in]");
}

TEST_F(GridObject, TheFormattedTextFormatsNumbersTheEventAsksFor)
{
    Grid->SetCellEx(1, 1, "2.5");
    Grid->SetCellEx(1, 2, "7");
    Grid->SetCellEx(1, 3, "abc");
    EXPECT_EQ(Grid->GetFormattedCell(1, 1), "2.5");
    Grid->OnGetFloatFormat = [](TObject*, int, int row, bool& isFloat, AnsiString& format) {
        isFloat = row != 4;
        if (row == 2)
            format = "%.3d";
    };
    EXPECT_EQ(Grid->GetFormattedCell(1, 1), "2.50");
    EXPECT_EQ(Grid->GetFormattedCell(1, 2), "007");
    EXPECT_EQ(Grid->GetFormattedCell(1, 3), "abc");
    Grid->SetCellEx(1, 4, "3.25");
    EXPECT_EQ(Grid->GetFormattedCell(1, 4), "3.25");
    EXPECT_EQ(Grid->SaveCell(1, 1), "2.50");   // export writes what the grid shows
}

TEST_F(GridObject, HooksFireTheirEventsOnlyWhenSet)
{
    Grid->SelectionChanged(1, 2, 3, 4);
    bool canAdd = true, canInsert = true;
    Grid->QueryAddRow(canAdd);
    Grid->QueryInsertRow(2, canInsert);
    EXPECT_TRUE(canAdd && canInsert);

    std::vector<int> seen;
    Grid->OnSelectionChanged = [&](TObject*, int l, int t, int r, int b) { seen = {l, t, r, b}; };
    Grid->OnCanAddRow = [](TObject*, bool& can) { can = false; };
    Grid->OnCanInsertRow = [&](TObject*, int row, bool& can) { can = row != 2; };
    Grid->SelectionChanged(1, 2, 3, 4);
    Grid->QueryAddRow(canAdd);
    Grid->QueryInsertRow(2, canInsert);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(canAdd);
    EXPECT_FALSE(canInsert);
    Grid->SetCellEx(2, 2, "calc");
    EXPECT_EQ(Grid->CalcCell(2, 2), "calc");
}

TEST_F(GridObject, ASkippedInvalidateSkipsOnlyTheNextOne)
{
    const int before = Grid->Invalidations;
    Grid->FSkipInvalidate = true;
    Grid->SetLook(glSoft);
    EXPECT_FALSE(Grid->FSkipInvalidate);
    Grid->SetLook(glClassic);
    EXPECT_EQ(Grid->Invalidations, before + 2);   // both counted; the first painted nothing
}

// ---- the owner form's size ----

TEST(GridOwnerForm, TwoGridsOnOneFormLeaveInEitherOrderAndTheFormsHandlerRunsFirst)
{
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        TForm form(nullptr);
        form.SetBounds(0, 0, 600, 500);
        TVedIvuzedOvuv* grids[2] = {new TVedIvuzedOvuv(&form), new TVedIvuzedOvuv(&form)};
        // The form's own handler sees the grids before they follow the form.
        std::vector<int> widthsSeenByForm;
        int formCalls = 0;
        form.OnResize = [&](TObject*) {
            ++formCalls;
            for (TVedIvuzedOvuv* grid : grids)
                if (grid)
                    widthsSeenByForm.push_back(grid->GetWidth());
        };
        for (TVedIvuzedOvuv* grid : grids) {
            grid->SetParent(&form);
            grid->SetSizeWithForm(true);
        }

        form.SetBounds(0, 0, 650, 520);
        EXPECT_EQ(widthsSeenByForm, (std::vector<int>{400, 400}));
        for (TVedIvuzedOvuv* grid : grids) {
            EXPECT_EQ(grid->GetWidth(), 450);
            EXPECT_EQ(grid->GetHeight(), 270);
        }

        const int gone = firstGoesFirst ? 0 : 1;
        delete grids[gone];
        grids[gone] = nullptr;
        widthsSeenByForm.clear();
        form.SetBounds(0, 0, 600, 500);
        TVedIvuzedOvuv* left = grids[1 - gone];
        EXPECT_EQ(widthsSeenByForm, (std::vector<int>{450}));
        EXPECT_EQ(left->GetWidth(), 400);
        EXPECT_EQ(left->GetHeight(), 250);

        // The form's handler stays its own after both grids are gone.
        delete left;
        grids[1 - gone] = nullptr;
        formCalls = 0;
        form.SetBounds(0, 0, 610, 500);
        EXPECT_EQ(formCalls, 1);
        EXPECT_FALSE(form.HasResizeListener(left));
    }
}

TEST(GridOwnerForm, AFormFreedWithItsGridsLeavesNothingBehind)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    auto* unparented = new TVedIvuzedOvuv(form.get());   // owned, but not the form's child
    EXPECT_TRUE(form->HasResizeListener(grid));
    EXPECT_TRUE(form->HasResizeListener(unparented));
    form.reset();   // the sanitizer reports any use of the freed form or a leaked record
}

}  // namespace
