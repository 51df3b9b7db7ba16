// The report engine: band layout into pages, recorded pages replayed on any canvas, printing, PDF
// export and the preview window.

#include "framework/report/QuickRpt.h"

#include "framework/chart/Chart.h"
#include "framework/chart/VectorPaint.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/data/DB.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <utility>

// Reports are laid out in pixels of 96 to the inch, and `TQRPage::Draw` later scales from that
// unit. Each length is rounded to the nearest pixel on its own: A4's 210 mm is 793.7 and becomes
// 794, its 297 mm is 1122.5 and becomes 1123.
int MillimetresToPixels(double millimetres)
{
    return static_cast<int>(std::lround(millimetres * 96.0 / 25.4));
}

// Measures on an off-screen canvas, so no window or printer is needed. The result is in that
// bitmap's pixels, not those of the printer the page may end up on.
TSize QRTextExtent(TFont* font, const AnsiString& text)
{
    // One measuring bitmap for the UI thread, which is where reports are laid out.
    static TBitmap measure;
    // True on the first call only; later calls find the width already at 1 and reuse the bitmap.
    if (measure.GetWidth() == 0)
        measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(font);
    return canvas->TextExtent(text);
}

// Gives the height the text takes when broken at word ends to fit `width`. The word-break and
// no-prefix flags are those `TQRPage::Draw` uses for wrapped text, so measuring and drawing treat
// the text alike, an ampersand included.
int QRWrappedTextHeight(TFont* font, const AnsiString& text, int width)
{
    static TBitmap measure;
    if (measure.GetWidth() == 0)
        measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(font);
    // Starts with no height; the width is raised to at least 1, so a zero or negative width still
    // gives a usable rectangle.
    TRect rect{0, 0, std::max(1, width), 0};
    // With `tfCalcRect` nothing is drawn: the call only moves the rectangle's bottom down to fit
    // the text, and the height is read from it.
    canvas->TextRect(rect, text, TTextFormat{tfCalcRect, tfWordBreak, tfNoPrefix});
    return rect.Height();
}

int QRTextAscent(TFont* font)
{
    static TBitmap measure;
    if (measure.GetWidth() == 0)
        measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(font);
    TEXTMETRIC metrics{};
    // When the metrics can't be read, the full height of a letter stands in for the ascent, so the
    // caller still gets a usable figure.
    return GetTextMetrics(canvas->GetHandle(), &metrics) ? metrics.tmAscent : canvas->TextHeight(AnsiString("E"));
}

void TQRFrame::Assign(TPersistent* source)
{
    // A source of another type is left to the base class, and no field here changes. A frame
    // copies sides, colour, width and style together.
    auto* frame = dynamic_cast<TQRFrame*>(source);
    if (!frame) {
        TPersistent::Assign(source);
        return;
    }
    FDrawTop = frame->FDrawTop;
    FDrawBottom = frame->FDrawBottom;
    FDrawLeft = frame->FDrawLeft;
    FDrawRight = frame->FDrawRight;
    FColor = frame->FColor;
    FWidth = frame->FWidth;
    FStyle = frame->FStyle;
}

// --- recorded pages ------------------------------------------------------------------------------

TChart* TQRDrawOp::GetChart() const
{
    // `FShared` is an untyped slot, so `Kind` decides whether the cast is valid. `SetChart`
    // doesn't set `Kind`; an operation holding a chart must also be marked `dkChart`, or this
    // returns null.
    return Kind == dkChart ? static_cast<TChart*>(FShared) : nullptr;
}

void TQRDrawOp::SetChart(TChart* chart)
{
    FShared = chart;
}

// Takes a share in an object that recorded operations point to by plain pointer. `FKept` holds the
// addresses for a quick duplicate test and `FObjects` holds the ownership; an address can't be
// reused by another object while its owner is in `FObjects`.
void TQRPageObjects::KeepNew(std::shared_ptr<TPersistent> object)
{
    // Set even when the object turns out to be kept already, so it names the object passed last,
    // not the one added last.
    FLast = object.get();
    if (FKept.insert(object.get()).second)
        FObjects.push_back(std::move(object));
}

// Copies the texts in recording order, which is the order the bands were printed; a page footer's
// texts come last.
std::vector<AnsiString> TQRPage::Texts() const
{
    std::vector<AnsiString> texts;
    for (const TQRDrawOp& op : FOps)
        if (op.Kind == TQRDrawOp::dkText)
            texts.push_back(op.Text);
    return texts;
}

// Gives back unused room but keeps space for `spare` more operations. With 100 operations, a spare
// of 8 and a capacity of 160, the list is rebuilt with room for 108; at a capacity of 108 or less
// nothing happens.
void TQRPage::Compact(size_t spare)
{
    if (FOps.capacity() <= FOps.size() + spare)
        return;
    std::vector<TQRDrawOp> ops;
    ops.reserve(FOps.size() + spare);
    std::move(FOps.begin(), FOps.end(), std::back_inserter(ops));
    // The old, larger storage now belongs to the local vector and is freed on return.
    FOps.swap(ops);
}

