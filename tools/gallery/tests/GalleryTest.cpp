// The gallery builds, lays out and paints its pages; the program renders them to PNGs without a display,
// and a real window on a virtual X screen shows the very pixels of the rendered picture.
#include "bus/Display.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"
#include "controls/instruments/Blinker.h"
#include "controls/instruments/Mvbuttons.h"
#include "controls/instruments/Mvcheckled.h"
#include "controls/instruments/Mvdesign.h"
#include "controls/instruments/Mvdigit.h"
#include "controls/instruments/Mvlabel.h"
#include "controls/instruments/Mvlcd.h"
#include "controls/instruments/Mvedit.h"
#include "controls/instruments/Mvlevelbar.h"
#include "controls/instruments/Mvrocker.h"
#include "controls/instruments/Mvspinner.h"
#include "controls/instruments/Mvwheel.h"
#include "controls/instruments/Mvupdown.h"
#include "controls/instruments/Zurodoliquidindicator.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/chart/Chart.h"
#include "grid/core/GridSample.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsBars.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/data/DBCtrls.h"
#include "framework/data/DBGrids.h"
#include "framework/testing/TestKit.h"
#include "tools/gallery/GalleryForm.h"
#include "grid/support/SghtmleSample.h"
#include "grid/support/Sgspin.h"
#include "grid/support/Sguni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <unistd.h>


// The main page and the further pages of the pages menu.
constexpr int GalleryPageCount = 16;
namespace {

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program))
            return true;
    return false;
}

