// The banded report engine: a report (TQuickRep) placed on a form, its bands and the printable
// components inside them. Prepare lays the bands out page by page and records every page as a list of
// drawing operations in 96-dpi page pixels, which can be replayed on any canvas: the preview at any zoom,
// the printer at its own resolution, a PDF file.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/controls/Printers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TChart;
class TDataSet;
class TQuickRep;
class TQRBand;

// Millimetres to the 96-dpi page pixels every report position is given in.
int MillimetresToPixels(double millimetres);
// The size text takes in font at 96 dpi.
TSize QRTextExtent(TFont* font, const AnsiString& text);
// The height text takes in font at 96 dpi when it is wrapped at width.
int QRWrappedTextHeight(TFont* font, const AnsiString& text, int width);
// How far the font's letters rise above the line's baseline (96-dpi pixels): texts of different sizes
// on one line share a baseline when their tops differ by the difference of their ascents.
int QRTextAscent(TFont* font);

// Which sides of a component or band get a line.
class TQRFrame : public TPersistent {
public:
    bool GetDrawTop() const { return FDrawTop; }
    void SetDrawTop(bool value) { FDrawTop = value; }
    bool GetDrawBottom() const { return FDrawBottom; }
    void SetDrawBottom(bool value) { FDrawBottom = value; }
    bool GetDrawLeft() const { return FDrawLeft; }
    void SetDrawLeft(bool value) { FDrawLeft = value; }
    bool GetDrawRight() const { return FDrawRight; }
    void SetDrawRight(bool value) { FDrawRight = value; }
    // All four sides at once.
    void SetAll(bool value) { FDrawTop = FDrawBottom = FDrawLeft = FDrawRight = value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int GetWidth() const { return FWidth; }
    void SetWidth(int value) { FWidth = value < 1 ? 1 : value; }
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value) { FStyle = value; }
    bool AnySide() const { return FDrawTop || FDrawBottom || FDrawLeft || FDrawRight; }
    void Assign(TPersistent* source) override;

private:
    bool FDrawTop = false;
    bool FDrawBottom = false;
    bool FDrawLeft = false;
    bool FDrawRight = false;
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

// One drawing operation of a recorded page, in 96-dpi page pixels. A long report keeps every operation of
// every page, so the members are ordered and sized to take 72 bytes: the font of a text and the picture of
// a chart share one slot, a plain pointer to what the report keeps once for all its pages (see TQRPage::Keep).
struct TQRDrawOp {
    enum TKind : std::uint8_t { dkText, dkFill, dkLine, dkRectangle, dkEllipse, dkChart };
    AnsiString Text;
    TRect Rect;
    TColor Color = clBlack;        // fill colour, line and pen colour
    TColor BrushColor = clNone;    // shapes: clNone leaves the inside empty
    int PenWidth = 1;
    TKind Kind = dkFill;
    TAlignment Alignment : 8 = taLeftJustify;
    TPenStyle PenStyle : 8 = psSolid;
    bool WordWrap : 1 = false;
    // An auto-sized text's box was measured at 96 dpi; on a device whose glyphs come out wider it grows
    // away from its aligned edge instead of losing its last letters.
    bool GrowToText : 1 = false;

