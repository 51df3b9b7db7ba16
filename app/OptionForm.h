// The Communication dialog: serial port or TCP gateway, the line speed, and the two time-outs, which
// stay hidden until the dialog's background is double-clicked (but are saved on every OK).
#pragma once

#include "framework/controls/Forms.h"

class TBevel;
class TLabel;
class TMaskEdit;
class TUktButton;
class TUktComboBox;
class TUktEdit;
class TUktLabel;
class TUktRadioButton;
class TUktUpDown;

// Whether the six time-out controls are shown.
extern bool TimeOutRowsVisible;

class TOptionForm : public TForm {
public:
    // Fills the controls from the link globals; the port list comes from EnumComPorts.
    explicit TOptionForm(TComponent* owner);
    ~TOptionForm() override;

    void FormShow(TObject* sender);
    void FormDblClick(TObject* sender);
    // Copies the controls into the link globals and closes with OK. A gateway port the connection
    // cannot use (not 1 to 65535) or an empty host keeps the dialog open with a message instead.
    void OKBtnClick(TObject* sender);

    TBevel* Bevel1 = nullptr;
    TUktRadioButton* SerialPortRB = nullptr;
    TUktLabel* Label4 = nullptr;
    TUktComboBox* Comms = nullptr;
    TUktLabel* Label6 = nullptr;
    TUktEdit* TimeOutComEdit = nullptr;
    TUktUpDown* UDTOC = nullptr;
    TUktRadioButton* TcpPortRB = nullptr;
    TUktLabel* Label1 = nullptr;
    TUktEdit* HostAddressEdit = nullptr;
    TUktLabel* Label2 = nullptr;
    TMaskEdit* HostPortEdit = nullptr;
    TUktLabel* Label7 = nullptr;
    TUktEdit* TimeOutTCPEdit = nullptr;
    TUktUpDown* UDTOT = nullptr;
    TUktLabel* Label5 = nullptr;
    TUktComboBox* BRates = nullptr;
    TUktButton* OKBtn = nullptr;
    TUktButton* CancelBtn = nullptr;

private:
    void ShowTimeOutRows(bool visible);
};

extern TOptionForm* OptionForm;

// One pass of the Communication command's dialog: a TOptionForm owned by owner, kept in OptionForm
// while it is shown modally, then freed. Returns its modal result.
int ShowOptionForm(TComponent* owner);