// A folder of this test process's own, so runs of the suite side by side never share picture, display or
// process-id files; it goes when the process ends.
std::string OwnTempDir()
{
    struct TFolder {
        std::filesystem::path Path;
        ~TFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const TFolder folder{[] {
        const std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) / ("gallery-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }()};
    return folder.Path.string() + "/";
}

// Every control under root, root included, by its exact class.
void CollectClasses(TControl* root, std::unordered_map<std::type_index, std::vector<TControl*>>& found)
{
    found[typeid(*root)].push_back(root);
    if (auto* parent = dynamic_cast<TWinControl*>(root))
        for (int i = 0; i < parent->GetControlCount(); ++i)
            CollectClasses(parent->GetControl(i), found);
}

// Whether the control shows inside its form's client area: it and each parent up to the form lie within
// their parent's client rectangle. A control on a tab sheet is looked at with its sheet brought forward.
bool InsideItsForm(TControl* control)
{
    for (TControl* each = control; each->GetParent() && !dynamic_cast<TCustomForm*>(each); each = each->GetParent()) {
        if (auto* sheet = dynamic_cast<TTabSheet*>(each->GetParent()))
            sheet->GetPageControl()->SetActivePage(sheet);
        const TRect r = each->GetBoundsRect();
        TWinControl* parent = each->GetParent();
        if (r.Left < 0 || r.Top < 0 || r.Right > parent->GetClientWidth() || r.Bottom > parent->GetClientHeight())
            return false;
    }
    return true;
}

struct TExpected {
    const char* name;
    std::type_index type;
};
#define CLASS_OF(T) TExpected{#T, typeid(T)}

}  // namespace

// Each page holds at least one control of every class it is there to show, and each such control lies
// within the page (a scrolled-away row of a scroll box or page scroller is not looked for).
TEST(Gallery, EveryPageShowsItsControls)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    form->CreatePages();
    const std::vector<std::pair<const char*, std::vector<TExpected>>> pages = {
        {"GalleryForm", {CLASS_OF(TPanel), CLASS_OF(TScrollBox), CLASS_OF(TGalleryDial), CLASS_OF(TGallerySwatches)}},
        {"StandardPage",
         {CLASS_OF(TLabel), CLASS_OF(TStaticText), CLASS_OF(TEdit), CLASS_OF(TMaskEdit), CLASS_OF(TMemo),
          CLASS_OF(TButton), CLASS_OF(TSpeedButton), CLASS_OF(TCheckBox), CLASS_OF(TRadioButton), CLASS_OF(TGroupBox),
          CLASS_OF(TRadioGroup), CLASS_OF(TPanel), CLASS_OF(TBevel), CLASS_OF(TShape), CLASS_OF(TImage),
          CLASS_OF(TPaintBox), CLASS_OF(TComboBox), CLASS_OF(TListBox), CLASS_OF(TScrollBar), CLASS_OF(TSplitter),
          CLASS_OF(TRichEdit)}},
        {"CommonPage",
         {CLASS_OF(TUpDown), CLASS_OF(TTabControl), CLASS_OF(TPageControl), CLASS_OF(TTabSheet), CLASS_OF(TStatusBar),
          CLASS_OF(TToolBar), CLASS_OF(TToolButton), CLASS_OF(TProgressBar), CLASS_OF(TTrackBar),
          CLASS_OF(TDateTimePicker), CLASS_OF(TMonthCalendar), CLASS_OF(TListView), CLASS_OF(TTreeView),
          CLASS_OF(TControlBar), CLASS_OF(TPageScroller), CLASS_OF(TFrame)}},
        {"DataPage",
         {CLASS_OF(TDBEdit), CLASS_OF(TDBText), CLASS_OF(TDBCheckBox), CLASS_OF(TDBRadioGroup), CLASS_OF(TDBComboBox),
          CLASS_OF(TDBLookupComboBox), CLASS_OF(TDBMemo), CLASS_OF(TDBNavigator), CLASS_OF(TDBGrid)}},
        {"ChartPage", {CLASS_OF(TChart)}},
        {"UnicodePage",
         {CLASS_OF(TUktLabel), CLASS_OF(TUktStaticText), CLASS_OF(TUktButton), CLASS_OF(TUktCheckBox),
          CLASS_OF(TUktRadioButton), CLASS_OF(TUktGroupBox), CLASS_OF(TUktEdit), CLASS_OF(TUktMemo),
          CLASS_OF(TUktComboBox), CLASS_OF(TUktListBox), CLASS_OF(TUktImage), CLASS_OF(TUktPanel),
          CLASS_OF(TUktRadioGroup), CLASS_OF(TUktUpDown), CLASS_OF(TUktTrackBar), CLASS_OF(TUktProgressBar),
          CLASS_OF(TUktTabControl), CLASS_OF(TUktPageControl), CLASS_OF(TUktTabSheet), CLASS_OF(TUktToolBar),
          CLASS_OF(TUktToolButton), CLASS_OF(TUktStatusBar), CLASS_OF(TUktScrollBox), CLASS_OF(TUktFrame),
          CLASS_OF(TUktListView), CLASS_OF(TUktTreeView), CLASS_OF(TUktRichEdit),
          CLASS_OF(TUktDateTimePicker)}},
        {"UnicodeFeaturesPage",
         {CLASS_OF(TUktListView), CLASS_OF(TUktTabControl), CLASS_OF(TUktPageControl), CLASS_OF(TUktMonthCalendar)}},
        {"InstrumentsPage", {CLASS_OF(TMvUpDown), CLASS_OF(TZUrodoLiquidIndicator)}},
        {"PanelsPage", {CLASS_OF(TKV14), CLASS_OF(TKV11), CLASS_OF(TDisplay)}},
        {"DisplaysPage",
         {CLASS_OF(TMvLevelBar), CLASS_OF(TMvNum), CLASS_OF(TMvClock), CLASS_OF(TMvDigit), CLASS_OF(TMvDigitGroup),
          CLASS_OF(TMvLabel), CLASS_OF(TBlinker)}},
        {"ButtonsPage",
         {CLASS_OF(TMvHyperButton), CLASS_OF(TMvShadowButton), CLASS_OF(TMvDemoButton), CLASS_OF(TMvPowerButton),
          CLASS_OF(TMvAniButton), CLASS_OF(TMvShapeBtn), CLASS_OF(TMvBitmapButton), CLASS_OF(TMvBitmapImage),
          CLASS_OF(TMvBitmapCheckBox), CLASS_OF(TMvBitmapRadioButton)}},
        {"InputsPage",
         {CLASS_OF(TMvRocker), CLASS_OF(TMvWheel), CLASS_OF(TMvStrEdit), CLASS_OF(TMvNumEdit), CLASS_OF(TMvSpinner),
          CLASS_OF(TMvCheckLed)}},
        {"GridPage", {CLASS_OF(TStringGrid)}},
        {"MarkupPage", {CLASS_OF(TMarkupSample)}},
        {"GridEditorsPage",
         {CLASS_OF(TSGComboBox), CLASS_OF(TSGUniComboBox), CLASS_OF(TSgEditBtn), CLASS_OF(TSgUnitEditBtn),
          CLASS_OF(TSgUniEditBtn), CLASS_OF(TSgSpinEdit), CLASS_OF(TSgUniEdit), CLASS_OF(TSgUniMemo)}},
        {"StringGridPage",
         {TExpected{"TVedIvuzedOvuv", StringGridClass()}, TExpected{"TVedIvaradIrur", ColumnGridClass()}}},
    };
    ASSERT_EQ(form->Pages.size() + 1, pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        TForm* page = i == 0 ? static_cast<TForm*>(form.get()) : form->Pages[i - 1];
        EXPECT_EQ(page->GetName(), pages[i].first);
        page->Show();
        std::unordered_map<std::type_index, std::vector<TControl*>> found;
        CollectClasses(page, found);
        for (const TExpected& expected : pages[i].second) {
            const auto each = found.find(expected.type);
            if (each == found.end()) {
                ADD_FAILURE() << pages[i].first << " has no " << expected.name;
                continue;
            }
            const bool shown = std::any_of(each->second.begin(), each->second.end(), InsideItsForm);
            EXPECT_TRUE(shown) << pages[i].first << ": no " << expected.name << " lies within the page";
        }
    }
}

TEST(Gallery, FormLaysOutAndPaintsEveryControl)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    const int bar = form->GetMenuBarHeight();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(form->GetClientHeight(), 420 - bar);
    EXPECT_EQ(form->Header->GetBoundsRect(), Rect(0, 0, 640, 36));
    EXPECT_EQ(form->Status->GetBoundsRect(), Rect(0, 378, 640, 400));
    EXPECT_EQ(form->Tools->GetBoundsRect(), Rect(0, 36, 210, 378));
    EXPECT_EQ(form->GetMDIClientRect(), Rect(210, 36, 640, 378));
    EXPECT_EQ(form->GetActiveMDIChild(), form->Child);

    // Picture coordinates: the window's, the menu bar on top.
    std::unique_ptr<TBitmap> image = RenderToImage(form.get());
    const TPoint tools = Point(0, bar + 36);
    struct Case { const char* what; int x, y; TColor color; } cases[] = {
        {"menu bar", 630, 5, ColorToRGB(clMenu)},
        {"header bevel", 0, bar, ColorToRGB(clBtnHighlight)},
        {"status bevel", 0, bar + 378, ColorToRGB(clBtnShadow)},
        {"dial face", tools.X + 10 + 20, tools.Y + 10 + 40, clWhite},
        {"first swatch", tools.X + 105 + 5, tools.Y + 10 + 40, clRed},
        {"last swatch", tools.X + 105 + 85, tools.Y + 10 + 40, clAqua},
        {"MDI workspace", 600, bar + 360, ColorToRGB(clAppWorkSpace)},
        {"MDI child caption", 210 + 12 + 30, bar + 36 + 12 + 8, ColorToRGB(clActiveCaption)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.x, c.y), c.color) << c.what;
}

