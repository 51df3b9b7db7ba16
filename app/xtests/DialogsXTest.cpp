// The report and setup dialogs worked with the real pointer and keyboard on a screen without a window
// manager: a report for a time range typed into the pickers printed to a PDF file and read back against
// the database, a description typed after the charge list's Edit, a charge deleted by an administrator
// after the confirmation, a controller typed and confirmed with
// Enter, the report options' temperature range refusing letters and stepped by its arrows, a series
// colour chosen in the colour dialog opened by a double click, and a gateway port too short for its
// mask refused by the Communication dialog in its own words, a report asked for an empty time range kept
// waiting on the start date, and the first user kept an administrator
// whatever the pointer and the arrow keys try on its user type.

#include "app/Genizvestaj.h"
#include "app/KomoreDlg.h"
#include "app/OperatorDlg.h"
#include "app/OptionForm.h"
#include "app/Reportdlg.h"
#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "app/tests/AppTestSupport.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Mask.h"
#include "framework/controls/Printers.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DBCtrls.h"
#include "framework/system/Registry.h"
#include "framework/testing/DialogScript.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "app/xtests/AppXTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

TDateTime At(int day, int hour, int minute)
{
    return EncodeDate(2026, 12, day) + EncodeTime(hour, minute, 0, 0);
}

// Keys for lower-case letters, digits and blanks, as a person types them.
void TypeKeys(TRealInput& input, const std::string& text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            input.Key(static_cast<Word>('A' + (c - 'a')));
        else if (c >= '0' && c <= '9')
            input.Key(static_cast<Word>(c));
        else if (c == ' ')
            input.Key(VK_SPACE);
    }
}

// Kiln 3, chamber 2, one charge from 20:00 on 5 December to 8:00 on 7 December, a measurement every
// ten minutes with values that differ from row to row.
class DialogsOnScreen : public TAppDatabaseTest {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        TAppDatabaseTest::SetUp();
        SetActiveLanguage(0);
        GenIzvestajForm = new TGenIzvestajForm(nullptr);
        Execute("INSERT INTO KilnTable (KilnID, Name, DeviceAdr, DeviceType, Active, RegistryNo, Location) "
                "VALUES (3, 'Komora Sever', 12, 0, 1, 'RB-114', 'Vrsac')");
        Execute("UPDATE FacilityTable SET Name = 'Drvo Prom', Location = 'Beograd', Country = 'Srbija', RegNo = 'PIB-7'");
        TParameters charge;
        charge.CreateParameter("start", ftDateTime, pdInput, 0, TDbValue::DateTime(At(5, 20, 0)));
        charge.CreateParameter("end", ftDateTime, pdInput, 0, TDbValue::DateTime(At(7, 8, 0)));
        Execute("INSERT INTO ChargeTable (ChargeID, OperatorID, Comment, StartTime, EndTime, KilnID, Channel, Complete) "
                "VALUES (1, 1, 'Bukva', :start, :end, 3, 2, 1)", charge);
        DataModule1->ADOConnection1->BeginTrans();
        for (int i = 0; i <= 72; ++i) {
            TParameters p;
            p.CreateParameter("time", ftDateTime, pdInput, 0, TDbValue::DateTime(At(5, 20, 0) + i * 10 / 1440.0));
            p.CreateParameter("ta", ftFloat, pdInput, 0, TDbValue(40 + i * 0.5));
            p.CreateParameter("ts", ftFloat, pdInput, 0, TDbValue(60.0 + i % 4));
            p.CreateParameter("td", ftFloat, pdInput, 0, TDbValue(30 + i * 0.25));
            Execute("INSERT INTO MeasurmentTable (ChargeID, Time, Ta, Ts, Td) VALUES (1, :time, :ta, :ts, :td)", p);
        }
        DataModule1->ADOConnection1->CommitTrans();
        PdfPrinter = SetPrinter(new TPrinter());
    }

    void TearDown() override
    {
        if (!RealScreenPresent())
            return;
        delete GenIzvestajForm;
        SetPrinter(new TPrinter());
        TAppDatabaseTest::TearDown();
    }

    // The measurements of the charge from..to (both ends in) as the database holds them: time, set
    // point, air, wood, each as the report prints it.
    std::vector<std::vector<AnsiString>> Stored(TDateTime from, TDateTime to)
    {
        TADOQuery query(nullptr);
        query.SetConnection(DataModule1->ADOConnection1);
        query.GetSQL()->SetText("SELECT Time, Ts, Ta, Td FROM MeasurmentTable WHERE ChargeID = 1 ORDER BY Time");
        query.Open();
        std::vector<std::vector<AnsiString>> rows;
        for (; !query.GetEof(); query.Next()) {
            const TDateTime time = query.FieldByName("Time")->GetAsDateTime();
            if (time < from - 1e-8 || time > to + 1e-8)
                continue;
            rows.push_back({FormatDateTime("dd/mm/yy hh:nn:ss", time)});
            for (const char* field : {"Ts", "Ta", "Td"})
                rows.back().push_back(FloatToStr(query.FieldByName(field)->GetAsFloat()));
        }
        return rows;
    }

    // The rows a text report printed.
    std::vector<std::vector<AnsiString>> Printed(const AnsiString& pdf)
    {
        return PrintedRows(pdf.c_str(), Folder / "report.txt");
    }

    TMessageRecorder Messages;
    TPrinter* PdfPrinter = nullptr;
};

