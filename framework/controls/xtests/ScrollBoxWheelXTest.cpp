// The mouse wheel over a scroll box with the real pointer: the box under the pointer scrolls, whichever
// control holds the keyboard, down and up with the wheel, sideways with Shift or a sideways wheel, not past
// its ends; a control in the box that uses the wheel itself (a list, a memo, a scroll bar) keeps it.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TWheelBox {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TEdit* Keyboard = nullptr;   // outside the box, holding the keyboard
    TScrollBox* Box = nullptr;
    TPanel* Mark = nullptr;      // a red square on the box's content, 150 pixels right and down
    TPanel* EndMark = nullptr;   // a blue one at the content's bottom edge
    TListBox* List = nullptr;    // in the box, longer than it shows
    TMemo* Memo = nullptr;       // in the box, more lines than it shows
    TScrollBar* Bar = nullptr;   // in the box, at its top left
    TRealInput Input;

    TWheelBox()
    {
        Form->SetBounds(20, 20, 420, 330);
        Keyboard = new TEdit(Form.get());
        Keyboard->SetParent(Form.get());
        Keyboard->SetBounds(10, 8, 200, 24);
        Box = new TScrollBox(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(10, 40, 360, 240);
        auto* content = new TPanel(Form.get());
        content->SetParent(Box);
        content->SetBevelOuter(bvNone);
        content->SetColor(clWhite);
        content->SetBounds(0, 0, 700, 900);
        Mark = new TPanel(Form.get());
        Mark->SetParent(content);
        Mark->SetBevelOuter(bvNone);
        Mark->SetColor(clRed);
        Mark->SetBounds(150, 150, 20, 20);
        EndMark = new TPanel(Form.get());
        EndMark->SetParent(content);
        EndMark->SetBevelOuter(bvNone);
        EndMark->SetColor(clBlue);
        EndMark->SetBounds(150, 880, 20, 20);
        List = new TListBox(Form.get());
        List->SetParent(content);
        List->SetBounds(220, 10, 100, 80);
        for (int i = 0; i < 40; ++i)
            List->GetItems()->Add("item " + std::to_string(i));
        Memo = new TMemo(Form.get());
        Memo->SetParent(content);
        Memo->SetBounds(220, 100, 100, 80);
        for (int i = 0; i < 40; ++i)
            Memo->GetLines()->Add("line " + std::to_string(i));
        Bar = new TScrollBar(Form.get());
        Bar->SetParent(content);
        Bar->SetBounds(10, 10, 150, 17);
        Form->Show();
    }

    // What the screen shows of a control.
    std::unique_ptr<TBitmap> Shown(TControl* control)
    {
        const TPoint origin = ScreenPointOf(control, {0, 0});
        return GrabScreenArea(TRect(origin.X, origin.Y, origin.X + control->GetWidth(), origin.Y + control->GetHeight()));
    }

    // The top-left corner of a square of that colour as the screen shows it, in the box's client
    // coordinates; (-1, -1) when it is not in view.
    TPoint MarkShown(TColor colour = clRed)
    {
        const TRect client = Box->GetClientRect();
        const TPoint origin = ScreenPointOf(Box, {0, 0});
        const auto shot = GrabScreenArea(TRect(origin.X, origin.Y, origin.X + client.Right, origin.Y + client.Bottom));
        for (int y = 0; y < client.Bottom; ++y)
            for (int x = 0; x < client.Right; ++x)
                if ((PixelOf(shot.get(), x, y) & 0xFFFFFF) == colour)
                    return {x, y};
        return {-1, -1};
    }

    // Puts the keyboard in the edit outside the box.
    bool Ready()
    {
        if (!WaitUntilExposed(Form.get()))
            return false;
        Input.Click(ScreenPointOf(Keyboard, {10, 10}));
        return WaitUntil([&] { return Keyboard->Focused(); });
    }

    TPoint OverContent() { return ScreenPointOf(Box, {40, 200}); }
    int Step() const { return 3 * Box->GetVertScrollBar()->GetIncrement(); }
};

}  // namespace

