// The search bar: where its controls sit, searching while typing, find next and previous, match case,
// the column settings, highlighting, closing, and the settings object's notifications and copying.
#include "ExchangeTestSupport.h"
#include "framework/testing/TestKit.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

namespace {

// Columns 1 and 2 of rows 1 to 4 (FD1 of the find tests plus a row), the bar shown.
struct SearchGrid : ExchangeGrid {
    // Footer holds the bar's settings and Panel its controls. Both come from the grid, which the
    // base class has already created when these are initialised.
    TSearchFooter* Footer;
    TSearchPanel* Panel;
    SearchGrid() : ExchangeGrid(3, 5), Footer(Grid->GetSearchFooter()), Panel(Grid->GetSearchPanel())
    {
        // Ignoring case, "ab" occurs in cell (1, 2) and in all four rows of column 2, but not in
        // "Alpha". The expected places in the tests below rest on these texts and their mixed
        // case.
        SetColumn(1, {"Alpha", "cab", "", "zeta"});
        SetColumn(2, {"abc", "AB", "xabyab", "Ab"});
        Footer->SetVisible(true);
        Grid->HandleNeeded();
    }
    // Replaces the whole text of the edit, which also starts a search while AutoSearch is on.
    void Type(const AnsiString& text) { Panel->SearchEdit()->SetText(text); }
    // The pair is column first, then row.
    std::pair<int, int> Current() const { return {Grid->GetCol(), Grid->GetRow()}; }
};

}  // namespace

TEST(SearchFooter, TheBarLaysItsControlsOutAtFixedPlaces)
{
    SearchGrid g;
    ASSERT_EQ(g.Panel->GetParent(), g.Grid);
    EXPECT_EQ(g.Panel->GetHeight(), 32);
    // A size of -1 is not checked. The controls follow one another with gaps of 5: the edit ends
    // at 25 + 110 = 135 and the next button starts at 140, that one ends at 230 and the next
    // starts at 235.
    struct Case { const char* name; TControl* control; int left, top, width, height; } cases[] = {
        {"edit", g.Panel->SearchEdit(), 25, 6, 110, -1},
        {"find next", g.Panel->FindNextButton(), 140, 5, 90, 23},
        {"find previous", g.Panel->FindPrevButton(), 235, 5, 90, 23},
        {"close", g.Panel->CloseButton(), 5, 7, 14, 14},
        {"highlight", g.Panel->HighlightButton(), 330, 5, 90, 23},
        {"match case", g.Panel->MatchCaseBox(), 425, 8, -1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->GetLeft(), c.left);
        EXPECT_EQ(c.control->GetTop(), c.top);
        if (c.width >= 0) {
            EXPECT_EQ(c.control->GetWidth(), c.width);
        }
        if (c.height >= 0) {
            EXPECT_EQ(c.control->GetHeight(), c.height);
        }
    }
    EXPECT_EQ(g.Panel->FindNextButton()->GetCaption(), "Find next");
    EXPECT_EQ(g.Panel->MatchCaseBox()->GetCaption(), "Match case");
    // A check-style button stays down after a click, which the highlight test relies on.
    EXPECT_EQ(g.Panel->HighlightButton()->GetStyle(), tasCheck);
    EXPECT_FALSE(g.Panel->FindNextButton()->GetGlyph()->GetEmpty());

    // Without the highlight button the match-case box takes its place; hidden buttons have no height.
    g.Footer->SetShowHighLight(false);
    EXPECT_EQ(g.Panel->MatchCaseBox()->GetLeft(), 330);
    EXPECT_EQ(g.Panel->HighlightButton()->GetHeight(), 0);
    g.Footer->SetShowFindPrev(false);
    EXPECT_FALSE(g.Panel->FindPrevButton()->GetVisible());
    g.Footer->SetFindNextCaption("Next");
    EXPECT_EQ(g.Panel->FindNextButton()->GetCaption(), "Next");
    // Closing hides the bar.
    g.Panel->CloseButton()->Click();
    // The close button changes the Visible setting itself, so the settings and the bar agree
    // afterwards.
    EXPECT_FALSE(g.Footer->GetVisible());
    EXPECT_EQ(g.Panel->GetHeight(), 0);
}

TEST(SearchFooter, TypingSearchesAndColoursTheEditByTheOutcome)
{
    SearchGrid g;
    g.Grid->SetCol(1);
    // Starts below the first hit, so the result also shows that typing searches from the top and
    // not from the current cell.
    g.Grid->SetRow(4);
    EXPECT_FALSE(g.Panel->FindNextButton()->GetEnabled());
    g.Type("ab");
    EXPECT_EQ(g.Current(), std::make_pair(1, 2));   // column by column: "cab" comes first
    EXPECT_EQ(g.Grid->GetLastFindCell(), TPoint(1, 2));
    EXPECT_EQ(g.Panel->SearchEdit()->GetColor(), clWindow);
    EXPECT_TRUE(g.Panel->FindNextButton()->GetEnabled());
    EXPECT_TRUE(g.Panel->HighlightButton()->GetEnabled());

    g.Type("abq");
    // Colours hold red in the lowest byte, so this is pure red, the sign of a text found nowhere.
    EXPECT_EQ(g.Panel->SearchEdit()->GetColor(), TColor(0x0000FF));
    EXPECT_EQ(g.Current(), std::make_pair(1, 2));   // a miss leaves the current cell
    // An empty text is not a miss: the edit returns to its normal colour, but there is nothing to
    // find next.
    g.Type("");
    EXPECT_EQ(g.Panel->SearchEdit()->GetColor(), clWindow);
    EXPECT_FALSE(g.Panel->FindNextButton()->GetEnabled());
}

