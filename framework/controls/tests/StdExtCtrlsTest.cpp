// Radio groups, shapes, images and splitters.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

// These tests build controls in code, drive them through setters and simulated mouse messages, and
// check the resulting indexes, bounds, pixels and notifications. Where a form is used it owns the
// controls and is shown before the clicks, drags or rendering. Expected positions follow from the
// bounds set at the top of each test, so changing a size means working the numbers out again. The
// classes near the end serve the last test, which destroys a radio group whose items change in its
// own destructor.
TEST(RadioGroup, ItemsMakeButtonsInColumnsAndOneIsChecked)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    group->SetBounds(10, 10, 210, 120);
    group->SetColumns(2);
    for (const char* item : {"300", "1200", "2400", "4800", "9600"})
        group->Items()->Add(item);
    ASSERT_EQ(group->GetButtonCount(), 5);
    // Column-major: three in the first column, two in the second.
    EXPECT_EQ(group->GetButton(0)->GetLeft(), group->GetButton(2)->GetLeft());
    EXPECT_GT(group->GetButton(3)->GetLeft(), group->GetButton(2)->GetLeft());
    // Button 3 starts the second column, so it shares the top row with button 0.
    EXPECT_EQ(group->GetButton(3)->GetTop(), group->GetButton(0)->GetTop());

    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    SendClick(group->GetButton(3), 3, 3);
    EXPECT_EQ(group->GetItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    SendClick(group->GetButton(1), 3, 3);
    EXPECT_EQ(group->GetItemIndex(), 1);
    EXPECT_FALSE(group->GetButton(3)->GetChecked());

    // Five items give indexes 0 to 4, so 99 ends as 4.
    group->SetItemIndex(99);   // clamped
    EXPECT_EQ(group->GetItemIndex(), 4);
    // Deleting from the end keeps both indexes valid. The selected item 4 goes with the first
    // call, and the selection ends on the last item left, 2.
    group->Items()->Delete(4);
    group->Items()->Delete(3);
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_EQ(group->GetButtonCount(), 3);
    group->SetColumns(40);
    EXPECT_EQ(group->GetColumns(), 16);
}

TEST(Shape, CircleIsCentredInTheControl)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    form.SetColor(clWhite);
    auto* shape = new TShape(&form);
    shape->SetParent(&form);
    shape->SetBounds(10, 10, 60, 40);
    shape->SetShape(stCircle);
    shape->GetBrush()->SetColor(clRed);
    shape->GetPen()->SetColor(clBlack);
    form.Show();
    auto image = RenderToImage(&form);
    // The circle's diameter is the shorter side, 40, so it spans x 10 to 50 of the 60-pixel
    // control: x 30 is the centre, 3 lies outside and 10 is on the edge.
    EXPECT_EQ(PixelOf(image.get(), 10 + 30, 10 + 20), clRed);        // centre
    EXPECT_EQ(PixelOf(image.get(), 10 + 3, 10 + 20), clWhite);       // left of the circle
    EXPECT_EQ(PixelOf(image.get(), 10 + 10, 10 + 20), clBlack);      // its outline
    shape->SetShape(stRectangle);
    image = RenderToImage(&form);
    // The rectangle fills the full width, so the point that showed the form is now inside the
    // brush area.
    EXPECT_EQ(PixelOf(image.get(), 10 + 3, 10 + 20), clRed);
}

TEST(Image, StretchAndCenterPlaceThePicture)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 60);
    TBitmap bitmap;
    bitmap.SetWidth(20);
    bitmap.SetHeight(10);
    image.GetPicture()->SetGraphic(&bitmap);
    EXPECT_EQ(image.DestRect(), TRect(0, 0, 20, 10));
    image.SetCenter(true);
    // The offsets are half the spare room: (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25.
    EXPECT_EQ(image.DestRect(), TRect(40, 25, 60, 35));
    image.SetStretch(true);
    image.SetProportional(true);
    // The width allows a scale of 5 and the height 6; the smaller wins, giving 100 x 50. Center is
    // still on and leaves 5 pixels above and below.
    EXPECT_EQ(image.DestRect(), TRect(0, 5, 100, 55));
    image.SetAutoSize(true);
    image.GetPicture()->SetGraphic(&bitmap);
    EXPECT_EQ(image.GetWidth(), 20);
}

TEST(Splitter, DragResizesTheNeighbourWithinMinSize)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* left = new TPanel(&form);
    left->SetParent(&form);
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* splitter = new TSplitter(&form);
    splitter->SetParent(&form);
    splitter->SetLeft(150);   // aligns after the panel
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    ASSERT_EQ(splitter->FindControl(), left);
    form.Show();
    SendMouseDown(splitter, 1, 50);
    SendMouseMove(splitter, 41, 50, TShiftState{ssLeft});
    // The drag went from x 1 to x 41, so the panel grows by 40 from 100.
    EXPECT_EQ(left->GetWidth(), 140);
    // The splitter has moved along with the panel, so its coordinates count from the new place:
    // 140 + (-119 - 1) = 20.
    SendMouseMove(splitter, -119, 50, TShiftState{ssLeft});   // asks for 20: MinSize holds
    EXPECT_EQ(left->GetWidth(), 30);
    SendMouseMove(splitter, -200, 50, TShiftState{ssLeft});   // under half of MinSize: snaps shut
    EXPECT_FALSE(left->GetVisible());
    SendMouseUp(splitter, -200, 50);
    // Three moves and one release make a single OnMoved.
    EXPECT_EQ(moved, 1);
}

// A descendant that empties its items while it is destroyed, as a data-aware group does.
class TClearingRadioGroup : public TRadioGroup {
public:
    using TRadioGroup::TRadioGroup;
    // This body runs before the base destructor, so the items and their buttons go while the
    // TRadioGroup part is still whole; the base then has to cope with an empty group.
    ~TClearingRadioGroup() override { Items()->Clear(); }
};

// Counts the components whose freeing it is told of.
class TFreeWatcher : public TComponent {
public:
    using TComponent::TComponent;
    int Freed = 0;

protected:
    // Only opRemove counts, so a button freed twice would raise Freed twice.
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove)
            ++Freed;
    }
};

TEST(RadioGroup, ItemsChangedDuringDestructionFreeNoButtonTwice)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* group = new TClearingRadioGroup(form.get());
    group->SetParent(form.get());
    group->Items()->Add("a");
    group->Items()->Add("b");
    ASSERT_EQ(group->ControlCount(), 2);
    // Each button tells the watcher once when it is freed; the sanitizer build also catches a
    // second free.
    TFreeWatcher watcher(nullptr);
    // The watcher hears only of components it is registered with, so this must come before the
    // form is freed.
    for (int i = 0; i < group->ControlCount(); ++i)
        group->GetControl(i)->FreeNotification(&watcher);
    // The watcher has no owner and outlives the form, so its count can still be read afterwards.
    form.reset();
    EXPECT_EQ(watcher.Freed, 2);
}