// Replays the recorded operations in order, so later ones cover earlier ones. `origin` is in the
// target's pixels and isn't scaled. At 600 dpi the scale is 6.25, so a recorded 100 lands 625
// pixels from the origin.
void TQRPage::Draw(TCanvas* canvas, TPoint origin, int dpi) const
{
    const double scale = dpi / 96.0;
    auto x = [&](int value) { return origin.X + static_cast<int>(std::lround(value * scale)); };
    auto y = [&](int value) { return origin.Y + static_cast<int>(std::lround(value * scale)); };
    // Maps the edges, not a position and a size, so rectangles that share an edge still share it
    // after rounding. At half scale, 1 to 4 becomes 1 to 2 and its neighbour 4 to 7 starts at 2.
    auto mapRect = [&](const TRect& r) { return TRect{x(r.Left), y(r.Top), x(r.Right), y(r.Bottom)}; };
    auto usePen = [&](const TQRDrawOp& op) {
        canvas->GetPen()->SetStyle(op.PenStyle);
        canvas->GetPen()->SetColor(op.Color);
        canvas->GetPen()->SetMode(pmCopy);
        // A thin pen at a small zoom would round to 0; it's kept at 1 pixel so that frames stay
        // visible in the preview.
        canvas->GetPen()->SetWidth(std::max(1, static_cast<int>(std::lround(op.PenWidth * scale))));
    };

    // Wide page pens become vectors on a printer; the canvas's pixel pens would make regions of them.
    const bool vector = IsVectorCanvas(canvas);
    TFont* canvasFont = canvas->GetFont();
    const int savedPixelsPerInch = canvasFont->GetPixelsPerInch();
    // Set once for all texts on the page, so fonts are sized for the target's resolution; the old
    // value is put back after the loop because the canvas belongs to the caller.
    canvasFont->SetPixelsPerInch(dpi);
    std::vector<TPoint> lineEnds;
    for (size_t index = 0; index < FOps.size(); ++index) {
        const TQRDrawOp& op = FOps[index];
        const TRect rect = mapRect(op.Rect);
        if (vector && op.Kind == TQRDrawOp::dkLine) {
            // A run of lines in one pen (a band's and its cells' frames) goes to the page as one path.
            lineEnds.clear();
            // Collects the end points in pairs, two per line. `op` stays the first line of the run
            // and each following line is compared with it.
            for (;;) {
                const TRect line = mapRect(FOps[index].Rect);
                lineEnds.push_back({line.Left, line.Top});
                lineEnds.push_back({line.Right, line.Bottom});
                // Tested before the next operation is read, as a run may end with the page's last
                // operation.
                if (index + 1 == FOps.size())
                    break;
                const TQRDrawOp& next = FOps[index + 1];
                if (next.Kind != TQRDrawOp::dkLine || next.Color != op.Color || next.PenWidth != op.PenWidth
                    || next.PenStyle != op.PenStyle)
                    break;
                // Leaves `index` on the last line taken, and the outer loop's step then moves past
                // it. If operations 4 to 6 share a pen and 7 is a text, the loop goes on at 7.
                ++index;
            }
            usePen(op);
            VectorLines(canvas, lineEnds);
            continue;
        }
        switch (op.Kind) {
        case TQRDrawOp::dkText: {
            // `clNone` means no background, so whatever was drawn below the text shows through.
            if (op.BrushColor != clNone) {
                canvas->GetBrush()->SetStyle(bsSolid);
                canvas->GetBrush()->SetColor(op.BrushColor);
                canvas->FillRect(rect);
            }
            canvasFont->Assign(op.GetFont());
            // Comes after the background fill, which needs a solid brush; the text itself is then
            // drawn without a background of its own.
            canvas->GetBrush()->SetStyle(bsClear);
            TTextFormat format{tfNoPrefix};
            format += op.Alignment == taCenter ? tfCenter : op.Alignment == taRightJustify ? tfRight : tfLeft;
            format += op.WordWrap ? tfWordBreak : tfSingleLine;
            TRect textRect = rect;
            // A line is as high as its font at the resolution it is drawn at: a box measured at the screen's
            // resolution may end above the descenders of the same text set at a printer's.
            if (!op.WordWrap)
                textRect.Bottom = std::max(textRect.Bottom, textRect.Top + canvas->TextHeight(op.Text) + 1);
            // Widens the box when the text is wider at this resolution than the room recorded for
            // it. The side that alignment anchors stays put: right-aligned text grows to the left,
            // left-aligned text to the right.
            if (op.GrowToText && !op.WordWrap) {
                const int extra = canvas->TextWidth(op.Text) + 1 - textRect.Width();
                if (extra > 0) {
                    if (op.Alignment == taRightJustify)
                        textRect.Left -= extra;
                    else if (op.Alignment == taCenter) {
                        // The odd pixel goes to the right. A box of 50 with a text of 60 has an
                        // `extra` of 11: 5 on the left and 6 on the right.
                        textRect.Left -= extra / 2;
                        textRect.Right += extra - extra / 2;
                    } else
                        textRect.Right += extra;
                }
            }
            canvas->TextRect(textRect, op.Text, format);
            break;
        }
        case TQRDrawOp::dkFill:
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(op.Color);
            canvas->FillRect(rect);
            break;
        case TQRDrawOp::dkLine:
            usePen(op);
            canvas->MoveTo(rect.Left, rect.Top);
            canvas->LineTo(rect.Right, rect.Bottom);
            break;
        case TQRDrawOp::dkRectangle:
        case TQRDrawOp::dkEllipse:
            usePen(op);
            if (op.BrushColor == clNone) {
                // A shape without a fill colour is drawn as an outline only.
                canvas->GetBrush()->SetStyle(bsClear);
            } else {
                canvas->GetBrush()->SetStyle(bsSolid);
                canvas->GetBrush()->SetColor(op.BrushColor);
            }
            if (op.Kind == TQRDrawOp::dkRectangle)
                vector ? VectorRectangle(canvas, rect) : canvas->Rectangle(rect);
            else
                vector ? VectorEllipse(canvas, rect) : canvas->Ellipse(rect);
            break;
        case TQRDrawOp::dkChart:
            // The chart isn't tested for null, so whoever records a `dkChart` operation must also
            // call `SetChart`.
            op.GetChart()->Draw(canvas, rect);
            break;
        }
    }
    canvasFont->SetPixelsPerInch(savedPixelsPerInch);
}