TEST(SearchFooter, OptionsOfTheBarDecideWhatTypingFinds)
{
    // "AB" in any case is first met in "cab", but with matching case only cell (2, 2) fits. With
    // column 2 alone, "ab" is found in row 1. Column 7 does not exist in this grid of three
    // columns, so the whole grid is searched.
    struct Case {
        const char* name;
        std::function<void(SearchGrid&)> setUp;
        AnsiString text;
        std::pair<int, int> found;
    } cases[] = {
        {"any case", [](SearchGrid&) {}, "AB", {1, 2}},
        {"match case", [](SearchGrid& g) { g.Panel->MatchCaseBox()->SetChecked(true); }, "AB", {2, 2}},
        {"preset column", [](SearchGrid& g) { g.Footer->SearchColumn = 2; }, "ab", {2, 1}},
        {"column outside the grid searches all", [](SearchGrid& g) { g.Footer->SearchColumn = 7; }, "ab", {1, 2}},
        {"current column only",
         [](SearchGrid& g) {
             // With column 2 current, "cab" in column 1 is passed over and "abc" is the first hit.
             g.Footer->SearchActiveColumnOnly = true;
             g.Grid->SetCol(2);
         },
         "ab", {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchGrid g;
        // The options must be set before the text, because typing runs the search at once.
        c.setUp(g);
        g.Type(c.text);
        EXPECT_EQ(g.Current(), c.found);
    }
}

TEST(SearchFooter, FindNextAndPreviousWalkFromTheLastHit)
{
    SearchGrid g;
    g.Type("ab");
    std::vector<std::pair<int, int>> found;
    // The walk starts at (1, 2), where typing landed. Column 1 has no further hit, so it goes on
    // at the top of column 2.
    for (int k = 0; k < 3; ++k) {
        g.Grid->SearchForward(g.Panel);
        found.push_back(g.Current());
    }
    g.Grid->SearchBackward(g.Panel);
    found.push_back(g.Current());
    // "xabyab" holds the text twice but is one stop: a single step back from it leads to (2, 2).
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}, {2, 2}}));

    // Without search while typing a changed text starts over from the top left.
    g.Footer->AutoSearch = false;
    g.Type("zeta");
    g.Grid->SearchForward(g.Panel);
    EXPECT_EQ(g.Current(), std::make_pair(1, 4));
    g.Type("ab");
    // Going on from the last hit at (1, 4) would have given (2, 1), so (1, 2) shows that the
    // search started over.
    g.Grid->SearchForward(g.Panel);
    EXPECT_EQ(g.Current(), std::make_pair(1, 2));
}

TEST(SearchFooter, HighlightMarksEveryOccurrenceUntilReleased)
{
    SearchGrid g;
    TRudIvizButton* button = g.Panel->HighlightButton();
    g.Type("ab");
    SendClick(button, 10, 10);
    ASSERT_TRUE(button->GetDown());
    // The marks are written into the cell's text, around both occurrences, so code reading the
    // cell meanwhile gets them as well.
    EXPECT_EQ(g.Grid->GetCellEx(2, 3), "x<hi>ab</hi>y<hi>ab</hi>");
    EXPECT_EQ(g.Grid->GetCellEx(1, 1), "Alpha");
    // Typing on while it is down moves the marks to the new text.
    g.Type("abc");
    EXPECT_EQ(g.Grid->GetCellEx(2, 1), "<hi>abc</hi>");
    // "xabyab" does not contain "abc", so its earlier marks are removed and no new ones are added.
    EXPECT_EQ(g.Grid->GetCellEx(2, 3), "xabyab");
    SendClick(button, 10, 10);
    EXPECT_FALSE(button->GetDown());
    // Releasing the button gives the cell its text back without marks.
    EXPECT_EQ(g.Grid->GetCellEx(2, 1), "abc");
}

TEST(SearchFooter, SettersNotifyAndAssignCopiesQuietly)
{
    // The settings object works without a grid, so the count comes from its setters alone.
    TSearchFooter footer(nullptr);
    int changes = 0;
    footer.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &footer);
        ++changes;
    };
    footer.SetColor(clRed);
    footer.SetColor(clRed);            // the look setters notify every time
    footer.SetShowFindNext(true);      // the switches only on a change
    footer.SetShowFindNext(false);
    footer.SetVisible(false);
    footer.SetHintClose("Shut");
    // Two from the colour, one from hiding find next and one from the hint. ShowFindNext was
    // already true and Visible already false, so those two calls add nothing.
    EXPECT_EQ(changes, 4);

    TSearchFooter other(nullptr);
    other.SetColorTo(clNone);
    other.SearchColumn = 3;
    other.AutoSearch = false;
    other.GetFont()->SetSize(14);
    other.SetVisible(true);
    changes = 0;
    footer.Assign(&other);
    // Assign copies without calling OnChange, so a caller that shows these settings has to refresh
    // the display itself.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(footer.GetColorTo(), clNone);
    EXPECT_EQ(footer.SearchColumn, 3);
    EXPECT_TRUE(footer.GetVisible());
    EXPECT_EQ(footer.GetFont()->GetSize(), 14);
    EXPECT_TRUE(footer.AutoSearch);    // not copied
}
