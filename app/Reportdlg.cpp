// The charge list and the report builder.

#include "app/Reportdlg.h"

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "app/Genizvestaj.h"
#include "app/Grafizvestaj.h"
#include "app/Qrlist.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "framework/chart/Chart.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Grids.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/DBCtrls.h"
#include "framework/report/QRCtrls.h"

#include <algorithm>
#include <memory>

const char* const ChargeListSQL = "SELECT * FROM ChargeTable ORDER BY StartTime DESC";
const char* const KilnListSQL = "SELECT * FROM KilnTable;";
const char* const MeasurmentSQL =
    "SELECT * FROM MeasurmentTable WHERE ( ChargeID = :charge_id )  AND ( Time >= :STime )\n"
    "AND ( Time <= :ETime ) ORDER BY Time";

namespace {

template <class T>
T* Field(TComponent* owner, TDataSet* dataSet, const char* name, bool readOnly = false)
{
    auto* field = new T(owner);
    field->SetName(AnsiString(dataSet->GetName()) + name);
    field->SetFieldName(name);
    field->SetReadOnly(readOnly);
    field->SetDataSet(dataSet);
    return field;
}

TADOQuery* Query(TComponent* owner, const char* name, const char* sql)
{
    auto* query = new TADOQuery(owner);
    query->SetName(name);
    query->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    query->GetSQL()->SetText(sql);
    return query;
}

AnsiString Text(const WideString& text)
{
    return WideToAnsi(text);
}

// The charge list's columns: field, width (0: the column's default) and design title.
struct TChargeColumn {
    const char* Field;
    int Width;
    const char* Title;
};
const TChargeColumn ChargeColumns[] = {
    {"ChargeID", 63, "Charge id"},   {"Complete", 72, "Completed"}, {"Comment", 260, "Process description"},
    {"KilnName", 77, "Automat"},     {"Channel", 0, "Chamber"},     {"StartTime", 142, "Start Time"},
    {"EndTime", 158, "End time"},
};

constexpr int CommentColumn = 2;
constexpr int KilnColumn = 3;
// Room beside the text that the grid keeps in a cell (its inner margins and lines).
constexpr int ColumnMargin = 8;

// The measurements stay open only while a report uses them.
struct TCloseOnExit {
    TDataSet* DataSet;
    ~TCloseOnExit() { DataSet->Close(); }
};

}  // namespace

// What the header of both reports shows of the charge.
struct TReportDlg::TChargeHeader {
    int ChargeId = 0;
    WideString Comment;
    TDbValue KilnId;
    int Channel = 0;
    AnsiString Period;
};