TEST(Gallery, WindowMenuOnTheBarListsAndActivatesTheChildren)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    auto* second = new TForm(form.get());
    second->SetFormStyle(fsMDIChild);
    second->SetCaption("Komora 2 / Комора 2");
    second->Show();
    EXPECT_EQ(form->GetActiveMDIChild(), second);
    form->SelectMenuBarItem(form->WindowMenu);
    EXPECT_EQ(form->GetMenuBarOpenItem(), form->WindowMenu);
    TMenuItem* first = form->WindowMenu->Find("1 Komora 1 / Комора 1");
    ASSERT_NE(first, nullptr);
    first->Click();
    EXPECT_EQ(form->GetActiveMDIChild(), form->Child);
    // The disabled setup menu does not open.
    TMenuItem* setup = form->MainMenu->Items()->Find("Podešavanje / Подешавање");
    ASSERT_NE(setup, nullptr);
    form->SelectMenuBarItem(setup);
    EXPECT_NE(form->GetMenuBarOpenItem(), setup);
}

TEST(Gallery, InstrumentsPageShowsTheButtonLooksAndTheReadouts)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->CreatePages();
    TInstrumentsPage* page = nullptr;
    for (TGalleryPage* each : form->Pages)
        if (auto* instruments = dynamic_cast<TInstrumentsPage*>(each))
            page = instruments;
    ASSERT_NE(page, nullptr);
    page->Show();
    page->ShowButtonStates();
    ProcessPendingMessages();
    std::unique_ptr<TBitmap> image = RenderToImage(page);
    // The up-down buttons stand at x = 16 + 40 i, y = 34; the upper arrow's tip is at (9, 5) of each.
    struct Case { const char* what; int x, y; TColor color; } cases[] = {
        {"normal arrow", 16 + 9, 34 + 5, RGB(0, 128, 0)},
        {"hot arrow", 56 + 9, 34 + 5, RGB(0, 255, 0)},
        {"pressed arrow", 96 + 9, 34 + 5, RGB(255, 0, 0)},
        {"readout background", 16 + 2, 102 + 2, ColorToRGB(clMaroon)},
        {"matrix background", 16 + 4, 254 + 26, clBlack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.x, c.y), c.color) << c.what;
    EXPECT_NE(PixelOf(image.get(), 136 + 9, 34 + 5), RGB(0, 128, 0)) << "disabled arrow";
    // Some segment of the "12.5" readout is lit.
    bool lit = false;
    for (int x = 16; x < 16 + 129 && !lit; ++x)
        for (int y = 102; y < 102 + 41 && !lit; ++y)
            lit = PixelOf(image.get(), x, y) == ColorToRGB(clRed);
    EXPECT_TRUE(lit);
    // The turned readouts take their turned outlines; the picture keeps the tilted one's window shape:
    // its bounding box's corners show the page.
    EXPECT_GT(page->Upright->GetHeight(), page->Upright->GetWidth());
    EXPECT_EQ(page->Tilted->GetWidth(), page->Tilted->GetHeight());
    const TRect tilted = page->Tilted->GetBoundsRect();
    EXPECT_EQ(PixelOf(image.get(), tilted.Left + 2, tilted.Top + 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelOf(image.get(), tilted.Right - 3, tilted.Bottom - 3), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelOf(image.get(), (tilted.Left + tilted.Right) / 2, (tilted.Top + tilted.Bottom) / 2), ColorToRGB(clMaroon));
    // The transparent readout shows the teal backdrop between its lit red segments.
    const TRect backdrop = page->Backdrop->GetBoundsRect();
    const TRect clear = page->Transparent->GetBoundsRect();
    int teal = 0, red = 0;
    for (int y = clear.Top; y < clear.Bottom; ++y)
        for (int x = clear.Left; x < clear.Right; ++x) {
            const TColor pixel = PixelOf(image.get(), backdrop.Left + x, backdrop.Top + y);
            teal += pixel == ColorToRGB(clTeal);
            red += pixel == ColorToRGB(clRed);
        }
    EXPECT_GT(teal, clear.Width() * clear.Height() / 2);
    EXPECT_GT(red, 50);
}