// A person at the screen: once the window of the title shows and has the keyboard, the key is pressed
// there (pressed tells when).
std::thread PressKeyOnTheWindow(const AnsiString& title, Word key, std::atomic<bool>& pressed)
{
    return std::thread([title, key, &pressed] {
        TRealInput hand;
        for (int tries = 0; tries < 200 && !pressed; ++tries) {
            for (const TScreenWindow& window : hand.Windows())
                if (window.Title == title && hand.FocusedWindow() == window.Id) {
                    hand.Key(key);
                    hand.Sync();
                    pressed = true;
                }
            if (!pressed)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

// Enter confirms what the print dialog proposes.
std::thread PressEnterOnThePrintDialog(std::atomic<bool>& confirmed)
{
    return PressKeyOnTheWindow("Print", VK_RETURN, confirmed);
}

}  // namespace

TEST_F(DialogsOnScreen, AReportForATypedTimeRangePrintsTheDatabasesValuesToAPdfFile)
{
    ASSERT_EQ(GetFormatSettings().ShortDateFormat.substr(0, 1), "d") << "the day is the date pickers' first field";
    const AnsiString pdf = (Folder / "daily.pdf").string();
    const int pdfPrinter = PdfPrinter->GetPrinters()->IndexOf(TPrinter::PdfPrinterName);
    TDialogScript dialogs;
    // The print dialog's file, as it reports a PDF file chosen in it.
    dialogs.On([&](const TDialogRequest& request) {
        auto& dialog = dynamic_cast<TPrintDialog&>(*request.Dialog);
        EXPECT_TRUE(dialog.GetOptions().Contains(poPrintToFile));
        dialog.SetPrinterIndex(pdfPrinter);
        dialog.SetPrintToFile(true);
        PdfPrinter->SetFileName(pdf);
        return int(mrOk);
    });

    TReportDlg list(nullptr, 0);
    TUiScript script;
    TRealInput input;
    bool printed = false;
    // The charge list: the charge's row is current; Open with the pointer.
    script.OnModal([&](TCustomForm* form) {
        if (!WaitUntilExposed(form)) {
            ADD_FAILURE() << "the charge list never showed";
        } else {
            input.Click(Middle(list.OpenBtn));
            WaitUntil([&] { return printed; }, 60000);
        }
        form->SetModalResult(mrCancel);
    });
    // The options: 6 December 5:30:00 to 6 December 7:10:00 typed into the pickers, then the text report.
    script.OnModal([&](TCustomForm* form) {
        TGenIzvestajForm* options = GenIzvestajForm;
        if (!WaitUntilExposed(form))
            return ADD_FAILURE() << "the options never showed";
        for (auto [date, time, typed] : {std::tuple{options->StartDate, options->StartTime, "053000"},
                                         std::tuple{options->EndDate, options->EndTime, "071000"}}) {
            input.Click(ScreenPointOf(date, {8, date->GetHeight() / 2}));
            EXPECT_TRUE(WaitUntil([&] { return date->Focused(); })) << date->GetName();
            TypeKeys(input, "06");
            input.Click(ScreenPointOf(time, {8, time->GetHeight() / 2}));
            EXPECT_TRUE(WaitUntil([&] { return time->Focused(); })) << time->GetName();
            TypeKeys(input, typed);
        }
        EXPECT_TRUE(WaitUntil([&] { return Stamp(options->EndTime->GetDateTime()) == Stamp(At(6, 7, 10)); }))
            << options->StartTime->DisplayText() << " .. " << options->EndTime->DisplayText();
        EXPECT_EQ(Stamp(options->StartTime->GetDateTime()), Stamp(At(6, 5, 30)));
        input.Click(Middle(options->Button3));
        // The report follows once this dialog's loop takes the button's result.
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
            form->SetModalResult(mrCancel);
    });
    // The preview: Print with the pointer, the dialog answers with the file, then Close.
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            TControl* print = FindByCaption(form, WideToAnsi(StrPregledStampaj));
            TControl* close = FindByCaption(form, WideToAnsi(StrPregledZatvori));
            if (print && close) {
                input.Click(Middle(print));
                EXPECT_TRUE(WaitUntil([&] { return dialogs.Pending() == 0; })) << "the print dialog never came";
                input.Click(Middle(close));
                EXPECT_TRUE(WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000));
            }
        }
        printed = true;
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(list.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
    list.ShowModal();

    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_EQ(Stamp(ReportStart), Stamp(At(6, 5, 30)));
    EXPECT_EQ(Stamp(ReportEnd), Stamp(At(6, 7, 10)));
    const std::vector<std::vector<AnsiString>> expected = Stored(At(6, 5, 30), At(6, 7, 10));
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_EQ(Printed(pdf), expected);
}

TEST_F(DialogsOnScreen, TheChargeListsEditTakesATypedDescriptionIntoTheCharge)
{
    TReportDlg list(nullptr, 0);
    TUiScript script;
    TRealInput input;
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            // The charge's row, then Edit, then a description that starts with a blank, then Post.
            const TRect cell = list.DBGrid1->CellRect(1, 1);
            input.Click(ScreenPointOf(list.DBGrid1, {cell.Left + 5, (cell.Top + cell.Bottom) / 2}));
            TNavButton* edit = list.DBNavigator1->GetButton(nbEdit);
            input.Click(Middle(edit));
            EXPECT_TRUE(WaitUntil([&] { return list.ADOChargeQuery->GetState() == dsEdit; }));
            TypeKeys(input, " hrast 12");
            EXPECT_TRUE(input.WaitUntilHandled());
            TNavButton* post = list.DBNavigator1->GetButton(nbPost);
            input.Click(Middle(post));
            EXPECT_TRUE(WaitUntil([&] { return list.ADOChargeQuery->GetState() == dsBrowse; }));
        }
        form->SetModalResult(mrCancel);
    });
    list.ShowModal();
    EXPECT_EQ(script.PendingModalAnswers(), 0) << "a blank pressed Open";
    TADOQuery check(nullptr);
    check.SetConnection(DataModule1->ADOConnection1);
    check.GetSQL()->SetText("SELECT Comment FROM ChargeTable WHERE ChargeID = 1");
    check.Open();
    EXPECT_EQ(check.FieldByName("Comment")->GetAsWideString(), WideString(u"Bukva hrast 12"));
}

