// Controls inside a modal dialog worked with the real pointer and keyboard, with no window manager on
// the screen: the windows a control drops down take their clicks, and a click gives a drawn control the
// keyboard even when a native edit had it before.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Timers.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog with an edit (clicked first, so it has the keyboard), a list-only combo box, a date picker
// and a time picker, run modally; the test's steps run inside the modal loop and close it.
struct TModalFixture {
    std::unique_ptr<TForm> Owner = std::make_unique<TForm>(nullptr);
    TForm* Dialog = nullptr;
    TEdit* Edit = nullptr;
    TComboBox* Combo = nullptr;
    TDateTimePicker* Date = nullptr;
    TDateTimePicker* Time = nullptr;

    TModalFixture()
    {
        Owner->SetBounds(10, 10, 500, 400);
        Owner->Show();
        Dialog = new TForm(Owner.get());
        Dialog->SetBorderStyle(bsDialog);
        Dialog->SetBounds(60, 60, 360, 260);
        Edit = new TEdit(Dialog);
        Edit->SetParent(Dialog);
        Edit->SetBounds(20, 20, 120, 21);
        Combo = new TComboBox(Dialog);
        Combo->SetParent(Dialog);
        Combo->SetBounds(20, 50, 160, 21);
        Combo->SetStyle(csDropDownList);
        for (const char* each : {"KV14", "KV12", "KV11"})
            Combo->Items()->Add(each);
        Combo->SetItemIndex(0);
        Date = new TDateTimePicker(Dialog);
        Date->SetParent(Dialog);
        Date->SetBounds(20, 80, 130, 21);
        Date->SetFormat("dd.MM.yyyy");
        Date->SetDateTime(EncodeDate(2026, 12, 1) + EncodeTime(8, 30, 0, 0));
        Time = new TDateTimePicker(Dialog);
        Time->SetParent(Dialog);
        Time->SetBounds(160, 80, 100, 21);
        Time->SetKind(dtkTime);
        Time->SetFormat("HH:mm:ss");
        Time->SetDateTime(EncodeDate(2026, 12, 1) + EncodeTime(8, 30, 0, 0));
    }

    void RunModal(const std::function<void(TRealInput&)>& steps)
    {
        TUiScript script;
        bool ran = false;
        script.OnModal([&](TCustomForm* form) {
            ran = true;
            TRealInput input;
            // The edit takes the keyboard first, as after typing into it.
            if (WaitUntilExposed(form)) {
                input.Click(ScreenPointOf(Edit, {10, Edit->GetHeight() / 2}));
                if (WaitUntil([&] { return Edit->Focused(); }))
                    steps(input);
                else
                    ADD_FAILURE() << "a click on the edit did not focus it";
            } else {
                ADD_FAILURE() << "the dialog never showed";
            }
            form->SetModalResult(mrOk);
        });
        Dialog->ShowModal();
        EXPECT_TRUE(ran);
    }
};

// A control that counts the presses it gets and, on the first, asks a question in a message box while
// the button is still down (a held in-cell button whose click handler asks, a spin button whose click
// fails and is reported).
class TAskingControl : public TCustomControl {
public:
    explicit TAskingControl(TComponent* owner) : TCustomControl(owner) {}
    int Presses = 0;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseDown(button, shift, x, y);
        if (++Presses == 1)
            Application->MessageBox("Open the chamber door?", "Question", MB_OK);
    }
};

}  // namespace

