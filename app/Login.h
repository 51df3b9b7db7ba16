// The operator login the start-up runs: at most three attempts at the login dialog against the user
// table; an empty user table logs in user 1 with every right.
#pragma once

#include "framework/core/Types.h"

#include <functional>
#include <memory>

class TDataSet;

// The login dialog as the loop uses it (TPasswordDlg on screen; a script in tests).
class TLoginPrompt {
public:
    virtual ~TLoginPrompt() = default;
    // Shows the dialog modally; mrOk when the user confirmed.
    virtual int ShowModal() = 0;
    virtual WideString GetUserName() const = 0;
    virtual WideString GetPassword() const = 0;
    virtual void ClearUserName() = 0;
    virtual void ClearPassword() = 0;
};

using TLoginPromptFactory = std::function<std::unique_ptr<TLoginPrompt>()>;

inline constexpr int MaxLoginAttempts = 3;

// The login loop over the opened-here operatorTable. operatorId ends as the row's OperatorID (> 0),
// 0 (the last confirmed name is in no row) or -1 (a known name with a wrong password); Cancel keeps
// the previous attempt's outcome. priority is set with a successful login. The dialog is made only
// when the table has rows; the table is closed in every case; a database failure passes on.
// Names and passwords compare exactly (case and blanks count) as the stored text.
void RunLoginLoop(TDataSet* operatorTable, const TLoginPromptFactory& makePrompt, int& operatorId, int& priority);

// The start-up's login step: the loop with its messages. False when the program must end: a
// database failure (StrNoPristupBazi + " - " + message) or no successful login in three attempts
// (StrNoPristupBazi, then StrAppPrekid).
bool LogOperatorIn(TDataSet* operatorTable, const TLoginPromptFactory& makePrompt, int& operatorId, int& priority);

// Priority 1 or more unlocks the Setup commands and the deleting of charges.
inline bool HasSetupRights(int priority)
{
    return priority >= 1;
}