// --- printable base ------------------------------------------------------------------------------

TQRPrintable::TQRPrintable(TComponent* owner) : TGraphicControl(owner), FFrame(std::make_unique<TQRFrame>())
{
    SetBounds(0, 0, 65, 17);
    SetColor(clWhite);
}

TQRPrintable::~TQRPrintable() = default;

void TQRPrintable::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    Invalidate();
}

void TQRPrintable::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    Invalidate();
}

// Places a box of the given width on the page. The width is a parameter because what is printed
// may be wider or narrower than the component. With `FAlignToBand` the component's own left is
// ignored: a width of 100 in a band of 700 starts at 600 when right-aligned and at 300 when
// centred.
TRect TQRPrintable::PrintRect(TPoint bandOrigin, int bandWidth, int width) const
{
    int left = GetLeft();
    if (FAlignToBand) {
        if (FAlignment == taLeftJustify)
            left = 0;
        else if (FAlignment == taRightJustify)
            left = bandWidth - width;
        else
            left = (bandWidth - width) / 2;
    }
    return Bounds(bandOrigin.X + left, bandOrigin.Y + GetTop(), width, GetHeight());
}

namespace {

// The frame of a printable or a band: one line per side it draws, the bottom and right edges inside the
// rectangle so that neighbouring frames meet instead of overlapping.
void DrawFrame(const TQRFrame& frame, TQRPage& page, const TRect& rect)
{
    if (!frame.AnySide())
        return;
    // Records one line in page pixels with the frame's pen. Since all sides use the same pen, a
    // vector canvas can join them into one path.
    auto line = [&](int x1, int y1, int x2, int y2) {
        TQRDrawOp op;
        op.Kind = TQRDrawOp::dkLine;
        op.Rect = {x1, y1, x2, y2};
        op.Color = frame.GetColor();
        op.PenWidth = frame.GetWidth();
        op.PenStyle = frame.GetStyle();
        page.Add(std::move(op));
    };
    if (frame.GetDrawTop())
        line(rect.Left, rect.Top, rect.Right, rect.Top);
    // A rectangle from 0 to 20 has its bottom line at 19, and the band below can draw its top line
    // at 20.
    if (frame.GetDrawBottom())
        line(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
    if (frame.GetDrawLeft())
        line(rect.Left, rect.Top, rect.Left, rect.Bottom);
    if (frame.GetDrawRight())
        line(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
}

}  // namespace

void TQRPrintable::PrintFrame(TQRPage& page, const TRect& rect) const
{
    DrawFrame(*FFrame, page, rect);
}

// Records just the frame. A derived component overrides this to record its content too, and can
// reuse `PrintRect` and `PrintFrame`.
void TQRPrintable::Print(TQuickRep*, TQRPage& page, TPoint bandOrigin, int bandWidth)
{
    PrintFrame(page, PrintRect(bandOrigin, bandWidth, GetWidth()));
}

// The lowest line the component needs, counted from the top of its band. `TQRBand::PrintHeight`
// takes the largest of these, so a component whose content can grow overrides it.
int TQRPrintable::PrintBottom(TQuickRep*) const
{
    return GetTop() + GetHeight();
}

// Draws a dotted outline on the screen. It records nothing, so it doesn't appear on printed pages.
void TQRPrintable::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clGray);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, GetWidth(), GetHeight());
}

// --- bands ---------------------------------------------------------------------------------------

TQRBand::TQRBand(TComponent* owner) : TCustomControl(owner), FFrame(std::make_unique<TQRFrame>())
{
    SetBounds(0, 0, 200, 40);
    SetColor(clWhite);
}

TQRBand::~TQRBand() = default;

void TQRBand::SetBandType(TQRBandType value)
{
    if (FBandType == value)
        return;
    FBandType = value;
    // The type decides the band's place in the report, so the bands are stacked anew.
    if (TQuickRep* report = GetReport())
        report->ArrangeBands();
}

// Null while the band has no parent or sits on a control that isn't a report; callers test for
// that.
TQuickRep* TQRBand::GetReport() const
{
    return dynamic_cast<TQuickRep*>(GetParent());
}