TEST(ModalDialogOnScreen, AMessageBoxEndsTheMouseCaptureOfTheControlThatAsked)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(10, 10, 400, 200);
    auto* asking = new TAskingControl(form.get());
    asking->SetParent(form.get());
    asking->SetBounds(20, 20, 80, 60);
    auto* other = new TButton(form.get());
    other->SetParent(form.get());
    other->SetBounds(200, 20, 100, 30);
    int otherClicks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    form->Show();
    ASSERT_TRUE(WaitUntilExposed(form.get()));

    TRealInput input;
    // Once the box has painted: the button comes up over the box, a click on the box's text gives it the
    // keyboard (there is no window manager to do it), and Enter answers it.
    bool answered = false;
    int ticks = 0;
    int seen = 0;
    TTimer answer(nullptr);
    answer.SetInterval(100);
    answer.SetOnTimer([&](TObject*) {
        ++ticks;
        for (const TScreenWindow& window : input.Windows()) {
            if (window.Title != "Question")
                continue;
            if (ticks > 50) {
                // Never left hanging: a box that Enter did not answer is closed.
                input.RequestClose(window.Id);
                return;
            }
            if (answered || ++seen < 5)
                return;
            input.MoveTo({(window.Bounds.Left + window.Bounds.Right) / 2, (window.Bounds.Top + window.Bounds.Bottom) / 2});
            input.Release();
            input.Click({window.Bounds.Left + 20, window.Bounds.Top + 20});
            input.Key(VK_RETURN);
            answered = true;
            return;
        }
        if (answered || ticks > 50)
            answer.SetEnabled(false);
    });
    answer.SetEnabled(true);
    input.MoveTo(ScreenPointOf(asking, {40, 30}));
    input.Press();
    ASSERT_TRUE(WaitUntil([&] { return !answer.GetEnabled(); }, 10000));
    ASSERT_LE(ticks, 50) << "Enter did not answer the message box";
    // The next click goes where the pointer is, not to the control that asked.
    input.Click(ScreenPointOf(other, {50, 15}));
    EXPECT_TRUE(WaitUntil([&] { return otherClicks == 1; })) << "the click after the box was lost";
    EXPECT_EQ(asking->Presses, 1);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(ModalDialogOnScreen, ADropDownListTakesTheClickOnAnItem)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TModalFixture fixture;
    TComboBox* combo = fixture.Combo;
    fixture.RunModal([&](TRealInput& input) {
        input.Click(ScreenPointOf(combo, {combo->GetWidth() - 8, combo->GetHeight() / 2}));
        ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); })) << "the click did not open the list";
        ASSERT_TRUE(WaitUntilExposed(combo->GetDropDownList()));
        const int h = combo->GetItemHeight();
        input.Click(ScreenPointOf(combo, {combo->GetWidth() / 3, combo->GetHeight() + 1 + 2 * h + h / 2}));
        EXPECT_TRUE(WaitUntil([&] { return combo->GetItemIndex() == 2 && !combo->GetDroppedDown(); }))
            << "the click on an item was lost: index " << combo->GetItemIndex();
        EXPECT_EQ(combo->GetText(), "KV11");
    });
}

TEST(ModalDialogOnScreen, ADroppedDownCalendarTakesTheClickOnADay)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TModalFixture fixture;
    TDateTimePicker* date = fixture.Date;
    fixture.RunModal([&](TRealInput& input) {
        const TRect button = date->DropDownButtonRect();
        input.Click(ScreenPointOf(date, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2}));
        ASSERT_TRUE(WaitUntil([&] { return date->DropDownCalendar() != nullptr; })) << "the calendar did not drop down";
        TMonthCalendar* calendar = date->DropDownCalendar();
        ASSERT_TRUE(WaitUntilExposed(calendar));
        // The day of the 17th, wherever the month puts it.
        TPoint day{-1, -1};
        for (int y = 0; y < calendar->GetHeight() && day.X < 0; y += 2)
            for (int x = 0; x < calendar->GetWidth() && day.X < 0; x += 2)
                if (calendar->DayAt(x, y) == EncodeDate(2026, 12, 17))
                    day = {x + 4, y + 4};
        ASSERT_GE(day.X, 0);
        input.Click(ScreenPointOf(calendar, day));
        EXPECT_TRUE(WaitUntil([&] { return !date->GetDroppedDown(); })) << "the click on a day left the calendar open";
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", date->GetDateTime()), "17.12.2026 08:30");
    });
}

TEST(ModalDialogOnScreen, AClickedPickerTakesTheTypedDigits)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    TModalFixture fixture;
    TDateTimePicker* date = fixture.Date;
    TDateTimePicker* time = fixture.Time;
    fixture.RunModal([&](TRealInput& input) {
        // The hours of the time picker, then "17"; the edit that had the keyboard stays empty.
        input.Click(ScreenPointOf(time, {8, time->GetHeight() / 2}));
        ASSERT_TRUE(WaitUntil([&] { return time->Focused(); }));
        input.Key('1');
        input.Key('7');
        EXPECT_TRUE(WaitUntil([&] { return FormatDateTime("hh:nn", time->GetDateTime()) == "17:30"; }))
            << "the time picker shows " << time->DisplayText();
        // The day of the date picker, then "09".
        input.Click(ScreenPointOf(date, {8, date->GetHeight() / 2}));
        ASSERT_TRUE(WaitUntil([&] { return date->Focused(); }));
        input.Key('0');
        input.Key('9');
        EXPECT_TRUE(WaitUntil([&] { return FormatDateTime("dd.mm.yyyy", date->GetDateTime()) == "09.12.2026"; }))
            << "the date picker shows " << date->DisplayText();
        EXPECT_TRUE(input.WaitUntilHandled());
        EXPECT_EQ(fixture.Edit->GetText(), "") << "the digits went to the edit";
    });
}
