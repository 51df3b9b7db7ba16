// The chart control: line, fast-line and point series on a left and a bottom axis, with legend and
// title, drawn with TCanvas so the same code paints on screen, into a bitmap and on a printer page.
#pragma once

#include "framework/controls/Controls.h"

#include <memory>
#include <vector>

class TChart;
class TChartSeries;
class TDataSet;

// A pen with a visibility switch (grids, axis lines, pointer outlines).
class TChartPen : public TPen {
public:
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    void Assign(TPersistent* source) override;

private:
    bool FVisible = true;
};

class TChartAxisTitle : public TPersistent {
public:
    TChartAxisTitle();
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    TFont* GetFont() const { return FFont.get(); }
    TNotifyEvent OnChange;

private:
    AnsiString FCaption;
    std::unique_ptr<TFont> FFont;
};

// One axis. Automatic axes follow the data of the active series; a manual axis keeps Minimum/Maximum,
// and a range given upside down (maximum below minimum) is drawn with the ends swapped.
class TChartAxis : public TPersistent {
public:
    explicit TChartAxis(TChart* chart, bool horizontal);
    ~TChartAxis() override;
    void Assign(TPersistent* source) override;

    bool GetAutomatic() const { return FAutomatic; }
    void SetAutomatic(bool value);
    bool GetAutomaticMinimum() const { return FAutomaticMinimum; }
    void SetAutomaticMinimum(bool value);
    bool GetAutomaticMaximum() const { return FAutomaticMaximum; }
    void SetAutomaticMaximum(bool value);
    double GetMinimum() const { return FMinimum; }
    // The ends are used where automatic scaling is off; SetMinMax switches it off for both ends.
    void SetMinimum(double value);
    double GetMaximum() const { return FMaximum; }
    void SetMaximum(double value);
    void SetMinMax(double minimum, double maximum);
    // The smallest step between labels (0: chosen from the space); for a date-time axis in days.
    double GetIncrement() const { return FIncrement; }
    void SetIncrement(double value);
    bool GetDateTime() const { return FDateTime; }
    void SetDateTime(bool value);
    AnsiString GetDateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const AnsiString& value);
    // The numeric label format (FormatFloat); empty chooses from the step.
    AnsiString GetValueFormat() const { return FValueFormat; }
    void SetValueFormat(const AnsiString& value);
    bool GetInverted() const { return FInverted; }
    void SetInverted(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    bool GetLabels() const { return FLabels; }
    void SetLabels(bool value);
    // Minimum free space between two labels, in per cent of the label's size.
    int GetLabelsSeparation() const { return FLabelsSeparation; }
    void SetLabelsSeparation(int value);
    // Date-time labels split at the blank between date and time onto two lines.
    bool GetLabelsMultiLine() const { return FLabelsMultiLine; }
    void SetLabelsMultiLine(bool value);
    TFont* GetLabelsFont() const { return FLabelsFont.get(); }
    TChartPen* GetGrid() const { return FGrid.get(); }
    TChartPen* GetAxisPen() const { return FAxisPen.get(); }
    TChartAxisTitle* GetTitle() const { return FTitle.get(); }
    bool GetHorizontal() const { return FHorizontal; }

    // The range the axis shows now (automatic ends resolved from the series), low end first.
    void CalcRange(double& low, double& high) const;
    // The label values for at most about maxLabels labels, and the step between them: a "nice" step
    // (1, 2, 5 times a power of ten; whole seconds, minutes, hours, days on a date-time axis), never
    // below Increment.
    std::vector<double> LabelValues(int maxLabels, double& step) const;
    AnsiString LabelText(double value, double step) const;

private:
    friend class TChart;
    void Changed();
    TChart* FChart;
    bool FHorizontal;
    bool FAutomatic = true;
    bool FAutomaticMinimum = true;
    bool FAutomaticMaximum = true;
    double FMinimum = 0;
    double FMaximum = 0;
    double FIncrement = 0;
    bool FDateTime = false;
    AnsiString FDateTimeFormat;
    AnsiString FValueFormat;
    bool FInverted = false;
    bool FVisible = true;
    bool FLabels = true;
    int FLabelsSeparation = 10;
    bool FLabelsMultiLine = false;
    std::unique_ptr<TFont> FLabelsFont;
    std::unique_ptr<TChartPen> FGrid;
    std::unique_ptr<TChartPen> FAxisPen;
    std::unique_ptr<TChartAxisTitle> FTitle;
};

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };

