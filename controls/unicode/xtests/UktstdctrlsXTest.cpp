// Accelerators of wide captions pressed on the real keyboard under an 8-bit code page that has no
// Cyrillic: Alt with the marked letter clicks a button, toggles a check box and enters a group box, also
// while an edit, which takes every plain character, holds the focus.
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

TEST(UktAcceleratorsOnScreen, AltWithTheMarkedLetterWorksTheControlFromAnEdit)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    SetAnsiCodePage(1252);
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 260);
        auto* edit = new TUktEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 24);
        auto* button = new TUktButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 44, 140, 28);
        button->SetCaption(u"&Pokreni пећ");
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        auto* check = new TUktCheckBox(form.get());
        check->SetParent(form.get());
        check->SetBounds(10, 80, 200, 24);
        check->SetCaption(u"&Aktivna пећ");
        auto* group = new TUktGroupBox(form.get());
        group->SetParent(form.get());
        group->SetBounds(10, 110, 220, 80);
        group->SetCaption(u"&Režim рада");
        auto* inGroup = new TUktEdit(group);
        inGroup->SetParent(group);
        inGroup->SetBounds(10, 30, 100, 24);
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const auto focusEdit = [&] {
            input.Click(ScreenPointOf(edit, {50, 12}));
            ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
        };

        focusEdit();
        input.Key('P', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }, 3000)) << "the button is not clicked";
        focusEdit();
        input.Key('A', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return check->GetChecked(); }, 3000)) << "the check box is not toggled";
        focusEdit();
        input.Key('R', TShiftState{ssAlt});
        EXPECT_TRUE(WaitUntil([&] { return inGroup->Focused(); }, 3000)) << "the group box is not entered";
        EXPECT_EQ(edit->GetText(), u"") << "an accelerator's character is no text for the edit";
        EXPECT_EQ(clicks, 1);
    }
    SetAnsiCodePage(previousCodePage);
}

// The pointer resting on a kit scroll box and on a kit frame shows each one's wide short hint, not what
// the 8-bit page leaves of it.
TEST(UktHintsOnScreen, ThePointerOnAScrollBoxOrAFrameShowsItsWideShortHint)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    const int previousCodePage = GetACP();
    SetAnsiCodePage(1252);
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 200);
        auto* box = new TUktScrollBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 150, 120);
        box->SetShowHint(true);
        box->SetHint(u"Комора 1|Температура и влага коморе");
        auto* frame = new TUktFrame(form.get());
        frame->SetParent(form.get());
        frame->SetBounds(190, 10, 150, 120);
        frame->SetShowHint(true);
        frame->SetHint(u"Сушара|Стање сушаре");
        form->Show();
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        const auto shownHint = [] {
            auto* window = dynamic_cast<TUktCustomHintWindow*>(Application->GetHintWindow());
            return window && Application->IsHintActive() ? window->GetCaption() : WideString();
        };
        input.MoveTo(ScreenPointOf(box, {60, 60}));
        EXPECT_TRUE(WaitUntil([&] { return shownHint() == u"Комора 1"; }, 20000)) << WideToUtf8(shownHint());
        input.MoveTo(ScreenPointOf(frame, {60, 60}));
        EXPECT_TRUE(WaitUntil([&] { return shownHint() == u"Сушара"; }, 20000)) << WideToUtf8(shownHint());
        input.MoveTo(ScreenPointOf(form.get(), {170, 180}));
        Application->CancelHint();
    }
    SetAnsiCodePage(previousCodePage);
}