TReportDlg::TReportDlg(TComponent* owner, int priority) : TForm(owner)
{
    SetName("ReportDlg");
    SetCaption("Completed reports");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle({fsBold});
    SetClientWidth(880);
    SetClientHeight(420);

    ADOChargeQuery = Query(this, "ADOChargeQuery", ChargeListSQL);
    ADOKilnQuery = Query(this, "ADOKilnQuery", KilnListSQL);
    ADOFacilityTable = new TADOTable(this);
    ADOFacilityTable->SetName("ADOFacilityTable");
    ADOFacilityTable->SetConnection(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADOFacilityTable->SetTableName("FacilityTable");
    ADOMeasurmentQuery = Query(this, "ADOMeasurmentQuery", MeasurmentSQL);

    Field<TAutoIncField>(this, ADOChargeQuery, "ChargeID", true);
    Field<TIntegerField>(this, ADOChargeQuery, "OperatorID");
    Field<TWideStringField>(this, ADOChargeQuery, "Comment")->SetSize(50);
    Field<TDateTimeField>(this, ADOChargeQuery, "StartTime");
    Field<TDateTimeField>(this, ADOChargeQuery, "EndTime");
    Field<TSmallintField>(this, ADOChargeQuery, "KilnID");
    Field<TIntegerField>(this, ADOChargeQuery, "Channel");
    Field<TBooleanField>(this, ADOChargeQuery, "Complete");
    auto* kilnName = new TStringField(this);
    kilnName->SetName("ADOChargeQueryKilnName");
    kilnName->SetFieldName("KilnName");
    kilnName->SetFieldKind(fkLookup);
    kilnName->SetLookupDataSet(ADOKilnQuery);
    kilnName->SetKeyFields("KilnID");
    kilnName->SetLookupKeyFields("KilnID");
    kilnName->SetLookupResultField("Name");
    kilnName->SetSize(50);
    kilnName->SetDataSet(ADOChargeQuery);

    ADOMeasurmentQuery->GetParameters()->ParamByName("charge_id")->SetDataType(ftInteger);
    ADOMeasurmentQuery->GetParameters()->ParamByName("STime")->SetDataType(ftDateTime);
    ADOMeasurmentQuery->GetParameters()->ParamByName("ETime")->SetDataType(ftDateTime);
    Field<TAutoIncField>(this, ADOMeasurmentQuery, "MeasureID", true);
    Field<TIntegerField>(this, ADOMeasurmentQuery, "ChargeID");
    Field<TDateTimeField>(this, ADOMeasurmentQuery, "Time")->SetDisplayFormat("dd/mm/yy hh:mm:ss");
    Field<TFloatField>(this, ADOMeasurmentQuery, "Ta");
    Field<TFloatField>(this, ADOMeasurmentQuery, "Ts");
    Field<TFloatField>(this, ADOMeasurmentQuery, "Td");

    DataSource1 = new TDataSource(this);
    DataSource1->SetName("DataSource1");
    DataSource1->SetDataSet(ADOChargeQuery);

    DBGrid1 = new TUktDBGrid(this);
    DBGrid1->SetName("DBGrid1");
    DBGrid1->SetParent(this);
    DBGrid1->SetHeight(370);
    DBGrid1->SetAlign(alTop);
    DBGrid1->SetHint(u"Dupli klik na polje u tabeli otvara odgovarajuci izvestaj");
    DBGrid1->SetShowHint(true);
    for (const TChargeColumn& chargeColumn : ChargeColumns) {
        TUktColumn* column = DBGrid1->GetColumns()->Add();
        column->SetFieldName(chargeColumn.Field);
        if (chargeColumn.Width > 0)
            column->SetWidth(chargeColumn.Width);
        column->SetReadOnly(AnsiString(chargeColumn.Field) != "Comment");
        column->GetTitle()->SetCaption(AnsiToWide(chargeColumn.Title));
    }
    // Columns wider than the dialog are reached sideways.
    DBGrid1->SetScrollBars(ssHorizontal);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = [this](TObject* sender) { DBGrid1DblClick(sender); };

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName("DBNavigator1");
    DBNavigator1->SetParent(this);
    DBNavigator1->SetBounds(8, 382, 240, 25);
    DBNavigator1->SetDataSource(DataSource1);
    DBNavigator1->OnClick = [this](TObject* sender, TNavigateBtn button) { DBNavigator1Click(sender, button); };

    OpenBtn = new TUktButton(this);
    OpenBtn->SetName("OpenBtn");
    OpenBtn->SetParent(this);
    OpenBtn->SetBounds(700, 382, 80, 25);
    OpenBtn->SetCaption(u"Open");
    OpenBtn->OnClick = [this](TObject* sender) { OpenBtnClick(sender); };
    CancelBtn = new TUktButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(788, 382, 80, 25);
    CancelBtn->SetCaption(u"Close");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    OnShow = [this](TObject* sender) { FormShow(sender); };

    // An empty list would look like "no charges", so a database that cannot be read says so.
    try {
        ADOChargeQuery->SetPrepared(true);
        if (!ADOChargeQuery->GetActive())
            ADOChargeQuery->Open();
        if (!ADOFacilityTable->GetActive())
            ADOFacilityTable->SetActive(true);
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrNoPristupBazi, error));
    }

    TButtonSet buttons{nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbPost, nbRefresh};
    if (priority >= 1)
        buttons = buttons + TButtonSet{nbDelete};
    DBNavigator1->SetVisibleButtons(buttons);
}

TReportDlg::~TReportDlg() = default;

