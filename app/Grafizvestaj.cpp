// The graphic report's form: the page, its header labels and the chart with its three point series, at
// their design values; the report builder fills them.

#include "app/Grafizvestaj.h"

#include "framework/chart/Chart.h"
#include "framework/report/QRCtrls.h"

namespace {

// A label of the header; values print bold and underlined, captions plain.
TQRLabel* HeaderLabel(TComponent* owner, TQRBand* band, const char* name, int left, int top, int size, bool value,
                      const AnsiString& caption = "")
{
    // The owner frees the label and the band shows it. The name set next is also the fallback
    // caption, so it has to be a valid component name.
    auto* label = new TQRLabel(owner);
    label->SetName(name);
    label->SetParent(band);
    label->SetLeft(left);
    label->SetTop(top);
    label->GetFont()->SetName("Arial");
    label->GetFont()->SetSize(size);
    label->GetFont()->SetStyle(value ? TFontStyles{fsBold, fsUnderline} : TFontStyles{});
    // An omitted caption falls back to the component's name. The calls in this file all omit it,
    // so "Naslov", for example, reads "Naslov" until its caption is set.
    label->SetCaption(caption.empty() ? AnsiString(name) : caption);
    return label;
}

// A label of fixed size and alignment.
void Fix(TQRLabel* label, int width, int height, TAlignment alignment)
{
    // Automatic sizing goes off first, since otherwise the label would fit itself to its text and
    // lose the width that the alignment works within.
    label->SetAutoSize(false);
    label->SetWidth(width);
    label->SetHeight(height);
    label->SetAlignment(alignment);
}

// Builds one series and attaches it to the chart. The form owns the series, while the chart only
// draws it, and the title is what the legend can show.
TPointSeries* PointSeries(TComponent* owner, TChart* chart, const char* name, const char* title)
{
    auto* series = new TPointSeries(owner);
    series->SetName(name);
    series->SetTitle(title);
    series->SetParentChart(chart);
    // X values are date-times, matching the bottom axis, so points must be added with a TDateTime
    // as X.
    series->GetXValues()->SetDateTime(true);
    series->GetPointer()->SetStyle(psCircle);
    return series;
}

}  // namespace

