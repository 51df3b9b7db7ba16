// Message dialogs and common dialogs answered through the dialog script; their rules without one.
#include "framework/controls/Dialogs.h"

#include "framework/controls/Printers.h"
#include "framework/system/EventLoop.h"
#include "framework/testing/DialogScript.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

// Runs message boxes and the file, colour, font and print dialogs without a display and checks
// both sides of each exchange: what the caller gets back and what the dialog asked. A test queues
// answers in a TDialogScript first, then runs the dialogs, which take the answers in the order
// they were queued. A question raised by a dialog itself, such as the one before replacing a file,
// takes its answer from the same queue. Shown() keeps the requests for checking afterwards, and
// On() queues a handler that works out the answer when the dialog runs.
TEST(MessageDlg, ButtonsAndTypesCarryTheirCaptionsAndResults)
{
    // Help is the one button here with mrNone as its result. The ampersand marks the accelerator
    // letter, which for "N&o to All" is the o.
    struct Case { TMsgDlgBtn button; const char* caption; TModalResult result; } cases[] = {
        {mbYes, "&Yes", mrYes}, {mbNo, "&No", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel},
        {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry}, {mbIgnore, "&Ignore", mrIgnore},
        {mbAll, "&All", mrAll}, {mbNoToAll, "N&o to All", mrNoToAll}, {mbYesToAll, "Yes to &All", mrYesToAll},
        {mbHelp, "&Help", mrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(MsgDlgButtonCaption(c.button), c.caption);
        EXPECT_EQ(MsgDlgButtonResult(c.button), c.result);
    }
    // The table holds eleven buttons, so counting from 0 the value 11 is the first one past them;
    // it must throw and not yield a caption.
    EXPECT_THROW(MsgDlgButtonCaption(static_cast<TMsgDlgBtn>(11)), EInvalidOperation);
    EXPECT_EQ(MsgDlgTypeCaption(mtWarning), "Warning");
    EXPECT_EQ(MsgDlgTypeCaption(mtError), "Error");
    EXPECT_EQ(MsgDlgTypeCaption(mtInformation), "Information");
    EXPECT_EQ(MsgDlgTypeCaption(mtConfirmation), "Confirm");
    // No default is named here, so it is derived from the set. The Abort, Retry, Ignore case shows
    // that the rule is not simply to take the first button.
    EXPECT_EQ(DefaultMsgDlgButton(mbYesNoCancel), mbYes);
    EXPECT_EQ(DefaultMsgDlgButton(mbOKCancel), mbOK);
    EXPECT_EQ(DefaultMsgDlgButton(mbAbortRetryIgnore), mbRetry);
}

TEST(MessageDlg, TheScriptPressesAButtonAndSeesTheDialog)
{
    TDialogScript script;
    // Press names a button and is checked against the dialog's set, while Answer hands over a
    // plain result. The first call below takes the Press, the second the Answer.
    script.Press(mbNo);
    script.Answer(mrYes);
    EXPECT_EQ(MessageDlg("Stop chamber 2?", mtWarning, mbYesNoCancel, 0), mrNo);
    // The scripted Yes wins over the default No, which is only recorded in the request.
    EXPECT_EQ(MessageDlg("Start chamber 2?", mtConfirmation, {mbYes, mbNo}, 0, mbNo), mrYes);
    ASSERT_EQ(script.Shown().size(), 2u);
    const auto& first = script.Shown()[0];
    EXPECT_EQ(first.Kind, dkMessage);
    EXPECT_EQ(first.Caption, "Warning");
    EXPECT_EQ(first.Text, "Stop chamber 2?");
    EXPECT_EQ(first.Type, mtWarning);
    EXPECT_EQ(first.Buttons, mbYesNoCancel);
    // The first call passed no default, so the request carries the one derived from mbYesNoCancel.
    EXPECT_EQ(first.DefaultButton, mbYes);
    EXPECT_EQ(script.Shown()[1].DefaultButton, mbNo);

    // A button that is not on the dialog and a dialog nobody scripted are test faults, not hangs.
    script.Press(mbRetry);
    EXPECT_THROW(MessageDlg("Parameter written", mtInformation, {mbOK}, 0), EInvalidOperation);
    EXPECT_THROW(ShowMessage("unexpected"), EInvalidOperation);
}

TEST(MessageDlg, MessageBoxesGoThroughTheSameScript)
{
    TDialogScript script;
    // Message boxes return the ID values of the Windows API, not modal results, so the script is
    // given those.
    script.Answer(IDNO);
    script.Answer(IDRETRY);
    EXPECT_EQ(MessageBox(0, "Overwrite the log?", "Log", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Stops the test here if there is no application object, since the next line dereferences it.
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(Application->MessageBox("Link lost", "Bus", MB_RETRYCANCEL), IDRETRY);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].Kind, dkMessageBox);
    // The flags arrive as one unsplit value: 0x04 for MB_YESNO and 0x20 for MB_ICONQUESTION make
    // 0x24.
    EXPECT_EQ(script.Shown()[0].Flags, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(script.Shown()[1].Text, "Link lost");
}

TEST(MessageDlg, WithoutAnyoneToAskTheDefaultButtonAnswers)
{
    // The tests run headless: no hook and no display.
    EXPECT_EQ(MessageDlg("Parameter written", mtInformation, {mbOK}, 0), mrOk);
    EXPECT_EQ(MessageDlg("Stop?", mtWarning, mbYesNoCancel, 0), mrYes);
    // A default named by the caller goes before the derived one: the same set gave mrYes a line
    // earlier.
    EXPECT_EQ(MessageDlg("Stop?", mtWarning, mbYesNoCancel, 0, mbCancel), mrCancel);
    TOpenDialog open(nullptr);
    EXPECT_FALSE(open.Execute()) << "a file dialog nobody can see counts as cancelled";
}

TEST(MessageDlg, AWorkerThreadsDialogIsAnsweredOnTheUiThread)
{
    TDialogScript script;
    std::atomic<bool> answeredOnUiThread{false};
    script.On([&](const TDialogRequest& request) {
        // Sampled inside the handler, because the thread that runs the handler is the one being
        // tested.
        answeredOnUiThread = IsUiThread();
        EXPECT_EQ(request.Text, "Thread error - line lost");
        return int(mrOk);
    });
    std::atomic<bool> done{false};
    // A plain int is enough: the worker writes it before it finishes, and it is read only after
    // join().
    int result = 0;
    std::thread worker([&] {
        result = MessageDlg("Thread error - line lost", mtError, {mbOK}, 0);
        done = true;
        // Must follow the store to done. A wake-up sent earlier could let the waiter look, find
        // false and go back to sleep.
        WakeUiWaiters();
    });
    // The worker is held in MessageDlg until this thread answers it, so joining at once would
    // leave each waiting for the other.
    WaitServingUiThread([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(answeredOnUiThread);
}

// Gives each test its own temporary directory and a script that lives as long as the test. Members
// go in reverse order, so the script ends before the directory is removed.
class FileDialogTest : public testing::Test {
protected:
    AnsiString PathOf(const char* name) const { return (FDir.path() + "/" + name).toStdString(); }
    QTemporaryDir FDir;
    TDialogScript FScript;
};

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    { std::ofstream(PathOf("report.csv")) << "old"; }
    TSaveDialog dialog(nullptr);
    dialog.SetDefaultExt("csv");
    // Filter entries are pairs of description and pattern, and their index counts from 1: CSV is
    // 1, All files is 2.
    dialog.SetFilter("CSV files (*.csv)|*.csv|All files|*");
    dialog.SetOptions(dialog.GetOptions() + ofOverwritePrompt);
    // First choice: the existing file, refused at the question; the dialog stays open for a second one.
    FScript.ChooseFiles({PathOf("report")});
    // "report" becomes "report.csv" through the default extension before the check for an existing
    // file, so this No answers the replace question.
    FScript.Press(mbNo);
    // No such file exists, so no question follows and no further answer is queued.
    FScript.ChooseFiles({PathOf("new.txt")}, 2);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), PathOf("new.txt"));
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    // The chosen .txt differs from the default csv, and the dialog reports that through its own
    // options.
    EXPECT_TRUE(dialog.GetOptions().Contains(ofExtensionDifferent));
    // The three requests are the first choice, the replace question and the second choice.
    ASSERT_EQ(FScript.Shown().size(), 3u);
    EXPECT_EQ(FScript.Shown()[1].Text, PathOf("report.csv") + " already exists.\nDo you want to replace it?");

    // The same dialog object runs again, so the flag left by the .txt choice has to be cleared by
    // this run.
    FScript.ChooseFiles({PathOf("plain")});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), PathOf("plain.csv"));
    EXPECT_FALSE(dialog.GetOptions().Contains(ofExtensionDifferent));
}

