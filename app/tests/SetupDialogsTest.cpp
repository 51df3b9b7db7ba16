// The setup dialogs on a real database, driven through their controls while they are modal: the
// controllers dialog's result and its refusal of rows no window could serve, the company record, and
// the users dialog's first administrator and password retype check.

#include "app/FirmaDlg.h"
#include "app/KomoreDlg.h"
#include "app/OperatorDlg.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DBCtrls.h"
#include "framework/testing/TestKit.h"

#include "AppTestSupport.h"

#include <fstream>
#include <functional>

namespace {

// The fixture for driving a dialog while it is modal. A test builds the dialog on the stack and
// hands its steps to Script.OnModal, which runs them inside ShowModal; the steps end by closing
// the dialog so that ShowModal can return its result. What the dialog says lands in Messages, and
// what it stored is then read back with Scalar, past the dialog's own datasets.
class SetupDialogsTest : public TAppDatabaseTest {
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        // The active language outlasts a single dialog, so each test starts from language 0;
        // otherwise the Str... texts compared below could be those of a language some other test
        // had chosen.
        SetActiveLanguage(0);
    }

    // Runs a fresh query on the application's connection, so it sees what was really written and
    // not a row still being edited in a dialog. It reads the first field without checking for a
    // row, so the SQL has to return one.
    TDbValue Scalar(const AnsiString& sql)
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText(sql);
        query.Open();
        return query.GetFields()->GetField(0)->GetValue();
    }

    // Typed at the end of what the control shows.
    static void Type(TWinControl* control, const WideString& text)
    {
        // Keys go to the focused control, so focus comes first. End puts the caret behind the
        // existing text: typing " A" into "Komora 1" gives "Komora 1 A".
        control->SetFocus();
        SendKey(VK_END);
        TypeText(text);
    }

    // Goes through a real mouse click near the button's left edge rather than setting the item
    // index, so that a read-only group gets its chance to refuse.
    static void ClickUserType(TOperatorDlg& dialog, int item)
    {
        TControl* button = dialog.DBRadioGroup1->GetButton(item);
        SendClick(button, 6, button->GetHeight() / 2);
    }

    // Clicks the middle of the navigator's button, so the row goes through the same path as with a
    // user's mouse, the dialog's checks included.
    static void Press(TDBNavigator* navigator, TNavigateBtn button)
    {
        TNavButton* target = navigator->GetButton(button);
        SendClick(target, target->GetWidth() / 2, target->GetHeight() / 2);
    }

    // A new controller typed in and posted with the navigator.
    void InsertKiln(TKomoreDlg* dialog, const WideString& name, int deviceType, const WideString& address)
    {
        // The post may be refused. Nothing here checks that: the row then stays in insert state,
        // and the caller has to look at the state and cancel.
        Press(dialog->DBNavigator1, nbInsert);
        Type(dialog->DBEdit1, name);
        // A negative type leaves the field untouched, which is how a row with no type chosen
        // reaches the post.
        if (deviceType >= 0)
            dialog->ADOKilnTable->FieldByName("DeviceType")->SetAsInteger(deviceType);
        Type(dialog->DBEdit8, address);
        Press(dialog->DBNavigator1, nbPost);
    }

    // Holds the messages shown since it was last cleared, in order. Tests that loop over cases
    // clear it per case, so that a count of one means one message for that case.
    TMessageRecorder Messages;
    TUiScript Script;
};

