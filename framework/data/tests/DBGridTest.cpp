// The database grid over a charge list: declared columns with titles and widths, a lookup column, a
// read-only column, editing a cell in place and posting it, Escape, deleting with a question, and the
// double click.
#include "framework/controls/Dialogs.h"
#include "framework/data/DBGrids.h"
#include "framework/data/tests/DataTestSupport.h"
#include "framework/testing/TestKit.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Drives a database grid through simulated keys, mouse input and dialogs, and checks the result in
// three places: the grid's state, the dataset behind it and the stored rows. SetUp inserts two
// kilns and three charges, puts a lookup-backed query under a data source and a focused grid, and
// routes dialogs to Questions and Answer. Tests then send input and compare what is drawn with
// what is stored, since an edit passes from the in-place editor to the field buffer and reaches
// the table when the record is posted. TearDown removes the dialog hook and the form before the
// database goes.
class DBGridTest : public TDatabaseTest {
protected:
    // Builds the fixture from the bottom up: rows, queries, fields, data source, grid, columns.
    // The tests address columns by the order of the table below: 0 ChargeID, 1 Comment, 2
    // KilnName, 3 Channel.
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceType) VALUES ('Kiln A', 0)");
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceType) VALUES ('Kiln B', 1)");
        Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (1, 1, 'oak', 0)");
        Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (2, 2, 'beech', 1)");
        // Kiln 9 has no row in KilnTable, so the lookup finds nothing for this charge and its
        // KilnName cell must come out empty.
        Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (9, 3, 'ash', 1)");

        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 300);
        Kilns = new TADOQuery(Form.get());
        Kilns->SetConnection(Connection.get());
        Kilns->GetSQL()->SetText("SELECT * FROM KilnTable;");
        Charges = new TADOQuery(Form.get());
        Charges->SetConnection(Connection.get());
        Charges->GetSQL()->SetText("SELECT * FROM ChargeTable ORDER BY ChargeID");
        // The order in which fields are attached matters: a grid without declared columns takes
        // them in this order, so Comment is its column 1 and KilnName its last.
        auto* chargeId = new TAutoIncField(Form.get());
        chargeId->SetFieldName("ChargeID");
        chargeId->SetDataSet(Charges);
        auto* comment = new TWideStringField(Form.get());
        comment->SetFieldName("Comment");
        comment->SetSize(50);
        comment->SetDataSet(Charges);
        // No declared column shows KilnID, but the lookup field below uses it as its key.
        auto* kilnId = new TSmallintField(Form.get());
        kilnId->SetFieldName("KilnID");
        kilnId->SetDataSet(Charges);
        auto* channel = new TIntegerField(Form.get());
        channel->SetFieldName("Channel");
        channel->SetDataSet(Charges);
        auto* kilnName = new TStringField(Form.get());
        kilnName->SetFieldName("KilnName");
        // KilnName is not a column of ChargeTable. It takes the charge's KilnID, finds the row
        // with the same KilnID in Kilns and shows its Name, so KilnID 1 gives "Kiln A".
        kilnName->SetFieldKind(fkLookup);
        kilnName->SetLookupDataSet(Kilns);
        kilnName->SetKeyFields("KilnID");
        kilnName->SetLookupKeyFields("KilnID");
        kilnName->SetLookupResultField("Name");
        kilnName->SetDataSet(Charges);
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Charges);

        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 650, 200);
        Grid->SetDataSource(Source);
        // A null title or a zero width leaves that column property unset, so Channel falls back to
        // the field's label and a default width.
        struct ColumnDef { const char* field; const char* title; int width; bool readOnly; } defs[] = {
            {"ChargeID", "Charge id", 63, true},
            {"Comment", "Process description", 260, false},
            {"KilnName", "Automat", 77, true},
            {"Channel", nullptr, 0, true},
        };
        for (const ColumnDef& def : defs) {
            TColumn* column = Grid->GetColumns()->Add();
            column->SetFieldName(def.field);
            if (def.title)
                column->GetTitle()->SetCaption(def.title);
            if (def.width)
                column->SetWidth(def.width);
            column->SetReadOnly(def.readOnly);
        }
        Charges->Open();
        Form->Show();
        // SendKey and TypeText name no target control, so the grid must hold the focus before a
        // test sends keys.
        Grid->SetFocus();
        // Each dialog is recorded and answered at once. Answer is read when the dialog comes up,
        // so a test can change it between two key presses.
        SetDialogHook([this](const TDialogRequest& request) {
            Questions.push_back(request.Text);
            return Answer;
        });
    }

    // The hook holds a pointer to this fixture and must go before the fixture does. The form,
    // which owns the queries, is destroyed before the base class takes down the database they work
    // on.
    void TearDown() override
    {
        SetDialogHook(nullptr);
        Form.reset();
        TDatabaseTest::TearDown();
    }

    // Reads the table with its own query instead of through Charges, so an edit that has not been
    // posted still shows the old text here.
    AnsiString StoredComment(int chargeId)
    {
        return Scalar("SELECT Comment FROM ChargeTable WHERE ChargeID = " + IntToStr(chargeId)).AsString();
    }

    // The text each data cell is drawn with, by (row, column).
    std::map<std::pair<int, int>, AnsiString> DrawnCells()
    {
        std::map<std::pair<int, int>, AnsiString> cells;
        Grid->OnDrawColumnCell = [&](TObject*, const TRect& rect, int, TColumn* column, TGridDrawState) {
            // The handler is given no window row, so the row is found by hit testing one pixel
            // inside the cell's corner.
            const int row = Grid->MouseCoord(rect.Left + 1, rect.Top + 1).Y;
            // While a row is being drawn the field yields that row's value, not the current
            // record's, so one pass collects the texts of different records.
            cells[{row, column->GetIndex()}] = column->GetField() ? column->GetField()->GetDisplayText() : "";
        };
        RenderToImage(Grid);
        // The handler refers to the local map, so it must be detached before this method returns.
        Grid->OnDrawColumnCell = nullptr;
        return cells;
    }

    std::unique_ptr<TForm> Form;
    // The queries, the data source and the grid are created with Form as owner and are deleted
    // with it. These plain pointers must not be used after Form.reset().
    TADOQuery* Kilns = nullptr;
    TADOQuery* Charges = nullptr;
    TDataSource* Source = nullptr;
    TDBGrid* Grid = nullptr;
    std::vector<AnsiString> Questions;
    int Answer = mrOk;
};

}  // namespace

