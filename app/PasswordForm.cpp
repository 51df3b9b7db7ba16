// The login dialog.

#include "app/PasswordForm.h"

#include "language/Ulanguage.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/TextCodec.h"

// Builds the login window in code and wraps it in the prompt object through which the login loop
// uses it. The prompt creates one dialog and keeps it for its whole life, so typed text survives
// from one ShowModal to the next until a Clear method empties it. The buttons only set the modal
// result; whoever called ShowModal reads the two texts afterwards and judges them.
TPasswordDlg* PasswordDlg = nullptr;

TPasswordDlg::TPasswordDlg(TComponent* owner) : TForm(owner)
{
    SetName("PasswordDlg");
    SetCaption("Login");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(233);
    SetClientHeight(124);

    Label2 = new TUktLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(8, 8, 120, 13);
    UserNameEdit = new TUktEdit(this);
    UserNameEdit->SetName("UserNameEdit");
    UserNameEdit->SetParent(this);
    UserNameEdit->SetBounds(8, 24, 217, 21);
    UserNameEdit->SetText(u"");

    Label1 = new TUktLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(8, 50, 120, 13);
    PasswordEdit = new TUktEdit(this);
    PasswordEdit->SetName("PasswordEdit");
    PasswordEdit->SetParent(this);
    PasswordEdit->SetBounds(8, 66, 217, 21);
    PasswordEdit->SetPasswordChar(u'*');
    PasswordEdit->SetText(u"");

    OKBtn = new TUktButton(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetBounds(70, 94, 75, 25);
    OKBtn->SetDefault(true);
    OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };

    CancelBtn = new TUktButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(150, 94, 75, 25);
    CancelBtn->SetCancel(true);
    CancelBtn->OnClick = [this](TObject* sender) { CancelBtnClick(sender); };

    // Covers the first showing only; for later ones OKBtnClick puts the focus back here.
    SetActiveControl(UserNameEdit);
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

TPasswordDlg::~TPasswordDlg() = default;

// Runs at each showing, so the design caption "Login" gives way to the active language's text.
void TPasswordDlg::FormShow(TObject*)
{
    SetCaption(WideToAnsi(StrPCaption));
    Label2->SetCaption(StrPIme);
    Label1->SetCaption(StrPLozinka);
    OKBtn->SetCaption(StrPBOK);
    CancelBtn->SetCaption(StrPBOtkazi);
}

void TPasswordDlg::OKBtnClick(TObject*)
{
    SetActiveControl(UserNameEdit);
    SetModalResult(mrOk);
}

void TPasswordDlg::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}

TPasswordPrompt::TPasswordPrompt(TComponent* owner) : FDialog(new TPasswordDlg(owner))
{
    // One prompt at a time: a second would overwrite this pointer, and whichever is destroyed
    // first sets it to null.
    PasswordDlg = FDialog;
}

TPasswordPrompt::~TPasswordPrompt()
{
    // Cleared before the delete, so the global never points at a dialog being destroyed.
    PasswordDlg = nullptr;
    delete FDialog;
}

int TPasswordPrompt::ShowModal()
{
    return FDialog->ShowModal();
}

WideString TPasswordPrompt::GetUserName() const
{
    return FDialog->UserNameEdit->GetText();
}

WideString TPasswordPrompt::GetPassword() const
{
    return FDialog->PasswordEdit->GetText();
}

void TPasswordPrompt::ClearUserName()
{
    FDialog->UserNameEdit->SetText(u"");
}

void TPasswordPrompt::ClearPassword()
{
    FDialog->PasswordEdit->SetText(u"");
}
