// The kit's database grid over a real SQLite file: columns from the fields and from the column list,
// wide titles and widths, the cell editor's keys, the pick list and the lookup list dropped down and a
// picked value posted.
#include "controls/unicode/tests/UktGridFixture.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <sqlite3.h>

#include <memory>

namespace {

class UktGridTest : public UktKilnGridFixture {};

}  // namespace

TEST_F(UktGridTest, ColumnsComeFromTheFieldsOrTheColumnListWithWideTitlesAndWidths)
{
    TAnsiCodePageScope codePage(1252);
    Kilns->Open();
    TUktDBGridColumns* columns = Grid->GetColumns();
    ASSERT_EQ(columns->Count(), 4);
    EXPECT_EQ(columns->GetState(), csDefault);
    EXPECT_EQ(columns->GetColumn(1)->GetTitle()->GetCaption(), u"Name");
    SetWideDisplayLabel(Kilns->FieldByName("Wood"), u"Drvo");
    EXPECT_EQ(columns->GetColumn(2)->GetTitle()->GetCaption(), u"Drvo") << "the field's display label";
    // A built column takes its caption only in 8-bit form.
    columns->GetColumn(1)->GetTitle()->SetCaption(u"Ime сушаре");
    EXPECT_EQ(columns->GetColumn(1)->GetTitle()->GetCaption(), u"Ime ??????");

    TUktColumn* name = AddColumn("Name");
    TUktColumn* wood = AddColumn("Wood");
    EXPECT_EQ(columns->GetState(), csCustomized);
    ASSERT_EQ(columns->Count(), 2);
    name->GetTitle()->SetCaption(u"Ime сушаре");
    EXPECT_EQ(name->GetTitle()->GetCaption(), u"Ime сушаре") << "a stored column keeps its wide title";
    EXPECT_TRUE(name->GetTitle()->IsCaptionStored());
    name->GetTitle()->TColumnTitle::SetCaption("Renamed");
    EXPECT_EQ(name->GetTitle()->GetCaption(), u"Renamed") << "an 8-bit change made elsewhere shows";

    wood->GetTitle()->SetCaption(u"Drvo");
    EXPECT_FALSE(wood->GetTitle()->IsCaptionAssigned()) << "the default caption set again changes nothing";
    EXPECT_FALSE(wood->GetTitle()->IsCaptionStored());

    wood->SetWidth(140);
    const TRect nameCell = Grid->CellRect(0, 0);
    const TRect woodCell = Grid->CellRect(1, 0);
    EXPECT_EQ(woodCell.Width(), 140);
    EXPECT_GT(woodCell.Left, nameCell.Left);

    wood->GetPickList()->Add(u"bukva");
    EXPECT_EQ(wood->TColumn::GetPickList()->GetCount(), 1) << "the 8-bit pick list follows";
    wood->SetPickList(nullptr);
    EXPECT_EQ(wood->TColumn::GetPickList()->GetCount(), 0);
    EXPECT_EQ(wood->GetPickList()->GetCount(), 0);
}

TEST_F(UktGridTest, EditorKeysPostAndCancelAsTheGridDoes)
{
    TAnsiCodePageScope codePage(1252);
    Kilns->Open();
    Form->Show();
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);

    // The first typed character opens the editor with that character.
    TypeText(WideString(u"Ж"));
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"Ж");
    TypeText(WideString(u"ар \U0001F332"));
    SendKey(VK_DOWN);
    EXPECT_EQ(Kilns->GetState(), dsBrowse) << "leaving the row posts it";
    EXPECT_EQ(Stored("SELECT Name FROM Kiln WHERE KilnID = 1"), WideToUtf8(u"Жар \U0001F332"));
    EXPECT_EQ(Kilns->GetRecNo(), 2);

    // F2 opens the editor on the cell's text; Escape takes the cell back, a second Escape the record.
    SendKey(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"Beta");
    SendKey(VK_END);
    TypeText(WideString(u"ђ"));
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    SendKey(VK_ESCAPE);
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsWideString(), u"Beta");
    SendKey(VK_ESCAPE);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Stored("SELECT Name FROM Kiln WHERE KilnID = 2"), "Beta");

    // Enter writes the cell into the record and closes the editor; the post writes the file.
    SendKey(VK_F2);
    SendKey(VK_END);
    TypeText(WideString(u"ћ"));
    SendKey(VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsWideString(), u"Betaћ");
    SendKey(VK_UP);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Stored("SELECT Name FROM Kiln WHERE KilnID = 2"), WideToUtf8(u"Betaћ"));

    // An untouched new record is dropped when the cursor leaves its row.
    SendKey(VK_INSERT);
    EXPECT_EQ(Kilns->GetState(), dsInsert);
    SendKey(VK_DOWN);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Kiln"), "3");

    // Left and right move in the editor's text, not to another cell.
    SendKey(VK_F2);
    SendKey(VK_LEFT);
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetSelectedIndex(), 1);
}

