// The users dialog.

#include "app/OperatorDlg.h"

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/DBCtrls.h"

// Builds the user dialog in code and guards what it writes to the operator table. The edits and
// the user type are bound through DataSource1 to the table's current row, while the retype field
// stands apart and is compared by the before-post handler. The constructor makes the table without
// opening it; FormShow sets the language's texts and opens it, and FormClose closes it. Moving to
// another row empties the retype field, and the new-record, record-change and after-post handlers
// lock or release the user type according to whether the table has users.
TOperatorDlg::TOperatorDlg(TComponent* owner) : TForm(owner)
{
    SetName("OperatorDlg");
    SetCaption("User setup");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetClientWidth(361);
    SetClientHeight(233);

    ADOOperatorTable = new TADOTable(this);
    ADOOperatorTable->SetName("ADOOperatorTable");
    ADOOperatorTable->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADOOperatorTable->SetTableName("OperatorTable");
    // The four fields are made by hand before the table is opened, so their names must match its
    // columns. The database assigns OperatorID, hence read-only.
    auto* operatorId = new TAutoIncField(this);
    operatorId->SetFieldName("OperatorID");
    operatorId->SetReadOnly(true);
    operatorId->SetDataSet(ADOOperatorTable);
    auto* name = new TWideStringField(this);
    name->SetFieldName("Name");
    name->SetSize(50);
    name->SetDataSet(ADOOperatorTable);
    auto* priority = new TWordField(this);
    priority->SetFieldName("Priority");
    priority->SetDefaultExpression("1");
    priority->SetDataSet(ADOOperatorTable);
    auto* password = new TWideStringField(this);
    password->SetFieldName("Password");
    password->SetSize(50);
    password->SetDataSet(ADOOperatorTable);
    ADOOperatorTable->BeforePost = [this](TDataSet* dataSet) { ADOOperatorTableBeforePost(dataSet); };
    ADOOperatorTable->AfterPost = [this](TDataSet* dataSet) { ADOOperatorTableAfterPost(dataSet); };
    ADOOperatorTable->AfterScroll = [this](TDataSet* dataSet) { ADOOperatorTableAfterScroll(dataSet); };
    ADOOperatorTable->OnNewRecord = [this](TDataSet* dataSet) { ADOOperatorTableNewRecord(dataSet); };
    ADOOperatorTable->OnRecordChangeComplete = [this](TCustomADODataSet* dataSet, TEventReason reason,
                                                      int recordCount, TEventStatus& eventStatus) {
        ADOOperatorTableRecordChangeComplete(dataSet, reason, recordCount, eventStatus);
    };
    DataSource1 = new TDataSource(this);
    DataSource1->SetName("DataSource1");
    DataSource1->SetDataSet(ADOOperatorTable);

    auto addLabel = [this](const char* labelName, int top, const WideString& text) {
        auto* label = new TUktLabel(this);
        label->SetName(labelName);
        label->SetParent(this);
        label->SetBounds(8, top, 200, 13);
        label->SetCaption(text);
        return label;
    };
    auto addEdit = [this](const char* editName, int top, const char* field) {
        auto* edit = new TUktDBEdit(this);
        edit->SetName(editName);
        edit->SetParent(this);
        edit->SetBounds(8, top, 345, 21);
        edit->SetDataSource(DataSource1);
        edit->SetDataField(field);
        return edit;
    };
    Label1 = addLabel("Label1", 8, u"Name:");
    DBEdit1 = addEdit("DBEdit1", 23, "Name");
    Label2 = addLabel("Label2", 50, u"Password:");
    DBEdit2 = addEdit("DBEdit2", 65, "Password");
    DBEdit2->SetPasswordChar('*');
    Label3 = addLabel("Label3", 92, u"Retype password:");
    Edit1 = new TUktEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(this);
    Edit1->SetBounds(8, 107, 345, 21);
    Edit1->SetPasswordChar(u'*');
    Edit1->SetText(u"");

    DBRadioGroup1 = new TUktDBRadioGroup(this);
    DBRadioGroup1->SetName("DBRadioGroup1");
    DBRadioGroup1->SetParent(this);
    DBRadioGroup1->SetBounds(8, 136, 345, 57);
    DBRadioGroup1->SetCaption(u"USER TYPE");
    DBRadioGroup1->SetColumns(2);
    DBRadioGroup1->GetItems()->Add(u"OPERATOR");
    DBRadioGroup1->GetItems()->Add(u"ADMINISTRATOR");
    // Captions and values pair up by position: the second caption stores 1 in Priority. Adding or
    // moving one means changing both lists and the Put calls in FormShow.
    DBRadioGroup1->GetValues()->Add(u"0");
    DBRadioGroup1->GetValues()->Add(u"1");
    DBRadioGroup1->SetDataSource(DataSource1);
    DBRadioGroup1->SetDataField(u"Priority");

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName("DBNavigator1");
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(8, 202, 175, 25);
    DBNavigator1->SetDataSource(DataSource1);
    DBNavigator1->SetVisibleButtons(TButtonSet{nbPrior, nbNext, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh});
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetShowHint(true);

    CancelBtn = new TUktButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(278, 202, 75, 25);
    CancelBtn->SetCaption(u"Close");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TOperatorDlg::~TOperatorDlg() = default;

void TOperatorDlg::FormShow(TObject*)
{
    SetCaption(WideToAnsi(StrOCaption));
    Label1->SetCaption(StrONaziv);
    Label2->SetCaption(StrOLozinka);
    Label3->SetCaption(StrOPonoviLozinku);
    DBRadioGroup1->SetCaption(StrOTipKorisnika);
    DBRadioGroup1->GetItems()->Put(0, StrOOperator);
    DBRadioGroup1->GetItems()->Put(1, StrOAdministrator);
    CancelBtn->SetCaption(StrOBZatvori);
    TStrings* hints = DBNavigator1->GetHints();
    hints->Clear();
    // The navigator takes hints by button position, hidden buttons included: first, prior, next,
    // last, insert, delete, edit, post, cancel, refresh. Ten are therefore given though seven
    // buttons show; leaving out the hidden first one would put the later hints on the wrong
    // buttons.
    for (const WideString* hint : {&StrOHPrvi, &StrOHPret, &StrOHSled, &StrOHZadn, &StrOHDoda, &StrOHObri,
                                   &StrOHIzme, &StrOHPotv, &StrOHOtka, &StrOHObno})
        hints->Add(WideToAnsi(*hint));
    try {
        ADOOperatorTable->SetActive(true);
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrErrorTableOper, error));
    }
}

