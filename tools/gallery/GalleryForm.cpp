// The gallery's form and its two demonstration controls.
#include "tools/gallery/GalleryForm.h"

#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "controls/instruments/MvGallery.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "controls/unicode/UktGallery.h"
#include "grid/core/GridSample.h"
#include "grid/support/SgeditorsSample.h"
#include "grid/support/SghtmleSample.h"
#include "framework/controls/Grids.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/GalleryChart.h"
#include "framework/testing/GalleryCommon.h"
#include "framework/testing/GalleryData.h"
#include "framework/testing/GalleryStandard.h"
#include "framework/testing/TestKit.h"
#include "framework/system/Timers.h"
#include "tools/kvsim/KvSimulator.h"

#include <cmath>

// Builds the gallery's main window and the forms it opens, filling them with sample controls in
// fixed positions so their looks can be compared. The main form makes its own frame first;
// CreatePages then adds the further pages, each with a menu entry whose handler calls ShowPage.
// Most pages are plain forms whose Body panel is filled by a helper, while the instruments and the
// device panels have classes of their own because they need steps after being shown. On the device
// page a timer drives one cycle: queued bus requests go to the simulator, answers go to the
// mailbox, and the panels then process their tick.
TGalleryDial::TGalleryDial(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 80, 80);
    SetColor(clBtnFace);
}

// Out-of-range values are clamped, not rejected: 130 becomes 100 and -5 becomes 0. The comparison
// comes after the clamp, so setting 130 on a dial already at 100 causes no repaint.
void TGalleryDial::SetPosition(int value)
{
    value = std::max(0, std::min(100, value));
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

void TGalleryDial::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(client);
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clWhite);
    // The outline uses the pen at whatever width it has, which is why the end of this method sets
    // the width back to 1.
    canvas->Ellipse(2, 2, client.Right - 2, client.Bottom - 2);
    const double cx = client.Width() / 2.0, cy = client.Height() / 2.0;
    // The margin of 4 keeps the ticks inside the circle, which is itself inset by 2. At 80 by 80
    // the radius is 36, so ticks run from 28.8 to 36 pixels from the centre and the pointer
    // reaches 25.2.
    const double radius = std::min(cx, cy) - 4;
    // Ticks every 10 %, over 270 degrees starting at the lower left.
    for (int tick = 0; tick <= 10; ++tick) {
        // Angles run anticlockwise from the right, so the scale subtracts to turn clockwise: tick
        // 0 is at 225 degrees, tick 5 at 90 (the top) and tick 10 at -45 (lower right). The sine
        // is subtracted from cy because canvas y grows downwards.
        const double angle = (225.0 - tick * 27.0) * M_PI / 180.0;
        canvas->MoveTo(static_cast<int>(cx + std::cos(angle) * radius * 0.8), static_cast<int>(cy - std::sin(angle) * radius * 0.8));
        canvas->LineTo(static_cast<int>(cx + std::cos(angle) * radius), static_cast<int>(cy - std::sin(angle) * radius));
    }
    // The same scale as the ticks, at 2.7 degrees for each unit, so both formulas must change
    // together. The initial position 35 gives 225 - 94.5 = 130.5 degrees, up and to the left.
    const double angle = (225.0 - FPosition * 2.7) * M_PI / 180.0;
    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetWidth(2);
    canvas->MoveTo(static_cast<int>(cx), static_cast<int>(cy));
    canvas->LineTo(static_cast<int>(cx + std::cos(angle) * radius * 0.7), static_cast<int>(cy - std::sin(angle) * radius * 0.7));
    canvas->GetPen()->SetWidth(1);
}

TGallerySwatches::TGallerySwatches(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 90, 80);
    // Paint covers the whole rectangle, so the parent need not draw its background beneath the
    // bars first.
    FControlStyle += csOpaque;
}

void TGallerySwatches::Paint()
{
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
    TCanvas* canvas = GetCanvas();
    const int count = static_cast<int>(std::size(colors));
    // Integer division drops the remainder, and the last bar takes it up by ending at the
    // control's full width. At 90 pixels each bar is 15 wide; at 95 the first five stay 15 and the
    // last runs from 75 to 95.
    const int width = GetWidth() / count;
    for (int i = 0; i < count; ++i) {
        canvas->GetBrush()->SetColor(colors[i]);
        canvas->FillRect(Rect(i * width, 0, i == count - 1 ? GetWidth() : (i + 1) * width, GetHeight()));
    }
    // FrameRect draws its border with the brush, not the pen, so the brush has to change from the
    // last bar's colour to black.
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(GetClientRect());
}