    // A text's font at 96 dpi; null for other operations.
    TFont* GetFont() const { return Kind == dkText ? static_cast<TFont*>(FShared) : nullptr; }
    // font must live as long as the page: one the page keeps (TQRPage::Keep).
    void SetFont(TFont* font) { FShared = font; }
    // A chart operation's picture; null for other operations.
    TChart* GetChart() const;
    // chart must live as long as the page: one the page keeps (TQRPage::Keep).
    void SetChart(TChart* chart);

private:
    TPersistent* FShared = nullptr;
};
static_assert(sizeof(TQRDrawOp) <= 72, "a recorded operation grew: every page of a long report keeps each one");

// The fonts and chart pictures the operations of a report's pages point to, each kept once however many
// operations use it.
class TQRPageObjects {
public:
    // Keeps object (if not kept already) and returns the pointer the operations hold.
    template <class T>
    T* Keep(const std::shared_ptr<T>& object)
    {
        // A run of operations mostly uses the font the one before used: no reference counting for those.
        if (object.get() != FLast)
            KeepNew(object);
        return object.get();
    }

private:
    void KeepNew(std::shared_ptr<TPersistent> object);
    std::vector<std::shared_ptr<TPersistent>> FObjects;
    std::unordered_set<const TPersistent*> FKept;
    const TPersistent* FLast = nullptr;
};

// A prepared page: what was printed on it, in order.
class TQRPage {
public:
    // A page on its own keeps its own fonts and pictures; the pages of a report share the report's.
    TQRPage(int width, int height, std::shared_ptr<TQRPageObjects> objects = nullptr)
        : FWidth(width), FHeight(height),
          FObjects(objects ? std::move(objects) : std::make_shared<TQRPageObjects>()) {}
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    const std::vector<TQRDrawOp>& GetOps() const { return FOps; }
    void Add(TQRDrawOp op) { FOps.push_back(std::move(op)); }
    // Keeps a font or chart picture for the page's operations (and its report's other pages) as long as
    // the page lives, and returns the pointer an operation holds.
    template <class T>
    T* Keep(const std::shared_ptr<T>& object) { return FObjects->Keep(object); }
    // Makes room for count more operations at once.
    void Reserve(size_t count) { FOps.reserve(FOps.size() + count); }
    // Gives back the room beyond spare more operations (a long report keeps every page).
    void Compact(size_t spare);
    // The texts of the page in the order they were printed.
    std::vector<AnsiString> Texts() const;
    // Replays the page onto canvas with its top-left corner at origin, at dpi device pixels per inch
    // (96 draws the page 1:1).
    void Draw(TCanvas* canvas, TPoint origin, int dpi) const;

private:
    int FWidth;
    int FHeight;
    std::vector<TQRDrawOp> FOps;
    std::shared_ptr<TQRPageObjects> FObjects;
};

enum TQRBandType { rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbPageFooter, rbSummary };

// A component a band prints. Positions are relative to the band.
class TQRPrintable : public TGraphicControl {
public:
    explicit TQRPrintable(TComponent* owner);
    ~TQRPrintable() override;

    TQRFrame* GetFrame() const { return FFrame.get(); }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Aligned to the band's edges (Alignment tells which) instead of its own position.
    bool GetAlignToBand() const { return FAlignToBand; }
    void SetAlignToBand(bool value) { FAlignToBand = value; }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Records what the component prints on page, its band's top-left corner at bandOrigin.
    virtual void Print(TQuickRep* report, TQRPage& page, TPoint bandOrigin, int bandWidth);
    // The lowest line (band coordinates) the component prints on now; a stretching text may go lower
    // than its own bottom and the band grows with it.
    virtual int PrintBottom(TQuickRep* report) const;

protected:
    void Paint() override;
    // The rectangle the component prints into, band alignment applied.
    TRect PrintRect(TPoint bandOrigin, int bandWidth, int width) const;
    void PrintFrame(TQRPage& page, const TRect& rect) const;

private:
    std::unique_ptr<TQRFrame> FFrame;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignToBand = false;
    bool FTransparent = false;
};

using TQRBandBeforePrintEvent = std::function<void(TQRBand* sender, bool& printBand)>;

// A band: a strip of the page as wide as the report's printable width, printed whole (never split).
class TQRBand : public TCustomControl {
public:
    explicit TQRBand(TComponent* owner);
    ~TQRBand() override;

    TQRBandType GetBandType() const { return FBandType; }
    void SetBandType(TQRBandType value);
    TQRFrame* GetFrame() const { return FFrame.get(); }
    TQuickRep* GetReport() const;
    void SetParent(TWinControl* value) override;
    // The height the band prints with now: its own, or more when a stretching text needs it.
    int PrintHeight(TQuickRep* report) const;
    // Records the band's frame and its visible components with its top-left corner at origin.
    void PrintContents(TQuickRep* report, TQRPage& page, TPoint origin, int width, int height);

    // Called before each printing of the band; printBand false leaves it out this time.
    TQRBandBeforePrintEvent BeforePrint;
    TNotifyEvent AfterPrint;

protected:
    void Paint() override;

private:
    TQRBandType FBandType = rbDetail;
    std::unique_ptr<TQRFrame> FFrame;
};

enum TQRPaperSize { A4, Letter };

// Page set-up: size in millimetres, orientation and margins.
class TQRPageSetup : public TPersistent {
public:
    explicit TQRPageSetup(TQuickRep* report) : FReport(report) {}
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation value);
    TQRPaperSize GetPaperSize() const { return FPaperSize; }
    void SetPaperSize(TQRPaperSize value);
    double GetTopMargin() const { return FTopMargin; }
    void SetTopMargin(double value);
    double GetBottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(double value);
    double GetLeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(double value);
    double GetRightMargin() const { return FRightMargin; }
    void SetRightMargin(double value);
    // Paper width and height in millimetres, orientation applied.
    double GetWidth() const;
    double GetLength() const;

private:
    void Changed();
    void CheckMargin(double value) const;
    TQuickRep* FReport;
    TPrinterOrientation FOrientation = poPortrait;
    TQRPaperSize FPaperSize = A4;
    double FTopMargin = 10;
    double FBottomMargin = 10;
    double FLeftMargin = 10;
    double FRightMargin = 10;
};