void TReportDlg::FormShow(TObject*)
{
    const WideString titles[] = {StrRepID, StrRepComplet, StrRepComment, StrRepKilnName, StrRepChannel, StrRepStart,
                                 StrRepEndT};
    for (int i = 0; i < 7; ++i)
        DBGrid1->GetColumns()->GetColumn(i)->GetTitle()->SetCaption(titles[i]);
    SetCaption(WideToAnsi(StrRepCaption));
    OpenBtn->SetCaption(StrRepBOtvori);
    CancelBtn->SetCaption(StrRepBZatvori);
    DBGrid1->SetHint(StrRepHint);
    if (auto* complete = dynamic_cast<TBooleanField*>(ADOChargeQuery->FindField("Complete")))
        complete->SetDisplayValues(Text(StrRepDa) + ";" + Text(StrRepNe));
    FitColumns();
}

void TReportDlg::FitColumns()
{
    // Every title is shown whole in the language's words (a Cyrillic title is wider than the design's
    // column), and the kiln column is as wide as the longest kiln name.
    TCanvas* canvas = DBGrid1->GetCanvas();
    int kilnTitleWidth = 0;
    int commentTitleWidth = 0;
    for (int i = 0; i < DBGrid1->GetColumns()->GetCount(); ++i) {
        TUktColumn* column = DBGrid1->GetColumns()->GetColumn(i);
        canvas->GetFont()->Assign(column->GetTitle()->GetFont());
        const int titleWidth = canvas->TextWidth(WideToAnsi(column->GetTitle()->GetCaption())) + ColumnMargin;
        if (i == KilnColumn)
            kilnTitleWidth = std::max(ChargeColumns[KilnColumn].Width, titleWidth);
        if (i == CommentColumn)
            commentTitleWidth = titleWidth;
        if (column->GetWidth() < titleWidth)
            column->SetWidth(titleWidth);
    }
    TUktColumn* kiln = DBGrid1->GetColumns()->GetColumn(KilnColumn);
    TUktColumn* comment = DBGrid1->GetColumns()->GetColumn(CommentColumn);
    canvas->GetFont()->Assign(kiln->GetFont());
    int width = kilnTitleWidth;
    if (ADOKilnQuery->GetActive()) {
        const TBookmark place = ADOKilnQuery->GetBookmark();
        ADOKilnQuery->DisableControls();
        for (ADOKilnQuery->First(); !ADOKilnQuery->GetEof(); ADOKilnQuery->Next())
            width = std::max(width, canvas->TextWidth(ADOKilnQuery->FieldByName("Name")->GetAsString()) + ColumnMargin);
        ADOKilnQuery->GotoBookmark(place);
        ADOKilnQuery->EnableControls();
    }
    kiln->SetWidth(width);

    // The operator picks a charge by its start: the list grows to show every column, as far as the
    // screen allows. On a screen too narrow for that the kiln column and then the description give way,
    // each down to its title, so that the start and end stay in view; a column dragged wider again is
    // reached with the horizontal scroll bar.
    const TRect screen = Screen->GetWorkAreaRect();
    const int overflow = DBGrid1->GetGridWidth() - DBGrid1->GetClientWidth();
    if (overflow > 0)
        SetClientWidth(GetClientWidth() + std::min(overflow, std::max(0, screen.Width() - GetWidth())));
    if (GetWidth() > screen.Width())
        SetWidth(screen.Width());
    SetLeft(screen.Left + (screen.Width() - GetWidth()) / 2);
    for (const auto& [column, narrowest] : {std::pair{kiln, kilnTitleWidth}, std::pair{comment, commentTitleWidth}}) {
        const int excess = DBGrid1->GetGridWidth() - DBGrid1->GetClientWidth();
        if (excess > 0)
            column->SetWidth(std::max(narrowest, column->GetWidth() - excess));
    }
    CancelBtn->SetLeft(GetClientWidth() - 12 - CancelBtn->GetWidth());
    OpenBtn->SetLeft(CancelBtn->GetLeft() - 8 - OpenBtn->GetWidth());
}

