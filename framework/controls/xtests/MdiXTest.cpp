// MDI children as windows inside their frame's client area, worked with the real pointer: moved by the
// caption, sized by the border, maximised, minimised and restored by the caption buttons, the system menu
// opened from the caption's icon, closed by the close button.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Frame = 3;     // the child's border
constexpr int Caption = 18;  // the child's caption bar

class MdiOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Main = std::make_unique<TForm>(nullptr);
        Application->SetMainForm(Main.get());
        Main->SetBounds(20, 20, 600, 420);
        Main->SetFormStyle(fsMDIForm);
        Main->Show();
        Child = new TForm(Main.get());
        Child->SetCaption("Komora 1 / Комора 1");
        Child->SetBounds(20, 20, 240, 160);
        Child->SetFormStyle(fsMDIChild);
        Child->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
        Child->OnDestroy = [this](TObject*) { ChildFreed = true; };
        ASSERT_TRUE(WaitUntilExposed(Main.get()));
        Input = std::make_unique<TRealInput>();
    }
    void TearDown() override
    {
        Application->SetMainForm(nullptr);
        Main.reset();
    }

    // A point of the child's window (its frame included) on the screen.
    TPoint At(int x, int y) const
    {
        const TRect insets = Child->GetNonClientInsets();
        return ScreenPointOf(Child, {x - insets.Left, y - insets.Top});
    }
    TPoint CaptionPoint() const { return At(Child->GetWidth() / 2, Frame + Caption / 2); }
    // The middle of a caption button, counted from the right: 0 close, 1 maximise, 2 minimise.
    TPoint ButtonPoint(int fromRight) const
    {
        const int closeLeft = Child->GetWidth() - Frame - 2 - 16;
        const int left = fromRight == 0 ? closeLeft : fromRight == 1 ? closeLeft - 18 : closeLeft - 34;
        return At(left + 8, Frame + 2 + 7);
    }
    bool Settled(const TRect& bounds) const { return WaitUntil([&] { return Child->GetBoundsRect() == bounds; }); }

    std::unique_ptr<TForm> Main;
    TForm* Child = nullptr;
    bool ChildFreed = false;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(MdiOnScreen, ChildMovesAndSizesWithTheMouse)
{
    Child->SetBounds(20, 20, 240, 160);
    // Dragged by the caption.
    Input->Drag(CaptionPoint(), {CaptionPoint().X + 60, CaptionPoint().Y + 40});
    EXPECT_TRUE(Settled(Rect(80, 60, 320, 220))) << "moved to " << Child->GetLeft() << ", " << Child->GetTop();

    // Sized by the bottom-right corner, then by the left border.
    const TPoint corner = At(Child->GetWidth() - 1, Child->GetHeight() - 1);
    Input->Drag(corner, {corner.X + 50, corner.Y + 30});
    EXPECT_TRUE(Settled(Rect(80, 60, 370, 250))) << "sized to " << Child->GetWidth() << " x " << Child->GetHeight();
    Input->Drag(At(1, 80), {At(1, 80).X - 30, At(1, 80).Y});
    EXPECT_TRUE(Settled(Rect(50, 60, 370, 250)));
    // Never smaller than its caption needs.
    const TPoint right = At(Child->GetWidth() - 1, 80);
    Input->Drag(right, {right.X - 300, right.Y});
    EXPECT_TRUE(Settled(Rect(50, 60, 50 + 112, 250))) << Child->GetWidth();
}

TEST_F(MdiOnScreen, CaptionButtonsMaximiseMinimiseRestoreAndClose)
{
    const TRect normal = Child->GetBoundsRect();
    const TRect area = Main->GetMDIClientRect();
    Input->Click(ButtonPoint(1));
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsMaximized; }));
    EXPECT_EQ(Child->GetBoundsRect(), Rect(0, 0, area.Width(), area.Height()));
    // A maximised child does not move with its caption; its maximise button restores it.
    Input->Drag(CaptionPoint(), {CaptionPoint().X + 40, CaptionPoint().Y + 40});
    EXPECT_TRUE(Settled(Rect(0, 0, area.Width(), area.Height())));
    Input->Click(ButtonPoint(1));
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsNormal; }));
    EXPECT_EQ(Child->GetBoundsRect(), normal);

    Input->Click(ButtonPoint(2));
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsMinimized; }));
    EXPECT_EQ(Child->GetHeight(), Caption + 2 * Frame);
    Input->Click(ButtonPoint(2));   // the minimised child's restore button
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsNormal; }));
    EXPECT_EQ(Child->GetBoundsRect(), normal);

    // A double click on the caption maximises, another restores.
    Input->Click(CaptionPoint());
    Input->Click(CaptionPoint());
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsMaximized; }));
    Input->Click(CaptionPoint());
    Input->Click(CaptionPoint());
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsNormal; }));
    EXPECT_EQ(Child->GetBoundsRect(), normal);

    // The caption's icon opens the system menu; Escape closes it.
    const std::size_t windows = Input->Windows().size();
    Input->Click(At(Frame + 8, Frame + 8));
    ASSERT_TRUE(WaitUntil([&] { return Input->Windows().size() > windows; })) << "no system menu";
    Input->Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return Input->Windows().size() == windows; }));

    // A press on the close button that is released elsewhere closes nothing; a click closes the child
    // through OnClose.
    Input->Drag(ButtonPoint(0), {ButtonPoint(0).X - 60, ButtonPoint(0).Y + 40});
    Input->Click(ButtonPoint(1));   // handled after the drag: the child is still there to maximise
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsMaximized || ChildFreed; }));
    ASSERT_FALSE(ChildFreed);
    Input->Click(ButtonPoint(0));
    ASSERT_TRUE(WaitUntil([&] { return ChildFreed; })) << "the close button did not close the child";
    EXPECT_EQ(Main->GetMDIChildCount(), 0);
}

