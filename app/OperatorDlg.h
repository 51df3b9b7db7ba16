// The users dialog: the operator table (name, password typed twice, operator or administrator).
// The first user is always an administrator; users are never deleted here.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/data/ADODB.h"

class TUktLabel;
class TUktDBEdit;
class TUktEdit;
class TUktDBRadioGroup;
class TUktButton;
class TDBNavigator;

class TOperatorDlg : public TForm {
public:
    // Made on demand by the main window, shown with ShowModal and freed afterwards.
    explicit TOperatorDlg(TComponent* owner);
    ~TOperatorDlg() override;

    // The texts of the active language, then the table opened; a failure shows StrErrorTableOper and
    // leaves the dialog open with the table closed.
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    // A user needs a name (StrONemaIme), the retyped password must equal the password shown
    // (StrOPonovo), and an administrator needs a password (StrONemaLozinku); otherwise the message and
    // the row stays in edit.
    void ADOOperatorTableBeforePost(TDataSet* dataSet);
    void ADOOperatorTableAfterPost(TDataSet* dataSet);
    // Every row shown starts with an empty retype field.
    void ADOOperatorTableAfterScroll(TDataSet* dataSet);
    // The first user of an empty table is an administrator, and the user type cannot be changed.
    void ADOOperatorTableNewRecord(TDataSet* dataSet);
    // The user type is fixed exactly while the table has no user.
    void ADOOperatorTableRecordChangeComplete(TCustomADODataSet* dataSet, TEventReason reason, int recordCount,
                                              TEventStatus& eventStatus);

    TUktLabel* Label1 = nullptr;
    TUktDBEdit* DBEdit1 = nullptr;  // Name
    TUktLabel* Label2 = nullptr;
    TUktDBEdit* DBEdit2 = nullptr;  // Password, shown as stars
    TUktLabel* Label3 = nullptr;
    TUktEdit* Edit1 = nullptr;      // the password retyped, not bound
    TUktDBRadioGroup* DBRadioGroup1 = nullptr;  // Priority: "0" operator, "1" administrator
    TUktButton* CancelBtn = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TADOTable* ADOOperatorTable = nullptr;
    TDataSource* DataSource1 = nullptr;
};