void TReportDlg::DBNavigator1Click(TObject*, TNavigateBtn button)
{
    // Edit means the description, the one column that can change: the typing goes there, never to
    // a button that a blank would press.
    if (button != nbEdit || ADOChargeQuery->GetState() != dsEdit || !DBGrid1->CanFocus())
        return;
    DBGrid1->SetFocus();
    DBGrid1->SetSelectedField(ADOChargeQuery->FieldByName("Comment"));
    DBGrid1->SetEditorMode(true);
    // The caret after the description: what is typed adds to it instead of replacing it at once.
    if (TInplaceEdit* editor = DBGrid1->GetInplaceEditor(); editor && DBGrid1->GetEditorMode()) {
        editor->SetSelStart(static_cast<int>(editor->GetWideText().size()));
        editor->SetSelLength(0);
    }
}

void TReportDlg::DBGrid1DblClick(TObject*)
{
    BuildChargeReport();
}

void TReportDlg::OpenBtnClick(TObject*)
{
    BuildChargeReport();
}

void TReportDlg::BuildChargeReport()
{
    if (!ADOChargeQuery->GetActive() || ADOChargeQuery->IsEmpty())
        return;
    TChargeHeader charge;
    charge.ChargeId = ADOChargeQuery->FieldByName("ChargeID")->GetAsInteger();
    charge.Comment = ADOChargeQuery->FieldByName("Comment")->GetAsWideString();
    ReportStart = ADOChargeQuery->FieldByName("StartTime")->GetAsDateTime();
    ReportEnd = ADOChargeQuery->FieldByName("EndTime")->GetAsDateTime();
    charge.KilnId = ADOChargeQuery->FieldByName("KilnID")->GetValue();
    charge.Channel = ADOChargeQuery->FieldByName("Channel")->GetAsInteger();
    // A charge still running ends now.
    if (ReportEnd == 0)
        ReportEnd = Now();
    // The charge's own times: narrowing the range in the dialog does not change the period printed.
    charge.Period = FormatDateTime("dd/mm/yyyy hh:mm", ReportStart) + " - " + FormatDateTime("dd/mm/yyyy hh:mm", ReportEnd);

    if (!GenIzvestajForm)
        GenIzvestajForm = new TGenIzvestajForm(Application);
    GenIzvestajForm->SetCaption("Report options: " + Text(charge.Comment));
    const int result = GenIzvestajForm->ShowModal();
    if (result == mrGraphicReport)
        BuildGraphicReport(charge);
    else if (result == mrTextReport)
        BuildTextReport(charge);
}

void TReportDlg::OpenMeasurements(int chargeId)
{
    ADOMeasurmentQuery->Close();
    TParameters* parameters = ADOMeasurmentQuery->GetParameters();
    parameters->ParamByName("charge_id")->SetAsInteger(chargeId);
    // Bound as full date-times: a range within one day must keep its times of day.
    parameters->ParamByName("STime")->SetAsDateTime(ReportStart);
    parameters->ParamByName("ETime")->SetAsDateTime(ReportEnd);
    ADOMeasurmentQuery->SetPrepared(true);
    ADOMeasurmentQuery->Open();
}

template <class TReportForm>
void TReportDlg::FillHeader(TReportForm* form, const TChargeHeader& charge)
{
    if (!charge.KilnId.IsNull() && ADOKilnQuery->GetActive() && ADOKilnQuery->Locate("KilnID", charge.KilnId)) {
        form->Komora->SetCaption(Text(ADOKilnQuery->FieldByName("Name")->GetAsWideString()) + "\\" +
                                 IntToStr(charge.Channel));
        form->Lokacija->SetCaption(Text(ADOKilnQuery->FieldByName("Location")->GetAsWideString()));
        form->RegistarskiBroj->SetCaption(Text(ADOKilnQuery->FieldByName("RegistryNo")->GetAsWideString()));
    }
    const bool company = ADOFacilityTable->GetActive() && !ADOFacilityTable->IsEmpty();
    auto companyText = [&](const char* field) {
        return company ? Text(ADOFacilityTable->FieldByName(field)->GetAsWideString()) : AnsiString();
    };
    form->PravnoLice->SetCaption(companyText("Name"));
    form->FirmLok->SetCaption(companyText("Location"));
    form->Country->SetCaption(companyText("Country"));
    form->RegNo->SetCaption(companyText("RegNo"));
    OpenMeasurements(charge.ChargeId);
    form->ChargeId->SetCaption(IntToStr(charge.ChargeId));
    form->Naslov->SetCaption(Text(charge.Comment));
    form->Tretman->SetCaption(charge.Period);
}

