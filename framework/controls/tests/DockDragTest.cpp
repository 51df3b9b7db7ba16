// Docking with the mouse: a dkDock control dragged onto a site docks there, dropped elsewhere floats, and
// Escape or a refusing site leaves everything as it was; the events come in the classic order.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/DockForms.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays mouse and key input against a form and checks where the dragged panel, page client or form
// ends up. The fixture puts a draggable panel, Source, and a dock site, Site, on the form, and
// their handlers write one line per docking event into Events. Tests compare that list as a whole,
// so a missing, extra or misplaced event fails them. Points sent to the form are in its client
// coordinates; events with a target report the target's coordinates, and an end without one
// reports screen coordinates. Several tests replace a fixture handler, and its lines then no
// longer appear in Events.
struct DockDragFixture : ::testing::Test {
    std::vector<std::string> Events;   // before Form: handlers still run while the form goes
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPanel* Source = nullptr;
    TPanel* Site = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        // The form owns both panels and frees them, so the fixture keeps plain pointers.
        Source = new TPanel(Form.get());
        Source->SetParent(Form.get());
        Source->SetBounds(10, 10, 80, 60);
        // Two lines on purpose: a floating host takes only the first as its title.
        Source->SetCaption("Kiln 3\nchamber");
        Source->SetDragKind(dkDock);
        Source->SetDragMode(dmAutomatic);
        Site = new TPanel(Form.get());
        Site->SetParent(Form.get());
        Site->SetBounds(200, 20, 150, 200);
        Site->SetDockSite(true);
        // Leaves the object reference untouched, so the drag supplies its own dock object.
        Source->OnStartDock = [this](TObject*, TDragDockObject*&) { Events.push_back("start"); };
        Source->OnEndDock = [this](TObject*, TObject* target, int x, int y) {
            Events.push_back(std::string("end ") + (target == Site ? "site " : target ? "other " : "none ") +
                             std::to_string(x) + "," + std::to_string(y));
        };
        // Writes the state as a number: 0 on entering the site, 2 on moving within it, 1 on
        // leaving. The accept flag is not touched, so the site accepts. " stranger" is added if
        // the drag carries a control other than Source.
        Site->OnDockOver = [this](TObject*, TDragDockObject* source, int x, int y, TDragState state, bool&) {
            Events.push_back("over " + std::to_string(state) + " " + std::to_string(x) + "," + std::to_string(y) +
                             (source->GetControl() == Source ? "" : " stranger"));
        };
        // " floating" would show up in the list if the dock object still counted as floating when
        // it reached the site.
        Site->OnDockDrop = [this](TObject*, TDragDockObject* source, int x, int y) {
            Events.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (source->Floating ? " floating" : ""));
        };
        // Only records the request; with the last parameter left alone, the client may go.
        Site->OnUnDock = [this](TObject*, TControl*, TWinControl* to, bool&) {
            Events.push_back(std::string("undock to ") + (to ? "site" : "none"));
        };
    }
    // The form's client point on the screen.
    TPoint OnScreen(int x, int y) const { return Form->ClientToScreen({x, y}); }
};

}  // namespace

using DockDrag = DockDragFixture;

TEST_F(DockDrag, ReleaseOverASiteDocksTheControlThereAtTheDockRectangle)
{
    // The grip (20, 15) is kept for the whole drag: released at (60, 90) in the site, the panel
    // gets its corner at (40, 75).
    SendMouseDown(Source, 20, 15);                   // form (30, 25): a quarter across and down the panel
    // True from the press on, although OnStartDock waits until the threshold is passed.
    EXPECT_TRUE(Source->Dragging());
    SendMouseMove(Form.get(), 32, 26);               // inside the threshold: no drag yet
    EXPECT_TRUE(Events.empty());
    SendMouseMove(Form.get(), 250, 100);
    SendMouseMove(Form.get(), 260, 110);
    SendMouseUp(Form.get(), 260, 110);
    EXPECT_FALSE(Source->Dragging());
    // The site lies at (200, 20) on the form, so (250, 100) arrives as 50,80 and (260, 110) as
    // 60,90. The leave comes before the drop even though the pointer is still over the site.
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "over 0 50,80", "over 2 60,90", "over 1 60,90", "drop 60,90",
                                                "end site 60,90"}));
    EXPECT_EQ(Source->GetHostDockSite(), Site);
    EXPECT_EQ(Source->GetParent(), Site);
    EXPECT_EQ(Site->GetDockClientCount(), 1);
    // The undock size at the pointer, held where it was taken.
    EXPECT_EQ(Source->GetBoundsRect(), Bounds(40, 75, 80, 60));
    EXPECT_FALSE(Source->Floating());
}

