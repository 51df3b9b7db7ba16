// The wide message dialog: layout, buttons and their answers, the copied text, calls from a worker.
#include "controls/unicode/Uktclipbrd.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/system/TestClock.h"
#include "framework/system/Timers.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// A font whose 52 letters measure 364 pixels (average width 7) and whose height is 15; the message
// measures 240 x 15 and a caption 6 pixels per character.
TMessageDlgMeasures FakeMeasures(TSize messageSize = {240, 15})
{
    TMessageDlgMeasures measures;
    measures.LettersWidth = 364;
    measures.FontHeight = 15;
    // Each caption costs 6 pixels per character that would be drawn. An ampersand marks the
    // accelerator letter and takes no room, so "N&o to All" counts 9 characters and gives 54.
    measures.CaptionWidth = [](const WideString& caption) {
        int characters = 0;
        for (WideChar ch : caption)
            characters += ch != u'&';
        return characters * 6;
    };
    // The size is captured by value because the function outlives this call inside the returned
    // measures. It ignores the text and the maximum width, so a test picks its message size
    // freely, whatever string it passes.
    measures.TextSize = [messageSize](const WideString&, int) { return messageSize; };
    measures.ScreenWidth = 1024;
    measures.ScreenHeight = 768;
    return measures;
}

// Gives null both when the form owns no component of that name and when the component has another
// type. The form owns what is returned, so the pointer is good while the form lives.
template <typename T>
T* Child(TComponent* owner, const char* name)
{
    return dynamic_cast<T*>(owner->FindComponent(name));
}

} // namespace

TEST(MessageDlgLayout, ErrorWithOkAndCancelIsLaidOutFromTheFontMetrics)
{
    const TMessageDlgLayout layout =
        CalcMessageDlgLayout(FakeMeasures(), u"msg", mtError, TMsgDlgButtons{mbOK, mbCancel});
    // 14 margin + 32 icon + 18 gap + 240 text + 14 margin = 318. The two buttons need just 88 + 7
    // + 88 = 183, so the text decides the width here.
    EXPECT_EQ(layout.ClientWidth, 318);
    // 15 margin + 32 + 19 gap + 26 button + 15 margin = 107. The 32 is the icon's height, which
    // exceeds the single 15 pixel line of text.
    EXPECT_EQ(layout.ClientHeight, 107);
    ASSERT_TRUE(layout.HasIcon);
    EXPECT_EQ(layout.IconBounds, Bounds(14, 15, 32, 32));
    EXPECT_EQ(layout.MessageBounds, Bounds(64, 15, 240, 15));
    EXPECT_EQ(layout.ButtonWidth, 88);
    EXPECT_EQ(layout.ButtonHeight, 26);
    EXPECT_EQ(layout.ButtonTop, 66);
    EXPECT_EQ(layout.Buttons, (std::vector<TMsgDlgBtn>{mbOK, mbCancel}));
    // The button group is centred: (318 - 183) / 2 = 67.5, cut to 67. The second button follows at
    // 67 + 88 + 7 = 162.
    EXPECT_EQ(layout.ButtonLefts, (std::vector<int>{67, 162}));
    // The dialog is centred on the 1024 x 768 screen, so Left is 353. Half of the height 107 is
    // cut to 53, which gives a Top of 331.
    EXPECT_EQ(layout.Left, 512 - 159);
    EXPECT_EQ(layout.Top, 384 - 53);
}

TEST(MessageDlgLayout, CustomTypeHasNoIconAndNoButtonsNoGroup)
{
    const TMessageDlgLayout layout = CalcMessageDlgLayout(FakeMeasures({10, 15}), u"x", mtCustom, TMsgDlgButtons{});
    EXPECT_FALSE(layout.HasIcon);
    EXPECT_TRUE(layout.ButtonLefts.empty());
    EXPECT_EQ(layout.ClientWidth, 10 + 28);        // the text alone: no icon, group width 0
    // The gap of 19 and the button height of 26 stay in the height even though there are no
    // buttons: 15 + 26 + 19 + 30 = 90.
    EXPECT_EQ(layout.ClientHeight, 15 + 26 + 19 + 30);
    EXPECT_EQ(layout.MessageBounds.Left, 14);
}