namespace {

// The owner frees the item, while the parent decides where it appears. Headings leave onClick
// empty and use the returned item as the parent of their own entries.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const AnsiString& caption, TNotifyEvent onClick = nullptr)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    parent->Add(item);
    return item;
}

// The parent is also the owner, so the label goes away with the panel it stands on and callers may
// ignore the result.
TLabel* AddLabel(TWinControl* parent, int x, int y, const AnsiString& caption)
{
    auto* label = new TLabel(parent);
    label->SetParent(parent);
    label->SetLeft(x);
    label->SetTop(y);
    label->SetCaption(caption);
    return label;
}

// The readout the bus panels show: four cells, red segments on maroon, no bevels. A readout to be
// rotated is built the way a form loads one (rotation and colour schemes act only after Loaded).
TZUrodoLiquidIndicator* AddReadout(TWinControl* parent, int x, int y, const AnsiString& text, bool loaded = false)
{
    // Colours, cell count and size set here are only a starting point: callers change them
    // afterwards for the looks that differ. With loaded set, the loading state must go on before
    // the properties and Loaded must come after them.
    auto* d = new TZUrodoLiquidIndicator(parent);
    if (loaded)
        d->IncludeComponentState(csLoading);
    d->SETSignNumber(4);
    d->SetWidth(129);
    d->SetHeight(41);
    d->SETInnerBevel(bkNone);
    d->SETOuterBevel(bkNone);
    d->SETBackColor(clMaroon);
    d->SETNumberForeColor(clRed);
    d->SETNumberBackColor(clMaroon);
    d->SetParent(parent);
    d->SetBounds(x, y, 129, 41);
    if (loaded)
        d->Loaded();
    d->SETIndicatorString(text);
    return d;
}

}  // namespace

TGalleryPage::TGalleryPage(TComponent* owner, const AnsiString& caption, int width, int height) : TForm(owner)
{
    SetCaption(caption);
    SetBounds(0, 0, width, height);
    // Body fills the client area and is the parent that page contents are placed on. It is made
    // here so that a derived page's constructor can already use it.
    Body = new TPanel(this);
    Body->SetParent(this);
    Body->SetAlign(alClient);
    Body->SetBevelOuter(bvNone);
    Body->SetCaption("");
}