namespace {

template <class TReportForm>
void SetHeaderTexts(TReportForm* form)
{
    TQRPreviewTexts preview;
    preview.Print = Text(StrPregledStampaj);
    preview.Close = Text(StrPregledZatvori);
    preview.Page = Text(StrPregledStrana);
    form->QuickRep1->SetPreviewTexts(preview);
    form->QRLabelID->SetCaption(Text(StrIdentBrojProcesa));
    form->QRLabelVreme->SetCaption(Text(StrVreme));
    form->QRLabelKomora->SetCaption(Text(StrKomora));
    form->QRLabelLokacija->SetCaption(Text(StrLokacija));
    form->QRLabelRegBr2->SetCaption(Text(StrRegBroj));
    form->QRLabelNazivFirme->SetCaption(Text(StrNazivFirme));
    form->QRLabelAdresa->SetCaption(Text(StrAdresa));
    form->QRLabelComent->SetCaption(Text(StrKomentar));
    form->QRLabelRegBr->SetCaption(Text(StrRegBroj));
    form->QRLabelOdgLice->SetCaption(Text(StrOdgLice));
    form->QRSysDataVremeStampanja->SetText(Text(StrStampano));
}

// The width text takes on paper. The printer sets it at its own resolution, where the font's hinting
// can make a line a few per cent wider than the screen's measure; the widest measure counts, so that a
// line that fits here is not cut at its end on paper.
int PrintedWidth(TFont* font, const AnsiString& text)
{
    int width = QRTextExtent(font, text).cx;
    for (int scale : {4, 8, 12}) {
        TFont printerFont;
        printerFont.Assign(font);
        printerFont.SetSize(font->GetSize() * scale);
        width = std::max(width, (QRTextExtent(&printerFont, text).cx + scale - 1) / scale);
    }
    return width;
}

// A caption and its value on one line. The language's captions may be longer than the design left room
// for: a right-aligned caption grows to the left (as far as the band's edge, and then to the right), and a
// value that a caption would overprint moves right past it, so the header stays readable on paper.
void KeepApart(TQRLabel* caption, TQRLabel* value)
{
    // As wide as the printer sets it: a long caption comes out wider on paper than the screen measures.
    const int textWidth = PrintedWidth(caption->GetFont(), caption->GetCaption());
    int right = caption->GetLeft() + textWidth;
    if (!caption->GetAutoSize()) {
        right = caption->GetLeft() + caption->GetWidth();
        if (caption->GetAlignment() == taRightJustify && textWidth > caption->GetWidth()) {
            // Even from the band's edge it may not fit: then it takes its whole width from there and its
            // value moves right past it, rather than losing its beginning.
            const int left = std::max(0, right - textWidth);
            caption->SetWidth(std::max(right - left, textWidth));
            caption->SetLeft(left);
        }
        right = std::max(right, caption->GetLeft() + textWidth);
    }
    const int gap = 6;
    if (value->GetLeft() < right + gap)
        value->SetLeft(right + gap);
}

// The height a line of text takes on paper, its descenders included. As with the width, the printer's
// resolution sets the font a little larger than the screen's measure says: the tallest measure counts,
// or the next line (or what follows the header) covers the descenders of the one above.
int LineHeight(TFont* font)
{
    const AnsiString sample = "\xC3\x89g|";
    int height = QRTextExtent(font, sample).cy;
    for (int scale : {4, 8, 12}) {
        TFont printerFont;
        printerFont.Assign(font);
        printerFont.SetSize(font->GetSize() * scale);
        height = std::max(height, (QRTextExtent(&printerFont, sample).cy + scale - 1) / scale);
    }
    return height + 1;
}

// A value that would run past the band's edge (a long company name or address) takes a smaller font
// rather than lose its end at the paper's edge, but no smaller than three quarters of its own, so that
// it stays readable beside its caption; at that size it wraps onto further lines.
void FitInto(TQRLabel* value, int right)
{
    TFont* font = value->GetFont();
    const int room = right - value->GetLeft();
    const int smallest = std::max(6, (font->GetSize() * 3 + 3) / 4);
    while (font->GetSize() > smallest && PrintedWidth(font, value->GetCaption()) > room)
        font->SetSize(font->GetSize() - 1);
    if (PrintedWidth(font, value->GetCaption()) <= room)
        return;
    // Lines break between words; a word wider than the room (a registration number is one) is broken
    // where the room ends on paper.
    AnsiString wrapped;
    AnsiString word;
    auto flushWord = [&] {
        AnsiString piece;
        for (char c : word) {
            // Never inside a character of several bytes.
            const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (!piece.empty() && startsCharacter && PrintedWidth(font, piece + c) > room) {
                wrapped += piece + "\n";
                piece.clear();
            }
            piece += c;
        }
        wrapped += piece;
        word.clear();
    };
    for (char c : value->GetCaption()) {
        if (c == ' ') {
            flushWord();
            wrapped += c;
        } else {
            word += c;
        }
    }
    flushWord();
    value->SetCaption(wrapped);
    value->SetAutoSize(false);
    value->SetWordWrap(true);
    value->SetWidth(room);
    // Each of its lines as high as the printer sets it.
    const int lines = static_cast<int>(std::count(wrapped.begin(), wrapped.end(), '\n')) + 1;
    value->SetHeight(std::max(QRWrappedTextHeight(font, value->GetCaption(), room), lines * LineHeight(font)));
}

int LabelHeight(TQRLabel* label)
{
    return label->GetWordWrap() ? label->GetHeight() : LineHeight(label->GetFont());
}

// A caption and its value on one line of the header.
struct THeaderLine {
    TQRLabel* Caption;
    TQRLabel* Value;
};

// Lays the lines out one below the other from top on (or lower, where the design put a line lower),
// each value fitted into the room up to right and each line as high as its tallest text, so that no
// line covers the descenders of the one above. Returns the bottom of the last line.
int StackLines(std::initializer_list<THeaderLine> lines, int top, int right)
{
    int next = top;
    for (const THeaderLine& line : lines) {
        FitInto(line.Value, right);
        const int lineTop = std::max(next, std::min(line.Caption->GetTop(), line.Value->GetTop()));
        // The smaller text moves down so that both stand on one baseline.
        const int rise = QRTextAscent(line.Caption->GetFont()) - QRTextAscent(line.Value->GetFont());
        line.Caption->SetTop(lineTop + std::max(0, -rise));
        line.Value->SetTop(lineTop + std::max(0, rise));
        next = std::max(line.Caption->GetTop() + LabelHeight(line.Caption), line.Value->GetTop() + LabelHeight(line.Value));
    }
    return next;
}

// What follows the header moves below it.
constexpr int HeaderGap = 4;

void MakeRoomBelowHeader(TGrafIzvestajForm* form, int bottom)
{
    TQRChart* chart = form->QRTDijagram;
    const int top = bottom + HeaderGap;
    if (chart->GetTop() >= top)
        return;
    // The chart keeps its bottom: the band, sized for the page, stays as it is.
    const int shift = top - chart->GetTop();
    chart->SetBounds(chart->GetLeft(), top, chart->GetWidth(), std::max(1, chart->GetHeight() - shift));
}

void MakeRoomBelowHeader(TQRListForm* form, int bottom)
{
    const int top = bottom + HeaderGap;
    for (TQRPrintable* printed : {static_cast<TQRPrintable*>(form->QRLabelOdgLice),
                                  static_cast<TQRPrintable*>(form->QRSysDataVremeStampanja)})
        if (printed->GetTop() < top)
            printed->SetTop(top);
    const int needed = form->QRLabelOdgLice->GetTop() + LineHeight(form->QRLabelOdgLice->GetFont()) + HeaderGap;
    if (form->TitleBand1->GetHeight() < needed)
        form->TitleBand1->SetHeight(needed);
}

template <class TReportForm>
void LayOutHeader(TReportForm* form)
{
    KeepApart(form->QRLabelID, form->ChargeId);
    KeepApart(form->QRLabelIspodID, form->Naslov);
    KeepApart(form->QRLabelVreme, form->Tretman);
    KeepApart(form->QRLabelKomora, form->Komora);
    KeepApart(form->QRLabelLokacija, form->Lokacija);
    KeepApart(form->QRLabelRegBr2, form->RegistarskiBroj);
    KeepApart(form->QRLabelNazivFirme, form->PravnoLice);
    KeepApart(form->QRLabelAdresa, form->FirmLok);
    KeepApart(form->QRLabelComent, form->Country);
    KeepApart(form->QRLabelRegBr, form->RegNo);
    const int bandWidth = form->QuickRep1->BandWidthPixels();
    // The title lines span the band; below them the kiln's lines on the left end where the company's
    // lines begin, which end at the band's edge.
    const int titleBottom = StackLines({{form->QRLabelID, form->ChargeId}, {form->QRLabelIspodID, form->Naslov}},
                                       0, bandWidth);
    const int companyLeft = std::min({form->QRLabelNazivFirme->GetLeft(), form->QRLabelAdresa->GetLeft(),
                                      form->QRLabelComent->GetLeft(), form->QRLabelRegBr->GetLeft()});
    const int kilnBottom = StackLines({{form->QRLabelVreme, form->Tretman},
                                       {form->QRLabelKomora, form->Komora},
                                       {form->QRLabelLokacija, form->Lokacija},
                                       {form->QRLabelRegBr2, form->RegistarskiBroj}},
                                      titleBottom, companyLeft - HeaderGap * 2);
    const int companyBottom = StackLines({{form->QRLabelNazivFirme, form->PravnoLice},
                                          {form->QRLabelAdresa, form->FirmLok},
                                          {form->QRLabelComent, form->Country},
                                          {form->QRLabelRegBr, form->RegNo}},
                                         titleBottom, bandWidth);
    FitInto(form->QRLabelOdgLice, bandWidth);
    MakeRoomBelowHeader(form, std::max(kilnBottom, companyBottom));
}

}  // namespace