void TQRBand::SetParent(TWinControl* value)
{
    // Read before the base call, which changes the parent. The report the band leaves closes the
    // gap, and the one it joins makes room; with an unchanged parent the bands are arranged just
    // once.
    TQuickRep* previous = GetReport();
    TCustomControl::SetParent(value);
    if (previous && previous != GetParent())
        previous->ArrangeBands();
    if (TQuickRep* report = GetReport())
        report->ArrangeBands();
}

// Never less than the height set for the band. A band of 40 with a visible component reaching down
// to 65 prints 65 high; hidden components don't count.
int TQRBand::PrintHeight(TQuickRep* report) const
{
    int height = GetHeight();
    for (TControl* control : FControls)
        if (auto* printable = dynamic_cast<TQRPrintable*>(control); printable && printable->GetVisible())
            height = std::max(height, printable->PrintBottom(report));
    return height;
}

// Components are recorded in control order and the frame last, so its lines lie over them. The
// height comes from the caller, so the frame surrounds a band that has grown.
void TQRBand::PrintContents(TQuickRep* report, TQRPage& page, TPoint origin, int width, int height)
{
    for (TControl* control : FControls)
        if (auto* printable = dynamic_cast<TQRPrintable*>(control); printable && printable->GetVisible())
            printable->Print(report, page, origin, width);
    DrawFrame(*FFrame, page, Bounds(origin.X, origin.Y, width, height));
}

// Colours the band on the screen; `PrintContents` records no such fill for the page.
void TQRBand::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
}

// --- page set-up ---------------------------------------------------------------------------------

void TQRPageSetup::Changed()
{
    // Every setter ends here, so the report takes on the new page size and margins at once. A
    // set-up without a report just keeps its values.
    if (FReport)
        FReport->ArrangeBands();
}

void TQRPageSetup::CheckMargin(double value) const
{
    // The negated comparison also catches NaN, for which every comparison is false. The setters
    // check first, so a rejected value leaves the old margin in place.
    if (!(value >= 0) || !std::isfinite(value))
        throw EInvalidOperation("Page margins must be zero or more millimetres");
}

void TQRPageSetup::SetOrientation(TPrinterOrientation value)
{
    if (FOrientation == value)
        return;
    FOrientation = value;
    Changed();
}

void TQRPageSetup::SetPaperSize(TQRPaperSize value)
{
    if (FPaperSize == value)
        return;
    FPaperSize = value;
    Changed();
}

void TQRPageSetup::SetTopMargin(double value)
{
    CheckMargin(value);
    FTopMargin = value;
    Changed();
}

void TQRPageSetup::SetBottomMargin(double value)
{
    CheckMargin(value);
    FBottomMargin = value;
    Changed();
}

void TQRPageSetup::SetLeftMargin(double value)
{
    CheckMargin(value);
    FLeftMargin = value;
    Changed();
}

void TQRPageSetup::SetRightMargin(double value)
{
    CheckMargin(value);
    FRightMargin = value;
    Changed();
}

// In millimetres, as the page is turned: A4 is 210 wide in portrait and 297 in landscape. Any size
// other than `A4` gets 215.9 by 279.4.
double TQRPageSetup::GetWidth() const
{
    const double shortSide = FPaperSize == A4 ? 210 : 215.9;
    const double longSide = FPaperSize == A4 ? 297 : 279.4;
    return FOrientation == poPortrait ? shortSide : longSide;
}

// The counterpart of `GetWidth`, with the sides swapped; the paper measures in the two methods
// must stay the same.
double TQRPageSetup::GetLength() const
{
    const double shortSide = FPaperSize == A4 ? 210 : 215.9;
    const double longSide = FPaperSize == A4 ? 297 : 279.4;
    return FOrientation == poPortrait ? longSide : shortSide;
}

// --- report --------------------------------------------------------------------------------------

struct TQuickRep::TLayout {
    int Top = 0;          // first line below the top margin
    int Y = 0;            // where the next band goes
    int Bottom = 0;       // last line a band may use (above the page footer)
    int ContentTop = 0;   // where the first body band of the current page starts
};

TQuickRep::TQuickRep(TComponent* owner) : TCustomControl(owner), FPage(std::make_unique<TQRPageSetup>(this))
{
    SetColor(clWhite);
    // The control takes the size of the default page, one screen pixel for each layout pixel. This
    // relies on `FPage`, which is created before the body runs.
    SetBounds(0, 0, PageWidthPixels(), PageHeightPixels());
}

TQuickRep::~TQuickRep() = default;

void TQuickRep::SetDataSet(TDataSet* value)
{
    if (FDataSet == value)
        return;
    // The report asks to be told when the dataset is destroyed and withdraws that request from the
    // old one, which it no longer watches.
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TQuickRep::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The dataset is going away: dropping the pointer makes a later `Prepare` run as if no dataset
    // had been set.
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}

int TQuickRep::PageWidthPixels() const
{
    return MillimetresToPixels(FPage->GetWidth());
}

int TQuickRep::PageHeightPixels() const
{
    return MillimetresToPixels(FPage->GetLength());
}

