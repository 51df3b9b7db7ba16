// The report options dialog and its table of series.

#include "app/Genizvestaj.h"

#include "app/AppMessages.h"
#include "app/Main.h"
#include "app/SettingsValues.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktcomctrls.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Registry.h"

#include <algorithm>
#include <utility>

TDateTime ReportStart = 0;
TDateTime ReportEnd = 0;
TGenIzvestajForm* GenIzvestajForm = nullptr;

namespace {

// The moment to its whole second, cut down or, when it has milliseconds, rounded up. The pickers show
// seconds and must hold no more than they show: a time typed over a charge's own start would
// otherwise keep that start's milliseconds, and measurements of the typed second would be left out.
TDateTime WholeSecond(TDateTime value, bool up)
{
    Word year, month, day, hour, minute, second, ms;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, ms);
    const TDateTime whole = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
    return up && ms > 0 ? whole + 1.0 / SecsPerDay : whole;
}

template <class T>
T* Place(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The series table: name and colour columns, a header row and the three series.
const int SeriesColWidths[2] = {254, 230};
const int SeriesRowHeight = 16;
const int SeriesRows = 4;
// The names the rows were given before the series spoke the operator's language.
const char* const StoredDefaultNames[3] = {"Set Point", "Air Temperature", "Wood Temperature"};

// The settings key of the application, opened with creation allowed; the object closes it when it goes.
std::unique_ptr<TRegistry> OpenSettings()
{
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_CURRENT_USER);
    if (!registry->OpenKey(SettingsKey(), true))
        throw ERegistryException("Failed to get data for '" + SettingsKey() + "'");
    return registry;
}

// A key an edit for a whole number accepts: digits, a minus in front, and the editing keys.
void KeepNumberKey(TObject* sender, WideChar& key)
{
    if (key < u' ' || (key >= u'0' && key <= u'9'))
        return;
    if (key == u'-')
        if (auto* edit = dynamic_cast<TUktEdit*>(sender); edit && edit->GetSelStart() == 0)
            return;
    key = 0;
}

// The up-down's position from the text typed into its edit; false when the text is no whole number
// of its range (pasted letters, an empty edit).
bool TakeTypedPosition(TUktEdit* edit, TUktUpDown* upDown)
{
    int value = 0;
    if (!TryStrToInt(Trim(WideToAnsi(edit->GetText())), value) || value < upDown->GetMin() || value > upDown->GetMax())
        return false;
    upDown->SetPosition(value);
    return true;
}

}  // namespace

// --- the dialog ----------------------------------------------------------------------------------------

