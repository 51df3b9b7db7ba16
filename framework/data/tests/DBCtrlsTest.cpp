// Data-aware controls on a real database: the edit and label follow the record and post what was typed,
// the lookup combo shows the looked-up text and writes the key, the check box writes its state, and the
// navigator moves, edits and deletes (asking first).
#include "framework/controls/Dialogs.h"
#include "framework/data/DBCtrls.h"
#include "framework/data/tests/DataTestSupport.h"
#include "framework/testing/GalleryData.h"
#include "framework/testing/TestKit.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Common ground for the control tests: three kilns in a real database, a form that owns table and
// data source, and a dialog hook that answers in place of the user. Tests add controls and then
// open the table themselves.
class DBControls : public TDatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because it provides the connection that the inserts below
        // need.
        TDatabaseTest::SetUp();
        // The rows get the keys 1 to 3 and are chosen for their differences. Alpha has a known
        // device type and a "yes", Beta has type 7, which no device has, and "maybe", which is
        // neither yes nor no, and Gamma has type 0 and "no".
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceType, Active, RegistryNo) VALUES ('Alpha', 1, 1, 'yes')");
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceType, Active, RegistryNo) VALUES ('Beta', 7, 0, 'maybe')");
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceType, Active, RegistryNo) VALUES ('Gamma', 0, 0, 'no')");
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        // Table and source are owned by the form and die with it, which is why the members below
        // are plain pointers.
        Kilns = new TADOTable(Form.get());
        Kilns->SetConnection(Connection.get());
        Kilns->SetTableName("KilnTable");
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Kilns);
        // Each question is recorded and answered at once, so no test waits for a window. Answer is
        // read at the time of the question, so a test can change it between two clicks.
        SetDialogHook([this](const TDialogRequest& request) {
            Questions.push_back(request);
            return Answer;
        });
    }

    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must be gone before the fixture is. The
        // form follows, while the connection its table uses still exists.
        SetDialogHook(nullptr);
        Form.reset();
        TDatabaseTest::TearDown();
    }

    // Creates a control of the given class and binds it to a field by name. The tests mostly call
    // it while the table is still closed, so the control has to find its field when the table
    // opens.
    template <typename TControlClass>
    TControlClass* Add(const AnsiString& field, int top)
    {
        auto* control = new TControlClass(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(10, top, 200, 22);
        control->SetDataSource(Source);
        control->SetDataField(field);
        return control;
    }

    // Reads the name with a query of its own and not through the table, so it shows what was
    // posted and not what is merely being edited.
    AnsiString StoredName(int kilnId)
    {
        return Scalar("SELECT Name FROM KilnTable WHERE KilnID = " + IntToStr(kilnId)).AsString();
    }

    std::unique_ptr<TForm> Form;
    TADOTable* Kilns = nullptr;
    TDataSource* Source = nullptr;
    // The questions asked so far, in order. A test checks the size to see whether a question was
    // asked at all.
    std::vector<TDialogRequest> Questions;
    int Answer = mrOk;
};

}  // namespace

// Two controls share one field, which shows that a typed change travels from the edit to the
// field, to the database and back to the label.
TEST_F(DBControls, EditFollowsTheRecordAndPostsWhatWasTyped)
{
    TDBEdit* edit = Add<TDBEdit>("Name", 10);
    TDBText* label = Add<TDBText>("Name", 40);
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(edit->GetText(), "Alpha");
    EXPECT_EQ(label->GetCaption(), "Alpha");

    Kilns->Next();
    EXPECT_EQ(edit->GetText(), "Beta");
    EXPECT_EQ(label->GetCaption(), "Beta");
    // Filling the controls after a move must not count as a change, or merely scrolling would
    // start an edit.
    EXPECT_EQ(Kilns->GetState(), dsBrowse);

    edit->SetFocus();
    // Moves the caret to the end, so that the typed text is appended; typed right after the focus
    // it would replace the whole name.
    SendKey(VK_END);
    TypeText(AnsiString("-2"));
    EXPECT_EQ(edit->GetText(), "Beta-2");
    EXPECT_EQ(Kilns->GetState(), dsEdit) << "the first key put the dataset into edit mode";
    EXPECT_EQ(StoredName(2), "Beta") << "nothing is written before the post";

    Kilns->Post();
    EXPECT_EQ(StoredName(2), "Beta-2");
    // The label did not take part in the typing; it learns of the new text through the dataset.
    EXPECT_EQ(label->GetCaption(), "Beta-2");

    Kilns->Prior();
    EXPECT_EQ(edit->GetText(), "Alpha") << "the focused edit follows the dataset too";
}

