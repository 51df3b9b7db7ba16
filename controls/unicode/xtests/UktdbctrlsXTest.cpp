// The kit's data-aware controls on a real screen with real input, over a real SQLite file: typing into an
// edit and leaving it, a radio button clicked and taken back with Escape, a check box toggled by the
// pointer and by space, and an item picked from a combo box's list, each reaching the record.
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/tests/UktGridFixture.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test puts its controls on the fixture's form, binds them to Source and a field, and then
// calls Show, which opens Kilns so that the controls start from the first record. Input travels
// through the window system and takes effect some time later, so a test waits for a visible effect
// before it sends input that depends on it. The usual path is control, then field with Kilns in
// dsEdit, then Post, then a SELECT on the stored row. A value right in the control but wrong in
// the SELECT was therefore lost somewhere along that path.
class UktDataOnScreen : public UktKilnGridFixture {
protected:
    void SetUp() override
    {
        // The check stands before the base SetUp because GTEST_SKIP returns at once: without a
        // screen neither the fixture nor Input is built, and the test body does not run.
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        UktKilnGridFixture::SetUp();
        // A hidden grid can take neither a click nor the focus meant for the control under test.
        Grid->SetVisible(false);
        Input = std::make_unique<TRealInput>();
    }
    void Show()
    {
        Kilns->Open();
        Form->Show();
        // A screen point means something only once the window is up, so no test aims a click
        // before this wait has ended.
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
    }
    // Half the size in the control's own coordinates, turned into a screen point: an edit of 200
    // by 24 is hit at (100, 12). Call it after Show, when the form has its place on the screen.
    static TPoint Centre(TControl* control) { return ScreenPointOf(control, {control->GetWidth() / 2, control->GetHeight() / 2}); }
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(UktDataOnScreen, TypingIntoAnEditAndLeavingItStoresTheTextInTheRecord)
{
    auto* name = new TUktDBEdit(Form.get());
    name->SetParent(Form.get());
    name->SetBounds(10, 10, 200, 24);
    name->SetDataSource(Source);
    name->SetDataField("Name");
    // The second edit gives the focus somewhere to go, since the test is about leaving the first.
    auto* wood = new TUktDBEdit(Form.get());
    wood->SetParent(Form.get());
    wood->SetBounds(10, 50, 200, 24);
    wood->SetDataSource(Source);
    wood->SetDataField("Wood");
    Show();
    Input->Click(Centre(name));
    ASSERT_TRUE(WaitUntil([&] { return name->Focused(); }, 20000));
    // The click may leave the caret anywhere in the text. End moves it behind the last letter, so
    // the key appends; without Shift it types a small x, and "Alpha" becomes "Alphax".
    Input->Key(VK_END);
    Input->Key('X');
    ASSERT_TRUE(WaitUntil([&] { return name->GetText() == u"Alphax"; }, 20000)) << WideToUtf8(name->GetText());
    EXPECT_EQ(Kilns->GetState(), dsEdit) << "typing put the record into edit mode";
    Input->Click(Centre(wood));
    ASSERT_TRUE(WaitUntil([&] { return wood->Focused(); }, 20000));
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Alphax") << "leaving the edit kept the text from the record";
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Name FROM Kiln WHERE KilnID = 1"), "Alphax");
}

TEST_F(UktDataOnScreen, ARadioButtonClickedIsTheFieldsValueUntilEscapeTakesItBack)
{
    auto* group = new TUktDBRadioGroup(Form.get());
    group->SetParent(Form.get());
    group->SetBounds(10, 10, 300, 90);
    TUktStringList items;
    items.Add(u"Буква");
    items.Add(u"Храст");
    group->SetItems(&items);
    // Captions and values pair up by index: the record's "bukva" selects button 0, and a click on
    // button 1 writes "hrast", not its caption.
    TUktStringList values;
    values.Add(u"bukva");
    values.Add(u"hrast");
    group->SetValues(&values);
    group->SetDataSource(Source);
    group->SetDataField(u"Wood");
    Show();
    ASSERT_EQ(group->GetItemIndex(), 0);
    Input->Click(Centre(group->GetButton(1)));
    ASSERT_TRUE(WaitUntil([&] { return group->GetItemIndex() == 1; }, 20000)) << "the click chose no button";
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    EXPECT_EQ(group->GetValue(), u"hrast");
    // Escape goes to whatever holds the keyboard, so the clicked button must have the focus before
    // the key is sent.
    ASSERT_TRUE(WaitUntil([&] { return group->GetButton(1)->Focused(); }, 20000));
    Input->Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return group->GetItemIndex() == 0; }, 20000)) << "Escape did not bring the field's value back";
    EXPECT_EQ(group->GetValue(), u"bukva");
    EXPECT_TRUE(group->GetButton(0)->Focused() || group->GetButton(1)->Focused()) << "the keyboard left the group";

    // The same click after the cancel shows that the group can still edit the record, and this
    // time the choice is posted.
    Input->Click(Centre(group->GetButton(1)));
    ASSERT_TRUE(WaitUntil([&] { return group->GetItemIndex() == 1; }, 20000));
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Wood FROM Kiln WHERE KilnID = 1"), "hrast");
}