// The device panels page runs KV14, KV12 and KV11 panels against controllers simulated in-process: they
// come online and show the simulated readings.
TEST(Gallery, DevicePanelsComeOnlineAgainstTheSimulator)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->CreatePages();
    TPanelsPage* page = nullptr;
    for (TGalleryPage* each : form->Pages)
        if (auto* panels = dynamic_cast<TPanelsPage*>(each))
            page = panels;
    ASSERT_NE(page, nullptr);
    form->ShowPage(page);
    ASSERT_TRUE(page->BringOnlineAndHold());
    ASSERT_EQ(page->Panels.size(), 3u);
    for (TBelvoDevice* panel : page->Panels)
        EXPECT_EQ(panel->FState, dsOnline);
    auto* kv12 = dynamic_cast<TKV14*>(page->Panels[1]);
    ASSERT_NE(kv12, nullptr);
    EXPECT_EQ(kv12->FChamberCount, 2);
    EXPECT_FALSE(dynamic_cast<TKV11*>(page->Panels[2])->FValueDisplay->GetIndicatorstring().empty());
}

// A page opens beside the gallery, or inside its client area below the menu bar when the screen has no
// room beside it; never over the gallery's menu.
TEST(Gallery, PagesOpenClearOfTheGalleryMenu)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    form->CreatePages();
    const int menuBottom = form->ClientToScreen({0, 0}).Y;
    for (TGalleryPage* page : form->Pages) {
        form->ShowPage(page);
        const bool beside = page->GetLeft() >= form->GetLeft() + form->GetWidth();
        EXPECT_TRUE(beside || page->GetTop() >= menuBottom) << page->GetName();
        page->Hide();
    }
}

