// Bringing a window to the front or sending it to the back, as the screen shows it and as the pointer
// finds it.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ZOrderOnScreen, TheFrontWindowShowsAndTakesTheClickWhereWindowsOverlap)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 240);
    TPanel* panels[2] = {};
    int clicks[2] = {};
    for (int i = 0; i < 2; ++i) {
        panels[i] = new TPanel(form.get());
        panels[i]->SetParent(form.get());
        panels[i]->SetBevelOuter(bvNone);
        panels[i]->SetColor(i == 0 ? clRed : clBlue);
        panels[i]->SetBounds(20 + 40 * i, 20 + 40 * i, 100, 100);
        panels[i]->OnClick = [&clicks, i](TObject*) { ++clicks[i]; };
    }
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    TRealInput input;
    const TPoint overlap = ScreenPointOf(form.get(), {100, 100});
    struct {
        const char* what;
        int moved;
        bool toFront;
        int shown;   // the panel that shows and takes the click at the overlap
    } steps[] = {
        {"as made", -1, false, 1},
        {"first to the front", 0, true, 0},
        {"first to the back", 0, false, 1},
        {"second to the back", 1, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.moved >= 0)
            s.toFront ? panels[s.moved]->BringToFront() : panels[s.moved]->SendToBack();
        const TColor want = s.shown == 0 ? clRed : clBlue;
        EXPECT_TRUE(WaitUntil([&] {
            const auto shot = GrabScreenArea(TRect(overlap.X, overlap.Y, overlap.X + 1, overlap.Y + 1));
            return PixelOf(shot.get(), 0, 0) == want;
        }));
        const int before = clicks[s.shown];
        input.Click(overlap);
        ASSERT_TRUE(input.WaitUntilHandled());
        // A quick click on the other panel than the last one is a click there, not a double click.
        EXPECT_EQ(clicks[s.shown], before + 1);
    }
}