TEST_F(UktDataOnScreen, ACheckBoxToggledByThePointerOrSpaceWritesTheRecordAtOnce)
{
    auto* box = new TUktDBCheckBox(Form.get());
    box->SetParent(Form.get());
    box->SetBounds(10, 10, 200, 24);
    box->SetCaption(u"Храст");
    box->SetValueChecked("hrast");
    box->SetValueUnchecked("bukva");
    box->SetDataSource(Source);
    box->SetDataField("Wood");
    Show();
    ASSERT_EQ(box->GetState(), cbUnchecked);
    // Aimed 8 pixels from the left edge, at the check mark's end of the control and not at the
    // centre of its 200 pixels.
    Input->Click(ScreenPointOf(box, {8, box->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return box->GetState() == cbChecked; }, 20000)) << "the click did not check the box";
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsString(), "hrast") << "the toggle waited for the focus to leave";
    ASSERT_TRUE(WaitUntil([&] { return box->Focused(); }, 20000));
    Input->Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return box->GetState() == cbUnchecked; }, 20000)) << "space did not toggle the box";
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsString(), "bukva");
    // The second space matters for the last check: it leaves "hrast", which differs from the
    // "bukva" the row began with, so the SELECT cannot pass on an unchanged row.
    Input->Key(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return box->GetState() == cbChecked; }, 20000));
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Wood FROM Kiln WHERE KilnID = 1"), "hrast");
}

TEST_F(UktDataOnScreen, AnItemPickedFromAComboBoxsListIsTheFieldsWideText)
{
    // The fields are declared while the dataset is closed; Show opens it again.
    Kilns->Close();
    DeclareFields();
    auto* combo = new TUktDBComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 200, 24);
    combo->SetStyle(csDropDownList);
    for (const char16_t* wood : {u"bukva", u"Храст", u"Јасен"})
        combo->GetItems()->Add(wood);
    combo->SetDataSource(Source);
    combo->SetDataField("Wood");
    Show();
    ASSERT_EQ(combo->GetItemIndex(), 0);
    // 8 pixels from the right edge, which is x = 192 here, lands on the drop-down button.
    Input->Click(ScreenPointOf(combo, {combo->GetWidth() - 8, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, 20000)) << "the click did not open the list";
    TCustomListBox* list = combo->GetDropDownList();
    // The list has a window of its own, so it needs its own wait before it can be clicked.
    ASSERT_TRUE(WaitUntilExposed(list, 20000));
    // Row 2 is the third item, "Јасен". ItemRect answers in the list's coordinates, hence the
    // conversion from the list and not from the combo box.
    const TRect row = list->ItemRect(2);
    Input->Click(ScreenPointOf(list, {(row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, 20000));
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Wood FROM Kiln WHERE KilnID = 1"), "Јасен");
}

TEST_F(UktDataOnScreen, TypingIntoADropDownComboBoxEditsTheRecord)
{
    auto* combo = new TUktDBComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 200, 24);
    combo->SetStyle(csDropDown);
    combo->GetItems()->Add(u"bukva");
    combo->SetDataSource(Source);
    combo->SetDataField("Wood");
    // Bound to no field: it only takes the focus away from the combo box.
    auto* other = new TUktDBEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 50, 200, 24);
    Show();
    ASSERT_EQ(combo->GetText(), u"bukva");
    // Near the left edge the click meets the text part, not the button that opens the list.
    Input->Click(ScreenPointOf(combo, {20, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }, 20000));
    Input->Key(VK_END);
    Input->Key('X');
    ASSERT_TRUE(WaitUntil([&] { return combo->GetText() == u"bukvax"; }, 20000)) << WideToUtf8(combo->GetText());
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Input->Click(Centre(other));
    ASSERT_TRUE(WaitUntil([&] { return other->Focused(); }, 20000));
    EXPECT_EQ(Kilns->FieldByName("Wood")->GetAsString(), "bukvax");
}