TEST(Gallery, ScrollBoxScrollsItsPanels)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    TControlScrollBar* bar = form->Box->GetVertScrollBar();
    EXPECT_TRUE(bar->IsScrollBarVisible());
    TControl* first = form->Box->GetControl(0);
    const int top = first->GetTop();
    bar->SetPosition(40);
    EXPECT_EQ(first->GetTop(), top - 40);
    bar->SetPosition(100000);   // limited to the range
    EXPECT_EQ(bar->GetPosition(), bar->GetRange() - form->Box->GetClientHeight());

    // A press on the track below or above the thumb pages by the client height, within the range; an
    // arrow steps by the bar's increment.
    TScrollBox* box = form->Box;
    auto centre = [&](TScrollBarPart part) {
        const TRect r = box->ScrollPartRect(sbVertical, part);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    const int limit = bar->GetRange() - box->GetClientHeight();
    bar->SetPosition(0);
    SendClick(box, centre(spPageDown).X, centre(spPageDown).Y);
    EXPECT_EQ(bar->GetPosition(), std::min(limit, box->GetClientHeight()));
    SendClick(box, centre(spPageUp).X, centre(spPageUp).Y);
    EXPECT_EQ(bar->GetPosition(), 0);
    SendClick(box, centre(spLineDown).X, centre(spLineDown).Y);
    EXPECT_EQ(bar->GetPosition(), bar->GetIncrement());
    bar->SetPosition(0);

    // Dragging the thumb moves the position with it, in proportion to the track, and ends on release.
    const TRect thumb = box->ScrollPartRect(sbVertical, spThumb);
    const int travel = box->ScrollPartRect(sbVertical, spLineDown).Top - thumb.Bottom;
    ASSERT_GT(travel, 1);
    const int x = centre(spThumb).X;
    SendMouseDown(box, x, thumb.Top + 2);
    SendMouseMove(box, x, thumb.Top + 2 + travel / 2);
    EXPECT_EQ(bar->GetPosition(), travel / 2 * limit / travel);
    EXPECT_EQ(first->GetTop(), top - bar->GetPosition());
    SendMouseMove(box, x, -50);   // above the track: back to the top
    EXPECT_EQ(bar->GetPosition(), 0);
    SendMouseUp(box, x, thumb.Top + travel + 40);   // released below the track: the end
    EXPECT_EQ(bar->GetPosition(), limit);
    SendMouseMove(box, x, thumb.Top + 2);   // no longer dragging
    EXPECT_EQ(bar->GetPosition(), limit);
}

// The program renders every page without a display. Started without FONTCONFIG_FILE it finds the
// project's font configuration itself: its pictures equal those of a run given that file explicitly.
TEST(Gallery, ProgramRendersEveryPageHeadlessWithTheProjectsFonts)
{
    const std::string own = OwnTempDir() + "gallery-own-fonts.png", given = OwnTempDir() + "gallery-given-fonts.png";
    auto pageFile = [](const std::string& file, int page) {
        return page == 1 ? file : file.substr(0, file.size() - 4) + "-" + std::to_string(page) + ".png";
    };
    for (int page = 1; page <= GalleryPageCount; ++page)
        for (const std::string& each : {own, given})
            std::remove(pageFile(each, page).c_str());
    const std::string exe = std::string("'") + GALLERY_EXE + "'";
    const std::string fontsConf = std::string(VD_SOURCE_DIR) + "/framework/graphics/fonts.conf";
    ASSERT_EQ(std::system(("env -u FONTCONFIG_FILE QT_QPA_PLATFORM=offscreen timeout 120 " + exe + " --png '" + own + "'").c_str()), 0);
    ASSERT_EQ(std::system(("FONTCONFIG_FILE='" + fontsConf + "' QT_QPA_PLATFORM=offscreen timeout 120 " + exe + " --png '" + given + "'").c_str()), 0);
    for (int page = 1; page <= GalleryPageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(ReadFile(pageFile(own, page)).substr(1, 3), "PNG");
        std::unique_ptr<TBitmap> a = LoadPicture(pageFile(own, page));
        std::unique_ptr<TBitmap> b = LoadPicture(pageFile(given, page));
        ASSERT_EQ(a->GetWidth(), b->GetWidth());
        ASSERT_EQ(a->GetHeight(), b->GetHeight());
        int differing = 0;
        for (int y = 0; y < a->GetHeight(); ++y)
            for (int x = 0; x < a->GetWidth(); ++x)
                differing += PixelOf(a.get(), x, y) != PixelOf(b.get(), x, y);
        EXPECT_EQ(differing, 0);
    }
    std::unique_ptr<TBitmap> main = LoadPicture(own);
    EXPECT_EQ(main->GetWidth(), 640);
    EXPECT_EQ(main->GetHeight(), 420);
}

