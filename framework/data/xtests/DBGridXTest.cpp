// The database grid in a real window, worked with the real pointer and keyboard: a click goes to a
// record and a column, arrow keys move the record past the window's edge and pass a hidden column, a
// drag on a title's border sizes its column, typed keys meet a field's edit mask and characters, and a
// click on an object column's title button expands and collapses it.
#include "framework/controls/Forms.h"
#include "framework/data/DBCtrls.h"
#include "framework/data/DBGrids.h"
#include "framework/data/tests/DataTestSupport.h"
#include "framework/testing/RealInput.h"

#include <memory>

namespace {

constexpr Cardinal Deadline = 20000;

class DBGridOnScreen : public TDatabaseTest {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        TDatabaseTest::SetUp();
        for (int i = 1; i <= 12; ++i)
            Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (1, " +
                                IntToStr(i) + ", 'c" + IntToStr(i) + "', 0)");
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 420, 260);
        Charges = new TADOQuery(Form.get());
        Charges->SetConnection(Connection.get());
        Charges->GetSQL()->SetText("SELECT ChargeID, Comment, Channel FROM ChargeTable ORDER BY ChargeID");
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Charges);
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetDataSource(source);
        for (const char* field : {"ChargeID", "Comment", "Channel"}) {
            TColumn* column = Grid->GetColumns()->Add();
            column->SetFieldName(field);
            column->SetWidth(90);
            column->SetReadOnly(true);
        }
        Grid->GetColumns()->GetColumn(1)->SetVisible(false);
        Charges->Open();
        const TRect border = Grid->GetNonClientInsets();
        Grid->SetBounds(10, 10, 380,
                        border.Top + border.Bottom + Grid->GetTitleRowHeight() + 1 + 4 * (Grid->GetDefaultRowHeight() + 1));
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), Deadline));
        Input = std::make_unique<TRealInput>();
    }

    void TearDown() override
    {
        Input.reset();
        Form.reset();
        if (Connection)
            TDatabaseTest::TearDown();
    }

    TPoint CellPoint(int column, int row, int dx = 5, int dy = 3)
    {
        const TRect cell = Grid->CellRect(column, row);
        return ScreenPointOf(Grid, {cell.Left + dx, cell.Top + dy});
    }

    std::unique_ptr<TForm> Form;
    TADOQuery* Charges = nullptr;
    TDBGrid* Grid = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(DBGridOnScreen, ClicksKeysAndATitleDragWorkTheRecordsAndColumns)
{
    ASSERT_EQ(Grid->VisibleRowCount(), 4);
    // A click on the third row's last column goes to that record and column.
    Input->Click(CellPoint(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return Charges->GetRecNo() == 3; }, Deadline)) << "the click did not reach the record";
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Grid->Focused(); }, Deadline));

    // Left passes the hidden column; Down goes past the window's last row and the window follows.
    Input->Key(VK_LEFT);
    ASSERT_TRUE(WaitUntil([&] { return Grid->GetSelectedIndex() == 0; }, Deadline)) << "Left did not pass the hidden column";
    for (int i = 0; i < 3; ++i)
        Input->Key(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return Charges->GetRecNo() == 6; }, Deadline)) << "Down did not move the record";
    EXPECT_EQ(Grid->Row() - Grid->GetFixedRows(), 3) << "the record stands in the window's last row";
    EXPECT_EQ(Grid->GetDataLink()->GetActiveRecord(), 3);
    Input->Key(VK_RIGHT);
    ASSERT_TRUE(WaitUntil([&] { return Grid->GetSelectedIndex() == 2; }, Deadline));

    // A click on the top row now goes to the record drawn there.
    Input->Click(CellPoint(0, 0));
    ASSERT_TRUE(WaitUntil([&] { return Charges->GetRecNo() == 3; }, Deadline));

    // Dragging the first title's right border sizes that column.
    const TRect title = Grid->CellRect(0, -1);
    const TPoint border = ScreenPointOf(Grid, {title.Right, title.Top + title.Height() / 2});
    Input->Drag(border, {border.X + 40, border.Y});
    ASSERT_TRUE(WaitUntil([&] { return Grid->GetColumns()->GetColumn(0)->GetWidth() == 130; }, Deadline))
        << "the drag left the width at " << Grid->GetColumns()->GetColumn(0)->GetWidth();
    EXPECT_EQ(Grid->CellRect(2, 0).Left, Grid->CellRect(0, 0).Right + 1);
    EXPECT_EQ(Charges->GetRecNo(), 3) << "sizing a column moves no record";
}

