// The controllers dialog.

#include "app/KomoreDlg.h"

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "language/Ulanguage.h"
#include "bus/BusTexts.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/DBCtrls.h"

namespace {

// The chamber windows have a panel for these device types only.
constexpr int FirstDeviceType = 0;
constexpr int LastDeviceType = 2;
constexpr int LastDeviceAdr = 99;

void FillNavigatorHints(TDBNavigator* navigator, std::initializer_list<const WideString*> hints)
{
    TStrings* list = navigator->GetHints();
    list->Clear();
    for (const WideString* hint : hints)
        list->Add(WideToAnsi(*hint));
}

// Two active kilns at one bus address would both poll that one controller, and each would record its
// runs as charges of its own. A retired (inactive) row may keep the address its successor now uses.
WideString AddressInUse(TDataSet* kilns)
{
    if (!kilns->FieldByName("Active")->GetAsBoolean())
        return WideString();
    auto* table = dynamic_cast<TADOTable*>(kilns);
    if (!table || !table->GetConnection())
        return WideString();
    const int address = kilns->FieldByName("DeviceAdr")->GetAsInteger();
    TField* id = kilns->FieldByName("KilnID");
    TADOQuery others(nullptr);
    others.SetConnection(table->GetConnection());
    others.GetSQL()->SetText("SELECT KilnID, Name, Active FROM KilnTable WHERE DeviceAdr = :address");
    others.GetParameters()->ParamByName("address")->SetAsInteger(address);
    others.Open();
    for (; !others.GetEof(); others.Next()) {
        if (!id->IsNull() && others.FieldByName("KilnID")->GetAsInteger() == id->GetAsInteger())
            continue;
        // Read as the start-up reads it: a row whose Active cannot be read gets no window either.
        bool active = false;
        try {
            active = others.FieldByName("Active")->GetAsBoolean();
        } catch (const EConvertError&) {
        }
        if (!active)
            continue;
        return FormatText(StrKomoreZauzetaAdresa, {WideFromBytes(IntToStr(address)),
                                                   AnsiToWide(others.FieldByName("Name")->GetAsString())});
    }
    return WideString();
}

// Why the row cannot be posted; empty when it can. A bad row would give a kiln without a window or
// whose settings key has no name.
WideString KilnRowFault(TDataSet* kilns, TDataSet* devices)
{
    if (Trim(kilns->FieldByName("Name")->GetAsString()).empty())
        return StrKomoreNemaNaziv;
    TField* type = kilns->FieldByName("DeviceType");
    if (type->IsNull())
        return StrKomoreNemaTip;
    const int deviceType = type->GetAsInteger();
    const bool listed = !devices->GetActive() || !devices->Lookup("DeviceType", TDbValue(deviceType), "DeviceType").IsNull();
    if (!listed || deviceType < FirstDeviceType || deviceType > LastDeviceType)
        // The text comes from a language file: a pattern that does not fit the number must still
        // refuse the row with a message, not fail the check.
        return FormatText(StrKomoreLosTip, {WideFromBytes(IntToStr(deviceType))});
    TField* address = kilns->FieldByName("DeviceAdr");
    if (address->IsNull() || address->GetAsInteger() < 0 || address->GetAsInteger() > LastDeviceAdr)
        return StrKomoreLosaAdresa;
    return AddressInUse(kilns);
}

} // namespace

