// The printable band components: how each records itself on a page.

#include "framework/report/QRCtrls.h"

#include "framework/chart/Chart.h"
#include "framework/core/SysUtils.h"
#include "framework/data/DB.h"

#include <algorithm>
#include <utility>

// --- labels --------------------------------------------------------------------------------------

TQRCustomLabel::TQRCustomLabel(TComponent* owner) : TQRPrintable(owner)
{
}

void TQRCustomLabel::SetAutoSize(bool value)
{
    // The printed width follows the text when the band prints; the control's own size stays as set.
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    Invalidate();
}

AnsiString TQRCustomLabel::PrintText(TQuickRep*) const
{
    return GetCaption();
}

void TQRCustomLabel::Print(TQuickRep* report, TQRPage& page, TPoint bandOrigin, int bandWidth)
{
    AnsiString text = PrintText(report);
    int width = GetWidth();
    if (FAutoSize && !FWordWrap)
        width = QRTextExtent(GetFont(), text).cx;
    TRect rect = PrintRect(bandOrigin, bandWidth, width);
    if (FAutoSize && !GetAlignToBand() && !FWordWrap) {
        // An auto-sized text grows away from its aligned edge, as it does on the form.
        if (GetAlignment() == taRightJustify)
            rect = Bounds(bandOrigin.X + GetLeft() + GetWidth() - width, rect.Top, width, rect.Height());
        else if (GetAlignment() == taCenter)
            rect = Bounds(bandOrigin.X + GetLeft() + (GetWidth() - width) / 2, rect.Top, width, rect.Height());
    }
    if (FAutoStretch && FWordWrap)
        rect.Bottom = bandOrigin.Y + PrintBottom(report);
    TQRDrawOp op;
    op.Kind = TQRDrawOp::dkText;
    op.Rect = rect;
    op.SetFont(page.Keep(PrintFont()));
    // A text taller than its box (a large font in a box drawn for a smaller one) is not cut at the bottom;
    // only the width limits it. The height of a line is the font's, whatever the text.
    if (!FWordWrap)
        op.Rect.Bottom = std::max(rect.Bottom, rect.Top + FPrintLineHeight);
    if (!GetTransparent()) {
        // The background goes with the text when both take the same box (a long report keeps every
        // operation of every page, so a cell is one operation rather than two); the page fills the box
        // first and writes the text on it either way.
        if (op.Rect == rect) {
            op.BrushColor = GetColor();
        } else {
            TQRDrawOp fill;
            fill.Kind = TQRDrawOp::dkFill;
            fill.Rect = rect;
            fill.Color = GetColor();
            page.Add(std::move(fill));
        }
    }
    op.Text = std::move(text);
    op.Alignment = GetAlignment();
    op.WordWrap = FWordWrap;
    op.GrowToText = FAutoSize && !FWordWrap;
    page.Add(std::move(op));
    PrintFrame(page, rect);
}

const std::shared_ptr<TFont>& TQRCustomLabel::PrintFont() const
{
    const TFont* font = GetFont();
    const TFont* last = FPrintFont.get();
    if (!last || last->GetName() != font->GetName() || last->GetHeight() != font->GetHeight()
        || last->GetColor() != font->GetColor() || last->GetStyle() != font->GetStyle()
        || last->GetCharset() != font->GetCharset() || last->GetPitch() != font->GetPitch()
        || last->GetOrientation() != font->GetOrientation() || last->GetPixelsPerInch() != font->GetPixelsPerInch()) {
        // A new one: pages already recorded keep the one they have.
        FPrintFont = std::make_shared<TFont>();
        FPrintFont->Assign(GetFont());
        // Measured once for the font, not for each record the label prints.
        FPrintLineHeight = QRTextExtent(FPrintFont.get(), "").cy;
    }
    return FPrintFont;
}

int TQRCustomLabel::PrintBottom(TQuickRep* report) const
{
    if (!FAutoStretch || !FWordWrap)
        return TQRPrintable::PrintBottom(report);
    return GetTop() + std::max(GetHeight(), QRWrappedTextHeight(GetFont(), PrintText(report), GetWidth()));
}

void TQRCustomLabel::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    // The colour first: setting a colour turns a clear brush solid again.
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
    TRect rect = GetClientRect();
    if (!GetTransparent())
        canvas->FillRect(rect);
    TTextFormat format{tfNoPrefix};
    format += GetAlignment() == taCenter ? tfCenter : GetAlignment() == taRightJustify ? tfRight : tfLeft;
    format += FWordWrap ? tfWordBreak : tfSingleLine;
    canvas->TextRect(rect, GetCaption(), format);
}

TQRLabel::TQRLabel(TComponent* owner) : TQRCustomLabel(owner)
{
}

// --- dataset field -------------------------------------------------------------------------------