TEST_F(DBGridTest, ColumnsShowTheirTitlesWidthsAndLookupText)
{
    TDBGridColumns* columns = Grid->GetColumns();
    // Adding columns by hand in SetUp switches the collection from default to customized.
    EXPECT_EQ(columns->GetState(), csCustomized);
    EXPECT_EQ(columns->GetColumn(1)->GetTitle()->GetCaption(), "Process description");
    EXPECT_EQ(columns->GetColumn(3)->GetTitle()->GetCaption(), "Channel") << "untitled: the field's label";
    // CellRect takes the column first, then the row; row -1 is the title row and row 0 the first
    // record in the window.
    EXPECT_EQ(Grid->CellRect(0, -1).Width(), 63);
    EXPECT_EQ(Grid->CellRect(1, 0).Width(), 260);
    EXPECT_EQ(Grid->CellRect(2, 2).Width(), 77);
    EXPECT_EQ(Grid->CellRect(1, 0).Left, Grid->CellRect(0, 0).Right + 1) << "one pixel of grid line between";
    EXPECT_GT(columns->GetColumn(3)->GetWidth(), 0);

    const auto cells = DrawnCells();
    EXPECT_EQ(cells.at({0, 1}), "oak");
    EXPECT_EQ(cells.at({1, 1}), "beech");
    EXPECT_EQ(cells.at({0, 2}), "Kiln A");
    EXPECT_EQ(cells.at({1, 2}), "Kiln B");
    EXPECT_EQ(cells.at({2, 2}), "") << "a charge of an unknown kiln shows no kiln name";
    EXPECT_EQ(cells.at({2, 3}), "3");
    EXPECT_EQ(Charges->GetRecNo(), 1) << "drawing does not move the dataset";

    // The picture holds the sunken border too; cells are in client coordinates inside it.
    auto image = RenderToImage(Grid);
    const TRect border = Grid->GetNonClientInsets();
    EXPECT_EQ(border.Left, 2);
    const TRect title = Grid->CellRect(1, -1);
    // The sample lies three pixels inside the bottom right corner, away from the caption's text,
    // so it shows the title's background colour.
    EXPECT_EQ(PixelOf(image.get(), border.Left + title.Right - 3, border.Top + title.Bottom - 3),
              static_cast<TColor>(0xC0C0C0));
    const TRect selected = Grid->CellRect(0, 0);
    // Record 1 and column 0 are selected after SetUp, and the bottom left corner of that cell
    // shows the highlight colour clear of the text.
    EXPECT_EQ(PixelOf(image.get(), border.Left + selected.Left + 1, border.Top + selected.Bottom - 2),
              static_cast<TColor>(ColorToRGB(clHighlight)));
}

