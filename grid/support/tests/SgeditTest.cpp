// The edit with an embedded button: F4 and the button fire OnClickBtn, the editor switch, the layout of
// the button and the text, the button's looks, and the unit edit's menu of units; input goes through
// the framework's key and mouse routing.
#include "grid/support/Sgedit.h"

#include "grid/support/tests/ThemeDouble.h"

#include "framework/controls/Clipbrd.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Drives an edit that carries a button inside a shown form and checks what comes out: events,
// text, formatting rectangle and rendered pixels. The fixture builds a focused edit 140 by 22 and
// routes its OnClickBtn into Senders, so a test can tell both how often the event fired and for
// whom. Keys go to the edit itself, while mouse input goes to the speed button nested in its
// button. The unit edit is built inside the tests that need it, because its click opens a menu
// instead of firing the event.
struct EditBtnTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TSgEditBtn* Edit = nullptr;
    std::vector<TObject*> Senders;

    // The form is shown before the edit is created and focused, since a control can take the focus
    // only in a visible window. The edit gets the form as its owner, so the raw pointer is never
    // deleted here.
    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        Edit = new TSgEditBtn(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 140, 22);
        Edit->OnClickBtn = [this](TObject* sender) { Senders.push_back(sender); };
        Edit->SetFocus();
    }
    TGxSpeedButton* SpeedButton() const { return Edit->GetButton()->GetSpeedButton(); }
};

}  // namespace

TEST_F(EditBtnTest, StartsWithZeroAndAButtonEighteenWide)
{
    EXPECT_EQ(Edit->GetText(), "0");
    EXPECT_EQ(Edit->GetButton()->GetWidth(), 18);
    EXPECT_EQ(Edit->GetButtonWidth(), 0);   // only the last width set is remembered
    EXPECT_TRUE(Edit->GetEditorEnabled());
}

TEST_F(EditBtnTest, F4AndTheButtonFireOnClickBtnWithTheirSenders)
{
    SendKeyTo(Edit, VK_F4);
    ASSERT_EQ(Senders.size(), 1u);
    EXPECT_EQ(Senders[0], Edit);
    SendClick(SpeedButton(), 5, 5);
    ASSERT_EQ(Senders.size(), 2u);
    // The click lands on the inner speed button, yet the sender reported is the button control
    // around it; F4 reports the edit.
    EXPECT_EQ(Senders[1], Edit->GetButton());
    SendClick(SpeedButton(), 5, 5, mbRight);
    EXPECT_EQ(Senders.size(), 2u);
    // The click gives the focus back to the edit.
    Form->FocusControl(nullptr);
    SendClick(SpeedButton(), 5, 5);
    EXPECT_TRUE(Edit->Focused());
}

TEST_F(EditBtnTest, WithTheEditorOffOnlyTheButtonAndTheNavigationWork)
{
    // The clipboard holds text and the whole content is selected, so a paste, cut or delete that
    // got through would change the "0".
    Clipboard()->SetAsText("x");
    Edit->SetEditorEnabled(false);
    Edit->SelectAll();
    TypeText("12", Edit);
    Edit->Perform(WM_PASTE);
    SendKeyTo(Edit, 'V', TShiftState{ssCtrl});
    SendKeyTo(Edit, VK_DELETE, TShiftState{ssShift});
    Edit->Perform(WM_CUT);
    EXPECT_EQ(Edit->GetText(), "0");
    SendKeyTo(Edit, VK_END);
    // The caret lands behind the single character of "0", which shows that navigation keys still
    // pass.
    EXPECT_EQ(Edit->GetSelStart(), 1);
    SendKeyTo(Edit, VK_F4);
    SendClick(SpeedButton(), 5, 5);
    EXPECT_EQ(Senders.size(), 2u);
    Edit->SetEditorEnabled(true);
    Edit->SelectAll();
    TypeText("12", Edit);
    EXPECT_EQ(Edit->GetText(), "12");
}

