// The grid's settings objects: their defaults, the setters that repaint or check, and what each Assign
// copies and leaves alone.
#include "grid/core/tests/GridTestSupport.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

namespace {

// Tests run against the settings objects that a grid hands out, each test with its own form and
// grid built by GridFixture. Changes go in through a settings object and are checked on its
// getters, on the grid's geometry and colours, or on the Invalidations counter that TCountingGrid
// raises with each whole-grid repaint. The Assign test uses a second grid as the source, so the
// fixture's grid still holds its defaults, and a value unlike the default shows whether it was
// copied. Several tests rely on values asserted in the first one, so a changed default may need
// edits further down too.
struct GridSettings : ::testing::Test, GridFixture {};

TEST_F(GridSettings, DefaultsOfEachGroup)
{
    // Nothing has been set on the grid at this point except its parent, so what is read here is
    // what its construction leaves behind.
    const TCellNode* node = Grid->GetCellNode();
    EXPECT_EQ(node->GetColor(), clSilver);
    EXPECT_EQ(node->GetNodeType(), cnXP);
    EXPECT_EQ(node->GetNodeIndent(), 12);
    EXPECT_EQ(node->GetTreeColor(), clGray);
    EXPECT_TRUE(node->GetShowTree() && node->GetShowTreeFull());

    const TMouseActions* mouse = Grid->GetMouseActions();
    EXPECT_TRUE(mouse->AutoSizeColOnDblClick);
    // Negating the whole disjunction requires all three flags to be off; a failure does not say
    // which of them was on.
    EXPECT_FALSE(mouse->RowSelect || mouse->DisjunctRowSelect || mouse->GetHotmailRowSelect());
    EXPECT_EQ(mouse->FixedRowsEdit, fceNone);
    EXPECT_EQ(mouse->WheelAction, waMoveSelection);

    const TNavigation* nav = Grid->GetNavigation();
    EXPECT_TRUE(nav->AllowCtrlEnter && nav->AllowClipboardRowGrow && nav->AllowClipboardColGrow &&
                nav->EditSelectAll && nav->CopyHTMLTagsToClipboard && nav->SkipFixedCells);
    EXPECT_FALSE(nav->AlwaysEdit || nav->AdvanceOnEnter);
    EXPECT_EQ(nav->InsertPosition, pInsertBefore);
    EXPECT_EQ(nav->HomeEndKey, heFirstLastColumn);

    EXPECT_EQ(Grid->GetColumnSize()->StretchColumn, -1);
    EXPECT_EQ(Grid->GetColumnSize()->Location, clRegistry);
    EXPECT_EQ(Grid->GetHTMLSettings()->BorderSize, 1);
    EXPECT_EQ(Grid->GetHTMLSettings()->Width, 100);
    EXPECT_TRUE(Grid->GetHTMLSettings()->SaveColor);

    const TSortSettings* sort = Grid->GetSortSettings();
    EXPECT_TRUE(sort->AutoSortForGrouping && sort->Full && sort->AutoFormat);
    EXPECT_EQ(sort->IndexColor, clYellow);
    EXPECT_EQ(sort->BlankPos, blFirst);
    EXPECT_EQ(sort->Direction, sdAscending);
    EXPECT_EQ(sort->GetRow(), 0);

    const TControlLook* look = Grid->GetControlLook();
    EXPECT_EQ(look->GetCommentColor(), clRed);
    EXPECT_EQ(look->GetFixedGradientFrom(), clNone);
    EXPECT_EQ(look->GetCheckSize(), 15);
    EXPECT_EQ(look->GetRadioSize(), 10);
    EXPECT_EQ(look->GetControlStyle(), csWinXP);
    EXPECT_EQ(look->GetProgressBorderColor(), clGray);
    EXPECT_EQ(look->GetProgressMarginX(), 2);

    EXPECT_EQ(Grid->GetBackGround()->GetDisplay(), bdTile);
    EXPECT_EQ(Grid->GetBackGround()->GetColor(), clWindow);
    EXPECT_EQ(Grid->GetBackGround()->GetColorTo(), clBtnFace);
    EXPECT_EQ(Grid->GetBands()->GetPrimaryColor(), clInfoBk);
    EXPECT_EQ(Grid->GetBands()->GetSecondaryColor(), clWindow);
    EXPECT_EQ(Grid->GetBands()->GetTotalLength(), 2);
    EXPECT_EQ(Grid->GetGrouping()->HeaderLineColor, clBlue);
    EXPECT_EQ(Grid->GetGrouping()->SummaryLineWidth, 2);
    EXPECT_EQ(Grid->GetShowModified()->GetColor(), clYellow);
    EXPECT_FALSE(Grid->GetShowModified()->GetEnabled());
}

TEST_F(GridSettings, TheSortRowLiesInTheFixedRows)
{
    Grid->SetFixedRows(2);
    TSortSettings* sort = Grid->GetSortSettings();
    sort->SetRow(1);
    EXPECT_EQ(sort->GetRow(), 1);
    // A try block is used because the message text is checked as well as the throw. FAIL() returns
    // from the test, so a setter that accepts the row cannot reach the checks below.
    try {
        sort->SetRow(2);
        FAIL() << "row 2 of 2 fixed rows was taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Sort row should be smaller than number of fixed rows");
    }
    // The refused value must not be stored: the row is still the 1 accepted before the throw.
    EXPECT_EQ(sort->GetRow(), 1);
}