// Text on the screen and the value of the field are separate until the edit hands its text over.
// Escape has to restore the text before that happens.
TEST_F(DBControls, EscapeTakesTypingBackAndAReadOnlyEditRefusesKeys)
{
    TDBEdit* edit = Add<TDBEdit>("Name", 10);
    Kilns->Open();
    Form->Show();
    edit->SetFocus();
    // Without the End key the typed text replaces "Alpha" completely.
    TypeText(AnsiString("Zeta"));
    EXPECT_EQ(edit->GetText(), "Zeta");
    SendKey(VK_ESCAPE);
    EXPECT_EQ(edit->GetText(), "Alpha");
    // A post now would hand over whatever the edit still held; the stored name shows that it held
    // the old text.
    Kilns->Post();
    EXPECT_EQ(StoredName(1), "Alpha") << "the taken-back text never reached the field";

    edit->SetReadOnly(true);
    // The refused key must not start an edit either, hence the check of the state as well as of
    // the text.
    TypeText(AnsiString("x"));
    EXPECT_EQ(edit->GetText(), "Alpha");
    EXPECT_EQ(Kilns->GetState(), dsBrowse);

    // A field the dataset does not have leaves the edit empty and unbound instead of failing.
    TDBEdit* unbound = Add<TDBEdit>("NoSuchColumn", 70);
    EXPECT_EQ(unbound->GetField(), nullptr);
    EXPECT_EQ(unbound->GetText(), "");
}

// The field decides which characters are allowed, and the control asks it for each key. A refused
// key beeps and changes nothing.
TEST_F(DBControls, ANumberFieldBeepsAtLettersAndTakesDigits)
{
    int beeps = 0;
    SetMessageBeepHook([&](UINT) { ++beeps; });
    TDBEdit* edit = Add<TDBEdit>("DeviceType", 10);
    Kilns->Open();
    Form->Show();
    edit->SetFocus();
    SendKey(VK_END);
    // The edit shows 1 with the caret behind it. The x is refused with one beep, the 2 is
    // accepted, and the text becomes "12".
    TypeText(AnsiString("x2"));
    // The hook counts into a local variable, so it is taken away before the test goes on and long
    // before that variable ends.
    SetMessageBeepHook(nullptr);
    EXPECT_EQ(edit->GetText(), "12");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Kilns->GetState(), dsEdit) << "the digit started the edit";

    // An integer field takes digits and signs but no point, exponent or blank. A text field takes
    // all of the characters tried, so its list of invalid ones is empty and that loop does not
    // run.
    struct Case { TField* field; const char16_t* valid; const char16_t* invalid; } cases[] = {
        {Kilns->FieldByName("DeviceType"), u"09+-", u"a.eE "},
        {Kilns->FieldByName("Name"), u"a.9 ", u""},
    };
    // A field without a dataset is enough here, because the characters a float accepts depend on
    // its type and on the format settings.
    TFloatField moisture(nullptr);
    // The separator is read from the settings and not written as a point, so the check also holds
    // where a comma is used.
    const char16_t separator = static_cast<char16_t>(GetFormatSettings().DecimalSeparator);
    for (const Case& c : cases) {
        for (const char16_t* ch = c.valid; *ch; ++ch)
            EXPECT_TRUE(c.field->IsValidChar(*ch)) << c.field->GetFieldName() << " " << char(*ch);
        for (const char16_t* ch = c.invalid; *ch; ++ch)
            EXPECT_FALSE(c.field->IsValidChar(*ch)) << c.field->GetFieldName() << " " << char(*ch);
    }
    EXPECT_TRUE(moisture.IsValidChar(separator));
    EXPECT_TRUE(moisture.IsValidChar(u'e'));
    EXPECT_FALSE(moisture.IsValidChar(u'x'));
}

