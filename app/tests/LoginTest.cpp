// The operator login: three attempts at most, an empty user table, the messages of each failure,
// and the rights a Priority gives.

#include "app/Login.h"
#include "language/Ulanguage.h"
#include "framework/controls/Forms.h"

#include "AppTestSupport.h"

namespace {

// The dialog, scripted: each attempt confirms (or cancels) with a name and a password.
struct TAttempt {
    int Result;
    WideString Name;
    WideString Password;
};

// The prompt holds references to the fixture's queue and log, so both must outlive it. What one
// showing consumes or records stays visible to the test and to a prompt made later.
class TScriptedPrompt : public TLoginPrompt {
public:
    explicit TScriptedPrompt(std::deque<TAttempt>& attempts, std::vector<AnsiString>& log)
        : FAttempts(attempts), FLog(log)
    {
    }
    int ShowModal() override
    {
        FLog.push_back("show");
        // A script that runs out answers Cancel, since front() on an empty deque is undefined. The
        // "show" is logged before this check, so Shows() also counts a showing beyond the script.
        if (FAttempts.empty())
            return mrCancel;
        const TAttempt attempt = FAttempts.front();
        FAttempts.pop_front();
        // A confirmed attempt replaces the name even with an empty one, which the login with a
        // blank name relies on. A cancel with an empty name leaves the earlier name in place,
        // while the password is replaced either way.
        if (!attempt.Name.empty() || attempt.Result == mrOk)
            FName = attempt.Name;
        FPassword = attempt.Password;
        return attempt.Result;
    }
    WideString GetUserName() const override { return FName; }
    WideString GetPassword() const override { return FPassword; }
    void ClearUserName() override
    {
        FName.clear();
        FLog.push_back("clear name");
    }
    void ClearPassword() override
    {
        FPassword.clear();
        FLog.push_back("clear password");
    }

private:
    std::deque<TAttempt>& FAttempts;
    std::vector<AnsiString>& FLog;
    WideString FName;
    WideString FPassword;
};

class LoginTest : public TAppDatabaseTest {
protected:
    void AddUser(const AnsiString& name, const AnsiString& password, int priority)
    {
        TParameters parameters;
        parameters.CreateParameter("name", ftString, pdInput, 0, TDbValue(name));
        parameters.CreateParameter("password", ftString, pdInput, 0, TDbValue(password));
        parameters.CreateParameter("priority", ftInteger, pdInput, 0, TDbValue(priority));
        Execute("INSERT INTO OperatorTable (Name, Password, Priority) VALUES (:name, :password, :priority)", parameters);
    }

    bool LogIn(std::deque<TAttempt> attempts)
    {
        // The script moves into the fixture because the prompts refer to it there. Only Made is
        // reset here: Log, Messages, OperatorId and Priority carry over, so a test that logs in
        // repeatedly must reset them itself.
        Attempts = std::move(attempts);
        Made = 0;
        const bool goOn = LogOperatorIn(
            DataModule1->ADOOperatorTable,
            [this] {
                ++Made;
                return std::make_unique<TScriptedPrompt>(Attempts, Log);
            },
            OperatorId, Priority);
        // Checked for every login, whatever its outcome: the operator table must not be left open.
        EXPECT_FALSE(DataModule1->ADOOperatorTable->GetActive());
        return goOn;
    }

    int Shows() const { return static_cast<int>(std::count(Log.begin(), Log.end(), "show")); }