TEST_F(DockDrag, BeginDragAtOnceStartsWithoutThePressAndTheThreshold)
{
    // Rules out a start by mouse press, so the drag can come only from the call below.
    Source->SetDragMode(dmManual);
    // Places the pointer first, because BeginDrag takes its grip from there: (30, 25) on the form
    // is (20, 15) in the panel.
    SendMouseMove(Form.get(), 30, 25);
    Source->BeginDrag(true);
    EXPECT_EQ(Events, (std::vector<std::string>{"start"}));
    SendMouseMove(Form.get(), 251, 100);   // the first move is already over the site
    SendMouseUp(Form.get(), 251, 100);
    // With a single move before the release there is an enter and a leave but no state 2. The
    // corner follows from 51 - 20 = 31 and 80 - 15 = 65.
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "over 0 51,80", "over 1 51,80", "drop 51,80", "end site 51,80"}));
    EXPECT_EQ(Source->GetHostDockSite(), Site);
    EXPECT_EQ(Source->GetBoundsRect(), Bounds(31, 65, 80, 60)) << "held where the pointer was when it began";
}

TEST_F(DockDrag, TheDockRectangleIsThinOverAnAcceptingSiteAndThickElsewhere)
{
    bool accept = true;
    // Caught from the handler and read only while the drag is still running.
    TDragDockObject* seen = nullptr;
    Site->OnDockOver = [&](TObject*, TDragDockObject* source, int, int, TDragState, bool& accepted) {
        accepted = accept;
        seen = source;
    };
    SendMouseDown(Source, 20, 15);
    SendMouseMove(Form.get(), 250, 100);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(seen->Floating);
    EXPECT_EQ(seen->GetFrameWidth(), 1);
    // The pointer (250, 100) less the grip (20, 15) gives (230, 85) on the form. During the drag
    // the rectangle is in screen coordinates.
    EXPECT_EQ(seen->DockRect, Bounds(OnScreen(230, 85).X, OnScreen(230, 85).Y, 80, 60));
    accept = false;
    // The site's answer is asked for on a move, so changing accept shows no effect until the
    // pointer moves again.
    SendMouseMove(Form.get(), 255, 100);
    EXPECT_TRUE(seen->Floating);
    EXPECT_EQ(seen->GetFrameWidth(), 4);
    // Ends the drag while accept and seen, which the handler holds by reference, still exist.
    SendKey(VK_ESCAPE);
}

