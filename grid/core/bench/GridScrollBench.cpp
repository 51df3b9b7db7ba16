// A string grid of 1,000,000 rows with proportional scroll bars: how long a wheel notch, a page down and a
// thumb position take, each with the bar brought up to date after the scroll. Prints figures; asserts
// nothing. Needs a display or QT_QPA_PLATFORM=offscreen.
#include "framework/controls/Forms.h"
#include "grid/core/Rudiviz.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rows = 1000000;
constexpr int Repeats = 50;

void Timed(const char* what, const std::function<void(int)>& step)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < Repeats; ++i)
        step(i);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / Repeats;
    std::printf("%-52s %9.2f ms\n", what, ms);
}

}  // namespace

int main()
{
    Application->Initialize();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* grid = new TVedIvuzedOvuv(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 780, 580);
    grid->SetColCount(8);
    grid->SetRowCount(Rows);
    grid->SetScrollProportional(true);
    grid->UpdateVScroller();
    std::printf("rows %d, bar range %d, page %d\n", Rows, grid->GetBarScale(1).Range, grid->GetBarScale(1).Page);
    Timed("wheel notch (three rows) with the bar updated", [&](int) {
        grid->Perform(WM_MOUSEWHEEL, MakeWParam(0, static_cast<Word>(-120)), 0);
    });
    Timed("page down with the bar updated", [&](int) { grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); });
    Timed("thumb position with the bar updated", [&](int i) {
        grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, (i * 37) % 128), 0);
    });
    return 0;
}
