// The text report's form: the page, its bands and the fixed labels at their design values; the report
// builder adds the three temperature columns and fills the labels.

#include "app/Qrlist.h"

#include "framework/data/ADODB.h"
#include "framework/report/QRCtrls.h"

namespace {

// Builds the empty page of the text report: four bands on an A4 sheet, with labels at fixed
// places. The helpers give each item its owner, band and font, and the constructor makes the bands
// first because every label needs one as its parent. No data is attached here: BuildTextReport in
// TReportDlg sets the captions and the data set, adds the temperature columns and then previews
// the page. The positions are starting values, which LayOutHeader shifts when texts need more
// room.
template <class T>
T* Printable(TComponent* owner, TQRBand* band, const char* name, int left, int top, int size)
{
    auto* component = new T(owner);
    component->SetName(name);
    component->SetParent(band);
    component->SetLeft(left);
    component->SetTop(top);
    component->GetFont()->SetName("Arial");
    component->GetFont()->SetSize(size);
    return component;
}

// With value true the text is bold and underlined, for the charge's data; false gives the plain
// caption beside it. An empty caption falls back to the component's name, so ChargeId reads
// "ChargeId" until the builder fills it.
TQRLabel* HeaderLabel(TComponent* owner, TQRBand* band, const char* name, int left, int top, int size, bool value,
                      const AnsiString& caption = "")
{
    auto* label = Printable<TQRLabel>(owner, band, name, left, top, size);
    label->GetFont()->SetStyle(value ? TFontStyles{fsBold, fsUnderline} : TFontStyles{});
    label->SetCaption(caption.empty() ? AnsiString(name) : caption);
    return label;
}

TQRBand* Band(TComponent* owner, TQuickRep* report, const char* name, TQRBandType type, int height, bool framed)
{
    auto* band = new TQRBand(owner);
    band->SetName(name);
    band->SetBandType(type);
    band->SetParent(report);
    band->SetHeight(height);
    band->GetFrame()->SetAll(framed);
    return band;
}

}  // namespace

