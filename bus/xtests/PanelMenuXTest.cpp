// A device panel in a real window: the frame's menu opens on a right click anywhere on the panel.
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

// Right-clicks child controls of two panels side by side in a shown form and expects the owning
// frame's PopupMenu to open at the click. Windowless and windowed children are both tried, since
// window input reaches them by different routes. Each case needs the menu closed at its start and
// leaves it closed.
TEST(PanelOnScreen, RightClickOnAChildWithoutAMenuOpensTheFramesMenu)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(30, 30, 560, 420);
    auto* kv14 = new TKV14(form.get(), 0, 5, 4);
    kv14->SetParent(form.get());
    kv14->SetLeft(0);
    kv14->SetTop(0);
    auto* kv11 = new TKV11(form.get(), 0, 6, 1);
    kv11->SetParent(form.get());
    // Placed beside the first panel with a gap, so that neither covers the other's click point.
    kv11->SetLeft(kv14->GetWidth() + 4);
    kv11->SetTop(0);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    TRealInput input;

    struct TCase {
        const char* what;
        TBelvoDevice* frame;
        TControl* target;
        TPoint point;
    } cases[] = {
        {"KV14 picture (windowless)", kv14, kv14->Image1, {60, 40}},
        {"KV14 panel's bevel (windowed)", kv14, kv14->Panel1, {2, 2}},
        {"KV11 picture (windowless)", kv11, kv11->Image1, {60, 40}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.target, nullptr);
        ASSERT_TRUE(c.target->GetVisible());
        TPopupMenu* menu = c.frame->PopupMenu;
        EXPECT_FALSE(menu->IsOpen());
        // The case's point is relative to its control, while the click and GetPopupPoint use
        // screen coordinates.
        const TPoint at = ScreenPointOf(c.target, c.point);
        input.Click(at, mbRight);
        ASSERT_TRUE(WaitUntil([&] { return menu->IsOpen(); })) << "the frame's menu did not open";
        EXPECT_EQ(menu->GetPopupPoint(), at);
        // A menu left open could take the next case's click, so closing is awaited.
        input.Key(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !menu->IsOpen(); }));
    }
}
