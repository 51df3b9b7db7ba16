// Forms: modal results through the dialog script and from a timer, closing with its query and actions,
// MDI children inside their frame, window states, the application's exception dialog and hints.
#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Exercises forms, data modules and the application object without a person or real waiting. A
// TUiScript supplies the answers to modal forms and message boxes and must hold them before the
// dialog opens, and a TTestClock lets AdvanceClock run timers and hint pauses by exact amounts.
// Simulated mouse input goes through the controls, and the tests read the outcome from the form,
// the script's records or a rendered image. Application and Screen are shared by all tests, so a
// main form, handler or hint window class set on them has to be put back.
TEST(Form, ShowModalReturnsTheResultTheScriptGives)
{
    TUiScript script;
    TForm dialog(nullptr);
    dialog.SetName("Dialog");
    // Answers are used up in the order they were queued, whichever way they were given: the fixed
    // mrYes serves the first ShowModal, the callback's mrRetry the second.
    script.AnswerModal(mrYes);
    script.OnModal([](TCustomForm* form) { form->SetModalResult(mrRetry); });
    EXPECT_EQ(dialog.ShowModal(), mrYes);
    EXPECT_FALSE(dialog.GetVisible());
    EXPECT_FALSE(dialog.GetModal());
    EXPECT_EQ(dialog.ShowModal(), mrRetry);
    ASSERT_EQ(script.ModalForms().size(), 2u);

    // No answer left: the modal loop refuses instead of waiting for a person.
    EXPECT_THROW(dialog.ShowModal(), EInvalidOperation);
    // The refusal has to unwind completely. A form left visible would make the next ShowModal
    // fail, and a modal level left above 0 would carry over into other tests.
    EXPECT_FALSE(dialog.GetVisible());
    EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST(Form, ModalResultSetFromATimerEndsTheModalLoop)
{
    TTestClock clock;
    TUiScript script;
    TForm dialog(nullptr);
    TTimer timer(&dialog);
    timer.SetInterval(1000);
    timer.SetOnTimer([&](TObject*) { dialog.SetModalResult(mrAbort); });
    // Turns to 0 when OnShow runs; the timer does not touch it. The check at the end therefore
    // proves that the form was shown.
    int shownWhenTicked = -1;
    dialog.OnShow = [&](TObject*) { shownWhenTicked = 0; };
    // The callback runs inside the modal loop. At 999 ms the 1000 ms timer has not fired and the
    // result is still mrNone; one more millisecond fires it, and the result it sets ends the loop.
    script.OnModal([&](TCustomForm*) {
        AdvanceClock(999);
        EXPECT_EQ(dialog.GetModalResult(), mrNone);
        AdvanceClock(1);
    });
    EXPECT_EQ(dialog.ShowModal(), mrAbort);
    EXPECT_EQ(shownWhenTicked, 0);
}

TEST(Form, ShowModalOfAVisibleFormFails)
{
    TForm form(nullptr);
    form.Show();
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

TEST(Form, ModalCloseAsksCloseQueryAndARefusalKeepsTheLoopGoing)
{
    TUiScript script;
    TForm dialog(nullptr);
    int queries = 0;
    dialog.OnCloseQuery = [&](TObject*, bool& canClose) {
        // The first query is refused and the second allowed. Close gives mrCancel, query 1 says
        // no, the posted call sets mrOk, query 2 says yes, and ShowModal returns mrOk.
        canClose = ++queries > 1;
        // Posting delivers the second answer only when the loop handles messages again, after the
        // refusal has been dealt with.
        if (queries == 1)   // refused: the form stays up until the next answer arrives
            PostToUiThread([&] { dialog.SetModalResult(mrOk); });
    };
    std::vector<TCloseAction> actions;
    dialog.OnClose = [&](TObject*, TCloseAction& action) { actions.push_back(action); };
    script.OnModal([&](TCustomForm* form) {
        // On a modal form Close records mrCancel as the result, which the loop then puts to the
        // close query.
        form->Close();
        EXPECT_EQ(form->GetModalResult(), mrCancel);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    // OnClose runs for the accepted close only, so there is one entry although the query ran
    // twice. caHide is the action it is handed by default.
    EXPECT_EQ(actions, (std::vector<TCloseAction>{caHide}));
}

TEST(Form, CloseActionsHideOrFreeTheForm)
{
    // The form has no owner and the test never deletes it: the caFree close further down is what
    // releases it.
    auto* form = new TForm(nullptr);
    form->Show();
    // With no OnClose handler the default action hides the form, so the same object can be shown
    // again.
    form->Close();
    EXPECT_FALSE(form->GetVisible());

    form->Show();
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->Close();
    EXPECT_FALSE(destroyed);  // freed once the waiting messages are handled
    ProcessPendingMessages();
    EXPECT_TRUE(destroyed);
}

TEST(Form, MDIChildStaysInsideItsFrameClientArea)
{
    TForm frame(nullptr);
    Application->SetMainForm(&frame);
    frame.SetFormStyle(fsMDIForm);
    frame.SetBounds(50, 40, 400, 300);
    auto* toolbar = new TPanel(&frame);
    toolbar->SetParent(&frame);
    toolbar->SetHeight(30);
    toolbar->SetAlign(alTop);
    frame.Show();
    // The client area is what the top-aligned toolbar leaves of the 400 by 300 frame: 400 by 270,
    // starting at y 30 in the frame's coordinates.
    EXPECT_EQ(frame.GetMDIClientRect(), Rect(0, 30, 400, 300));

    auto* child = new TForm(&frame);
    child->SetBounds(0, 0, 150, 100);
    // Taking the child style is enough to show the form and make it the active child; no Show call
    // is needed.
    child->SetFormStyle(fsMDIChild);
    EXPECT_TRUE(child->GetVisible());
    EXPECT_EQ(frame.GetMDIChildCount(), 1);
    EXPECT_EQ(frame.GetActiveMDIChild(), child);

    // Child bounds count from the client area's corner, not the frame's. The limit for Top is
    // therefore 270, and both -80 and 500 must be pulled back.
    child->SetBounds(-80, 500, 150, 100);
    EXPECT_GE(child->GetLeft(), 0);
    EXPECT_LT(child->GetTop(), 270);
    const TPoint origin = child->ClientToScreen(Point(0, 0));
    const TPoint area = frame.ClientToScreen(Point(0, 30));
    EXPECT_GE(origin.X, area.X);
    EXPECT_GE(origin.Y, area.Y);

    // The frame's picture shows the child inside the client area: its caption bar under the toolbar.
    child->SetBounds(10, 10, 150, 100);
    std::unique_ptr<TBitmap> image = RenderToImage(&frame);
    // x is the child's left 10 plus 20 along its caption; y is the toolbar's 30, the child's top
    // 10 and 5 down into the caption.
    EXPECT_EQ(PixelOf(image.get(), 10 + 20, 30 + 10 + 5), ColorToRGB(clActiveCaption));
    // The child covers x 10 to 160 and y 40 to 140 of the frame, so this point shows bare
    // workspace.
    EXPECT_EQ(PixelOf(image.get(), 300, 250), ColorToRGB(clAppWorkSpace));

    auto* second = new TForm(&frame);
    second->SetFormStyle(fsMDIChild);
    EXPECT_EQ(frame.GetActiveMDIChild(), second);
    frame.Next();
    EXPECT_EQ(frame.GetActiveMDIChild(), child);
    // Two children share the height: 270 / 2 = 135 each, at the full width of 400.
    frame.Tile();   // the active child first
    EXPECT_EQ(child->GetBoundsRect(), Rect(0, 0, 400, 135));
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 135, 400, 270));
    // Each child gets three quarters of the area, 300 by 202 (202.5 rounded down), and each step
    // shifts by 21. The second one in line thus ends at 21 + 300 = 321 and 21 + 202 = 223.
    frame.Cascade(); // the active child last, on top
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 0, 300, 202));
    EXPECT_EQ(child->GetBoundsRect(), Rect(21, 21, 321, 223));

    child->SetWindowState(wsMaximized);
    EXPECT_EQ(child->GetBoundsRect(), Rect(0, 0, 400, 270));
    // Leaving the maximised state brings back the cascaded bounds, so maximising must not
    // overwrite them.
    child->SetWindowState(wsNormal);
    EXPECT_EQ(child->GetBoundsRect(), Rect(21, 21, 321, 223));
    // The frame lives on the stack, and the data module test starts by requiring that there is no
    // main form.
    Application->SetMainForm(nullptr);
}