TEST_F(DialogsOnScreen, AnAdministratorDeletesTheChosenChargeWithTheNavigatorAfterConfirmingIt)
{
    TReportDlg list(nullptr, 1);
    TUiScript script;
    TRealInput input;
    std::atomic<bool> confirmed{false};
    std::thread person;
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            const TRect cell = list.DBGrid1->CellRect(1, 1);
            input.Click(ScreenPointOf(list.DBGrid1, {cell.Left + 5, (cell.Top + cell.Bottom) / 2}));
            EXPECT_TRUE(input.WaitUntilHandled());
            // The confirmation takes Return on its default button, OK.
            person = std::thread([&confirmed] {
                TRealInput hand;
                for (int tries = 0; tries < 200 && !confirmed; ++tries) {
                    for (const TScreenWindow& window : hand.Windows())
                        if (window.Title == "Confirm" && hand.FocusedWindow() == window.Id) {
                            hand.Key(VK_RETURN);
                            hand.Sync();
                            confirmed = true;
                        }
                    if (!confirmed)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
            input.Click(Middle(list.DBNavigator1->GetButton(nbDelete)));
            EXPECT_TRUE(WaitUntil([&] { return list.ADOChargeQuery->GetRecordCount() == 0; }, 10000));
        }
        form->SetModalResult(mrCancel);
    });
    list.ShowModal();
    if (person.joinable())
        person.join();
    EXPECT_TRUE(confirmed) << "no confirmation was asked";
    TADOQuery check(nullptr);
    check.SetConnection(DataModule1->ADOConnection1);
    check.GetSQL()->SetText("SELECT COUNT(*) AS N FROM ChargeTable WHERE ChargeID = 1");
    check.Open();
    EXPECT_EQ(check.FieldByName("N")->GetAsInteger(), 0);
}

