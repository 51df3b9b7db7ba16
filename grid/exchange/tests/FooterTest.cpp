// The floating footer: the aggregates it writes into the last row as cells change, rows hide and rows
// go, the footer row's place among the grid's rows, the template of the custom preview, and the strip
// it paints.
#include "ExchangeTestSupport.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Five rows: a fixed row, four data rows (1, 2, 3, 4 in column 1) and the footer row 5.
struct FooterGrid : ExchangeGrid {
    TFloatingFooter* Footer;
    FooterGrid() : ExchangeGrid(4, 6), Footer(Grid->GetFloatingFooter())
    {
        SetColumn(1, {"1", "2", "3", "4"});
        SetColumn(2, {"alpha", "beta", "gamma", "delta"});
        Footer->SetVisible(true);
    }
    AnsiString FooterText(int col) const { return Grid->GetCellEx(col, Grid->GetRowCount() - 1); }
};

}  // namespace

TEST(FloatingFooter, EachAggregateIsWrittenIntoTheFooterRow)
{
    struct Case { TColumnCalcType calc; AnsiString expected; } cases[] = {
        {acSUM, "10.00"}, {acAVG, "2.50"}, {acCOUNT, "4.00"}, {acMIN, "1.00"}, {acMAX, "4.00"},
        {acSPREAD, "kept"}, {acNONE, ""}, {acCUSTOM, "rows to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.calc));
        FooterGrid g;
        g.Grid->SetCellEx(1, 5, "kept");
        g.Footer->OnCalcFooter = [](TObject*, int, int row, AnsiString& value) {
            value = "rows to " + IntToStr(row);
        };
        g.Footer->SetColumnCalc(1, c.calc);
        EXPECT_EQ(g.Footer->GetColumnCalc(1), c.calc);
        EXPECT_EQ(g.FooterText(1), c.expected);
    }
}

TEST(FloatingFooter, AggregatesFollowEditsOnlyWhileCalculationIsOn)
{
    FooterGrid g;
    g.Footer->SetColumnCalc(1, acSUM);
    g.Grid->SetCellEx(1, 2, "20");
    g.Grid->CalcFooter(1);
    EXPECT_EQ(g.FooterText(1), "28.00");
    // A range change reported by the grid recalculates every column.
    g.Grid->SetCellEx(1, 3, "30");
    g.Grid->CellsChanged(TRect{1, 3, 1, 3});
    EXPECT_EQ(g.FooterText(1), "55.00");

    g.Footer->SetEnableCalculation(false);
    g.Grid->SetCellEx(1, 1, "100");
    g.Grid->CalcFooter(-1);
    EXPECT_EQ(g.FooterText(1), "55.00");
    // Without the footer shown, or in another style, nothing is written either.
    g.Footer->SetEnableCalculation(true);
    g.Footer->SetFooterStyle(fsColumnPreview);
    g.Grid->CalcFooter(-1);
    EXPECT_EQ(g.FooterText(1), "55.00");
}

TEST(FloatingFooter, AColumnOutsideTheGridTakesNoAggregate)
{
    FooterGrid g;
    const TGridSnapshot before(g.Grid);
    for (int col : {4, 100000, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(col);
        g.Footer->SetColumnCalc(col, acSUM);
        EXPECT_EQ(g.Footer->GetColumnCalc(col), acNONE);
        g.Grid->CalcFooter(col);
    }
    EXPECT_TRUE(TGridSnapshot(g.Grid) == before);
}

TEST(FloatingFooter, HiddenRowsCountOnlyWhenAsked)
{
    // The rows a filter leaves out are hidden rows: the footer leaves them out unless told otherwise.
    FooterGrid g;
    g.Footer->SetColumnCalc(1, acSUM);
    g.Footer->SetColumnCalc(3, acCOUNT);
    g.Grid->HideRow(2);   // the row holding 2
    g.Grid->CalcFooter(-1);
    EXPECT_EQ(g.FooterText(1), "8.00");
    EXPECT_EQ(g.FooterText(3), "3.00");
    g.Footer->SetCalculateHiddenRows(true);
    g.Grid->CalcFooter(-1);
    EXPECT_EQ(g.FooterText(1), "10.00");
    EXPECT_EQ(g.FooterText(3), "4.00");
    // However many rows are hidden, the footer row itself never counts.
    for (int hidden = 2; hidden <= 3; ++hidden) {
        g.Grid->HideRow(1);
        g.Grid->CalcFooter(-1);
        EXPECT_EQ(g.FooterText(1), "10.00");
        g.Footer->SetColumnCalc(1, acAVG);
        EXPECT_EQ(g.FooterText(1), "2.50");
        g.Footer->SetColumnCalc(1, acMAX);
        EXPECT_EQ(g.FooterText(1), "4.00");
        g.Footer->SetColumnCalc(1, acSUM);
    }
}

TEST(FloatingFooter, VisibilityMakesTheLastRowAFooterRow)
{
    ExchangeGrid g(4, 6);
    TFloatingFooter* footer = g.Grid->GetFloatingFooter();
    EXPECT_EQ(footer->GetHeight(), g.Grid->GetDefaultRowHeight());
    footer->SetVisible(true);
    EXPECT_EQ(g.Grid->GetFixedFooters(), 1);
    EXPECT_TRUE(g.Grid->GetLastRowIsFooter());
    EXPECT_EQ(g.Grid->GetFooterPanel()->GetHeight(), footer->GetHeight() - 1);
    // The style alone moves the footer-row flag; the fixed footer count follows visibility only.
    footer->SetFooterStyle(fsCustomPreview);
    EXPECT_FALSE(g.Grid->GetLastRowIsFooter());
    EXPECT_EQ(g.Grid->GetFixedFooters(), 1);
    footer->SetVisible(false);
    EXPECT_EQ(g.Grid->GetFixedFooters(), 0);
    EXPECT_EQ(g.Grid->GetFooterPanel()->GetHeight(), 0);
}

TEST(FloatingFooter, RemovingRowsKeepsTheFooterRowAndTheCurrentRowOutOfIt)
{
    FooterGrid g;
    g.Footer->SetColumnCalc(1, acSUM);
    g.Grid->SetRow(4);
    g.Grid->RemoveRows(3, 1);
    EXPECT_EQ(g.Grid->GetRowCount(), 5);
    EXPECT_EQ(g.Grid->GetFixedFooters(), 1);
    EXPECT_TRUE(g.Grid->GetLastRowIsFooter());
    EXPECT_TRUE(g.Footer->GetVisible());
    EXPECT_EQ(g.Grid->GetRow(), 3);
    // The footer row moved up with its aggregate, recalculated over the rows left.
    EXPECT_EQ(g.Footer->GetColumnCalc(1), acSUM);
    EXPECT_EQ(g.FooterText(1), "7.00");
    g.Grid->RemoveRowsInternal(1, 3);
    EXPECT_EQ(g.Grid->GetRowCount(), 2);
    EXPECT_TRUE(g.Grid->GetLastRowIsFooter());
    EXPECT_EQ(g.Grid->GetFixedFooters(), 1);
}

TEST(FloatingFooter, TemplateTagsTakeTheCurrentRowsTexts)
{
    FooterGrid g;
    g.Grid->SetRow(3);
    struct Case { AnsiString templ, expected; } cases[] = {
        {"Name: <#2>", "Name: gamma"},
        {"<#1>/<#2>!", "3/gamma!"},
        {"<b><#2></b>", "<b>gamma</b>"},
        {"a<#x>b", "ab"},              // not a number: the tag drops out
        {"a<#99>b", "ab"},             // no such column
        {"open <#2", "open <#2"},      // never closed: kept as text
        {"no tags", "no tags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(g.Grid->GetFooterPanel()->HTMLColReplace(c.templ), c.expected);
    }
}

TEST(FloatingFooter, TheStripPaintsTheColumnsInItsColourAndTheRestInTheGrids)
{
    FooterGrid g;
    g.Grid->SetBounds(0, 0, 420, 200);
    g.Grid->SetBorderStyle(bsNone);
    g.Grid->SetDefaultColWidth(60);
    g.Grid->SetColor(clWhite);
    g.Footer->SetColor(clYellow);
    g.Footer->SetColumnCalc(1, acSUM);
    TFooterPanel* panel = g.Grid->GetFooterPanel();
    g.Grid->HandleNeeded();
    ASSERT_EQ(panel->GetParent(), g.Grid);
    ASSERT_GT(panel->GetHeight(), 0);
    auto image = RenderToImage(panel);
    const int y = panel->GetHeight() / 2;
    // Four columns of 60: the footer colour inside them, the grid's colour past them.
    EXPECT_EQ(PixelOf(image.get(), 235, panel->GetHeight() - 3), clYellow);
    EXPECT_EQ(PixelOf(image.get(), 300, y), clWhite);
    // The footer cell of column 1 shows its sum: some pixel of it is neither background nor line.
    bool text = false;
    for (int x = 62; x < 118 && !text; ++x)
        for (int yy = 1; yy < panel->GetHeight() - 1 && !text; ++yy) {
            const TColor c = PixelOf(image.get(), x, yy);
            text = c != clYellow && c != clWhite && c != 0x808080 && c != ColorToRGB(clBtnFace);
        }
    EXPECT_TRUE(text);
}

TEST(FloatingFooter, PreviewStylesShowTheCurrentRowsText)
{
    struct Case { const char* name; TFooterStyle style; AnsiString templ; } cases[] = {
        {"column preview", fsColumnPreview, ""},
        {"custom preview", fsCustomPreview, "<b>Now:</b> <#2>"},
        {"custom preview of an empty cell", fsCustomPreview, "<#3>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FooterGrid g;
        g.Grid->SetBounds(0, 0, 420, 200);
        g.Grid->SetDefaultColWidth(60);
        g.Footer->SetColor(clYellow);
        g.Footer->SetFooterStyle(c.style);
        g.Footer->SetColumn(2);
        g.Footer->SetCustomTemplate(c.templ);
        g.Grid->SetRow(2);
        g.Grid->HandleNeeded();
        TFooterPanel* panel = g.Grid->GetFooterPanel();
        auto image = RenderToImage(panel);
        int dark = 0;
        for (int x = 2; x < 200; ++x)
            for (int y = 2; y < panel->GetHeight() - 2; ++y)
                dark += (PixelOf(image.get(), x, y) & 0xFFFFFF) == clBlack;
        EXPECT_EQ(dark > 0, c.templ != "<#3>");
        EXPECT_EQ(PixelOf(image.get(), 1, 1), clYellow);
    }
}

TEST(FloatingFooter, TheStripsHintNamesTheColumnUnderTheMouse)
{
    FooterGrid g;
    g.Grid->SetDefaultColWidth(60);
    TFooterPanel* panel = g.Grid->GetFooterPanel();
    std::vector<std::pair<int, int>> asked;
    g.Grid->OnGridHint = [&](TObject*, int row, int col, AnsiString& hint) {
        asked.emplace_back(row, col);
        hint = "column " + IntToStr(col);
    };
    auto hintAt = [&](int x, LRESULT& result) {
        THintInfo info;
        info.CursorPos = TPoint(x, 3);
        result = panel->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info.HintStr;
    };
    LRESULT result = 0;
    EXPECT_EQ(hintAt(130, result), "column 2");   // columns of 60: x 130 lies in the third
    EXPECT_NE(result, 0);                         // the strip shows no hints until asked to
    EXPECT_EQ(panel->GetHintColumn(), -1);
    g.Footer->SetShowHint(true);
    EXPECT_EQ(hintAt(10, result), "column 0");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(panel->GetHintColumn(), 0);
    EXPECT_EQ(hintAt(1000, result), "");          // past the last column: no column, no event
    EXPECT_EQ(panel->GetHintColumn(), -1);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{5, 2}, {5, 0}}));
}

TEST(FloatingFooter, AssignCopiesTheLookAndVisibilityButNotTheCalculation)
{
    FooterGrid source;
    ExchangeGrid target(4, 6);
    TFloatingFooter* footer = target.Grid->GetFloatingFooter();
    source.Footer->SetColor(clAqua);
    source.Footer->SetFooterStyle(fsCustomPreview);
    source.Footer->SetCustomTemplate("<#1>");
    source.Footer->SetColumn(2);
    source.Footer->SetCalculateHiddenRows(true);
    source.Footer->SetEnableCalculation(false);
    source.Footer->SetHeight(40);
    footer->Assign(source.Footer);
    EXPECT_EQ(footer->GetColor(), clAqua);
    EXPECT_EQ(footer->GetFooterStyle(), fsCustomPreview);
    EXPECT_EQ(footer->GetCustomTemplate(), "<#1>");
    EXPECT_EQ(footer->GetColumn(), 2);
    EXPECT_TRUE(footer->GetCalculateHiddenRows());
    EXPECT_TRUE(footer->GetVisible());
    EXPECT_TRUE(footer->GetEnableCalculation());
    EXPECT_EQ(footer->GetHeight(), target.Grid->GetDefaultRowHeight());
}

TEST(FloatingFooter, AnEditCountsInTheFooterWithTheValueValidationStores)
{
    // Column 1 holds 1, 2, 3, 4; the edit types 11 over the 1.
    struct Case {
        const char* name;
        bool valid;
        const char* replacement;   // what the validation event puts in; null leaves the value alone
        AnsiString cell, footer;
    } cases[] = {
        {"accepted", true, nullptr, "11", "20.00"},
        {"corrected by the event", true, "21", "21", "30.00"},
        {"refused", false, nullptr, "1", "10.00"},
        {"refused with a replacement", false, "5", "5", "14.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FooterGrid g;
        g.Grid->SetOptions(g.Grid->GetOptions() + goEditing);
        g.Form->Show();
        ProcessPendingMessages();
        g.Grid->SetFocus();
        ProcessPendingMessages();
        g.Footer->SetColumnCalc(1, acSUM);
        ASSERT_EQ(g.FooterText(1), "10.00");
        g.Grid->OnCellValidate = [&c](TObject*, int, int, AnsiString& value, bool& valid) {
            valid = c.valid;
            if (c.replacement)
                value = c.replacement;
        };
        g.Grid->MoveColRow(1, 1, true, true);
        SendKeyTo(g.Grid, VK_F2);
        ASSERT_NE(g.Grid->GetInplaceEditor(), nullptr);
        g.Grid->GetInplaceEditor()->SetText("11");
        g.Grid->MoveColRow(1, 2, true, true);
        EXPECT_EQ(g.Grid->GetCellEx(1, 1), c.cell);
        EXPECT_EQ(g.FooterText(1), c.footer);
        g.Grid->OnCellValidate = nullptr;
        g.Grid->HideInplaceEdit();
    }
}

TEST(FloatingFooter, SwitchingFilteringRecalculatesTheFooter)
{
    FooterGrid g;
    g.Footer->SetColumnCalc(1, acSUM);
    g.Footer->SetColumnCalc(3, acCOUNT);
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 2;
    condition->Condition = "*ta";   // beta, delta
    g.Grid->SetFilterActive(true);
    EXPECT_EQ(g.FooterText(1), "6.00");
    EXPECT_EQ(g.FooterText(3), "2.00");
    // Switching to the state it is in recalculates as well: a value changed meanwhile is counted (display
    // row 1 is beta's while alpha is filtered out).
    g.Grid->SetCellEx(1, 1, "10");
    g.Grid->SetFilterActive(true);
    EXPECT_EQ(g.FooterText(1), "14.00");
    g.Grid->SetFilterActive(false);
    EXPECT_EQ(g.FooterText(1), "18.00");
    EXPECT_EQ(g.FooterText(3), "4.00");
}

TEST(FloatingFooter, ARowReachingUnderABarAtTheBottomBringsTheRowsUpByOne)
{
    enum Bar { None, Footer, FooterPreview, SearchBar };
    struct Case { const char* name; Bar bar; } cases[] = {
        {"no bar", None}, {"floating footer", Footer}, {"column preview footer", FooterPreview},
        {"search bar", SearchBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeGrid g(3, 30);
        g.Grid->SetBounds(0, 0, 300, 240);
        g.Form->Show();
        ProcessPendingMessages();
        int covered = 0;   // how far up from the client's bottom the bar reaches
        switch (c.bar) {
        case None: covered = 60; break;
        case Footer:
        case FooterPreview:
            g.Grid->GetFloatingFooter()->SetHeight(60);
            g.Grid->GetFloatingFooter()->SetVisible(true);
            if (c.bar == FooterPreview)
                g.Grid->GetFloatingFooter()->SetFooterStyle(fsColumnPreview);
            covered = 60 - 2;
            break;
        case SearchBar:
            g.Grid->GetSearchFooter()->SetVisible(true);
            covered = g.Grid->GetSearchPanel()->GetHeight() - (g.Grid->GetHeight() - g.Grid->GetClientHeight());
            break;
        }
        ASSERT_GT(covered, 0);
        ASSERT_EQ(g.Grid->GetTopRow(), 1);
        // The first row wholly inside the client area whose bottom lies under the bar.
        int target = -1;
        for (int row = 1; row < g.Grid->GetRowCount() && target < 0; ++row) {
            const TRect r = g.Grid->CellRect(1, row);
            if (r.Bottom > g.Grid->GetClientHeight() - covered && r.Bottom <= g.Grid->GetClientHeight())
                target = row;
        }
        ASSERT_GT(target, 1);
        g.Grid->MoveColRow(1, target, true, true);
        EXPECT_EQ(g.Grid->GetRow(), target);
        EXPECT_EQ(g.Grid->GetTopRow(), c.bar == None ? 1 : 2);
    }
}

TEST(FloatingFooter, MovesAndScrollsLeaveTheCurrentRowClearOfTheSearchBar)
{
    for (bool bar : {false, true}) {
        SCOPED_TRACE(bar ? "search bar" : "no bar");
        ExchangeGrid g(3, 40);
        g.Grid->SetBounds(0, 0, 300, 240);
        g.Form->Show();
        ProcessPendingMessages();
        g.Grid->GetSearchFooter()->SetVisible(bar);
        const int barTop = g.Grid->GetHeight() - 32;
        bool underTheBar = false;
        auto check = [&](const char* how) {
            const TRect r = g.Grid->CellRect(1, g.Grid->GetRow());
            underTheBar = underTheBar || r.Bottom > barTop;
            if (bar) {
                EXPECT_LE(r.Bottom, barTop) << how << " row " << g.Grid->GetRow() << " top " << g.Grid->GetTopRow();
            }
        };
        // Moving down row by row, past the bottom.
        for (int row = 2; row < 30; ++row) {
            g.Grid->MoveColRow(1, row, true, true);
            ASSERT_EQ(g.Grid->GetRow(), row);
            check("moved");
        }
        // Scrolling up while the current row stays: it travels down to the bottom.
        g.Grid->MoveColRow(1, g.Grid->GetTopRow(), true, true);
        const int current = g.Grid->GetRow();
        for (int top = current - 1; top >= 1; --top) {
            g.Grid->SetTopRow(top);
            ASSERT_EQ(g.Grid->GetRow(), current);
            check("scrolled");
        }
        // Without the bar the rows use the whole height.
        EXPECT_EQ(underTheBar, !bar);
    }
}
