// The company dialog: the one record of the facility table (name, address, country, register number).
#pragma once

#include "framework/controls/Forms.h"

class TUktLabel;
class TUktDBEdit;
class TUktButton;
class TDBNavigator;
class TADOTable;
class TDataSource;

class TFirmaDlg : public TForm {
public:
    // Made on demand by the main window, shown with ShowModal and freed afterwards.
    explicit TFirmaDlg(TComponent* owner);
    ~TFirmaDlg() override;

    // The texts of the active language, then the table opened (a failure passes on to the caller).
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    TUktLabel* Label3 = nullptr;
    TUktDBEdit* DBEdit3 = nullptr;  // Name
    TUktLabel* Label4 = nullptr;
    TUktDBEdit* DBEdit4 = nullptr;  // Location
    TUktLabel* Label5 = nullptr;
    TUktDBEdit* DBEdit5 = nullptr;  // Country
    TUktLabel* Label6 = nullptr;
    TUktDBEdit* DBEdit6 = nullptr;  // RegNo
    TUktButton* CancelBtn = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TADOTable* ADOFacilityTable = nullptr;
    TDataSource* DataSource1 = nullptr;
};