// Two tables are involved: the kiln's DeviceType is the value that is stored, and the device table
// translates it into the text that is shown.
TEST_F(DBControls, LookupComboShowsTheLookedUpTextAndWritesTheKey)
{
    auto* devices = new TADOTable(Form.get());
    devices->SetConnection(Connection.get());
    devices->SetTableName("DeviceTable");
    auto* deviceSource = new TDataSource(Form.get());
    deviceSource->SetDataSet(devices);
    TDBLookupComboBox* combo = Add<TDBLookupComboBox>("DeviceType", 10);
    // The list source supplies the rows, the key field is matched against the kiln's value, and
    // the list field is the text on show.
    combo->SetListSource(deviceSource);
    combo->SetKeyField("DeviceType");
    combo->SetListField("DeviceDecs");
    Kilns->Open();
    // The list is opened after the kilns, so the combo has to look its text up again when the list
    // arrives.
    devices->Open();
    Form->Show();

    EXPECT_EQ(combo->GetItems()->GetCount(), 3);
    // Alpha's type 1 leads to the device with key 1 and from there to its description.
    EXPECT_EQ(combo->GetText(), "KV12 (two chambers)");
    EXPECT_EQ(combo->GetKeyValue().AsInteger(), 1);

    Kilns->Next();
    EXPECT_EQ(combo->GetItemIndex(), -1) << "a key that no device has shows nothing";
    EXPECT_EQ(combo->GetText(), "");

    Kilns->Prior();
    combo->SetFocus();
    // The key moves the choice to another device and thereby starts the edit; the field receives
    // that device's key 2.
    SendKey(VK_DOWN);
    EXPECT_EQ(combo->GetText(), "KV11 (one chamber)");
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    EXPECT_EQ(Kilns->FieldByName("DeviceType")->GetAsInteger(), 2) << "the key is written, not the text";
    Kilns->Post();
    EXPECT_EQ(Scalar("SELECT DeviceType FROM KilnTable WHERE KilnID = 1").AsInteger(), 2);
    // The combo reads the devices without disturbing their cursor, since other controls may show
    // the same list dataset.
    EXPECT_EQ(devices->GetRecNo(), 1) << "reading the list does not move the list dataset";
}

// The box translates between a field value and a state. Active works with the default values, and
// RegistryNo has its own lists of texts.
TEST_F(DBControls, CheckBoxShowsAndWritesItsField)
{
    TDBCheckBox* active = Add<TDBCheckBox>("Active", 10);
    TDBCheckBox* registered = Add<TDBCheckBox>("RegistryNo", 40);
    // Each list is separated by semicolons. Any entry is recognised when reading, and the first is
    // the one written.
    registered->SetValueChecked("yes;y");
    registered->SetValueUnchecked("no;n");
    Kilns->Open();
    Form->Show();

    struct Case { int recNo; TCheckBoxState active; TCheckBoxState registered; } cases[] = {
        {1, cbChecked, cbChecked},
        {2, cbUnchecked, cbGrayed},   // "maybe" is in neither list
        {3, cbUnchecked, cbUnchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recNo);
        Kilns->SetRecNo(c.recNo);
        // The two boxes are checked on the same record, so the gray state for "maybe" cannot come
        // from the flag beside it.
        EXPECT_EQ(active->GetState(), c.active);
        EXPECT_EQ(registered->GetState(), c.registered);
    }

    // A new record's empty flag is no answer yet: clear, or grayed in a box that has the third state;
    // never ticked.
    Kilns->Append();
    EXPECT_EQ(active->GetState(), cbUnchecked);
    // The empty record is cancelled and appended again, because the third state has to be switched
    // on before the new record is shown.
    Kilns->Cancel();
    active->SetAllowGrayed(true);
    Kilns->Append();
    EXPECT_EQ(active->GetState(), cbGrayed);
    Kilns->Cancel();
    // Back to two states, so that the clicks below just turn the ticks off.
    active->SetAllowGrayed(false);

    Kilns->First();
    // In the first record both boxes are ticked, so one click on each clears it. The first click
    // starts the edit, and the second joins it.
    SendClick(active, 5, 5);
    SendClick(registered, 5, 5);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Post();
    EXPECT_EQ(Scalar("SELECT Active FROM KilnTable WHERE KilnID = 1").AsInteger(), 0);
    EXPECT_EQ(Scalar("SELECT RegistryNo FROM KilnTable WHERE KilnID = 1").AsString(), "no")
        << "the first of the unchecked values is written";
}