TEST(Form, MDIChildFollowsTheClientAreaWhenTheAlignedControlsGrow)
{
    TForm frame(nullptr);
    frame.SetFormStyle(fsMDIForm);
    frame.SetBounds(0, 0, 400, 300);
    auto* toolbar = new TPanel(&frame);
    toolbar->SetParent(&frame);
    // Without a bevel the toolbar is plain lime right up to its edges, which the pixel checks on
    // its last row and column rely on.
    toolbar->SetBevelOuter(bvNone);
    toolbar->SetColor(clLime);
    toolbar->SetHeight(30);
    toolbar->SetAlign(alTop);
    frame.Show();
    auto* child = new TForm(&frame);
    // The top of -50 is set while this is still an ordinary form; it is corrected to 0 when the
    // form becomes a child.
    child->SetBounds(10, -50, 150, 100);
    child->SetFormStyle(fsMDIChild);
    EXPECT_EQ(child->GetTop(), 0);

    // Only the toolbar changes here. The child has to be moved along by the frame, as nothing sets
    // its bounds again before the check.
    toolbar->SetHeight(60);
    EXPECT_EQ(frame.GetMDIClientRect(), Rect(0, 60, 400, 300));
    EXPECT_GE(child->ClientToScreen(Point(0, 0)).Y, frame.ClientToScreen(Point(0, 60)).Y);
    // Even a child larger than the client area never paints over the toolbar.
    child->SetBounds(0, 0, 1000, 1000);
    std::unique_ptr<TBitmap> image = RenderToImage(&frame);
    // All three points lie in the strip from y 30 to 60 that the toolbar gained by growing; y 59
    // is its last row and x 399 its last column.
    for (TPoint onToolbar : {Point(20, 40), Point(300, 59), Point(399, 35)})
        EXPECT_EQ(PixelOf(image.get(), onToolbar.X, onToolbar.Y), clLime) << onToolbar.X << "," << onToolbar.Y;
}