TEST_F(EditBtnTest, ButtonSitsInTheRightEndAndTheTextStopsBeforeIt)
{
    TSgEditButton* button = Edit->GetButton();
    // With the width of 140 the button starts at 140 - 18 - 5 = 117.
    EXPECT_EQ(button->GetLeft(), Edit->GetWidth() - 18 - 5);
    EXPECT_EQ(button->GetTop(), 0);
    EXPECT_EQ(button->GetHeight(), Edit->GetHeight() - 5);
    EXPECT_EQ(SpeedButton()->GetWidth(), button->GetWidth());
    EXPECT_EQ(SpeedButton()->GetHeight(), button->GetHeight());
    TRect rect;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect, TRect(1, 1, Edit->GetClientWidth() - 18 - 3, Edit->GetClientHeight() + 1));
    Edit->SetButtonWidth(30);
    Edit->SetWidth(Edit->GetWidth() + 10);
    EXPECT_EQ(Edit->GetButtonWidth(), 30);
    // The edit is now 150 wide, so the button starts at 150 - 30 - 5 = 115.
    EXPECT_EQ(button->GetLeft(), Edit->GetWidth() - 30 - 5);
    Edit->SetHeight(3);
    EXPECT_EQ(Edit->GetHeight(), Edit->GetMinHeight());
}

TEST_F(EditBtnTest, RightAlignKeepsTheTextAcrossTheNewWindow)
{
    Edit->SetText("123");
    Edit->SetRightAlign(true);
    EXPECT_EQ(Edit->GetText(), "123");
    TRect rect;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    // The formatting rectangle has to be in force again after the alignment change, or the text
    // would run under the button.
    EXPECT_EQ(rect.Right, Edit->GetClientWidth() - 18 - 3);
}

