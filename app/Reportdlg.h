// The charge list: every recorded charge newest first, with its description editable, deletable by an
// administrator, and the entry to the charge's reports. It also carries the datasets the reports read
// (the charge, its kiln, the company record, its measurements) and builds the reports.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/data/DBCtrls.h"

class TADOQuery;
class TADOTable;
class TDataSource;
class TDBNavigator;
class TQuickRep;
class TUktButton;
class TUktDBGrid;
class TGrafIzvestajForm;
class TQRListForm;

class TReportDlg : public TForm {
public:
    // Opens the charges; priority is the logged-in user's (1 or more: an administrator, who may delete).
    // A database that cannot be read leaves the list empty after telling the user why.
    TReportDlg(TComponent* owner, int priority);
    ~TReportDlg() override;

    void FormShow(TObject* sender);
    void DBGrid1DblClick(TObject* sender);
    // After Edit the description's cell has the keyboard, its editor open.
    void DBNavigator1Click(TObject* sender, TNavigateBtn button);
    void OpenBtnClick(TObject* sender);
    // The report being previewed (nullptr when none).
    void SetReport(TQuickRep* report) { FReport = report; }
    TQuickRep* GetReport() const { return FReport; }

    // The report of the current charge: asks the options dialog (GenIzvestajForm, made on first use when
    // the start-up has not made it) for the range and the kind, builds the graphic or the text report and
    // previews it modally. A failure closes the measurements and frees the report, then goes on as an
    // exception, which the application's error message shows.
    void BuildChargeReport();

    TUktDBGrid* DBGrid1 = nullptr;
    TUktButton* OpenBtn = nullptr;
    TUktButton* CancelBtn = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TADOQuery* ADOChargeQuery = nullptr;
    TADOQuery* ADOKilnQuery = nullptr;
    TADOTable* ADOFacilityTable = nullptr;
    TADOQuery* ADOMeasurmentQuery = nullptr;

private:
    struct TChargeHeader;
    template <class TReportForm>
    void FillHeader(TReportForm* form, const TChargeHeader& charge);
    void BuildGraphicReport(const TChargeHeader& charge);
    void BuildTextReport(const TChargeHeader& charge);
    void OpenMeasurements(int chargeId);
    void FitColumns();

    TQuickRep* FReport = nullptr;
};

// The statements of the list and the reports.
extern const char* const ChargeListSQL;
extern const char* const KilnListSQL;
extern const char* const MeasurmentSQL;

// The main window's File > Report command: a charge list owned by owner, shown modally, then freed.
void ShowChargeList(TComponent* owner, int priority);