TEST(MessageDlgLayout, OneWordWithAnIconIsAtLeastTheIconHigh)
{
    const TMessageDlgLayout layout =
        CalcMessageDlgLayout(FakeMeasures({20, 15}), u"Hi", mtInformation, TMsgDlgButtons{mbOK});
    // The row starts below the 32 pixel icon, not below the 15 pixel text: 15 + 32 + 19 = 66, the
    // same place as with the longer message above.
    EXPECT_EQ(layout.ButtonTop, 32 + 15 + 19);
}

TEST(MessageDlgLayout, AWideCaptionWidensEveryButton)
{
    // "N&o to All" is 9 characters: 54 pixels, below 88; a caption of 20 characters is not.
    TMessageDlgMeasures measures = FakeMeasures();
    // The caption arrives with its ampersand still in it, so the comparison has to include it.
    measures.CaptionWidth = [](const WideString& caption) { return caption == u"Yes to &All" ? 120 : 30; };
    const TMessageDlgLayout layout =
        CalcMessageDlgLayout(measures, u"msg", mtConfirmation, TMsgDlgButtons{mbYes, mbYesToAll});
    // The widest caption plus 8 pixels, 120 + 8 = 128, replaces the font's 88. The width is
    // shared, so the Yes button grows too although its own caption measures 30.
    EXPECT_EQ(layout.ButtonWidth, 128);
    EXPECT_EQ(layout.ButtonLefts[1] - layout.ButtonLefts[0], 128 + 7);
}