TInstrumentsPage::TInstrumentsPage(TComponent* owner)
    : TGalleryPage(owner, "Instrumenti / Инструменти", 640, 420)
{
    SetName("InstrumentsPage");
    AddLabel(Body, 16, 12, "Gore-dole / Горе-доле");
    for (int i = 0; i < 4; ++i) {
        auto* button = new TMvUpDown(Body);
        button->SetParent(Body);
        // The four buttons stand 40 pixels apart, at 16, 56, 96 and 136. Their order matters:
        // index 3 is disabled below, and ShowButtonStates picks indexes 1 and 2.
        button->SetLeft(16 + i * 40);
        button->SetTop(34);
        UpDowns.push_back(button);
    }
    UpDowns[3]->SetEnabled(false);

    AddLabel(Body, 16, 84, "Šarža / Шаржа");
    Readout = AddReadout(Body, 16, 102, "12.5");

    AddLabel(Body, 260, 12, "Okrenuto 90° i 45° / Окренуто 90° и 45°");
    Upright = AddReadout(Body, 260, 34, "12.5", true);
    // The angle is in tenths of a degree, so 900 is the upright readout and 450 the tilted one. It
    // is set after AddReadout has called Loaded, when rotation takes effect.
    Upright->SETIndicatorAngle(900);
    Tilted = AddReadout(Body, 320, 34, "12.5", true);
    Tilted->SETIndicatorAngle(450);

    AddLabel(Body, 16, 160, "Vreme / Време");
    Clock = AddReadout(Body, 16, 178, "12:34");
    // The text \"12:34\" has five characters, so this readout gets a fifth cell and 32 more pixels
    // of width than the 129 AddReadout gives.
    Clock->SETSignNumber(5);
    Clock->SETIndicatorKind(ik9segment);
    Clock->SetBounds(16, 178, 161, 41);

    AddLabel(Body, 16, 236, "Matrica / Матрица");
    Matrix = AddReadout(Body, 16, 254, "Ab.5");
    Matrix->SETIndicatorKind(ik5x7matrix);
    Matrix->SETNumberForeColor(clLime);
    Matrix->SETBackColor(clBlack);
    // Only the green byte is set, at hex 30, which makes a dark green behind the lime dots.
    Matrix->SETNumberBackColor(0x003000);

    AddLabel(Body, 260, 184, "Kosine / Косине");
    // Built by hand because AddReadout switches both bevels off and sets its own colours. The
    // scheme is chosen between the loading state and Loaded, and the control is 16 pixels larger
    // each way than the flat readouts.
    Bevelled = new TZUrodoLiquidIndicator(Body);
    Bevelled->IncludeComponentState(csLoading);
    Bevelled->SETSignNumber(4);
    Bevelled->SETOuterBevel(bkUP);
    Bevelled->SETInnerBevel(bkDown);
    Bevelled->SETColorScheme(csTIAN);
    Bevelled->SetParent(Body);
    Bevelled->SetBounds(260, 202, 145, 57);
    Bevelled->Loaded();
    Bevelled->SETIndicatorString("-7.3");

    AddLabel(Body, 430, 184, "Providno / Провидно");
    Backdrop = new TPanel(Body);
    Backdrop->SetParent(Body);
    Backdrop->SetBounds(430, 202, 180, 80);
    Backdrop->SetBevelOuter(bvLowered);
    Backdrop->SetColor(clTeal);
    Backdrop->SetCaption("");
    // The parent is Backdrop, so 24, 20 counts from that panel's corner and not from the page's.
    Transparent = AddReadout(Backdrop, 24, 20, "88.8");
    Transparent->SETNumberBackColor(clTeal);
    Transparent->SETTransparentMode(tmBackOnly);
}

TPanelsPage::TPanelsPage(TComponent* owner)
    : TGalleryPage(owner, "Uređaji / Уређаји", 880, 500), FSimulator(std::make_unique<TKvSimulator>())
{
    SetName("PanelsPage");
    // Each simulated controller needs a panel below that asks for the same address; the second and
    // third constructor arguments of a panel, read as two digits, give it: 0, 5 for 5 and 3, 1 for
    // 31.
    FSimulator->AddDevice(5, TKvModel::KV14);
    FSimulator->AddDevice(7, TKvModel::KV12);
    FSimulator->AddDevice(31, TKvModel::KV11);
    // The controller pictures come from the folder the build draws them into (tools/panelart).
    PanelPictureFolder = GALLERY_PANEL_PICTURES;
    Panels.push_back(new TKV14(this, 0, 5, 4));
    Panels.push_back(new TKV14(this, 0, 7, 2));
    Panels.push_back(new TKV11(this, 3, 1, 1));
    // Indexed in step with Panels, so a further panel needs its own entry here.
    const TPoint places[] = {{8, 8}, {440, 8}, {8, 256}};
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        Panels[i]->SetParent(Body);
        Panels[i]->SetLeft(places[i].X);
        Panels[i]->SetTop(places[i].Y);
        Panels[i]->ApplyLanguage();
    }
    // The simulated kilns run while the page is on screen.
    FTimer = new TTimer(this);
    // Stays off until OnShow, so a page that has been created but never opened does no bus work.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer([this](TObject* sender) { Tick(sender); });
    OnShow = [this](TObject*) { FTimer->SetEnabled(true); };
    OnHide = [this](TObject*) { FTimer->SetEnabled(false); };
}

// FSimulator is destroyed as soon as this body ends, but the timer belongs to the page as a
// component and lives until the base class frees it. A tick in between would reach a simulator
// that is gone. Clearing Panels deletes nothing: it drops plain pointers to frames the page owns.
TPanelsPage::~TPanelsPage()
{
    // The frames take their outstanding requests with them as they go; the timer goes first.
    FTimer->SetEnabled(false);
    Panels.clear();
}

