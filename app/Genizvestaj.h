// The report options dialog: the time range of a charge's report, the temperature range of the chart's
// vertical axis, the chart's grid lines and the three series' names and colours, which the settings
// keep ("Boja1".."Boja3", "Naziv1".."Naziv3"). One instance lives for the whole program.
#pragma once

#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"
#include "grid/exchange/ColumnGrid.h"

class TColorDialog;
class TDateTimePicker;
class TUktUpDown;

// The range of the next report: the builder sets it from the charge, the dialog shows it and writes back
// the range the user chose, the measurement query reads it. Kept between reports.
extern TDateTime ReportStart;
extern TDateTime ReportEnd;

class TGenIzvestajForm : public TForm {
public:
    // Loads the form and the three series' names and colours from the settings. The language must be
    // applied before: a series without a stored name takes its language text as the default.
    explicit TGenIzvestajForm(TComponent* owner);
    ~TGenIzvestajForm() override;

    void FormShow(TObject* sender);
    // Every close, whatever the button: the three colours and the names stored by hand go into the
    // settings.
    void FormClose(TObject* sender, TCloseAction& action);
    // Both report buttons: takes the range from the time pickers; a start not before the end keeps the
    // dialog open with the focus on the start date.
    void Button1Click(TObject* sender);
    void StartDateChange(TObject* sender);
    void EndDateChange(TObject* sender);
    void SondGridDblClickCell(TObject* sender, int row, int column);
    // Each report button as wide as its caption needs, the dialog as wide as the row of buttons.
    void LayOutTemperatureRow();
    void LayOutButtons();
    void SpanClientWidth();

    TUktGroupBox* GroupBox3 = nullptr;
    TUktLabel* Label1 = nullptr;
    TDateTimePicker* StartDate = nullptr;
    TDateTimePicker* StartTime = nullptr;
    TUktLabel* Label2 = nullptr;
    TDateTimePicker* EndDate = nullptr;
    TDateTimePicker* EndTime = nullptr;
    TUktGroupBox* GroupBox2 = nullptr;
    TUktLabel* Label7 = nullptr;
    TUktEdit* TMinEdit = nullptr;
    TUktUpDown* TMin = nullptr;
    TUktLabel* Label6 = nullptr;
    TUktEdit* TMaxEdit = nullptr;
    TUktUpDown* TMax = nullptr;
    TUktGroupBox* GroupBox1 = nullptr;
    // The series: two columns (name, colour) under one header row, rows 1 to 3 the set-point, air and
    // wood series; a cell's record holds its colour. Nothing is edited in place.
    TVedIvaradIrur* SondGrid = nullptr;
    TUktCheckBox* HzGrid = nullptr;
    TUktCheckBox* MvGrid = nullptr;
    TUktButton* Button1 = nullptr;
    TUktButton* Button3 = nullptr;
    TUktButton* Button2 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;

private:
    // The series rows whose name is the language's, not one stored by hand: they follow the language
    // shown, and their names are not stored, so that no language is kept for the next start.
    bool FLanguageName[3] = {true, true, true};
};

// The one instance, made at start-up after the main window (whose constructor applies the language).
extern TGenIzvestajForm* GenIzvestajForm;

// Modal results of the dialog's buttons.
constexpr int mrGraphicReport = 6;
constexpr int mrTextReport = 7;