// The margins are taken off in millimetres and the result is rounded once. A4 portrait with side
// margins of 10 mm leaves 190 mm, or 718 pixels.
int TQuickRep::BandWidthPixels() const
{
    return MillimetresToPixels(FPage->GetWidth() - FPage->GetLeftMargin() - FPage->GetRightMargin());
}

std::vector<TQRBand*> TQuickRep::Bands() const
{
    std::vector<TQRBand*> bands;
    for (int i = 0; i < GetControlCount(); ++i)
        if (auto* band = dynamic_cast<TQRBand*>(GetControl(i)))
            bands.push_back(band);
    // Sorts by the order of the `TQRBandType` values, so changing that enumeration rearranges
    // reports. The stable sort keeps bands of one type in control order.
    std::stable_sort(bands.begin(), bands.end(),
                     [](TQRBand* a, TQRBand* b) { return a->GetBandType() < b->GetBandType(); });
    return bands;
}

// The first band of the type in control order, or null. `Prepare` and `StartPage` find their bands
// this way, so a second band of the same type is arranged on the screen but not printed.
TQRBand* TQuickRep::BandOfType(TQRBandType type) const
{
    for (TQRBand* band : Bands())
        if (band->GetBandType() == type)
            return band;
    return nullptr;
}

// Stacks the bands on the design surface from the top margin down, each as wide as the printable
// area and with its height unchanged. Page breaks play no part here.
void TQuickRep::ArrangeBands()
{
    // A band or a setting can call this before the page set-up exists or while the report is being
    // destroyed; nothing may be moved then.
    if (!FPage || ComponentState().Contains(csDestroying))
        return;
    const int left = MillimetresToPixels(FPage->GetLeftMargin());
    int top = MillimetresToPixels(FPage->GetTopMargin());
    SetBounds(GetLeft(), GetTop(), PageWidthPixels(), PageHeightPixels());
    for (TQRBand* band : Bands()) {
        band->SetBounds(left, top, BandWidthPixels(), band->GetHeight());
        top += band->GetHeight();
    }
}

// The reference points into the report's own list and holds only until the next `Prepare`, which
// empties that list.
const TQRPage& TQuickRep::GetPrintedPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return FPages[static_cast<size_t>(index)];
}

void TQuickRep::RecordBand(TQRBand* band, TQRPage& page, int top, int height)
{
    band->PrintContents(this, page, {MillimetresToPixels(FPage->GetLeftMargin()), top}, BandWidthPixels(), height);
}

// Prints a band at the current position and moves the position down. Returns false, leaving the
// layout alone, when the band is missing, hidden or refused by its handler.
bool TQuickRep::PrintBand(TLayout& layout, TQRBand* band)
{
    if (!band || !band->GetVisible())
        return false;
    bool print = true;
    // Runs before the band is measured, so a handler can still change texts or sizes for this
    // record, and a refused band takes no room.
    if (band->BeforePrint)
        band->BeforePrint(band, print);
    if (!print)
        return false;
    // A band that does not fit moves to a new page; one taller than a whole page prints cut off rather
    // than pushing pages out forever.
    const int height = band->PrintHeight(this);
    // With `Bottom` at 1000, a band of 40 at 980 opens a new page. The second test holds only when
    // a body band is already on the page; without it a band too tall for any page would open pages
    // without end.
    if (layout.Y + height > layout.Bottom && layout.Y > layout.ContentTop)
        StartPage(layout);
    // The last page is looked up only now, because `StartPage` may just have added one.
    RecordBand(band, FPages.back(), layout.Y, height);
    layout.Y += height;
    if (band->AfterPrint)
        band->AfterPrint(band);
    return true;
}

// Opens a page and prints its headers through `PrintBand`, which in turn calls this method when a
// body band doesn't fit.
void TQuickRep::StartPage(TLayout& layout)
{
    const bool first = FPages.empty();
    // Pages of a long report are much alike: the new one gets the room the last one took, and the last
    // one keeps only a little room for its footer, which is recorded when the number of pages is known.
    constexpr size_t footerRoom = 8;
    // Counted before the new page is added, while `back()` is still the finished one. After a page
    // of 120 operations the new one reserves room for 128.
    const size_t previous = first ? 0 : FPages.back().GetOps().size();
    if (!first)
        FPages.back().Compact(footerRoom);
    FPages.emplace_back(PageWidthPixels(), PageHeightPixels(), FPageObjects);
    FPages.back().Reserve(previous + footerRoom);
    // Set before the headers are printed, so they already run with the number of their own page.
    FPageNumber = static_cast<int>(FPages.size());
    layout.Y = layout.Top;
    layout.ContentTop = INT_MAX;   // headers never break the page they open
    if (!first || FOptions.Contains(FirstPageHeader))
        PrintBand(layout, BandOfType(rbPageHeader));
    if (first)
        PrintBand(layout, BandOfType(rbTitle));
    PrintBand(layout, BandOfType(rbColumnHeader));
    // From here on a band that doesn't fit may break the page. Until this line the value was
    // `INT_MAX`, which no position exceeds, so printing a header can't call this method again.
    layout.ContentTop = layout.Y;
}

