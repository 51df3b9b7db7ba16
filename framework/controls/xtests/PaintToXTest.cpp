// A copy of a control painted with PaintTo shows what the screen shows of it.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PaintToOnScreen, ABorderedControlsCopyShowsTheFrameTheScreenShows)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 320, 200);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 120, 24);
    edit->SetText("Komora 2");
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(160, 20, 120, 60);
    memo->SetText("Para\r\nVlaga");
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    for (TWinControl* control : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo)}) {
        SCOPED_TRACE(control->ClassName().c_str());
        TBitmap copy;
        copy.SetPixelFormat(pf32bit);
        copy.SetSize(control->GetWidth(), control->GetHeight());
        control->PaintTo(copy.GetCanvas(), 0, 0);
        TRect window;
        GetWindowRect(control->GetHandle(), &window);
        const auto screen = GrabScreenArea(window);
        // The frame and the two pixels inside it, along the left and top edges, away from the corners
        // (further in, the focused edit's caret blinks).
        int differing = 0;
        TPoint first{-1, -1};
        const auto compare = [&](int x, int y) {
            if ((PixelOf(&copy, x, y) & 0xFFFFFF) != (PixelOf(screen.get(), x, y) & 0xFFFFFF) && differing++ == 0)
                first = {x, y};
        };
        for (int d = 0; d < 4; ++d) {
            for (int y = 5; y < control->GetHeight() - 5; ++y)
                compare(d, y);
            for (int x = 5; x < control->GetWidth() - 5; ++x)
                compare(x, d);
        }
        EXPECT_EQ(differing, 0) << "first at " << first.X << "," << first.Y;
    }
}