TEST_F(UktDataOnScreen, AMemoLoadsItsTextOnADoubleClickAndTypingEditsTheRecord)
{
    for (const char* name : {"KilnID", "KindID"}) {
        auto* field = new TIntegerField(Kilns);
        field->SetFieldName(name);
        field->SetDataSet(Kilns);
    }
    auto* name = new TWideStringField(Kilns);
    name->SetFieldName("Name");
    name->SetSize(50);
    name->SetDataSet(Kilns);
    // Declared by hand so that Wood is a memo field, the kind whose text the control can hold back
    // until asked.
    auto* wood = new TMemoField(Kilns);
    wood->SetFieldName("Wood");
    wood->SetDataSet(Kilns);
    auto* memo = new TUktDBMemo(Form.get());
    memo->SetParent(Form.get());
    memo->SetBounds(10, 10, 300, 100);
    memo->SetAutoDisplay(false);
    memo->SetDataSource(Source);
    memo->SetDataField(u"Wood");
    Show();
    // With AutoDisplay off the memo shows the field's name in brackets in place of its text.
    ASSERT_EQ(memo->GetText(), u"(Wood)");
    const TPoint inside = ScreenPointOf(memo, {40, 20});
    // Two clicks at one point with no wait between them, because a pause could make them two
    // single clicks.
    Input->Click(inside);
    Input->Click(inside);
    ASSERT_TRUE(WaitUntil([&] { return memo->GetValueLoaded(); }, 20000)) << "the double click loaded nothing";
    EXPECT_EQ(memo->GetText(), u"bukva");
    // Loading the text only reads the record; the typing below is what starts the edit.
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    // Ctrl+End goes to the end of the whole text, where End alone would stop at the end of the
    // line.
    Input->Key(VK_END, {ssCtrl});
    Input->Key('X');
    ASSERT_TRUE(WaitUntil([&] { return memo->GetText() == u"bukvax"; }, 20000)) << WideToUtf8(memo->GetText());
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Post();
    EXPECT_EQ(Stored("SELECT Wood FROM Kiln WHERE KilnID = 1"), "bukvax");
}

TEST_F(UktDataOnScreen, AMemoPaintedAsACopyLooksAsTheMemoDoesOnTheScreen)
{
    for (const char* name : {"KilnID", "KindID"}) {
        auto* field = new TIntegerField(Kilns);
        field->SetFieldName(name);
        field->SetDataSet(Kilns);
    }
    auto* wood = new TMemoField(Kilns);
    wood->SetFieldName("Wood");
    wood->SetDataSet(Kilns);
    auto* memo = new TUktDBMemo(Form.get());
    memo->SetParent(Form.get());
    memo->SetBounds(10, 10, 200, 60);
    memo->SetDataSource(Source);
    memo->SetDataField(u"Wood");
    Show();
    ASSERT_EQ(memo->GetText(), u"bukva");
    // Lets outstanding painting finish, so that the grab holds the finished memo.
    ProcessPendingMessages();
    auto shot = GrabFromScreen(Form.get());

    TControlState state = memo->GetControlState();
    // csPaintCopy asks a data control to draw itself from its field, as a control repeated for
    // many records is drawn. It is taken off again right after PaintTo, so that later painting is
    // the ordinary kind.
    state.Include(csPaintCopy);
    memo->SetControlState(state);
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(200, 60);
    memo->PaintTo(copy.GetCanvas(), 0, 0);
    state.Exclude(csPaintCopy);
    memo->SetControlState(state);

    // Inside the frame the copy is the memo as the screen shows it; the frame is the memo's own two pixels.
    int differ = 0;
    // Bounds 2 to 57 and 2 to 197 leave out two pixels on each side of the 200 by 60 memo. The
    // memo sits at (10, 10) on the form, so pixel (2, 2) of the copy is compared with (12, 12) of
    // the grab.
    for (int y = 2; y < 58; ++y)
        for (int x = 2; x < 198; ++x)
            differ += PixelOf(&copy, x, y) != PixelOf(shot.get(), 10 + x, 10 + y);
    EXPECT_EQ(differ, 0);
    // The frame is sampled, not compared whole: two pixels inward from the left edge at y = 30,
    // and two down from the top edge at x = 100.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PixelOf(&copy, i, 30), PixelOf(shot.get(), 10 + i, 40)) << i;
        EXPECT_EQ(PixelOf(&copy, 100, i), PixelOf(shot.get(), 110, 10 + i)) << i;
    }
}