// The captions on the buttons and the values in the field are two parallel lists. The group looks
// the field's value up in the second one and writes from it.
TEST_F(DBControls, RadioGroupChecksTheButtonOfTheFieldValueAndWritesTheChosenValue)
{
    auto* group = new TDBRadioGroup(Form.get());
    group->SetParent(Form.get());
    group->SetBounds(10, 10, 300, 90);
    TStringList items, values;
    for (const char* item : {"KV14", "KV12", "KV11"})
        items.Add(item);
    for (const char* value : {"0", "1", ""})   // the third button stands for its caption
        values.Add(value);
    group->SetItems(&items);
    group->SetValues(&values);
    group->SetDataSource(Source);
    group->SetDataField("DeviceType");
    Kilns->Open();
    Form->Show();

    // Alpha has type 1, which is the second value, so the button with index 1 is checked.
    EXPECT_EQ(group->GetItemIndex(), 1);
    Kilns->Next();
    EXPECT_EQ(group->GetItemIndex(), -1) << "7 is no button's value";
    // Although no button is checked, the group still reports the field's own value, so unknown
    // data is not hidden or replaced.
    EXPECT_EQ(group->GetValue(), "7");
    EXPECT_EQ(group->GetButtonValue(2), "KV11");

    Kilns->First();
    // The first button stands for 0. The click changes the field but not the table, which is
    // written by the Post.
    SendClick(group->GetButton(0), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), 0);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->Post();
    EXPECT_EQ(Scalar("SELECT DeviceType FROM KilnTable WHERE KilnID = 1").AsInteger(), 0);

    group->SetReadOnly(true);
    // The buttons themselves can still be clicked, so the group has to refuse the change and must
    // not start an edit.
    SendClick(group->GetButton(1), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), 0) << "a read-only group keeps its choice";
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
}

// The two combos differ in style alone. The editable one can hold free text, while the list style
// can show nothing but its items.
TEST_F(DBControls, ComboBoxShowsTheFieldTextAndWritesTheChosenItem)
{
    TDBComboBox* combo = Add<TDBComboBox>("Location", 10);
    TDBComboBox* list = Add<TDBComboBox>("RegistryNo", 40);
    list->SetStyle(csDropDownList);
    for (TDBComboBox* c : {combo, list}) {
        for (const char* item : {"yes", "no", "North hall"})
            c->GetItems()->Add(item);
    }
    // Changed before the table is opened, so the first read already brings "Yard", which is
    // deliberately none of the items.
    Connection->Execute("UPDATE KilnTable SET Location = 'Yard' WHERE KilnID = 1");
    Kilns->Open();
    Form->Show();
    EXPECT_EQ(combo->GetText(), "Yard") << "an editable combo shows a text that is no item";
    EXPECT_EQ(list->GetItemIndex(), 0);
    Kilns->Next();
    EXPECT_EQ(list->GetItemIndex(), -1) << "a list combo shows no selection for 'maybe'";

    Kilns->First();
    list->SetFocus();
    // Moves from "yes" at index 0 to "no".
    SendKey(VK_DOWN);
    EXPECT_EQ(list->GetText(), "no");
    combo->SetFocus();
    TypeText(AnsiString("Shed"));
    // One Post has to collect both changes: the choice made in the list, which has already lost
    // the focus, and the text still being typed in the other combo.
    Kilns->Post();
    EXPECT_EQ(Scalar("SELECT RegistryNo FROM KilnTable WHERE KilnID = 1").AsString(), "no");
    EXPECT_EQ(Scalar("SELECT Location FROM KilnTable WHERE KilnID = 1").AsString(), "Shed");
}