class TChartLegend : public TPersistent {
public:
    explicit TChartLegend(TChart* chart);
    ~TChartLegend() override;
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    TLegendAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TLegendAlignment value);
    TChartPen* GetFrame() const { return FFrame.get(); }
    bool GetShadowVisible() const { return FShadowVisible; }
    void SetShadowVisible(bool value);
    // Space between the symbol, the text and the frame, in pixels.
    int GetHorizMargin() const { return FHorizMargin; }
    void SetHorizMargin(int value);
    TFont* GetFont() const { return FFont.get(); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);

private:
    void Changed();
    TChart* FChart;
    bool FVisible = true;
    TLegendAlignment FAlignment = laRight;
    std::unique_ptr<TChartPen> FFrame;
    bool FShadowVisible = true;
    int FHorizMargin = 5;
    std::unique_ptr<TFont> FFont;
    TColor FColor = clWhite;
};

class TChartTitle : public TPersistent {
public:
    explicit TChartTitle(TChart* chart);
    ~TChartTitle() override;
    TStrings* GetText() const;
    void SetText(TStrings* value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    TFont* GetFont() const { return FFont.get(); }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    void Changed();
    TChart* FChart;
    std::unique_ptr<TStringList> FText;
    bool FVisible = true;
    std::unique_ptr<TFont> FFont;
    TAlignment FAlignment = taCenter;
};

enum TChartListOrder { loNone, loAscending, loDescending };

// The X or the Y values of a series. ValueSource names the dataset field the values come from.
class TChartValueList : public TPersistent {
public:
    AnsiString GetName() const { return FName; }
    void SetName(const AnsiString& value) { FName = value; }
    bool GetDateTime() const { return FDateTime; }
    void SetDateTime(bool value);
    double GetMultiplier() const { return FMultiplier; }
    void SetMultiplier(double value);
    TChartListOrder GetOrder() const { return FOrder; }
    void SetOrder(TChartListOrder value) { FOrder = value; }
    AnsiString GetValueSource() const { return FValueSource; }
    void SetValueSource(const AnsiString& value);
    int GetCount() const { return static_cast<int>(FValues.size()); }
    // The stored value times Multiplier; EListError outside 0 .. Count - 1.
    double GetValue(int index) const;
    double operator[](int index) const { return GetValue(index); }
    double MinValue() const;
    double MaxValue() const;

private:
    friend class TChartSeries;
    TChartSeries* FSeries = nullptr;
    AnsiString FName;
    bool FDateTime = false;
    double FMultiplier = 1;
    TChartListOrder FOrder = loNone;
    AnsiString FValueSource;
    std::vector<double> FValues;
};

enum TSeriesPointerStyle {
    psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond, psSmallDot
};

class TSeriesPointer : public TPersistent {
public:
    explicit TSeriesPointer(TChartSeries* series);
    ~TSeriesPointer() override;
    void Assign(TPersistent* source) override;
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    TSeriesPointerStyle GetStyle() const { return FStyle; }
    void SetStyle(TSeriesPointerStyle value);
    // Half sizes in pixels: the mark spans 2 * size + 1, so a 3 x 3 setting draws a 7-pixel mark.
    int GetHorizSize() const { return FHorizSize; }
    void SetHorizSize(int value);
    int GetVertSize() const { return FVertSize; }
    void SetVertSize(int value);
    TBrush* GetBrush() const { return FBrush.get(); }
    TChartPen* GetPen() const { return FPen.get(); }

private:
    void Changed();
    TChartSeries* FSeries;
    bool FVisible = true;
    TSeriesPointerStyle FStyle = psRectangle;
    int FHorizSize = 4;
    int FVertSize = 4;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TChartPen> FPen;
};

class TSeriesMarks : public TPersistent {
public:
    explicit TSeriesMarks(TChartSeries* series) : FSeries(series) {}
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);

private:
    TChartSeries* FSeries;
    bool FVisible = false;
};

// A series of (x, y) points. A series belongs to the chart given as ParentChart (its owner component may
// be another); it leaves the chart when it is freed.
class TChartSeries : public TComponent {
public:
    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;