TEST_F(DockDrag, ReleaseAwayFromEverySiteFloatsTheControlInAHostThatGoesWithItsLastClient)
{
    // Refuses without writing to Events, so only the start and the end are left to compare.
    Site->OnDockOver = [](TObject*, TDragDockObject*, int, int, TDragState, bool& accept) { accept = false; };
    SendMouseDown(Source, 20, 15);
    SendMouseMove(Form.get(), 250, 100);   // over the site, which refuses
    SendMouseMove(Form.get(), 600, 500);   // beyond the form
    SendMouseUp(Form.get(), 600, 500);
    const TPoint at = OnScreen(600, 500);
    // A refusing site does not count as a target. With none at the release either, the end is
    // given in screen coordinates.
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "end none " + std::to_string(at.X) + "," + std::to_string(at.Y)}));
    auto* host = dynamic_cast<TCustomDockForm*>(Source->GetHostDockSite());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Source->GetParent(), host);
    EXPECT_TRUE(Source->Floating());
    EXPECT_TRUE(host->GetVisible());
    EXPECT_EQ(host->GetWideText(), u"Kiln 3");
    // The host's client area is the floating rectangle; the client fills it.
    EXPECT_EQ(host->ClientToScreen({0, 0}), (TPoint{at.X - 20, at.Y - 15}));
    EXPECT_EQ(host->GetClientWidth(), 80);
    EXPECT_EQ(host->GetClientHeight(), 60);
    EXPECT_EQ(Source->GetBoundsRect(), Rect(0, 0, 80, 60));
    // The title is not just copied once when the host is made: a later change of the caption
    // reaches it too.
    Source->SetCaption("Kiln 4");
    EXPECT_EQ(host->GetWideText(), u"Kiln 4");

    // Dragged again, a floating control moves its host.
    Events.clear();
    // Gripped at (10, 15) and moved to (40, 45), the control travels by (30, 30). The host's
    // origin therefore goes from (-20, -15) to (10, 15), counted from the first release point.
    SendMouseDown(Source, 10, 15);
    SendMouseMove(Source, 40, 45);
    SendMouseUp(Source, 40, 45);
    EXPECT_EQ(Source->GetHostDockSite(), host);
    EXPECT_EQ(host->ClientToScreen({0, 0}), (TPoint{at.X + 10, at.Y + 15}));

    // Docked into the site, it leaves the host, which frees itself.
    bool hostFreed = false;
    host->OnDestroy = [&](TObject*) { hostFreed = true; };
    Site->OnDockOver = nullptr;
    ASSERT_TRUE(Source->ManualDock(Site));
    // Lets queued messages run before the flag is read, so that a release the host has posted for
    // itself is carried out.
    ProcessPendingMessages();
    EXPECT_TRUE(hostFreed);
    EXPECT_EQ(Source->GetParent(), Site);
}

TEST_F(DockDrag, EscapeAndARefusingOldSiteLeaveEverythingAsItWas)
{
    // Escape during the drag.
    SendMouseDown(Source, 20, 15);
    SendMouseMove(Form.get(), 250, 100);
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(Source->Dragging());
    // The drag is already over, so this release must add nothing to the events compared below.
    SendMouseUp(Form.get(), 250, 100);
    const TPoint at = OnScreen(250, 100);
    // Escape sends the site a leave at the last point, then ends the drag without a target and
    // without a drop.
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "over 0 50,80", "over 1 50,80",
                                                "end none " + std::to_string(at.X) + "," + std::to_string(at.Y)}));
    EXPECT_EQ(Source->GetParent(), Form.get());
    EXPECT_EQ(Source->GetBoundsRect(), Bounds(10, 10, 80, 60));
    EXPECT_EQ(Site->GetDockClientCount(), 0);

    // A docked client whose site will not let it go stays, whether dropped on another site or nowhere.
    ASSERT_TRUE(Source->ManualDock(Site));
    auto* other = new TPanel(Form.get());
    other->SetParent(Form.get());
    // Covers (10, 230) to (160, 290) on the form, so the first drop point below, (50, 250), hits
    // it; (700, 50) lies beyond the form's width of 400.
    other->SetBounds(10, 230, 150, 60);
    other->SetDockSite(true);
    Site->OnUnDock = [this](TObject*, TControl*, TWinControl* to, bool& allow) {
        Events.push_back(std::string("refuse to ") + (to ? "other" : "none"));
        // Vetoes the undocking, which the old site is asked about before anything moves.
        allow = false;
    };
    for (const TPoint to : {TPoint{50, 250}, TPoint{700, 50}}) {
        Events.clear();
        // Source is a child of Site by now; the press is given in the panel's own coordinates, so
        // it needs no adjusting.
        SendMouseDown(Source, 5, 5);
        SendMouseMove(Form.get(), to.X, to.Y);
        SendMouseUp(Form.get(), to.X, to.Y);
        const TPoint end = OnScreen(to.X, to.Y);
        // Even over the willing second site the end names no target, since the refusal cancelled
        // the drop. The test to.X < 100 tells the two points apart.
        EXPECT_EQ(Events, (std::vector<std::string>{"start", std::string("refuse to ") + (to.X < 100 ? "other" : "none"),
                                                    "end none " + std::to_string(end.X) + "," + std::to_string(end.Y)}));
        EXPECT_EQ(Source->GetHostDockSite(), Site);
        EXPECT_EQ(Source->GetParent(), Site);
    }
}

