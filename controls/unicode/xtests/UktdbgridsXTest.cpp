// The wide database grid's drop-down lists on a real screen with real input: a pick list closed by a
// press on an empty part of the form (which moves no focus) without a choice, and a lookup list whose
// key is empty marking its first row with the focus rectangle.
#include "controls/unicode/Uktdbgrids.h"
#include "framework/data/ADODB.h"
#include "framework/data/DbDriver.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestFiles.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UktGridOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        TDbOpenOptions options;
        options.FileName = Folder.File("grid.db");
        options.CreateNew = true;
        {
            std::unique_ptr<TDbConnection> db = DefaultDbDriver()->Open(options);
            db->ExecuteScript("CREATE TABLE Kiln (KilnID INTEGER PRIMARY KEY, Name VARCHAR(50), Wood VARCHAR(20), "
                              "KindID INTEGER);"
                              "INSERT INTO Kiln VALUES (1, 'Alpha', 'bukva', NULL);"
                              "CREATE TABLE Kind (KindID INTEGER PRIMARY KEY, Title VARCHAR(30));"
                              "INSERT INTO Kind VALUES (1, 'Сушење'), (2, 'Parenje'), (3, 'Hlađenje');");
        }
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetLoginPrompt(false);
        Connection->SetConnectionString("Data Source=" + Folder.File("grid.db"));
        Connection->Open();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 600, 400);
        Kilns = new TADOTable(Form.get());
        Kilns->SetConnection(Connection.get());
        Kilns->SetTableName("Kiln");
        Kinds = new TADOTable(Form.get());
        Kinds->SetConnection(Connection.get());
        Kinds->SetTableName("Kind");
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Kilns);
        Grid = new TUktDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 560, 120);
        Grid->SetDataSource(source);
    }

    void TearDown() override
    {
        Form.reset();
        Connection.reset();
    }

    // Opens the editor on the grid's second column with a real double click into its first row, then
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

    TScratchFolder Folder;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TForm> Form;
    TADOTable* Kilns = nullptr;
    TADOTable* Kinds = nullptr;
    TUktDBGrid* Grid = nullptr;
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
    for (const char* name : {"KilnID", "KindID"}) {
        auto* field = new TIntegerField(Kilns);
        field->SetFieldName(name);
        field->SetDataSet(Kilns);
    }
    for (const char* name : {"Name", "Wood"}) {
        auto* field = new TWideStringField(Kilns);
        field->SetFieldName(name);
        field->SetSize(50);
        field->SetDataSet(Kilns);
    }
    auto* kind = new TWideStringField(Kilns);
    kind->SetFieldName("Kind");
    kind->SetFieldKind(fkLookup);
    kind->SetLookupDataSet(Kinds);
    kind->SetKeyFields("KindID");
    kind->SetLookupKeyFields("KindID");
    kind->SetLookupResultField("Title");
    kind->SetDataSet(Kilns);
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