TEST_F(FileDialogTest, OpenHonoursMultiSelectAndOnCanClose)
{
    TOpenDialog dialog(nullptr);
    int asked = 0;
    // The first call sets asked to 1 and refuses, the second sets it to 2 and accepts. The dialog
    // therefore drops a.txt and b.txt and takes the next scripted choice.
    dialog.OnCanClose = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    FScript.ChooseFiles({PathOf("a.txt"), PathOf("b.txt")});
    FScript.ChooseFiles({PathOf("c.txt"), PathOf("d.txt")});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 1) << "one file without ofAllowMultiSelect";
    EXPECT_EQ(dialog.GetFileName(), PathOf("c.txt"));

    dialog.OnCanClose = nullptr;
    dialog.SetOptions(dialog.GetOptions() + ofAllowMultiSelect);
    FScript.ChooseFiles({PathOf("a.txt"), PathOf("b.txt")});
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 2);
    EXPECT_EQ(dialog.GetFiles()->Get(1), PathOf("b.txt"));

    FScript.Answer(mrCancel);
    EXPECT_FALSE(dialog.Execute());
}

TEST(CommonDialogs, ColourFontAndPrintDialogsTakeTheScriptedChoice)
{
    TDialogScript script;
    TColorDialog colour(nullptr);
    int shown = 0, closed = 0;
    colour.OnShow = [&](TObject*) { ++shown; };
    colour.OnClose = [&](TObject*) { ++closed; };
    script.ChooseColor(0x00336699);
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(colour.GetColor(), 0x00336699);
    // Both events fire exactly once although no window appears.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 1);

    TFontDialog font(nullptr);
    script.ChooseFont("Courier New", 14, {fsBold});
    ASSERT_TRUE(font.Execute());
    EXPECT_EQ(font.GetFont()->GetName(), "Courier New");
    EXPECT_EQ(font.GetFont()->GetSize(), 14);
    EXPECT_TRUE(font.GetFont()->GetStyle().Contains(fsBold));

    // A confirmed print dialog hands printer and copies to the printer; a cancelled one changes nothing.
    TPrinter* printer = SetPrinter(new TPrinter);
    // Picks the last printer in the list, whose index is the count less one.
    const int pdf = printer->GetPrinters()->GetCount() - 1;
    TPrintDialog print(nullptr);
    script.ChoosePrinter(pdf, 3);
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(printer->GetPrinterIndex(), pdf);
    EXPECT_EQ(printer->GetCopies(), 3);
    // Changes the copies on the dialog and then cancels, so the 3 checked below proves that the
    // dialog's 7 did not reach the printer.
    script.On([](const TDialogRequest& request) {
        static_cast<TPrintDialog*>(request.Dialog)->SetCopies(7);
        return int(mrCancel);
    });
    EXPECT_FALSE(print.Execute());
    EXPECT_EQ(printer->GetCopies(), 3);
    // Nothing is left in the queue, so each scripted answer met its dialog.
    EXPECT_EQ(script.Pending(), 0);
}