TEST_F(UktGridTest, TheWideEditorTakesTheFieldsEditMask)
{
    DeclareFields();
    Kilns->FieldByName("Name")->SetEditMask(">LLLLL;1;_");
    AddColumn("Name");
    AddColumn("Wood");
    Kilns->Open();
    Form->Show();
    Grid->SetFocus();
    Grid->SetSelectedIndex(0);
    SendKey(VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), ">LLLLL;1;_");
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"ALPHA");
    SendKey(VK_HOME);
    TypeText(WideString(u"7b"));
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"BLPHA") << "the mask refuses the digit and raises the letter";
    SendKey(VK_ESCAPE);
    Grid->SetSelectedIndex(1);
    SendKey(VK_F2);
    EXPECT_EQ(Grid->GetInplaceEditor()->GetEditMask(), "");
}

TEST_F(UktGridTest, PickListDropsDownSizedSearchedAndPostsThePickedEntry)
{
    TTestClock clock;
    Kilns->Open();
    AddColumn("Name");
    TUktColumn* wood = AddColumn("Wood");
    for (const char16_t* entry : {u"bukva", u"hrast", u"jasen", u"javor crni, vrlo dugačak naziv"})
        wood->GetPickList()->Add(entry);
    wood->SetDropDownRows(3);
    Form->Show();
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    SendKey(VK_F2);
    TUktDBGridInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditStyle(), esPickList);

    SendKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(editor->GetListVisible());
    TUktPopupListbox* list = editor->GetWidePickListBox();
    EXPECT_EQ(list->GetHeight(), 3 * list->GetItemHeight() + 4) << "DropDownRows 3 of 4 entries";
    EXPECT_EQ(list->GetItemIndex(), 0) << "the cell's text is selected";
    EXPECT_GT(list->GetWidth(), editor->GetWidth()) << "widened to the longest entry";

    // Typed characters search from the start of the entries.
    TypeText(WideString(u"ja"));
    EXPECT_EQ(list->GetItemIndex(), 2);
    TypeText(WideString(u"v"));
    EXPECT_EQ(list->GetItemIndex(), 3);
    AdvanceClock(2001);
    TypeText(WideString(u"h"));
    EXPECT_EQ(list->GetItemIndex(), 1) << "a pause starts a new search";
    EXPECT_EQ(list->GetTypedText(), u"h");

    SendKey(VK_RETURN);
    EXPECT_FALSE(editor->GetListVisible());
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsWideString(), u"hrast");
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Wood FROM Kiln WHERE KilnID = 1"), "hrast");

    // Escape closes the list and keeps the field.
    SendKey(VK_DOWN, TShiftState{ssAlt});
    SendKey(VK_DOWN);
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(editor->GetListVisible());
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsWideString(), u"hrast");

    // With fewer entries than DropDownRows the list is as high as its entries.
    wood->SetDropDownRows(7);
    SendKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(list->GetHeight(), 4 * list->GetItemHeight() + 4);
    // A click inside the list picks the entry under it.
    SendClick(list, 5, list->GetItemHeight() * 2 + 2);
    EXPECT_FALSE(editor->GetListVisible());
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsWideString(), u"jasen");
}

TEST_F(UktGridTest, LookupColumnDropsDownTheLookupRowsAndWritesThePickedKey)
{
    TAnsiCodePageScope codePage(1252);
    DeclareFields();
    Kinds->Open();
    Kilns->Open();
    AddColumn("Name");
    AddColumn("Kind");
    Form->Show();
    EXPECT_EQ(GetWideDisplayText(Kilns->FieldByName("Kind")), u"Сушење");

    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    SendKey(VK_F2);
    TUktDBGridInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(editor->GetText(), u"Сушење");
    EXPECT_TRUE(editor->GetUseLookupList());
    SendKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(editor->GetListVisible());
    TUktPopupDataList* list = editor->GetLookupList();
    ASSERT_EQ(list->GetItems()->GetCount(), 3);
    EXPECT_EQ(list->GetItems()->Get(2), u"Hlađenje");
    EXPECT_EQ(list->GetItemIndex(), 0);
    SendKey(VK_DOWN);
    SendKey(VK_DOWN);
    SendKey(VK_RETURN);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    EXPECT_EQ(Kilns->FieldByName("KindID")->GetAsInteger(), 3);
    EXPECT_EQ(GetWideDisplayText(Kilns->FieldByName("Kind")), u"Hlađenje");
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT KindID FROM Kiln WHERE KilnID = 1"), "3");
}