// Result and posting are checked apart: FPosted tells whether a row was stored, while mrOk also
// needs the Close button. The close box after a post therefore gives FPosted true together with
// mrCancel, and the row stays in the table.
TEST_F(SetupDialogsTest, ControllersDialogReturnsOkOnlyWhenARowWasPostedAndClosePressed)
{
    struct Case {
        const char* what;
        bool post;
        bool closeButton;
        int result;
    } cases[] = {
        {"posted, Close", true, true, mrOk},
        {"nothing posted, Close", false, true, mrCancel},
        {"posted, close box", true, false, mrCancel},
    };
    // Counts rows over the whole loop, because the database outlives each dialog. It also keeps
    // the new rows apart: the first case stores "Sušara 0" at address 47, the second stores
    // nothing, the third stores "Sušara 1" at 48, so the shared address check never gets in the
    // way.
    int kilns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKomoreDlg dialog(nullptr);
        Script.OnModal([&](TCustomForm*) {
            EXPECT_EQ(dialog.GetCaption(), WideToAnsi(StrKomoreCaption));
            EXPECT_EQ(dialog.OKBtn->GetCaption(), StrKomoreBZatvori);
            EXPECT_EQ(dialog.DBNavigator1->GetHints()->GetCount(), 10);
            EXPECT_EQ(dialog.DBNavigator1->GetHints()->Get(5), WideToAnsi(StrKHObri));
            // Deleting is not offered, although the hint list still has its full ten entries.
            EXPECT_FALSE(dialog.DBNavigator1->GetVisibleButtons().Contains(nbDelete));
            EXPECT_EQ(dialog.DBLookupComboBox1->GetItems()->GetCount(), 3);
            if (c.post) {
                InsertKiln(&dialog, u"Sušara " + AnsiToWide(IntToStr(kilns)), 1, AnsiToWide(IntToStr(47 + kilns)));
                ++kilns;
            }
            if (c.closeButton)
                dialog.OKBtn->Click();
            else
                dialog.Close();
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.FPosted, c.post);
        // The dialog object is still alive here, so this shows that closing it also closes its
        // table.
        EXPECT_FALSE(dialog.ADOKilnTable->GetActive());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), kilns);
    }
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_EQ(Scalar("SELECT DeviceAdr FROM KilnTable WHERE Name = 'Sušara 0'").AsInteger(), 47);
    EXPECT_EQ(Scalar("SELECT DeviceType FROM KilnTable WHERE Name = 'Sušara 0'").AsInteger(), 1);
}

TEST_F(SetupDialogsTest, AControllerWithoutNameKnownModelOrTwoDigitAddressIsNotPosted)
{
    // Type 7 now has a row in the device table and is still refused below, just like type 5, for
    // which no row is added here. Being listed in the table is not enough: the program itself must
    // know the model.
    Execute("INSERT INTO DeviceTable (DeviceType, DeviceDecs) VALUES (7, 'KV99')");
    struct Case {
        WideString name;
        int deviceType;  // -1: none chosen
        WideString address;
        WideString message;
    } cases[] = {
        {u"", 0, u"12", u"Kontroler mora imati naziv."},
        {u"   ", 0, u"12", u"Kontroler mora imati naziv."},
        {u"Sušara", -1, u"12", u"Izaberite tip uredjaja kontrolera."},
        {u"Sušara", 5, u"12", u"Tip uredjaja 5 nije model kontrolera koji program poznaje."},
        {u"Sušara", 7, u"12", u"Tip uredjaja 7 nije model kontrolera koji program poznaje."},
        {u"Sušara", 2, u"100", u"Adresa komunikacije mora biti broj od 0 do 99."},
        {u"Sušara", 2, u"-1", u"Adresa komunikacije mora biti broj od 0 do 99."},
        {u"Sušara", 2, u"", u"Adresa komunikacije mora biti broj od 0 do 99."},
        // Beyond what the column holds: the dialog's own words, not the column's range.
        {u"Sušara", 2, u"99999999999", u"Adresa komunikacije mora biti broj od 0 do 99."},
        {u"Sušara", 2, u"40000", u"Adresa komunikacije mora biti broj od 0 do 99."},
    };
    // One dialog serves the whole list, so a refused row must leave nothing behind that would
    // disturb the next insert.
    TKomoreDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToAnsi(c.name) + "/" + std::to_string(c.deviceType) + "/" + WideToAnsi(c.address));
            Messages.Shown.clear();
            InsertKiln(&dialog, c.name, c.deviceType, c.address);
            // No ASSERT inside the modal dialog: it must always reach its Close.
            EXPECT_EQ(Messages.Shown.size(), 1u);
            // EXPECT does not stop the test, so the index below needs its own guard when no
            // message came.
            if (Messages.Shown.size() == 1) {
                EXPECT_EQ(Messages.Shown[0].Text, c.message);
                EXPECT_EQ(Messages.Shown[0].Type, mtError);
            }
            EXPECT_EQ(dialog.ADOKilnTable->GetState(), dsInsert) << "the row stays for correction";
            EXPECT_FALSE(dialog.FPosted);
            // Leaves insert state, so that the next case starts with a new row instead of typing
            // behind the refused one.
            Press(dialog.DBNavigator1, nbCancel);
        }
        // Letters for the address never reach the row: the address edit refuses them as they are typed.
        Messages.Shown.clear();
        Press(dialog.DBNavigator1, nbInsert);
        Type(dialog.DBEdit8, u"4a");
        EXPECT_EQ(dialog.DBEdit8->GetText(), u"4");
        EXPECT_TRUE(Messages.Shown.empty());
        EXPECT_TRUE(Script.MessageBoxes().empty());
        Press(dialog.DBNavigator1, nbCancel);

        // Corrected, the same row posts.
        InsertKiln(&dialog, u"Sušara", 2, u"99");
        EXPECT_TRUE(Messages.Shown.empty());
        dialog.OKBtn->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // One row in all: none of the ten refused rows, nor the cancelled "4a" row, was stored.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT DeviceAdr FROM KilnTable").AsInteger(), 99);
}