// Empties the queue in order, oldest first. The queue lock is held only while one request is
// copied out, so the exchange itself runs with neither lock held.
void TPanelsPage::Serve()
{
    for (;;) {
        TBusRequest request;
        {
            TBusWriteLock lock(QueueLock);
            if (RequestQueue.empty())
                break;
            request = RequestQueue.front();
            RequestQueue.pop_front();
        }
        // The exchange takes place even when no answer is wanted, since the request may still
        // change the simulated device; only the reply is dropped.
        const AnsiString answer = FSimulator->Exchange(request.Bytes);
        if (!request.WantsAnswer)
            continue;
        TBusWriteLock lock(MailboxLock);
        // An empty answer is stored as a single bsTimeOut byte, so the requester finds an entry
        // under its ticket instead of waiting for one that never comes.
        ResponseMailbox[request.Ticket] = answer.empty() ? AnsiString(1, static_cast<char>(bsTimeOut)) : answer;
    }
}

void TPanelsPage::Tick(TObject*)
{
    // Serving comes first so that the panels find answers to what they queued earlier. Requests
    // queued later in this tick wait for the next one.
    Serve();
    for (TBelvoDevice* panel : Panels)
        panel->ProcessTick();
    // The readouts follow once a second, as on the chamber windows, while the simulated kilns steam on.
    if (++FTicks % 10 == 0) {
        FSimulator->Advance(1.0);
        for (TBelvoDevice* panel : Panels)
            if (panel->FState == dsOnline)
                panel->RefreshDisplay();
    }
}

bool TPanelsPage::BringOnlineAndHold()
{
    // Showing the page started the timer; with it off, ticks come only from the loop below, which
    // runs them without waiting. It stays off until the page is shown again.
    FTimer->SetEnabled(false);
    auto settled = [this] {
        for (TBelvoDevice* panel : Panels)
            if (panel->FState != dsOnline || !panel->FPendingReads.empty())
                return false;
        return true;
    };
    // Online first, then a few more poll cycles, so every reading shown has been read.
    int after = 0;
    // Counting starts in the first settled round and does not check again: settled in round 100,
    // the loop ends after round 139. If the panels settle only in round 390, the limit of 400 cuts
    // the extra rounds to ten and the result is still true.
    for (int round = 0; round < 400 && after < 40; ++round) {
        Tick(nullptr);
        if (after > 0 || settled())
            ++after;
    }
    return after > 0;
}

void TGalleryForm::ShowPage(TGalleryPage* page)
{
    // A page already on screen keeps the place the user gave it; a hidden one is placed afresh
    // each time.
    if (!page->GetVisible()) {
        // Beside the gallery when the screen has room for it there; otherwise over the gallery's client
        // area, below its menu bar.
        const TRect work = Screen->GetWorkAreaRect();
        const TPoint client = ClientToScreen({0, 0});
        // With the gallery at 100 and 640 wide, an 800 wide page needs 100 + 640 + 8 + 800 = 1548
        // pixels: it goes beside the gallery on a 1920 wide work area and over it on a 1366 wide
        // one.
        if (GetLeft() + GetWidth() + 8 + page->GetWidth() <= work.Right)
            page->SetBounds(GetLeft() + GetWidth() + 8, GetTop(), page->GetWidth(), page->GetHeight());
        else
            page->SetBounds(client.X, client.Y, page->GetWidth(), page->GetHeight());
    }
    page->Show();
}

void TInstrumentsPage::ShowButtonStates()
{
    // Hot: the pointer rests over the second button's upper half; pressed: the third is held down.
    TMvUpDown* hot = UpDowns[1];
    TMvUpDown* pressed = UpDowns[2];
    // Positions are relative to Body: the third button lies at 96, 34, so the pointer goes to 106,
    // 39. The press comes before the message to the hot button, whose coordinates are relative to
    // that button itself.
    SendMouseMove(Body, pressed->GetLeft() + 10, pressed->GetTop() + 5);
    SendMouseDown(Body, pressed->GetLeft() + 10, pressed->GetTop() + 5);
    // The pointer cannot rest on two controls at once: the hot one is told of a move over it directly,
    // past the capture that the held button keeps.
    hot->Perform(WM_MOUSEMOVE, 0, MakeLParam(10, 5));
    // The held button repeats its click on a timer; nothing listens here, so stop it at the look.
    pressed->GetTimer()->SetEnabled(false);
}