// A lookup column that asks for more rows than any screen shows drops down a list as high as the screen
// at most, painted row by row within it.
TEST_F(UktGridTest, ALookupListAtTheRowLimitsStaysWithinTheScreen)
{
    DeclareFields();
    Kinds->Open();
    Kilns->Open();
    AddColumn("Name");
    TUktColumn* kind = AddColumn("Kind");
    Form->Show();
    for (const int rows : {INT_MAX, INT_MIN, 0}) {
        SCOPED_TRACE(rows);
        kind->SetDropDownRows(rows);
        Grid->SetFocus();
        Grid->SetSelectedIndex(1);
        SendKey(VK_F2);
        TUktDBGridInplaceEdit* editor = Grid->GetInplaceEditor();
        ASSERT_TRUE(Grid->GetEditorMode());
        SendKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_TRUE(editor->GetListVisible());
        TUktPopupDataList* list = editor->GetLookupList();
        EXPECT_GE(list->GetHeight(), list->GetItemHeight() + 4);
        EXPECT_LE(list->GetHeight(), Screen->GetHeight() + 4);
        RenderToImage(list);
        SendKey(VK_ESCAPE);
        EXPECT_FALSE(editor->GetListVisible());
        SendKey(VK_ESCAPE);
    }
}

// A handler's default drawing of a field's cell lines the text up as the field says.
TEST_F(UktGridTest, TheDefaultDrawingOfADataCellTakesTheFieldsAlignment)
{
    DeclareFields();
    Kilns->Open();
    Kilns->FieldByName("KilnID")->SetAlignment(taRightJustify);
    Kilns->FieldByName("Name")->SetAlignment(taLeftJustify);
    AddColumn("KilnID")->SetWidth(120);
    AddColumn("Name")->SetWidth(120);
    Grid->SetDefaultDrawing(false);
    Grid->OnDrawColumnCell = [this](TObject*, const TRect& rect, int, TColumn* column, TGridDrawState state) {
        Grid->DefaultDrawDataCell(rect, column->GetField(), state);
    };
    Form->Show();
    auto image = RenderToImage(Grid);
    const TRect border = Grid->GetNonClientInsets();
    // The first and last pixel columns of a data column's cell that hold text.
    auto inked = [&](int col) {
        const TRect cell = Grid->CellRect(col, 1);   // the second record: no selection, no focus frame
        std::pair<int, int> span{1 << 20, -1};
        for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
            for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
                if (const TColor pixel = PixelOf(image.get(), border.Left + x, border.Top + y);
                    GetRValue(pixel) < 128 && GetGValue(pixel) < 128 && GetBValue(pixel) < 128) {
                    span.first = std::min(span.first, x - cell.Left);
                    span.second = std::max(span.second, x - cell.Left);
                }
        return span;
    };
    const auto id = inked(0);
    ASSERT_GE(id.second, 0) << "the number was not drawn";
    EXPECT_GT(id.first, 60) << "a right-aligned number starts at the cell's left";
    const auto name = inked(1);
    ASSERT_GE(name.second, 0);
    EXPECT_LT(name.first, 10);
}

TEST_F(UktGridTest, AChangeOfAnotherFieldLeavesTheOpenEditorAlone)
{
    Kilns->Open();
    Form->Show();
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    SendKey(VK_F2);
    SendKey(VK_END);
    TypeText(WideString(u"-x"));
    Kilns->FieldByName("Wood")->SetAsWideString(u"jela");
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"Alpha-x");
    SendKey(VK_RETURN);
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Name || '/' || Wood FROM Kiln WHERE KilnID = 1"), "Alpha-x/jela");
}

