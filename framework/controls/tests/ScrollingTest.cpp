// The scroll bars that forms and scroll boxes draw beside their client area: arrows, track and thumb under
// the mouse, repeating while held, and their picture.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A scroll box that lists the vertical scroll codes it receives.
class TRecordingBox : public TScrollBox {
public:
    using TScrollBox::TScrollBox;
    std::vector<int> Codes;

protected:
    void WMVScroll(TWMScroll& message) override
    {
        Codes.push_back(message.ScrollCode());
        TScrollBox::WMVScroll(message);
    }
};

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A form scrolling both ways, with a scroll box scrolling both ways inside it.
struct Scrolling : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TRecordingBox* Box = nullptr;

    Scrolling()
    {
        Form->SetBounds(0, 0, 320, 240);
        Box = new TRecordingBox(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(10, 10, 200, 150);
        AddPanel(Box, 0, 0, 400, 600);
        AddPanel(Form.get(), 250, 180, 500, 300);
        Form->Show();
    }

    TPanel* AddPanel(TWinControl* parent, int left, int top, int width, int height)
    {
        auto* panel = new TPanel(Form.get());
        panel->SetParent(parent);
        panel->SetBounds(left, top, width, height);
        return panel;
    }

    static TControlScrollBar* Bar(TScrollingWinControl* control, TScrollBarKind kind)
    {
        return kind == sbHorizontal ? control->GetHorzScrollBar() : control->GetVertScrollBar();
    }
    static void Click(TScrollingWinControl* control, TScrollBarKind kind, TScrollBarPart part)
    {
        const TPoint at = Centre(control->ScrollPartRect(kind, part));
        SendClick(control, at.X, at.Y);
    }
};

}  // namespace

TEST_F(Scrolling, ArrowsStepByTheIncrementAndTheTrackPagesByTheClientExtent)
{
    struct Case { const char* what; TScrollingWinControl* control; TScrollBarKind kind; int increment; } cases[] = {
        {"box, vertical", Box, sbVertical, 11},
        {"box, horizontal", Box, sbHorizontal, 8},
        {"form, vertical", Form.get(), sbVertical, 25},
        {"form, horizontal", Form.get(), sbHorizontal, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TControlScrollBar* bar = Bar(c.control, c.kind);
        ASSERT_TRUE(bar->IsScrollBarVisible());
        bar->SetIncrement(c.increment);
        const int page = bar->ControlSize();
        const int limit = bar->GetRange() - page;
        ASSERT_GT(limit, page);

        Click(c.control, c.kind, spLineDown);
        Click(c.control, c.kind, spLineDown);
        EXPECT_EQ(bar->GetPosition(), 2 * c.increment);
        Click(c.control, c.kind, spLineUp);
        EXPECT_EQ(bar->GetPosition(), c.increment);
        Click(c.control, c.kind, spLineUp);
        Click(c.control, c.kind, spLineUp);
        EXPECT_EQ(bar->GetPosition(), 0) << "no step past the start";

        Click(c.control, c.kind, spPageDown);
        EXPECT_EQ(bar->GetPosition(), page);
        Click(c.control, c.kind, spPageUp);
        EXPECT_EQ(bar->GetPosition(), 0);

        bar->SetPosition(limit - 1);
        Click(c.control, c.kind, spLineDown);
        EXPECT_EQ(bar->GetPosition(), limit) << "no step past the end";
        bar->SetPosition(0);
    }
    // The other bar did not move, and the steps reached the box as scroll messages, each press ended.
    EXPECT_EQ(Box->GetHorzScrollBar()->GetPosition(), 0);
    EXPECT_EQ(Box->Codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP,
                                            SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL,
                                            SB_PAGEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL, SB_LINEDOWN,
                                            SB_ENDSCROLL}));
}

