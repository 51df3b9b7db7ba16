// The login loop.

#include "app/Login.h"

#include "app/AppMessages.h"
#include "language/Ulanguage.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DB.h"

namespace {

// One confirmed attempt: walks every row, so a later row with the same name and the right password
// still logs in.
void CheckCredentials(TDataSet* operatorTable, const AnsiString& name, const AnsiString& password, int& operatorId,
                      int& priority)
{
    // Result codes: 0 means no row has this name, -1 the name exists but no password matched, and
    // otherwise it is the operator's ID. Resetting here keeps an earlier attempt's -1 from
    // sticking to an unknown name.
    operatorId = 0;
    operatorTable->First();
    while (!operatorTable->Eof()) {
        if (operatorTable->FieldByName("Name")->GetAsString() == name) {
            operatorId = -1;
            if (operatorTable->FieldByName("Password")->GetAsString() == password) {
                operatorId = operatorTable->FieldByName("OperatorID")->GetAsInteger();
                // Written only on a match; after a failed attempt the caller's priority is
                // unchanged.
                priority = operatorTable->FieldByName("Priority")->GetAsInteger();
                return;
            }
        }
        operatorTable->Next();
    }
}

// Expects operatorId to be zero or negative on entry, because a positive value ends the loop
// before the first prompt.
void RunAttempts(TDataSet* operatorTable, const TLoginPromptFactory& makePrompt, int& operatorId, int& priority)
{
    operatorTable->Open();
    // With no operators there is nothing to check against, so ID 1 with priority 2 is given
    // without a prompt.
    if (operatorTable->IsEmpty()) {
        operatorId = 1;
        priority = 2;
        return;
    }
    std::unique_ptr<TLoginPrompt> prompt = makePrompt();
    for (int attempt = 0; attempt < MaxLoginAttempts && operatorId <= 0; ++attempt) {
        // A dismissed prompt also uses up an attempt, as continue still increments the counter.
        if (prompt->ShowModal() != mrOk)
            continue;
        const WideString name = prompt->GetUserName();
        CheckCredentials(operatorTable, WideToAnsi(name), WideToAnsi(prompt->GetPassword()), operatorId, priority);
        if (operatorId == 0) {
            ShowAppMessage(StrKorisniksaimenom + u" " + name + u" " + StrNePostoji);
            prompt->ClearUserName();
            prompt->ClearPassword();
        } else if (operatorId == -1) {
            ShowAppMessage(StrLosaLozinka);
            // The same prompt object serves every attempt, so the name stays and only the password
            // is retyped.
            prompt->ClearPassword();
        }
    }
}

} // namespace

void RunLoginLoop(TDataSet* operatorTable, const TLoginPromptFactory& makePrompt, int& operatorId, int& priority)
{
    try {
        RunAttempts(operatorTable, makePrompt, operatorId, priority);
    } catch (...) {
        // A second failure while closing is swallowed so that the original error is the one
        // rethrown.
        try {
            operatorTable->Close();
        } catch (...) {
        }
        throw;
    }
    operatorTable->Close();
}

// Callers should go by the return value: if closing the table fails after a match, operatorId is
// already positive but the result is false.
bool LogOperatorIn(TDataSet* operatorTable, const TLoginPromptFactory& makePrompt, int& operatorId, int& priority)
{
    try {
        RunLoginLoop(operatorTable, makePrompt, operatorId, priority);
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrNoPristupBazi, error));
        return false;
    }
    // Reached without an exception but with no match: the last attempt left 0 or -1, or every
    // prompt was dismissed.
    if (operatorId <= 0) {
        ShowAppMessage(StrNoPristupBazi);
        ShowAppMessage(StrAppPrekid);
        return false;
    }
    return true;
}
