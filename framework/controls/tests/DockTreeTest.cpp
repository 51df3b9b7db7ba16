// The dock tree of a site that uses a dock manager: clients laid out beside each other in zones with a
// grabber each, their room given back when one leaves or hides, the site's size followed, the drop side
// picked from the pointer, splitters dragged and grabbers taken with the mouse.
#include "framework/controls/DockForms.h"
#include "framework/controls/DockTree.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <memory>
#include <vector>

namespace {

struct DockTreeFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPanel* Site = nullptr;
    TPanel* A = nullptr;
    TPanel* B = nullptr;
    TPanel* C = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 700, 500);
        Form->Show();
        Site = new TPanel(Form.get());
        Site->SetParent(Form.get());
        Site->SetBevelOuter(bvNone);
        Site->SetCaption("");
        Site->SetBounds(50, 40, 400, 300);
        Site->SetDockSite(true);
        Site->SetUseDockManager(true);
        ASSERT_EQ(Site->GetClientRect(), Rect(0, 0, 400, 300));
        A = NewClient("A");
        B = NewClient("B");
        C = NewClient("C");
    }
    TPanel* NewClient(const char* caption)
    {
        auto* panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetBounds(500, 10, 80, 60);
        panel->SetCaption(caption);
        return panel;
    }
    TDockTree* Tree() const { return dynamic_cast<TDockTree*>(Site->GetDockManager()); }
    // A and B side by side: A (0,0)-(198,300), the gap, B (202,0)-(400,300); both with a top grabber.
    void DockSideBySide()
    {
        ASSERT_TRUE(A->ManualDock(Site, nullptr, alNone));
        ASSERT_TRUE(B->ManualDock(Site, nullptr, alRight));
    }
};

// A layout stream built from values written one after another.
struct TLayoutBytes {
    std::string Data;
    template <class T>
    TLayoutBytes& Put(T value)
    {
        Data.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    TLayoutBytes& Branch(Byte orientation, Integer count)
    {
        return Put<Byte>(0).Put<double>(1).Put<Byte>(orientation).Put<Integer>(count);
    }
};

}  // namespace

using DockTree = DockTreeFixture;

TEST_F(DockTree, ASiteGetsTheTreeOnlyAsADockSiteThatUsesAManager)
{
    ASSERT_NE(Tree(), nullptr);
    A->ManualDock(Site);
    Site->SetUseDockManager(false);
    EXPECT_EQ(Site->GetDockManager(), nullptr);
    auto* plain = new TPanel(Form.get());
    plain->SetUseDockManager(true);
    EXPECT_EQ(plain->GetDockManager(), nullptr);
    // A manager that comes late takes the clients the site already has.
    Site->SetUseDockManager(true);
    ASSERT_NE(Tree(), nullptr);
    EXPECT_TRUE(Tree()->Contains(A));
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 400, 300));
}

TEST_F(DockTree, ClientsShareTheSiteAndGiveTheirRoomBack)
{
    DockSideBySide();
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 198, 300));
    EXPECT_EQ(B->GetBoundsRect(), Rect(202, 12, 400, 300));
    // Along the bottom of everything: the row above keeps the upper half; a zone in a column has its
    // grabber at the left.
    ASSERT_TRUE(C->ManualDock(Site, nullptr, alBottom));
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 198, 148));
    EXPECT_EQ(B->GetBoundsRect(), Rect(202, 12, 400, 148));
    EXPECT_EQ(C->GetBoundsRect(), Rect(12, 152, 400, 300));
    EXPECT_EQ(Site->GetDockClientCount(), 3);

    ASSERT_TRUE(B->ManualDock(nullptr));
    EXPECT_FALSE(Tree()->Contains(B));
    EXPECT_EQ(A->GetBoundsRect(), Rect(12, 0, 400, 148));
    EXPECT_EQ(C->GetBoundsRect(), Rect(12, 152, 400, 300));

    // The site's size is followed.
    Site->SetBounds(50, 40, 600, 400);
    EXPECT_EQ(A->GetBoundsRect(), Rect(12, 0, 600, 198));
    EXPECT_EQ(C->GetBoundsRect(), Rect(12, 202, 600, 400));

    // A client freed while docked leaves no zone behind.
    delete C;
    C = nullptr;
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 600, 400));
}