// Builds the whole page in code, from the outside in: report, bands, header labels, chart, series,
// footer. Each parent must exist before its children are placed on it. The public members are
// plain pointers to components owned by the form, so they are valid only while the form lives.
TGrafIzvestajForm::TGrafIzvestajForm(TComponent* owner) : TForm(owner)
{
    SetCaption("GrafIzvestajForm");

    QuickRep1 = new TQuickRep(this);
    QuickRep1->SetName("QuickRep1");
    QuickRep1->SetParent(this);
    QuickRep1->GetPage()->SetOrientation(poLandscape);
    QuickRep1->GetPage()->SetPaperSize(A4);
    // Walks the four margin setters through member pointers so that all sides get the same value.
    for (auto setMargin : {&TQRPageSetup::SetTopMargin, &TQRPageSetup::SetBottomMargin, &TQRPageSetup::SetLeftMargin,
                           &TQRPageSetup::SetRightMargin})
        (QuickRep1->GetPage()->*setMargin)(12.7);
    QuickRep1->SetOptions({FirstPageHeader, LastPageFooter});

    // The column header band carries the labels and the chart alike; the report gets no detail
    // band here.
    ColumnHeaderBand1 = new TQRBand(this);
    ColumnHeaderBand1->SetName("ColumnHeaderBand1");
    ColumnHeaderBand1->SetBandType(rbColumnHeader);
    ColumnHeaderBand1->SetParent(QuickRep1);
    ColumnHeaderBand1->SetHeight(495);
    PageFooterBand1 = new TQRBand(this);
    PageFooterBand1->SetName("PageFooterBand1");
    PageFooterBand1->SetBandType(rbPageFooter);
    PageFooterBand1->SetParent(QuickRep1);
    PageFooterBand1->SetHeight(27);

    TQRBand* header = ColumnHeaderBand1;
    QRLabelID = HeaderLabel(this, header, "QRLabelID", 24, 0, 14, false);
    // The caption is right-aligned in a fixed box ending at 24 + 273 = 297, just left of its value
    // at 316. A longer translation therefore grows leftwards, away from the value. The second line
    // works alike: 160 + 139 = 299, with its value at 318.
    Fix(QRLabelID, 273, 17, taRightJustify);
    ChargeId = HeaderLabel(this, header, "ChargeId", 316, 0, 14, true);
    Fix(ChargeId, 109, 17, taLeftJustify);
    QRLabelIspodID = HeaderLabel(this, header, "QRLabelIspodID", 160, 24, 14, false);
    Fix(QRLabelIspodID, 139, 17, taRightJustify);
    Naslov = HeaderLabel(this, header, "Naslov", 318, 24, 14, true);
    // From here the header forms two blocks of caption and value pairs, with captions starting at
    // 8 and 505. These labels keep automatic sizing, so a long caption can reach its value's fixed
    // left edge, which is 82 units away in the first pair (90 - 8).
    QRLabelVreme = HeaderLabel(this, header, "QRLabelVreme", 8, 68, 12, false);
    Tretman = HeaderLabel(this, header, "Tretman", 90, 68, 12, true);
    QRLabelKomora = HeaderLabel(this, header, "QRLabelKomora", 8, 84, 12, false);
    Komora = HeaderLabel(this, header, "Komora", 138, 84, 12, true);
    QRLabelLokacija = HeaderLabel(this, header, "QRLabelLokacija", 8, 100, 12, false);
    Lokacija = HeaderLabel(this, header, "Lokacija", 90, 100, 12, true);
    QRLabelRegBr2 = HeaderLabel(this, header, "QRLabelRegBr2", 8, 116, 12, false);
    RegistarskiBroj = HeaderLabel(this, header, "RegistarskiBroj", 90, 116, 12, true);
    QRLabelNazivFirme = HeaderLabel(this, header, "QRLabelNazivFirme", 505, 68, 12, false);
    PravnoLice = HeaderLabel(this, header, "PravnoLice", 576, 68, 12, true);
    QRLabelAdresa = HeaderLabel(this, header, "QRLabelAdresa", 505, 84, 12, false);
    FirmLok = HeaderLabel(this, header, "FirmLok", 576, 84, 12, true);
    QRLabelComent = HeaderLabel(this, header, "QRLabelComent", 505, 100, 12, false);
    Country = HeaderLabel(this, header, "Country", 576, 100, 12, true);
    QRLabelRegBr = HeaderLabel(this, header, "QRLabelRegBr", 505, 114, 12, false);
    RegNo = HeaderLabel(this, header, "RegNo", 576, 116, 12, true);

    QRTDijagram = new TQRChart(this);
    QRTDijagram->SetName("QRTDijagram");
    QRTDijagram->SetParent(header);
    QRTDijagram->SetBounds(10, 136, 753, 365);
    // The chart belongs to its report wrapper and is not created here; this pointer is a shortcut
    // for filling it.
    QRDBChart1 = QRTDijagram->GetChart();
    QRDBChart1->SetName("QRDBChart1");
    QRDBChart1->SetView3D(false);
    QRDBChart1->GetTitle()->SetVisible(false);
    QRDBChart1->GetLegend()->GetFrame()->SetVisible(false);
    QRDBChart1->GetLegend()->SetShadowVisible(false);
    QRDBChart1->GetLegend()->SetHorizMargin(5);
    TChartAxis* bottom = QRDBChart1->GetBottomAxis();
    bottom->SetDateTime(true);
    bottom->SetDateTimeFormat("hh:nn");
    // Date-times count in days, so this step is one minute: 1 / 1440 = 0.000694...
    bottom->SetIncrement(0.000694444444444444);
    bottom->SetLabelsMultiLine(true);
    bottom->SetLabelsSeparation(100);
    bottom->GetGrid()->SetStyle(psDot);
    bottom->GetGrid()->SetColor(clSilver);
    TChartAxis* left = QRDBChart1->GetLeftAxis();
    // The vertical range does not follow the data: whoever fills the chart must set the minimum
    // and maximum, or points may fall outside the visible range.
    left->SetAutomatic(false);
    left->SetLabelsSeparation(80);
    left->GetGrid()->SetStyle(psDash);
    left->GetGrid()->SetColor(clSilver);
    // The series join the chart in this order, which is also their index order: 0 set point, 1
    // air, 2 wood. The titles are only initial texts.
    Series17 = PointSeries(this, QRDBChart1, "Series17", "set_point");
    Series18 = PointSeries(this, QRDBChart1, "Series18", "measured");
    Series1 = PointSeries(this, QRDBChart1, "Series1", "wood_temperature");

    QRSysDataVremeStampanja = new TQRSysData(this);
    QRSysDataVremeStampanja->SetName("QRSysDataVremeStampanja");
    QRSysDataVremeStampanja->SetParent(PageFooterBand1);
    QRSysDataVremeStampanja->SetLeft(690);
    QRSysDataVremeStampanja->SetTop(0);
    // The report engine supplies this text itself when printing, so nobody has to fill it.
    QRSysDataVremeStampanja->SetData(qrsDateTime);
    QRSysDataVremeStampanja->GetFont()->SetName("Arial");
    QRSysDataVremeStampanja->GetFont()->SetSize(10);
    QRLabelOdgLice = HeaderLabel(this, PageFooterBand1, "QRLabelOdgLice", 0, 0, 12, false);
}

// Nothing to delete by hand: the form owns the components created above and frees them.
TGrafIzvestajForm::~TGrafIzvestajForm() = default;