TEST_F(DBGridTest, TypingInAnEditableCellEditsItInPlaceAndPosts)
{
    Grid->SetSelectedIndex(1);
    TypeText(AnsiString("maple"));
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "maple") << "the first key replaces the cell's text";
    EXPECT_EQ(Charges->GetState(), dsEdit);
    // The typed text has so far put the dataset in edit state without touching the table.
    EXPECT_EQ(StoredComment(1), "oak");

    // Return closes the editor and writes its text to the field. The table gets it when Down
    // leaves the record.
    SendKey(VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Charges->FieldByName("Comment")->GetAsString(), "maple");
    SendKey(VK_DOWN);
    EXPECT_EQ(Charges->GetState(), dsBrowse);
    EXPECT_EQ(Charges->GetRecNo(), 2);
    EXPECT_EQ(StoredComment(1), "maple") << "moving on posted the record";

    // Moving with the editor still open posts what it holds too.
    SendKey(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    // With the editor open End moves the caret inside the text instead of selecting the last
    // column, so the typing extends "beech" to "beech wood".
    SendKey(VK_END);
    TypeText(AnsiString(" wood"));
    SendKey(VK_UP);
    EXPECT_EQ(StoredComment(2), "beech wood");
}

TEST_F(DBGridTest, TheEditorTakesTheSelectedFieldsEditMask)
{
    // The mask asks for two digits, keeps literal characters in the text and shows an underscore
    // for each blank.
    Charges->FieldByName("Channel")->SetEditMask("00;1;_");
    // SetUp declared Channel read-only, and F2 would open no editor on it otherwise.
    Grid->GetColumns()->GetColumn(3)->SetReadOnly(false);
    Grid->SetSelectedIndex(3);
    SendKey(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "00;1;_");
    SendKey(VK_HOME);
    TypeText(AnsiString("x72"));
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "72") << "the mask refuses the letter";
    // Moving to another column with the editor open writes the masked text and brings that column's
    // field: no mask.
    Grid->SetSelectedIndex(1);
    EXPECT_EQ(Charges->FieldByName("Channel")->GetAsInteger(), 72);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "") << "a field without a mask gives none";
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "oak");
}

TEST_F(DBGridTest, ReadOnlyAndLookupColumnsRefuseEdits)
{
    // These are the columns declared read-only. Each is tried both by typing and with F2, because
    // either can open the editor, and neither may leave the dataset in edit state.
    for (int column : {0, 2, 3}) {
        SCOPED_TRACE(column);
        Grid->SetSelectedIndex(column);
        TypeText(AnsiString("9"));
        SendKey(VK_F2);
        EXPECT_FALSE(Grid->GetEditorMode());
        EXPECT_EQ(Charges->GetState(), dsBrowse);
    }
    EXPECT_EQ(Charges->FieldByName("Channel")->GetAsInteger(), 1);

    // A grid without dgEditing refuses every column.
    Grid->SetOptions(Grid->GetOptions() - dgEditing);
    Grid->SetSelectedIndex(1);
    TypeText(AnsiString("x"));
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(StoredComment(1), "oak");
}

TEST_F(DBGridTest, EscapeTakesBackTheCellThenTheRecord)
{
    Grid->SetSelectedIndex(1);
    TypeText(AnsiString("elm"));
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Charges->FieldByName("Comment")->GetAsString(), "oak");
    // The first Escape drops only the editor's text "elm". The record stays in edit state, begun
    // by the typing, until the second Escape cancels it.
    EXPECT_EQ(Charges->GetState(), dsEdit);
    SendKey(VK_ESCAPE);
    EXPECT_EQ(Charges->GetState(), dsBrowse);
    EXPECT_EQ(StoredComment(1), "oak");
}