    TChart* GetParentChart() const { return FParentChart; }
    void SetParentChart(TChart* value);
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value);
    TColor GetSeriesColor() const { return FSeriesColor; }
    virtual void SetSeriesColor(TColor value);
    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    bool GetShowInLegend() const { return FShowInLegend; }
    void SetShowInLegend(bool value);
    TSeriesMarks* GetMarks() const { return FMarks.get(); }
    TChartValueList* GetXValues() const { return FXValues.get(); }
    TChartValueList* GetYValues() const { return FYValues.get(); }

    // Appends a point and returns its index. An ascending X list keeps its order: a point is inserted
    // after the last point whose X is not greater. clDefault (or clNone) takes the series colour.
    int AddXY(double x, double y, const AnsiString& label = "", TColor color = clDefault);
    int Add(double y, const AnsiString& label = "", TColor color = clDefault);
    // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    void Delete(int index);
    void Clear();
    int GetCount() const { return FXValues->GetCount(); }
    int Count() const { return GetCount(); }
    double GetXValue(int index) const { return FXValues->GetValue(index); }
    double GetYValue(int index) const { return FYValues->GetValue(index); }
    double XValue(int index) const { return GetXValue(index); }
    double YValue(int index) const { return GetYValue(index); }
    TColor GetValueColor(int index) const;
    AnsiString GetXLabel(int index) const;

    // Points from a dataset (or a TDataSource): every record gives one point, X from the XValues
    // ValueSource field (the record number when it is empty), Y from the YValues ValueSource field.
    TComponent* GetDataSource() const { return FDataSource; }
    void SetDataSource(TComponent* value);
    // Reads the points again from the data source (the chart does this before it draws when the
    // dataset has changed since the last read).
    void CheckDataSource();

    virtual bool HasPointer() const { return false; }
    virtual TSeriesPointer* GetPointer() const { return nullptr; }
    virtual TChartPen* GetLinePen() const { return nullptr; }
    // Copies style and points (not the owner or the chart).
    void Assign(TPersistent* source) override;
    // A new series of the same kind, unowned.
    virtual std::unique_ptr<TChartSeries> CloneEmpty() const = 0;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TChart;
    friend class TSeriesPointer;
    friend class TSeriesMarks;
    friend class TChartValueList;
    void Repaint();
    // Draws the points inside the chart's plot rectangle.
    virtual void DrawSeries(TCanvas* canvas, const class TChartPlot& plot) = 0;
    virtual void DrawLegendSymbol(TCanvas* canvas, const TRect& rect, double scale);
    void DrawPointers(TCanvas* canvas, const TChartPlot& plot);
    bool FDrawLines = true;

private:
    TDataSet* SourceDataSet() const;
    TChart* FParentChart = nullptr;
    AnsiString FTitle;
    TColor FSeriesColor = clRed;
    bool FActive = true;
    bool FShowInLegend = true;
    std::unique_ptr<TSeriesMarks> FMarks;
    std::unique_ptr<TChartValueList> FXValues;
    std::unique_ptr<TChartValueList> FYValues;
    std::vector<TColor> FColors;
    std::vector<AnsiString> FLabels;
    TComponent* FDataSource = nullptr;
    std::unique_ptr<class TSeriesDataLink> FDataLink;
    bool FDataStale = false;
};

// Lines between the points, each point optionally marked by its pointer.
class TCustomLineSeries : public TChartSeries {
public:
    explicit TCustomLineSeries(TComponent* owner);
    ~TCustomLineSeries() override;
    TChartPen* GetLinePen() const override { return FLinePen.get(); }
    TSeriesPointer* GetPointer() const override { return FPointer.get(); }
    bool HasPointer() const override { return true; }
    void SetSeriesColor(TColor value) override;

protected:
    void DrawSeries(TCanvas* canvas, const TChartPlot& plot) override;
    std::unique_ptr<TChartPen> FLinePen;
    std::unique_ptr<TSeriesPointer> FPointer;
};

class TLineSeries : public TCustomLineSeries {
public:
    explicit TLineSeries(TComponent* owner);
    std::unique_ptr<TChartSeries> CloneEmpty() const override;
};

// Pointers only, no lines.
class TPointSeries : public TCustomLineSeries {
public:
    explicit TPointSeries(TComponent* owner);
    std::unique_ptr<TChartSeries> CloneEmpty() const override;
};

// A plain polyline for many points: no pointers, and points that fall on the same pixel column are
// drawn as one vertical stroke, so tens of thousands of points cost no more than the plot is wide.
class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TComponent* owner);
    ~TFastLineSeries() override;
    TChartPen* GetLinePen() const override { return FLinePen.get(); }
    void SetSeriesColor(TColor value) override;
    std::unique_ptr<TChartSeries> CloneEmpty() const override;
    // Neighbouring points further apart than this in X are not joined: the line breaks where the
    // data have a gap (a time no value was taken), instead of pretending a smooth change across it.
    // 0, the default, joins every point.
    double GetMaxGap() const { return FMaxGap; }
    void SetMaxGap(double value);

protected:
    void DrawSeries(TCanvas* canvas, const TChartPlot& plot) override;

private:
    std::unique_ptr<TChartPen> FLinePen;
    double FMaxGap = 0;
};