TEST_F(SetupDialogsTest, TwoActiveControllersAreNeverStoredAtOneBusAddress)
{
    // Address 21 is held by an active kiln and 22 by an inactive one, so the steps can try both
    // kinds of neighbour.
    Execute("INSERT INTO KilnTable (KilnID, Name, DeviceAdr, DeviceType, Active) VALUES "
            "(1, 'Komora 1', 21, 0, 1), (2, 'Stara', 22, 0, 0)");
    // The refusal names both the address and the kiln that holds it.
    const WideString taken21 = FormatText(StrKomoreZauzetaAdresa, {u"21", u"Komora 1"});
    TKomoreDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        // Each step: what it does, and the refusal it meets (none: the row is posted).
        struct Step {
            const char* what;
            // The steps run in order on one table and build on each other: reactivating "Stara" is
            // refused because the step before it has put the active "Naslednik" at 22.
            std::function<void()> act;
            WideString refusal;
        } steps[] = {
            {"a new active kiln at an active kiln's address",
             [&] { InsertKiln(&dialog, u"Nova", 0, u"21"); }, taken21},
            {"a new inactive kiln there", [&] {
                 // Spelled out instead of calling InsertKiln, because the check box has to be
                 // clicked before the post. A new row starts out active, so one click makes it
                 // inactive, and an inactive kiln may share address 21.
                 Press(dialog.DBNavigator1, nbInsert);
                 Type(dialog.DBEdit1, u"Rezerva");
                 dialog.ADOKilnTable->FieldByName("DeviceType")->SetAsInteger(0);
                 Type(dialog.DBEdit8, u"21");
                 SendClick(dialog.DBCheckBox1, 6, dialog.DBCheckBox1->GetHeight() / 2);
                 Press(dialog.DBNavigator1, nbPost);
             }, u""},
            {"a new active kiln at a retired kiln's address", [&] { InsertKiln(&dialog, u"Naslednik", 0, u"22"); }, u""},
            {"the retired kiln made active again", [&] {
                 // A failed ASSERT returns from this step's lambda alone; the loop goes on and the
                 // dialog still reaches its Close.
                 ASSERT_TRUE(dialog.ADOKilnTable->Locate("Name", TDbValue(AnsiString("Stara"))));
                 Press(dialog.DBNavigator1, nbEdit);
                 // The row was stored inactive, so this click makes it active, and the address
                 // check has to run on an edit as well as on an insert.
                 SendClick(dialog.DBCheckBox1, 6, dialog.DBCheckBox1->GetHeight() / 2);
                 Press(dialog.DBNavigator1, nbPost);
             }, FormatText(StrKomoreZauzetaAdresa, {u"22", u"Naslednik"})},
            {"an active kiln renamed at its own address", [&] {
                 // The check must leave out the row being posted; otherwise "Komora 1" would clash
                 // with its own stored address 21 and could not even be renamed.
                 ASSERT_TRUE(dialog.ADOKilnTable->Locate("Name", TDbValue(AnsiString("Komora 1"))));
                 Press(dialog.DBNavigator1, nbEdit);
                 Type(dialog.DBEdit1, u" A");
                 Press(dialog.DBNavigator1, nbPost);
             }, u""},
        };
        for (Step& step : steps) {
            SCOPED_TRACE(step.what);
            Messages.Shown.clear();
            step.act();
            if (step.refusal.empty()) {
                EXPECT_TRUE(Messages.Shown.empty());
                EXPECT_EQ(dialog.ADOKilnTable->GetState(), dsBrowse);
            } else {
                EXPECT_EQ(Messages.Texts(), std::vector<WideString>{step.refusal});
                // Compared with dsBrowse because a refused new row is left in insert state and a
                // refused change to an old one in edit state.
                EXPECT_NE(dialog.ADOKilnTable->GetState(), dsBrowse) << "the row stays for correction";
            }
            if (dialog.ADOKilnTable->GetState() != dsBrowse)
                Press(dialog.DBNavigator1, nbCancel);
        }
        dialog.OKBtn->Click();
    });
    dialog.ShowModal();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable WHERE Active <> 0 AND DeviceAdr = 21").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable WHERE Active <> 0 AND DeviceAdr = 22").AsInteger(), 1);
    // Two seeded rows plus "Rezerva" and "Naslednik"; "Nova" was refused and cancelled.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 4);
    EXPECT_EQ(Scalar("SELECT Name FROM KilnTable WHERE KilnID = 1").AsString(), "Komora 1 A");
}