// Builds all pages from scratch: headers, then a detail band per record, then the summary, and the
// footers in a second pass. The pages stay in `FPages` for printing or preview. If anything
// throws, the report is left with no pages and the exception goes on to the caller.
void TQuickRep::Prepare()
{
    FPages.clear();
    // Pages handed out before (copies) keep the fonts and pictures they point to.
    FPageObjects = std::make_shared<TQRPageObjects>();
    FPageNumber = 0;
    FDetailNumber = 0;
    ArrangeBands();
    try {
        TLayout layout;
        layout.Top = MillimetresToPixels(FPage->GetTopMargin());
        TQRBand* footer = BandOfType(rbPageFooter);
        // The footer's set height, not its `PrintHeight`, since its room must be known before any
        // page is filled. A hidden footer reserves nothing.
        const int footerHeight = footer && footer->GetVisible() ? footer->GetHeight() : 0;
        // The same on every page. For A4 portrait with a bottom margin of 10 mm and a footer of
        // 40: 1123 - 38 - 40 = 1045, where the body must end.
        const int footerTop = PageHeightPixels() - MillimetresToPixels(FPage->GetBottomMargin()) - footerHeight;
        layout.Bottom = footerTop;
        StartPage(layout);

        TQRBand* detail = BandOfType(rbDetail);
        if (FDataSet) {
            // A dataset opened here stays open after the run.
            if (!FDataSet->GetActive())
                FDataSet->Open();
            // Grids on the dataset need not follow every record the report walks through.
            FDataSet->DisableControls();
            try {
                FDataSet->First();
                while (!FDataSet->GetEof()) {
                    // Counts records, not printed bands: a record whose band is hidden or refused
                    // still takes a number.
                    ++FDetailNumber;
                    PrintBand(layout, detail);
                    FDataSet->Next();
                }
            } catch (...) {
                // Each `DisableControls` needs its `EnableControls`, on failure too, or the
                // controls on the dataset would stay frozen.
                FDataSet->EnableControls();
                throw;
            }
            FDataSet->EnableControls();
        } else if (OnNeedData) {
            for (;;) {
                // Reset for each call, so a handler has to ask for every further record; one that
                // leaves it alone ends the report.
                bool moreData = false;
                OnNeedData(this, moreData);
                if (!moreData)
                    break;
                ++FDetailNumber;
                PrintBand(layout, detail);
            }
        } else {
            // With neither a dataset nor a handler, the detail band is printed once, as for a
            // single record.
            FDetailNumber = 1;
            PrintBand(layout, detail);
        }
        PrintBand(layout, BandOfType(rbSummary));

        // Footers go on last, when the number of pages is known.
        if (footer && footer->GetVisible()) {
            const int count = static_cast<int>(FPages.size());
            for (int i = 0; i < count; ++i) {
                // Only the last of several pages can lose its footer. Without the option, a report
                // of three pages has footers on the first two, while a report of one page keeps
                // its own.
                if (i == count - 1 && count > 1 && !FOptions.Contains(LastPageFooter))
                    break;
                // The body pass left the number at the last page; each footer needs that of the
                // page it's recorded on.
                FPageNumber = i + 1;
                // The handler is asked anew for each page, so it can leave out the footer on some.
                // The reserved room then stays blank.
                bool print = true;
                if (footer->BeforePrint)
                    footer->BeforePrint(footer, print);
                if (print)
                    RecordBand(footer, FPages[static_cast<size_t>(i)], footerTop, footerHeight);
            }
        }
    } catch (...) {
        // Half-built pages are dropped, so a preview or a print can't show them as a complete
        // report.
        FPages.clear();
        FPageNumber = 0;
        throw;
    }
    // Zero marks that no page is being prepared.
    FPageNumber = 0;
}

namespace {

// A report's own title names its print job (and the file the print dialog proposes) while the program
// has not named the job itself; the next report's job must not inherit it.
class TReportTitleOnPrinter {
public:
    // Takes effect only if the printer has no title and the report has one. Of two nested holders,
    // as when the preview calls `PrintPages`, only the outer one sets the title, and the inner one
    // leaves it in place.
    TReportTitleOnPrinter(TPrinter* printer, const AnsiString& title)
        : FPrinter(printer), FOwn(printer->GetTitle().empty() && !title.empty())
    {
        if (FOwn)
            FPrinter->SetTitle(title);
    }
    ~TReportTitleOnPrinter()
    {
        if (FOwn)
            FPrinter->SetTitle(AnsiString());
    }
    // A copy would clear the title as soon as it went out of scope, while the first holder still
    // needed it.
    TReportTitleOnPrinter(const TReportTitleOnPrinter&) = delete;
    TReportTitleOnPrinter& operator=(const TReportTitleOnPrinter&) = delete;

private:
    TPrinter* FPrinter;
    bool FOwn;
};

} // namespace

