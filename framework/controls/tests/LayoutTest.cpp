// Alignment in the parent's client area, anchors when the parent resizes, and size constraints.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

// Checks where controls end up when they are aligned, anchored, constrained or pushed to the
// limits of int. The tests build a form on the stack, create children with the form as constructor
// argument and set the parent in a separate call, then change bounds and read the geometry back.
// No form is shown here, so the results follow from the bounds calls alone.
TEST(Layout, AlignedControlsShareTheClientAreaInAlignOrder)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto make = [&](TAlign align, int size) {
        auto* panel = new TPanel(&form);
        panel->SetBounds(0, 0, size, size);
        panel->SetAlign(align);
        panel->SetParent(&form);
        return panel;
    };
    // The client panel is made first, yet it gets only what the others leave: top and bottom span
    // the full width of 400, left and right share the height from 30 to 280, and the client keeps
    // 50 to 360 between them.
    TPanel* client = make(alClient, 10);
    TPanel* top = make(alTop, 30);
    TPanel* bottom = make(alBottom, 20);
    TPanel* left = make(alLeft, 50);
    TPanel* right = make(alRight, 40);

    struct Case { TPanel* panel; TRect bounds; } cases[] = {
        {top, Rect(0, 0, 400, 30)},
        {bottom, Rect(0, 280, 400, 300)},
        {left, Rect(0, 30, 50, 280)},
        {right, Rect(360, 30, 400, 280)},
        {client, Rect(50, 30, 360, 280)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.panel->GetBoundsRect(), c.bounds) << c.panel->GetAlign();

    // A resize of the parent re-aligns everything.
    form.SetBounds(0, 0, 500, 400);
    // The right panel starts at 500 - 40 = 460 and the bottom one at 400 - 20 = 380, and the
    // client panel ends there.
    EXPECT_EQ(client->GetBoundsRect(), Rect(50, 30, 460, 380));
    EXPECT_EQ(bottom->GetBoundsRect(), Rect(0, 380, 500, 400));

    // Hiding a control gives its space back.
    top->SetVisible(false);
    EXPECT_EQ(left->GetBoundsRect(), Rect(0, 0, 50, 380));
}

TEST(Layout, TwoTopControlsStackByTheirTopPosition)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* a = new TPanel(&form);
    // a is parented and aligned first but starts lower than b, 50 against 0, so the result shows
    // that Top decides the order.
    a->SetBounds(0, 50, 10, 20);
    auto* b = new TPanel(&form);
    b->SetBounds(0, 0, 10, 30);
    a->SetParent(&form);
    b->SetParent(&form);
    a->SetAlign(alTop);
    b->SetAlign(alTop);
    EXPECT_EQ(b->GetTop(), 0);
    EXPECT_EQ(a->GetTop(), 30);
    // Moving a above b puts it first.
    a->SetTop(-1);
    // -1 sorts before b's 0; the new alignment then puts a at 0 and b below it, at a's height of
    // 20.
    EXPECT_EQ(a->GetTop(), 0);
    EXPECT_EQ(b->GetTop(), 20);
}

TEST(Layout, PanelBevelsAndBorderNarrowTheAlignArea)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 100, 100);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    auto* inner = new TPanel(&form);
    inner->SetParent(panel);
    inner->SetAlign(alClient);
    // 7 is two bevels of 2 plus the border of 3; only the inner bevel is set above, so the sum
    // needs the outer one on by default.
    EXPECT_EQ(inner->GetBoundsRect(), Rect(7, 7, 93, 93));
}

TEST(Layout, AnchorsKeepDistancesWhenTheParentResizes)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto make = [&](TAnchors anchors) {
        auto* panel = new TPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(100, 50, 60, 40);
        // Set after the parent and bounds, so the distances to keep are those in the form of 300
        // by 200.
        panel->SetAnchors(anchors);
        return panel;
    };
    TPanel* fixed = make(TAnchors{akLeft, akTop});
    TPanel* right = make(TAnchors{akRight, akTop});
    TPanel* stretch = make(TAnchors{akLeft, akTop, akRight, akBottom});
    TPanel* bottomRight = make(TAnchors{akRight, akBottom});

    // The form grows by 100 and 60. A control anchored only to the far side moves by that much,
    // left 100 to 200; one anchored to both sides stretches, width 60 to 160 and height 40 to 100.
    form.SetBounds(0, 0, 400, 260);
    EXPECT_EQ(fixed->GetBoundsRect(), Rect(100, 50, 160, 90));
    EXPECT_EQ(right->GetBoundsRect(), Rect(200, 50, 260, 90));
    EXPECT_EQ(stretch->GetBoundsRect(), Rect(100, 50, 260, 150));
    EXPECT_EQ(bottomRight->GetBoundsRect(), Rect(200, 110, 260, 150));
}

