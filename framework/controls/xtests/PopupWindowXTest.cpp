// Windows of their own that a control puts over others (drop arrows, pick lists), with the real pointer.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A marker that floats over a window and only shows something: it asks for a disabled popup.
class TMarkerPopup : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Presses = 0;

protected:
    void CreateParams(TCreateParams& params) override
    {
        TCustomControl::CreateParams(params);
        // Plain assignment drops every style bit the base class set, while the extended style
        // below keeps the inherited bits and gains topmost.
        params.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
        params.ExStyle |= WS_EX_TOPMOST;
    }
    void MouseDown(TMouseButton, TShiftState, int, int) override { ++Presses; }
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(clYellow);
        GetCanvas()->FillRect(GetClientRect());
    }
};

}  // namespace

TEST(PopupWindowOnScreen, ADisabledPopupShowsButTakesNoClickAndNoActivation)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 200, 24);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    TRealInput input;
    // Gives the edit the keyboard first, so the last two checks have an activation and a focus
    // that the popup could take away.
    input.Click(ScreenPointOf(edit, {10, 10}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));

    TMarkerPopup marker(nullptr);
    // A popup is placed in screen coordinates, so the form's point (100, 80), below the edit's
    // bottom at 44, is converted first.
    const TPoint at = ScreenPointOf(form.get(), {100, 80});
    marker.SetBounds(at.X, at.Y, 40, 30);
    marker.SetVisible(true);
    marker.HandleNeeded();
    // Polls the single pixel at the middle of the 40 by 30 popup, (20, 15) from its corner and so
    // clear of the border, until the yellow fill is there.
    ASSERT_TRUE(WaitUntil([&] {
        const auto shot = GrabScreenArea(TRect(at.X + 20, at.Y + 15, at.X + 21, at.Y + 16));
        return PixelOf(shot.get(), 0, 0) == clYellow;
    })) << "the popup never showed";
    input.Click({at.X + 20, at.Y + 15});
    // The click must be handled before the count is read, or zero presses would prove nothing.
    ASSERT_TRUE(input.WaitUntilHandled());
    EXPECT_EQ(marker.Presses, 0);
    EXPECT_EQ(Screen->GetActiveForm(), form.get());
    EXPECT_TRUE(edit->Focused());
}