TEST(Form, MDIChildNeedsAFrame)
{
    // This form has no owner and no main form is set, so there is no frame it could belong to.
    TForm lonely(nullptr);
    EXPECT_THROW(lonely.SetFormStyle(fsMDIChild), EInvalidOperation);
}

TEST(Form, PlacementKeepsTheNormalBoundsWhileMaximised)
{
    TForm form(nullptr);
    form.SetBounds(30, 40, 200, 100);
    form.Show();
    form.SetWindowState(wsMaximized);
    EXPECT_EQ(form.GetWidth(), Screen->GetWorkAreaRect().Width());
    TWindowPlacement placement;
    ASSERT_TRUE(GetWindowPlacement(form.GetHandle(), &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The rectangle holds edges, not a size: 30 + 200 = 230 and 40 + 100 = 140. It keeps the
    // bounds from before maximising, not the current ones.
    EXPECT_EQ(placement.rcNormalPosition, Rect(30, 40, 230, 140));

    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = Rect(5, 6, 105, 56);
    // One call both ends the maximised state and applies the new normal rectangle, here 100 by 50
    // at (5, 6).
    ASSERT_TRUE(SetWindowPlacement(form.GetHandle(), &placement));
    EXPECT_EQ(form.GetWindowState(), wsNormal);
    EXPECT_EQ(form.GetBoundsRect(), Rect(5, 6, 105, 56));
}

TEST(Form, ScreenCenterPlacesTheFormOnFirstShowAtTheSizeOnShowGaveIt)
{
    // In the second round OnShow grows the form from 200 by 100 to 240 by 172. Centring before
    // OnShow would leave it 20 too far right and 36 too low.
    for (bool sizedOnShow : {false, true}) {
        SCOPED_TRACE(sizedOnShow ? "sized in OnShow" : "sized before");
        TForm form(nullptr);
        form.SetBounds(0, 0, 200, 100);
        form.SetPosition(poScreenCenter);
        if (sizedOnShow)
            form.OnShow = [&form](TObject*) { form.SetBounds(form.GetLeft(), form.GetTop(), 240, 172); };
        form.Show();
        EXPECT_EQ(form.GetLeft(), (Screen->GetWidth() - form.GetWidth()) / 2);
        EXPECT_EQ(form.GetTop(), (Screen->GetHeight() - form.GetHeight()) / 2);
    }
}

TEST(Form, AFormCentredOnAShortOrEdgeOwnerStaysOnTheScreen)
{
    // A dialog taller or wider than its owner, centred on it, would otherwise put its caption above the
    // screen or its buttons past its edge, where no pointer reaches them.
    const int screenWidth = Screen->GetWidth();
    const int screenHeight = Screen->GetHeight();
    // The dialog is 200 by 300. Plain centring gives a top of (60 - 300) / 2 = -120 in the first
    // case and a left of (60 - 200) / 2 = -70 in the second, both raised to 0. In the third it
    // would end 50 past the right edge and 125 past the bottom, so it is pulled back to sit flush
    // with both.
    struct Case {
        const char* what;
        TRect owner;
        TPoint dialog;
    } cases[] = {
        {"a short owner at the top", Rect(0, 0, 400, 60), {100, 0}},
        {"a narrow owner at the left", Rect(0, 100, 60, 700), {0, 250}},
        {"an owner at the bottom right", Rect(screenWidth - 100, screenHeight - 50, screenWidth, screenHeight),
         {screenWidth - 200, screenHeight - 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm owner(nullptr);
        owner.SetBounds(c.owner.Left, c.owner.Top, c.owner.Width(), c.owner.Height());
        owner.Show();
        // Declared after its owner, the dialog is destroyed first. In the other order the owner
        // would try to free an object on the stack.
        TForm dialog(&owner);
        dialog.SetBounds(0, 0, 200, 300);
        dialog.SetPosition(poOwnerFormCenter);
        dialog.Show();
        EXPECT_EQ(TPoint(dialog.GetLeft(), dialog.GetTop()), c.dialog);
    }
}

TEST(Application, ExceptionDialogShowsTheMessageAndAbortIsSilent)
{
    TUiScript script;
    script.AnswerMessageBox(IDOK);
    Application->SetTitle("Vapordeck");
    try {
        // HandleException is not given the exception; it picks up the one being handled, so it has
        // to be called inside the catch block.
        throw EConvertError("'x' is not a valid integer value");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    try {
        throw EAbort("");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // Two exceptions were handled but one box appeared: EAbort shows none.
    ASSERT_EQ(script.MessageBoxes().size(), 1u);
    // The dialog adds the closing full stop; the message itself has none.
    EXPECT_EQ(script.MessageBoxes()[0].Text, "'x' is not a valid integer value.");
    EXPECT_EQ(script.MessageBoxes()[0].Caption, "Vapordeck");

    std::string seen;
    // While a handler is set it takes the place of the dialog, so the box count stays at 1 below.
    // An exception from the standard library reaches it as an Exception with the same message.
    Application->OnException = [&](TObject*, Exception* e) { seen = e->Message(); };
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The handler refers to a local string, so it must be removed before the test returns.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "disk full");
    EXPECT_EQ(script.MessageBoxes().size(), 1u);
}

TEST(Application, AHandlerExceptionDuringInputGoesToTheExceptionDialog)
{
    TUiScript script;
    script.AnswerMessageBox(IDOK);
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    form.OnClick = [](TObject*) { throw Exception("Kiln not answering"); };
    form.Show();
    // The handler's exception must not come out of SendClick: the input path catches it and passes
    // it to the application's dialog.
    SendClick(&form, 10, 10);
    ASSERT_EQ(script.MessageBoxes().size(), 1u);
    EXPECT_EQ(script.MessageBoxes()[0].Text, "Kiln not answering.");
    EXPECT_EQ(script.MessageBoxes()[0].Flags, MB_OK | MB_ICONSTOP);
}

TEST(Application, HintShowsAfterThePauseAndHidesAfterTheHidePause)
{
    TTestClock clock;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 80, 40);
    // The bar splits the hint: the part before it appears in the hint window, the part after it
    // becomes Application's hint as soon as the pointer arrives, before any pause.
    panel->SetHint("Chamber temperature|Temperature of the chamber air");
    panel->SetShowHint(true);
    AnsiString hintShown;
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = [&](TMessage& message) {
        if (message.Msg == CM_HINTSHOW)
            hintShown = reinterpret_cast<THintInfo*>(message.LParam)->HintStr;
        old(message);
    };
    form.Show();
    SendMouseMove(panel, 5, 5);
    EXPECT_EQ(Application->GetHint(), "Temperature of the chamber air");
    // One millisecond short of the pause nothing may show; the next one brings up the hint.
    AdvanceClock(Application->GetHintPause() - 1);
    EXPECT_FALSE(Application->IsHintActive());
    AdvanceClock(1);
    ASSERT_TRUE(Application->IsHintActive());
    EXPECT_EQ(hintShown, "Chamber temperature");
    EXPECT_EQ(Application->GetHintWindow()->GetCaption(), "Chamber temperature");
    AdvanceClock(Application->GetHintHidePause());
    EXPECT_FALSE(Application->IsHintActive());
    // The replacement refers to locals that are destroyed before the form and its panel, so a
    // message during teardown would otherwise reach dead variables.
    panel->WindowProc = old;

    // A click cancels a waiting hint.
    SendMouseMove(&form, 150, 150);
    SendMouseMove(panel, 6, 6);
    SendMouseDown(panel, 6, 6);
    // Waiting twice the pause shows that the click dropped the hint and did not merely start the
    // wait again.
    AdvanceClock(Application->GetHintPause() * 2);
    EXPECT_FALSE(Application->IsHintActive());
    SendMouseUp(panel, 6, 6);
}

// A control with no hint text of its own is still asked for one when the pointer rests on it; what it
// answers shows, and an empty answer shows nothing.
TEST(Application, AControlWithoutAHintOfItsOwnGivesOneWhenAsked)
{
    TTestClock clock;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 80, 40);
    panel->SetShowHint(true);
    AnsiString answer;
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = [&](TMessage& message) {
        // The usual handling runs first, so the answer written afterwards is the one that stands.
        old(message);
        if (message.Msg == CM_HINTSHOW)
            reinterpret_cast<THintInfo*>(message.LParam)->HintStr = answer;
    };
    form.Show();
    int x = 5;
    for (const AnsiString text : {"Door 2", ""}) {
        SCOPED_TRACE(text);
        answer = text;
        SendMouseMove(&form, 150, 150);
        // Leaving for the form and coming back at a new x (6, then 7) makes every round a fresh
        // arrival with its own pause.
        SendMouseMove(panel, ++x, 5);
        AdvanceClock(Application->GetHintPause());
        EXPECT_EQ(Application->IsHintActive(), !text.empty());
        if (!text.empty()) {
            EXPECT_EQ(Application->GetHintWindow()->GetCaption(), text);
        }
    }
    panel->WindowProc = old;
}

// Windowless buttons that take their panel's ShowHint show their own hints once the panel's is turned
// on, a disabled one as well: the pointer is on it though its clicks go to the panel.
TEST(Application, WindowlessButtonsFollowTheirParentsShowHintAndShowTheirHintsEnabledOrNot)
{
    TTestClock clock;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 120, 40);
    auto* open = new TSpeedButton(&form);
    open->SetParent(panel);
    open->SetBounds(0, 0, 40, 40);
    open->SetHint("Open the door");
    auto* close = new TSpeedButton(&form);
    close->SetParent(panel);
    close->SetBounds(60, 0, 40, 40);
    close->SetHint("Close the door");
    close->SetEnabled(false);
    // Neither button sets ShowHint itself. Turning it on for the panel after the buttons were
    // added has to reach both of them.
    panel->SetShowHint(true);
    EXPECT_TRUE(open->GetShowHint());
    EXPECT_TRUE(close->GetShowHint());
    form.Show();
    for (auto [button, text] : {std::pair{open, "Open the door"}, std::pair{close, "Close the door"}}) {
        SCOPED_TRACE(text);
        // A speed button has no window, so the move goes to the panel at x 10 or 70, and the
        // button under that point has to be found from there.
        SendMouseMove(panel, button->GetLeft() + 10, 10);
        AdvanceClock(Application->GetHintPause());
        ASSERT_TRUE(Application->IsHintActive());
        EXPECT_EQ(Application->GetHintWindow()->GetCaption(), text);
    }
    Application->CancelHint();
}

namespace {
// This class and the one below add nothing but their type, which lets dynamic_cast tell which
// class made a window. The inherited constructors are needed so that a class reference can create
// them.
class TChamberHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
};
class TDoorHintWindow : public TChamberHintWindow {
public:
    using TChamberHintWindow::TChamberHintWindow;
};
}  // namespace

// A hint window class answers for its own class and its bases, never for a class derived from it; an
// empty one makes the framework's hint window.
TEST(Application, HintWindowClassesKnowTheirBases)
{
    const THintWindowClass plain, base = THintWindowClass::Of<THintWindow>(),
                                  chamber = THintWindowClass::Of<TChamberHintWindow>(),
                                  door = THintWindowClass::Of<TDoorHintWindow>();
    // An empty class reference inherits from nothing, not even THintWindow, although its Create
    // still returns a window.
    EXPECT_FALSE(plain.InheritsFrom<THintWindow>());
    EXPECT_TRUE(base.InheritsFrom<THintWindow>());
    EXPECT_FALSE(base.InheritsFrom<TChamberHintWindow>());
    EXPECT_TRUE(chamber.InheritsFrom<THintWindow>());
    EXPECT_TRUE(door.InheritsFrom<TChamberHintWindow>());
    // The lookup goes on above THintWindow to more distant bases.
    EXPECT_TRUE(door.InheritsFrom<TControl>());
    EXPECT_FALSE(chamber.InheritsFrom<TDoorHintWindow>());
    EXPECT_FALSE(door.InheritsFrom<TForm>());
    // Created without an owner, the window belongs to the caller, hence the unique_ptr.
    std::unique_ptr<THintWindow> made(door.Create(nullptr));
    EXPECT_NE(dynamic_cast<TDoorHintWindow*>(made.get()), nullptr);
    std::unique_ptr<THintWindow> framework(plain.Create(nullptr));
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(dynamic_cast<TChamberHintWindow*>(framework.get()), nullptr);
}

// The application's hint window class makes the windows of the hints that follow; a control's CM_HINTSHOW
// may still pick another class for its own hint.
TEST(Application, HintsShowInWindowsOfTheApplicationsHintWindowClass)
{
    TTestClock clock;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 80, 40);
    panel->SetHint("Door");
    panel->SetShowHint(true);
    bool panelPicksDoor = false;
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = [&](TMessage& message) {
        // The pick is written before the usual handling runs and applies to this one hint. The
        // third case proves that it does not stick.
        if (message.Msg == CM_HINTSHOW && panelPicksDoor)
            reinterpret_cast<THintInfo*>(message.LParam)->HintWindowClass = THintWindowClass::Of<TDoorHintWindow>();
        old(message);
    };
    form.Show();
    int x = 5;
    // Brings up a new hint from scratch: the pointer leaves the panel, returns at a new point and
    // rests for the full pause.
    const auto showHint = [&] {
        SendMouseMove(&form, 150, 150);
        SendMouseMove(panel, ++x, 5);
        AdvanceClock(Application->GetHintPause());
        EXPECT_TRUE(Application->IsHintActive());
        return Application->GetHintWindow();
    };
    // TDoorHintWindow derives from TChamberHintWindow, so a door window counts as both and the
    // second case expects true twice.
    struct Case { const char* name; THintWindowClass appClass; bool panelPicks; bool chamber, door; } cases[] = {
        {"chamber windows", THintWindowClass::Of<TChamberHintWindow>(), false, true, false},
        {"the control's pick", THintWindowClass::Of<TChamberHintWindow>(), true, true, true},
        {"back to the application's", THintWindowClass::Of<TChamberHintWindow>(), false, true, false},
        {"the framework's", THintWindowClass(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application->SetHintWindowClass(c.appClass);
        panelPicksDoor = c.panelPicks;
        THintWindow* window = showHint();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dynamic_cast<TChamberHintWindow*>(window) != nullptr, c.chamber);
        EXPECT_EQ(dynamic_cast<TDoorHintWindow*>(window) != nullptr, c.door);
        EXPECT_EQ(window->GetCaption(), "Door");
        // Ends this hint so that the next round has to make a window of its own class instead of
        // finding one still showing.
        Application->CancelHint();
    }
    Application->SetHintWindowClass(THintWindowClass());
    panel->WindowProc = old;
}

namespace {

// A data module as a program declares one: its components made in the constructor, its handlers bound there.
class TTestDataModule : public TDataModule {
public:
    explicit TTestDataModule(TComponent* owner) : TDataModule(owner)
    {
        // The module owns the component and frees it, so both handlers can use its presence to
        // tell whether they run at the right moment.
        Connection = new TComponent(this);
        Connection->SetName("Connection");
        // The handler is bound in the constructor but runs only when AfterConstruction is called,
        // by which time Connection exists.
        OnCreate = [this](TObject* sender) {
            Log.push_back(sender == this && FindComponent("Connection") ? "create" : "create too early");
        };
        OnDestroy = [this](TObject*) {
            // The owned components are still there, and the module knows it is going.
            Log.push_back(FindComponent("Connection") && ComponentState().Contains(csDestroying) ? "destroy"
                                                                                                 : "destroy too late");
            if (Destroyed)
                *Destroyed = Log;
        };
    }
    TComponent* Connection = nullptr;
    std::vector<std::string> Log;
    // Log dies with the module, so OnDestroy copies it here. The target must outlive the module;
    // when null, nothing is copied.
    std::vector<std::string>* Destroyed = nullptr;
};

}  // namespace

TEST(DataModule, CreateFormFiresOnCreateOnceAndTheModuleNeverBecomesTheMainForm)
{
    ASSERT_EQ(Application->GetMainForm(), nullptr);
    // Screen is shared, so the counts are compared with this starting value and not with zero.
    const int modulesBefore = Screen->GetDataModuleCount();
    TTestDataModule* module = nullptr;
    // CreateForm fills the pointer, makes Application the owner and fires OnCreate itself; the log
    // already holds one entry when it returns.
    Application->CreateForm(module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetOwner(), Application);
    EXPECT_EQ(module->Log, (std::vector<std::string>{"create"}));
    module->AfterConstruction();   // a second call does not fire OnCreate again
    EXPECT_EQ(module->Log.size(), 1u);
    EXPECT_EQ(Application->GetMainForm(), nullptr);
    ASSERT_EQ(Screen->GetDataModuleCount(), modulesBefore + 1);
    EXPECT_EQ(Screen->GetDataModule(modulesBefore), module);

    TForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(Application->GetMainForm(), form);   // the first form, not the first module

    std::vector<std::string> log;
    module->Destroyed = &log;
    // Deleting a module that Application owns is allowed: it takes itself off Screen's list, so
    // the index that held it is now out of range.
    delete module;
    EXPECT_EQ(log, (std::vector<std::string>{"create", "destroy"}));
    EXPECT_EQ(Screen->GetDataModuleCount(), modulesBefore);
    EXPECT_THROW(Screen->GetDataModule(modulesBefore), EListError);
    // Deleting the main form also clears Application's reference to it.
    delete form;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
}

TEST(DataModule, OwnerFreesTheModuleWithItsOnDestroy)
{
    std::vector<std::string> log;
    {
        TComponent owner(nullptr);
        auto* module = new TTestDataModule(&owner);
        // A module made with plain new gets no OnCreate until this call, which CreateForm would
        // otherwise make.
        module->AfterConstruction();
        // The log is declared outside the block because the owner frees the module at the closing
        // brace, and OnDestroy writes to it then.
        module->Destroyed = &log;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"create", "destroy"}));
}