TEST_F(DBControls, MemoShowsTheFieldAndPostsItsLines)
{
    TDBMemo* memo = Add<TDBMemo>("Location", 10);
    Kilns->Open();
    Form->Show();
    memo->SetFocus();
    TypeText(AnsiString("Yard 3"));
    Kilns->Post();
    EXPECT_EQ(Scalar("SELECT Location FROM KilnTable WHERE KilnID = 1").AsString(), "Yard 3");
    // Beta was stored without a location. The memo has to become empty and must not keep the text
    // of the record before.
    Kilns->Next();
    EXPECT_EQ(memo->GetText(), "");
}

// The buttons act on the dataset, and their enabled state follows it. The test checks both
// directions after each step.
TEST_F(DBControls, NavigatorButtonsMoveInsertEditPostAndCancel)
{
    auto* navigator = new TDBNavigator(Form.get());
    navigator->SetParent(Form.get());
    navigator->SetBounds(0, 200, 250, 25);
    navigator->SetDataSource(Source);
    Kilns->Open();
    Form->Show();
    // Clicks in the middle of the button as a user would, so the mouse handling is tested along
    // with the action.
    auto click = [&](TNavigateBtn button) {
        TNavButton* control = navigator->GetButton(button);
        SendClick(control, control->GetWidth() / 2, control->GetHeight() / 2);
    };

    // On the first record there is nothing before it, and with no edit running there is nothing to
    // post.
    EXPECT_FALSE(navigator->GetButton(nbFirst)->GetEnabled());
    EXPECT_FALSE(navigator->GetButton(nbPrior)->GetEnabled());
    EXPECT_TRUE(navigator->GetButton(nbNext)->GetEnabled());
    EXPECT_FALSE(navigator->GetButton(nbPost)->GetEnabled());

    click(nbLast);
    EXPECT_EQ(Kilns->GetRecNo(), 3);
    EXPECT_FALSE(navigator->GetButton(nbNext)->GetEnabled());
    click(nbPrior);
    EXPECT_EQ(Kilns->GetRecNo(), 2);
    click(nbFirst);
    EXPECT_EQ(Kilns->GetRecNo(), 1);
    click(nbNext);
    EXPECT_EQ(Kilns->GetRecNo(), 2);

    click(nbInsert);
    EXPECT_EQ(Kilns->GetState(), dsInsert);
    EXPECT_TRUE(navigator->GetButton(nbPost)->GetEnabled());
    // While a new record is being entered, Edit makes no sense and is disabled, whereas Post
    // becomes available.
    EXPECT_FALSE(navigator->GetButton(nbEdit)->GetEnabled());
    Kilns->FieldByName("Name")->SetAsString("Delta");
    click(nbPost);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable WHERE Name = 'Delta'").AsInteger(), 1);

    click(nbEdit);
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    Kilns->FieldByName("Name")->SetAsString("Epsilon");
    click(nbCancel);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    // The new record stays current after its post, so the edit and the cancel concern Delta, and
    // its name is back.
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Delta");

    std::vector<TNavigateBtn> clicked;
    // Assigned this late, the handler records just the refresh and none of the earlier clicks.
    navigator->OnClick = [&](TObject*, TNavigateBtn button) { clicked.push_back(button); };
    click(nbRefresh);
    EXPECT_EQ(clicked, std::vector<TNavigateBtn>{nbRefresh});
}

// The fixture's hook plays the user: first a refusal, then a consent, and at last a deletion with
// the question switched off.
TEST_F(DBControls, NavigatorDeleteAsksFirst)
{
    auto* navigator = new TDBNavigator(Form.get());
    navigator->SetParent(Form.get());
    navigator->SetDataSource(Source);
    Kilns->Open();
    Form->Show();
    TNavButton* deleteButton = navigator->GetButton(nbDelete);

    Answer = mrCancel;
    SendClick(deleteButton, 5, 5);
    // Stops the test if no question came, because the next lines read the first entry.
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0].Text, "Delete record?");
    EXPECT_EQ(Questions[0].Type, mtConfirmation);
    EXPECT_EQ(Questions[0].Buttons, mbOKCancel);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 3) << "a cancelled question deletes nothing";

    Answer = mrOk;
    SendClick(deleteButton, 5, 5);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 2);
    // After Alpha is deleted, the record that followed it becomes current.
    EXPECT_EQ(Kilns->FieldByName("Name")->GetAsString(), "Beta");

    navigator->SetConfirmDelete(false);
    SendClick(deleteButton, 5, 5);
    // Still 2, the refused and the accepted question; the third deletion went through without
    // adding one.
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 1);
}