TEST(ScrollBoxWheelOnScreen, TheWheelScrollsTheBoxUnderThePointerAndStopsAtItsEnds)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TWheelBox w;
    ASSERT_TRUE(w.Ready());
    const int step = w.Step();
    ASSERT_EQ(w.MarkShown(), TPoint(150, 150));

    struct Case {
        const char* name;
        std::function<void()> turn;
        TPoint shown;   // where the red square is after the turn
    } cases[] = {
        {"up at the top", [&] { w.Input.Wheel(w.OverContent(), 1); }, {150, 150}},
        {"left at the left end, sideways wheel", [&] { w.Input.WheelSideways(w.OverContent(), -1); }, {150, 150}},
        {"down a notch", [&] { w.Input.Wheel(w.OverContent(), -1); }, {150, 150 - step}},
        {"down two more", [&] { w.Input.Wheel(w.OverContent(), -2); }, {150, 150 - 3 * step}},
        {"up a notch", [&] { w.Input.Wheel(w.OverContent(), 1); }, {150, 150 - 2 * step}},
        {"down with Shift goes right",
         [&] {
             w.Input.HoldModifiers({ssShift}, true);
             w.Input.Wheel(w.OverContent(), -1);
             w.Input.HoldModifiers({ssShift}, false);
         },
         {150 - step, 150 - 2 * step}},
        {"sideways wheel right", [&] { w.Input.WheelSideways(w.OverContent(), 2); }, {150 - 3 * step, 150 - 2 * step}},
        {"sideways wheel left", [&] { w.Input.WheelSideways(w.OverContent(), -1); }, {150 - 2 * step, 150 - 2 * step}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.turn();
        ASSERT_TRUE(w.Input.WaitUntilHandled());
        EXPECT_EQ(w.MarkShown(), c.shown);
        EXPECT_TRUE(w.Keyboard->Focused());
    }
    // Half a notch above the bottom, a notch goes to the end and the next one nowhere: the content's last
    // pixel row stands on the box's last one.
    auto* bar = w.Box->GetVertScrollBar();
    const int end = bar->GetRange() - w.Box->GetClientHeight();
    bar->SetPosition(end - step / 2);
    for (int notch = 0; notch < 2; ++notch) {
        SCOPED_TRACE(notch);
        w.Input.Wheel(w.OverContent(), -1);
        ASSERT_TRUE(w.Input.WaitUntilHandled());
        EXPECT_EQ(w.MarkShown(clBlue), TPoint(150 - 2 * step, w.Box->GetClientHeight() - 20));
    }
}

TEST(ScrollBoxWheelOnScreen, AControlInTheBoxThatUsesTheWheelKeepsIt)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TWheelBox w;
    ASSERT_TRUE(w.Ready());
    w.Input.Wheel(ScreenPointOf(w.List, {30, 30}), -2);
    ASSERT_TRUE(w.Input.WaitUntilHandled());
    EXPECT_GT(w.List->GetTopIndex(), 0);
    EXPECT_EQ(w.MarkShown(), TPoint(150, 150));

    // The memo shows other lines (its first ones scrolled away), the box stays.
    const auto before = w.Shown(w.Memo);
    w.Input.Wheel(ScreenPointOf(w.Memo, {30, 30}), -2);
    ASSERT_TRUE(w.Input.WaitUntilHandled());
    const auto after = w.Shown(w.Memo);
    int differing = 0;
    for (int y = 0; y < before->GetHeight(); ++y)
        for (int x = 0; x < before->GetWidth(); ++x)
            differing += PixelOf(before.get(), x, y) != PixelOf(after.get(), x, y);
    EXPECT_GT(differing, 0) << "the memo did not scroll";
    EXPECT_EQ(w.MarkShown(), TPoint(150, 150));

    // A scroll bar moves three small changes a notch, told once through OnScroll, and the box stays.
    std::vector<int> told;
    w.Bar->OnScroll = [&told](TObject*, TScrollCode code, int& position) {
        if (code != scEndScroll)
            told.push_back(position);
    };
    w.Input.Wheel(ScreenPointOf(w.Bar, {70, 8}), -2);
    ASSERT_TRUE(w.Input.WaitUntilHandled());
    EXPECT_EQ(w.Bar->GetPosition(), 6);
    EXPECT_EQ(told, (std::vector<int>{3, 6}));
    EXPECT_EQ(w.MarkShown(), TPoint(150, 150)) << "the box scrolled under the bar";
    w.Input.Wheel(ScreenPointOf(w.Bar, {70, 8}), 1);
    ASSERT_TRUE(w.Input.WaitUntilHandled());
    EXPECT_EQ(w.Bar->GetPosition(), 3);
    EXPECT_EQ(w.MarkShown(), TPoint(150, 150));
}