// Where the axes map values to device pixels while one picture is drawn.
class TChartPlot {
public:
    TRect Area;           // the plot rectangle (device pixels)
    double XLow = 0, XHigh = 1, YLow = 0, YHigh = 1;
    bool XInverted = false, YInverted = false;
    double Scale = 1;     // device pixels per screen pixel
    double XToPixel(double x) const;
    double YToPixel(double y) const;
};

class TChart : public TCustomControl {
public:
    explicit TChart(TComponent* owner);
    ~TChart() override;

    TChartAxis* GetBottomAxis() const { return FBottomAxis.get(); }
    TChartAxis* GetLeftAxis() const { return FLeftAxis.get(); }
    TChartAxis* BottomAxis() const { return GetBottomAxis(); }
    TChartAxis* LeftAxis() const { return GetLeftAxis(); }
    TChartLegend* GetLegend() const { return FLegend.get(); }
    TChartTitle* GetTitle() const { return FTitle.get(); }
    bool GetView3D() const { return FView3D; }
    // Pictures are always flat; the setting is kept for forms that switch it off.
    void SetView3D(bool value) { FView3D = value; }
    // Colour of the plot area; clNone (default) leaves the chart's Color.
    TColor GetBackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    // Margins around the whole picture, in pixels.
    int GetMarginLeft() const { return FMargins.Left; }
    int GetMarginTop() const { return FMargins.Top; }
    int GetMarginRight() const { return FMargins.Right; }
    int GetMarginBottom() const { return FMargins.Bottom; }
    void SetMarginLeft(int value);
    void SetMarginTop(int value);
    void SetMarginRight(int value);
    void SetMarginBottom(int value);

    int GetSeriesCount() const { return static_cast<int>(FSeries.size()); }
    int SeriesCount() const { return GetSeriesCount(); }
    // EListError outside 0 .. SeriesCount - 1.
    TChartSeries* GetSeries(int index) const;
    TChartSeries* Series(int index) const { return GetSeries(index); }
    void AddSeries(TChartSeries* series);
    void RemoveSeries(TChartSeries* series);
    void RemoveAllSeries();

    // Draws the whole chart into rect of canvas. A canvas whose font resolution is above 96 (a printer
    // page) gets fonts, pens and pointers scaled up, so the picture keeps its proportions.
    void Draw(TCanvas* canvas, const TRect& rect);
    // The plot rectangle of the last picture drawn (device pixels of that canvas).
    TRect GetChartRect() const { return FLastPlot.Area; }
    // Copies every setting and series (with its points) into a new unowned chart: what a printed page
    // keeps of the chart as it was.
    std::unique_ptr<TChart> CreateSnapshot() const;

    // Print margins in per cent of the page (left, top, right, bottom).
    TRect GetPrintMargins() const { return FPrintMargins; }
    void SetPrintMargins(const TRect& value) { FPrintMargins = value; }
    // Prints the chart on one page of the process's printer (Printers.h), inside the print margins.
    void Print();
    // Prints in landscape; the printer's orientation is restored afterwards.
    void PrintLandscape();

    // Called by series and axes when something shown changed.
    void SeriesChanged();

protected:
    void Paint() override;
    // Paint fills the whole client area with the chart's colour before anything else: the background is
    // not filled a first time before it.
    void WMEraseBkgnd(TWMEraseBkgnd& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TChartSeries;
    struct TAxesLayout;

    // The steps of Draw, in the order they paint; each takes what is left of the chart's area.
    void RefreshStaleSeries();
    void DrawBackground(TCanvas* canvas, const TRect& rect);
    void DrawTitle(TCanvas* canvas, TRect& area, double scale);
    void DrawLegend(TCanvas* canvas, TRect& area, double scale);
    bool BottomAxisShowsDateTime() const;
    // Sizes the labels and sets FLastPlot; false when no plot rectangle is left.
    bool LayOutAxes(TCanvas* canvas, const TRect& area, double scale, TAxesLayout& layout);
    void DrawPlotBackground(TCanvas* canvas);
    void DrawGridLines(TCanvas* canvas, const TAxesLayout& layout);
    void DrawLeftAxis(TCanvas* canvas, const TAxesLayout& layout);
    void DrawBottomAxis(TCanvas* canvas, const TAxesLayout& layout);
    void DrawSeriesInPlot(TCanvas* canvas);

    std::unique_ptr<TChartAxis> FBottomAxis;
    std::unique_ptr<TChartAxis> FLeftAxis;
    std::unique_ptr<TChartLegend> FLegend;
    std::unique_ptr<TChartTitle> FTitle;
    std::vector<TChartSeries*> FSeries;
    bool FView3D = true;
    TColor FBackColor = clNone;
    TRect FMargins{10, 10, 10, 10};
    TRect FPrintMargins{15, 15, 15, 15};
    TChartPlot FLastPlot;
};