TGenIzvestajForm::TGenIzvestajForm(TComponent* owner) : TForm(owner)
{
    SetName("GenIzvestajForm");
    SetCaption("Report setup");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle({fsBold});
    SetClientWidth(514);
    SetClientHeight(330);

    GroupBox3 = Place<TUktGroupBox>(this, this, "GroupBox3", 8, 4, 498, 80);
    GroupBox3->SetCaption(u"Time range");
    Label1 = Place<TUktLabel>(GroupBox3, this, "Label1", 12, 24, 60, 13);
    Label1->SetCaption(u"Start:");
    StartDate = Place<TDateTimePicker>(GroupBox3, this, "StartDate", 90, 20, 120, 21);
    StartDate->SetKind(dtkDate);
    StartTime = Place<TDateTimePicker>(GroupBox3, this, "StartTime", 220, 20, 100, 21);
    StartTime->SetKind(dtkTime);
    Label2 = Place<TUktLabel>(GroupBox3, this, "Label2", 12, 52, 60, 13);
    Label2->SetCaption(u"End:");
    EndDate = Place<TDateTimePicker>(GroupBox3, this, "EndDate", 90, 48, 120, 21);
    EndDate->SetKind(dtkDate);
    EndTime = Place<TDateTimePicker>(GroupBox3, this, "EndTime", 220, 48, 100, 21);
    EndTime->SetKind(dtkTime);
    StartDate->OnChange = [this](TObject* sender) { StartDateChange(sender); };
    EndDate->OnChange = [this](TObject* sender) { EndDateChange(sender); };

    GroupBox2 = Place<TUktGroupBox>(this, this, "GroupBox2", 8, 88, 498, 52);
    GroupBox2->SetCaption(u"Temperature range");
    Label7 = Place<TUktLabel>(GroupBox2, this, "Label7", 12, 24, 96, 13);
    Label7->SetCaption(u"Min. value:");
    TMinEdit = Place<TUktEdit>(GroupBox2, this, "TMinEdit", 112, 20, 60, 21);
    TMin = Place<TUktUpDown>(GroupBox2, this, "TMin", 172, 20, 16, 21);
    TMin->SetMin(-999);
    TMin->SetMax(9999);
    TMin->SetThousands(false);
    TMin->SetAssociate(TMinEdit);
    TMin->SetPosition(0);
    Label6 = Place<TUktLabel>(GroupBox2, this, "Label6", 250, 24, 96, 13);
    Label6->SetCaption(u"Max. value:");
    TMaxEdit = Place<TUktEdit>(GroupBox2, this, "TMaxEdit", 350, 20, 60, 21);
    TMax = Place<TUktUpDown>(GroupBox2, this, "TMax", 410, 20, 16, 21);
    TMax->SetMin(-999);
    TMax->SetMax(9999);
    TMax->SetThousands(false);
    TMax->SetAssociate(TMaxEdit);
    TMax->SetPosition(100);
    // The range is a whole number: the edits take digits and a leading minus only.
    TMinEdit->OnKeyPress = [](TObject* sender, WideChar& key) { KeepNumberKey(sender, key); };
    TMaxEdit->OnKeyPress = [](TObject* sender, WideChar& key) { KeepNumberKey(sender, key); };

    GroupBox1 = Place<TUktGroupBox>(this, this, "GroupBox1", 8, 144, 498, 140);
    GroupBox1->SetCaption(u"Channel setup");
    // Built as the form loads it: the properties first, then Loaded brings the column items in step.
    SondGrid = new TVedIvaradIrur(this);
    SondGrid->IncludeComponentState(csLoading);
    SondGrid->SetName("SondGrid");
    SondGrid->SetParent(GroupBox1);
    SondGrid->SetBounds(6, 18, SeriesColWidths[0] + SeriesColWidths[1] + 4, SeriesRows * SeriesRowHeight + 6);
    SondGrid->SetColCount(2);
    SondGrid->SetRowCount(SeriesRows);
    SondGrid->SetFixedCols(0);
    SondGrid->SetFixedRows(1);
    SondGrid->SetDefaultRowHeight(SeriesRowHeight);
    SondGrid->SetColWidths(0, SeriesColWidths[0]);
    SondGrid->SetColWidths(1, SeriesColWidths[1]);
    SondGrid->SetScrollBars(ssNone);
    SondGrid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                      goDrawFocusSelected});
    // The colours are the values the dialog shows: a selected row keeps them in sight.
    SondGrid->SetShowSelection(false);
    SondGrid->GetColumnHeaders()->Add("Name/description");
    SondGrid->GetColumnHeaders()->Add("Color");
    SondGrid->OnDblClickCell = [this](TObject* sender, int row, int column) { SondGridDblClickCell(sender, row, column); };
    SondGrid->Loaded();
    HzGrid = Place<TUktCheckBox>(GroupBox1, this, "HzGrid", 12, 94, 200, 17);
    HzGrid->SetCaption(u"Horizontal grid");
    HzGrid->SetChecked(true);
    MvGrid = Place<TUktCheckBox>(GroupBox1, this, "MvGrid", 12, 114, 200, 17);
    MvGrid->SetCaption(u"Vertical grid");
    MvGrid->SetChecked(true);

    Button1 = Place<TUktButton>(this, this, "Button1", 8, 294, 190, 25);
    Button1->SetCaption(u"&Make Graphic Report");
    Button1->SetModalResult(mrGraphicReport);
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button3 = Place<TUktButton>(this, this, "Button3", 204, 294, 190, 25);
    Button3->SetCaption(u"&Make Text Report");
    Button3->SetModalResult(mrTextReport);
    Button3->OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button2 = Place<TUktButton>(this, this, "Button2", 400, 294, 106, 25);
    Button2->SetCaption(u"&Cancel");
    Button2->SetModalResult(mrCancel);
    Button2->SetCancel(true);

    ColorDialog1 = new TColorDialog(this);
    ColorDialog1->SetName("ColorDialog1");

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnResize = [this](TObject*) { SpanClientWidth(); };

    // Row 1 is the set point, row 2 the air and row 3 the wood temperature, as the report builder reads
    // them; a stored name wins over the language's.
    const WideString defaultNames[3] = {SKStrSetPointTemperature, SKStrAirTemperature, SKStrWoodTemperature};
    // Three black series could not be told apart on paper: a first run gets three distinct colours.
    const TColor defaultColours[3] = {clRed, clBlue, clGreen};
    std::unique_ptr<TRegistry> registry = OpenSettings();
    for (int n = 1; n <= 3; ++n) {
        const AnsiString colour = "Boja" + IntToStr(n);
        // A value of another type (a hand-edited store) reads as not stored.
        SondGrid->SetColors(1, n, HoldsInteger(*registry, colour) ? TColor(registry->ReadInteger(colour)) : defaultColours[n - 1]);
        const AnsiString name = "Naziv" + IntToStr(n);
        const AnsiString stored = HoldsString(*registry, name) ? registry->ReadString(name) : AnsiString();
        // Earlier versions stored the name the language gave on a first run, mostly the built-in one.
        FLanguageName[n - 1] = stored.empty() || stored == StoredDefaultNames[n - 1] ||
                               stored == WideToAnsi(defaultNames[n - 1]);
        SondGrid->SetCellEx(0, n, FLanguageName[n - 1] ? WideToAnsi(defaultNames[n - 1]) : stored);
    }
}

