// The Communication dialog.

#include "app/OptionForm.h"

#include "app/AppMessages.h"
#include "app/MainLink.h"
#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <memory>

bool TimeOutRowsVisible = false;
TOptionForm* OptionForm = nullptr;

namespace {

template <class T>
T* Place(TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(parent);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The gateway port's edit leaves the check of what was typed to OK, which says in the operator's
// language which ports are allowed; the mask's own complaint, raised as the edit loses the focus to
// the OK button, would come first and in English.
class TPortMaskEdit : public TMaskEdit {
public:
    using TMaskEdit::TMaskEdit;
    void ValidateEdit() override {}
};

} // namespace

TOptionForm::TOptionForm(TComponent* owner) : TForm(owner)
{
    SetName("OptionForm");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(305);
    SetClientHeight(238);

    Bevel1 = Place<TBevel>(this, "Bevel1", 8, 8, 289, 185);
    SerialPortRB = Place<TUktRadioButton>(this, "SerialPortRB", 16, 16, 129, 17);
    Label4 = Place<TUktLabel>(this, "Label4", 32, 40, 40, 13);
    Comms = Place<TUktComboBox>(this, "Comms", 80, 36, 137, 21);
    Comms->SetStyle(csDropDownList);
    Label6 = Place<TUktLabel>(this, "Label6", 224, 40, 30, 13);
    TimeOutComEdit = Place<TUktEdit>(this, "TimeOutComEdit", 224, 56, 49, 21);
    UDTOC = Place<TUktUpDown>(this, "UDTOC", 273, 56, 16, 21);
    UDTOC->SetMin(0);
    UDTOC->SetMax(5000);
    UDTOC->SetWrap(false);
    UDTOC->SetAssociate(TimeOutComEdit);

    TcpPortRB = Place<TUktRadioButton>(this, "TcpPortRB", 16, 72, 129, 17);
    Label1 = Place<TUktLabel>(this, "Label1", 32, 96, 40, 13);
    HostAddressEdit = Place<TUktEdit>(this, "HostAddressEdit", 80, 92, 137, 21);
    Label2 = Place<TUktLabel>(this, "Label2", 32, 124, 40, 13);
    HostPortEdit = Place<TPortMaskEdit>(this, "HostPortEdit", 80, 120, 57, 21);
    HostPortEdit->SetEditMask("00999;1; ");
    HostPortEdit->SetMaxLength(5);
    Label7 = Place<TUktLabel>(this, "Label7", 224, 96, 30, 13);
    TimeOutTCPEdit = Place<TUktEdit>(this, "TimeOutTCPEdit", 224, 112, 49, 21);
    UDTOT = Place<TUktUpDown>(this, "UDTOT", 273, 112, 16, 21);
    UDTOT->SetMin(0);
    UDTOT->SetMax(20000);
    UDTOT->SetThousands(false);
    UDTOT->SetWrap(false);
    UDTOT->SetAssociate(TimeOutTCPEdit);

    Label5 = Place<TUktLabel>(this, "Label5", 16, 160, 120, 13);
    BRates = Place<TUktComboBox>(this, "BRates", 144, 156, 97, 21);
    BRates->SetStyle(csDropDownList);
    // The seventh item reads 28800 while its index runs the line at 38400 (BaudRates[6]); stored
    // settings hold the index, so the items stay as they are.
    for (const char16_t* rate : {u"1200", u"2400", u"4800", u"9600", u"14400", u"19200", u"28800", u"57600"})
        BRates->GetItems()->Add(rate);

    OKBtn = Place<TUktButton>(this, "OKBtn", 141, 204, 75, 25);
    OKBtn->SetDefault(true);
    OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };
    CancelBtn = Place<TUktButton>(this, "CancelBtn", 222, 204, 75, 25);
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    TStringList ports;
    EnumComPorts(&ports);
    for (int i = 0; i < ports.GetCount(); ++i) {
        Comms->GetItems()->Add(AnsiToWide(ports.Get(i)));
        if (ports.Get(i) == CommPort)
            Comms->SetItemIndex(i);
    }
    BRates->SetItemIndex(BaudRate >= 0 && BaudRate < 8 ? BaudRate : 3);
    HostAddressEdit->SetText(AnsiToWide(TcpIpAddress));
    HostPortEdit->SetText(IntToStr(TcpPort));
    if (ConnectionType != 0)
        TcpPortRB->SetChecked(true);
    else
        SerialPortRB->SetChecked(true);
    UDTOC->SetPosition(TimeOutCom);
    UDTOT->SetPosition(TimeOutTCP);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnDblClick = [this](TObject* sender) { FormDblClick(sender); };
}

