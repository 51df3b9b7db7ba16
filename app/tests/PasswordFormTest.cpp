// The login dialog on screen: its texts, the typed name and password reaching the login loop, and
// the edits emptied after a failed attempt.

#include "app/PasswordForm.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/testing/TestKit.h"

#include "AppTestSupport.h"

namespace {

// Drives the login dialog through Type, which each scripted modal step calls. Type first records
// what the edits hold, then fills them in and clicks OK, so every entry in Seen shows what the
// attempt before it left behind.
class PasswordFormTest : public TAppDatabaseTest {
protected:
    void Type(TCustomForm* form, const WideString& name, const WideString& password)
    {
        auto* dialog = dynamic_cast<TPasswordDlg*>(form);
        // A failed ASSERT leaves only Type, before the click on OK.
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog, PasswordDlg);
        Seen.push_back({dialog->UserNameEdit->GetText(), dialog->PasswordEdit->GetText()});
        Captions.push_back(dialog->Label2->GetCaption());
        dialog->UserNameEdit->SetText(name);
        dialog->PasswordEdit->SetText(password);
        dialog->OKBtn->Click();
    }

    std::vector<std::pair<WideString, WideString>> Seen;
    std::vector<WideString> Captions;
    TMessageRecorder Messages;
};

TEST_F(PasswordFormTest, TypedCredentialsLogInAndAFailedAttemptEmptiesTheEdits)
{
    TParameters parameters;
    Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES ('Марко', 'тајна', 1)", parameters);

    TUiScript script;
    // The steps are used up in order, one per dialog shown: a wrong password, an unknown name,
    // then the right pair.
    script.OnModal([this](TCustomForm* form) { Type(form, u"Марко", u"погрешна"); });
    script.OnModal([this](TCustomForm* form) { Type(form, u"Петар", u"x"); });
    script.OnModal([this](TCustomForm* form) { Type(form, u"Марко", u"тајна"); });

    int operatorId = 0;
    int priority = 0;
    // The login loop gets a function that makes the prompt, not a finished dialog, and keeps
    // asking until a name and password match. The id and priority come from the operator row
    // inserted above.
    EXPECT_TRUE(LogOperatorIn(
        DataModule1->ADOOperatorTable, [] { return std::make_unique<TPasswordPrompt>(nullptr); }, operatorId,
        priority));
    EXPECT_EQ(operatorId, 1);
    EXPECT_EQ(priority, 1);
    EXPECT_EQ(PasswordDlg, nullptr);

    // Wrong password: the name stays; unknown name: both are emptied.
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0], (std::pair<WideString, WideString>{u"", u""}));
    // The second dialog opens after the wrong password, so it still holds the name; the third
    // follows the unknown name and is blank.
    EXPECT_EQ(Seen[1], (std::pair<WideString, WideString>{u"Марко", u""}));
    EXPECT_EQ(Seen[2], (std::pair<WideString, WideString>{u"", u""}));
    EXPECT_EQ(Captions[0], StrPIme);
    EXPECT_EQ(Messages.Texts(),
              (std::vector<WideString>{StrLosaLozinka, StrKorisniksaimenom + u" Петар " + StrNePostoji}));
}

TEST_F(PasswordFormTest, ThePasswordShowsStarsAndCancelClosesWithCancel)
{
    TPasswordDlg dialog(nullptr);
    EXPECT_EQ(dialog.PasswordEdit->GetPasswordChar(), u'*');
    // A password character of 0 means that the edit shows its text as typed.
    EXPECT_EQ(dialog.UserNameEdit->GetPasswordChar(), 0);
    TUiScript script;
    script.OnModal([&dialog](TCustomForm*) { dialog.CancelBtn->Click(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.OKBtn->GetCaption(), StrPBOK);
}

} // namespace