TEST(Form, ResizeListenersFollowTheFormsOwnHandlerAndMayLeaveWhileBeingTold)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    std::vector<std::string> told;
    // Plain objects serve as keys: a listener is added, replaced, looked up and removed by its
    // address.
    TObject first, second;
    form.OnResize = [&](TObject*) { told.push_back("form"); };
    form.AddResizeListener(&first, [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        told.push_back("first");
        form.RemoveResizeListener(&second);   // a listener gone before its turn is not called
    });
    form.AddResizeListener(&second, [&](TObject*) { told.push_back("second"); });
    // Every SetBounds in this test changes the width, since the handlers are expected to run on a
    // change of size.
    form.SetBounds(0, 0, 320, 200);
    EXPECT_EQ(told, (std::vector<std::string>{"form", "first"}));

    // Adding again replaces the handler; a failing form handler does not keep the listeners from their turn.
    told.clear();
    form.OnResize = [&](TObject*) {
        told.push_back("form");
        throw Exception("form handler failed");
    };
    form.AddResizeListener(&first, [&](TObject*) { told.push_back("first again"); });
    // With a listener registered, the form handler's exception is kept from the caller; once the
    // last one is removed, the same failure comes out of SetBounds.
    EXPECT_NO_THROW(form.SetBounds(0, 0, 340, 200));
    EXPECT_EQ(told, (std::vector<std::string>{"form", "first again"}));
    EXPECT_TRUE(form.HasResizeListener(&first));
    form.RemoveResizeListener(&first);
    EXPECT_FALSE(form.HasResizeListener(&first));

    // Without listeners the form's handler fails as before.
    EXPECT_THROW(form.SetBounds(0, 0, 360, 200), Exception);
}
