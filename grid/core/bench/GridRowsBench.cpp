// A string grid of 1,000,000 rows: how long hiding and showing half of them takes (one range, and every
// other row in one pass), inserting and removing 1,000 rows in the middle, and grouping by a column of
// 50 values (sorted first). Prints figures; asserts nothing. Needs a display or QT_QPA_PLATFORM=offscreen.
#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxobj.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
// The grid is made one row longer than this, because row 0 is the header and the filled rows run
// from 1 to Rows.
constexpr int Rows = 1000000;

// Runs the work once and prints its wall time, without a warm-up or an average. Each step below
// starts from the grid the step before it left, so their order is part of what is measured.
void Timed(const char* what, const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    std::printf("%-52s %9.1f ms\n", what, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}

}  // namespace

int main()
{
    Application->Initialize();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    form->Show();

    Timed("fill 1,000,000 rows x 4 columns", [&] {
        grid->SetRowCount(Rows + 1);
        for (int row = 1; row <= Rows; ++row) {
            grid->SetCellEx(1, row, IntToStr(row));
            // 7 and 50 share no factor, so any 50 rows in a row give 50 different keys: row 1
            // gives k7, row 8 gives 56 % 50, k6. Neighbouring rows therefore differ, and grouping
            // by this column has real sorting to do. The largest product, 7,000,000, fits an int.
            grid->SetCellEx(2, row, "k" + IntToStr(row * 7 % 50));
            grid->SetCellEx(3, row, IntToStr(row % 1000));
        }
    });
    std::printf("rows: %d\n", grid->GetRowCount());
    Timed("hide half (one range, HideRows)", [&] { grid->HideRows(1, Rows / 2); });
    std::printf("shown: %d, hidden: %d\n", grid->GetRowCount(), grid->NumHiddenRows());
    Timed("show them again (UnHideRows)", [&] { grid->UnHideRows(1, Rows / 2); });
    TIntList everyOther(0, 0);
    // The odd rows 1 to 999,999, which makes 500,000 entries in ascending order and no two of them
    // adjacent.
    for (int row = 1; row <= Rows; row += 2)
        everyOther.Add(row);
    Timed("hide every other row (HideRowList)", [&] { grid->HideRowList(&everyOther); });
    std::printf("shown: %d, hidden: %d\n", grid->GetRowCount(), grid->NumHiddenRows());
    Timed("show them again (UnHideRowList)", [&] { grid->UnHideRowList(); });
    Timed("insert 1,000 rows in the middle (InsertRows)", [&] { grid->InsertRows(Rows / 2, 1000); });
    // The same start and count as the insertion, so the grouping is timed on the filled rows
    // again.
    Timed("remove 1,000 rows in the middle (RemoveRows)", [&] { grid->RemoveRows(Rows / 2, 1000); });
    std::printf("rows: %d\n", grid->GetRowCount());
    Timed("group by a column of 50 values (sorted first)", [&] { grid->Group(2); });
    std::printf("rows: %d, nodes: %d\n", grid->GetRowCount(), grid->GetNodeCount());
    Timed("contract every group (ContractAll)", [&] { grid->ContractAll(); });
    std::printf("shown: %d, hidden: %d\n", grid->GetRowCount(), grid->NumHiddenRows());
    Timed("ungroup (UnGroup)", [&] { grid->UnGroup(); });
    std::printf("rows: %d\n", grid->GetRowCount());
    return 0;
}