TEST(CommonDialogs, ADialogEndsTheMouseCaptureOfTheControlThatOpenedIt)
{
    // A double click on a control opens the dialog while the control holds the pointer; once the dialog
    // is gone, the next click must reach whatever it is given to.
    TDialogScript script;
    // Made without an owner, so the test has to delete it.
    TControl* opener = new TControl(nullptr);
    SetCaptureControl(opener);
    TColorDialog colour(nullptr);
    script.ChooseColor(0x00336699);
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // The capture is set again because the cancelled path must end it just as the confirmed one
    // did.
    SetCaptureControl(opener);
    script.Answer(mrCancel);
    EXPECT_FALSE(colour.Execute());
    EXPECT_EQ(GetCaptureControl(), nullptr);

    // Message boxes are modal too, whichever way they are asked for.
    const std::function<void()> boxes[] = {
        [] { MessageDlg("Stop chamber 2?", mtWarning, mbYesNoCancel, 0); },
        [] { ShowMessage("Parameter written"); },
        [] { MessageBox(0, "Overwrite the log?", "Log", MB_YESNO); },
        [] { Application->MessageBox("Link lost", "Bus", MB_RETRYCANCEL); },
    };
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SetCaptureControl(opener);
        // Answer is not matched against the buttons, so mrOk serves even the boxes that have no
        // OK.
        script.Answer(mrOk);
        boxes[i]();
        EXPECT_EQ(GetCaptureControl(), nullptr) << "box " << i;
    }
    // Freed only after the last box has ended the capture, so the capture does not point to a
    // deleted control.
    delete opener;
}
