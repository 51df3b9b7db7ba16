// The report options dialog: the time range of a charge's report, the temperature range of the chart's
// vertical axis, the chart's grid lines and the three series' names and colours, which the settings
// keep ("Boja1".."Boja3", "Naziv1".."Naziv3"). One instance lives for the whole program.
#pragma once

#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"

#include <functional>

class TColorDialog;
class TDateTimePicker;
class TUktUpDown;
class TUktStringList;

// The range of the next report: the builder sets it from the charge, the dialog shows it and writes back
// the range the user chose, the measurement query reads it. Kept between reports.
extern TDateTime ReportStart;
extern TDateTime ReportEnd;

using TSondGridDblClickCellEvent = std::function<void(TObject* sender, int row, int column)>;

// The table of the series: two columns (name, colour) by four rows, row 0 holding the column headers,
// rows 1 to 3 the set-point, air and wood series. A cell has a text and a background colour; the colour
// column's cells show only their colour. Nothing is edited in place; a double click reports its cell.
// It is a list box drawn by the dialog, with the cell operations of the column grid the dialog will
// hold, so the dialog and the report builder speak to cells only.
class TSondGrid : public TUktListBox {
public:
    static constexpr int ColCount = 2;
    static constexpr int RowCount = 4;
    static constexpr int RowHeight = 16;

    explicit TSondGrid(TComponent* owner);
    ~TSondGrid() override;

    // Cell text and background colour; EListError outside the table.
    WideString GetCellEx(int column, int row) const;
    void SetCellEx(int column, int row, const WideString& text);
    TColor GetColors(int column, int row) const;
    void SetColors(int column, int row, TColor color);
    int GetColWidths(int column) const;
    // The captions of row 0, one per column.
    TUktStringList* GetColumnHeaders() const { return FColumnHeaders.get(); }
    // The cell under a client point; false outside the table.
    bool CellAt(int x, int y, int& column, int& row) const;

    TSondGridDblClickCellEvent OnDblClickCell;

protected:
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
    void WMLButtonDblClk(TWMMouse& message) override;

private:
    void CheckCell(int column, int row) const;
    WideString FCells[ColCount][RowCount];
    TColor FColors[ColCount][RowCount];
    std::unique_ptr<TUktStringList> FColumnHeaders;
};

class TGenIzvestajForm : public TForm {
public:
    // Loads the form and the three series' names and colours from the settings. The language must be
    // applied before: a series without a stored name takes its language text as the default.
    explicit TGenIzvestajForm(TComponent* owner);
    ~TGenIzvestajForm() override;

    void FormShow(TObject* sender);
    // Every close, whatever the button: the three names and colours go into the settings.
    void FormClose(TObject* sender, TCloseAction& action);
    // Both report buttons: takes the range from the time pickers; a start not before the end keeps the
    // dialog open with the focus on the start date.
    void Button1Click(TObject* sender);
    void StartDateChange(TObject* sender);
    void EndDateChange(TObject* sender);
    void SondGridDblClickCell(TObject* sender, int row, int column);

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
    TSondGrid* SondGrid = nullptr;
    TUktCheckBox* HzGrid = nullptr;
    TUktCheckBox* MvGrid = nullptr;
    TUktButton* Button1 = nullptr;
    TUktButton* Button3 = nullptr;
    TUktButton* Button2 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;
};

// The one instance, made at start-up after the main window (whose constructor applies the language).
extern TGenIzvestajForm* GenIzvestajForm;

// Modal results of the dialog's buttons.
constexpr int mrGraphicReport = 6;
constexpr int mrTextReport = 7;