// Covers closing with an unposted row. Yes posts it and closes, unless the row is refused; No
// drops it and closes; Cancel, like a refused Yes, keeps both the dialog and the row.
TEST_F(SetupDialogsTest, EnterOnANewControllerAsksBeforeTheDialogClosesAndDropsIt)
{
    struct Case {
        const char* what;
        int answer;
        const char* address;
        int messages;   // the question, and the check's refusal when there is one
        bool open;      // still open after Enter
        int kilns;
    } cases[] = {
        {"Yes posts it", mrYes, "12", 1, false, 1},
        {"Yes on a refused row keeps it", mrYes, "120", 2, true, 0},
        {"No drops it", mrNo, "12", 1, false, 0},
        {"Cancel keeps it", mrCancel, "12", 1, true, 0},
    };
    int posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages.Shown.clear();
        // One answer is queued because just the question needs one. In the "120" case the second
        // message is the refusal of the address.
        Messages.Answers = {c.answer};
        TKomoreDlg dialog(nullptr);
        bool open = false;
        Script.OnModal([&](TCustomForm* form) {
            Press(dialog.DBNavigator1, nbInsert);
            // Numbered by the rows stored so far. Address 12 can repeat because the first case
            // alone stores it: the later ones are refused, dropped or cancelled.
            Type(dialog.DBEdit1, u"Sušara " + AnsiToWide(IntToStr(posted)));
            dialog.ADOKilnTable->FieldByName("DeviceType")->SetAsInteger(1);
            Type(dialog.DBEdit8, AnsiToWide(c.address));
            // Enter presses the default Close button; the question comes as the dialog asks to close.
            SendKey(VK_RETURN);
            ProcessPendingMessages();
            // The button has already set a modal result, but the form is not closed yet; whether
            // it may close is decided by CloseQuery.
            EXPECT_NE(form->GetModalResult(), mrNone);
            // Asks the question at once, while the dialog is still there to be looked at. A false
            // answer means that it stays open.
            open = !form->CloseQuery();
            EXPECT_EQ(dialog.ADOKilnTable->GetState(), open ? dsInsert : dsBrowse);
            // The modal result is still set, so ShowModal goes on to close after this lambda. With
            // the row cancelled there is nothing left to ask about, which keeps the message count
            // as listed and makes the result mrCancel.
            if (open)
                Press(dialog.DBNavigator1, nbCancel);
        });
        const int result = dialog.ShowModal();
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(result, c.kilns > 0 ? mrOk : mrCancel);
        // The dialog is gone by now, so an ASSERT can stop the test here; it also guards the index
        // below.
        ASSERT_EQ(static_cast<int>(Messages.Shown.size()), c.messages);
        EXPECT_EQ(Messages.Shown[0].Text, StrKomoreSacuvati);
        EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
        posted += c.kilns;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), posted);
    }
}