// Hints are assigned by position in the button order, whether or not a button is visible. Hiding
// buttons makes the others fill the space.
TEST_F(DBControls, NavigatorHintsAndVisibleButtons)
{
    auto* navigator = new TDBNavigator(Form.get());
    navigator->SetParent(Form.get());
    // The width is chosen so that it does not divide evenly among the seven buttons shown later: 7
    // times 30 is 210, which leaves 3 pixels to hand out.
    navigator->SetBounds(0, 0, 213, 25);
    EXPECT_EQ(navigator->GetButton(nbPost)->GetHint(), "Post edit");

    TStringList hints;
    // Ten texts for the ten buttons. The empty eighth one belongs to Post.
    for (const char* text : {"Prva", "Pret", "Sled", "Zadn", "Doda", "Obri", "Izme", "", "Otka", "Obno"})
        hints.Add(text);
    navigator->SetHints(&hints);
    EXPECT_EQ(navigator->GetButton(nbFirst)->GetHint(), "Prva");
    EXPECT_EQ(navigator->GetButton(nbRefresh)->GetHint(), "Obno");
    EXPECT_EQ(navigator->GetButton(nbPost)->GetHint(), "Post edit") << "an empty entry keeps the built-in hint";

    navigator->SetVisibleButtons({nbPrior, nbNext, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh});
    EXPECT_FALSE(navigator->GetButton(nbFirst)->GetVisible());
    EXPECT_FALSE(navigator->GetButton(nbDelete)->GetVisible());
    // First is hidden, so Prior moves up to the left edge and no gap is left.
    EXPECT_EQ(navigator->GetButton(nbPrior)->GetLeft(), 0);
    int total = 0;
    for (TNavigateBtn button : {nbPrior, nbNext, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh}) {
        EXPECT_TRUE(navigator->GetButton(button)->GetVisible());
        // Each button gets at least its even share of 30, and the sum below shows that the 3 spare
        // pixels were given out too.
        EXPECT_GE(navigator->GetButton(button)->GetWidth(), 30);
        total += navigator->GetButton(button)->GetWidth();
    }
    EXPECT_EQ(total, 213) << "the visible buttons share the whole width";
}

// The post has two stages: the edit hands its text to the field, and then BeforePost may refuse.
// After a refusal the user must find text, record and state as they were, ready for another try.
TEST_F(DBControls, AbortInBeforePostKeepsWhatWasTypedAndTheRecordInEditState)
{
    // As a dialog refuses a record whose password was not typed twice: the post stops silently.
    TDBEdit* edit = Add<TDBEdit>("Name", 10);
    auto* navigator = new TDBNavigator(Form.get());
    navigator->SetParent(Form.get());
    navigator->SetBounds(0, 200, 250, 25);
    navigator->SetDataSource(Source);
    bool refuse = true;
    std::vector<AnsiString> seenByBeforePost;
    // Records the field's value at the moment of the call, then refuses for as long as the flag is
    // set. Both variables are captured by reference, so the test can lift the refusal later.
    Kilns->BeforePost = [&](TDataSet* dataSet) {
        seenByBeforePost.push_back(dataSet->FieldByName("Name")->GetAsString());
        if (refuse)
            Abort();
    };
    Kilns->Open();
    Form->Show();
    TNavButton* post = navigator->GetButton(nbPost);

    edit->SetFocus();
    SendKey(VK_END);
    TypeText(AnsiString("-1"));
    // The navigator swallows the silent exception, so the click returns normally; a direct call to
    // the dataset, as with Next further down, passes it on.
    SendClick(post, post->GetWidth() / 2, post->GetHeight() / 2);
    EXPECT_EQ(seenByBeforePost, std::vector<AnsiString>{"Alpha-1"}) << "the typed text reached the field first";
    EXPECT_EQ(Kilns->GetState(), dsEdit);
    EXPECT_EQ(edit->GetText(), "Alpha-1");
    EXPECT_TRUE(post->GetEnabled());
    EXPECT_TRUE(Questions.empty()) << "an abort shows no message";
    EXPECT_EQ(StoredName(1), "Alpha");

    // Scrolling away posts first, so the refusal keeps the cursor on the record.
    EXPECT_THROW(Kilns->Next(), EAbort);
    EXPECT_EQ(Kilns->GetRecNo(), 1);
    EXPECT_EQ(Kilns->GetState(), dsEdit);

    // The same click works now without any new typing, which shows that the refused attempts lost
    // nothing.
    refuse = false;
    SendClick(post, post->GetWidth() / 2, post->GetHeight() / 2);
    EXPECT_EQ(Kilns->GetState(), dsBrowse);
    EXPECT_EQ(StoredName(1), "Alpha-1");
    EXPECT_EQ(edit->GetText(), "Alpha-1");
}

