// The flat combo box: its settings, its states (hot, focused, disabled) and how they paint, the themed
// button, the dropped width across new windows, and the drop-down, keys and completion of typed text
// driven through the framework's mouse and key routing.
#include "grid/support/Sgcombo.h"

#include "grid/support/tests/ThemeDouble.h"

#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a fresh shown form with the flat combo and a plain edit beside it, then drives
// the combo through properties, mouse and key messages, and reads the outcome from its state or
// its painted pixels. The edit exists to hold the focus, since focus and hovering change how the
// combo looks. Both controls are created with the form as their owner and are not deleted here.
// The tests count on the order of the four items, with Hrast at index 0 and Bor at 3.
struct ComboTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TSGComboBox* Combo = nullptr;
    TEdit* Other = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 320, 240);
        Form->SetColor(clBtnFace);
        Form->Show();
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 150, 100, 21);
        Combo = new TSGComboBox(Form.get());
        Combo->SetParent(Form.get());
        Combo->SetBounds(10, 10, 150, 21);
        for (const char* item : {"Hrast", "Bukva", "Jasen", "Bor"})
            Combo->Items()->Add(item);
        // Must come last: the combo has to start without focus, or the flat look and the AutoFocus
        // test would begin in the wrong state.
        Other->SetFocus();
    }
    // Paints the combo anew on each call, so a pixel reflects the state at that moment and no
    // repaint has to be forced first.
    TColor Pixel(int x, int y) const { return PixelOf(RenderToImage(Combo).get(), x, y); }
    // System colours are symbolic values; they have to be turned into real colours before they can
    // equal a painted pixel.
    static TColor Rgb(TColor color) { return static_cast<TColor>(ColorToRGB(color)); }
    // The middle of the drop-down button.
    TPoint ButtonPoint() const { return {Combo->GetClientWidth() - Combo->GetButtonWidth() / 2, Combo->GetClientHeight() / 2}; }
};

}  // namespace

TEST_F(ComboTest, StartsFlatWithTheSystemButtonWidthAndItsVersion)
{
    EXPECT_TRUE(Combo->GetFlat());
    EXPECT_FALSE(Combo->GetEtched());
    EXPECT_FALSE(Combo->GetFocusBorder());
    EXPECT_FALSE(Combo->GetAutoFocus());
    EXPECT_EQ(Combo->GetButtonWidth(), SgScrollBarWidth + 4);
    EXPECT_EQ(Combo->GetDropWidth(), 0);
    EXPECT_EQ(Combo->GetVersion(), "1.2.0.0");
    EXPECT_EQ(Combo->GetVersionNr(), 0x01020000u);
    Combo->SetVersion("9.9");
    EXPECT_EQ(Combo->GetVersion(), "1.2.0.0");
}

TEST_F(ComboTest, ButtonWidthTakesFourteenToThirtyTwo)
{
    // The cases build on each other. A value out of range is ignored, not clamped: 13 leaves the
    // starting 21, and 33 leaves the 14 set just before it.
    struct Case { int value; int result; } cases[] = {{13, 21}, {14, 14}, {33, 14}, {32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Combo->SetButtonWidth(c.value);
        EXPECT_EQ(Combo->GetButtonWidth(), c.result);
    }
}

TEST_F(ComboTest, PaintsAFlatButtonAndFlatBorders)
{
    // Outer ring in the parent's colour, then the combo's own colour; the button's raised edge.
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(2, 10), Rgb(clWindow));
    // Read before the style changes, so that the last check looks at the same point where the
    // button face was.
    const int cw = Combo->GetClientWidth(), bw = Combo->GetButtonWidth();
    EXPECT_EQ(Pixel(cw - bw - 2, 6), Rgb(cl3DLight));        // the raised edge's outer left side
    EXPECT_EQ(Pixel(cw - bw - 1, 6), Rgb(clBtnHighlight));   // and its inner one
    EXPECT_EQ(Pixel(cw - bw / 2, 4), Rgb(clBtnFace));        // the button face
    Combo->SetStyle(csSimple);
    EXPECT_EQ(Pixel(cw - bw / 2, 4), Rgb(clWindow));         // no button at all
}

TEST_F(ComboTest, FocusBorderSinksTheBorderOnlyWhenAsked)
{
    Combo->SetFocus();
    EXPECT_TRUE(Combo->Button3D());
    // Focus alone raises the button but leaves the border flat; the border also needs FocusBorder.
    EXPECT_FALSE(Combo->Border3D());
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnFace));
    Combo->SetFocusBorder(true);
    EXPECT_TRUE(Combo->Border3D());
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnShadow));                // the sunken edge
    Other->SetFocus();
    EXPECT_FALSE(Combo->Border3D());
    // The focus is on the edit now, so the sunken border comes from hovering alone.
    SendMouseMove(Combo, 5, 5);
    EXPECT_TRUE(Combo->GetHot());
    EXPECT_TRUE(Combo->Border3D());
    // A move over the form is what ends the hot state.
    SendMouseMove(Form.get(), 250, 200);
    EXPECT_FALSE(Combo->GetHot());
}

