// The pointer's shape with the real pointer on a control: the control's Cursor, whether the control has
// a window of its own or not, and whenever the Cursor was set.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/RealInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture no standard shape has, under a cursor number of the program's own.
constexpr TCursor crStripes = 77;

void RegisterStripes()
{
    static const TPixelMap stripes{{{'.', clNone}, {'r', clRed}, {'b', clBlue}},
                                   {"rrrrrrrrrrrr", "r..........r", "rbbbbbbbbbbr", "r..........r", "rrrrrrrrrrrr",
                                    "r..........r", "rbbbbbbbbbbr", "r..........r", "rrrrrrrrrrrr"}};
    RegisterCursorResource("TESTSTRIPES", stripes, 3, 4);
    SetCursorHandle(crStripes, LoadCursor(0, "TESTSTRIPES"));
}

}  // namespace

TEST(PointerShapeOnScreen, TheControlUnderThePointerGivesItsCursorWheneverItWasSet)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    RegisterStripes();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 400, 200);
    // A windowless control with its Cursor set before anything has a window.
    auto* shape = new TShape(form.get());
    shape->SetParent(form.get());
    shape->SetBounds(20, 20, 80, 80);
    shape->SetCursor(crStripes);
    // A windowed one that gets its Cursor only once its window exists.
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(140, 20, 100, 80);
    // A windowless one inside a window, given its Cursor late too.
    auto* inner = new TShape(form.get());
    inner->SetParent(panel);
    inner->SetBounds(10, 10, 40, 40);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    panel->SetCursor(crStripes);
    inner->SetCursor(crHandPoint);
    inner->SetCursor(crStripes);

    TRealInput input;
    struct {
        const char* what;
        TControl* control;
        TPoint at;
        bool striped;
    } cases[] = {
        {"windowless control", shape, {40, 40}, true},
        {"bare form beside it", form.get(), {120, 150}, false},
        {"window given its cursor late", panel, {80, 60}, true},
        {"windowless control in that window", inner, {20, 20}, true},
        {"bare form again", form.get(), {300, 150}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input.MoveTo(ScreenPointOf(c.control, c.at));
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(WaitUntil([&] { return ShowsCursorPicture(input.PointerImage(), GetCursorHandle(crStripes)) == c.striped; }, 2000));
    }
}