TEST(MessageDialog, TheBuiltFormFollowsTheLayoutOfItsFont)
{
    // The form's own font measured as a caller would; the form, icon, label and buttons must stand where
    // the layout puts them.
    const WideString msg = u"Veza sa komorom 3 je prekinuta.\r\nВеза са комором 3 је прекинута.";
    std::unique_ptr<TUktMessageForm> form(
        WideCreateMessageDialog(msg, mtError, TMsgDlgButtons{mbOK, mbCancel}));
    // The bitmap serves as a canvas to measure text on; nothing is painted, so one pixel is
    // enough. It must outlive the measures, whose functions keep a pointer to its canvas.
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetFont()->Assign(form->GetFont());
    TMessageDlgMeasures measures;
    measures.LettersWidth = canvas->TextExtent(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").cx;
    TEXTMETRIC metrics;
    GetTextMetrics(canvas->GetHandle(), &metrics);
    measures.FontHeight = metrics.tmHeight;
    // DT_CALCRECT sizes the rectangle without drawing. DT_NOPREFIX is left out, so an ampersand is
    // treated as the accelerator mark and adds no width.
    measures.CaptionWidth = [canvas](const WideString& caption) {
        TRect rect{0, 0, 0, 0};
        DrawTextW(canvas->GetHandle(), caption, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
        return rect.Right - rect.Left;
    };
    // The maximum width goes in as the right edge, where DT_WORDBREAK wraps the text. The call
    // then sets the rectangle to the extent the text really takes.
    measures.TextSize = [canvas](const WideString& text, int maxWidth) {
        TRect rect{0, 0, maxWidth, 0};
        DrawTextW(canvas->GetHandle(), text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        return TSize{rect.Right - rect.Left, rect.Bottom - rect.Top};
    };
    measures.ScreenWidth = Screen->GetWidth();
    measures.ScreenHeight = Screen->GetHeight();
    const TMessageDlgLayout layout = CalcMessageDlgLayout(measures, msg, mtError, TMsgDlgButtons{mbOK, mbCancel});
    ASSERT_GT(layout.MessageBounds.Height(), measures.FontHeight);   // two lines

    EXPECT_EQ(form->GetClientWidth(), layout.ClientWidth);
    EXPECT_EQ(form->GetClientHeight(), layout.ClientHeight);
    EXPECT_EQ(Child<TUktImage>(form.get(), "Image")->GetBoundsRect(), layout.IconBounds);
    EXPECT_EQ(Child<TUktLabel>(form.get(), "Message")->GetBoundsRect(), layout.MessageBounds);
    EXPECT_EQ(Child<TUktButton>(form.get(), "OK")->GetBoundsRect(),
              Bounds(layout.ButtonLefts[0], layout.ButtonTop, layout.ButtonWidth, layout.ButtonHeight));
    EXPECT_EQ(Child<TUktButton>(form.get(), "Cancel")->GetBoundsRect(),
              Bounds(layout.ButtonLefts[1], layout.ButtonTop, layout.ButtonWidth, layout.ButtonHeight));
    // The form is centred by its outer size, frame included, so the expected place is worked out
    // from GetWidth and GetHeight. The layout's Left and Top are not compared, as they come from
    // the client size.
    EXPECT_EQ(form->GetLeft(), measures.ScreenWidth / 2 - form->GetWidth() / 2);
    EXPECT_EQ(form->GetTop(), measures.ScreenHeight / 2 - form->GetHeight() / 2);
}

TEST(MessageDlgTables, CaptionsResultsAndBadValues)
{
    UktApplication->SetTitle(u"Vapordeck Ω");
    EXPECT_EQ(GetMessageCaption(mtWarning), u"Warning");
    EXPECT_EQ(GetMessageCaption(mtConfirmation), u"Confirm");
    // A custom message has no caption of its own and takes the application's title, set above with
    // a character outside the Latin letters to show that it stays wide.
    EXPECT_EQ(GetMessageCaption(mtCustom), u"Vapordeck Ω");
    EXPECT_EQ(GetButtonCaption(mbNoToAll), u"N&o to All");
    EXPECT_EQ(GetButtonName(mbYesToAll), u"YesToAll");
    EXPECT_EQ(GetButtonModalResult(mbAll), mrAll);
    // Result 0 means that pressing Help leaves the modal loop running, which the help test below
    // relies on.
    EXPECT_EQ(GetButtonModalResult(mbHelp), 0);
    // Caught by hand instead of with EXPECT_THROW because the message text is checked as well.
    // FAIL covers the case where the call returns normally.
    try {
        GetMessageCaption(5);
        FAIL();
    } catch (const EUktInternalError& e) {
        EXPECT_EQ(e.Message(), "Unexpected MsgType in GetMessageCaption.");
    }
    EXPECT_THROW(GetButtonCaption(11), EUktInternalError);
}

TEST(MessageDialog, BuildsNamedButtonsWithDefaultAndCancel)
{
    // Yes, a lone OK or Retry is the default button. Cancel is the cancel button where present,
    // before No; a lone OK takes both parts. Abort, Retry and Ignore have no button for Escape,
    // shown by the null name.
    struct Case {
        TMsgDlgButtons buttons;
        const char* defaultName;
        const char* cancelName;
    } cases[] = {
        {TMsgDlgButtons{mbYes, mbNo}, "Yes", "No"},
        {TMsgDlgButtons{mbOK}, "OK", "OK"},
        {TMsgDlgButtons{mbYes, mbNo, mbCancel}, "Yes", "Cancel"},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, "Retry", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultName);
        std::unique_ptr<TUktMessageForm> form(WideCreateMessageDialog(u"Ж?", mtWarning, c.buttons));
        auto* defaultButton = Child<TUktButton>(form.get(), c.defaultName);
        ASSERT_NE(defaultButton, nullptr);
        EXPECT_TRUE(defaultButton->GetDefault());
        EXPECT_EQ(form->GetActiveControl(), defaultButton);
        // Every button is visited, so a second one wrongly flagged as cancel fails as well. With a
        // null cancelName the expected value is false for all of them.
        for (int i = 0; i < form->GetComponentCount(); ++i) {
            if (auto* button = dynamic_cast<TUktButton*>(form->GetComponent(i))) {
                EXPECT_EQ(button->GetCancel(), c.cancelName && button->GetName() == c.cancelName) << button->GetName();
            }
        }
        EXPECT_EQ(form->GetCaption(), u"Warning");
        ASSERT_NE(Child<TUktImage>(form.get(), "Image"), nullptr);
        EXPECT_EQ(Child<TUktLabel>(form.get(), "Message")->GetCaption(), u"Ж?");
    }
    std::unique_ptr<TUktMessageForm> custom(WideCreateMessageDialog(u"x", mtCustom, TMsgDlgButtons{}));
    EXPECT_EQ(custom->FindComponent("Image"), nullptr);
}

TEST(MessageDialog, KeysAndTheCloseBoxGiveTheButtonResults)
{
    // Escape gives the cancel button's result, so Yes/No answers mrNo. The close box gives
    // mrCancel even though that dialog has no Cancel button.
    struct Case {
        TMsgDlgButtons buttons;
        Word key;   // 0: the close box
        int result;
    } cases[] = {
        {TMsgDlgButtons{mbYes, mbNo}, VK_ESCAPE, mrNo},
        {TMsgDlgButtons{mbYes, mbNo}, VK_RETURN, mrYes},
        {TMsgDlgButtons{mbYes, mbNo, mbCancel}, VK_ESCAPE, mrCancel},
        {TMsgDlgButtons{mbOK}, VK_ESCAPE, mrOk},
        {TMsgDlgButtons{mbYes, mbNo}, 0, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TUiScript script;
        // The answer must be queued before the call below, which blocks in its modal loop until a
        // handler ends the dialog.
        script.OnModal([&](TCustomForm* form) {
            if (c.key) {
                SendKeyTo(form, c.key);
            } else {
                form->Close();
            }
        });
        EXPECT_EQ(WideMessageDlg(u"Save the charge?", mtConfirmation, c.buttons, 0), c.result);
    }
}

// The Help button asks the application's help for the dialog's context: the dialog's own help file
// when the call names one, else the application's; the dialog stays open.
TEST(MessageDialog, HelpButtonOpensTheDialogsHelpFileOrTheApplications)
{
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ukt-dialog-help-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The dialog's own help file lies in a folder whose name the 8-bit page cannot hold.
    TAnsiCodePageScope ansi(1252);
    std::filesystem::create_directories(folder / "помоћ");
    const std::string own = (folder / "помоћ" / "own.htm").string(), general = (folder / "general.htm").string();
    std::ofstream(own) << "own";
    std::ofstream(general) << "general";
    std::vector<AnsiString> opened;
    SetDocumentLauncher([&](const AnsiString& path) {
        opened.push_back(path);
        return true;
    });
    const AnsiString previous = Application->GetHelpFile();
    Application->SetHelpFile(general);
    struct Case {
        WideString helpFile;
        std::string expected;
    };
    for (const Case& c : {Case{Utf8ToWide(own), own}, Case{u"", general}}) {
        opened.clear();
        // Starts false so that the check after the dialog fails if the handler does not get as far
        // as the click.
        bool stillOpen = false;
        TUiScript script;
        script.OnModal([&](TCustomForm* form) {
            auto* help = dynamic_cast<TUktButton*>(form->FindComponent("Help"));
            ASSERT_NE(help, nullptr);
            help->Click();
            stillOpen = form->GetModalResult() == mrNone;
            // Help does not end the dialog, so the handler must, or the call would not return.
            form->SetModalResult(mrOk);
        });
        EXPECT_EQ(WideMessageDlgPosHelp(u"m", mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 7, -1, -1, c.helpFile),
                  mrOk);
        EXPECT_TRUE(stillOpen);
        // One click must launch exactly one file. The help context 7 passed to the dialog does not
        // appear in the launched path.
        EXPECT_EQ(opened, std::vector<AnsiString>{c.expected});
    }
    // The help file and the launcher belong to the whole process, so both are put back for the
    // tests that follow.
    Application->SetHelpFile(previous);
    SetDocumentLauncher(nullptr);
    std::filesystem::remove_all(folder);
}

TEST(MessageDialog, CtrlCCopiesTheDialogAsTextAndCtrlShiftCDoesNot)
{
    // A known text first, so that a copy that did not happen can be told from one that did.
    UktClipboard()->SetAsWideText(u"before");
    std::unique_ptr<TUktMessageForm> form(
        WideCreateMessageDialog(u"Port COM1 - Ошибка", mtError, TMsgDlgButtons{mbYes, mbNoToAll}));
    Word key = 'C';
    // The handler is called directly on a form that is not shown; the next test sends the key
    // through the running dialog.
    form->OnKeyDown(form.get(), key, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(UktClipboard()->GetAsWideText(), u"before");
    form->OnKeyDown(form.get(), key, TShiftState{ssCtrl});
    const WideString divider = WideString(27, u'-') + u"\r\n";
    // Caption, message and buttons stand between lines of 27 dashes. Button captions lose their
    // ampersand and are followed by three spaces, the last one included.
    EXPECT_EQ(UktClipboard()->GetAsWideText(), divider + u"Error\r\n" + divider + u"Port COM1 - Ошибка\r\n" + divider +
                                                    u"Yes   No to All   \r\n" + divider);
}

TEST(MessageDialog, CtrlCReachesTheHandlerThroughKeyPreview)
{
    TUiScript script;
    script.OnModal([](TCustomForm* form) {
        SendKeyTo(form, 'C', TShiftState{ssCtrl});
        form->SetModalResult(mrOk);
    });
    // Emptied first, so the text found afterwards can come from this dialog alone.
    UktClipboard()->SetAsWideText(u"");
    WideMessageDlg(u"m", mtInformation, TMsgDlgButtons{mbOK}, 0);
    EXPECT_NE(UktClipboard()->GetAsWideText().find(u"Information\r\n"), WideString::npos);
}

TEST(MessageDialog, AWorkerWaitsForItsDialogWhileTheUiTimersRun)
{
    TTestClock clock;
    TUiScript script;
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(250);
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetEnabled(true);

    // Written by the worker and read by the UI thread while both run, hence atomic.
    std::atomic<bool> workerDone{false};
    std::atomic<int> workerResult{-1};
    int ticksWhileShown = 0;
    // Starts true, the failing value, so the test cannot pass if the handler is skipped.
    bool doneWhileShown = true;
    bool shownOnUiThread = false;
    script.OnModal([&](TCustomForm* form) {
        shownOnUiThread = IsUiThread();
        AdvanceClock(1000);   // the UI thread keeps running its timers while the worker waits
        ticksWhileShown = ticks;
        doneWhileShown = workerDone;
        // With neither OK nor Yes among the buttons Retry is the default, so Enter gives mrRetry.
        SendKeyTo(form, VK_RETURN);
    });
    // The result is stored before the done flag, so whoever sees the flag set finds the answer in
    // place. The wake-up makes the waiting UI thread look at the flag again.
    std::thread worker([&] {
        workerResult = WideMessageDlg(u"Link lost", mtError, TMsgDlgButtons{mbRetry, mbCancel}, 0);
        workerDone = true;
        WakeUiWaiters();
    });
    // The UI thread has to serve work while it waits. A bare join here would deadlock: the worker
    // waits for a dialog that this thread must show.
    WaitServingUiThread([&] { return workerDone.load(); });
    worker.join();
    EXPECT_TRUE(shownOnUiThread);
    // 1000 ms at an interval of 250 ms gives 4 ticks, all while the worker was still blocked.
    EXPECT_EQ(ticksWhileShown, 4);
    EXPECT_FALSE(doneWhileShown);
    EXPECT_EQ(workerResult, mrRetry);
}

TEST(MessageDialog, AMessageAboutAFailureClosesByItselfOnceTheFailureEndsEvenUnderAnotherDialog)
{
    TTestClock clock;
    bool failing = true;
    bool shownWhileFailing = false;
    bool stillShownUnderTheOther = true;
    int inner = -1;
    TUiScript script;
    TCustomForm* first = nullptr;
    // Handlers answer dialogs in the order queued: this one runs for the outer dialog, and the
    // message it opens is answered by the second. The calls then unwind from the inside out.
    script.OnModal([&](TCustomForm* form) {
        first = form;
        AdvanceClock(2000);
        // Two seconds with the failure still present must not close the dialog.
        shownWhileFailing = form->GetVisible() && form->GetModalResult() == mrNone;
        // Another message opens on top, and the failure ends while it is up.
        inner = WideMessageDlg(u"Recording stopped", mtError, TMsgDlgButtons{mbOK}, 0);
    });
    script.OnModal([&](TCustomForm* other) {
        failing = false;
        // The condition is looked at again as time passes; 500 ms is enough for the outer dialog
        // to notice that the failure has ended.
        AdvanceClock(500);
        // Read while the inner dialog is still open, to show that the outer one disappears at once
        // and not just when its own loop gets control back.
        stillShownUnderTheOther = first->GetVisible();
        other->SetModalResult(mrOk);
    });
    // Closing by itself counts as mrOk here, although Cancel is offered too.
    EXPECT_EQ(WideMessageDlgWhile(u"Link lost", mtError, TMsgDlgButtons{mbOK, mbCancel}, 0, [&] { return failing; }),
              mrOk);
    EXPECT_TRUE(shownWhileFailing);
    EXPECT_FALSE(stillShownUnderTheOther);
    EXPECT_EQ(inner, mrOk);

    // A dialog closed by the operator gives the button pressed, as any other.
    failing = true;
    script.OnModal([](TCustomForm* form) { SendKeyTo(form, VK_ESCAPE); });
    EXPECT_EQ(WideMessageDlgWhile(u"Link lost", mtError, TMsgDlgButtons{mbOK, mbCancel}, 0, [&] { return failing; }),
              mrCancel);
}

TEST(MessageDialog, AFailureOnTheUiThreadReachesTheWorker)
{
    TUiScript script;   // no answer queued: the modal loop raises instead of waiting
    std::atomic<bool> done{false};
    bool raised = false;
    std::thread worker([&] {
        // The exception is caught inside the thread function, since one that escaped it would end
        // the process. Reading the plain flag after the join is sound because the join orders the
        // two threads.
        try {
            WideMessageDlg(u"x", mtError, TMsgDlgButtons{mbOK}, 0);
        } catch (const EInvalidOperation&) {
            raised = true;
        }
        done = true;
        WakeUiWaiters();
    });
    WaitServingUiThread([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(raised);
}

TEST(MessageDialog, AWorkerWhoseDialogIsNeverShownIsReleasedWithAnError)
{
    // The UI thread never runs the posted dialog: it withdraws it, as the end of the application drops
    // it. The worker must come back with an error instead of waiting for good.
    std::atomic<bool> done{false};
    bool raised = false;
    std::thread worker([&] {
        try {
            WideMessageDlg(u"Веза је прекинута", mtError, TMsgDlgButtons{mbOK}, 0);
        } catch (const EInvalidOperation&) {
            raised = true;
        }
        done = true;
    });
    // Repeated until the worker is done because it may post its dialog at any moment after the
    // thread starts; a single removal could come too early and leave it waiting.
    while (!done)
        RemovePostedWork(UktApplication);
    worker.join();
    EXPECT_TRUE(raised);
}

TEST(InputBox, ConfirmedTextAndCancelledDefault)
{
    TUiScript script;
    script.OnModal([](TCustomForm* form) {
        TUktEdit* edit = nullptr;
        // The edit is found by its type, so the test does not depend on its name.
        for (int i = 0; i < form->GetComponentCount(); ++i)
            if (auto* e = dynamic_cast<TUktEdit*>(form->GetComponent(i)))
                edit = e;
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetMaxLength(), 255);
        // The whole of "old12" is selected, which is 5 characters.
        EXPECT_EQ(edit->GetSelLength(), 5);   // the value is selected, so typing replaces it
        TypeText(WideString(u"Ђурђ"), edit);
        SendKeyTo(form, VK_RETURN);
    });
    WideString value = u"old12";
    // The variable supplies the initial text and receives the confirmed one.
    EXPECT_TRUE(WideInputQuery(u"Name", u"Operator:", value));
    EXPECT_EQ(value, u"Ђурђ");

    // Escape discards the edit, and the box hands back the default it was given.
    script.OnModal([](TCustomForm* form) { SendKeyTo(form, VK_ESCAPE); });
    EXPECT_EQ(WideInputBox(u"Name", u"Operator:", u"default"), u"default");
}