TEST_F(DockDrag, TheStartHandlersObjectTravelsAndStaysTheHandlers)
{
    // Lives on the stack, so the drag must not delete it when it ends; the checks after the
    // release read it again.
    TDragDockObject own(Source);
    // The parameter is a reference to a pointer, which is how the handler puts its own object in
    // place of the default one.
    Source->OnStartDock = [&](TObject*, TDragDockObject*& object) { object = &own; };
    TDragDockObject* dropped = nullptr;
    Site->OnDockDrop = [&](TObject*, TDragDockObject* source, int, int) { dropped = source; };
    SendMouseDown(Source, 20, 15);
    SendMouseMove(Form.get(), 250, 100);
    SendMouseUp(Form.get(), 250, 100);
    EXPECT_EQ(dropped, &own);
    EXPECT_EQ(own.DragTarget, Site);
    // The release is (50, 80) in the site; less the grip (20, 15) that gives (30, 65).
    EXPECT_EQ(own.DockRect, Bounds(30, 65, 80, 60)) << "the site's client coordinates once it docks";
}

TEST_F(DockDrag, AControlFreedByAHandlerOnTheWayEndsTheDragQuietly)
{
    // Freed when it docks, and freed while it is dragged over the site.
    for (const bool onDrop : {true, false}) {
        SCOPED_TRACE(onDrop ? "drop" : "over");
        // Each pass needs a new panel, because the handler deletes the one it is given.
        auto* kiln = new TPanel(Form.get());
        kiln->SetParent(Form.get());
        kiln->SetBounds(10, 100, 60, 40);
        kiln->SetDragKind(dkDock);
        kiln->SetDragMode(dmAutomatic);
        int ended = 0;
        // Counts end events; it has to stay 0, as there is no control left to send one for.
        kiln->OnEndDock = [&](TObject*, TObject*, int, int) { ++ended; };
        Site->OnDockDrop = [&](TObject*, TDragDockObject* source, int, int) {
            if (onDrop)
                delete source->GetControl();
        };
        Site->OnDockOver = [&](TObject*, TDragDockObject* source, int, int, TDragState, bool&) {
            if (!onDrop)
                delete source->GetControl();
        };
        SendMouseDown(kiln, 5, 5);
        // In the "over" pass this move already frees the panel, so the next move and the release
        // run with nothing being dragged. In the "drop" pass the panel lives until the release.
        SendMouseMove(Form.get(), 250, 100);
        SendMouseMove(Form.get(), 255, 105);
        SendMouseUp(Form.get(), 255, 105);
        EXPECT_EQ(ended, 0);
        // In the "drop" pass the panel dies while it is being docked, and the site must not keep
        // it in its client list.
        EXPECT_EQ(Site->GetDockClientCount(), 0);
    }
}