TEST_F(DialogsOnScreen, AControllerTypedWithItsModelPickedFromTheListIsKeptWhenEnterIsConfirmed)
{
    TKomoreDlg dialog(nullptr);
    TUiScript script;
    TRealInput input;
    Messages.Answers = {mrYes};
    script.OnModal([&](TCustomForm* form) {
        if (!WaitUntilExposed(form)) {
            form->SetModalResult(mrCancel);
            return;
        }
        input.Click(Middle(dialog.DBNavigator1->GetButton(nbInsert)));
        EXPECT_TRUE(WaitUntil([&] { return dialog.ADOKilnTable->GetState() == dsInsert; }));
        input.Click(Middle(dialog.DBEdit1));
        TypeKeys(input, "susara");
        // The model from the drop-down list: its third item.
        TDBLookupComboBox* models = dialog.DBLookupComboBox1;
        input.Click(ScreenPointOf(models, {models->GetWidth() - 8, models->GetHeight() / 2}));
        EXPECT_TRUE(WaitUntil([&] { return models->GetDroppedDown(); })) << "the list did not drop down";
        if (models->GetDroppedDown() && models->GetDropDownList()) {
            WaitUntilExposed(models->GetDropDownList());
            const int h = models->GetItemHeight();
            input.Click(ScreenPointOf(models, {models->GetWidth() / 3, models->GetHeight() + 1 + 2 * h + h / 2}));
            EXPECT_TRUE(WaitUntil([&] { return !models->GetDroppedDown(); }));
        }
        EXPECT_EQ(dialog.ADOKilnTable->FieldByName("DeviceType")->GetAsInteger(), 2) << "the click on the item was lost";
        input.Click(Middle(dialog.DBEdit8));
        TypeKeys(input, "14");  // 12 is the active Komora Sever's
        // Enter presses the default Close button; the dialog asks about the row once its loop runs on.
        input.Key(VK_RETURN);
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
            form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text, StrKomoreSacuvati);
    TADOQuery check(nullptr);
    check.SetConnection(DataModule1->ADOConnection1);
    check.GetSQL()->SetText("SELECT Name, DeviceType, DeviceAdr FROM KilnTable WHERE Name = 'susara'");
    check.Open();
    ASSERT_FALSE(check.GetEof());
    EXPECT_EQ(check.FieldByName("DeviceType")->GetAsInteger(), 2);
    EXPECT_EQ(check.FieldByName("DeviceAdr")->GetAsInteger(), 14);
}

TEST_F(DialogsOnScreen, TheFirstUserStaysAnAdministratorUnderClicksAndArrowsAndTheNextUserPicksOperator)
{
    Execute("DELETE FROM OperatorTable");
    TOperatorDlg dialog(nullptr);
    TUiScript script;
    TRealInput input;
    std::vector<int> typeAfterTries;
    script.OnModal([&](TCustomForm* form) {
        if (!WaitUntilExposed(form)) {
            form->SetModalResult(mrCancel);
            return;
        }
        TADOTable* users = dialog.ADOOperatorTable;
        TUktDBRadioGroup* type = dialog.DBRadioGroup1;
        auto addUser = [&](const std::string& name) {
            input.Click(Middle(dialog.DBNavigator1->GetButton(nbInsert)));
            EXPECT_TRUE(WaitUntil([&] { return users->GetState() == dsInsert; }));
            input.Click(Middle(dialog.DBEdit1));
            TypeKeys(input, name);
            input.Click(Middle(dialog.DBEdit2));
            TypeKeys(input, "k9");
            input.Click(Middle(dialog.Edit1));
            TypeKeys(input, "k9");
        };
        auto post = [&] {
            input.Click(Middle(dialog.DBNavigator1->GetButton(nbPost)));
            EXPECT_TRUE(WaitUntil([&] { return users->GetState() == dsBrowse; }, 20000)) << "the user was not posted";
        };
        // The first user: a click on OPERATOR, then the arrows from ADMINISTRATOR.
        addUser("prvi");
        TControl* operatorButton = type->GetButton(0);
        TControl* administratorButton = type->GetButton(1);
        input.Click(ScreenPointOf(operatorButton, {6, operatorButton->GetHeight() / 2}));
        input.WaitUntilHandled();
        typeAfterTries.push_back(type->GetItemIndex());
        input.Click(ScreenPointOf(administratorButton, {6, administratorButton->GetHeight() / 2}));
        input.WaitUntilHandled();
        for (Word arrow : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
            input.Key(arrow);
            input.WaitUntilHandled();
            typeAfterTries.push_back(type->GetItemIndex());
        }
        post();
        // The second user chooses OPERATOR with the mouse.
        addUser("drugi");
        input.Click(ScreenPointOf(operatorButton, {6, operatorButton->GetHeight() / 2}));
        EXPECT_TRUE(WaitUntil([&] { return type->GetItemIndex() == 0; })) << "the click on OPERATOR was lost";
        post();
        input.Click(Middle(dialog.CancelBtn));
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
            form->SetModalResult(mrCancel);
    });
    dialog.ShowModal();
    EXPECT_EQ(typeAfterTries, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(Messages.Shown.empty());
    TADOQuery check(nullptr);
    check.SetConnection(DataModule1->ADOConnection1);
    check.GetSQL()->SetText("SELECT Name, Priority FROM OperatorTable ORDER BY OperatorID");
    check.Open();
    std::vector<AnsiString> stored;
    for (; !check.GetEof(); check.Next())
        stored.push_back(check.FieldByName("Name")->GetAsString() + "/" + check.FieldByName("Priority")->GetAsString());
    EXPECT_EQ(stored, (std::vector<AnsiString>{"prvi/1", "drugi/0"}));
}

TEST_F(DialogsOnScreen, AReportButtonClickedOnAnEmptyRangeKeepsTheOptionsOpenOnTheStartDateUntilTheEndIsLater)
{
    ReportStart = At(6, 5, 30);
    ReportEnd = At(6, 5, 30);
    TGenIzvestajForm* options = GenIzvestajForm;
    TUiScript script;
    TRealInput input;
    bool keptOpen = false;
    bool startDateFocused = false;
    script.OnModal([&](TCustomForm* form) {
        if (!WaitUntilExposed(form)) {
            form->SetModalResult(mrCancel);
            return;
        }
        input.Click(Middle(options->Button1));
        input.WaitUntilHandled();
        keptOpen = form->GetVisible() && form->GetModalResult() == mrNone;
        startDateFocused = WaitUntil([&] { return options->StartDate->Focused(); });
        input.Click(ScreenPointOf(options->EndTime, {8, options->EndTime->GetHeight() / 2}));
        EXPECT_TRUE(WaitUntil([&] { return options->EndTime->Focused(); }));
        TypeKeys(input, "071000");
        EXPECT_TRUE(WaitUntil([&] { return Stamp(options->EndTime->GetDateTime()) == Stamp(At(6, 7, 10)); }))
            << options->EndTime->DisplayText();
        input.Click(Middle(options->Button3));
        if (!WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
            form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(options->ShowModal(), mrTextReport);
    EXPECT_TRUE(keptOpen) << "an empty range closed the options";
    EXPECT_TRUE(startDateFocused);
    EXPECT_EQ(Stamp(ReportStart), Stamp(At(6, 5, 30)));
    EXPECT_EQ(Stamp(ReportEnd), Stamp(At(6, 7, 10)));
}

TEST_F(DialogsOnScreen, ThePointerOnTheControllersNavigatorButtonsShowsTheirOwnHints)
{
    TKomoreDlg dialog(nullptr);
    TUiScript script;
    TRealInput input;
    const auto shownHint = [] {
        THintWindow* window = Application->GetHintWindow();
        if (!window || !Application->IsHintActive())
            return AnsiString();
        if (auto* wide = dynamic_cast<TUktCustomHintWindow*>(window))
            return WideToAnsi(wide->GetCaption());
        return window->GetCaption();
    };
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            // Among the buttons shown (First, Last and Delete are hidden); Post is disabled while nothing is
            // being edited and shows its hint all the same.
            for (auto [button, hint] : {std::pair{nbPrior, &StrKHPret}, std::pair{nbInsert, &StrKHDoda},
                                        std::pair{nbPost, &StrKHPotv}, std::pair{nbRefresh, &StrKHObno}}) {
                input.MoveTo(Middle(dialog.DBNavigator1->GetButton(button)));
                EXPECT_TRUE(WaitUntil([&] { return shownHint() == WideToAnsi(*hint); }, 20000))
                    << int(button) << ": " << shownHint();
            }
            input.MoveTo(Middle(dialog.OKBtn));
            Application->CancelHint();
        }
        form->SetModalResult(mrCancel);
    });
    dialog.ShowModal();
}

TEST_F(DialogsOnScreen, TheTemperatureRangeTakesDigitsOnlyAndArrowClicksAndAGridSwitchTakesAClick)
{
    // The time range as the charge list hands it over, so that only the temperatures are in question.
    ReportStart = At(6, 5, 30);
    ReportEnd = At(6, 7, 10);
    TGenIzvestajForm& options = *GenIzvestajForm;
    TUiScript script;
    TRealInput input;
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            for (TUktEdit* edit : {options.TMinEdit, options.TMaxEdit}) {
                input.Click(Middle(edit));
                EXPECT_TRUE(WaitUntil([&] { return edit->Focused(); }));
                input.Key(VK_END);
                for (int i = 0; i < 4; ++i)
                    input.Key(VK_BACK);
            }
            input.Click(Middle(options.TMinEdit));
            TypeKeys(input, "1a5");
            input.Click(Middle(options.TMaxEdit));
            TypeKeys(input, "x9y0");
            EXPECT_TRUE(input.WaitUntilHandled());
            EXPECT_EQ(options.TMinEdit->GetText(), WideString(u"15"));
            EXPECT_EQ(options.TMaxEdit->GetText(), WideString(u"90"));
            // The arrows beside the edits step the typed value; a click on a grid switch clears it.
            input.Click(ScreenPointOf(options.TMax, {options.TMax->GetWidth() / 2, options.TMax->GetHeight() / 4}));
            input.Click(ScreenPointOf(options.TMin, {options.TMin->GetWidth() / 2, options.TMin->GetHeight() * 3 / 4}));
            input.Click(ScreenPointOf(options.MvGrid, {8, options.MvGrid->GetHeight() / 2}));
            EXPECT_TRUE(WaitUntil([&] {
                return options.TMaxEdit->GetText() == u"91" && options.TMinEdit->GetText() == u"14" &&
                       !options.MvGrid->GetChecked();
            })) << WideToUtf8(options.TMinEdit->GetText()) << " .. " << WideToUtf8(options.TMaxEdit->GetText());
            input.Click(Middle(options.Button1));
            // A loaded machine can take its time over the click; the wait ends as soon as it is taken.
            WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000);
        }
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(options.ShowModal(), mrGraphicReport);
    EXPECT_EQ(options.TMin->GetPosition(), 14);
    EXPECT_EQ(options.TMax->GetPosition(), 91);
    EXPECT_TRUE(options.HzGrid->GetChecked());
    EXPECT_FALSE(options.MvGrid->GetChecked());
}