TEST_F(DBGridTest, ClicksSelectTheCellAndDoubleClickFiresOnDblClick)
{
    int doubleClicks = 0;
    int recNoAtDoubleClick = 0;
    TColumn* clicked = nullptr;
    Grid->OnDblClick = [&](TObject*) {
        ++doubleClicks;
        recNoAtDoubleClick = Charges->GetRecNo();
    };
    Grid->OnCellClick = [&](TColumn* column) { clicked = column; };

    // Column 1 in window row 2 is the Comment cell of the third record.
    const TRect cell = Grid->CellRect(1, 2);
    SendClick(Grid, cell.Left + 5, cell.Top + 5);
    EXPECT_EQ(Charges->GetRecNo(), 3);
    EXPECT_EQ(Grid->GetSelectedIndex(), 1);
    EXPECT_EQ(Grid->GetSelectedField()->GetFieldName(), "Comment");
    EXPECT_EQ(clicked, Grid->GetColumns()->GetColumn(1));

    const TRect other = Grid->CellRect(0, 1);
    SendDblClick(Grid, other.Left + 5, other.Top + 5);
    EXPECT_EQ(doubleClicks, 1);
    // The click moves the dataset to the record under the mouse before the event fires, so a
    // handler can work on the current record.
    EXPECT_EQ(recNoAtDoubleClick, 2);
    EXPECT_FALSE(Grid->GetEditorMode());
}

TEST_F(DBGridTest, CtrlDeleteAsksBeforeDeleting)
{
    Answer = mrCancel;
    SendKey(VK_DELETE, TShiftState{ssCtrl});
    // The count is still 3 after Cancel and drops to 2 once the same keys are answered with OK.
    ASSERT_EQ(Questions, std::vector<AnsiString>{"Delete record?"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ChargeTable").AsInteger(), 3);
    Answer = mrOk;
    SendKey(VK_DELETE, TShiftState{ssCtrl});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ChargeTable").AsInteger(), 2);
}

// A second grid on the same data source gets no declared columns, so its columns come from the
// dataset's fields and change with them.
TEST_F(DBGridTest, DefaultColumnsFollowTheFieldsAndTitleDragResizes)
{
    auto* plain = new TDBGrid(Form.get());
    plain->SetParent(Form.get());
    plain->SetBounds(0, 210, 650, 80);
    plain->SetDataSource(Source);
    TDBGridColumns* columns = plain->GetColumns();
    EXPECT_EQ(columns->GetState(), csDefault);
    ASSERT_EQ(columns->Count(), Charges->GetFieldCount());
    EXPECT_EQ(columns->GetColumn(1)->GetFieldName(), "Comment");

    // A hidden field has no default column; a field's label titles the columns that give none.
    Charges->FieldByName("KilnID")->SetVisible(false);
    Charges->FieldByName("Channel")->SetDisplayLabel("Chamber");
    std::vector<AnsiString> shown;
    for (int i = 0; i < columns->Count(); ++i)
        shown.push_back(columns->GetColumn(i)->GetFieldName() + "=" + columns->GetColumn(i)->GetTitle()->GetCaption());
    // Hiding KilnID leaves four of the five fields, in field order, and Channel takes its new
    // label as title.
    EXPECT_EQ(shown, (std::vector<AnsiString>{"ChargeID=ChargeID", "Comment=Comment", "Channel=Chamber",
                                              "KilnName=KilnName"}));
    // The declared Channel column was given no caption, so it follows the changed label as well.
    EXPECT_EQ(Grid->GetColumns()->GetColumn(3)->GetTitle()->GetCaption(), "Chamber");

    const TRect title = plain->CellRect(0, -1);
    const int before = columns->GetColumn(0)->GetWidth();
    // title.Right is the one-pixel grid line after the cell. Pressing there and moving 25 pixels
    // widens column 0 by the same 25.
    SendMouseDown(plain, title.Right, title.Top + 3);
    SendMouseMove(plain, title.Right + 25, title.Top + 3);
    SendMouseUp(plain, title.Right + 25, title.Top + 3);
    EXPECT_EQ(columns->GetColumn(0)->GetWidth(), before + 25);
}

TEST_F(DBGridTest, AltArrowsStepThroughThePickList)
{
    TColumn* comment = Grid->GetColumns()->GetColumn(1);
    for (const char* entry : {"ash", "beech", "oak"})
        comment->GetPickList()->Add(entry);
    Grid->SetSelectedIndex(1);
    SendKey(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "oak");
    SendKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "ash") << "after the last entry comes the first";
    // The first Alt+Up wraps from "ash" back to "oak", the second goes on to "beech".
    SendKey(VK_UP, TShiftState{ssAlt});
    SendKey(VK_UP, TShiftState{ssAlt});
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), "beech");
    EXPECT_EQ(Charges->GetRecNo(), 1) << "Alt+arrows do not move the record";
    SendKey(VK_RETURN);
    // Return only carried the choice into the field, so the record still has to be posted before
    // the table shows it.
    Charges->Post();
    EXPECT_EQ(StoredComment(1), "beech");
}