TEST_F(GridSettings, RepaintingSettersAndTheOnesThatOnlyStore)
{
    // The cases run in order on one grid and their changes add up. "Band colour while active"
    // needs the bands switched on by the case before it, and the first two need them still off, so
    // the order of these rows matters.
    struct Case {
        const char* name;
        std::function<void(TVedIvuzedOvuv*)> change;
        bool repaints;
    } cases[] = {
        {"band colour while inactive", [](TVedIvuzedOvuv* g) { g->GetBands()->SetPrimaryColor(clRed); }, false},
        {"band length while inactive", [](TVedIvuzedOvuv* g) { g->GetBands()->SetSecondaryLength(3); }, false},
        {"bands switched on", [](TVedIvuzedOvuv* g) { g->GetBands()->SetActive(true); }, true},
        {"band colour while active", [](TVedIvuzedOvuv* g) { g->GetBands()->SetSecondaryColor(clLime); }, true},
        {"check size", [](TVedIvuzedOvuv* g) { g->GetControlLook()->SetCheckSize(13); }, true},
        {"check always active", [](TVedIvuzedOvuv* g) { g->GetControlLook()->SetCheckAlwaysActive(true); }, false},
        {"progress border", [](TVedIvuzedOvuv* g) { g->GetControlLook()->SetProgressBorderColor(clRed); }, false},
        {"sort glyphs shown", [](TVedIvuzedOvuv* g) { g->GetSortSettings()->SetShow(true); }, true},
        {"background colour", [](TVedIvuzedOvuv* g) { g->GetBackGround()->SetColor(clAqua); }, true},
        {"row check boxes", [](TVedIvuzedOvuv* g) { g->GetMouseActions()->SetHotmailRowSelect(true); }, true},
        // Only column 0, where the marks are drawn, is repainted.
        {"modified colour", [](TVedIvuzedOvuv* g) { g->GetShowModified()->SetColor(clRed); }, false},
        {"modified marks on", [](TVedIvuzedOvuv* g) { g->GetShowModified()->SetEnabled(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken anew for every case, so repaints from earlier cases don't matter. The
        // lambdas get a base class pointer, but Invalidate is virtual and still reaches the
        // counting override.
        const int before = Grid->Invalidations;
        c.change(Grid);
        // Whether the counter rose is compared, not by how much: a setter that repaints twice
        // passes just like one that repaints once.
        EXPECT_EQ(Grid->Invalidations > before, c.repaints);
    }
    // The tree settings repaint only on a real change.
    const int before = Grid->Invalidations;
    // 12 is already the default indent, so this call sets the value the node has and must leave
    // the counter alone.
    Grid->GetCellNode()->SetNodeIndent(12);
    EXPECT_EQ(Grid->Invalidations, before);
}

TEST_F(GridSettings, SwitchingStretchOnStretchesTheColumnAtOnce)
{
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetColCount(3);
    for (int col = 0; col < 3; ++col)
        Grid->SetColWidths(col, 50);
    TColumnSize* size = Grid->GetColumnSize();
    // The column has to be chosen before stretching is switched on, because SetStretch(true)
    // resizes it at once and not at the next resize of the grid.
    size->StretchColumn = 1;
    size->SetStretch(true);
    // The 100 is the two other columns at 50 each, and one more pixel is left free. A client width
    // of 400 would give column 1 a width of 299. The width is asked of the grid because it need
    // not equal the 400 of the bounds.
    EXPECT_EQ(Grid->GetColWidths(1), Grid->GetClientWidth() - 100 - 1);
    // Off again the widths stay as they are.
    size->SetStretch(false);
    // Column 1 is still wide from the stretch, so it is put back to 50 by hand. The bounds then
    // grow from 400 to 420 to give the grid a real resize, which must not stretch the column
    // again.
    Grid->SetColWidths(1, 50);
    Grid->SetBounds(0, 0, 420, 200);
    EXPECT_EQ(Grid->GetColWidths(1), 50);
}

TEST_F(GridSettings, TheDisjunctSelectionsExcludeEachOtherOnlyWhileDesigned)
{
    TMouseActions* mouse = Grid->GetMouseActions();
    // These assignments can do more than store a flag: at design time, setting one to true clears
    // the other two. Outside design mode all three may be on together, as checked here.
    mouse->DisjunctRowSelect = true;
    mouse->DisjunctColSelect = true;
    mouse->DisjunctCellSelect = true;
    EXPECT_TRUE(mouse->DisjunctRowSelect && mouse->DisjunctColSelect && mouse->DisjunctCellSelect);
    Grid->SetDesigning(true);
    // Besides showing that false clears nothing, this makes the next assignment a real change from
    // false to true.
    mouse->DisjunctColSelect = false;
    EXPECT_TRUE(mouse->DisjunctRowSelect && mouse->DisjunctCellSelect) << "switching one off clears nothing";
    mouse->DisjunctColSelect = true;
    EXPECT_TRUE(mouse->DisjunctColSelect);
    EXPECT_FALSE(mouse->DisjunctRowSelect || mouse->DisjunctCellSelect);
    // The same rule from another side: the column flag, on until now, is cleared by the row flag.
    // The cell flag was already off.
    mouse->DisjunctRowSelect = true;
    EXPECT_TRUE(mouse->DisjunctRowSelect);
    EXPECT_FALSE(mouse->DisjunctColSelect || mouse->DisjunctCellSelect);
}

TEST_F(GridSettings, TheFixedGradientColoursReachTheGridUnlessNone)
{
    TControlLook* look = Grid->GetControlLook();
    // The grid's own gradient colour is remembered first, since clNone is stored in the look
    // object but must not replace what the grid uses.
    const TColor from = Grid->GetLookGradFrom();
    look->SetFixedGradientFrom(clNone);
    EXPECT_EQ(look->GetFixedGradientFrom(), clNone);
    EXPECT_EQ(Grid->GetLookGradFrom(), from);
    look->SetFixedGradientFrom(clBtnFace);
    look->SetFixedGradientTo(clRed);
    // clBtnFace is a system colour, and the grid reports it resolved to plain RGB. clRed is plain
    // RGB already, so the next line compares it directly.
    EXPECT_EQ(Grid->GetLookGradFrom(), ColorToRGB(clBtnFace));
    EXPECT_EQ(Grid->GetLookGradTo(), clRed);
}

TEST_F(GridSettings, AssignCopiesWhatEachClassCopiesAndLeavesTheRest)
{
    TVedIvuzedOvuv other(nullptr);

    TControlLook* look = other.GetControlLook();
    // The values differ from the defaults on purpose, such as 20 against 15 for the check size and
    // 14 against 10 for the radio size. With equal values a missing copy would go unnoticed.
    look->SetCheckSize(20);
    look->SetRadioSize(14);
    look->SetControlStyle(csFlat);
    look->SetCommentColor(clBlue);
    look->SetCheckAlwaysActive(true);
    look->SetProgressBorderColor(clBlack);
    look->SetFixedGradientFrom(clRed);
    look->SetDropDownAlwaysVisible(true);
    look->SetFlatButton(true);
    look->SetNoDisabledCheckRadioLook(true);
    look->SetNoDisabledButtonLook(true);
    look->SetProgressXP(true);
    TBitmap glyph;
    glyph.SetSize(3, 4);
    look->SetCheckedGlyph(&glyph);
    Grid->GetControlLook()->Assign(look);
    const TControlLook* mine = Grid->GetControlLook();
    EXPECT_EQ(mine->GetCheckSize(), 20);
    EXPECT_EQ(mine->GetRadioSize(), 14);
    EXPECT_EQ(mine->GetControlStyle(), csFlat);
    EXPECT_EQ(mine->GetCommentColor(), clBlue);
    EXPECT_TRUE(mine->GetCheckAlwaysActive());
    EXPECT_EQ(mine->GetProgressBorderColor(), clBlack);
    EXPECT_EQ(mine->GetCheckedGlyph()->GetWidth(), 3);
    // From here on the source's values must not have arrived: the gradient start is clRed there
    // but stays clNone here, and the five flags switched on above stay off.
    EXPECT_EQ(mine->GetFixedGradientFrom(), clNone);
    EXPECT_FALSE(mine->GetDropDownAlwaysVisible() || mine->GetFlatButton() || mine->GetNoDisabledCheckRadioLook() ||
                 mine->GetNoDisabledButtonLook() || mine->GetProgressXP());

    TMouseActions* mouse = other.GetMouseActions();
    mouse->SetHotmailRowSelect(true);
    mouse->SizeFixedRow = true;
    mouse->SizeFixedCol = true;
    mouse->WheelIncrement = 3;
    mouse->FixedColsEdit = fceDblClick;
    Grid->GetMouseActions()->Assign(mouse);
    // Assign treats the two sizing flags differently: SizeFixedCol is copied, while SizeFixedRow,
    // like the row check boxes, keeps the target's value.
    EXPECT_FALSE(Grid->GetMouseActions()->GetHotmailRowSelect());
    EXPECT_FALSE(Grid->GetMouseActions()->SizeFixedRow);
    EXPECT_TRUE(Grid->GetMouseActions()->SizeFixedCol);
    EXPECT_EQ(Grid->GetMouseActions()->WheelIncrement, 3);
    EXPECT_EQ(Grid->GetMouseActions()->FixedColsEdit, fceDblClick);

    TGrouping* grouping = other.GetGrouping();
    grouping->HeaderColor = clRed;
    grouping->SummaryLine = true;
    grouping->HeaderLineColor = clLime;
    grouping->SummaryLineWidth = 5;
    grouping->Summary = true;
    Grid->GetGrouping()->Assign(grouping);
    EXPECT_EQ(Grid->GetGrouping()->HeaderColor, clRed);
    EXPECT_TRUE(Grid->GetGrouping()->SummaryLine);
    // The source has clLime, 5 and true for these three, yet the target keeps its defaults of
    // clBlue, 2 and false. Only the header colour and the SummaryLine flag came across.
    EXPECT_EQ(Grid->GetGrouping()->HeaderLineColor, clBlue);
    EXPECT_EQ(Grid->GetGrouping()->SummaryLineWidth, 2);
    EXPECT_FALSE(Grid->GetGrouping()->Summary);

    other.GetShowModified()->SetEnabled(true);
    other.GetShowModified()->SetColor(clRed);
    Grid->GetShowModified()->Assign(other.GetShowModified());
    EXPECT_TRUE(Grid->GetShowModified()->GetEnabled());
    EXPECT_EQ(Grid->GetShowModified()->GetColor(), clRed);

    other.GetSortSettings()->SetShow(true);
    other.GetSortSettings()->Direction = sdDescending;
    Grid->GetSortSettings()->Assign(other.GetSortSettings());
    EXPECT_TRUE(Grid->GetSortSettings()->GetShow());
    EXPECT_EQ(Grid->GetSortSettings()->Direction, sdDescending);

    other.GetNavigation()->TabToNextAtEnd = true;
    other.GetNavigation()->HomeEndKey = heFirstLastRow;
    Grid->GetNavigation()->Assign(other.GetNavigation());
    EXPECT_TRUE(Grid->GetNavigation()->TabToNextAtEnd);
    EXPECT_EQ(Grid->GetNavigation()->HomeEndKey, heFirstLastRow);

    // A source of another class changes nothing.
    Grid->GetBands()->Assign(other.GetNavigation());
    // The mismatched source must also raise no exception, which would fail the test before this
    // check.
    EXPECT_EQ(Grid->GetBands()->GetPrimaryLength(), 1);
}

TEST_F(GridSettings, AColumnFilterIsAddedOnceAndFoundAfterwards)
{
    TFilter* filter = Grid->GetFilter();
    // Asking for a column's filter creates it when there is none, so this getter changes the
    // collection. Column 3 gets the entry at index 0: positions follow the order of creation, not
    // the column numbers.
    TFilterData* made = filter->GetColFilter(3);
    EXPECT_EQ(filter->Count(), 1);
    EXPECT_EQ(made->Column, 3);
    EXPECT_TRUE(made->CaseSensitive);
    EXPECT_EQ(made->Operation, foSHORT);
    EXPECT_EQ(filter->GetColFilter(3), made);
    EXPECT_EQ(filter->Count(), 1);
    // Insert appends whatever the index.
    TFilterData* inserted = filter->Insert(0);
    // Index 0 was asked for, but the new entry lands at 1, behind the one for column 3.
    EXPECT_EQ(filter->GetItems(1), inserted);
    inserted->Condition = "a*";
    // SetItems copies the contents into the entry already at that index and does not swap the
    // objects. The pointer in made therefore stays valid and now shows the condition "a*".
    filter->SetItems(0, inserted);
    EXPECT_EQ(filter->GetItems(0), made);
    EXPECT_EQ(made->Condition, "a*");
    EXPECT_EQ(filter->GetOwner(), Grid);
}

TEST_F(GridSettings, AHiddenRowItemCopiesTheTextsAndObjectsGivenIt)
{
    auto* item = static_cast<TGridItem*>(Grid->GetHiddenRows()->Add());
    TStringList row;
    // The item keeps just the address of this object, as the check on Objects(0) shows, so the
    // object must outlive its use by the item.
    TObject object;
    row.AddObject("a", &object);
    row.Add("b");
    item->SetItems(&row);
    item->SetIdx(4);
    item->SetHeight(21);
    // Emptying the source list proves that the item has a list of its own; had it kept a pointer
    // to row, its count would now be 0.
    row.Clear();
    // This is an ASSERT because the lines below index entries 0 and 1, which must exist.
    ASSERT_EQ(item->GetItems()->Count(), 2);
    EXPECT_EQ(item->GetItems()->Strings(1), "b");
    EXPECT_EQ(item->GetItems()->Objects(0), &object);
    EXPECT_EQ(item->GetIdx(), 4);
    delete item;   // the grid looks at the objects of hidden rows when it goes; this one is the test's
}

}  // namespace