TEST_F(Scrolling, HeldArrowAndTrackRepeatWhileTheMouseStaysOnThePart)
{
    TTestClock clock;
    TControlScrollBar* bar = Box->GetVertScrollBar();
    bar->SetIncrement(5);

    // An arrow: one step at once, the next after a pause, then one every 50 ms.
    const TPoint down = Centre(Box->ScrollPartRect(sbVertical, spLineDown));
    SendMouseDown(Box, down.X, down.Y);
    EXPECT_EQ(bar->GetPosition(), 5);
    AdvanceClock(399);
    EXPECT_EQ(bar->GetPosition(), 5) << "no repeat before the first pause";
    AdvanceClock(1);
    EXPECT_EQ(bar->GetPosition(), 10);
    AdvanceClock(150);
    EXPECT_EQ(bar->GetPosition(), 25);
    // Off the arrow the repeat pauses, and goes on when the mouse comes back.
    const TPoint track = Centre(Box->ScrollPartRect(sbVertical, spPageDown));
    SendMouseMove(Box, track.X, track.Y);
    AdvanceClock(200);
    EXPECT_EQ(bar->GetPosition(), 25);
    SendMouseMove(Box, down.X, down.Y);
    AdvanceClock(50);
    EXPECT_EQ(bar->GetPosition(), 30);
    SendMouseUp(Box, down.X, down.Y);
    AdvanceClock(1000);
    EXPECT_EQ(bar->GetPosition(), 30);

    // The track: pages until the thumb comes under the mouse, then stops there.
    bar->SetPosition(0);
    const TRect lineUp = Box->ScrollPartRect(sbVertical, spLineUp);
    const TRect lineDown = Box->ScrollPartRect(sbVertical, spLineDown);
    const TPoint middle{down.X, (lineUp.Bottom + lineDown.Top) / 2};
    ASSERT_EQ(Box->ScrollPartRect(sbVertical, spThumb).Top, lineUp.Bottom);
    SendMouseDown(Box, middle.X, middle.Y);
    EXPECT_EQ(bar->GetPosition(), bar->ControlSize());
    AdvanceClock(2000);
    const TRect thumb = Box->ScrollPartRect(sbVertical, spThumb);
    EXPECT_TRUE(middle.Y >= thumb.Top && middle.Y < thumb.Bottom) << thumb.Top << ".." << thumb.Bottom;
    EXPECT_LT(bar->GetPosition(), bar->GetRange() - bar->ControlSize());
    const int reached = bar->GetPosition();
    SendMouseUp(Box, middle.X, middle.Y);
    AdvanceClock(1000);
    EXPECT_EQ(bar->GetPosition(), reached);
}

TEST_F(Scrolling, ThumbDragFollowsTheTrackAndAClickOnItLeavesTheView)
{
    // The form's horizontal bar: the thumb follows the mouse in proportion to the track, within the ends.
    TControlScrollBar* bar = Form->GetHorzScrollBar();
    const int limit = bar->GetRange() - bar->ControlSize();
    TRect thumb = Form->ScrollPartRect(sbHorizontal, spThumb);
    const int travel = Form->ScrollPartRect(sbHorizontal, spLineDown).Left - thumb.Right;
    ASSERT_GT(travel, 10);
    const int y = Centre(thumb).Y;
    SendMouseDown(Form.get(), thumb.Left + 3, y);
    SendMouseMove(Form.get(), thumb.Left + 3 + travel / 2, y);
    EXPECT_EQ(bar->GetPosition(), travel / 2 * limit / travel);
    SendMouseMove(Form.get(), -40, y);
    EXPECT_EQ(bar->GetPosition(), 0);
    SendMouseUp(Form.get(), thumb.Left + travel + 60, y);
    EXPECT_EQ(bar->GetPosition(), limit) << "released past the end of the track";
    SendMouseMove(Form.get(), thumb.Left + 3, y);
    EXPECT_EQ(bar->GetPosition(), limit) << "no longer dragging";

    // The box's track is shorter than its range: a click on the thumb must not round the view away.
    TControlScrollBar* vert = Box->GetVertScrollBar();
    vert->SetPosition(7);
    Box->Codes.clear();
    thumb = Box->ScrollPartRect(sbVertical, spThumb);
    SendClick(Box, Centre(thumb).X, Centre(thumb).Y);
    EXPECT_EQ(vert->GetPosition(), 7);
    EXPECT_EQ(Box->Codes, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));
}