TEST_F(DBGridTest, RowsAreAWindowThatFollowsTheCurrentRecord)
{
    const TRect border = Grid->GetNonClientInsets();
    // Room for exactly two records: the border, the title row with its line, and two data rows
    // each with a line of one pixel.
    Grid->SetHeight(border.Top + border.Bottom + Grid->GetTitleRowHeight() + 1 + 2 * (Grid->GetDefaultRowHeight() + 1));
    ASSERT_EQ(Grid->VisibleRowCount(), 2);
    SendKey(VK_DOWN);
    SendKey(VK_DOWN);
    EXPECT_EQ(Charges->GetRecNo(), 3);
    auto cells = DrawnCells();
    // Record 3 is current, so the two-row window has moved down by one and shows records 2 and 3.
    EXPECT_EQ(cells.at({0, 1}), "beech");
    EXPECT_EQ(cells.at({1, 1}), "ash");
    EXPECT_EQ(cells.count({2, 1}), 0u);

    // A click on the top row goes to the record drawn there.
    const TRect top = Grid->CellRect(1, 0);
    SendClick(Grid, top.Left + 3, top.Top + 3);
    EXPECT_EQ(Charges->GetRecNo(), 2);
    // Record 2 already stands in the top row, so moving up to record 1 pulls the window up with
    // it.
    SendKey(VK_UP);
    cells = DrawnCells();
    EXPECT_EQ(cells.at({0, 1}), "oak");

    // Columns scroll the same way: the selected column is brought into view.
    Grid->SetWidth(300);
    SendKey(VK_END);
    EXPECT_EQ(Grid->GetSelectedIndex(), 3);
    EXPECT_GT(Grid->GetLeftCol(), 0);
    const TRect last = Grid->CellRect(3, 0);
    EXPECT_GT(last.Right, last.Left);
    EXPECT_LE(last.Right, Grid->GetClientWidth());
    SendKey(VK_HOME);
    EXPECT_EQ(Grid->GetLeftCol(), 0);
}

// Insert opens a new record. As nothing was typed into it, moving the focus away cancels it
// instead of posting an empty row, and the count stays at 3.
TEST_F(DBGridTest, LeavingTheGridDropsAnUntouchedNewRecord)
{
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 250, 100, 21);
    SendKey(VK_INSERT);
    EXPECT_EQ(Charges->GetState(), dsInsert);
    other->SetFocus();
    EXPECT_EQ(Charges->GetState(), dsBrowse);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ChargeTable").AsInteger(), 3);
}