    std::deque<TAttempt> Attempts;
    std::vector<AnsiString> Log;
    int Made = 0;
    int OperatorId = 0;
    int Priority = 0;
    TMessageRecorder Messages;
};

TEST_F(LoginTest, AnEmptyUserTableLogsInUserOneWithFullRightsWithoutTheDialog)
{
    EXPECT_TRUE(LogIn({}));
    EXPECT_EQ(OperatorId, 1);
    EXPECT_EQ(Priority, 2);
    EXPECT_EQ(Made, 0);
    EXPECT_TRUE(HasSetupRights(Priority));
    EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(LoginTest, ThreeFailedAttemptsEndTheProgram)
{
    AddUser("Marko", "tajna", 1);

    // An unknown name clears both fields, while a wrong password for a known name clears only the
    // password. The third attempt has the right password but "marko" does not match "Marko", so it
    // counts as an unknown name.
    EXPECT_FALSE(LogIn({{mrOk, u"Petar", u"x"}, {mrOk, u"Marko", u"pogresna"}, {mrOk, u"marko", u"tajna"}}));

    EXPECT_EQ(Shows(), 3);
    EXPECT_EQ(OperatorId, 0);  // the last attempt's name is in no row (names differ in case)
    EXPECT_EQ(Messages.Texts(),
              (std::vector<WideString>{StrKorisniksaimenom + u" Petar " + StrNePostoji, StrLosaLozinka,
                                       StrKorisniksaimenom + u" marko " + StrNePostoji, StrNoPristupBazi, StrAppPrekid}));
    EXPECT_EQ(Log, (std::vector<AnsiString>{"show", "clear name", "clear password", "show", "clear password", "show",
                                            "clear name", "clear password"}));
}

TEST_F(LoginTest, CancelKeepsThePreviousOutcome)
{
    AddUser("Marko", "tajna", 1);

    EXPECT_FALSE(LogIn({{mrOk, u"Marko", u"pogresna"}, {mrCancel, u"", u""}, {mrCancel, u"", u""}}));
    // The wrong password set -1, and the two cancels neither change it nor add a message of their
    // own.
    EXPECT_EQ(OperatorId, -1);
    EXPECT_EQ(Messages.Texts(), (std::vector<WideString>{StrLosaLozinka, StrNoPristupBazi, StrAppPrekid}));
}

TEST_F(LoginTest, ASuccessfulAttemptEndsTheLoopWithThatRowsRights)
{
    struct Case {
        const char* what;
        std::deque<TAttempt> attempts;
        int operatorRow;  // 1-based row of the expected user
        int priority;
        int shows;
    } cases[] = {
        {"second attempt", {{mrOk, u"Ana", u"x"}, {mrOk, u"Ana", u"ana1"}, {mrOk, u"Ana", u"ana1"}}, 1, 0, 2},
        {"second row with the same name", {{mrOk, u"Ana", u"druga"}}, 2, 1, 1},
        {"empty name and password", {{mrOk, u"", u""}}, 3, 0, 1},
        {"other script", {{mrOk, u"Јован", u"лозинка"}}, 4, 1, 1},
    };
    // The order of these inserts gives the rows the numbers 1 to 4 that operatorRow expects.
    AddUser("Ana", "ana1", 0);
    AddUser("Ana", "druga", 1);
    AddUser("", "", 0);
    AddUser("Јован", "лозинка", 1);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages.Shown.clear();
        Log.clear();
        OperatorId = 0;
        // No case expects -1, so a login that leaves Priority unwritten fails the comparison
        // below.
        Priority = -1;
        EXPECT_TRUE(LogIn(std::move(c.attempts)));
        EXPECT_EQ(OperatorId, c.operatorRow);
        EXPECT_EQ(Priority, c.priority);
        EXPECT_EQ(Shows(), c.shows);
        EXPECT_EQ(HasSetupRights(Priority), c.priority >= 1);
    }
}

TEST_F(LoginTest, PasswordsInAnotherScriptAreNotConfused)
{
    AddUser("Јован", "лозинка", 1);
    // The first password ends in a Latin "a" instead of the Cyrillic letter. The second is seven
    // question marks, what a lossy conversion would make of the seven letters stored.
    EXPECT_FALSE(LogIn({{mrOk, u"Јован", u"лозинкa"}, {mrOk, u"Јован", u"???????"}, {mrCancel, u"", u""}}));
    EXPECT_EQ(OperatorId, -1);
}

TEST_F(LoginTest, AnUnreadableUserTableEndsTheProgramWithTheReason)
{
    Execute("DROP TABLE OperatorTable");
    EXPECT_FALSE(LogIn({{mrOk, u"Marko", u"tajna"}}));
    ASSERT_EQ(Messages.Shown.size(), 1u);
    // rfind with position 0 tests only the start of the text, so the reason after the dash may be
    // anything.
    EXPECT_EQ(Messages.Shown[0].Text.rfind(StrNoPristupBazi + u" - ", 0), 0u);
    EXPECT_EQ(Made, 0);
}

} // namespace