TEST_F(Scrolling, ThumbDragReachesPositionsPastSixteenBits)
{
    // A scroll message carries 16 bits of the position; a dragged thumb still scrolls the whole range.
    AddPanel(Box, 0, 99990, 10, 10);
    TControlScrollBar* bar = Box->GetVertScrollBar();
    const int limit = bar->GetRange() - bar->ControlSize();
    ASSERT_GT(limit, 65536);
    const TRect thumb = Box->ScrollPartRect(sbVertical, spThumb);
    const int travel = Box->ScrollPartRect(sbVertical, spLineDown).Top - thumb.Bottom;
    const int x = Centre(thumb).X;
    SendMouseDown(Box, x, thumb.Top + 1);
    SendMouseMove(Box, x, thumb.Top + 1 + travel * 3 / 4);
    EXPECT_EQ(bar->GetPosition(), static_cast<int>(static_cast<long long>(travel * 3 / 4) * limit / travel));
    SendMouseUp(Box, x, thumb.Top + 1 + travel);
    EXPECT_EQ(bar->GetPosition(), limit);
    EXPECT_EQ(Box->GetControl(1)->GetTop(), 99990 - limit);
}

TEST_F(Scrolling, BarsShowArrowsAndARaisedThumb)
{
    TTestClock clock;
    // Black inside an arrow button, its edges left out: the glyph of an enabled arrow.
    auto darkPixels = [](TBitmap* image, const TRect& r, TPoint origin) {
        int dark = 0;
        for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x)
                if (PixelOf(image, x + origin.X, y + origin.Y) == clBlack)
                    ++dark;
        return dark;
    };
    for (TScrollingWinControl* control : {static_cast<TScrollingWinControl*>(Box), static_cast<TScrollingWinControl*>(Form.get())}) {
        SCOPED_TRACE(control == Box ? "box" : "form");
        const TRect insets = control->GetNonClientInsets();
        const TPoint origin{insets.Left, insets.Top};
        const auto image = RenderToImage(control);
        for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
            SCOPED_TRACE(kind == sbHorizontal ? "horizontal" : "vertical");
            for (TScrollBarPart arrow : {spLineUp, spLineDown}) {
                const TRect r = control->ScrollPartRect(kind, arrow);
                EXPECT_EQ(r.Width(), 17);
                EXPECT_EQ(r.Height(), 17);
                EXPECT_GT(darkPixels(image.get(), r, origin), 6) << "arrow glyph " << arrow;
            }
            // The thumb at the start of the track: a raised button face on the lighter track.
            const TRect thumb = control->ScrollPartRect(kind, spThumb);
            const TPoint face = Centre(thumb), track = Centre(control->ScrollPartRect(kind, spPageDown));
            EXPECT_EQ(PixelOf(image.get(), face.X + origin.X, face.Y + origin.Y), ColorToRGB(clBtnFace));
            EXPECT_EQ(PixelOf(image.get(), thumb.Right - 1 + origin.X, thumb.Bottom - 1 + origin.Y), ColorToRGB(cl3DDkShadow));
            EXPECT_EQ(PixelOf(image.get(), track.X + origin.X, track.Y + origin.Y), ColorToRGB(cl3DLight));
        }
    }

    // A held arrow shows pushed, and comes back up on release.
    const TRect insets = Box->GetNonClientInsets();
    const TRect down = Box->ScrollPartRect(sbVertical, spLineDown);
    auto arrowPicture = [&] {
        const auto image = RenderToImage(Box);
        std::vector<TColor> pixels;
        for (int y = down.Top; y < down.Bottom; ++y)
            for (int x = down.Left; x < down.Right; ++x)
                pixels.push_back(PixelOf(image.get(), x + insets.Left, y + insets.Top));
        return pixels;
    };
    const std::vector<TColor> up = arrowPicture();
    SendMouseDown(Box, Centre(down).X, Centre(down).Y);
    EXPECT_NE(arrowPicture(), up);
    SendMouseUp(Box, Centre(down).X, Centre(down).Y);
    EXPECT_EQ(arrowPicture(), up);

    // A disabled box greys its arrows and shows no thumb.
    Box->SetEnabled(false);
    const auto image = RenderToImage(Box);
    EXPECT_EQ(darkPixels(image.get(), down, {insets.Left, insets.Top}), 0);
    const TRect thumb = Box->ScrollPartRect(sbVertical, spThumb);
    EXPECT_EQ(PixelOf(image.get(), thumb.Right - 1 + insets.Left, thumb.Bottom - 1 + insets.Top), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelOf(image.get(), Centre(thumb).X + insets.Left, down.Top - 2 + insets.Top), ColorToRGB(clBtnFace));
}