TEST_F(DBGridTest, HiddenColumnsTakeNoPlaceAndKeysClicksAndDragsPassThem)
{
    TDBGridColumns* columns = Grid->GetColumns();
    // Kept from before the column is hidden, both to click on the spot it held and to check that
    // it returns there.
    const TRect commentBefore = Grid->CellRect(1, 0);
    const int commentWidth = columns->GetColumn(1)->GetWidth();
    columns->GetColumn(1)->SetVisible(false);
    EXPECT_EQ(Grid->CellRect(1, 0), TRect()) << "a hidden column has no cell";
    EXPECT_EQ(Grid->CellRect(2, 0).Left, Grid->CellRect(0, 0).Right + 1) << "the next column moves up";
    EXPECT_EQ(DrawnCells().count({0, 1}), 0u);

    // Keys step over it both ways; a hidden column asked for selects the next shown one.
    ASSERT_EQ(Grid->GetSelectedIndex(), 0);
    std::vector<int> visited;
    for (Word key : {VK_RIGHT, VK_LEFT, VK_TAB, VK_END, VK_HOME}) {
        SendKey(key);
        visited.push_back(Grid->GetSelectedIndex());
    }
    // Starting at column 0, Right goes to 2, Left back to 0, Tab to 2, End to 3 and Home to 0.
    // Indexes still count the hidden column, so nothing is renumbered.
    EXPECT_EQ(visited, (std::vector<int>{2, 0, 2, 3, 0}));
    Grid->SetSelectedIndex(1);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    EXPECT_EQ(Grid->GetSelectedField()->GetFieldName(), "KilnName");

    // A click where the hidden column was lands on the column shown there now.
    SendClick(Grid, commentBefore.Left + 5, commentBefore.Top + 5);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    EXPECT_EQ(Grid->MouseCoord(commentBefore.Left + 5, commentBefore.Top + 5).X, 2);

    // Dragging the border of the column after it sizes that column, not the hidden one; the indicator's
    // border and a data row's borders do not size.
    const TRect title = Grid->CellRect(2, -1);
    SendMouseDown(Grid, title.Right, title.Top + 3);
    SendMouseMove(Grid, title.Right - 30, title.Top + 3);
    SendMouseUp(Grid, title.Right - 30, title.Top + 3);
    EXPECT_EQ(columns->GetColumn(2)->GetWidth(), 77 - 30);
    EXPECT_EQ(columns->GetColumn(1)->GetWidth(), commentWidth);
    EXPECT_EQ(Grid->CellRect(2, 0).Width(), 77 - 30);
    const int firstWidth = columns->GetColumn(0)->GetWidth();
    const TRect first = Grid->CellRect(0, 1);
    // The first point is the indicator's right border, at the height of the title row; the second
    // is the right border of column 0, but in a data row. A drag of 20 pixels from either must
    // change nothing.
    for (TPoint from : {TPoint{first.Left - 1, 3}, TPoint{first.Right, first.Top + 3}}) {
        SendMouseDown(Grid, from.X, from.Y);
        SendMouseMove(Grid, from.X + 20, from.Y);
        SendMouseUp(Grid, from.X + 20, from.Y);
    }
    EXPECT_EQ(columns->GetColumn(0)->GetWidth(), firstWidth);
    EXPECT_EQ(Grid->CellRect(0, 0).Left, first.Left);

    // Shown again, it is back in its place, and the selected column stays selected.
    Grid->SetSelectedIndex(3);
    columns->GetColumn(1)->SetVisible(true);
    EXPECT_EQ(Grid->CellRect(1, 0), commentBefore);
    EXPECT_EQ(Grid->GetSelectedIndex(), 3);
}

TEST_F(DBGridTest, TheIndicatorMarksTheCurrentRecordAndItsStateAndAClickOnItMoves)
{
    // The indicator is the grid's fixed column: its cell in a record's row, in grid coordinates.
    auto indicator = [&](int row) { return Grid->TCustomGrid::CellRect(0, Grid->GetFixedRows() + row); };
    const TRect border = Grid->GetNonClientInsets();
    // Samples a point given as an offset from the centre of a row's indicator cell. The border is
    // added because the picture includes it while cell rectangles do not.
    auto pixel = [&](TBitmap* image, int row, int dx, int dy) {
        const TRect cell = indicator(row);
        const int cx = (cell.Left + cell.Right) / 2, cy = (cell.Top + cell.Bottom) / 2;
        return PixelOf(image, border.Left + cx + dx, border.Top + cy + dy);
    };
    ASSERT_EQ(indicator(0).Width(), 11);
    SendKey(VK_DOWN);
    auto image = RenderToImage(Grid);
    // The arrow (a filled triangle) stands in the current record's row only.
    EXPECT_EQ(pixel(image.get(), 1, -1, 0), clBlack);
    for (int row : {0, 2})
        EXPECT_EQ(pixel(image.get(), row, -1, 0), static_cast<TColor>(0xC0C0C0)) << row;

    // Editing shows an I-beam: a bar down the middle, nothing left of it.
    Charges->Edit();
    image = RenderToImage(Grid);
    EXPECT_EQ(pixel(image.get(), 1, 0, -3), clBlack);
    // This same point was black under the arrow, so it tells the two marks apart.
    EXPECT_EQ(pixel(image.get(), 1, -1, 0), static_cast<TColor>(0xC0C0C0));
    Charges->Cancel();

    // A click on another row's indicator goes to that record and keeps the column.
    Grid->SetSelectedIndex(1);
    SendClick(Grid, indicator(2).Left + 3, indicator(2).Top + 3);
    EXPECT_EQ(Charges->GetRecNo(), 3);
    EXPECT_EQ(Grid->GetSelectedIndex(), 1);
    EXPECT_EQ(Grid->Row(), Grid->GetFixedRows() + 2) << "the grid's current row is the record's";

    // Without the indicator the columns start at the left edge and keep the selection.
    Grid->SetOptions(Grid->GetOptions() - dgIndicator);
    // The columns no longer make room for the 11-pixel indicator, and column numbers stay the same
    // without it.
    EXPECT_EQ(Grid->CellRect(0, 0).Left, 0);
    EXPECT_EQ(Grid->MouseCoord(3, Grid->CellRect(0, 0).Top + 3).X, 0);
    EXPECT_EQ(Grid->GetSelectedIndex(), 1);
}