TQRDBText::TQRDBText(TComponent* owner) : TQRCustomLabel(owner)
{
}

void TQRDBText::SetDataSet(TDataSet* value)
{
    if (FDataSet == value)
        return;
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TQRDBText::Notification(TComponent* component, TOperation operation)
{
    TQRCustomLabel::Notification(component, operation);
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}

AnsiString TQRDBText::PrintText(TQuickRep*) const
{
    if (!FDataSet || !FDataSet->GetActive() || FDataField.empty())
        return "";
    TField* field = FDataSet->FieldByName(FDataField);
    if (field->IsNull())
        return "";
    if (!FMask.empty()) {
        if (dynamic_cast<TDateTimeField*>(field))
            return FormatDateTime(FMask, field->GetAsDateTime());
        if (dynamic_cast<TNumericField*>(field))
            return FormatFloat(FMask, field->GetAsFloat());
    }
    return field->GetDisplayText();
}

// --- system data ---------------------------------------------------------------------------------

TQRSysData::TQRSysData(TComponent* owner) : TQRCustomLabel(owner)
{
}

AnsiString TQRSysData::PrintText(TQuickRep* report) const
{
    AnsiString value;
    switch (FData) {
    case qrsTime:
        value = TimeToStr(Now());
        break;
    case qrsDate:
        value = DateToStr(Now());
        break;
    case qrsDateTime:
        value = DateTimeToStr(Now());
        break;
    case qrsPageNumber:
        value = IntToStr(report ? report->GetPageNumber() : 0);
        break;
    case qrsReportTitle:
        value = report ? report->GetReportTitle() : AnsiString();
        break;
    case qrsDetailCount:
        value = IntToStr(report && report->GetDataSet() && report->GetDataSet()->GetActive()
                             ? report->GetDataSet()->GetRecordCount()
                             : 0);
        break;
    case qrsDetailNo:
        value = IntToStr(report ? report->GetDetailNumber() : 0);
        break;
    }
    return FText + value;
}

// --- shapes --------------------------------------------------------------------------------------

TQRShape::TQRShape(TComponent* owner)
    : TQRPrintable(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    SetTransparent(true);
}

TQRShape::~TQRShape() = default;

void TQRShape::Print(TQuickRep*, TQRPage& page, TPoint bandOrigin, int bandWidth)
{
    const TRect rect = PrintRect(bandOrigin, bandWidth, GetWidth());
    TQRDrawOp op;
    op.Rect = rect;
    op.Color = FPen->GetColor();
    op.PenWidth = FPen->GetWidth();
    op.PenStyle = FPen->GetStyle();
    op.BrushColor = FBrush->GetStyle() == bsClear ? clNone : FBrush->GetColor();
    auto line = [&](int x1, int y1, int x2, int y2) {
        TQRDrawOp segment = op;
        segment.Kind = TQRDrawOp::dkLine;
        segment.Rect = {x1, y1, x2, y2};
        page.Add(std::move(segment));
    };
    const int midX = (rect.Left + rect.Right) / 2;
    const int midY = (rect.Top + rect.Bottom) / 2;
    switch (FShape) {
    case qrsRectangle:
        op.Kind = TQRDrawOp::dkRectangle;
        page.Add(op);
        break;
    case qrsCircle:
        op.Kind = TQRDrawOp::dkEllipse;
        page.Add(op);
        break;
    case qrsHorLine:
        line(rect.Left, midY, rect.Right, midY);
        break;
    case qrsVertLine:
        line(midX, rect.Top, midX, rect.Bottom);
        break;
    case qrsTopAndBottom:
        line(rect.Left, rect.Top, rect.Right, rect.Top);
        line(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
        break;
    case qrsRightAndLeft:
        line(rect.Left, rect.Top, rect.Left, rect.Bottom);
        line(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
        break;
    }
    PrintFrame(page, rect);
}

// --- chart ---------------------------------------------------------------------------------------

TQRChart::TQRChart(TComponent* owner) : TQRPrintable(owner), FChart(new TChart(this))
{
    SetBounds(0, 0, 350, 200);
    FChart->SetBounds(0, 0, 350, 200);
    FChart->SetColor(clWhite);
}

TQRChart::~TQRChart() = default;

void TQRChart::Print(TQuickRep*, TQRPage& page, TPoint bandOrigin, int bandWidth)
{
    const TRect rect = PrintRect(bandOrigin, bandWidth, GetWidth());
    TQRDrawOp op;
    op.Kind = TQRDrawOp::dkChart;
    op.Rect = rect;
    op.SetChart(page.Keep(std::shared_ptr<TChart>(FChart->CreateSnapshot().release())));
    page.Add(op);
    PrintFrame(page, rect);
}

void TQRChart::Paint()
{
    FChart->Draw(GetCanvas(), GetClientRect());
}