void TGalleryForm::CreatePages()
{
    // A second call does nothing; without this check every page and menu entry would be made
    // twice.
    if (!Pages.empty())
        return;
    // Keeps Pages and the menu in the same order, which also numbers the picture files. The
    // caption must be set before this call because the menu entry copies its text from it. The
    // handler keeps a plain pointer, valid because this form owns both page and entry.
    auto add = [this](TGalleryPage* page, const AnsiString& name) {
        page->SetName(name);
        Pages.push_back(page);
        AddItem(this, PagesMenu, page->GetCaption(), [this, page](TObject*) { ShowPage(page); });
    };
    auto* standard = new TGalleryPage(this, "Standardne kontrole / Стандардне контроле", 800, 560);
    AddStandardControlsToGallery(standard->Body);
    add(standard, "StandardPage");
    auto* common = new TGalleryPage(this, "Zajedničke kontrole / Заједничке контроле", 800, 560);
    AddCommonControlsToGallery(common->Body);
    add(common, "CommonPage");
    auto* data = new TGalleryPage(this, "Podaci / Подаци", 800, 560);
    AddDataControlsToGallery(data->Body);
    add(data, "DataPage");
    auto* chart = new TGalleryPage(this, "Grafikon / Графикон", 800, 480);
    AddChartToGallery(chart->Body);
    add(chart, "ChartPage");
    auto* unicode = new TGalleryPage(this, "Unikod / Уникод", 800, 664);
    AddUnicodeControlsToGallery(unicode->Body);
    add(unicode, "UnicodePage");
    auto* unicodeFeatures = new TGalleryPage(this, "Unikod: liste i kalendar / Уникод: листе и календар", 792, 352);
    AddUnicodeFeaturesToGallery(unicodeFeatures->Body);
    add(unicodeFeatures, "UnicodeFeaturesPage");
    add(new TInstrumentsPage(this), "InstrumentsPage");
    add(new TPanelsPage(this), "PanelsPage");
    auto* displays = new TGalleryPage(this, "Pokazivači / Показивачи", 640, 260);
    AddDisplayInstrumentsToGallery(displays->Body);
    add(displays, "DisplaysPage");
    auto* buttons = new TGalleryPage(this, "Dugmad / Дугмад", 560, 200);
    AddButtonInstrumentsToGallery(buttons->Body);
    add(buttons, "ButtonsPage");
    auto* inputs = new TGalleryPage(this, "Unos / Унос", 440, 190);
    AddInputInstrumentsToGallery(inputs->Body);
    add(inputs, "InputsPage");
    auto* grid = new TGalleryPage(this, "Mreža / Мрежа", 480, 260);
    auto* strings = new TStringGrid(grid);
    strings->SetParent(grid->Body);
    strings->SetAlign(alClient);
    strings->SetColCount(8);
    strings->SetRowCount(40);
    // Adds to the grid's default options instead of replacing them.
    strings->SetOptions(strings->GetOptions() + goEditing + goColSizing + goRowSizing + goColMoving + goTabs);
    // Row 0 and column 0 hold the headings, so data starts at 1. The limits 8 and 40 here must
    // match the column and row counts set above.
    for (int col = 1; col < 8; ++col)
        strings->SetCells(col, 0, "Komora " + IntToStr(col));
    for (int row = 1; row < 40; ++row) {
        strings->SetCells(0, row, IntToStr(row));
        // Made-up values that are the same on every run, so pictures can be compared. They lie
        // between 60 and 100: row 1, column 1 gives 10.4 and shows 70.4; row 6, column 1 gives
        // 46.9, wraps to 6.9 and shows 66.9.
        for (int col = 1; col < 8; ++col)
            strings->SetCells(col, row, FormatFloat("0.0", 60 + std::fmod(row * 7.3 + col * 3.1, 40.0)));
    }
    add(grid, "GridPage");
    auto* markup = new TGalleryPage(this, "Oznake u ćeliji / Ознаке у ћелији", 380, 160);
    AddMarkupSampleToGallery(markup->Body);
    add(markup, "MarkupPage");
    auto* editors = new TGalleryPage(this, "Uređivači mreže / Уређивачи мреже", 540, 330);
    AddGridEditorsToGallery(editors->Body);
    add(editors, "GridEditorsPage");
    auto* stringGrid = new TGalleryPage(this, "Mreža nizova / Мрежа низова", 760, 460);
    AddStringGridSampleToGallery(stringGrid->Body);
    add(stringGrid, "StringGridPage");
}