// The checks must take their texts from the language active when they run, with the refused value
// filled in: "%d" becomes 5 in the second message.
TEST_F(SetupDialogsTest, ControllersChecksSpeakTheActiveLanguage)
{
    const std::filesystem::path language = Folder / "Language";
    std::filesystem::create_directories(language);
    std::ofstream(language / "Srpski.txt")
        << "[Description]\nNameLang=Srpski\n[Strings]\n"
           "StrKomoreNemaNaziv=Kontroler mora imati naziv.\n"
           "StrKomoreLosTip=Tip %d nije poznat model kontrolera.\n";
    const std::filesystem::path previous = std::filesystem::current_path();
    // The language files are looked up under the current folder, so it is switched for the reading
    // and put back right after, since it belongs to the whole process.
    std::filesystem::current_path(Folder);
    ReadAvailableLanguages();
    // Index 1 is the language file just written.
    SetActiveLanguage(1);
    std::filesystem::current_path(previous);
    TKomoreDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        // The -1 merely marks the case without a name, which is inserted with type 0 so that the
        // name is what gets refused. The 5 is used as the type itself, with a valid name.
        for (int type : {-1, 5}) {
            InsertKiln(&dialog, type < 0 ? u"" : u"Sušara", type < 0 ? 0 : type, u"12");
            Press(dialog.DBNavigator1, nbCancel);
        }
        dialog.OKBtn->Click();
    });
    dialog.ShowModal();
    // Put back before the comparison, so that later tests find language 0 whatever the outcome.
    SetActiveLanguage(0);
    EXPECT_EQ(Messages.Texts(), (std::vector<WideString>{u"Kontroler mora imati naziv.",
                                                         u"Tip 5 nije poznat model kontrolera."}));
}

// A text that does not fit its arguments must cost no more than a clumsy message: the row is still
// refused and the dialog still closes.
TEST_F(SetupDialogsTest, AControllerCheckWhoseTextHoldsAPatternThatDoesNotFitStillRefusesTheRow)
{
    // A language file written by hand: the device type's text asks for a text and a second number.
    const std::filesystem::path language = Folder / "Language";
    std::filesystem::create_directories(language);
    std::ofstream(language / "Srpski.txt") << "[Description]\nNameLang=Srpski\n[Strings]\n"
                                              "StrKomoreLosTip=Tip %s (%d) nije poznat %x.\n";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(Folder);
    ReadAvailableLanguages();
    SetActiveLanguage(1);
    std::filesystem::current_path(previous);
    TKomoreDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        InsertKiln(&dialog, u"Sušara", 5, u"12");
        EXPECT_EQ(dialog.ADOKilnTable->GetState(), dsInsert);
        Press(dialog.DBNavigator1, nbCancel);
        dialog.OKBtn->Click();
    });
    dialog.ShowModal();
    SetActiveLanguage(0);
    // The one argument goes into the first placeholder, although that is %s and the value a
    // number; the two left without an argument stay as written.
    EXPECT_EQ(Messages.Texts(), std::vector<WideString>{u"Tip 5 (%d) nije poznat %x."});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KilnTable").AsInteger(), 0);
}