TOptionForm::~TOptionForm() = default;

void TOptionForm::FormShow(TObject*)
{
    SetCaption(WideToAnsi(StrOpcijeCaption));
    SerialPortRB->SetCaption(StrOpcijeSerPort);
    Label4->SetCaption(StrOpcijePort);
    TcpPortRB->SetCaption(StrOpcijeTCPPort);
    Label1->SetCaption(StrOpcijeHost);
    Label2->SetCaption(StrOpcijeHPort);
    Label5->SetCaption(StrOpcijeBrzinaKom);
    // A language's label may be wider than the design's (the Cyrillic one in bold is): the speed list
    // moves right so that the label never runs under it.
    BRates->SetLeft(std::max(144, Label5->GetLeft() + Label5->GetWidth() + 8));
    Label6->SetCaption(StrOpcijeTimeOutCom);
    Label7->SetCaption(StrOpcijeTimeOutTcp);
    OKBtn->SetCaption(StrOpcijeBOK);
    CancelBtn->SetCaption(StrOpcijeOtkazi);
    ShowTimeOutRows(false);
}

void TOptionForm::FormDblClick(TObject*)
{
    ShowTimeOutRows(!TimeOutRowsVisible);
}

void TOptionForm::ShowTimeOutRows(bool visible)
{
    TimeOutRowsVisible = visible;
    for (TControl* control : std::initializer_list<TControl*>{Label6, TimeOutComEdit, UDTOC, Label7, TimeOutTCPEdit, UDTOT})
        control->SetVisible(visible);
}

void TOptionForm::OKBtnClick(TObject*)
{
    const AnsiString portText = Trim(HostPortEdit->GetText());
    int port = 0;
    if (!TryStrToInt(portText, port) || port < 1 || port > 65535) {
        ShowAppMessage(StrLosPort + u" " + StrOpcijeHPort + u" " + AnsiToWide(portText));
        SetActiveControl(HostPortEdit);
        return;
    }
    // An empty host would be stored and take every kiln offline at the next connection.
    const WideString host = Trim(HostAddressEdit->GetText());
    if (host.empty()) {
        ShowAppMessage(StrLosHost);
        SetActiveControl(HostAddressEdit);
        return;
    }
    ConnectionType = SerialPortRB->GetChecked() ? 0 : 1;
    // With no port listed or chosen the stored port stays: an empty name would replace it for good.
    if (Comms->GetItemIndex() >= 0)
        CommPort = WideToAnsi(Comms->GetItems()->Get(Comms->GetItemIndex()));
    BaudRate = BRates->GetItemIndex();
    TcpIpAddress = WideToAnsi(host);
    TcpPort = port;
    TimeOutCom = UDTOC->GetPosition();
    TimeOutTCP = UDTOT->GetPosition();
    SetModalResult(mrOk);
}

int ShowOptionForm(TComponent* owner)
{
    std::unique_ptr<TOptionForm> form(new TOptionForm(owner));
    OptionForm = form.get();
    struct TForget {
        ~TForget() { OptionForm = nullptr; }
    } forget;
    return form->ShowModal();
}