TGalleryForm::TGalleryForm(TComponent* owner) : TForm(owner)
{
    SetName("GalleryForm");
    SetCaption("Galerija kontrola / Галерија контрола");
    SetBounds(0, 0, 640, 420);
    SetFormStyle(fsMDIForm);

    MainMenu = new TMainMenu(this);
    TMenuItem* file = AddItem(this, MainMenu->Items(), "&Datoteka / Датотека");
    AddItem(this, file, "&Izlaz / Излаз", [this](TObject*) { Close(); });
    // Has no entries until CreatePages adds one for each page.
    PagesMenu = AddItem(this, MainMenu->Items(), "&Stranice / Странице");
    TMenuItem* setup = AddItem(this, MainMenu->Items(), "&Podešavanje / Подешавање");
    AddItem(this, setup, "Komore / Коморе");
    // Disabling the heading shows the greyed look in the menu bar and keeps its entry from being
    // opened.
    setup->SetEnabled(false);
    WindowMenu = AddItem(this, MainMenu->Items(), "Pro&zor / Прозор");
    AddItem(this, WindowMenu, "&Kaskadno / Каскадно", [this](TObject*) { Cascade(); });
    MainMenu->SetWindowMenu(WindowMenu);
    SetMenu(MainMenu);

    Header = new TPanel(this);
    Header->SetName("Header");
    Header->SetParent(this);
    Header->SetHeight(36);
    Header->SetAlign(alTop);
    Header->SetBevelInner(bvLowered);
    Header->SetCaption("Galerija kontrola / Галерија контрола");
    Header->GetFont()->SetStyle(TFontStyles{fsBold});

    Status = new TPanel(this);
    Status->SetName("Status");
    Status->SetParent(this);
    Status->SetHeight(22);
    Status->SetAlign(alBottom);
    Status->SetBevelOuter(bvLowered);
    Status->SetAlignment(taLeftJustify);
    Status->SetCaption("  Spremno / Спремно");

    Tools = new TPanel(this);
    Tools->SetName("Tools");
    Tools->SetParent(this);
    Tools->SetWidth(210);
    // Top and bottom panels are aligned before left ones, so this strip fills the height between
    // Header and Status. What remains to its right is the area for MDI children.
    Tools->SetAlign(alLeft);
    Tools->SetBevelOuter(bvNone);

    Dial = new TGalleryDial(this);
    Dial->SetName("Dial");
    Dial->SetParent(Tools);
    Dial->SetBounds(10, 10, 80, 80);
    Dial->SetHint("A custom control painted with the canvas");
    Dial->SetShowHint(true);

    Swatches = new TGallerySwatches(this);
    Swatches->SetName("Swatches");
    Swatches->SetParent(Tools);
    Swatches->SetBounds(105, 10, 90, 80);

    Box = new TScrollBox(this);
    Box->SetName("Box");
    Box->SetParent(Tools);
    Box->SetBounds(10, 100, 190, 150);
    for (int i = 0; i < 6; ++i) {
        auto* row = new TPanel(this);
        row->SetParent(Box);
        // Rows are 34 pixels apart and the last ends at 4 + 5 * 34 + 30 = 204, beyond the box's
        // height of 150, so there is something to scroll.
        row->SetBounds(4, 4 + i * 34, 160, 30);
        row->SetCaption(Format("Šarža / Шаржа %d", {i + 1}));
        row->SetBevelInner(i % 2 ? bvLowered : bvNone);
    }

    Child = new TForm(this);
    Child->SetName("Child");
    Child->SetCaption("Komora 1 / Комора 1");
    // The position counts from the corner of the MDI area, not from the screen.
    Child->SetBounds(12, 12, 260, 170);
    Child->SetFormStyle(fsMDIChild);
    auto* inside = new TPanel(Child);
    inside->SetParent(Child);
    inside->SetAlign(alClient);
    inside->SetBevelOuter(bvLowered);
    inside->SetCaption("Podešavanje / Подешавање");
}