void TReportDlg::BuildGraphicReport(const TChargeHeader& charge)
{
    // A report that cannot be made says why, as the text report does.
    std::unique_ptr<TGrafIzvestajForm> form = std::make_unique<TGrafIzvestajForm>(this);
    TCloseOnExit closeMeasurements{ADOMeasurmentQuery};
    form->SetCaption(Text(StrICaption));
    SetHeaderTexts(form.get());
    form->QRLabelIspodID->SetCaption(Text(StrIspodID2));
    TStrings* title = form->QRDBChart1->GetTitle()->GetText();
    title->Clear();
    title->Add(Text(StrDijagTitle));
    FillHeader(form.get(), charge);
    LayOutHeader(form.get());
    title->Put(0, Text(charge.Comment));
    form->QuickRep1->SetDataSet(ADOMeasurmentQuery);
    form->QuickRep1->SetReportTitle(Text(StrICaption));

    TChartAxis* left = form->QRDBChart1->GetLeftAxis();
    left->SetMaximum(GenIzvestajForm->TMax->GetPosition());
    left->SetMinimum(GenIzvestajForm->TMin->GetPosition());
    left->GetGrid()->SetVisible(GenIzvestajForm->HzGrid->GetChecked());
    form->QRDBChart1->GetBottomAxis()->GetGrid()->SetVisible(GenIzvestajForm->MvGrid->GetChecked());

    struct {
        TPointSeries* Series;
        int Row;
        const char* Field;
    } const series[] = {{form->Series17, 1, "Ts"}, {form->Series18, 2, "Ta"}, {form->Series1, 3, "Td"}};
    for (const auto& s : series) {
        const TColor colour = GenIzvestajForm->SondGrid->GetColors(1, s.Row);
        s.Series->SetActive(true);
        s.Series->SetTitle(GenIzvestajForm->SondGrid->GetCellEx(0, s.Row));
        s.Series->SetSeriesColor(colour);
        s.Series->GetPointer()->GetBrush()->SetColor(colour);
        s.Series->GetPointer()->SetHorizSize(3);
        s.Series->GetPointer()->SetVertSize(3);
        s.Series->GetPointer()->GetPen()->SetVisible(false);
        s.Series->GetPointer()->SetStyle(psCircle);
        s.Series->GetPointer()->SetVisible(true);
        s.Series->GetXValues()->SetValueSource("Time");
        s.Series->GetYValues()->SetValueSource(s.Field);
        s.Series->SetDataSource(ADOMeasurmentQuery);
    }

    SetReport(form->QuickRep1);
    try {
        form->QuickRep1->PreviewModal();
    } catch (...) {
        SetReport(nullptr);
        throw;
    }
    SetReport(nullptr);
}