// The gallery page brings its own database, so this test does without the fixture. It checks that
// the controls show real data and that freeing the form cleans up the disk.
TEST(DataGallery, ShowsTheBoundControlsAndRemovesItsDatabaseWhenFreed)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 460);
    AddDataControlsToGallery(form.get());
    form->Show();

    // The gallery's own database, found through the connection it owns.
    std::function<TADOConnection*(TComponent*)> findConnection = [&](TComponent* owner) -> TADOConnection* {
        for (int i = 0; i < owner->GetComponentCount(); ++i) {
            if (auto* connection = dynamic_cast<TADOConnection*>(owner->GetComponent(i)))
                return connection;
            if (TADOConnection* inner = findConnection(owner->GetComponent(i)))
                return inner;
        }
        return nullptr;
    };
    TADOConnection* connection = findConnection(form.get());
    ASSERT_NE(connection, nullptr);
    // The path is copied out now, since the connection is destroyed together with the form and the
    // path is needed after that.
    const std::filesystem::path file = connection->ConnectionStringValue("Data Source");
    EXPECT_TRUE(std::filesystem::exists(file));

    auto* panel = dynamic_cast<TWinControl*>(form->FindComponent("GalleryData"));
    ASSERT_NE(panel, nullptr);
    std::vector<AnsiString> boundKinds;
    TDBEdit* name = nullptr;
    for (int i = 0; i < panel->GetControlCount(); ++i) {
        TControl* control = panel->GetControl(i);
        // The panel may hold several edits, so the one bound to Name is picked out for the check
        // below.
        if (auto* edit = dynamic_cast<TDBEdit*>(control); edit && edit->GetDataField() == "Name")
            name = edit;
        if (auto* group = dynamic_cast<TDBRadioGroup*>(control)) {
            EXPECT_EQ(group->GetItemIndex(), 0) << "Kiln 1 is a KV14";
            boundKinds.push_back("radio");
        }
        if (auto* combo = dynamic_cast<TDBComboBox*>(control)) {
            EXPECT_EQ(combo->GetText(), "North hall");
            boundKinds.push_back("combo");
        }
        if (auto* memo = dynamic_cast<TDBMemo*>(control)) {
            EXPECT_FALSE(memo->GetText().empty()) << "the newest charge's description";
            boundKinds.push_back("memo");
        }
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), "Kiln 1");
    // The kinds are gathered in the order of the panel's controls, so the comparison fixes their
    // number and their order.
    EXPECT_EQ(boundKinds, (std::vector<AnsiString>{"radio", "combo", "memo"}));
    // Writes a picture when the variable names a file; without it the test runs the same checks
    // and leaves no image.
    if (const char* out = std::getenv("VD_GALLERY_PNG"))
        RenderToPng(form.get(), out);

    // Freeing the form has to close the connection before the files can be cleared away. Both the
    // database and the folder made for it must be gone.
    form.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}
