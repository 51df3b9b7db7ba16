// Filtering: conditions combined by their operations, prefixes and suffixes, stored or shown text, and
// the failing rows of a range with their progress.
#include "ExchangeTestSupport.h"
#include "grid/exchange/RowFilter.h"

#include <gtest/gtest.h>

using Texts = std::vector<AnsiString>;

namespace {

// The rows of FL1 that pass: column 1 Alpha, Beta, Alder, gamma; column 2 5, 20, 15, 30.
std::vector<AnsiString> Kept(ExchangeGrid& g)
{
    std::vector<AnsiString> kept;
    // Rows 1 to 4 are fixed here, so a caller's grid needs at least five rows, row 0 being the
    // fixed one. MatchFilter is asked directly, without switching filtering on, so no row is
    // hidden and the row numbers stay put while the loop runs.
    for (int row = 1; row <= 4; ++row)
        if (g.Grid->MatchFilter(row))
            kept.push_back(g.Grid->GetCellEx(1, row));
    return kept;
}

}  // namespace

TEST(GridFilter, OperationsCombineTheConditionsInCollectionOrder)
{
    using Texts = std::vector<AnsiString>;
    // The first condition holds for Alpha and Alder, the second for Beta, Alder and gamma. XOR
    // therefore drops Alder, where both hold, while OR after AND keeps all four rows because each
    // meets at least one condition.
    struct Case { TFilterOperation a, b; Texts kept; } cases[] = {
        {foSHORT, foSHORT, {"Alder"}},
        {foSHORT, foOR, {"Alpha", "Alder"}},  // Beta and gamma fail at once on the first condition
        {foAND, foOR, {"Alpha", "Beta", "Alder", "gamma"}},
        {foAND, foXOR, {"Alpha", "Beta", "gamma"}},
        {foAND, foNONE, {"Beta", "Alder", "gamma"}},  // the second alone
        {foNONE, foNONE, {"Beta", "Alder", "gamma"}},
        {foNONE, foAND, {"Alder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        // A new grid for each case keeps the conditions of earlier cases out of the collection.
        ExchangeGrid g(3, 5);
        g.SetColumn(1, {"Alpha", "Beta", "Alder", "gamma"});
        g.SetColumn(2, {"5", "20", "15", "30"});
        TFilterData* first = g.Grid->GetFilter()->Add();
        first->Column = 1;
        first->Condition = "A*";
        first->Operation = c.a;
        // The order of the two Add calls matters: the second condition's operation joins its
        // result to what the first one gave.
        TFilterData* second = g.Grid->GetFilter()->Add();
        second->Column = 2;
        second->Condition = ">10";
        second->Operation = c.b;
        EXPECT_EQ(Kept(g), c.kept);
    }
}

TEST(GridFilter, NoConditionsPassEveryRowAndARangeConditionKeepsItsBounds)
{
    ExchangeGrid g(3, 5);
    g.SetColumn(2, {"5", "20", "15", "30"});
    // Row 1 holds 5, which the range below refuses, so it passes here only because the collection
    // is still empty.
    EXPECT_TRUE(g.Grid->MatchFilter(1));
    TFilterData* range = g.Grid->GetFilter()->Add();
    range->Column = 2;
    // One condition text carries both comparisons, joined by "&". The 20 sits on the upper bound
    // and passes; 5 and 30 fall outside.
    range->Condition = ">=10&<=20";
    std::vector<bool> passes;
    for (int row = 1; row <= 4; ++row)
        passes.push_back(g.Grid->MatchFilter(row));
    EXPECT_EQ(passes, (std::vector<bool>{false, true, true, false}));
}

TEST(GridFilter, PrefixAndSuffixAreStrippedOnlyWhereTheyStandAtTheEdges)
{
    // The blank belongs to the suffix " kg", so a bare "kg" does not end with it and stays whole.
    struct Case { AnsiString text, prefix, suffix, tested; } cases[] = {
        {"$12", "$", "", "12"},
        {"12$", "$", "", "12$"},
        {"5 kg", "", " kg", "5"},
        {"5 kg 3 kg", "", " kg", "5 kg 3 kg"},  // the first occurrence is not at the end
        {"kg", "", " kg", "kg"},
        {"$5 kg", "$", " kg", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRowFilter::StripAffixes(c.text, c.prefix, c.suffix), c.tested) << c.text;

    // The same stripping seen through the grid: "$12" is compared as "12" and matches, while "12$"
    // keeps its sign and does not.
    ExchangeGrid g(2, 3);
    g.SetColumn(1, {"$12", "12$"});
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "12";
    condition->Prefix = "$";
    EXPECT_TRUE(g.Grid->MatchFilter(1));
    EXPECT_FALSE(g.Grid->MatchFilter(2)) << "12$ is tested unchanged";
}

TEST(GridFilter, NormalDataTestsTheStoredTextAndVirtualTheShownOne)
{
    ExchangeGrid g(2, 3);
    g.SetColumn(1, {"stored", "stored"});
    // The handler replaces the shown text of every cell and leaves the stored one alone, so the
    // two sources give opposite answers to the same condition.
    g.Grid->OnGetDisplText = [](TObject*, int, int, AnsiString& value) { value = "shown"; };
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "stored";
    EXPECT_FALSE(g.Grid->MatchFilter(1));
    condition->Data = fcNormal;
    EXPECT_TRUE(g.Grid->MatchFilter(1));
    condition->CaseSensitive = false;
    condition->Condition = "STORED";
    EXPECT_TRUE(g.Grid->MatchFilter(1));
    condition->CaseSensitive = true;
    EXPECT_FALSE(g.Grid->MatchFilter(1));
}

TEST(RowFilter, FailingRowsAreListedInOrderWithTheirProgress)
{
    TFilter conditions(nullptr);
    const TRowFilter filter(conditions);
    std::vector<int> progress;
    auto record = [&](int percent) { progress.push_back(percent); };
    // Both ends of the range count, so rows 2 to 5 are tested. The callback returns true for a row
    // that passes, which leaves the odd ones as failing. Progress comes once per row, 25 for the
    // first of four, and a closing 100 follows the last row's own 100.
    const std::vector<int> failing = filter.FailingRows(2, 5, [](int row) { return row % 2 == 0; }, record);
    EXPECT_EQ(failing, (std::vector<int>{3, 5}));
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 100}));

    progress.clear();
    // The other two halves round the same way: 5/8 = 62.5 gives 62 and 7/8 = 87.5 gives 88.
    filter.FailingRows(1, 8, [](int) { return true; }, [&](int percent) { progress.push_back(percent); });
    // 1/8 = 12.5 and 3/8 = 37.5 round to the even neighbour.
    EXPECT_EQ(progress, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100, 100}));

    progress.clear();
    // A last row below the first makes the range empty, and then even the closing 100 is left out.
    EXPECT_TRUE(filter.FailingRows(3, 2, [](int) { return false; }, [&](int p) { progress.push_back(p); }).empty());
    EXPECT_TRUE(progress.empty()) << "no rows, no progress";
}