// Sends the pages already prepared, without preparing them again. The printer may be shared by the
// whole process, so its orientation is put back whether or not printing succeeds.
void TQuickRep::PrintPages(TPrinter* printer)
{
    const TPrinterOrientation previous = printer->GetOrientation();
    printer->SetOrientation(FPage->GetOrientation());
    const TReportTitleOnPrinter title(printer, FReportTitle);
    try {
        printer->BeginDoc();
        for (int i = 0; i < GetPageCount(); ++i) {
            // `BeginDoc` has already opened the first page, so a new one is asked for only before
            // the second and later pages.
            if (i > 0)
                printer->NewPage();
            FPages[static_cast<size_t>(i)].Draw(printer->GetCanvas(), {0, 0}, TPrinter::Resolution);
        }
        printer->EndDoc();
    } catch (...) {
        // The failure may come from `BeginDoc` itself; then there is no job to abort.
        if (printer->GetPrinting())
            printer->Abort();
        printer->SetOrientation(previous);
        throw;
    }
    printer->SetOrientation(previous);
}

// Prepares and prints in one go. A handler that clears the flag stops everything before any page
// is built, and `AfterPrint` runs only if printing didn't throw.
void TQuickRep::Print()
{
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return;
    Prepare();
    PrintPages(::Printer());
    if (AfterPrint)
        AfterPrint(this);
}

// Uses a printer of its own, so the file name, title and printer index chosen here don't reach the
// shared one. The report's `BeforePrint` and `AfterPrint` aren't called.
void TQuickRep::ExportToPdf(const AnsiString& fileName)
{
    Prepare();
    TPrinter printer;
    const int pdfIndex = printer.GetPrinters()->IndexOf(TPrinter::PdfPrinterName);
    printer.SetPrinterIndex(pdfIndex);
    printer.SetFileName(fileName);
    printer.SetTitle(FReportTitle);
    PrintPages(&printer);
}

void TQuickRep::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
}

// --- preview -------------------------------------------------------------------------------------

