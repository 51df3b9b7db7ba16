// Masked edits: formatting values, typing into the mask, and the check on leaving.
#include "framework/controls/Mask.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

// Checks how an edit mask shapes text, first through the plain formatting function, then in a
// control that is typed into, and last with a value that carries its literals. A mask string has
// three parts split by semicolons: the mask, whether literals belong to the value (1) or not (0),
// and the blank character.
TEST(FormatMaskText, SpreadsTheValueOverTheMask)
{
    // With 0 the value comes without literals, so "123199" gains its slashes. A short value is
    // padded with spaces, not with the blank character.
    struct Case {
        const char* mask;
        const char* value;
        const char* shown;
    } cases[] = {
        {"!99/99/00;1;_", "12/31/99", "12/31/99"},
        {"!99/99/00;0;_", "123199", "12/31/99"},
        {"000-000;0;_", "12", "12 -   "},
        {">LL<ll;1;*", "abCD", "ABcd"},
        {"\\(000\\) 000;0;_", "123456", "(123) 456"},
        {"", "anything", "anything"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(FormatMaskText(c.mask, c.value), c.shown);
    }
}

TEST(MaskEdit, TypingFillsEditablePositionsAndSkipsLiterals)
{
    TForm form(nullptr);
    auto* edit = new TMaskEdit(&form);
    edit->SetParent(&form);
    edit->SetEditMask("00:00;0;_");
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(edit->GetEditText(), "__:__");
    form.Show();
    form.SetActiveControl(edit);
    edit->SetSelStart(0);
    TypeText("1x23");   // x is refused
    EXPECT_EQ(edit->GetEditText(), "12:3_");
    EXPECT_EQ(edit->GetText(), "123 ");
    // One change for each accepted key; the refused x raises none.
    EXPECT_EQ(changes, 3);
    SendKey(VK_BACK);
    EXPECT_EQ(edit->GetEditText(), "12:__");

    // Leaving with a required position empty is refused.
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    // Typing goes on after the colon, where Backspace left the caret.
    TypeText("45");
    EXPECT_NO_THROW(edit->ValidateEdit());
    EXPECT_EQ(edit->GetText(), "1245");

    // A value set from outside goes through the mask.
    edit->SetText("0930");
    EXPECT_EQ(edit->GetEditText(), "09:30");
    // Text set by code does not count as an edit by the user.
    EXPECT_FALSE(edit->GetModified());
}

TEST(MaskEdit, SavedLiteralsStayInText)
{
    TMaskEdit edit(nullptr);
    edit.SetEditMask("!99/99/0000;1;_");
    edit.SetText("01/02/2026");
    EXPECT_EQ(edit.GetEditText(), "01/02/2026");
    EXPECT_EQ(edit.GetText(), "01/02/2026");
    edit.SetEditMask("");
    EXPECT_EQ(edit.GetText(), "01/02/2026");
}