TGenIzvestajForm::~TGenIzvestajForm()
{
    if (GenIzvestajForm == this)
        GenIzvestajForm = nullptr;
}

void TGenIzvestajForm::FormShow(TObject*)
{
    // The range covers the charge's whole seconds.
    const TDateTime start = WholeSecond(ReportStart, false);
    const TDateTime end = WholeSecond(ReportEnd, true);
    StartDate->SetDateTime(start);
    StartTime->SetDateTime(start);
    EndDate->SetDateTime(end);
    EndTime->SetDateTime(end);

    SetCaption(WideToAnsi(StrGCaption));
    GroupBox3->SetCaption(StrVremOpseg);
    Label1->SetCaption(StrPocetak);
    Label2->SetCaption(StrKraj);
    GroupBox2->SetCaption(StrTempOpseg);
    Label7->SetCaption(StrMinVrednost);
    Label6->SetCaption(StrMaxVrednost);
    LayOutTemperatureRow();
    GroupBox1->SetCaption(StrPodesavanjeKanala);
    HzGrid->SetCaption(StrHorizGrid);
    MvGrid->SetCaption(StrVertikGrid);
    Button1->SetCaption(StrBGenerisiGraficki);
    Button3->SetCaption(StrBGenerisiTekstualni);
    Button2->SetCaption(StrBOtkazi);
    const WideString* languageNames[3] = {&SKStrSetPointTemperature, &SKStrAirTemperature, &SKStrWoodTemperature};
    for (int n = 1; n <= 3; ++n)
        if (FLanguageName[n - 1])
            SondGrid->SetCellEx(0, n, WideToAnsi(*languageNames[n - 1]));
    SondGrid->GetColumnHeaders()->Clear();
    SondGrid->GetColumnHeaders()->Add(WideToAnsi(StrNazivOpis));
    SondGrid->GetColumnHeaders()->Add(WideToAnsi(StrBoja));
    LayOutButtons();
}

void TGenIzvestajForm::LayOutTemperatureRow()
{
    // A language's label may be wider than the design's (Cyrillic ones in bold are): what follows it
    // in the row moves right, so that no label runs under an edit.
    const int labelGap = 4, pairGap = 12;
    auto placeAfter = [](TControl* label, int designLeft, TControl* edit, TControl* upDown, int gap) {
        const int left = std::max(designLeft, label->GetLeft() + label->GetWidth() + gap);
        edit->SetLeft(left);
        upDown->SetLeft(left + edit->GetWidth());
    };
    placeAfter(Label7, 112, TMinEdit, TMin, labelGap);
    Label6->SetLeft(std::max(250, TMin->GetLeft() + TMin->GetWidth() + pairGap));
    placeAfter(Label6, 350, TMaxEdit, TMax, labelGap);
}