// The window system's picture of every page's real window against the rendered one, over the whole
// window (the window manager's frame is not part of either: there is none on the bare virtual screen).
TEST(Gallery, RealWindowsOnAVirtualScreenShowTheRenderedPixels)
{
    if (!OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed: no virtual X screen to show the window on";
    const std::string dir = OwnTempDir();
    const std::string rendered = dir + "gallery-offscreen.png", shot = dir + "gallery-screen.png";
    const std::string displayFile = dir + "gallery-display.txt", pidFile = dir + "gallery-xvfb.pid";
    for (const std::string& each : {rendered, shot, displayFile, pidFile})
        std::remove(each.c_str());

    // Xvfb picks a free display itself and writes its number to descriptor 3; `timeout` ends it even if
    // this test dies before it can.
    const std::string start = "(timeout 240 Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>'" +
                              displayFile + "' >/dev/null 2>&1 & echo $! >'" + pidFile + "')";
    ASSERT_EQ(std::system(start.c_str()), 0);
    std::string display;
    for (int i = 0; i < 100 && display.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string text = ReadFile(displayFile);
        if (!text.empty() && text.back() == '\n')
            display = text.substr(0, text.size() - 1);
    }
    struct TStopXvfb {
        std::string PidFile;
        ~TStopXvfb()
        {
            const std::string pid = ReadFile(PidFile);
            if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos)
                (void)std::system(("kill " + pid.substr(0, pid.find('\n')) + " 2>/dev/null").c_str());
        }
    } stop{pidFile};
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    const std::string exe = std::string("'") + GALLERY_EXE + "'";
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen timeout 120 " + exe + " --png '" + rendered + "'").c_str()), 0);
    const std::string takeShots = "DISPLAY=:" + display + " QT_QPA_PLATFORM=xcb timeout 180 " + exe + " --screenshot '" + shot + "'";
    ASSERT_EQ(std::system(takeShots.c_str()), 0);

    auto pageFile = [](const std::string& file, int page) {
        return page == 1 ? file : file.substr(0, file.size() - 4) + "-" + std::to_string(page) + ".png";
    };
    // The pixels of one page that differ, and where the first one is.
    auto compare = [&](int page, TPoint& firstDifference) {
        std::unique_ptr<TBitmap> expected = LoadPicture(pageFile(rendered, page));
        std::unique_ptr<TBitmap> actual = LoadPicture(pageFile(shot, page));
        if (actual->GetWidth() != expected->GetWidth() || actual->GetHeight() != expected->GetHeight())
            return -1;
        int differing = 0;
        for (int y = 0; y < expected->GetHeight(); ++y)
            for (int x = 0; x < expected->GetWidth(); ++x)
                if (PixelOf(expected.get(), x, y) != PixelOf(actual.get(), x, y) && differing++ == 0)
                    firstDifference = {x, y};
        return differing;
    };
    std::vector<int> differingPages;
    for (int page = 1; page <= GalleryPageCount; ++page) {
        TPoint first{-1, -1};
        if (compare(page, first) != 0)
            differingPages.push_back(page);
    }
    // On a heavily loaded machine the screen copy can be taken before the server has drawn everything the
    // window painted; the pages that differ are taken once more before they count as different.
    if (!differingPages.empty()) {
        ASSERT_EQ(std::system(takeShots.c_str()), 0);
    }
    for (int page : differingPages) {
        SCOPED_TRACE("page " + std::to_string(page));
        TPoint firstDifference{-1, -1};
        const int differing = compare(page, firstDifference);
        ASSERT_NE(differing, -1) << "the screen's page has another size than the rendered one";
        EXPECT_EQ(differing, 0) << "first difference at " << firstDifference.X << ", " << firstDifference.Y;
    }
}