TEST_F(DialogsOnScreen, ADoubleClickedColourCellTakesTheColourDialogsChoiceAndTheNextClickReachesTheButtons)
{
    ReportStart = At(6, 5, 30);
    ReportEnd = At(6, 7, 10);
    TGenIzvestajForm& options = *GenIzvestajForm;
    // What the colour dialog offers when it opens.
    options.ColorDialog1->SetColor(clYellow);
    options.SondGrid->SetColors(1, 2, clBlue);
    options.SondGrid->SetColors(1, 3, clGreen);
    TUiScript script;
    TRealInput input;
    script.OnModal([&](TCustomForm* form) {
        if (WaitUntilExposed(form)) {
            TVedIvaradIrur* grid = options.SondGrid;
            // Enter on the dialog opened over the air's colour takes the colour it offers; Escape on the
            // one opened over the wood's leaves that colour.
            for (const auto& [row, key, expected] : {std::tuple{2, VK_RETURN, clYellow}, std::tuple{3, VK_ESCAPE, clGreen}}) {
                SCOPED_TRACE(row);
                std::atomic<bool> pressed{false};
                std::thread hand = PressKeyOnTheWindow("Select Color", key, pressed);
                const TRect cell = grid->CellRect(1, row);
                const TPoint point = ScreenPointOf(grid, {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
                input.Click(point);
                input.Click(point);
                // The colour dialog runs inside this wait.
                EXPECT_TRUE(WaitUntil([&] { return pressed.load(); }, 20000))
                    << "the colour dialog never had the keyboard";
                hand.join();
                EXPECT_TRUE(WaitUntil([&] { return grid->GetColors(1, row) == expected; }))
                    << "row " << row << ": " << grid->GetColors(1, row);
            }
            // One click on Cancel closes the dialog: the grid that opened the colour dialog keeps no
            // hold on the pointer.
            input.Click(Middle(options.Button2));
            EXPECT_TRUE(WaitUntil([&] { return form->GetModalResult() != mrNone; }, 30000))
                << "the click on Cancel was lost";
        }
        if (form->GetModalResult() == mrNone)
            form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(options.ShowModal(), mrCancel);
    EXPECT_EQ(options.SondGrid->GetColors(1, 2), clYellow);
    EXPECT_EQ(options.SondGrid->GetColors(1, 3), clGreen);
    // Cancel keeps the series' colours for the next start too.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), false));
    EXPECT_EQ(TColor(registry.ReadInteger("Boja2")), clYellow);
    EXPECT_EQ(TColor(registry.ReadInteger("Boja3")), clGreen);
}

TEST_F(DialogsOnScreen, WithNoPrintQueueThePrintDialogWritesThePdfFileItProposes)
{
    if (PdfPrinter->GetPrinters()->GetCount() != 1)
        GTEST_SKIP() << "this machine has print queues";
    // The dialog proposes the document's title as a PDF file in the home folder: a folder of the test's.
    const char* home = std::getenv("HOME");
    const AnsiString previousHome = home ? home : "";
    setenv("HOME", Folder.c_str(), 1);
    PdfPrinter->SetTitle("Daily report");
    TReportDlg list(nullptr, 0);
    TUiScript script;
    TRealInput input;
    std::atomic<bool> confirmed{false};
    script.OnModal([&](TCustomForm* form) { form->SetModalResult(mrTextReport); });
    script.OnModal([&](TCustomForm* form) {
        TControl* print = WaitUntilExposed(form) ? FindByCaption(form, WideToAnsi(StrPregledStampaj)) : nullptr;
        if (print) {
            // A person at the screen: once the print dialog shows, Enter confirms what it proposes.
            std::thread person = PressEnterOnThePrintDialog(confirmed);
            input.Click(Middle(print));
            // The dialog runs inside this wait; the print follows its confirmation.
            WaitUntil([&] { return confirmed.load(); }, 20000);
            person.join();
            ProcessPendingMessages();
        }
        form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(list.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
    list.OpenBtn->Click();
    setenv("HOME", previousHome.c_str(), 1);
    EXPECT_TRUE(confirmed) << "the print dialog never had the keyboard";
    EXPECT_TRUE(Messages.Shown.empty());
    const std::filesystem::path pdf = Folder / "Daily report.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Printed(pdf.string()), Stored(At(5, 20, 0), At(7, 8, 0)));
}

TEST_F(DialogsOnScreen, EachReportPrintedInOneSessionProposesAFileOfItsOwnTitle)
{
    if (PdfPrinter->GetPrinters()->GetCount() != 1)
        GTEST_SKIP() << "this machine has print queues";
    const char* home = std::getenv("HOME");
    const AnsiString previousHome = home ? home : "";
    setenv("HOME", Folder.c_str(), 1);
    TReportDlg list(nullptr, 0);
    ASSERT_TRUE(list.ADOChargeQuery->Locate("ChargeID", TDbValue(1)));
    // The text report, then the graphic one, each printed with Enter on what the print dialog proposes.
    for (const auto& [kind, title] : {std::pair{mrTextReport, StrTCaption}, std::pair{mrGraphicReport, StrICaption}}) {
        SCOPED_TRACE(WideToUtf8(title));
        TUiScript script;
        TRealInput input;
        std::atomic<bool> confirmed{false};
        script.OnModal([kind = kind](TCustomForm* form) { form->SetModalResult(kind); });
        script.OnModal([&](TCustomForm* form) {
            TControl* print = WaitUntilExposed(form) ? FindByCaption(form, WideToAnsi(StrPregledStampaj)) : nullptr;
            if (print) {
                std::thread person = PressEnterOnThePrintDialog(confirmed);
                // The print dialog runs inside the wait once the click is taken; a click that reached
                // the preview before it took input is given again.
                for (int click = 0; click < 3 && !confirmed; ++click) {
                    input.Click(Middle(print));
                    WaitUntil([&] { return confirmed.load(); }, 3000);
                }
                person.join();
                ProcessPendingMessages();
            }
            form->SetModalResult(mrCancel);
        });
        list.OpenBtn->Click();
        EXPECT_TRUE(confirmed) << "the print dialog never had the keyboard";
        const std::filesystem::path pdf = Folder / (WideToUtf8(title) + ".pdf");
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
    }
    setenv("HOME", previousHome.c_str(), 1);
    EXPECT_TRUE(Messages.Shown.empty());
}

TEST(CommunicationOnScreen, AGatewayPortTooShortForTheMaskGetsTheDialogsOwnMessage)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    SetActiveLanguage(0);
    ConnectionType = 1;
    TcpPort = 9099;
    TMessageRecorder messages;
    TOptionForm form(nullptr);
    TUiScript script;
    TRealInput input;
    script.OnModal([&](TCustomForm* shown) {
        if (shown == &form && WaitUntilExposed(shown)) {
            input.Click(Middle(form.HostPortEdit));
            EXPECT_TRUE(WaitUntil([&] { return form.HostPortEdit->Focused(); }));
            input.Key(VK_END);
            for (int i = 0; i < 6; ++i)
                input.Key(VK_BACK);
            TypeKeys(input, "0");
            EXPECT_TRUE(input.WaitUntilHandled());
            input.Click(Middle(form.OKBtn));
            WaitUntil([&] { return !messages.Shown.empty(); }, 30000);
            // The dialog stays open with the port to put right.
            EXPECT_EQ(form.GetModalResult(), mrNone);
        }
        shown->SetModalResult(mrCancel);
    });
    form.ShowModal();
    EXPECT_EQ(messages.Texts(), std::vector<WideString>{StrLosPort + u" " + StrOpcijeHPort + u" 0"});
    EXPECT_EQ(TcpPort, 9099);
    ConnectionType = 0;
}