void TOperatorDlg::ADOOperatorTableAfterScroll(TDataSet*)
{
    // A password retyped for one user must not be compared with the next user's.
    Edit1->SetText(u"");
}

void TOperatorDlg::ADOOperatorTableBeforePost(TDataSet* dataSet)
{
    // Nobody could log in as a user without a name, and an empty login would let anyone in as an
    // administrator without a password.
    if (Trim(dataSet->FieldByName("Name")->GetAsString()).empty()) {
        ShowAppMessage(StrONemaIme);
        // Abort raises a silent exception that stops the post, so the message above is the only
        // one shown.
        Abort();
    }
    // The comparison runs on every post, not only after a password change. Since moving to a row
    // clears Edit1, changing just the name of a user with a password also needs the password
    // retyped. Two empty fields match, which lets an operator go without one.
    if (Edit1->GetText() != DBEdit2->GetText()) {
        ShowAppMessage(StrOPonovo);
        Abort();
    }
    // A row with no user type takes the table's default, administrator.
    TField* priority = dataSet->FieldByName("Priority");
    // The null test comes first because a null field reads as 0, which would pass for an operator
    // and skip the password check.
    const bool administrator = priority->IsNull() || priority->GetAsInteger() >= 1;
    if (administrator && dataSet->FieldByName("Password")->GetAsString().empty()) {
        ShowAppMessage(StrONemaLozinku);
        Abort();
    }
}

void TOperatorDlg::ADOOperatorTableNewRecord(TDataSet* dataSet)
{
    // A count of 0 means this is the first user: Priority is preset to 1 and locked, because
    // without an administrator nobody would have the Setup commands.
    if (dataSet->GetRecordCount() == 0) {
        dataSet->FieldByName("Priority")->SetAsInteger(1);
        DBRadioGroup1->SetReadOnly(true);
    } else {
        DBRadioGroup1->SetReadOnly(false);
    }
}

void TOperatorDlg::ADOOperatorTableRecordChangeComplete(TCustomADODataSet* dataSet, TEventReason, int, TEventStatus&)
{
    DBRadioGroup1->SetReadOnly(dataSet->GetRecordCount() == 0);
}

void TOperatorDlg::ADOOperatorTableAfterPost(TDataSet*)
{
    // A post that succeeded means the table now holds a user, so the lock set for the first one
    // ends.
    DBRadioGroup1->SetReadOnly(false);
}

void TOperatorDlg::FormClose(TObject*, TCloseAction&)
{
    // A failure to close the table is dropped so that the dialog still closes.
    try {
        ADOOperatorTable->SetActive(false);
    } catch (const std::exception&) {
    }
}
