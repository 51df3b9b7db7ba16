// The printable components of a report band: fixed texts, dataset fields, system data, shapes and a chart.
#pragma once

#include "framework/report/QuickRpt.h"

#include <memory>

class TField;

// A fixed text. With AutoSize the printed width follows the text; otherwise the text is clipped to the
// component (and wrapped with WordWrap).
class TQRCustomLabel : public TQRPrintable {
public:
    explicit TQRCustomLabel(TComponent* owner);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value) override;
    // A wrapped text taller than the component prints in full and makes its band taller.
    bool GetAutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool value) { FAutoStretch = value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }

    void Print(TQuickRep* report, TQRPage& page, TPoint bandOrigin, int bandWidth) override;
    int PrintBottom(TQuickRep* report) const override;

protected:
    // The text the component prints now.
    virtual AnsiString PrintText(TQuickRep* report) const;
    void Paint() override;

private:
    // The font the recorded texts share while the label's font stays the same (a long report records
    // the same label on thousands of lines).
    const std::shared_ptr<TFont>& PrintFont() const;

    bool FAutoSize = true;
    bool FAutoStretch = false;
    bool FWordWrap = false;
    mutable std::shared_ptr<TFont> FPrintFont;
    mutable int FPrintLineHeight = 0;   // the height of a line in the print font
};

class TQRLabel : public TQRCustomLabel {
public:
    explicit TQRLabel(TComponent* owner);
};

// The current record's value of DataField, formatted by Mask when one is given (FormatFloat for numbers,
// FormatDateTime for date-times) and otherwise by the field's display text.
class TQRDBText : public TQRCustomLabel {
public:
    explicit TQRDBText(TComponent* owner);
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    AnsiString GetDataField() const { return FDataField; }
    void SetDataField(const AnsiString& value) { FDataField = value; }
    AnsiString GetMask() const { return FMask; }
    void SetMask(const AnsiString& value) { FMask = value; }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    AnsiString PrintText(TQuickRep* report) const override;

private:
    TDataSet* FDataSet = nullptr;
    AnsiString FDataField;
    AnsiString FMask;
};

enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };

// Data of the run: the print date and time, the page number, the report title, the record counter.
// Text is printed before the value.
class TQRSysData : public TQRCustomLabel {
public:
    explicit TQRSysData(TComponent* owner);
    TQRSysDataType GetData() const { return FData; }
    void SetData(TQRSysDataType value) { FData = value; }
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& value) { FText = value; }

protected:
    AnsiString PrintText(TQuickRep* report) const override;

private:
    TQRSysDataType FData = qrsTime;
    AnsiString FText;
};

enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
public:
    explicit TQRShape(TComponent* owner);
    ~TQRShape() override;
    TQRShapeType GetShape() const { return FShape; }
    void SetShape(TQRShapeType value) { FShape = value; }
    TPen* GetPen() const { return FPen.get(); }
    TBrush* GetBrush() const { return FBrush.get(); }

    void Print(TQuickRep* report, TQRPage& page, TPoint bandOrigin, int bandWidth) override;

private:
    TQRShapeType FShape = qrsRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// A chart printed inside a band. The page keeps a copy of the chart as it was when the band printed, so
// the page draws the same later (preview, print) whatever happens to the chart or its dataset; the
// copy is drawn as vectors on a printer.
class TQRChart : public TQRPrintable {
public:
    explicit TQRChart(TComponent* owner);
    ~TQRChart() override;
    TChart* GetChart() const { return FChart; }

    void Print(TQuickRep* report, TQRPage& page, TPoint bandOrigin, int bandWidth) override;

protected:
    void Paint() override;

private:
    TChart* FChart;   // owned as a component of this one
};