TEST_F(SetupDialogsTest, ControllersDialogSaysSoWhenTheTablesCannotBeOpened)
{
    // Dropped before the dialog is created, so that opening its table fails. The dialog still
    // comes up and its Close button works, and with nothing posted the result is mrCancel.
    Execute("DROP TABLE KilnTable");
    TKomoreDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) { dialog.OKBtn->Click(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    // Only the beginning is compared: the known text and the three characters of " - ". What
    // follows is the error's own wording, which the test does not fix.
    EXPECT_EQ(Messages.Shown[0].Text.substr(0, StrNoPristupBazi.size() + 3), StrNoPristupBazi + u" - ");
}

TEST_F(SetupDialogsTest, CompanyDialogEditsTheOneCompanyRecord)
{
    TFirmaDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        EXPECT_EQ(dialog.GetCaption(), WideToAnsi(StrCaptionFirma));
        EXPECT_EQ(dialog.Label5->GetCaption(), StrDrzavaFirma);
        // With neither insert nor delete on offer, the single company record can be neither
        // doubled nor removed, which the count of 1 below confirms.
        EXPECT_EQ(dialog.DBNavigator1->GetVisibleButtons(), (TButtonSet{nbEdit, nbPost, nbCancel}));
        Press(dialog.DBNavigator1, nbEdit);
        Type(dialog.DBEdit3, u"Драгачево д.о.о.");
        Type(dialog.DBEdit5, u"Srbija");
        Press(dialog.DBNavigator1, nbPost);
        dialog.CancelBtn->Click();
    });
    // The result is mrCancel even though the change was posted: the navigator stores the record,
    // and the button just closes the dialog.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_FALSE(dialog.ADOFacilityTable->GetActive());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FacilityTable").AsInteger(), 1);
    // The name was typed as wide Cyrillic text and has to come back from the database unchanged as
    // narrow text.
    EXPECT_EQ(Scalar("SELECT Name FROM FacilityTable").AsString(), "Драгачево д.о.о.");
    EXPECT_EQ(Scalar("SELECT Country FROM FacilityTable").AsString(), "Srbija");
}