TEST_F(DockTree, AClientDroppedOnAnotherSplitsThatOnesZone)
{
    DockSideBySide();
    ASSERT_TRUE(C->ManualDock(Site, B, alTop));
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 198, 300));
    EXPECT_EQ(C->GetBoundsRect(), Rect(214, 0, 400, 148));
    EXPECT_EQ(B->GetBoundsRect(), Rect(214, 152, 400, 300));
    // Dropped into A's place it goes after A, the way A's neighbours go.
    ASSERT_TRUE(C->ManualDock(nullptr));
    ASSERT_TRUE(C->ManualDock(Site, A, alClient));
    EXPECT_EQ(Tree()->GetZoneRect(A), Rect(0, 0, 98, 300));
    EXPECT_EQ(Tree()->GetZoneRect(C), Rect(102, 0, 200, 300));
    EXPECT_EQ(Tree()->GetZoneRect(B), Rect(204, 0, 400, 300));
}

TEST_F(DockTree, ThePointerOverTheSitePicksTheSideAndTheDockRectangleShowsIt)
{
    TDragDockObject empty(B);
    bool accept = true;
    Site->DockOver(&empty, 200, 150, dsDragMove, accept);
    EXPECT_EQ(empty.DropAlign, alClient);
    EXPECT_EQ(empty.DropOnControl, nullptr);
    EXPECT_EQ(empty.DockRect, Bounds(Site->ClientToScreen({0, 0}).X, Site->ClientToScreen({0, 0}).Y, 400, 300));

    A->ManualDock(Site);
    struct Case { TPoint At; TAlign Align; TRect Shown; } cases[] = {
        {{10, 150}, alLeft, Rect(0, 0, 200, 300)},
        {{390, 140}, alRight, Rect(200, 0, 400, 300)},
        {{200, 20}, alTop, Rect(0, 0, 400, 150)},
        {{210, 290}, alBottom, Rect(0, 150, 400, 300)},
        {{200, 150}, alClient, Rect(200, 0, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Align);
        TDragDockObject source(B);
        Site->DockOver(&source, c.At.X, c.At.Y, dsDragMove, accept);
        EXPECT_EQ(source.DropAlign, c.Align);
        EXPECT_EQ(source.DropOnControl, A);
        const TPoint origin = Site->ClientToScreen({c.Shown.Left, c.Shown.Top});
        EXPECT_EQ(source.DockRect, Bounds(origin.X, origin.Y, c.Shown.Width(), c.Shown.Height()));
    }
    // The drop takes the side the pointer picked.
    TDragDockObject source(B);
    Site->DockOver(&source, 200, 20, dsDragMove, accept);
    source.DockRect = Rect(0, 0, 80, 60);
    Site->DockDrop(&source, 200, 20);
    EXPECT_EQ(B->GetBoundsRect(), Rect(12, 0, 400, 148));
    EXPECT_EQ(A->GetBoundsRect(), Rect(12, 152, 400, 300));
}

TEST_F(DockTree, DraggingTheGapResizesTheZonesBesideIt)
{
    DockSideBySide();
    SendMouseDown(Site, 200, 150);
    SendMouseMove(Site, 250, 120);
    SendMouseUp(Site, 250, 120);
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 248, 300));
    EXPECT_EQ(B->GetBoundsRect(), Rect(252, 12, 400, 300));
    // Never smaller than the least zone, and the shares hold when the site grows.
    SendMouseDown(Site, 250, 150);
    SendMouseMove(Site, 399, 150);
    SendMouseUp(Site, 399, 150);
    EXPECT_EQ(B->GetBoundsRect(), Rect(384, 12, 400, 300));
    Site->SetWidth(796);
    EXPECT_EQ(B->GetBoundsRect(), Rect(764, 12, 796, 300));
    // Moves after the release are the site's own again.
    SendMouseMove(Site, 300, 150);
    EXPECT_EQ(B->GetBoundsRect(), Rect(764, 12, 796, 300));
}