TQRListForm::TQRListForm(TComponent* owner) : TForm(owner)
{
    SetCaption("QRListForm");

    QuickRep1 = new TQuickRep(this);
    QuickRep1->SetName("QuickRep1");
    QuickRep1->SetParent(this);
    QuickRep1->GetPage()->SetOrientation(poPortrait);
    QuickRep1->GetPage()->SetPaperSize(A4);
    for (auto setMargin : {&TQRPageSetup::SetTopMargin, &TQRPageSetup::SetBottomMargin, &TQRPageSetup::SetLeftMargin,
                           &TQRPageSetup::SetRightMargin})
        (QuickRep1->GetPage()->*setMargin)(12.7);
    // The page footer holds the page number, so it has to be printed on the last page too.
    QuickRep1->SetOptions({FirstPageHeader, LastPageFooter});

    TitleBand1 = Band(this, QuickRep1, "TitleBand1", rbTitle, 209, false);
    ColumnHeaderBand1 = Band(this, QuickRep1, "ColumnHeaderBand1", rbColumnHeader, 40, true);
    DetailBand1 = Band(this, QuickRep1, "DetailBand1", rbDetail, 16, true);
    PageFooterBand1 = Band(this, QuickRep1, "PageFooterBand1", rbPageFooter, 25, false);
    // Called once all four bands exist, so that each one gets its place.
    QuickRep1->ArrangeBands();

    TQRBand* title = TitleBand1;
    QRLabelID = HeaderLabel(this, title, "QRLabelID", 8, 8, 14, false);
    // A fixed box ending at 8 + 348 = 356, just left of ChargeId at 365. KeepApart lets a longer
    // caption grow leftwards: one 400 wide starts at 0, ends at 400 and pushes ChargeId to 406.
    QRLabelID->SetAutoSize(false);
    QRLabelID->SetBounds(8, 8, 348, 23);
    QRLabelID->SetAlignment(taRightJustify);
    ChargeId = HeaderLabel(this, title, "ChargeId", 365, 8, 12, true);
    QRLabelIspodID = HeaderLabel(this, title, "QRLabelIspodID", 8, 40, 14, false);
    Naslov = HeaderLabel(this, title, "Naslov", 152, 42, 12, true);
    QRLabelVreme = HeaderLabel(this, title, "QRLabelVreme", 11, 91, 12, false);
    Tretman = HeaderLabel(this, title, "Tretman", 120, 91, 12, true);
    QRLabelKomora = HeaderLabel(this, title, "QRLabelKomora", 11, 114, 12, false);
    // This design text, like those of Lokacija and RegistarskiBroj, is replaced only when
    // FillHeader finds the charge's kiln.
    Komora = HeaderLabel(this, title, "Komora", 208, 114, 12, true, "Chamber");
    QRLabelLokacija = HeaderLabel(this, title, "QRLabelLokacija", 11, 134, 12, false);
    Lokacija = HeaderLabel(this, title, "Lokacija", 120, 134, 12, true, "Location");
    QRLabelRegBr2 = HeaderLabel(this, title, "QRLabelRegBr2", 11, 155, 12, false);
    RegistarskiBroj = HeaderLabel(this, title, "RegistarskiBroj", 120, 155, 12, true, "Reg. number");
    // The company's captions start at 425, which also limits the kiln's values on the left:
    // LayOutHeader ends those at 425 - 8 = 417.
    QRLabelNazivFirme = HeaderLabel(this, title, "QRLabelNazivFirme", 425, 91, 12, false);
    PravnoLice = HeaderLabel(this, title, "PravnoLice", 512, 91, 12, true);
    QRLabelAdresa = HeaderLabel(this, title, "QRLabelAdresa", 425, 114, 12, false);
    FirmLok = HeaderLabel(this, title, "FirmLok", 512, 114, 12, true);
    QRLabelComent = HeaderLabel(this, title, "QRLabelComent", 425, 134, 12, false);
    Country = HeaderLabel(this, title, "Country", 512, 134, 12, true);
    QRLabelRegBr = HeaderLabel(this, title, "QRLabelRegBr", 425, 154, 12, false);
    RegNo = HeaderLabel(this, title, "RegNo", 512, 155, 12, true);
    // Shares its top with the print time below; MakeRoomBelowHeader lowers both to the same height
    // when the header grows.
    QRLabelOdgLice = HeaderLabel(this, title, "QRLabelOdgLice", 0, 184, 10, false);
    QRLabelOdgLice->SetAlignToBand(true);
    QRSysDataVremeStampanja = Printable<TQRSysData>(this, title, "QRSysDataVremeStampanja", 0, 184, 10);
    QRSysDataVremeStampanja->SetData(qrsDateTime);
    QRSysDataVremeStampanja->SetAlignment(taRightJustify);
    // Right-justified and aligned to the band, it stands at the right edge, whatever left position
    // it was created with.
    QRSysDataVremeStampanja->SetAlignToBand(true);

    QRLabelVremeTab = HeaderLabel(this, ColumnHeaderBand1, "QRLabelVremeTab", 0, 2, 8, false);
    QRLabelVremeTab->SetAutoSize(false);
    // The width of 160 must match QRDBText1 and the offset in BuildTextReport, where the
    // temperature columns begin. In a band 700 wide they get (700 - 160) / 3 = 180 each, starting
    // at 160, 340 and 520.
    QRLabelVremeTab->SetBounds(0, 2, 160, 32);
    QRLabelVremeTab->SetAlignment(taCenter);
    QRLabelVremeTab->SetWordWrap(true);

    QRDBText1 = Printable<TQRDBText>(this, DetailBand1, "QRDBText1", 0, 2, 8);
    QRDBText1->SetAutoSize(false);
    QRDBText1->SetBounds(0, 2, 160, 16);
    QRDBText1->SetAlignment(taCenter);
    // Only the field name is set here; the builder supplies the data set, whose Time field carries
    // the display format.
    QRDBText1->SetDataField("Time");

    QRSysDataStrana = Printable<TQRSysData>(this, PageFooterBand1, "QRSysDataStrana", 0, 0, 10);
    QRSysDataStrana->SetData(qrsPageNumber);
    QRSysDataStrana->SetAlignment(taRightJustify);
    QRSysDataStrana->SetAlignToBand(true);

    ADOTable1 = new TADOTable(this);
    ADOTable1->SetName("ADOTable1");
}

TQRListForm::~TQRListForm() = default;