// Typed on the real keyboard: the grid's editor of a masked field refuses a letter, and an edit of a
// number field beeps at one and takes the digits.
TEST_F(DBGridOnScreen, KeysMeetTheFieldsMaskAndItsCharacters)
{
    int beeps = 0;
    SetMessageBeepHook([&](UINT) { ++beeps; });
    Charges->FieldByName("Channel")->SetEditMask("00;1;_");
    Grid->GetColumns()->GetColumn(2)->SetReadOnly(false);
    Input->Click(CellPoint(2, 0));
    ASSERT_TRUE(WaitUntil([&] { return Grid->GetSelectedIndex() == 2 && Grid->Focused(); }, Deadline));
    Input->Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return Grid->GetEditorMode(); }, Deadline));
    EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "00;1;_");
    Input->Key(VK_HOME);
    for (Word key : {Word('X'), Word('4'), Word('2')})
        Input->Key(key);
    EXPECT_TRUE(WaitUntil([&] { return Grid->GetInplaceEditor()->GetText() == "42"; }, Deadline))
        << Grid->GetInplaceEditor()->GetText();
    Input->Key(VK_ESCAPE);
    Input->Key(VK_ESCAPE);

    auto* source = new TDataSource(Form.get());
    source->SetDataSet(Charges);
    auto* edit = new TDBEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, Grid->GetTop() + Grid->GetHeight() + 8, 100, 24);
    edit->SetDataSource(source);
    edit->SetDataField("Channel");
    Charges->FieldByName("Channel")->SetEditMask("");
    Input->Click(ScreenPointOf(edit, {90, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, Deadline));
    Input->Key(VK_END);
    beeps = 0;
    for (Word key : {Word('X'), Word('7')})
        Input->Key(key);
    EXPECT_TRUE(WaitUntil([&] { return edit->GetText() == "17"; }, Deadline))
        << edit->GetText();
    EXPECT_EQ(beeps, 1);
    SetMessageBeepHook(nullptr);
}

// An object column's title button under the real pointer: a click expands the column into its members
// under a second title row, a click on the button of the spanning title collapses it again.
TEST_F(DBGridOnScreen, TheTitleButtonOfAnObjectColumnExpandsAndCollapsesIt)
{
    auto* charges = new TADOQuery(Form.get());
    charges->SetConnection(Connection.get());
    charges->GetSQL()->SetText("SELECT ChargeID, Comment AS \"Info.Comment\", Channel AS \"Info.Channel\" "
                               "FROM ChargeTable ORDER BY ChargeID");
    charges->SetObjectView(true);
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(charges);
    Grid->GetColumns()->Clear();
    Grid->SetDataSource(source);
    charges->Open();
    TColumn* info = Grid->GetColumns()->GetColumn(1);
    ASSERT_TRUE(info->GetExpandable());
    info->SetWidth(150);
    TColumn* master = nullptr;
    auto buttonPoint = [&](TColumn* column) {
        const TRect title = Grid->CalcTitleRect(column, 0, master);
        const TRect button = Grid->TitleButtonRect(master, title);
        return ScreenPointOf(Grid, {button.Left + button.Width() / 2, button.Top + button.Height() / 2});
    };

    Input->Click(buttonPoint(info));
    ASSERT_TRUE(WaitUntil([&] { return info->GetExpanded(); }, Deadline)) << "the click did not expand the column";
    EXPECT_EQ(Grid->GetColumns()->Count(), 4);
    EXPECT_EQ(Grid->GetTitleRowCount(), 2);
    EXPECT_EQ(Grid->GetColumns()->GetColumn(3)->GetField()->GetAsInteger(), 1);

    for (int i : {2, 3})
        Grid->GetColumns()->GetColumn(i)->SetWidth(100);
    Input->Click(buttonPoint(Grid->GetColumns()->GetColumn(3)));
    ASSERT_TRUE(WaitUntil([&] { return !info->GetExpanded(); }, Deadline)) << "the click did not collapse the column";
    EXPECT_EQ(Grid->GetColumns()->Count(), 2);
    EXPECT_EQ(Grid->GetTitleRowCount(), 1);
}
