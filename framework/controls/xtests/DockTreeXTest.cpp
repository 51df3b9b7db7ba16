// A site with a dock manager under the real pointer: a panel dragged onto the right edge of the client
// the site holds docks beside it (the frame shows the half it will take), and dragged out by its grabber
// it floats while the other client takes the whole site again.
#include "framework/controls/DockForms.h"
#include "framework/controls/DockTree.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/xtests/DockFrameSupport.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ManagedDockOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(20, 20, 600, 320);
        Panel = AddDockablePanel(Form.get());
        Site = new TPanel(Form.get());
        Site->SetParent(Form.get());
        Site->SetBevelOuter(bvNone);
        Site->SetCaption("");
        Site->SetBounds(300, 20, 260, 200);
        Site->SetDockSite(true);
        Site->SetUseDockManager(true);
        Held = new TPanel(Form.get());
        Held->SetCaption("Kiln 1");
        Held->ManualDock(Site);
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    void TearDown() override
    {
        Form.reset();
        ProcessPendingMessages();
    }
    bool DockFrameAt(const TRect& rect, int w) { return DockFrameShownAt(*Input, rect, w); }

    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TPanel* Site = nullptr;
    TPanel* Held = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(ManagedDockOnScreen, APanelDocksBesideTheHeldClientAndFloatsWhenTakenByItsGrabber)
{
    ASSERT_EQ(Held->GetBoundsRect(), Rect(0, 12, 260, 200));
    Input->MoveTo(ScreenPointOf(Panel, {30, 20}));
    Input->Press();
    Input->MoveTo(ScreenPointOf(Panel, {50, 40}));
    Input->MoveTo(ScreenPointOf(Site, {245, 100}));
    // Near the held client's right edge the frame shows its right half.
    const TPoint half = ScreenPointOf(Site, {130, 0});
    EXPECT_TRUE(WaitUntil([&] { return DockFrameAt(Bounds(half.X, half.Y, 130, 200), 1); }, 20000)) << "no frame on the right half";
    Input->MoveTo(ScreenPointOf(Site, {250, 100}));
    Input->Release();
    ASSERT_TRUE(WaitUntil([&] { return Panel->GetHostDockSite() == Site; }, 20000)) << "not docked";
    EXPECT_EQ(Held->GetBoundsRect(), Rect(0, 12, 128, 200));
    EXPECT_EQ(Panel->GetBoundsRect(), Rect(132, 12, 260, 200));
    EXPECT_EQ(Site->GetDockClientCount(), 2);

    const TRect grabber = dynamic_cast<TDockTree*>(Site->GetDockManager())->GetGrabberRect(Panel);
    const TPoint empty{760, 600};
    Input->Drag(ScreenPointOf(Site, {grabber.Left + 20, grabber.Top + 6}), empty);
    ASSERT_TRUE(WaitUntil([&] { return dynamic_cast<TCustomDockForm*>(Panel->GetHostDockSite()) != nullptr; }, 20000))
        << "not floating";
    EXPECT_TRUE(Panel->Floating());
    EXPECT_EQ(Site->GetDockClientCount(), 1);
    EXPECT_EQ(Held->GetBoundsRect(), Rect(0, 12, 260, 200));
    auto hostShown = [&] {
        for (const TScreenWindow& window : Input->Windows())
            if (window.Title == "Kiln 3" && PtInRect(window.Bounds, empty))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(hostShown, 20000)) << "no host window at the drop point";
}
