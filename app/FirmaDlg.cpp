// The company dialog.

#include "app/FirmaDlg.h"

#include "app/Datamodule.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/DBCtrls.h"

// Edits company data straight through data-aware controls: four edits and a navigator share one
// data source over a table on the data module's connection. The constructor lays everything out
// with English captions and leaves the table closed. Each showing then runs FormShow, which
// replaces the captions and opens the table, and FormClose closes it again.
TFirmaDlg::TFirmaDlg(TComponent* owner) : TForm(owner)
{
    SetName("FirmaDlg");
    SetCaption("Company setup");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetClientWidth(361);
    SetClientHeight(209);

    ADOFacilityTable = new TADOTable(this);
    ADOFacilityTable->SetName("ADOFacilityTable");
    // The global is read once, here, so the data module has to exist before the dialog is made for
    // the table to get a connection.
    ADOFacilityTable->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADOFacilityTable->SetTableName("FacilityTable");
    DataSource1 = new TDataSource(this);
    DataSource1->SetName("DataSource1");
    DataSource1->SetDataSet(ADOFacilityTable);

    // Both lambdas advance this by reference, so the order of the calls is the layout. A label
    // takes 15 and an edit 27, so the pairs start at 8, 50, 92 and 134; the last edit ends at 170,
    // 8 above the buttons.
    int top = 8;
    auto addLabel = [this, &top](const char* name, const WideString& text) {
        auto* label = new TUktLabel(this);
        label->SetName(name);
        label->SetParent(this);
        label->SetBounds(8, top, 200, 13);
        label->SetCaption(text);
        top += 15;
        return label;
    };
    auto addEdit = [this, &top](const char* name, const char* field) {
        auto* edit = new TUktDBEdit(this);
        edit->SetName(name);
        edit->SetParent(this);
        edit->SetBounds(8, top, 345, 21);
        edit->SetDataSource(DataSource1);
        edit->SetDataField(field);
        top += 27;
        return edit;
    };
    Label3 = addLabel("Label3", u"Name:");
    DBEdit3 = addEdit("DBEdit3", "Name");
    Label4 = addLabel("Label4", u"Address:");
    DBEdit4 = addEdit("DBEdit4", "Location");
    Label5 = addLabel("Label5", u"Country:");
    DBEdit5 = addEdit("DBEdit5", "Country");
    Label6 = addLabel("Label6", u"Registration number:");
    DBEdit6 = addEdit("DBEdit6", "RegNo");

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName("DBNavigator1");
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(8, 178, 75, 25);
    DBNavigator1->SetDataSource(DataSource1);
    // No insert, delete or move buttons: the navigator only changes the current record.
    DBNavigator1->SetVisibleButtons(TButtonSet{nbEdit, nbPost, nbCancel});
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetShowHint(true);

    CancelBtn = new TUktButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(278, 178, 75, 25);
    CancelBtn->SetCaption(u"Close");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TFirmaDlg::~TFirmaDlg() = default;

void TFirmaDlg::FormShow(TObject*)
{
    SetCaption(WideToAnsi(StrCaptionFirma));
    Label3->SetCaption(StrNazivFirma);
    Label4->SetCaption(StrAdresaFirma);
    Label5->SetCaption(StrDrzavaFirma);
    Label6->SetCaption(StrRegBrojFirma);
    CancelBtn->SetCaption(StrButtonZatvori);
    TStrings* hints = DBNavigator1->GetHints();
    hints->Clear();
    // Hints are matched to buttons by position, hidden ones included, so all ten are given
    // although three show; the edit button's is the seventh.
    for (const WideString* hint : {&StrNavPrvi, &StrNavPret, &StrNavSled, &StrNavZadn, &StrNavDoda, &StrNavObri,
                                   &StrNavIzme, &StrNavPotv, &StrNavOtka, &StrNavRefr})
        hints->Add(WideToAnsi(*hint));
    // Opened last, so the texts are already set if this throws.
    ADOFacilityTable->Open();
}

void TFirmaDlg::FormClose(TObject*, TCloseAction&)
{
    ADOFacilityTable->Close();
}