TEST_F(DBGridTest, TheTitleRowTakesTheTitleFontsHeightAndDataRowsTheGridFonts)
{
    const int rowHeight = Grid->GetDefaultRowHeight();
    ASSERT_EQ(Grid->GetTitleRowHeight(), rowHeight) << "the same font: the same height";
    const int rowsBefore = Grid->VisibleRowCount();

    TFont big;
    big.Assign(Grid->GetTitleFont());
    // Doubling the size makes the title row clearly taller than a data row, so mixing up the two
    // heights would show in the positions below.
    big.SetSize(big.GetSize() * 2);
    Grid->SetTitleFont(&big);
    const int titleHeight = Grid->GetTitleRowHeight();
    EXPECT_GT(titleHeight, rowHeight + 5);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), rowHeight) << "data rows keep the grid font's height";
    EXPECT_EQ(Grid->CellRect(1, -1).Height(), titleHeight);
    EXPECT_EQ(Grid->CellRect(1, 0).Top, titleHeight + 1);
    // Each row is followed by a line of one pixel: record row 0 starts after the title and its
    // line, row 1 a further rowHeight + 1 below.
    EXPECT_EQ(Grid->CellRect(1, 1).Top, titleHeight + 1 + rowHeight + 1);
    EXPECT_EQ(Grid->MouseCoord(20, titleHeight - 2).Y, -1);
    EXPECT_EQ(Grid->MouseCoord(20, titleHeight + 3).Y, 0);
    EXPECT_EQ(Grid->VisibleRowCount(), (Grid->GetClientHeight() - titleHeight - 1) / (rowHeight + 1));
    EXPECT_LE(Grid->VisibleRowCount(), rowsBefore);

    // A click in the tall title row is a title click, one below it a record's.
    TColumn* titleClicked = nullptr;
    Grid->OnTitleClick = [&](TColumn* column) { titleClicked = column; };
    SendClick(Grid, Grid->CellRect(1, -1).Left + 5, titleHeight - 3);
    EXPECT_EQ(titleClicked, Grid->GetColumns()->GetColumn(1));
    SendClick(Grid, Grid->CellRect(1, 1).Left + 5, Grid->CellRect(1, 1).Top + 2);
    EXPECT_EQ(Charges->GetRecNo(), 2);

    // Without titles the records start at the top.
    Grid->SetOptions(Grid->GetOptions() - dgTitles);
    EXPECT_EQ(Grid->GetTitleRowHeight(), 0);
    EXPECT_EQ(Grid->CellRect(1, 0).Top, 0);
    EXPECT_EQ(Grid->CellRect(1, 0).Height(), rowHeight) << "the row that held the titles is a data row";
    EXPECT_EQ(Grid->CellRect(1, 1).Top, rowHeight + 1);
    EXPECT_EQ(Grid->CellRect(1, -1), TRect());

    // With no record the titles stand alone: no empty row, no lines, nothing selected below them.
    Grid->SetOptions(Grid->GetOptions() + dgTitles);
    Charges->Close();
    // No charge has an id above 100, so the query opens with its fields but without records.
    Charges->GetSQL()->SetText("SELECT * FROM ChargeTable WHERE ChargeID > 100");
    Charges->Open();
    const TRect border = Grid->GetNonClientInsets();
    auto image = RenderToImage(Grid);
    // The points lie inside column 0, inside column 1 and on the grid line after it, at several
    // heights of what would be the first row. Text, highlight or a line there would not be white.
    for (int x : {Grid->CellRect(0, -1).Left + 3, Grid->CellRect(1, -1).Left + 3, Grid->CellRect(1, -1).Right})
        for (int y : {titleHeight + 2, titleHeight + 6, titleHeight + rowHeight})
            EXPECT_EQ(PixelOf(image.get(), border.Left + x, border.Top + y), clWhite) << x << "," << y;
    // Row -2 means no row at all, as distinct from -1 for the titles.
    EXPECT_EQ(Grid->MouseCoord(20, titleHeight + 3).Y, -2);
}