TEST(GridFilter, SwitchedOnItHidesTheFailingRowsAndSwitchedOffEveryHiddenRowComesBack)
{
    ExchangeGrid g(3, 7);
    // Row 0 is fixed, rows 1 to 5 hold the data and row 6 is the footer, which stays visible
    // although its text does not match "A*".
    g.Grid->SetFixedFooters(1);
    g.SetColumn(1, {"Alpha", "Beta", "Alder", "gamma", "Ash", "footer"});
    // Row 2 is Beta, which the filter hides; its neighbour's text and colour are checked later to
    // show that a hidden row returns with its contents.
    g.Grid->SetCellEx(2, 2, "has a record");
    g.Grid->SetColors(2, 2, clRed);
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "A*";
    // A row hidden before filtering is not tested and comes back with the others.
    g.Grid->HideRow(5);
    std::vector<int> progress;
    g.Grid->OnFilterProgress = [&](TObject*, short percent) { progress.push_back(percent); };

    g.Grid->SetFilterActive(true);
    EXPECT_TRUE(g.Grid->GetFilterActive());
    // Ash matches "A*" but is missing, because it was hidden by hand beforehand.
    EXPECT_EQ(g.Column(1), (Texts{"Alpha", "Alder", "footer"}));
    // Four steps of 25 show that only rows 1 to 4 were tested, neither the hidden row nor the
    // footer.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 100}));
    // Conditions changed while filtering is on wait for the next switch.
    condition->Condition = "*a";
    EXPECT_EQ(g.Column(1), (Texts{"Alpha", "Alder", "footer"}));

    g.Grid->SetFilterActive(false);
    EXPECT_EQ(g.Column(1), (Texts{"Alpha", "Beta", "Alder", "gamma", "Ash", "footer"}));
    EXPECT_EQ(g.Grid->GetColors(2, 2), clRed);
    EXPECT_EQ(g.Grid->GetCellEx(2, 2), "has a record");
    // The changed condition "*a" applies from here. Ash is visible again, so this time it is
    // tested, and it fails along with Alder.
    g.Grid->SetFilterActive(true);
    EXPECT_EQ(g.Column(1), (Texts{"Alpha", "Beta", "gamma", "footer"}));
}

TEST(GridFilter, AFilterThatHidesEveryRowGivesTheFixedRowsBack)
{
    ExchangeGrid g(3, 4);
    g.SetColumn(1, {"x", "y", "z"});
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "none";
    g.Grid->SetFilterActive(true);
    // The fixed row is all the grid keeps, and the platform grid then counts no fixed row.
    EXPECT_EQ(g.Grid->NumHiddenRows(), 3);
    EXPECT_EQ(g.Grid->GetRowCount(), 1);
    g.Grid->SetFilterActive(false);
    // Column reads from row 1 whatever the fixed count is, so a lost fixed row would not show in
    // the texts and needs its own check.
    EXPECT_EQ(g.Grid->GetFixedRows(), 1);
    EXPECT_EQ(g.Column(1), (Texts{"x", "y", "z"}));
}

TEST(GridFilter, AProgressEventThatRaisesLeavesFilteringOnAndTheUpdateClosed)
{
    ExchangeGrid g(3, 5);
    g.SetColumn(1, {"Alpha", "Beta", "Alder", "gamma"});
    TFilterData* condition = g.Grid->GetFilter()->Add();
    condition->Column = 1;
    condition->Condition = "A*";
    g.Grid->OnFilterProgress = [](TObject*, short percent) {
        // With four rows to test, 50 is reported after the second, so the exception comes while
        // rows are still being tested.
        if (percent == 50)
            throw Exception("stopped");
    };
    EXPECT_THROW(g.Grid->SetFilterActive(true), Exception);
    EXPECT_TRUE(g.Grid->GetFilterActive());
    // A count above zero would mean that the exception had skipped the end of an update.
    EXPECT_EQ(g.Grid->GetUpdateCount(), 0);
    // Nothing was hidden, and switching off gives every row back as it was.
    g.Grid->OnFilterProgress = nullptr;
    g.Grid->SetFilterActive(false);
    EXPECT_EQ(g.Column(1), (Texts{"Alpha", "Beta", "Alder", "gamma"}));
}