TEST_F(ComboTest, AutoFocusTakesTheFocusWhenTheMouseEnters)
{
    Combo->SetAutoFocus(true);
    // No click is sent: entering with the mouse is enough.
    SendMouseMove(Combo, 5, 5);
    EXPECT_TRUE(Combo->Focused());
}

TEST_F(ComboTest, DisabledShowsTheParentColourAndGetsItsOwnBack)
{
    Combo->SetColor(clYellow);
    Combo->SetEnabled(false);
    // Disabling borrows the parent's colour through ParentColor. The combo's yellow has to be
    // remembered meanwhile, because enabling must bring it back.
    EXPECT_TRUE(Combo->GetParentColor());
    EXPECT_EQ(Pixel(6, 3), Rgb(clBtnFace));
    Combo->SetEnabled(true);
    EXPECT_FALSE(Combo->GetParentColor());
    EXPECT_EQ(Combo->GetColor(), clYellow);
    EXPECT_EQ(Pixel(6, 3), Rgb(clYellow));
}

TEST_F(ComboTest, ThemedButtonIsPressedWhileAMouseButtonIsDown)
{
    TThemeDouble theme;
    Combo->SetIsWinXP(true);
    RenderToImage(Combo);
    // Asserted because the checks below read the last recorded call, which does not exist if
    // nothing was drawn through the theme.
    ASSERT_FALSE(theme.Calls.empty());
    EXPECT_EQ(theme.Calls.back().ClassName, u"combobox");
    EXPECT_EQ(theme.Calls.back().Part, 1);
    EXPECT_EQ(theme.Calls.back().State, 1);
    const TRect drawn = theme.Calls.back().Rect;
    EXPECT_EQ(drawn, TRect(Combo->GetClientWidth() - Combo->GetButtonWidth() + 1, 1, Combo->GetWidth() - 1, Combo->GetHeight() - 1));
    // No mouse message is sent, so the pressed look must come from the button state read while
    // painting. The key is released right after the paint, before the checks, and the last
    // recorded call is still the pressed one.
    SetKeyDown(VK_LBUTTON, true);
    RenderToImage(Combo);
    SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(theme.Calls.back().State, 3);
    // No classic button border around the themed part.
    const int left = Combo->GetClientWidth() - Combo->GetButtonWidth() - 2;
    EXPECT_EQ(Pixel(left, 6), Rgb(clWindow));
}

TEST_F(ComboTest, DropWidthIsSentOnlyWhenPositiveAndSurvivesANewWindow)
{
    Combo->SetDropWidth(0);
    Combo->SetDropWidth(-5);
    // Neither 0 nor -5 reaches the window, so the dropped list is still as wide as the combo.
    EXPECT_EQ(Combo->Perform(CB_GETDROPPEDWIDTH), Combo->GetWidth());
    Combo->SetDropWidth(260);
    EXPECT_EQ(Combo->Perform(CB_GETDROPPEDWIDTH), 260);
    Combo->SetFlat(false);   // a new window
    // The width lives in the window and is lost with it, so the combo has to send 260 again each
    // time the window is made anew.
    Combo->SetStyle(csDropDownList);
    EXPECT_EQ(Combo->Perform(CB_GETDROPPEDWIDTH), 260);
    Combo->SetDroppedDown(true);
    ASSERT_NE(Combo->GetDropDownList(), nullptr);
    EXPECT_EQ(Combo->GetDropDownList()->GetWidth(), 260);
    Combo->SetDroppedDown(false);
    // A combo without a window yet gets the width with its window.
    auto* later = new TSGComboBox(Form.get());
    later->SetDropWidth(300);
    // Getting a parent is what lets the window come into being; until then the 300 can only be
    // kept in the combo.
    later->SetParent(Form.get());
    EXPECT_EQ(later->Perform(CB_GETDROPPEDWIDTH), 300);
}