void TGenIzvestajForm::LayOutButtons()
{
    // A language's captions may be longer than the design's buttons (Cyrillic ones in bold are): each
    // button grows to its caption, and the dialog widens when the row no longer fits.
    const int margin = 8, gap = 6, padding = 16;
    const int designWidths[3] = {190, 190, 106};
    TUktButton* const buttons[3] = {Button1, Button3, Button2};
    TCanvas* canvas = GetCanvas();
    int left = margin;
    for (int i = 0; i < 3; ++i) {
        canvas->GetFont()->Assign(buttons[i]->GetFont());
        WideString caption = buttons[i]->GetCaption();
        caption.erase(std::remove(caption.begin(), caption.end(), u'&'), caption.end());
        const int textWidth = canvas->TextWidth(WideToAnsi(caption));
        const int width = std::max(designWidths[i], textWidth + padding);
        buttons[i]->SetBounds(left, buttons[i]->GetTop(), width, buttons[i]->GetHeight());
        left += width + gap;
    }
    const int needed = std::max(514, left - gap + margin);
    if (needed != GetClientWidth())
        SetClientWidth(needed);
    SpanClientWidth();
}

void TGenIzvestajForm::SpanClientWidth()
{
    // The width the window took: the group boxes span it and the cancel button keeps to its right
    // edge. The window may take a new width only after it was asked (its frame may round it, or apply
    // it when it shows), so this runs again whenever its size changes.
    const int margin = 8;
    const int clientWidth = GetClientWidth();
    for (TUktGroupBox* group : {GroupBox3, GroupBox2, GroupBox1})
        group->SetWidth(clientWidth - 2 * margin);
    Button2->SetLeft(clientWidth - margin - Button2->GetWidth());
}

void TGenIzvestajForm::FormClose(TObject*, TCloseAction&)
{
    // The options are kept for the next report; a settings file that cannot take them must not keep
    // the dialog open or cost the report.
    try {
        TRegistryTransaction transaction;
        std::unique_ptr<TRegistry> registry = OpenSettings();
        for (int n = 1; n <= 3; ++n) {
            registry->WriteInteger("Boja" + IntToStr(n), static_cast<int>(SondGrid->GetColors(1, n)));
            if (!FLanguageName[n - 1])
                registry->WriteString("Naziv" + IntToStr(n), SondGrid->GetCellEx(0, n));
            else if (registry->ValueExists("Naziv" + IntToStr(n)))
                registry->DeleteValue("Naziv" + IntToStr(n));
        }
        transaction.Commit();
    } catch (const std::exception& error) {
        ShowAppMessage(MessageWith(StrPodesavanjaNisuSacuvana, error, u" "), mtWarning);
    }
}

void TGenIzvestajForm::Button1Click(TObject*)
{
    for (auto [edit, upDown] : {std::pair{TMinEdit, TMin}, std::pair{TMaxEdit, TMax}}) {
        if (TakeTypedPosition(edit, upDown))
            continue;
        SetModalResult(mrNone);
        if (GetVisible() && edit->CanFocus())
            edit->SetFocus();
        edit->SelectAll();
        return;
    }
    // A chart axis whose top is not above its bottom draws no curve at all: such a range is refused as a
    // number off the range is, with the maximum to be typed again.
    if (TMax->GetPosition() <= TMin->GetPosition()) {
        SetModalResult(mrNone);
        if (GetVisible() && TMaxEdit->CanFocus())
            TMaxEdit->SetFocus();
        TMaxEdit->SelectAll();
        return;
    }
    ReportStart = StartTime->GetDateTime();
    ReportEnd = EndTime->GetDateTime();
    if (!(ReportStart < ReportEnd)) {
        SetModalResult(mrNone);
        if (GetVisible() && StartDate->CanFocus())
            StartDate->SetFocus();
        else
            SetActiveControl(StartDate);
    }
}

void TGenIzvestajForm::StartDateChange(TObject*)
{
    StartTime->SetDate(StartDate->GetDate());
}

void TGenIzvestajForm::EndDateChange(TObject*)
{
    EndTime->SetDate(EndDate->GetDate());
}

void TGenIzvestajForm::SondGridDblClickCell(TObject*, int row, int column)
{
    if (ColorDialog1->Execute())
        SondGrid->SetColors(column, row, ColorDialog1->GetColor());
}