TEST_F(DockDrag, APageControlTakesAClientOnANewSheetAndGivesItUpByItsTab)
{
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(200, 20, 180, 150);
    pages->SetDockSite(true);
    auto* kept = new TTabSheet(Form.get());
    kept->SetPageControl(pages);
    kept->SetCaption("Overview");
    // Site starts at the same corner (200, 20) as the page control, so it is hidden to keep it
    // from being found under the pointer instead.
    Site->SetVisible(false);
    TRect shown;
    // Copies the rectangle during the move, when it still describes the proposed place on the
    // screen.
    pages->OnDockOver = [&](TObject*, TDragDockObject* source, int, int, TDragState, bool&) { shown = source->DockRect; };

    SendMouseDown(Source, 20, 15);
    SendMouseMove(Form.get(), 250, 100);
    EXPECT_EQ(shown, Bounds(OnScreen(200, 20).X, OnScreen(200, 20).Y, 180, 150)) << "the whole page control";
    SendMouseUp(Form.get(), 250, 100);
    ASSERT_EQ(pages->GetPageCount(), 2);
    // The sheet from the setup is page 0, so the one made for the docked client is page 1.
    TTabSheet* sheet = pages->GetPages(1);
    EXPECT_EQ(Source->GetParent(), sheet);
    EXPECT_EQ(pages->GetActivePage(), sheet);
    EXPECT_EQ(Source->GetAlign(), alClient);

    // Over its own page control the client finds no site: dropped there, it floats.
    const TRect tab = pages->TabRect(1);
    // Three pixels in from the corner is inside the tab. The press goes to the page control, yet
    // it is the client of that sheet that starts to drag.
    SendMouseDown(pages, tab.Left + 3, tab.Top + 3);
    EXPECT_TRUE(Source->Dragging());
    SendMouseMove(pages, 60, 80);
    SendMouseUp(pages, 60, 80);
    // The sheet was made for the client and goes with it; the sheet from the setup stays.
    EXPECT_EQ(pages->GetPageCount(), 1);
    EXPECT_EQ(pages->GetPages(0), kept);
    EXPECT_NE(dynamic_cast<TCustomDockForm*>(Source->GetHostDockSite()), nullptr);
    EXPECT_EQ(Source->GetAlign(), alClient) << "it fills its host";
    EXPECT_EQ(Source->GetClientWidth(), 80) << "it floats at the size it had before it docked";

    // A press on a tab without a docked client only selects it.
    SendMouseDown(pages, pages->TabRect(0).Left + 3, pages->TabRect(0).Top + 3);
    EXPECT_FALSE(Source->Dragging());
    SendMouseUp(pages, pages->TabRect(0).Left + 3, pages->TabRect(0).Top + 3);

    // Docked again, a double click on its tab floats it over the sheet it had.
    ASSERT_TRUE(Source->ManualDock(pages));
    // Fetched anew, since the earlier sheet went when its client left.
    sheet = pages->GetPages(1);
    // Has to be read before the double click, which removes the sheet.
    const TPoint sheetOrigin = sheet->ClientToScreen({0, 0});
    SendDblClick(pages, pages->TabRect(1).Left + 3, pages->TabRect(1).Top + 3);
    EXPECT_FALSE(Source->Dragging());
    EXPECT_EQ(pages->GetPageCount(), 1);
    TWinControl* host = Source->GetHostDockSite();
    ASSERT_NE(dynamic_cast<TCustomDockForm*>(host), nullptr);
    EXPECT_EQ(host->ClientToScreen({0, 0}), sheetOrigin);
    EXPECT_EQ(host->GetClientWidth(), 80);
}

TEST_F(DockDrag, AFormDroppedAwayFromEverySiteStandsOnItsOwnThere)
{
    auto* kiln = new TForm(nullptr);
    // The form has no owner, so this pointer frees it when the test ends, before the fixture's own
    // form goes.
    std::unique_ptr<TForm> holder(kiln);
    // Without a border the form has no frame, so its bounds can be compared directly with the
    // docked size.
    kiln->SetBorderStyle(bsNone);
    kiln->SetCaption("Kiln 5");
    kiln->SetBounds(0, 0, 120, 90);
    kiln->SetDragKind(dkDock);
    kiln->SetDragMode(dmAutomatic);
    ASSERT_TRUE(kiln->ManualDock(Site));
    kiln->Show();
    ASSERT_EQ(kiln->GetParent(), Site);

    // Gripped at its very corner, the form lands with that corner exactly on the release point.
    SendMouseDown(kiln, 0, 0);
    SendMouseMove(Form.get(), 700, 400);
    SendMouseUp(Form.get(), 700, 400);
    // Unlike a panel, a form needs no host to float in: it ends with neither dock site nor parent.
    EXPECT_EQ(kiln->GetHostDockSite(), nullptr);
    EXPECT_EQ(kiln->GetParent(), nullptr);
    EXPECT_TRUE(kiln->Floating());
    EXPECT_TRUE(kiln->GetVisible());
    EXPECT_TRUE(kiln->HandleAllocated()) << "a window of its own";
    const TPoint at = OnScreen(700, 400);
    EXPECT_EQ(kiln->GetBoundsRect(), Bounds(at.X, at.Y, 120, 90));
    // Looks the form up by a screen point just inside its corner, which shows that it really
    // stands there and not only that its bounds say so.
    EXPECT_EQ(FindVCLWindow({at.X + 5, at.Y + 5}), kiln);
}