TEST_F(MdiOnScreen, AGreyedCloseLeavesTheChildOpenWhicheverWayItIsAskedFor)
{
    Child->EnableSystemMenuItem(SC_CLOSE, false);
    ASSERT_FALSE(Child->SystemMenuItemEnabled(SC_CLOSE));
    Input->Click(ButtonPoint(0));
    Input->Click(ButtonPoint(1));   // handled after the close click: the child is still there to maximise
    ASSERT_TRUE(WaitUntil([&] { return Child->GetWindowState() == wsMaximized || ChildFreed; }));
    ASSERT_FALSE(ChildFreed);
    EXPECT_EQ(Main->GetMDIChildCount(), 1);

    Child->EnableSystemMenuItem(SC_CLOSE, true);
    Input->Click(ButtonPoint(0));
    ASSERT_TRUE(WaitUntil([&] { return ChildFreed; })) << "an enabled close button did not close the child";
}

TEST_F(MdiOnScreen, PressAnywhereInABackChildBringsItForward)
{
    Child->SetBounds(10, 10, 240, 160);
    auto* inside = new TPanel(Child);
    inside->SetParent(Child);
    inside->SetAlign(alClient);
    auto* second = new TForm(Main.get());
    second->SetFormStyle(fsMDIChild);
    second->SetBounds(150, 60, 240, 160);
    ASSERT_EQ(Main->GetActiveMDIChild(), second);
    // On the first child's panel, where the second does not cover it.
    Input->Click(ScreenPointOf(inside, {20, 60}));
    ASSERT_TRUE(WaitUntil([&] { return Main->GetActiveMDIChild() == Child; })) << "the click did not activate";
    // Now in front: a click where the two overlap lands on the first child.
    int clicks = 0;
    inside->OnClick = [&](TObject*) { ++clicks; };
    Input->Click(ScreenPointOf(inside, {200, 100}));
    EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }));
    EXPECT_EQ(Main->GetActiveMDIChild(), Child);
}

TEST_F(MdiOnScreen, ClientAreaScrollsToAChildPastItsEdge)
{
    const TRect area = Main->GetMDIClientRect();
    const TPoint bottomRight = ScreenPointOf(Main.get(), {area.Right - 1, area.Bottom - 1});
    Child->SetBounds(20, 20, 240, 160);
    // Dragged so that it runs past the right edge: the horizontal bar appears; its right arrow (at the
    // area's bottom right, left of where the vertical bar would be) scrolls the children left.
    Input->Drag(CaptionPoint(), {CaptionPoint().X + area.Width() - 200, CaptionPoint().Y});
    const int left = area.Width() - 200 + 20;
    ASSERT_TRUE(WaitUntil([&] { return Child->GetLeft() == left; })) << Child->GetLeft();
    const TPoint rightArrow{bottomRight.X - 6, bottomRight.Y - 6};
    Input->Click(rightArrow);
    ASSERT_TRUE(WaitUntil([&] { return Child->GetLeft() < left; })) << "the client area did not scroll";
    // Scrolled as far as it goes (clicks past the end do nothing), the child's right edge meets the area's.
    for (int i = 0; i < 20; ++i)
        Input->Click(rightArrow);
    EXPECT_TRUE(WaitUntil([&] { return Child->GetLeft() + Child->GetWidth() == area.Width(); }))
        << Child->GetLeft() + Child->GetWidth();
    // Moved back inside, the bar goes and the view returns to the start: nothing is left scrolled away.
    // The dragged child stays under the pointer while the view scrolls back.
    const TPoint caption = CaptionPoint();
    Input->Drag(caption, {caption.X - 200, caption.Y});
    EXPECT_TRUE(WaitUntil([&] { return Child->GetLeft() == area.Width() - Child->GetWidth() - 200; }))
        << Child->GetLeft();
    Child->SetBounds(10, 10, 240, 160);
    EXPECT_EQ(Child->GetBoundsRect(), Rect(10, 10, 250, 170));
}