TEST_F(DockTree, AClickOnTheCloseButtonHidesTheClientAndTheOthersTakeItsRoom)
{
    DockSideBySide();
    const TRect close = Tree()->GetCloseRect(A);
    ASSERT_TRUE(PtInRect(Tree()->GetGrabberRect(A), {close.Left, close.Top}));
    const TPoint middle{(close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2};
    // Pressed on the button but released away from it: no click.
    SendMouseDown(Site, middle.X, middle.Y);
    SendMouseUp(Site, 100, 150);
    EXPECT_TRUE(A->GetVisible());
    SendClick(Site, middle.X, middle.Y);
    EXPECT_FALSE(A->GetVisible());
    EXPECT_EQ(B->GetBoundsRect(), Rect(0, 12, 400, 300));
    EXPECT_TRUE(Tree()->Contains(A));
    A->SetVisible(true);
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 198, 300));
    EXPECT_EQ(B->GetBoundsRect(), Rect(202, 12, 400, 300));
}

TEST_F(DockTree, TheGrabberTakesTheClientOutOfTheSite)
{
    DockSideBySide();
    // A plain drag kind: the grabber drags it the docking way all the same.
    ASSERT_EQ(A->GetDragKind(), dkDrag);
    const TRect grabber = Tree()->GetGrabberRect(A);
    SendMouseDown(Site, grabber.Left + 30, grabber.Top + 5);
    EXPECT_TRUE(A->Dragging());
    const TPoint away = Form->ClientToScreen({600, 420});
    const TPoint siteOrigin = Site->ClientToScreen({0, 0});
    SendMouseMove(Site, away.X - siteOrigin.X, away.Y - siteOrigin.Y);
    SendMouseUp(Site, away.X - siteOrigin.X, away.Y - siteOrigin.Y);
    EXPECT_FALSE(A->Dragging());
    EXPECT_TRUE(A->Floating());
    EXPECT_NE(dynamic_cast<TCustomDockForm*>(A->GetHostDockSite()), nullptr);
    EXPECT_FALSE(Tree()->Contains(A));
    EXPECT_EQ(B->GetBoundsRect(), Rect(0, 12, 400, 300));
    delete A->GetHostDockSite();
}

TEST_F(DockTree, GrabbersArePaintedAboveOrLeftOfTheirClients)
{
    DockSideBySide();
    C->ManualDock(Site, nullptr, alBottom);
    auto image = RenderToImage(Site);
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    const TColor light = static_cast<TColor>(ColorToRGB(clBtnHighlight));
    const TColor shadow = static_cast<TColor>(ColorToRGB(clBtnShadow));
    // A's top grabber: face, then its two raised lines.
    EXPECT_EQ(PixelOf(image.get(), 50, 1), face);
    EXPECT_EQ(PixelOf(image.get(), 50, 3), light);
    EXPECT_EQ(PixelOf(image.get(), 50, 4), shadow);
    EXPECT_EQ(PixelOf(image.get(), 50, 6), light);
    // C's grabber stands at its left, the lines running down.
    EXPECT_EQ(PixelOf(image.get(), 3, 250), light);
    EXPECT_EQ(PixelOf(image.get(), 4, 250), shadow);
    // The close button's raised edge at the right end of A's grabber.
    const TRect close = Tree()->GetCloseRect(A);
    EXPECT_EQ(PixelOf(image.get(), close.Left, close.Top + 3), light);
    EXPECT_EQ(PixelOf(image.get(), close.Right - 1, close.Top + 3), shadow);
}