TEST(Layout, ConstraintsLimitTheSizeAndOnResizeFollowsRealChanges)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    int resizes = 0;
    panel->OnResize = [&](TObject*) { ++resizes; };
    panel->GetConstraints()->SetMinWidth(50);
    panel->GetConstraints()->SetMaxHeight(30);
    panel->SetBounds(0, 0, 20, 100);
    EXPECT_EQ(panel->GetWidth(), 50);
    EXPECT_EQ(panel->GetHeight(), 30);
    // The count so far is kept rather than assumed, because only the move that follows must add
    // nothing to it.
    const int afterResize = resizes;
    panel->SetBounds(5, 5, 50, 30);  // moved only
    EXPECT_EQ(resizes, afterResize);
}

TEST(Layout, ClientCoordinatesFollowTheParentChain)
{
    TForm form(nullptr);
    form.SetBounds(100, 80, 300, 200);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 20, 150, 100);   // single border with a client edge: 2 pixels
    auto* panel = new TPanel(&form);
    panel->SetParent(box);
    panel->SetBounds(5, 6, 50, 40);
    EXPECT_EQ(box->GetClientRect(), Rect(0, 0, 146, 96));
    // Each parent adds its offset, and the scroll box its border too: 118 across and 109 down.
    EXPECT_EQ(panel->ClientToScreen(Point(1, 1)), Point(100 + 10 + 2 + 5 + 1, 80 + 20 + 2 + 6 + 1));
    EXPECT_EQ(panel->ScreenToClient(Point(118, 108)), Point(1, 0));
}

TEST(Layout, BoundsAtTheEndsOfTheIntRangeHoldThereWhateverTheAnchors)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    // The last set is empty: a control anchored to no side.
    const TAnchors anchorSets[] = {TAnchors{akLeft, akTop}, TAnchors{akRight, akBottom},
                                   TAnchors{akLeft, akTop, akRight, akBottom}, TAnchors{}};
    // Wherever the window system lets the control stand, its far edges never wrap round.
    auto expectHeld = [](TControl* control) {
        EXPECT_GE(control->GetWidth(), 0);
        EXPECT_GE(control->GetHeight(), 0);
        // Widened to Int64 before adding, so the sum in the check cannot itself overflow.
        EXPECT_LE(Int64{control->GetLeft()} + control->GetWidth(), INT_MAX);
        EXPECT_LE(Int64{control->GetTop()} + control->GetHeight(), INT_MAX);
    };
    for (const TAnchors& anchors : anchorSets) {
        auto* panel = new TPanel(&form);
        panel->SetParent(&form);
        panel->SetAnchors(anchors);
        // Position plus size would be twice INT_MAX, so the bounds cannot all be taken as given.
        panel->SetBounds(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
        expectHeld(panel);
        panel->SetBounds(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        expectHeld(panel);
        form.SetBounds(0, 0, INT_MAX, INT_MAX);
        expectHeld(panel);
        form.SetBounds(INT_MIN, INT_MIN, 300, 200);
        expectHeld(panel);
        // Back to ordinary bounds, so the next resize is also tried after the extreme ones.
        panel->SetBounds(10, 10, 20, 20);
        form.SetBounds(0, 0, 320, 220);
        expectHeld(panel);
        // Points far off the control map to the ends of the range, not round them.
        EXPECT_EQ(panel->ClientToScreen(Point(INT_MAX, INT_MAX)), Point(INT_MAX, INT_MAX));
        EXPECT_EQ(panel->ScreenToClient(Point(INT_MIN, INT_MIN)), Point(INT_MIN, INT_MIN));
    }
}
