// The controllers dialog: the kiln table, one row per controller on the bus (name, place, register
// number, model, bus address, active), edited through data-aware controls and a navigator.
#pragma once

#include "framework/controls/Forms.h"

class TUktLabel;
class TUktDBEdit;
class TUktDBCheckBox;
class TUktButton;
class TDBLookupComboBox;
class TDBNavigator;
class TADOTable;
class TDataSource;
class TDataSet;

class TKomoreDlg : public TForm {
public:
    // Made on demand by the main window and freed once ShowModal returned.
    explicit TKomoreDlg(TComponent* owner);
    ~TKomoreDlg() override;

    // ShowModal returns mrOk (1) when a row was posted before Close was pressed, else mrCancel (2):
    // the main window then rebuilds its chamber windows. The close box returns mrCancel even after posts.

    // The texts of the active language, then both tables opened; a failure to open them is shown
    // (StrNoPristupBazi - message) and leaves the dialog empty.
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    // A row is posted only with a name, a device type of the device table and a bus address 0-99;
    // otherwise the user is told why and the row stays in edit.
    void ADOKilnTableBeforePost(TDataSet* dataSet);
    void ADOKilnTableAfterPost(TDataSet* dataSet);
    void OKBtnClick(TObject* sender);
    // Closing with a row in edit asks whether to save it: Yes posts it (a refused row keeps the dialog
    // open), No drops it, Cancel keeps the dialog open.
    void FormCloseQuery(TObject* sender, bool& canClose);

    TUktLabel* Label1 = nullptr;
    TUktDBEdit* DBEdit1 = nullptr;  // Name
    TUktLabel* Label2 = nullptr;
    TUktDBEdit* DBEdit2 = nullptr;  // Location
    TUktLabel* Label7 = nullptr;
    TUktDBEdit* DBEdit7 = nullptr;  // RegistryNo
    TUktLabel* Label3 = nullptr;
    TDBLookupComboBox* DBLookupComboBox1 = nullptr;  // DeviceType, listing DeviceTable.DeviceDecs
    TUktLabel* Label8 = nullptr;
    TUktDBEdit* DBEdit8 = nullptr;  // DeviceAdr
    TUktDBCheckBox* DBCheckBox1 = nullptr;  // Active
    TUktButton* OKBtn = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TADOTable* ADOKilnTable = nullptr;
    TDataSource* KilnDataSource = nullptr;
    TADOTable* ADODeviceTable = nullptr;
    TDataSource* DeviceSource = nullptr;

    // Some row was posted while the dialog was open.
    bool FPosted = false;

private:
    bool FCloseButtonPressed = false;
};
