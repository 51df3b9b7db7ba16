// The grid's search bar in a real window, used as a person uses it: a click into its edit, the text typed
// with the real keyboard, its buttons and its match-case box clicked with the real mouse, and the close
// button. Every wait runs this program's event loop.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxobj.h"

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <utility>

namespace {

constexpr Cardinal SearchPatience = 30000;

// A grid of two text columns over many rows, the search bar shown below the cells.
struct SearchBarWindow {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TVedIvuzedOvuv* Grid = nullptr;
    TSearchPanel* Panel = nullptr;
    TRealInput Input;

    SearchBarWindow()
    {
        Form->SetBounds(40, 40, 620, 320);
        Grid = new TVedIvuzedOvuv(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 300);
        Grid->SetColCount(3);
        Grid->SetRowCount(40);
        for (int row = 1; row < 40; ++row) {
            Grid->SetCells(1, row, "Board " + IntToStr(row));
            Grid->SetCells(2, row, "Beech");
        }
        Grid->SetCells(2, 5, "Oak");
        Grid->SetCells(1, 30, "oak stave");
        Grid->SetCells(2, 33, "OAK");
        Grid->GetSearchFooter()->SetVisible(true);
        Panel = Grid->GetSearchPanel();
        Form->Show();
    }
    std::pair<int, int> Current() const { return {Grid->GetCol(), Grid->GetRow()}; }
    TPoint Centre(TControl* control)
    {
        return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2});
    }
    // A click on the control; true once this process has handled it.
    bool Click(TControl* control)
    {
        Input.Click(Centre(control));
        return Input.WaitUntilHandled(SearchPatience);
    }
    // The colour the screen shows near the right end of the edit, clear of its text.
    TColor ShownColour(TControl* control)
    {
        const std::unique_ptr<TBitmap> shown = GrabFromScreen(Form.get(), SearchPatience);
        const TPoint at = ScreenPointOf(control, {control->GetWidth() - 8, control->GetHeight() / 2});
        const TPoint origin = ScreenPointOf(Form.get(), {0, 0});
        return PixelOf(shown.get(), at.X - origin.X, at.Y - origin.Y);
    }
    bool Keys(std::initializer_list<Word> keys)
    {
        for (Word key : keys)
            Input.Key(key);
        return Input.WaitUntilHandled(SearchPatience);
    }
};

}  // namespace

TEST(GridSearchBarOnScreen, TypingFindsAndColoursTheEditAndTheButtonsWalkAndHighlight)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    SearchBarWindow w;
    ASSERT_TRUE(WaitUntilExposed(w.Form.get(), SearchPatience));
    TEdit* edit = w.Panel->SearchEdit();
    ASSERT_TRUE(w.Panel->GetVisible());
    EXPECT_EQ(w.Panel->GetHeight(), 32);
    EXPECT_FALSE(w.Panel->FindNextButton()->GetEnabled());

    // A click into the edit gives it the keyboard; typing searches the grid while the text grows.
    w.Input.Click(w.Centre(edit));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, SearchPatience));
    ASSERT_TRUE(w.Keys({'O', 'A', 'K'}));
    EXPECT_EQ(edit->GetText(), "oak");
    EXPECT_EQ(w.Current(), std::make_pair(1, 30));   // column by column, any case: "oak stave" comes first
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_TRUE(w.Panel->FindNextButton()->GetEnabled());
    EXPECT_TRUE(w.Panel->FindPrevButton()->GetEnabled());
    EXPECT_TRUE(w.Panel->HighlightButton()->GetEnabled());
    // The row found lies in view, with two rows' margin above the bar when the grid could scroll.
    EXPECT_GE(w.Grid->GetRow(), w.Grid->GetTopRow());
    EXPECT_LE(w.Grid->GetRow(), w.Grid->GetTopRow() + w.Grid->GetVisibleRowCount() - 1);

    // A text that does not occur turns the edit red and leaves the current cell; taking the letter back
    // finds again.
    ASSERT_TRUE(w.Keys({'Q'}));
    EXPECT_EQ(edit->GetColor(), TColor(0x0000FF));
    EXPECT_TRUE(WaitUntil([&] { return w.ShownColour(edit) == TColor(0x0000FF); }, SearchPatience))
        << "the screen shows the edit in " << std::hex << w.ShownColour(edit);
    EXPECT_EQ(w.Current(), std::make_pair(1, 30));
    ASSERT_TRUE(w.Keys({VK_BACK}));
    EXPECT_EQ(edit->GetText(), "oak");
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_TRUE(WaitUntil([&] { return w.ShownColour(edit) != TColor(0x0000FF); }, SearchPatience));

    // Find next continues from the cell found while typing; find previous walks back.
    ASSERT_TRUE(w.Click(w.Panel->FindNextButton()));
    EXPECT_EQ(w.Current(), std::make_pair(2, 5));
    ASSERT_TRUE(w.Click(w.Panel->FindNextButton()));
    EXPECT_EQ(w.Current(), std::make_pair(2, 33));
    ASSERT_TRUE(w.Click(w.Panel->FindPrevButton()));
    EXPECT_EQ(w.Current(), std::make_pair(2, 5));

    // The highlight button stays down and marks every occurrence; pressed again it takes the marks away.
    TRudIvizButton* highlight = w.Panel->HighlightButton();
    ASSERT_TRUE(w.Click(highlight));
    EXPECT_TRUE(highlight->GetDown());
    EXPECT_EQ(w.Grid->GetCellEx(2, 5), "<hi>Oak</hi>");
    EXPECT_EQ(w.Grid->GetCellEx(1, 30), "<hi>oak</hi> stave");
    ASSERT_TRUE(w.Click(highlight));
    EXPECT_FALSE(highlight->GetDown());
    EXPECT_EQ(w.Grid->GetCellEx(2, 5), "Oak");

    // With match case ticked, typing the capitals finds only the capitals.
    ASSERT_TRUE(w.Click(w.Panel->MatchCaseBox()));
    EXPECT_TRUE(w.Panel->MatchCaseBox()->GetChecked());
    w.Input.Click(w.Centre(edit));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, SearchPatience));
    ASSERT_TRUE(w.Keys({VK_END, VK_BACK, VK_BACK, VK_BACK}));
    for (Word key : {'O', 'A', 'K'})
        w.Input.Key(key, {ssShift});
    ASSERT_TRUE(w.Input.WaitUntilHandled(SearchPatience));
    EXPECT_EQ(edit->GetText(), "OAK");
    EXPECT_EQ(w.Current(), std::make_pair(2, 33));

    // Emptying the edit disables the buttons again, so find next cannot be asked for nothing.
    ASSERT_TRUE(w.Keys({VK_BACK, VK_BACK, VK_BACK}));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_FALSE(w.Panel->FindNextButton()->GetEnabled());
    const auto before = w.Current();
    ASSERT_TRUE(w.Click(w.Panel->FindNextButton()));
    EXPECT_EQ(w.Current(), before);

    // The close button hides the bar and gives its height back to the cells.
    ASSERT_TRUE(w.Click(w.Panel->CloseButton()));
    EXPECT_FALSE(w.Grid->GetSearchFooter()->GetVisible());
    EXPECT_FALSE(w.Panel->GetVisible());
    EXPECT_EQ(w.Panel->GetHeight(), 0);
}