// An object column's title as the kit grid paints it: the wide caption in red, cut off before the
// button; the button at the title's right, its arrow pointing right while collapsed and left while
// expanded, where the title then spans the member columns.
TEST_F(UktGridTest, AnObjectColumnsTitleHasTheExpandButtonBesideItsWideCaption)
{
    TAnsiCodePageScope codePage(1252);
    auto* loads = new TADOQuery(Form.get());
    loads->SetConnection(Connection.get());
    loads->GetSQL()->SetText("SELECT KilnID, Title AS \"Load.Kind\", Wood AS \"Load.Wood\" FROM Kiln "
                             "JOIN Kind ON Kind.KindID = Kiln.KindID ORDER BY KilnID");
    loads->SetObjectView(true);
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(loads);
    Grid->SetDataSource(source);
    loads->Open();
    TFont red;
    red.Assign(Grid->GetTitleFont());
    red.SetColor(clRed);
    Grid->SetTitleFont(&red);
    // (A new display label builds the default columns again.)
    SetWideDisplayLabel(loads->FieldByName("Load"), u"Пуњење сушаре у комори");
    TUktColumn* load = Grid->GetColumns()->GetColumn(1);
    ASSERT_TRUE(load->GetExpandable());
    load->SetWidth(90);
    // The collapsed column shows its members' texts, every character kept.
    EXPECT_EQ(GetWideDisplayText(load->GetField()), u"(Сушење, bukva)");
    EXPECT_EQ(GetWideText(load->GetField()), u"(Сушење, bukva)");

    const TRect border = Grid->GetNonClientInsets();
    // The painted title: the columns that hold red (caption) and dark (arrow) pixels, and the arrow's
    // height in each of its columns.
    struct TPainted {
        int RedRight = -1;
        int DarkLeft = 1 << 20;
        int DarkRight = -1;
        std::vector<int> ArrowHeights;
    };
    auto paintedTitle = [&](const TRect& title) {
        auto image = RenderToImage(Grid);
        TPainted painted;
        for (int x = title.Left; x < title.Right; ++x) {
            int dark = 0;
            for (int y = title.Top + 1; y < title.Bottom - 1; ++y) {
                const TColor pixel = PixelOf(image.get(), border.Left + x, border.Top + y);
                if (pixel == clRed)
                    painted.RedRight = std::max(painted.RedRight, x);
                else if (pixel == clBlack)
                    ++dark;
            }
            if (dark > 0) {
                painted.DarkLeft = std::min(painted.DarkLeft, x);
                painted.DarkRight = std::max(painted.DarkRight, x);
                painted.ArrowHeights.push_back(dark);
            }
        }
        return painted;
    };

    TColumn* master = nullptr;
    TRect title = Grid->CalcTitleRect(load, 0, master);
    ASSERT_EQ(master, load);
    TPainted painted = paintedTitle(title);
    const int buttonLeft = title.Right - DBGridTitleButtonWidth;
    EXPECT_LT(painted.RedRight, buttonLeft) << "the caption stays out of the button";
    EXPECT_GT(painted.RedRight, buttonLeft - 8) << "the caption runs up to the button";
    EXPECT_GE(painted.DarkLeft, buttonLeft);
    EXPECT_LT(painted.DarkRight, title.Right);
    ASSERT_GE(painted.ArrowHeights.size(), 2u);
    EXPECT_GT(painted.ArrowHeights.front(), painted.ArrowHeights.back()) << "collapsed: the arrow points right";

    load->SetExpanded(true);
    ASSERT_EQ(Grid->GetColumns()->Count(), 4);
    for (int i : {2, 3})
        Grid->GetColumns()->GetColumn(i)->SetWidth(80);
    title = Grid->CalcTitleRect(Grid->GetColumns()->GetColumn(2), 0, master);
    ASSERT_EQ(master, load);
    EXPECT_EQ(title.Right, Grid->CellRect(3, -1).Right) << "the title spans both members";
    painted = paintedTitle(title);
    EXPECT_GE(painted.DarkLeft, title.Right - DBGridTitleButtonWidth);
    ASSERT_GE(painted.ArrowHeights.size(), 2u);
    EXPECT_LT(painted.ArrowHeights.front(), painted.ArrowHeights.back()) << "expanded: the arrow points left";
    EXPECT_GT(painted.RedRight, Grid->CellRect(2, -1).Right) << "the caption runs across the first member";
    EXPECT_EQ(Grid->GetColumns()->GetColumn(3)->GetTitle()->GetCaption(), u"Wood");
}

TEST_F(UktGridTest, EachGridColumnKnowsItsFieldPastTheIndicator)
{
    Kilns->Open();
    const int first = Grid->GetColumns()->Count() > 0 && Grid->GetOptions().Contains(dgIndicator) ? 1 : 0;
    EXPECT_EQ(Grid->GetColField(first), Grid->GetColumns()->GetColumn(0)->GetField());
    EXPECT_EQ(Grid->GetColField(first + 1)->GetFieldName(), "Name");
    if (first == 1) {
        EXPECT_EQ(Grid->GetColField(0), nullptr);
    }
    EXPECT_EQ(Grid->GetColField(first + 99), nullptr);
}
