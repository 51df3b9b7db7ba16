// Docking with the real pointer: a dkDock panel dragged onto a page control docks on a new sheet, dragged
// out by its tab onto the empty screen it floats in a host window of its own, and Escape during a drag
// leaves it where it was. The dock rectangle shows on the screen as a frame while the drag goes on.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/DockForms.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/xtests/DockFrameSupport.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DockOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(20, 20, 600, 320);
        Panel = AddDockablePanel(Form.get());
        Pages = new TPageControl(Form.get());
        Pages->SetParent(Form.get());
        Pages->SetBounds(300, 20, 260, 200);
        Pages->SetDockSite(true);
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(Pages);
        sheet->SetCaption("Overview");
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    void TearDown() override
    {
        Form.reset();
        // A floating host frees itself once its client goes.
        ProcessPendingMessages();
    }
    bool FrameShownAt(const TRect& rect, int w) { return DockFrameShownAt(*Input, rect, w); }

    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TPageControl* Pages = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(DockOnScreen, APanelDocksOnANewSheetAndFloatsWhenDraggedOutByItsTab)
{
    Input->Drag(ScreenPointOf(Panel, {30, 20}), ScreenPointOf(Pages, {120, 100}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->GetHostDockSite() == Pages; }, 20000)) << "not docked";
    ASSERT_EQ(Pages->GetPageCount(), 2);
    EXPECT_EQ(Panel->GetParent(), Pages->GetPages(1));
    EXPECT_EQ(Pages->GetActivePage(), Pages->GetPages(1));

    const TRect tab = Pages->TabRect(1);
    const TPoint empty{760, 600};
    Input->Drag(ScreenPointOf(Pages, {tab.Left + 4, tab.Top + 4}), empty);
    ASSERT_TRUE(WaitUntil([&] { return dynamic_cast<TCustomDockForm*>(Panel->GetHostDockSite()) != nullptr; }, 20000))
        << "not floating";
    auto* host = dynamic_cast<TCustomDockForm*>(Panel->GetHostDockSite());
    EXPECT_EQ(Pages->GetPageCount(), 1);
    // The host stands on the screen with the panel's caption, its client area under the pointer.
    auto hostShown = [&] {
        for (const TScreenWindow& window : Input->Windows())
            if (window.Title == "Kiln 3" && PtInRect(window.Bounds, empty))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(hostShown, 20000)) << "no host window at the drop point";
    EXPECT_TRUE(PtInRect(Bounds(host->ClientToScreen({0, 0}).X, host->ClientToScreen({0, 0}).Y, 120, 80), empty));

    // Dragged back onto the page control, it docks again and the host goes.
    bool hostFreed = false;
    host->OnDestroy = [&](TObject*) { hostFreed = true; };
    Input->Drag(ScreenPointOf(Panel, {10, 10}), ScreenPointOf(Pages, {120, 100}));
    ASSERT_TRUE(WaitUntil([&] { return Panel->GetHostDockSite() == Pages; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return hostFreed; }, 20000));
}

TEST_F(DockOnScreen, EscapeDuringADragLeavesThePanelWhereItWasAndTakesTheFrameAway)
{
    const TPoint over = ScreenPointOf(Pages, {120, 100});
    Input->MoveTo(ScreenPointOf(Panel, {30, 20}));
    Input->Press();
    Input->MoveTo(ScreenPointOf(Panel, {50, 40}));
    // Away from every site the frame is thick, the panel's size where the pointer holds it.
    const TPoint moved = ScreenPointOf(Panel, {20, 20});
    EXPECT_TRUE(WaitUntil([&] { return FrameShownAt(Bounds(moved.X, moved.Y, 120, 80), 4); }, 20000)) << "no floating frame";
    Input->MoveTo(over);
    // Over the page control the frame is thin and shows the whole control.
    const TPoint origin = ScreenPointOf(Pages, {0, 0});
    EXPECT_TRUE(WaitUntil([&] { return FrameShownAt(Bounds(origin.X, origin.Y, 260, 200), 1); }, 20000)) << "no dock frame";
    Input->Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->Dragging(); }, 20000)) << "Escape did not end the drag";
    // The release is an ordinary one now: the window that had the press gets it.
    bool released = false;
    Panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { released = true; };
    Input->Release();
    EXPECT_TRUE(WaitUntil([&] { return released; }, 20000));
    EXPECT_EQ(Panel->GetParent(), Form.get());
    EXPECT_EQ(Panel->GetBoundsRect(), Bounds(20, 20, 120, 80));
    EXPECT_EQ(Pages->GetPageCount(), 1);
    EXPECT_FALSE(FrameShownAt(Bounds(origin.X, origin.Y, 260, 200), 1));
}