TEST_F(DBGridTest, ADatasetLongerThanTheWindowScrollsUnderKeysWheelAndClicks)
{
    // Continues the channels from 4 to 30, so each charge's Channel equals its record number and
    // the Channel cell of the top row tells which record the window starts with.
    for (int i = 4; i <= 30; ++i)
        Connection->Execute("INSERT INTO ChargeTable (KilnID, Channel, Comment, Complete) VALUES (1, " + IntToStr(i) +
                            ", 'c" + IntToStr(i) + "', 0)");
    // The rows were inserted through the connection, so the query is reopened to fetch them.
    Charges->Close();
    Charges->Open();
    const TRect border = Grid->GetNonClientInsets();
    Grid->SetHeight(border.Top + border.Bottom + Grid->GetTitleRowHeight() + 1 + 5 * (Grid->GetDefaultRowHeight() + 1));
    ASSERT_EQ(Grid->VisibleRowCount(), 5);

    // What each step leaves: the record, the row it stands in, and the first record drawn.
    auto state = [&] {
        const auto cells = DrawnCells();
        EXPECT_EQ(cells.count({5, 3}), 0u) << "only the window's rows are drawn";
        // The grid's row and the data link's active record describe the same position and must
        // agree after every scroll.
        EXPECT_EQ(Grid->Row() - Grid->GetFixedRows(), Grid->GetDataLink()->GetActiveRecord());
        return std::vector<int>{Charges->GetRecNo(), Grid->Row() - Grid->GetFixedRows(), StrToInt(cells.at({0, 3}))};
    };
    const TRect middle = Grid->CellRect(1, 2);
    struct TStep {
        const char* what;
        std::function<void()> act;
        // The record number less the row gives the top record: 30 in row 4 means the window starts
        // at 26. Page keys move five records, the window's height, as from 29 to 24, and the
        // window scrolls just far enough to show the new record.
        std::vector<int> expected;   // record number, row, channel of the top row
    } steps[] = {
        {"Ctrl+End", [] { SendKey(VK_END, TShiftState{ssCtrl}); }, {30, 4, 26}},
        {"Up inside the window", [] { SendKey(VK_UP); }, {29, 3, 26}},
        {"Page Up", [] { SendKey(VK_PRIOR); }, {24, 0, 24}},
        {"Up past the top", [] { SendKey(VK_UP); }, {23, 0, 23}},
        {"wheel down inside", [&] { SendMouseWheel(Grid, middle.Left, middle.Top, -120); }, {24, 1, 23}},
        {"click on the middle row", [&] { SendClick(Grid, middle.Left + 3, middle.Top + 3); }, {25, 2, 23}},
        {"Page Down", [] { SendKey(VK_NEXT); }, {30, 4, 26}},
        {"Down at the end", [] { SendKey(VK_DOWN); }, {30, 4, 26}},
        {"wheel up three times", [&] { for (int i = 0; i < 3; ++i) SendMouseWheel(Grid, middle.Left, middle.Top, 120); }, {27, 1, 26}},
        {"Ctrl+Home", [] { SendKey(VK_HOME, TShiftState{ssCtrl}); }, {1, 0, 1}},
    };
    // Every step starts from where the one before it ended, so the order of the table matters and
    // a new step changes what the later ones expect.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(state(), step.expected);
    }
}