TEST_F(ComboTest, ClickOnTheButtonDropsTheListAndAClickOnAnItemPicksIt)
{
    int changes = 0;
    Combo->OnChange = [&](TObject*) { ++changes; };
    SendClick(Combo, ButtonPoint().X, ButtonPoint().Y);
    // Asserted, since the list used next is there only while the combo is dropped down.
    ASSERT_TRUE(Combo->GetDroppedDown());
    EXPECT_TRUE(Combo->Focused());
    TCustomListBox* list = Combo->GetDropDownList();
    const TRect third = list->ItemRect(2);
    SendMouseMove(list, third.Left + 5, third.Top + 2);
    SendClick(list, third.Left + 5, third.Top + 2);
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_EQ(Combo->GetItemIndex(), 2);
    EXPECT_EQ(Combo->GetText(), "Jasen");
    // The number of notifications is left open; picking an item must give at least one.
    EXPECT_GE(changes, 1);
    // A click in the text part of an editable combo places the caret instead.
    SendClick(Combo, 5, Combo->GetClientHeight() / 2);
    EXPECT_FALSE(Combo->GetDroppedDown());
}

TEST_F(ComboTest, KeysOpenCloseAndMoveThroughTheItems)
{
    Combo->SetFocus();
    SendKeyTo(Combo, VK_F4);
    EXPECT_TRUE(Combo->GetDroppedDown());
    SendKeyTo(Combo, VK_DOWN);
    SendKeyTo(Combo, VK_DOWN);
    // Nothing is selected at first, so the first Down goes to index 0 and the second to 1.
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    SendKeyTo(Combo, VK_RETURN);
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_EQ(Combo->GetText(), "Bukva");
    SendKeyTo(Combo, VK_DOWN, TShiftState{ssAlt});
    EXPECT_TRUE(Combo->GetDroppedDown());
    SendKeyTo(Combo, VK_ESCAPE);
    EXPECT_FALSE(Combo->GetDroppedDown());
    // With the list closed, Up still moves the selection, from Bukva at 1 to Hrast at 0. This also
    // shows that Escape did not lose the item.
    SendKeyTo(Combo, VK_UP);
    EXPECT_EQ(Combo->GetText(), "Hrast");
}

TEST_F(ComboTest, TypedTextIsCompletedFromTheItems)
{
    Combo->SetFocus();
    Combo->SetText("");
    TypeText("ja", Combo);
    EXPECT_EQ(Combo->GetText(), "jasen");   // the typed case is kept
    // The added part is selected, from 2 for 3 characters, so that the next key typed replaces it.
    EXPECT_EQ(Combo->GetSelStart(), 2);
    EXPECT_EQ(Combo->GetSelLength(), 3);
    EXPECT_EQ(Combo->GetItemIndex(), 2);
    SendKeyTo(Combo, VK_BACK);
    // Backspace removes the selected ending and must not complete again, or the user could never
    // get back to the bare "ja".
    EXPECT_EQ(Combo->GetText(), "ja");
    TypeText("x", Combo);
    EXPECT_EQ(Combo->GetText(), "jax");
    // The text shows in the combo's own painting.
    std::unique_ptr<TBitmap> picture = RenderToImage(Combo);
    // Counts black pixels in the left part of the text area, away from the border. A small
    // threshold is enough, as the exact shapes depend on the font.
    int dark = 0;
    for (int y = 3; y < Combo->GetHeight() - 3; ++y)
        for (int x = 3; x < 30; ++x)
            dark += PixelOf(picture.get(), x, y) == clBlack;
    EXPECT_GT(dark, 5);
}

TEST_F(ComboTest, APaintedComboTellsTheCharacterAtAPoint)
{
    Combo->SetText("Hrastovina");
    TCanvas* canvas = Combo->GetCanvas();
    // The canvas must use the combo's font, or the measured widths would not match the painted
    // text.
    canvas->SetFont(Combo->GetFont());
    // Just right of the third character's middle: the caret goes after it.
    const int x = 3 + canvas->TextWidth("Hr") + canvas->TextWidth("a") / 2 + 1;
    EXPECT_EQ(LoWord(static_cast<DWORD>(Combo->Perform(EM_CHARFROMPOS, 0, MakeLParam(x, 10)))), 3);
    // A point left of the text gives the position before the first character.
    EXPECT_EQ(LoWord(static_cast<DWORD>(Combo->Perform(EM_CHARFROMPOS, 0, MakeLParam(1, 10)))), 0);
}

TEST_F(ComboTest, NotFlatIsTheFrameworksComboAgain)
{
    Combo->SetFlat(false);
    EXPECT_TRUE(Combo->GetCtl3D());
    // The drop-down must work without the flat painting as well, and switching back afterwards
    // must restore the flat border.
    SendKeyTo(Combo, VK_F4);
    EXPECT_TRUE(Combo->GetDroppedDown());
    SendKeyTo(Combo, VK_ESCAPE);
    Combo->SetFlat(true);
    EXPECT_FALSE(Combo->GetCtl3D());
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnFace));
}