void TReportDlg::BuildTextReport(const TChargeHeader& charge)
{
    std::unique_ptr<TQRListForm> form = std::make_unique<TQRListForm>(this);
    TCloseOnExit closeMeasurements{ADOMeasurmentQuery};
    form->SetCaption(Text(StrTCaption));
    SetHeaderTexts(form.get());
    form->QRLabelIspodID->SetCaption(Text(StrIspodID));
    form->QRLabelVremeTab->SetCaption(Text(StrTTVreme));
    form->QRSysDataStrana->SetText(Text(StrStrana));
    FillHeader(form.get(), charge);
    LayOutHeader(form.get());
    form->QuickRep1->SetDataSet(ADOMeasurmentQuery);
    form->QuickRep1->SetReportTitle(Text(StrTCaption));
    form->QRDBText1->SetDataSet(ADOMeasurmentQuery);

    struct {
        const char* ValueName;
        const char* Field;
        const char* TitleName;
        const WideString& Title;
    } const pairs[] = {
        {"ZadataQRDBText", "Ts", "ZadataQRLabel", SKStrSetPointTemperature},
        {"IzmerenaQRDBText", "Ta", "IzmerenaQRLabel", SKStrAirTemperature},
        {"TemperaturaDrvetaQRDBText", "Td", "TemperaturaDrvetaQRLabel", SKStrWoodTemperature},
    };
    auto style = [](TQRCustomLabel* cell, TQRBand* band) {
        cell->SetParent(band);
        cell->SetTop(2);
        cell->SetHeight(band->GetHeight());
        cell->GetFrame()->SetColor(clBlack);
        cell->GetFrame()->SetAll(false);
        cell->GetFrame()->SetDrawLeft(true);
        cell->SetAlignment(taCenter);
        cell->SetAlignToBand(false);
        cell->SetAutoSize(false);
        cell->SetAutoStretch(false);
        cell->SetColor(clWhite);
        cell->SetTransparent(false);
        cell->SetParentFont(false);
        cell->GetFont()->SetName("Arial");
        cell->GetFont()->SetHeight(-11);
        cell->GetFont()->SetCharset(DEFAULT_CHARSET);
        cell->GetFont()->SetColor(clWindowText);
        cell->GetFont()->SetStyle({});
    };
    for (const auto& pair : pairs) {
        auto* value = new TQRDBText(form.get());
        value->SetName(pair.ValueName);
        style(value, form->DetailBand1);
        value->SetDataSet(ADOMeasurmentQuery);
        value->SetDataField(pair.Field);
        value->SetWordWrap(false);
        form->FValueTexts.push_back(value);
        auto* title = new TQRLabel(form.get());
        title->SetName(pair.TitleName);
        style(title, form->ColumnHeaderBand1);
        title->SetWordWrap(true);
        title->SetCaption(Text(pair.Title));
        form->FHeaderLabels.push_back(title);
    }
    const int count = static_cast<int>(form->FValueTexts.size());
    const int width = (form->DetailBand1->GetWidth() - 160) / count;
    for (int i = 0; i < count; ++i) {
        form->FValueTexts[static_cast<size_t>(i)]->SetLeft(160 + i * width);
        form->FValueTexts[static_cast<size_t>(i)]->SetWidth(width);
        form->FHeaderLabels[static_cast<size_t>(i)]->SetLeft(160 + i * width);
        form->FHeaderLabels[static_cast<size_t>(i)]->SetWidth(width);
    }

    SetReport(form->QuickRep1);
    try {
        form->QuickRep1->PreviewModal();
    } catch (...) {
        SetReport(nullptr);
        throw;
    }
    SetReport(nullptr);
}

void ShowChargeList(TComponent* owner, int priority)
{
    std::unique_ptr<TReportDlg> dialog = std::make_unique<TReportDlg>(owner, priority);
    dialog->ShowModal();
}