enum TQuickRepOption { FirstPageHeader, LastPageFooter };
using TQuickRepOptions = TSet<TQuickRepOption>;

// The words of the preview window's print and close buttons and of its page counter, whose two "%s"
// take the page shown and the number of pages. A program gives its own language here.
struct TQRPreviewTexts {
    AnsiString Print = "Print";
    AnsiString Close = "Close";
    AnsiString Page = "Page %s of %s";
};

using TQRNotifyOperationEvent = std::function<void(TObject* sender, bool& moreData)>;
using TQRReportBeforePrintEvent = std::function<void(TQuickRep* sender, bool& printReport)>;

// The report. Its bands are its child controls; the detail band prints once per record of DataSet
// (once in all when there is no dataset and no OnNeedData).
class TQuickRep : public TCustomControl {
public:
    explicit TQuickRep(TComponent* owner);
    ~TQuickRep() override;

    TQRPageSetup* GetPage() const { return FPage.get(); }
    TQRPageSetup* Page() const { return GetPage(); }
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    AnsiString GetReportTitle() const { return FReportTitle; }
    void SetReportTitle(const AnsiString& value) { FReportTitle = value; }
    // FirstPageHeader: the page header prints on the first page too; LastPageFooter: the page footer
    // prints on the last page too. Both are on by default.
    TQuickRepOptions GetOptions() const { return FOptions; }
    void SetOptions(TQuickRepOptions value) { FOptions = value; }

    // Page size and the printable band width in 96-dpi pixels.
    int PageWidthPixels() const;
    int PageHeightPixels() const;
    int BandWidthPixels() const;
    // The bands in the order the report lays them out, and the first band of a type (nullptr if none).
    std::vector<TQRBand*> Bands() const;
    TQRBand* BandOfType(TQRBandType type) const;
    // Places the bands below each other at the report's margins with the printable width.
    void ArrangeBands();

    // Lays the report out into pages. Raises what the dataset or an event raises; the pages of a
    // failed run are discarded.
    void Prepare();
    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    // EListError outside 0 .. PageCount - 1.
    const TQRPage& GetPrintedPage(int index) const;
    // While printing: the current page number (from 1) and the number of the current detail record.
    int GetPageNumber() const { return FPageNumber; }
    int GetDetailNumber() const { return FDetailNumber; }

    // Prepares (when not prepared since the last change) and shows the pages in a preview window of
    // its own, with page navigation and a print button; PreviewModal returns when it is closed.
    void Preview();
    void PreviewModal();
    const TQRPreviewTexts& GetPreviewTexts() const { return FPreviewTexts; }
    void SetPreviewTexts(const TQRPreviewTexts& value) { FPreviewTexts = value; }
    // Prepares and prints all pages on the process's printer.
    void Print();
    // Prepares and writes all pages into a PDF file.
    void ExportToPdf(const AnsiString& fileName);
    // Prints the prepared pages on printer (the report's orientation is set on it for the run).
    void PrintPages(TPrinter* printer);

    TQRReportBeforePrintEvent BeforePrint;
    TNotifyEvent AfterPrint;
    TQRNotifyOperationEvent OnNeedData;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;

private:
    friend class TQRPageSetup;
    struct TLayout;
    bool PrintBand(TLayout& layout, TQRBand* band);
    void RecordBand(TQRBand* band, TQRPage& page, int top, int height);
    void StartPage(TLayout& layout);

    std::unique_ptr<TQRPageSetup> FPage;
    TDataSet* FDataSet = nullptr;
    AnsiString FReportTitle;
    TQRPreviewTexts FPreviewTexts;
    TQuickRepOptions FOptions{FirstPageHeader, LastPageFooter};
    std::vector<TQRPage> FPages;
    // The fonts and pictures of FPages' operations.
    std::shared_ptr<TQRPageObjects> FPageObjects;
    int FPageNumber = 0;
    int FDetailNumber = 0;
};
