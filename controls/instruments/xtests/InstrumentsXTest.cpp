// Instrument controls in a real window under the real pointer: the liquid indicator's hover colour and
// hover width follow the pointer in and out, and the effect label and the shadow button answer a real click.
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvsystem.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/Filer.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Maroon = 0x000040;

class InstrumentsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(60, 60, 420, 260);
        Readout = new TZUrodoLiquidIndicator(Form.get());
        Readout->SETSignNumber(4);
        Readout->SETInnerBevel(bkNone);
        Readout->SETOuterBevel(bkNone);
        Readout->SETBackColor(Maroon);
        Readout->SETNumberForeColor(Red);
        Readout->SETNumberBackColor(Maroon);
        Readout->SETNumberForeColor1(clLime);
        Readout->SETMouseAction(maBoth);
        Readout->SetParent(Form.get());
        Readout->SetBounds(10, 20, 129, 41);
        Readout->SETIndicatorString("8888");
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    // How many pixels of the form's picture on the screen show colour inside the readout.
    int ScreenPixels(TColor colour)
    {
        auto shot = GrabFromScreen(Form.get());
        int count = 0;
        for (int y = 20; y < 61; ++y)
            for (int x = 10; x < 139; ++x)
                count += PixelOf(shot.get(), x, y) == colour;
        return count;
    }
    std::unique_ptr<TForm> Form;
    TZUrodoLiquidIndicator* Readout = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(InstrumentsOnScreen, TheReadoutLightsInItsHoverColourWhileThePointerIsOverIt)
{
    Input->MoveTo(ScreenPointOf(Form.get(), {300, 200}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    const int lit = ScreenPixels(Red);
    ASSERT_GT(lit, 0);
    EXPECT_EQ(ScreenPixels(clLime), 0);

    Input->MoveTo(ScreenPointOf(Readout, {64, 20}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return Readout->GetMouseInside(); }));
    ProcessPendingMessages();
    EXPECT_EQ(ScreenPixels(Red), 0);
    EXPECT_GT(ScreenPixels(clLime), lit);   // the hover width thickens the segments too

    Input->MoveTo(ScreenPointOf(Form.get(), {300, 200}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return !Readout->GetMouseInside(); }));
    ProcessPendingMessages();
    EXPECT_EQ(ScreenPixels(Red), lit);
    EXPECT_EQ(ScreenPixels(clLime), 0);
}

TEST_F(InstrumentsOnScreen, ALabelAndAShadowButtonAnswerARealClick)
{
    auto* label = new TMvLabel(Form.get());
    label->SetParent(Form.get());
    label->SetBounds(10, 90, 150, 40);
    label->SetCaption("Kiln 3");
    auto* button = new TMvShadowButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(200, 90, 110, 30);
    button->SetCaption("Start");
    int labelClicks = 0, buttonClicks = 0;
    label->OnClick = [&](TObject*) { ++labelClicks; };
    button->OnClick = [&](TObject*) { ++buttonClicks; };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(label, {75, 20}));
    Input->Click(ScreenPointOf(button, {50, 12}));
    Input->Click(ScreenPointOf(button, {107, 27}));   // on the shadow only
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(labelClicks, 1);
    EXPECT_EQ(buttonClicks, 1);
}