TKomoreDlg::TKomoreDlg(TComponent* owner) : TForm(owner)
{
    SetName("KomoreDlg");
    SetCaption("Controller setup");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetClientWidth(361);
    SetClientHeight(297);

    ADOKilnTable = new TADOTable(this);
    ADOKilnTable->SetName("ADOKilnTable");
    ADOKilnTable->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADOKilnTable->SetTableName("KilnTable");
    ADOKilnTable->BeforePost = [this](TDataSet* dataSet) { ADOKilnTableBeforePost(dataSet); };
    ADOKilnTable->AfterPost = [this](TDataSet* dataSet) { ADOKilnTableAfterPost(dataSet); };
    // A new controller starts as the check box has always shown it: active, so that its kiln gets a
    // window once the dialog closes.
    ADOKilnTable->OnNewRecord = [](TDataSet* dataSet) { dataSet->FieldByName("Active")->SetAsBoolean(true); };
    // An address beyond what the column holds gets the dialog's own words, not the column's range.
    ADOKilnTable->AfterOpen = [](TDataSet* dataSet) {
        dataSet->FieldByName("DeviceAdr")->OnSetText = [](TField* field, const AnsiString& text) {
            const AnsiString typed = Trim(text);
            if (typed.empty()) {
                field->Clear();
                return;
            }
            const int address = StrToIntDef(typed, -1);
            if (address < 0 || address > LastDeviceAdr) {
                ShowAppMessage(StrKomoreLosaAdresa);
                Abort();
            }
            field->SetAsInteger(address);
        };
    };
    KilnDataSource = new TDataSource(this);
    KilnDataSource->SetName("KilnDataSource");
    KilnDataSource->SetDataSet(ADOKilnTable);
    ADODeviceTable = new TADOTable(this);
    ADODeviceTable->SetName("ADODeviceTable");
    ADODeviceTable->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADODeviceTable->SetTableName("DeviceTable");
    DeviceSource = new TDataSource(this);
    DeviceSource->SetName("DeviceSource");
    DeviceSource->SetDataSet(ADODeviceTable);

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
        edit->SetDataSource(KilnDataSource);
        edit->SetDataField(field);
        top += 27;
        return edit;
    };
    Label1 = addLabel("Label1", u"Name:");
    DBEdit1 = addEdit("DBEdit1", "Name");
    Label2 = addLabel("Label2", u"Address:");
    DBEdit2 = addEdit("DBEdit2", "Location");
    Label7 = addLabel("Label7", u"Registration number:");
    DBEdit7 = addEdit("DBEdit7", "RegistryNo");
    Label3 = addLabel("Label3", u"Device type:");
    DBLookupComboBox1 = new TDBLookupComboBox(this);
    DBLookupComboBox1->SetName("DBLookupComboBox1");
    DBLookupComboBox1->SetParent(this);
    DBLookupComboBox1->SetBounds(8, top, 345, 21);
    DBLookupComboBox1->SetDataSource(KilnDataSource);
    DBLookupComboBox1->SetDataField("DeviceType");
    DBLookupComboBox1->SetListSource(DeviceSource);
    DBLookupComboBox1->SetKeyField("DeviceType");
    DBLookupComboBox1->SetListField("DeviceDecs");
    top += 27;
    Label8 = addLabel("Label8", u"Communication address:");
    DBEdit8 = addEdit("DBEdit8", "DeviceAdr");

    DBCheckBox1 = new TUktDBCheckBox(this);
    DBCheckBox1->SetName("DBCheckBox1");
    DBCheckBox1->SetParent(this);
    DBCheckBox1->SetBounds(8, top, 200, 17);
    DBCheckBox1->SetCaption(u"Active");
    DBCheckBox1->SetDataSource(KilnDataSource);
    DBCheckBox1->SetDataField("Active");
    DBCheckBox1->SetValueChecked("True");
    DBCheckBox1->SetValueUnchecked("False");

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName("DBNavigator1");
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(8, 266, 175, 25);
    DBNavigator1->SetDataSource(KilnDataSource);
    DBNavigator1->SetVisibleButtons(TButtonSet{nbPrior, nbNext, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh});
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetShowHint(true);

    OKBtn = new TUktButton(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetBounds(278, 266, 75, 25);
    OKBtn->SetCaption(u"Close");
    OKBtn->SetDefault(true);
    OKBtn->SetCancel(true);
    OKBtn->SetModalResult(mrOk);
    OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

TKomoreDlg::~TKomoreDlg() = default;

void TKomoreDlg::FormShow(TObject*)
{
    SetCaption(WideToAnsi(StrKomoreCaption));
    Label1->SetCaption(StrKomoreNaziv);
    Label2->SetCaption(StrKomoreAdresa);
    Label7->SetCaption(StrKomoreRegBroj);
    Label3->SetCaption(StrKomoreTipUredjaja);
    Label8->SetCaption(StrKomoreKomAdresa);
    DBCheckBox1->SetCaption(StrKomoreAktivan);
    OKBtn->SetCaption(StrKomoreBZatvori);
    FillNavigatorHints(DBNavigator1, {&StrKHPrva, &StrKHPret, &StrKHSled, &StrKHZadn, &StrKHDoda, &StrKHObri,
                                      &StrKHIzme, &StrKHPotv, &StrKHOtka, &StrKHObno});
    // A table that cannot be opened would leave an empty dialog that looks like an empty table.
    try {
        ADOKilnTable->Open();
        ADODeviceTable->Open();
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrNoPristupBazi, error));
    }
}

void TKomoreDlg::ADOKilnTableBeforePost(TDataSet* dataSet)
{
    const WideString fault = KilnRowFault(dataSet, ADODeviceTable);
    if (fault.empty())
        return;
    ShowAppMessage(fault);
    Abort();
}

void TKomoreDlg::ADOKilnTableAfterPost(TDataSet*)
{
    FPosted = true;
    ADOKilnTable->UpdateBatch(arAll);
}

void TKomoreDlg::OKBtnClick(TObject*)
{
    FCloseButtonPressed = true;
    SetModalResult(FPosted ? mrOk : mrCancel);
}

void TKomoreDlg::FormCloseQuery(TObject*, bool& canClose)
{
    const bool closeButton = FCloseButtonPressed;
    FCloseButtonPressed = false;
    if (!ADOKilnTable->GetActive() || (ADOKilnTable->GetState() != dsEdit && ADOKilnTable->GetState() != dsInsert))
        return;
    // Enter in an edit presses the default Close button: a row typed but not posted is not dropped
    // without a word.
    switch (ShowAppMessage(StrKomoreSacuvati, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
    case mrYes:
        try {
            ADOKilnTable->Post();
        } catch (const EAbort&) {
            canClose = false;   // the check told the user why; the row stays for correction
            return;
        } catch (const std::exception& error) {
            ShowAppMessage(ExceptionText(error));   // a value the field refuses, a database failure
            canClose = false;
            return;
        }
        if (closeButton && FPosted)
            SetModalResult(mrOk);
        break;
    case mrNo: ADOKilnTable->Cancel(); break;
    default: canClose = false; break;
    }
}

void TKomoreDlg::FormClose(TObject*, TCloseAction&)
{
    ADOKilnTable->Close();
    ADODeviceTable->Close();
}
