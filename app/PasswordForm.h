// The login dialog: user name and password (shown as stars), OK and Cancel.
#pragma once

#include "app/Login.h"
#include "framework/controls/Forms.h"

class TUktLabel;
class TUktEdit;
class TUktButton;

class TPasswordDlg : public TForm {
public:
    explicit TPasswordDlg(TComponent* owner);
    ~TPasswordDlg() override;

    // The texts of the active language.
    void FormShow(TObject* sender);
    // The next attempt starts at the user name.
    void OKBtnClick(TObject* sender);
    void CancelBtnClick(TObject* sender);

    TUktLabel* Label2 = nullptr;
    TUktEdit* UserNameEdit = nullptr;
    TUktLabel* Label1 = nullptr;
    TUktEdit* PasswordEdit = nullptr;
    TUktButton* OKBtn = nullptr;
    TUktButton* CancelBtn = nullptr;
};

// The dialog while the login loop shows it.
extern TPasswordDlg* PasswordDlg;

// The login loop's prompt on a TPasswordDlg owned by owner, kept in PasswordDlg while it lives.
class TPasswordPrompt : public TLoginPrompt {
public:
    explicit TPasswordPrompt(TComponent* owner);
    ~TPasswordPrompt() override;
    TPasswordPrompt(const TPasswordPrompt&) = delete;
    TPasswordPrompt& operator=(const TPasswordPrompt&) = delete;

    int ShowModal() override;
    WideString GetUserName() const override;
    WideString GetPassword() const override;
    void ClearUserName() override;
    void ClearPassword() override;

private:
    TPasswordDlg* FDialog;
};