TEST_F(InstrumentsOnScreen, DemoAndPowerButtonsAnswerTheRealPointerAndTheSpaceKey)
{
    auto* demo = new TMvDemoButton(Form.get());
    demo->SetParent(Form.get());
    demo->SetBounds(10, 150, 150, 25);
    demo->SetCaption("Demo");
    demo->SetTabStop(true);
    demo->SetFlat(true);
    auto* power = new TMvPowerButton(Form.get());
    power->SetParent(Form.get());
    power->SetBounds(200, 150, 125, 25);
    power->SetCaption("Power");
    power->SetTabStop(true);
    int demoClicks = 0;
    std::vector<bool> activeAtClick;
    demo->OnClick = [&](TObject*) { ++demoClicks; };
    power->OnClick = [&](TObject*) { activeAtClick.push_back(power->GetActive()); };
    ProcessPendingMessages();

    // A flat demo button shows its bevel while the pointer is over it.
    Input->MoveTo(ScreenPointOf(demo, {75, 12}));
    ASSERT_TRUE(WaitUntil([&] { return demo->GetHot(); }, 20000));
    // A click clicks once and focuses; a press dragged off and released outside clicks nothing; space clicks.
    Input->Click(ScreenPointOf(demo, {75, 12}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(demoClicks, 1);
    EXPECT_TRUE(demo->Focused());
    Input->Drag(ScreenPointOf(demo, {75, 12}), ScreenPointOf(Form.get(), {100, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(demoClicks, 1);
    EXPECT_FALSE(demo->GetDown());
    Input->Key(VK_SPACE);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(demoClicks, 2);

    // Each completed click of the power button toggles Active before OnClick; a press taken off does not.
    Input->Click(ScreenPointOf(power, {60, 12}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(power->GetActive());
    Input->Drag(ScreenPointOf(power, {60, 12}), ScreenPointOf(Form.get(), {380, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(power->GetActive());
    EXPECT_FALSE(power->GetPressed());
    ASSERT_TRUE(WaitUntil([&] { return power->Focused(); }, 20000));
    Input->Key(VK_SPACE);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(power->GetActive());
    EXPECT_EQ(activeAtClick, (std::vector<bool>{true, false}));
}

TEST_F(InstrumentsOnScreen, AnAnimatedButtonPlaysItsStripOnARealClickOnItsMaskOnly)
{
    auto* list = new TMvBitmapList(Form.get());
    TBitmap strip;
    strip.SetSize(60, 20);
    const TColor frames[] = {clRed, clLime, clBlue};
    for (int i = 0; i < 3; ++i) {
        strip.GetCanvas()->GetBrush()->SetColor(frames[i]);
        strip.GetCanvas()->FillRect(Bounds(i * 20, 0, 20, 20));
    }
    list->GetBitmaps()->Add(&strip);
    TBitmap mask;   // the left half black: only there does a click count
    mask.SetSize(20, 20);
    mask.GetCanvas()->GetBrush()->SetColor(clWhite);
    mask.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    mask.GetCanvas()->GetBrush()->SetColor(clBlack);
    mask.GetCanvas()->FillRect(Rect(0, 0, 10, 20));
    list->GetBitmaps()->Add(&mask);
    auto* button = new TMvAniButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(10, 150, 20, 20);
    button->SetBitmapList(list);
    button->SetBitmapIndex(0);
    button->SetMaskIndex(1);
    button->SetImageCount(3);
    button->SetInterval(150);
    int clicks = 0;
    bool moved = false;
    button->OnClick = [&](TObject*) { ++clicks; };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(button, {15, 10}));   // on the white half of the mask
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->GetTimer()->GetEnabled());

    Input->Click(ScreenPointOf(button, {5, 10}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->GetTimer()->GetEnabled()) << "the click started no animation";
    // The thread timer plays the strip forward and back on the user-interface thread, then stops.
    ASSERT_TRUE(WaitUntil([&] {
        if (button->GetCurrentFrame() > 0)
            moved = true;
        return !button->GetTimer()->GetEnabled();
    }, 20000));
    EXPECT_TRUE(moved) << "no later frame was shown";
    EXPECT_EQ(button->GetCurrentFrame(), 0);
}

TEST_F(InstrumentsOnScreen, ARockerFiresTheHalfARealPressCompletesAndNothingForAPressTakenOff)
{
    auto* rocker = new TMvRocker(Form.get());
    rocker->SetParent(Form.get());
    rocker->SetBounds(10, 150, 12, 40);
    rocker->SetStyle(rsSwitch);
    int upper = 0, lower = 0;
    rocker->OnUpperClick = [&](TObject*) { ++upper; };
    rocker->OnLowerClick = [&](TObject*) { ++lower; };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(rocker, {6, 30}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(rocker->GetState(), Mvrocker::stLowerDown);
    Input->Click(ScreenPointOf(rocker, {6, 30}));   // the half it rests on: nothing
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(lower, 1);
    // Pressed on the upper half, dragged off and released outside: nothing fires, the state goes back.
    Input->Drag(ScreenPointOf(rocker, {6, 8}), ScreenPointOf(Form.get(), {200, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(rocker->GetState(), Mvrocker::stLowerDown);
    // Dragged off and back in before the release, the press completes.
    Input->MoveTo(ScreenPointOf(rocker, {6, 8}));
    Input->Press();
    Input->MoveTo(ScreenPointOf(Form.get(), {200, 230}));
    Input->MoveTo(ScreenPointOf(rocker, {6, 9}));
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(rocker->GetState(), Mvrocker::stUpperDown);
}

TEST_F(InstrumentsOnScreen, AnLedCheckBoxTogglesOnARealClickOnItsLedAndOnSpaceNotOnItsCaption)
{
    auto* led = new TMvCheckLed(Form.get());
    led->SetParent(Form.get());
    led->SetBounds(10, 150, 125, 25);
    led->SetCaption("Fan");
    led->SetTabStop(true);
    int changes = 0;
    led->OnChange = [&](TObject*) { ++changes; };
    ProcessPendingMessages();
    const TRect box = led->GetLedRect();
    const TPoint onLed{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    const TRect text = led->GetTextRect();
    const TPoint onCaption{(text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2};

    Input->MoveTo(ScreenPointOf(led, onLed));
    ASSERT_TRUE(WaitUntil([&] { return led->GetHot(); }, 20000)) << "the LED under the pointer is not hot";
    Input->MoveTo(ScreenPointOf(Form.get(), {300, 230}));
    ASSERT_TRUE(WaitUntil([&] { return !led->GetHot(); }, 20000));

    Input->Click(ScreenPointOf(led, onCaption));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(led->GetChecked());
    Input->Click(ScreenPointOf(led, onLed));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(led->GetChecked());
    EXPECT_EQ(changes, 1);
    // Pressed on the LED and released off it: unchanged, no event.
    Input->Drag(ScreenPointOf(led, onLed), ScreenPointOf(Form.get(), {300, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(led->GetChecked());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(WaitUntil([&] { return led->Focused(); }, 20000));
    Input->Key(VK_SPACE);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(led->GetChecked());
    EXPECT_EQ(changes, 2);
}

TEST_F(InstrumentsOnScreen, AnUpDownHeldUnderTheRealPointerRepeatsAndAReleaseOffItsHalfFiresNothing)
{
    auto* upDown = new TMvUpDown(Form.get());
    upDown->SetParent(Form.get());
    upDown->SetBounds(10, 150, 17, 25);
    upDown->SetRepeatPause(30);
    int ups = 0, downs = 0;
    upDown->OnUpClick = [&](TObject*) { ++ups; };
    upDown->OnDownClick = [&](TObject*) { ++downs; };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(upDown, {8, 18}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_GE(downs, 1);
    const int downsClicked = downs;
    // Held on the upper half: the repeat fires while the button stays down, and the release once more.
    Input->MoveTo(ScreenPointOf(upDown, {8, 5}));
    Input->Press();
    ASSERT_TRUE(WaitUntil([&] { return ups >= 3; }, 20000)) << "holding the button did not repeat";
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    const int afterRelease = ups;
    ProcessPendingMessages();
    EXPECT_EQ(ups, afterRelease) << "the repeat went on after the release";
    // Pressed on the lower half and released off it: nothing (no repeat, however slow the machine).
    upDown->SetRepeatClick(false);
    Input->Drag(ScreenPointOf(upDown, {8, 18}), ScreenPointOf(Form.get(), {300, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(downs, downsClicked);
}

TEST_F(InstrumentsOnScreen, ARealClickOutsideATurnedReadoutsOutlineGoesToWhatLiesBehindIt)
{
    auto* tilted = new TZUrodoLiquidIndicator(Form.get());
    tilted->SetParent(Form.get());
    tilted->SetBounds(200, 80, 172, 36);
    tilted->IncludeComponentState(csLoading);
    tilted->Loaded();
    tilted->SETIndicatorAngle(450);
    ASSERT_EQ(tilted->GetWidth(), 147);
    int onReadout = 0, onForm = 0;
    tilted->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++onReadout; };
    Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++onForm; };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(tilted, {3, 3}));   // inside the window's box, outside the turned outline
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(onReadout, 0);
    EXPECT_EQ(onForm, 1);
    Input->Click(ScreenPointOf(tilted, {73, 73}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(onReadout, 1);
    EXPECT_EQ(onForm, 1);
}

TEST_F(InstrumentsOnScreen, ATransparentBitmapButtonAnswersARealClickOnItsGlyphOnly)
{
    auto* button = new TMvBitmapButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(10, 150, 50, 30);
    TBitmap glyph;   // the left half drawn, the right half in the button's colour: see-through
    glyph.SetSize(40, 20);
    glyph.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
    glyph.GetCanvas()->GetBrush()->SetColor(clNavy);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    button->SetGlyph(&glyph);
    button->SetTransparent(true);
    int clicks = 0, ups = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    ProcessPendingMessages();
    // The glyph lies centred: (5, 5) to (45, 25).
    Input->Click(ScreenPointOf(button, {35, 15}));   // on the see-through half
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 0);
    Input->Click(ScreenPointOf(button, {12, 15}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ups, 1);
    Input->Drag(ScreenPointOf(button, {12, 15}), ScreenPointOf(Form.get(), {300, 230}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ups, 1) << "a release that completes no click reaches no OnMouseUp";
}

TEST_F(InstrumentsOnScreen, TransparentBitmapControlsShowTheFormThroughTheirColourOnTheScreen)
{
    Form->SetColor(clYellow);
    TBitmap glyph;   // the control's own colour around a green square
    glyph.SetSize(20, 20);
    glyph.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    glyph.GetCanvas()->GetBrush()->SetColor(clLime);
    glyph.GetCanvas()->FillRect(Rect(6, 6, 14, 14));
    auto* button = new TMvBitmapButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(10, 150, 40, 40);
    button->SetGlyph(&glyph);
    button->SetTransparent(true);
    auto* list = new TMvBitmapList(Form.get());
    list->GetBitmaps()->Add(&glyph);
    auto* image = new TMvBitmapImage(Form.get());
    image->SetParent(Form.get());
    image->SetBounds(70, 150, 40, 40);
    image->SetBitmapList(list);
    image->SetBitmapIndex(0);
    image->SetTransparent(true);
    ProcessPendingMessages();
    // The pointer on the button makes it paint its hot frame too; there is only frame 0 to show.
    Input->MoveTo(ScreenPointOf(button, {20, 20}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    ProcessPendingMessages();

    auto shot = GrabFromScreen(Form.get());
    for (TControl* control : {static_cast<TControl*>(button), static_cast<TControl*>(image)}) {
        SCOPED_TRACE(control == button ? "button" : "image");
        int face = 0, yellow = 0, lime = 0;
        const TRect r = control->GetBoundsRect();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const TColor pixel = PixelOf(shot.get(), x, y);
                face += pixel == static_cast<TColor>(ColorToRGB(clBtnFace));
                yellow += pixel == clYellow;
                lime += pixel == clLime;
            }
        EXPECT_EQ(face, 0);
        EXPECT_EQ(lime, 8 * 8);
        EXPECT_EQ(yellow, 40 * 40 - 8 * 8);
    }
}

TEST_F(InstrumentsOnScreen, BitmapCheckBoxesAndRadioButtonsFollowRealClicks)
{
    auto* box = new TMvBitmapCheckBox(Form.get());
    box->SetParent(Form.get());
    box->SetBounds(10, 150, 140, 17);
    box->SetCaption("Grayed");
    box->SetAllowGrayed(true);
    std::vector<TMvBitmapRadioButton*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* radio = new TMvBitmapRadioButton(Form.get());
        radio->SetParent(Form.get());
        radio->SetBounds(200, 140 + 22 * i, 140, 17);
        radio->SetCaption("Radio");
        radios.push_back(radio);
    }
    int radioChanges = 0;
    for (TMvBitmapRadioButton* radio : radios)
        radio->OnChange = [&](TObject*) { ++radioChanges; };
    ProcessPendingMessages();

    std::vector<TMvCheckBoxState> states;
    for (int i = 0; i < 3; ++i) {
        Input->Click(ScreenPointOf(box, {60, 8}));
        ASSERT_TRUE(Input->WaitUntilHandled());
        states.push_back(box->GetState());
    }
    EXPECT_EQ(states, (std::vector<TMvCheckBoxState>{vcbGrayed, vcbChecked, vcbUnchecked}));

    Input->Click(ScreenPointOf(radios[1], {60, 8}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(radios[1]->GetChecked());
    EXPECT_TRUE(radios[1]->Focused());
    EXPECT_EQ(radioChanges, 1);
    Input->Click(ScreenPointOf(radios[2], {60, 8}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(radios[1]->GetChecked());
    EXPECT_TRUE(radios[2]->GetChecked());
    EXPECT_EQ(radioChanges, 3);
    Input->Click(ScreenPointOf(radios[2], {60, 8}));   // already checked: nothing
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(radioChanges, 3);
    EXPECT_TRUE(radios[2]->GetTabStop());
    EXPECT_FALSE(radios[1]->GetTabStop());
}

TEST_F(InstrumentsOnScreen, HyperAndShadowButtonsFollowARealPressTakenOffAndBroughtBack)
{
    auto* hyper = new TMvHyperButton(Form.get());
    hyper->SetParent(Form.get());
    hyper->SetBounds(10, 150, 100, 25);
    hyper->SetCaption("Open");
    hyper->SetColorEnter(clLime);
    auto* shadow = new TMvShadowButton(Form.get());
    shadow->SetParent(Form.get());
    shadow->SetBounds(200, 150, 110, 30);
    shadow->SetCaption("&Start");
    int hyperClicks = 0, shadowClicks = 0;
    hyper->OnClick = [&](TObject*) { ++hyperClicks; };
    shadow->OnClick = [&](TObject*) { ++shadowClicks; };
    ProcessPendingMessages();
    const TPoint away = ScreenPointOf(Form.get(), {150, 240});

    // The hyper button fills in its hover colour under the pointer, on the screen.
    Input->MoveTo(ScreenPointOf(hyper, {5, 5}));
    ASSERT_TRUE(WaitUntil([&] { return hyper->GetHot(); }, 20000));
    ProcessPendingMessages();
    EXPECT_EQ(PixelOf(GrabFromScreen(Form.get()).get(), 10 + 5, 150 + 5), clLime);
    // A press taken off rises, brought back sinks again, and the release over it clicks.
    Input->Press();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(hyper->GetPressed());
    Input->MoveTo(away);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(hyper->GetPressed());
    Input->MoveTo(ScreenPointOf(hyper, {50, 12}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(hyper->GetPressed());
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(hyperClicks, 1);
    // Released away from it: no click, and the button is up and dark again.
    Input->Drag(ScreenPointOf(hyper, {50, 12}), away);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(hyperClicks, 1);
    EXPECT_FALSE(hyper->GetPressed());
    EXPECT_FALSE(hyper->GetHot());

    // The shadow button: only its face counts; a press taken off its face rises and one released
    // outside clicks nothing.
    Input->MoveTo(ScreenPointOf(shadow, {50, 12}));
    Input->Press();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(shadow->GetDown());
    Input->MoveTo(away);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(shadow->GetDown());
    Input->MoveTo(ScreenPointOf(shadow, {40, 10}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(shadow->GetDown());
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(shadowClicks, 1);
    Input->Drag(ScreenPointOf(shadow, {50, 12}), away);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(shadowClicks, 1);
    EXPECT_FALSE(shadow->GetDown());
    // Its accelerator clicks it.
    Input->Key('S', {ssAlt});
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(shadowClicks, 2);
}

TEST_F(InstrumentsOnScreen, ANumericEditTakesRealTypingTogglesTheSignRestoresOnEscAndChecksOnLeaving)
{
    auto* edit = new TMvNumEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 150, 100, 24);
    edit->SetDecimals(1);
    edit->SetRestoreOnEsc(true);
    auto* other = new TMvStrEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(200, 150, 100, 24);
    other->SetValidKeys("0123456789");
    int errors = 0;
    bool letGo = true;
    edit->OnError = [&](TObject*, bool& canExit) {
        ++errors;
        canExit = letGo;
    };
    ProcessPendingMessages();

    Input->Click(ScreenPointOf(edit, {50, 12}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    for (Word key : {Word('2'), Word('A'), Word('5'), Word(VK_SUBTRACT)})
        Input->Key(key);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), "-25");   // the letter refused, the minus a sign in front
    Input->Key(VK_SUBTRACT);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), "25");

    // Tab leaves it: the text is put into its decimals; the string edit takes only its keys.
    Input->Key(VK_TAB);
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return other->Focused(); }, 20000));
    EXPECT_EQ(edit->GetText(), "25.0");
    for (Word key : {Word('7'), Word('X'), Word('8')})
        Input->Key(key);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(other->GetText(), "78");

    // Back in with Shift+Tab the whole text is selected, so typing replaces it; Esc brings it back.
    Input->Key(VK_TAB, {ssShift});
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    Input->Key('9');
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), "9");
    Input->Key(VK_ESCAPE);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(edit->GetText(), "25.0");

    // A value out of range: a handler that says no keeps the focus, one that lets go lets it move on.
    Input->Key(VK_HOME);
    for (Word key : {Word('9'), Word('9'), Word('9')})
        Input->Key(key);
    letGo = false;
    Input->Key(VK_TAB);
    ASSERT_TRUE(Input->WaitUntilHandled());
    ProcessPendingMessages();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetText(), "99925.0");
    letGo = true;
    Input->Key(VK_TAB);
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return other->Focused(); }, 20000));
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(edit->GetText(), "99925.0");   // left as typed

    // Entered with a click, nothing is selected: typing goes in at the caret instead of replacing.
    letGo = true;
    Input->Click(ScreenPointOf(edit, {95, 12}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    EXPECT_EQ(edit->GetSelLength(), 0);
    Input->Key('1');
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(edit->GetText().size(), 8u);
}

TEST_F(InstrumentsOnScreen, ASpinnerAnswersRealClicksHoldsAndArrowKeysAndHandsTheFocusOn)
{
    auto* spinner = new TMvSpinner(Form.get());
    spinner->SetParent(Form.get());
    spinner->SetBounds(10, 150, 35, 40);
    spinner->SetTabStop(true);
    auto* edit = new TMvStrEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(200, 150, 100, 24);
    std::vector<std::string> clicks;
    spinner->OnUpClick = [&](TObject*) { clicks.push_back("up"); };
    spinner->OnDownClick = [&](TObject*) { clicks.push_back("down"); };
    ProcessPendingMessages();

    // A click on the up arrow clicks once and focuses the spinner; the arrow keys then click the
    // button they point at, space the focused one, and a sideways arrow nothing.
    Input->Click(ScreenPointOf(spinner->GetUpButton(), {17, 10}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    ASSERT_TRUE(WaitUntil([&] { return spinner->Focused(); }, 20000));
    EXPECT_EQ(clicks, (std::vector<std::string>{"up"}));
    for (Word key : {Word(VK_DOWN), Word(VK_SPACE), Word(VK_LEFT), Word(VK_UP)})
        Input->Key(key);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, (std::vector<std::string>{"up", "down", "down", "up"}));
    EXPECT_TRUE(spinner->GetUpButton()->GetTimeBtnState().Contains(tbFocusRect));

    // Held, the down arrow repeats; the release over it clicks once more.
    clicks.clear();
    Input->MoveTo(ScreenPointOf(spinner->GetDownButton(), {17, 10}));
    Input->Press();
    ASSERT_TRUE(WaitUntil([&] { return clicks.size() >= 3; }, 20000));
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    const size_t held = clicks.size();
    ProcessPendingMessages();
    EXPECT_EQ(clicks.size(), held);   // the repeat stopped with the release
    EXPECT_EQ(clicks, std::vector<std::string>(held, "down"));

    // With a focus control, a click hands the focus to it.
    spinner->SetFocusControl(edit);
    Input->Click(ScreenPointOf(spinner->GetUpButton(), {17, 10}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    EXPECT_EQ(clicks.back(), "up");
}

TEST_F(InstrumentsOnScreen, AShapeButtonAnswersARealPressOnItsShapeOnly)
{
    // A 40 x 40 picture: a red disc on silver, the silver (its bottom-left pixel) being see-through.
    TBitmap picture;
    picture.SetSize(40, 40);
    picture.GetCanvas()->GetBrush()->SetColor(clSilver);
    picture.GetCanvas()->FillRect(Rect(0, 0, 40, 40));
    picture.GetCanvas()->GetBrush()->SetColor(clRed);
    picture.GetCanvas()->GetPen()->SetColor(clRed);
    picture.GetCanvas()->Ellipse(4, 4, 36, 36);
    auto* button = new TMvShapeBtn(Form.get());
    button->SetParent(Form.get());
    button->SetLeft(10);
    button->SetTop(150);
    button->SetBitmap(&picture);
    button->SetCaption("&Go");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ProcessPendingMessages();
    ASSERT_EQ(button->GetWidth(), 40);

    Input->Click(ScreenPointOf(button, {1, 1}));   // a corner outside the disc
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->GetDown());

    // Pressed on the disc it goes down; off the disc it comes up, back on it down, released it clicks.
    Input->MoveTo(ScreenPointOf(button, {20, 20}));
    Input->Press();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(button->GetDown());
    Input->MoveTo(ScreenPointOf(button, {1, 38}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(button->GetDown());
    Input->MoveTo(ScreenPointOf(button, {22, 18}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(button->GetDown());
    Input->Release();
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 1);
    // Released on the background: no click.
    Input->Drag(ScreenPointOf(button, {20, 20}), ScreenPointOf(button, {38, 1}));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->GetDown());
    // Its accelerator clicks it.
    Input->Key('G', {ssAlt});
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_EQ(clicks, 2);
}

TEST_F(InstrumentsOnScreen, TheKeyStatusHearsARealCapsLockAndSetsTheServersLocks)
{
    auto* status = new TMvKeyStatus(Form.get());
    if (!status->GetAvailable())
        GTEST_SKIP() << "the X server has no keyboard extension";
    // Whatever the test does, the server's Caps Lock is off again afterwards.
    struct TCapsOff {
        TMvKeyStatus* Status;
        ~TCapsOff() { Status->SetKeys(Status->GetKeys() - ksCAPS); }
    } restore{status};
    int changes = 0;
    status->OnChange = [&](TObject*) { ++changes; };
    status->SetMonitorEvents(true);
    const bool capsBefore = status->GetKeys().Contains(ksCAPS);

    Input->Key(VK_CAPITAL);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_TRUE(WaitUntil([&] { return status->GetKeys().Contains(ksCAPS) != capsBefore; }, 20000));
    EXPECT_GE(changes, 1);

    // Set from the program, the lock reaches the server: a second component polling it sees the same.
    status->SetKeys(TMvKeyStateTypes{ksCAPS});
    auto* watcher = new TMvKeyStatus(Form.get());
    watcher->SetMonitorEvents(true);
    EXPECT_TRUE(WaitUntil([&] { return watcher->GetKeys().Contains(ksCAPS); }, 20000));
    status->SetKeys(TMvKeyStateTypes{});
    EXPECT_TRUE(WaitUntil([&] { return !watcher->GetKeys().Contains(ksCAPS); }, 20000));
}

// The library's hand is cursor 99 from the program's start: a plain panel and a windowless shape given
// that cursor show it before any instrument control has been made. Run in a program of its own by the
// test below, where nothing has made one yet.
TEST(InstrumentCursorOnScreen, DISABLED_CursorNinetyNineShowsBeforeAnyInstrumentControl)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 300, 160);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 100, 100);
    panel->SetCursor(crMvHandPoint);
    auto* shape = new TShape(form.get());
    shape->SetParent(form.get());
    shape->SetBounds(150, 10, 100, 100);
    shape->SetCursor(crMvHandPoint);
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));
    const HCURSOR hand = LoadCursor(0, "MVCURSORHANDPOINT");
    EXPECT_EQ(GetCursorHandle(crMvHandPoint), hand);
    TRealInput input;
    for (TControl* control : {static_cast<TControl*>(panel), static_cast<TControl*>(shape)}) {
        input.MoveTo(ScreenPointOf(control, {50, 50}));
        ASSERT_TRUE(input.WaitUntilHandled());
        EXPECT_TRUE(WaitUntil([&] { return ShowsCursorPicture(input.PointerImage(), hand); }, 2000))
            << control->ClassName();
    }
}

TEST(InstrumentCursorOnScreen, CursorNinetyNineIsTheHandFromTheProgramsStart)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TChildProgram program("/proc/self/exe",
                          {"--gtest_also_run_disabled_tests",
                           "--gtest_filter=InstrumentCursorOnScreen.DISABLED_CursorNinetyNineShowsBeforeAnyInstrumentControl"},
                          {});
    int exitCode = -1;
    ASSERT_TRUE(program.WaitForExit(120000, exitCode));
    EXPECT_EQ(exitCode, 0);
}

// A control already on screen that reads new settings as a form loads it holds its paint back meanwhile,
// and shows what it read once the loading is over, with nothing else asking it to paint.
TEST_F(InstrumentsOnScreen, AControlReadWhileOnScreenShowsWhatItReadOnceLoaded)
{
    struct Case {
        const char* name;
        TControl* shown;
        std::unique_ptr<TComponent> stored;
    };
    auto* bar = new TMvLevelBar(Form.get());
    auto fullBar = std::make_unique<TMvLevelBar>(nullptr);
    fullBar->SetPosition(fullBar->GetMaxValue());
    auto* rocker = new TMvRocker(Form.get());
    auto lowerDown = std::make_unique<TMvRocker>(nullptr);
    lowerDown->SetState(Mvrocker::stLowerDown);
    Case cases[] = {{"windowless level bar", bar, std::move(fullBar)},
                    {"windowed rocker", rocker, std::move(lowerDown)}};
    bar->SetParent(Form.get());
    bar->SetBounds(200, 20, 30, 200);
    rocker->SetParent(Form.get());
    rocker->SetBounds(260, 20, 40, 100);
    ProcessPendingMessages();

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect r = c.shown->GetBoundsRect();
        auto picture = [&] {
            auto shot = GrabFromScreen(Form.get());
            std::vector<TColor> pixels;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    pixels.push_back(PixelOf(shot.get(), x, y));
            return pixels;
        };
        const auto before = picture();
        TMemoryStream stream;
        WriteComponentState(&stream, c.stored.get());
        stream.SetPosition(0);
        ReadComponentState(&stream, c.shown);
        ProcessPendingMessages();
        const auto loaded = picture();
        c.shown->Invalidate();
        ProcessPendingMessages();
        const auto repainted = picture();
        auto differing = [](const std::vector<TColor>& a, const std::vector<TColor>& b) {
            int n = 0;
            for (size_t i = 0; i < a.size(); ++i)
                n += a[i] != b[i];
            return n;
        };
        ASSERT_GT(differing(before, repainted), 0);
        EXPECT_EQ(differing(loaded, repainted), 0);
    }
}