// The users table starts empty, so the first insert is locked to administrator. The item index is
// what ends up in Priority: 1 for an administrator, 0 for the other type.
TEST_F(SetupDialogsTest, TheFirstUserIsAnAdministratorAndLaterUsersChooseTheirType)
{
    TOperatorDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        EXPECT_EQ(dialog.DBRadioGroup1->GetItems()->Get(1), StrOAdministrator);
        EXPECT_EQ(dialog.DBEdit2->GetPasswordChar(), '*');
        EXPECT_EQ(dialog.Edit1->GetPasswordChar(), u'*');

        Press(dialog.DBNavigator1, nbInsert);
        EXPECT_EQ(dialog.DBRadioGroup1->GetItemIndex(), 1) << "ADMINISTRATOR preselected";
        EXPECT_TRUE(dialog.DBRadioGroup1->GetReadOnly());
        // The group is read-only at this point, so a real click on the other type must change
        // nothing.
        ClickUserType(dialog, 0);
        EXPECT_EQ(dialog.DBRadioGroup1->GetItemIndex(), 1) << "the first user stays an administrator";
        Type(dialog.DBEdit1, u"Марко");
        Type(dialog.DBEdit2, u"тајна");
        Type(dialog.Edit1, u"тајна");
        Press(dialog.DBNavigator1, nbPost);
        EXPECT_EQ(dialog.ADOOperatorTable->GetState(), dsBrowse);
        // The lock goes as soon as the first user is stored, not merely at the next insert.
        EXPECT_FALSE(dialog.DBRadioGroup1->GetReadOnly());

        Press(dialog.DBNavigator1, nbInsert);
        EXPECT_FALSE(dialog.DBRadioGroup1->GetReadOnly());
        EXPECT_EQ(dialog.DBRadioGroup1->GetItemIndex(), 1) << "new users default to administrator";
        Type(dialog.DBEdit1, u"Petar");
        Type(dialog.DBEdit2, u"x");
        Type(dialog.Edit1, u"x");
        // Here the same click takes effect, so "Petar" is stored with Priority 0 instead of the
        // preselected 1.
        ClickUserType(dialog, 0);
        Press(dialog.DBNavigator1, nbPost);
        dialog.CancelBtn->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_FALSE(dialog.ADOOperatorTable->GetActive());
    EXPECT_EQ(Scalar("SELECT Priority FROM OperatorTable WHERE Name = 'Марко'").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT Password FROM OperatorTable WHERE Name = 'Марко'").AsString(), "тајна");
    EXPECT_EQ(Scalar("SELECT Priority FROM OperatorTable WHERE Name = 'Petar'").AsInteger(), 0);
}

TEST_F(SetupDialogsTest, APasswordIsPostedOnlyWhenRetypedAndEveryRowStartsWithAnEmptyRetype)
{
    // Two users, so that the Next button further down has a row to move to. The cases start on
    // "Ana", whose password is "jedan".
    Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('Ana', 'jedan', 1)");
    Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('Ivan', 'dva', 0)");
    TOperatorDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        struct Case {
            WideString retype;
            // Nothing typed, a different letter case and a trailing blank are all refused: the
            // retype must match exactly.
            bool posted;
        } cases[] = {{u"", false}, {u"jedaN", false}, {u"jedan ", false}, {u"jedan", true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToAnsi(c.retype));
            Messages.Shown.clear();
            // Only the name changes; the password must still be retyped.
            Press(dialog.DBNavigator1, nbEdit);
            // Appended, so "Ana" becomes "Anaa". Each refused attempt is cancelled, which brings
            // "Ana" back before the next one.
            Type(dialog.DBEdit1, u"a");
            // Set as a whole rather than typed, because Type would add to whatever the edit still
            // holds.
            dialog.Edit1->SetText(c.retype);
            Press(dialog.DBNavigator1, nbPost);
            if (c.posted) {
                EXPECT_TRUE(Messages.Shown.empty());
                EXPECT_EQ(dialog.ADOOperatorTable->GetState(), dsBrowse);
            } else {
                EXPECT_EQ(Messages.Shown.size(), 1u);
                if (Messages.Shown.size() == 1) {
                    EXPECT_EQ(Messages.Shown[0].Text, StrOPonovo);
                }
                EXPECT_EQ(dialog.ADOOperatorTable->GetState(), dsEdit);
                Press(dialog.DBNavigator1, nbCancel);
            }
        }
        // Moving to another user has to clear the retype, or text meant for one row could count
        // for the next.
        Type(dialog.Edit1, u"something");
        Press(dialog.DBNavigator1, nbNext);
        EXPECT_EQ(dialog.Edit1->GetText(), u"");
        dialog.CancelBtn->Click();
    });
    dialog.ShowModal();
    // "Anaa" and not a longer name shows that just the last attempt was stored.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM OperatorTable WHERE Name = 'Anaa'").AsInteger(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM OperatorTable WHERE Name = 'Ana'").AsInteger(), 0);
}

// The failure is reported once and does not stop the dialog from being shown: the steps still run,
// with the table closed, and the button still closes it.
TEST_F(SetupDialogsTest, UsersDialogStaysOpenWithTheTableClosedWhenItCannotBeOpened)
{
    Execute("DROP TABLE OperatorTable");
    TOperatorDlg dialog(nullptr);
    Script.OnModal([&](TCustomForm*) {
        EXPECT_FALSE(dialog.ADOOperatorTable->GetActive());
        dialog.CancelBtn->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text.substr(0, StrErrorTableOper.size() + 3), StrErrorTableOper + u" - ");
}

} // namespace
