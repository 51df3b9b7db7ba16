// The wide database grid's drop-down lists on a real screen with real input: a pick list closed by a
// press on an empty part of the form (which moves no focus) without a choice, and a lookup list whose
// key is empty marking its first row with the focus rectangle.
#include "controls/unicode/tests/UktGridFixture.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UktGridOnScreen : public UktKilnGridFixture {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        UktKilnGridFixture::SetUp();
    }

    // One kiln without a kind: its lookup has no key.
    std::string KilnRows() const override { return "INSERT INTO Kiln VALUES (1, 'Alpha', 'bukva', NULL);"; }

    // Opens the editor on the grid's second column with a real click into its first row and F2, then
    // drops the list down with Alt+Down.
    TUktDBGridInplaceEdit* DropDownSecondColumn(TRealInput& input)
    {
        Form->Show();
        EXPECT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Grid->SetFocus();
        Grid->SetSelectedIndex(1);
        const TRect cell = Grid->CellRect(Grid->GetCol(), Grid->GetRow());
        input.Click(ScreenPointOf(Grid, {cell.Left + 5, cell.Top + 5}));
        input.Key(VK_F2);
        EXPECT_TRUE(WaitUntil([&] { return Grid->GetEditorMode(); }, 5000)) << "F2 opens no editor";
        TUktDBGridInplaceEdit* editor = Grid->GetInplaceEditor();
        input.Key(VK_DOWN, TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return editor != nullptr && editor->GetListVisible(); }, 5000))
            << "Alt+Down drops no list";
        return editor;
    }
};

}  // namespace

TEST_F(UktGridOnScreen, APressOnAnEmptyPartOfTheFormClosesAnOpenPickListWithoutAChoice)
{
    Kilns->Open();
    Grid->GetColumns()->Add()->SetFieldName("Name");
    TUktColumn* wood = Grid->GetColumns()->Add();
    wood->SetFieldName("Wood");
    for (const char16_t* entry : {u"bukva", u"hrast", u"jasen"})
        wood->GetPickList()->Add(entry);
    TRealInput input;
    TUktDBGridInplaceEdit* editor = DropDownSecondColumn(input);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->GetListVisible());
    TUktPopupListbox* list = editor->GetWidePickListBox();
    input.Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemIndex() == 1; }, 5000));

    // Far below the grid and the list: the form's own client area, which takes no focus.
    input.Click(ScreenPointOf(Form.get(), {300, 340}));
    EXPECT_TRUE(WaitUntil([&] { return !editor->GetListVisible(); }, 5000)) << "the list stays open";
    EXPECT_FALSE(list->GetVisible());
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsWideString(), u"bukva") << "a press outside chose nothing";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

TEST_F(UktGridOnScreen, ALookupListWithoutAKeyMarksItsFirstRowWithTheFocusRectangle)
{
    DeclareFields();
    Kinds->Open();
    Kilns->Open();
    Grid->GetColumns()->Add()->SetFieldName("Name");
    Grid->GetColumns()->Add()->SetFieldName("Kind");
    Grid->GetColumns()->GetColumn(1)->SetDropDownRows(5);
    TRealInput input;
    TUktDBGridInplaceEdit* editor = DropDownSecondColumn(input);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->GetListVisible());
    TUktPopupDataList* list = editor->GetLookupList();
    EXPECT_EQ(list->GetItemIndex(), -1) << "no key, no chosen row";
    ASSERT_TRUE(input.WaitUntilHandled());

    // The focus rectangle is a dotted frame in the inverse of the list's colour: on the first row's
    // left edge some pixels are no longer the list's white, on the second row's none are.
    const std::unique_ptr<TBitmap> screen = GrabFromScreen(Form.get());
    const TPoint origin = Form->ScreenToClient(list->ClientToScreen(TPoint{0, 0}));
    const int rowHeight = list->GetItemHeight();
    const auto marked = [&](int row) {
        int count = 0;
        for (int y = row * rowHeight + 1; y < (row + 1) * rowHeight - 1; ++y)
            if (PixelOf(screen.get(), origin.X, origin.Y + y) != clWhite)
                ++count;
        return count;
    };
    EXPECT_GT(marked(0), 0) << "the first row has no focus rectangle";
    EXPECT_EQ(marked(1), 0);
    EXPECT_EQ(marked(3), 0) << "a row past the records is empty";

    // A click on the third row picks its key.
    input.Click(ScreenPointOf(list, {10, rowHeight * 2 + rowHeight / 2}));
    EXPECT_TRUE(WaitUntil([&] { return !editor->GetListVisible(); }, 5000));
    EXPECT_EQ(Kilns->FieldByName("KindID")->GetAsInteger(), 3);
}