TEST_F(EditBtnTest, ButtonLooksClassicFlatAndThemed)
{
    TGxSpeedButton* speed = SpeedButton();
    // Classic: a raised push button, its face in the button colour.
    std::unique_ptr<TBitmap> classic = RenderToImage(Edit->GetButton());
    EXPECT_EQ(PixelOf(classic.get(), 0, 0), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(PixelOf(classic.get(), 8, 8), static_cast<TColor>(ColorToRGB(clBtnFace)));
    speed->SetFlat(true);
    std::unique_ptr<TBitmap> flat = RenderToImage(Edit->GetButton());
    EXPECT_EQ(PixelOf(flat.get(), 0, 0), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
    EXPECT_NE(PixelOf(flat.get(), 1, 1), static_cast<TColor>(ColorToRGB(clBtnHighlight)));   // one edge only
    TThemeDouble theme;
    Edit->SetIsWinXP(true);
    // The pointer enters before the press, so the release leaves the button hot.
    SendMouseMove(speed, 4, 4);
    SendMouseDown(speed, 4, 4);
    // Drops the calls recorded so far, so that the check below sees only those of this rendering.
    theme.Calls.clear();
    RenderToImage(Edit->GetButton());
    ASSERT_FALSE(theme.Calls.empty());
    EXPECT_EQ(theme.Calls.back().ClassName, u"button");
    EXPECT_EQ(theme.Calls.back().Part, 1);
    EXPECT_EQ(theme.Calls.back().State, 3);   // pressed
    SendMouseUp(speed, 4, 4);
    RenderToImage(Edit->GetButton());
    EXPECT_EQ(theme.Calls.back().State, 2);   // hot
    EXPECT_EQ(theme.OpenCount(), theme.CloseCount());
}

TEST(UnitEditBtn, TheMenuOfUnitsSetsTheUnitWithoutOnClickBtn)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.Show();
    auto* edit = new TSgUnitEditBtn(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 140, 22);
    int fired = 0;
    edit->OnClickBtn = [&](TObject*) { ++fired; };
    EXPECT_TRUE(edit->GetRightAlign());
    EXPECT_EQ(edit->GetUnitSize(), 20);
    TGxSpeedButton* button = edit->GetButton()->GetSpeedButton();
    SendClick(button, 5, 5);
    ASSERT_NE(edit->GetUnitsMenu(), nullptr);
    EXPECT_EQ(edit->GetUnitsMenu()->Items()->GetCount(), 0);   // no units: an empty menu
    edit->GetUnitsMenu()->CloseMenu();
    for (const char* unit : {"mm", "cm", "m"})
        edit->GetUnits()->Add(unit);
    SendClick(button, 5, 5);
    TPopupMenu* menu = edit->GetUnitsMenu();
    // The count goes from 0 to 3 between two clicks, so the click has to fill the menu from the
    // current units.
    ASSERT_EQ(menu->Items()->GetCount(), 3);
    EXPECT_EQ(menu->Items()->GetItem(2)->GetCaption(), "m");
    EXPECT_EQ(menu->GetPopupPoint(), edit->ClientToScreen({edit->GetClientWidth() - 15, edit->GetClientHeight()}));
    menu->Items()->GetItem(2)->Click();
    menu->CloseMenu();
    EXPECT_EQ(edit->GetUnitID(), "m");
    EXPECT_EQ(fired, 0);
    // Commands other than the units' ids change nothing.
    edit->Perform(WM_COMMAND, MakeWParam(4, 0), 0);
    // The id 1 lies within the three units, but the notification code in the high word marks the
    // command as a control's message, not a menu choice.
    edit->Perform(WM_COMMAND, MakeWParam(1, EN_CHANGE), 0);
    EXPECT_EQ(edit->GetUnitID(), "m");
    // The text stops before the unit, which shows left of the button.
    TRect rect;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    // Button, gap, unit and gap take 18 + 3 + 20 + 3 = 44 pixels off the client width.
    EXPECT_EQ(rect.Right, edit->GetClientWidth() - 18 - 3 - 20 - 3);
    std::unique_ptr<TBitmap> picture = RenderToImage(edit);
    const TRect insets = edit->GetNonClientInsets();
    // The unit starts 41 pixels from the client's right end, 3 past the text. The picture includes
    // the border, hence the inset.
    const int unitLeft = insets.Left + edit->GetClientWidth() - (18 + 20 + 3);
    int dark = 0;
    for (int y = insets.Top + 2; y < insets.Top + edit->GetClientHeight(); ++y)
        for (int x = unitLeft; x < unitLeft + 20; ++x)
            dark += PixelOf(picture.get(), x, y) == clBlack;
    EXPECT_GT(dark, 5);
}

TEST_F(EditBtnTest, ButtonAndUnitWidthsAtTheIntLimitsKeepTheTextRectangleInside)
{
    auto* unit = new TSgUnitEditBtn(Form.get());
    unit->SetParent(Form.get());
    unit->SetBounds(10, 50, 140, 22);
    struct TCase {
        int value;
        // Values above 32767 are stored as 32767 and negative ones as 0; 24 passes unchanged.
        int stored;
    } cases[] = {{INT_MAX, 32767}, {INT_MIN, 0}, {-1, 0}, {24, 24}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        unit->SetUnitSize(c.value);
        unit->SetButtonWidth(c.value);
        Edit->SetButtonWidth(c.value);
        unit->SetWidth(150);
        Edit->SetWidth(150);
        EXPECT_EQ(unit->GetUnitSize(), c.stored);
        EXPECT_EQ(Edit->GetButtonWidth(), c.stored);
        for (TSgEditBtn* each : {static_cast<TSgEditBtn*>(unit), Edit}) {
            TRect rect;
            each->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
            // At 32767 a plain subtraction from a width of 150 would put the right side far left
            // of the left one, so the result has to be held at the left side or beyond.
            EXPECT_GE(rect.Right, rect.Left);
            EXPECT_LE(rect.Right, each->GetClientWidth());
        }
    }
}