namespace {

// Shows one prepared page scaled to fit, on a grey desk.
class TQRPreviewPane : public TCustomControl {
public:
    TQRPreviewPane(TComponent* owner, TQuickRep* report) : TCustomControl(owner), FReport(report)
    {
        SetColor(clGray);
    }
    // Zero-based and set by the form's `Show`; `Paint` draws just the desk when no such page
    // exists.
    int PageIndex = 0;

protected:
    void Paint() override
    {
        TCanvas* canvas = GetCanvas();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(GetClientRect());
        if (PageIndex < 0 || PageIndex >= FReport->GetPageCount())
            return;
        const TQRPage& page = FReport->GetPrintedPage(PageIndex);
        const int gap = 10;
        const double fitX = (GetClientWidth() - 2.0 * gap) / page.GetWidth();
        const double fitY = (GetClientHeight() - 2.0 * gap) / page.GetHeight();
        // The smaller ratio lets the whole page fit. In a pane of 800 by 640, an A4 page of 794 by
        // 1123 gives 780 / 794 and 620 / 1123, so the zoom is 0.55. The floor of 0.1 keeps the
        // size positive when the pane is smaller than its gaps.
        const double zoom = std::max(0.1, std::min(fitX, fitY));
        const int width = static_cast<int>(page.GetWidth() * zoom);
        const int height = static_cast<int>(page.GetHeight() * zoom);
        const int left = (GetClientWidth() - width) / 2;
        const int top = (GetClientHeight() - height) / 2;
        canvas->GetBrush()->SetColor(clWhite);
        canvas->FillRect(Bounds(left, top, width, height));
        // The clip keeps anything recorded beyond the paper's edge off the desk; saving and
        // restoring the context stops it from affecting later painting.
        const int dc = SaveDC(canvas->GetHandle());
        IntersectClipRect(canvas->GetHandle(), left, top, left + width, top + height);
        // The zoom is passed as a resolution: 0.55 draws the page at 53 dpi, so its fonts shrink
        // along with its boxes.
        page.Draw(canvas, {left, top}, static_cast<int>(std::lround(96 * zoom)));
        RestoreDC(canvas->GetHandle(), dc);
    }

private:
    TQuickRep* FReport;
};

// The page counter's text: its first "%s" takes the page, its second the count; a text with fewer
// places leaves the rest out.
AnsiString PageText(const AnsiString& text, int page, int count)
{
    const AnsiString values[] = {IntToStr(page), IntToStr(count)};
    AnsiString result;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // With page 2 of 5, "Page %s of %s" becomes "Page 2 of 5". Once both values are used, a
        // further "%s" is copied as it stands, as is a percent sign before any other letter.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < std::size(values)) {
            result += values[next++];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The preview window: a bar of buttons and a page counter above the pane. It shows pages that
// `Prepare` has already built, and `Show(int)` is the one place that changes the page, keeping
// pane, counter and buttons in step.
class TQRPreviewForm : public TForm {
public:
    TQRPreviewForm(TComponent* owner, TQuickRep* report) : TForm(owner), FReport(report)
    {
        SetCaption(report->GetReportTitle().empty() ? AnsiString("Preview") : report->GetReportTitle());
        SetBounds(0, 0, 800, 700);
        SetPosition(poScreenCenter);
        auto* bar = new TPanel(this);
        bar->SetParent(this);
        bar->SetHeight(32);
        bar->SetAlign(alTop);
        bar->SetCaption("");
        int left = 4;
        // Places each button to the right of the one before by moving `left` on, so the order of
        // the calls is the order on the bar.
        auto button = [&](const AnsiString& caption, int width, std::function<void()> action) {
            auto* b = new TButton(this);
            b->SetParent(bar);
            b->SetBounds(left, 4, width, 24);
            b->SetCaption(caption);
            // The action is captured by value because the handler runs long after this lambda's
            // parameter is gone.
            b->OnClick = [action](TObject*) { action(); };
            left += width + 4;
            return b;
        };
        FirstButton = button("|<", 32, [this] { Show(0); });
        PriorButton = button("<", 32, [this] { Show(Pane->PageIndex - 1); });
        NextButton = button(">", 32, [this] { Show(Pane->PageIndex + 1); });
        LastButton = button(">|", 32, [this] { Show(FReport->GetPageCount() - 1); });
        const TQRPreviewTexts& texts = report->GetPreviewTexts();
        auto fitting = [this](const AnsiString& caption) {
            // A language's longer word keeps its button wide enough to show it whole.
            GetCanvas()->GetFont()->Assign(GetFont());
            return std::max(70, GetCanvas()->TextWidth(caption) + 16);
        };
        PrintButton = button(texts.Print, fitting(texts.Print), [this] { PrintReport(); });
        CloseButton = button(texts.Close, fitting(texts.Close), [this] { Close(); });
        // Lets the Escape key close the preview.
        CloseButton->SetCancel(true);
        PageLabel = new TLabel(this);
        PageLabel->SetParent(bar);
        PageLabel->SetBounds(left + 8, 9, 150, 16);
        Pane = new TQRPreviewPane(this, report);
        Pane->SetParent(this);
        Pane->SetAlign(alClient);
        // Must come last, as it uses the pane, the counter and the page buttons created above.
        Show(0);
    }

    void Show(int index)
    {
        const int count = FReport->GetPageCount();
        // An index outside the report is brought back to the nearest page. With no pages the upper
        // limit is 0, not -1, so the range given to `clamp` stays valid; the counter then shows 0
        // of 0 and all four page buttons are disabled.
        Pane->PageIndex = std::clamp(index, 0, std::max(0, count - 1));
        PageLabel->SetCaption(PageText(FReport->GetPreviewTexts().Page, count == 0 ? 0 : Pane->PageIndex + 1, count));
        FirstButton->SetEnabled(Pane->PageIndex > 0);
        PriorButton->SetEnabled(Pane->PageIndex > 0);
        NextButton->SetEnabled(Pane->PageIndex < count - 1);
        LastButton->SetEnabled(Pane->PageIndex < count - 1);
        Pane->Invalidate();
    }
    using TForm::Show;

    // Prints the very pages on view, without preparing the report again. Cancelling the dialog
    // changes nothing in the preview.
    void PrintReport()
    {
        TPrintDialog dialog(nullptr);
        // A PDF file is offered beside the print queues: with no queue it is the only way to paper.
        dialog.SetOptions(TPrintDialogOptions{poPrintToFile});
        dialog.SetMinPage(1);
        // At least 1, so the dialog's page range stays valid for a report without pages.
        dialog.SetMaxPage(std::max(1, FReport->GetPageCount()));
        TPrinter* printer = ::Printer();
        // Must outlive both the dialog and the printing, since both use the job's title; it's
        // cleared on every way out of this method.
        const TReportTitleOnPrinter title(printer, FReport->GetReportTitle());
        if (!dialog.Execute())
            return;
        // The printer is the process's: a file chosen for an earlier print must not swallow this one.
        if (!dialog.GetPrintToFile())
            printer->SetFileName("");
        try {
            FReport->PrintPages(printer);
        } catch (const Exception& error) {
            // The preview stays open, so the user can choose another printer or file.
            MessageDlg(error.Message(), mtError, TMsgDlgButtons{mbOK}, 0);
            return;
        }
        // Reached only after a successful print, once for each time the user prints from this
        // window.
        if (FReport->AfterPrint)
            FReport->AfterPrint(FReport);
    }

    TQRPreviewPane* Pane = nullptr;
    TButton* FirstButton = nullptr;
    TButton* PriorButton = nullptr;
    TButton* NextButton = nullptr;
    TButton* LastButton = nullptr;
    TButton* PrintButton = nullptr;
    TButton* CloseButton = nullptr;
    TLabel* PageLabel = nullptr;

private:
    // Not owned. The report must outlive the window, because every page turn and repaint reads
    // from it.
    TQuickRep* FReport;
};

}  // namespace

void TQuickRep::PreviewModal()
{
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return;
    Prepare();
    // Has no owner, so the pointer here destroys the form once `ShowModal` returns.
    std::unique_ptr<TQRPreviewForm> form = std::make_unique<TQRPreviewForm>(nullptr, this);
    form->ShowModal();
}

void TQuickRep::Preview()
{
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return;
    Prepare();
    // The preview belongs to the report, so it closes when the report goes.
    auto* form = new TQRPreviewForm(this, this);
    // Closing frees the window; by default it would only be hidden and would stay with the report
    // until that was destroyed.
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    // Names the base class's `Show`, which opens the window and returns at once; the form's own
    // `Show(int)` turns pages.
    form->TForm::Show();
}