TEST_F(DockTree, ALayoutReadBackPutsTheClientsWhereTheyWere)
{
    A->SetName("A");
    B->SetName("B");
    C->SetName("C");
    DockSideBySide();
    C->ManualDock(Site, nullptr, alBottom);
    SendMouseDown(Site, 200, 60);
    SendMouseMove(Site, 150, 60);
    SendMouseUp(Site, 150, 60);
    B->SetVisible(false);
    const TRect a = A->GetBoundsRect(), c = C->GetBoundsRect();
    ASSERT_EQ(a, Rect(0, 12, 400, 148));
    TMemoryStream saved;
    Site->GetDockManager()->SaveToStream(&saved);

    B->SetVisible(true);
    C->ManualDock(nullptr);
    C->ManualDock(Site, A, alLeft);
    saved.SetPosition(0);
    Site->GetDockManager()->LoadFromStream(&saved);
    EXPECT_EQ(A->GetBoundsRect(), a);
    EXPECT_EQ(C->GetBoundsRect(), c);
    EXPECT_FALSE(B->GetVisible());
    B->SetVisible(true);
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 148, 148));
    EXPECT_EQ(B->GetBoundsRect(), Rect(152, 12, 400, 148));

    // A name that is no client of the site is left out; a client the layout does not name goes beside.
    C->ManualDock(nullptr);
    saved.SetPosition(0);
    Site->GetDockManager()->LoadFromStream(&saved);
    EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 400, 300));
    EXPECT_FALSE(B->GetVisible());
    TMemoryStream onlyA;
    B->SetVisible(true);
    B->ManualDock(nullptr);
    Site->GetDockManager()->SaveToStream(&onlyA);
    B->ManualDock(Site);
    C->ManualDock(Site, A, alTop);
    onlyA.SetPosition(0);
    Site->GetDockManager()->LoadFromStream(&onlyA);
    EXPECT_EQ(Tree()->GetZoneRect(A), Rect(0, 0, 131, 300));
    EXPECT_EQ(Tree()->GetZoneRect(B), Rect(135, 0, 266, 300));
    EXPECT_EQ(Tree()->GetZoneRect(C), Rect(270, 0, 400, 300));
}

TEST_F(DockTree, AStreamThatIsNoLayoutIsRefusedAndChangesNothing)
{
    DockSideBySide();
    TMemoryStream good;
    Site->GetDockManager()->SaveToStream(&good);
    const std::string whole(static_cast<const char*>(good.GetMemory()), static_cast<size_t>(good.GetSize()));
    const TLayoutBytes head = TLayoutBytes{}.Put<Integer>(0x4B434F44).Put<Integer>(1);
    A->SetName("A");
    B->SetName("B");
    const auto Pair = [&head](double share) {
        TLayoutBytes pair = TLayoutBytes(head).Branch(doVertical, 2);
        pair.Put<Byte>(1).Put<double>(1).Put<Byte>(1).Put<Integer>(1).Put<char>('A');
        pair.Put<Byte>(1).Put<double>(share).Put<Byte>(1).Put<Integer>(1).Put<char>('B');
        return pair.Data;
    };
    TLayoutBytes deep = head;
    for (int i = 0; i < 40; ++i)
        deep.Branch(doVertical, 1);
    const struct Case { const char* Name; std::string Data; } cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"other signature", TLayoutBytes{}.Put<Integer>(0x12345678).Put<Integer>(1).Data},
        {"later version", TLayoutBytes{}.Put<Integer>(0x4B434F44).Put<Integer>(2).Data},
        {"too many children", TLayoutBytes(head).Branch(doVertical, 100000).Data},
        {"no orientation known", TLayoutBytes(head).Branch(7, 0).Data},
        {"share not a number", TLayoutBytes(head).Put<Byte>(1).Put<double>(std::nan("")).Put<Byte>(1).Put<Integer>(0).Data},
        // Two named clients side by side, the second with an absurd share: a zone of no pixel, or none.
        {"share 1e-300", Pair(1e-300)},
        {"negative share", Pair(-0.5)},
        {"infinite share", Pair(HUGE_VAL)},
        {"share 1e300", Pair(1e300)},
        {"share zero", Pair(0)},
        {"long name", TLayoutBytes(head).Put<Byte>(1).Put<double>(1).Put<Byte>(1).Put<Integer>(1 << 30).Data},
        {"nested too deep", deep.Data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        stream.WriteBuffer(c.Data.data(), static_cast<int>(c.Data.size()));
        stream.SetPosition(0);
        EXPECT_THROW(Site->GetDockManager()->LoadFromStream(&stream), EReadError);
        EXPECT_EQ(A->GetBoundsRect(), Rect(0, 12, 198, 300));
        EXPECT_EQ(B->GetBoundsRect(), Rect(202, 12, 400, 300));
    }
}
