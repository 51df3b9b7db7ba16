// The common controls: switching pages and tabs, status bar panels and hints, tool buttons, the up-down
// with its associated edit, progress and track bars.
#include "framework/controls/ComCtrls.h"

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/GalleryCommon.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared base of the form-based tests here: SetUp puts a shown 400 by 300 form in place, and the
// test bodies add controls to it, drive them with SendClick, SendKeyTo or TypeText, and then read
// properties, recorded events or rendered pixels. The names given to TEST_F, such as PageControl
// and ToolBar, are aliases of this one type, so each test gets a fresh form whatever suite it
// belongs to. Controls made with the form as owner are deleted by a test only to check what their
// removal does.
struct FormFixture : testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        // Shown before any control is added, because some behaviour depends on it: a month
        // calendar, for instance, asks for its bold days as soon as it gets a parent on this form.
        Form->Show();
    }
    // Integer halves, so a rectangle from 10 to 21 has its centre at 15. The point stays in the
    // rectangle's own coordinates: a TabRect centre must be sent to the tab control, not to the
    // form.
    TPoint CentreOf(const TRect& rect) const { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
};

// Pixels of the rectangle that are not the background colour.
int InkIn(TBitmap* image, const TRect& rect, TColor background)
{
    int ink = 0;
    // Colours such as clBtnFace and clWindow are symbolic system values, while a rendered pixel
    // holds a real colour. Without this step each pixel would differ from the background and count
    // as ink.
    background = ColorToRGB(background);
    // Right and Bottom are exclusive, as in the control rectangles, and an empty rectangle gives
    // 0.
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (PixelOf(image, x, y) != background)
                ++ink;
    return ink;
}

}  // namespace

using PageControl = FormFixture;

// Follows one page switch through three views of it: the page control's indexes, the sheets'
// visibility and the pixels on the form. The event log then separates a switch made by the user
// from one made by code.
TEST_F(PageControl, ClickingATabShowsItsPage)
{
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(10, 10, 300, 200);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"General", "Limits", "Alarms"}) {
        auto* sheet = new TTabSheet(Form.get());
        // Joining the page control appends the sheet, so the vector index equals the page index
        // throughout the test.
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
        sheets.push_back(sheet);
    }
    auto* marker = new TPanel(Form.get());
    marker->SetParent(sheets[1]);
    marker->SetBounds(10, 10, 40, 40);
    marker->SetColor(clRed);
    // With the bevel gone the panel is plain red. It covers 10 to 50 in both directions on the
    // second sheet, so the probe point (30, 30) is its centre.
    marker->SetBevelOuter(bvNone);

    ASSERT_EQ(pages->GetPageCount(), 3);
    EXPECT_EQ(pages->GetActivePage(), sheets[0]) << "the first page added becomes active";
    EXPECT_EQ(pages->GetTabIndex(), 0);
    EXPECT_TRUE(sheets[0]->GetVisible());
    EXPECT_FALSE(sheets[1]->GetVisible());
    // Where the marker shows once its page is active (every page covers the same area).
    const TPoint markerOnForm = sheets[0]->ClientToParent({30, 30}, Form.get());
    // The check before the switch matters: only because the point is not red now does the red
    // found after the click prove that the second page came up.
    EXPECT_NE(PixelOf(RenderToImage(Form.get()).get(), markerOnForm.X, markerOnForm.Y), clRed);

    // Both handlers log the active page as they see it, so the strings record order and state
    // together: OnChanging must still find the old page, OnChange already the new one.
    std::vector<std::string> events;
    bool allow = true;
    pages->OnChanging = [&](TObject*, bool& allowChange) {
        events.push_back("changing from " + pages->GetActivePage()->GetCaption());
        // Copies a local captured by reference, so the test can start refusing later without
        // installing another handler.
        allowChange = allow;
    };
    pages->OnChange = [&](TObject*) { events.push_back("change to " + pages->GetActivePage()->GetCaption()); };

    const TPoint secondTab = CentreOf(pages->TabRect(1));
    SendClick(pages, secondTab.X, secondTab.Y);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    EXPECT_EQ(pages->GetActivePageIndex(), 1);
    EXPECT_FALSE(sheets[0]->GetVisible());
    EXPECT_TRUE(sheets[1]->GetVisible());
    EXPECT_EQ(PixelOf(RenderToImage(Form.get()).get(), markerOnForm.X, markerOnForm.Y), clRed);
    EXPECT_EQ(events, (std::vector<std::string>{"changing from General", "change to Limits"}));

    // OnChanging can keep the page; a change made by code asks nobody.
    events.clear();
    allow = false;
    // The refused click must leave one entry only: OnChanging was asked, the page stayed, and
    // OnChange was not called.
    const TPoint thirdTab = CentreOf(pages->TabRect(2));
    SendClick(pages, thirdTab.X, thirdTab.Y);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    EXPECT_EQ(events, (std::vector<std::string>{"changing from Limits"}));
    events.clear();
    // allow is still false here, yet the page changes. That shows the assignment bypasses
    // OnChanging rather than being asked and permitted.
    pages->SetActivePageIndex(2);
    EXPECT_EQ(pages->GetActivePage(), sheets[2]);
    EXPECT_TRUE(events.empty());
}

// Goes through the tab strip's looks in turn. Each part builds on the state left by the one
// before, so the order of the blocks matters: the image handler set early on still applies during
// hot tracking and with the tabs at the bottom.
TEST_F(PageControl, TabsShowImagesTrackTheMouseAndStandBelow)
{
    // Images: 0 red, 1 blue.
    const std::unique_ptr<TBitmap> strip = ColourStrip({clRed, clBlue});
    auto* images = new TImageList(Form.get());
    // One bitmap supplies both images: the list cuts the strip into pieces of its own image width.
    images->Add(strip.get(), nullptr);

    auto* tabs = new TTabControl(Form.get());
    tabs->SetParent(Form.get());
    tabs->SetBounds(0, 0, 300, 100);
    for (const char* caption : {"Live", "History", "Alarms"})
        tabs->GetTabs()->Add(caption);
    // Measured before the image list is attached, as the base for the two width checks that
    // follow.
    const int plainWidth = tabs->TabRect(0).Width();
    tabs->SetImages(images);
    // Asks for the rectangle and renders again on each call, since the tab widths change with the
    // images. Twelve pixels in from the left edge falls on the image, not on the caption.
    const auto imagePixel = [&](int tab) {
        const TRect rect = tabs->TabRect(tab);
        return PixelOf(RenderToImage(tabs).get(), rect.Left + 12, (rect.Top + rect.Bottom) / 2);
    };
    EXPECT_EQ(tabs->TabRect(0).Width(), plainWidth + 20) << "room for the image";
    EXPECT_EQ(imagePixel(1), clBlue) << "a tab's image is its index";
    EXPECT_EQ(tabs->GetImageIndex(2), 2);
    // The handler replaces the default of image index equal to tab index. Tab 2 gets image 0, red,
    // and the other tabs get -1, meaning no image, so tab 0 must shrink back to its plain width.
    tabs->OnGetImageIndex = [](TObject*, int tab, int& image) { image = tab == 2 ? 0 : -1; };
    EXPECT_EQ(imagePixel(2), clRed);
    EXPECT_EQ(tabs->TabRect(0).Width(), plainWidth);

    // Hot tracking: the caption under the mouse turns the hot-light colour until the mouse leaves.
    const auto hotInk = [&](int tab) {
        // One picture serves the whole scan; rendering for each pixel would give the same count
        // far more slowly.
        auto picture = RenderToImage(tabs);
        const TRect rect = tabs->TabRect(tab);
        int ink = 0;
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x)
                ink += PixelOf(picture.get(), x, y) == ColorToRGB(clHotLight) ? 1 : 0;
        return ink;
    };
    SendMouseMove(tabs, CentreOf(tabs->TabRect(1)).X, CentreOf(tabs->TabRect(1)).Y);
    EXPECT_EQ(tabs->GetHotTabIndex(), -1) << "off until HotTrack is on";
    tabs->SetHotTrack(true);
    // The mouse move is sent again because the first one came while tracking was off and left no
    // hot tab behind.
    SendMouseMove(tabs, CentreOf(tabs->TabRect(1)).X, CentreOf(tabs->TabRect(1)).Y);
    EXPECT_EQ(tabs->GetHotTabIndex(), 1);
    // A lower bound instead of an exact number, as the count of coloured pixels depends on the
    // font. Tab 2 must have none, so the colour belongs to the hot tab alone.
    EXPECT_GT(hotInk(1), 5);
    EXPECT_EQ(hotInk(2), 0);
    // Delivers the leave notification directly, since no real mouse moves in the test.
    tabs->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(tabs->GetHotTabIndex(), -1);
    EXPECT_EQ(hotInk(1), 0);

    // Tabs below the pages: the children get the area above them, and clicks find the tabs there.
    auto* body = new TPanel(Form.get());
    body->SetParent(tabs);
    body->SetAlign(alClient);
    tabs->SetTabPosition(tpBottom);
    EXPECT_EQ(tabs->TabRect(0).Bottom, tabs->GetClientHeight() - 2);
    EXPECT_EQ(body->GetTop(), 4);
    // With a top of 4 and a bottom 4 above the tabs, the panel's height comes to the client height
    // minus the tab height minus 8.
    EXPECT_EQ(body->GetTop() + body->GetHeight(), tabs->GetClientHeight() - tabs->GetTabHeight() - 4);
    SendClick(tabs, CentreOf(tabs->TabRect(2)).X, CentreOf(tabs->TabRect(2)).Y);
    EXPECT_EQ(tabs->GetTabIndex(), 2);

    // A page control's tab shows its sheet's image.
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(0, 120, 300, 100);
    pages->SetImages(images);
    for (int i = 0; i < 2; ++i) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption("Page");
        // The indexes run against the tab order: the first sheet takes image 1, blue, and the
        // second image 0, red. If the page control used the tab's position, as the tab control
        // does by default, the second tab would be blue.
        sheet->SetImageIndex(1 - i);
    }
    const TRect second = pages->TabRect(1);
    EXPECT_EQ(PixelOf(RenderToImage(pages).get(), second.Left + 12, (second.Top + second.Bottom) / 2), clRed);
}

// A sheet that has not been shown must already have its real size, because children are placed and
// anchored against it. The test compares both sheets after each change of size or active page.
TEST_F(PageControl, HiddenSheetsHaveTheDisplayAreaSoTheirChildrenAreLaidOut)
{
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(10, 10, 300, 200);
    auto* first = new TTabSheet(Form.get());
    first->SetPageControl(pages);
    auto* second = new TTabSheet(Form.get());
    second->SetPageControl(pages);
    // The test is about hidden sheets, so it stops here if the second one is already showing.
    ASSERT_FALSE(second->GetVisible());
    auto* fill = new TPanel(Form.get());
    fill->SetParent(second);
    fill->SetAlign(alClient);
    auto* button = new TButton(Form.get());
    button->SetParent(second);
    // Left is the client width minus 85 and the width is 75, which leaves 10 pixels to the right
    // edge. That distance is what the right anchor must keep. The sum already relies on the hidden
    // sheet having its full width.
    button->SetBounds(second->GetClientWidth() - 85, 8, 75, 25);
    button->SetAnchors(TAnchors{akTop, akRight});

    // Both sheets cover the same area whether shown or not; a hidden sheet's children use it.
    auto check = [&](const char* when) {
        // Names the stage in any failure, as the same five expectations run four times.
        SCOPED_TRACE(when);
        EXPECT_EQ(second->GetBoundsRect(), first->GetBoundsRect());
        // Guards the comparison above: two empty rectangles would be equal as well.
        EXPECT_GT(second->GetWidth(), 0);
        EXPECT_EQ(fill->GetBoundsRect(), second->GetClientRect());
        EXPECT_EQ(button->GetLeft() + button->GetWidth(), second->GetClientWidth() - 10) << "right anchor kept";
        EXPECT_EQ(button->GetTop(), 8);
    };
    check("hidden");
    pages->SetBounds(10, 10, 360, 240);
    check("hidden, after the page control grew");
    pages->SetActivePage(second);
    check("shown");
    pages->SetActivePage(first);
    // Shrinks the control while the second sheet is hidden once more, so the layout is checked in
    // both directions and also after the sheet has been on screen.
    pages->SetBounds(10, 10, 280, 180);
    check("hidden again, after the page control shrank");
    EXPECT_EQ(second->GetClientWidth(), first->GetClientWidth());
}

// Page indexes count every sheet, tab indexes only those whose tab is shown. The test hides the
// middle tab so that the two numberings part, then removes and reorders pages.
TEST_F(PageControl, HiddenTabsAndRemovedPagesKeepTheTabsConsistent)
{
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(0, 0, 300, 200);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"A", "B", "C"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        sheets.push_back(sheet);
    }
    // From here page 2, C, is tab 1, while B has no tab and reports -1.
    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(sheets[1]->GetTabIndex(), -1);
    EXPECT_EQ(sheets[2]->GetTabIndex(), 1);
    // TabRect takes a tab index, not a page index, so with two tabs left index 2 has an empty
    // rectangle.
    EXPECT_EQ(pages->TabRect(2).Width(), 0) << "only two tabs are shown";
    // The third argument decides whether hidden tabs are passed over: with true the page after A
    // is C, with false it is B.
    EXPECT_EQ(pages->FindNextPage(sheets[0], true, true), sheets[2]);
    EXPECT_EQ(pages->FindNextPage(sheets[0], true, false), sheets[1]);

    const TPoint secondTab = CentreOf(pages->TabRect(1));
    SendClick(pages, secondTab.X, secondTab.Y);
    EXPECT_EQ(pages->GetActivePage(), sheets[2]);
    EXPECT_EQ(pages->GetTabIndex(), 1);

    pages->SelectNextPage(true);
    EXPECT_EQ(pages->GetActivePage(), sheets[0]) << "going round, past the hidden tab";

    // Freeing the active page shows the next one; a page of another control is refused.
    delete sheets[0];
    // A is gone and sheets[0] must not be used any more. B comes next in page order, but its tab
    // is hidden, so C becomes active.
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(pages->GetActivePage(), sheets[2]);
    EXPECT_TRUE(sheets[2]->GetVisible());
    auto* stranger = new TTabSheet(Form.get());
    // The new sheet was never given a page control, so it is not one of the pages and cannot be
    // made active.
    EXPECT_THROW(pages->SetActivePage(stranger), EInvalidOperation);
    // Moves C in front of B; the page list follows the new order.
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pages->GetPages(0), sheets[2]);
    EXPECT_THROW(pages->GetPages(5), EListError);
}

// The handler is attached after the tabs are added, so the count covers the click and the keys
// only.
TEST_F(PageControl, TabControlSelectsWithMouseAndArrowKeys)
{
    auto* tabs = new TTabControl(Form.get());
    tabs->SetParent(Form.get());
    tabs->SetBounds(0, 0, 300, 100);
    tabs->GetTabs()->Add("Live");
    tabs->GetTabs()->Add("History");
    int changes = 0;
    tabs->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(tabs->GetTabIndex(), 0);
    const TPoint second = CentreOf(tabs->TabRect(1));
    SendClick(tabs, second.X, second.Y);
    EXPECT_EQ(tabs->GetTabIndex(), 1);
    SendKeyTo(tabs, VK_LEFT);
    EXPECT_EQ(tabs->GetTabIndex(), 0);
    SendKeyTo(tabs, VK_LEFT);
    EXPECT_EQ(tabs->GetTabIndex(), 0) << "arrows stop at the first tab";
    // The click and the first Left each changed the tab. The second Left found the first tab
    // already selected and reported nothing, which leaves two.
    EXPECT_EQ(changes, 2);
    // One tab remains, so index 3 is out of range and ends as no selection instead of being
    // limited to the last tab.
    tabs->GetTabs()->Delete(1);
    tabs->SetTabIndex(3);
    EXPECT_EQ(tabs->GetTabIndex(), -1);
}

using StatusBar = FormFixture;

// Checks the panel geometry by numbers first and then what is drawn inside it, using the ink count
// on areas that leave the panel borders out.
TEST_F(StatusBar, PanelsDivideTheBarAndShowTheirTexts)
{
    auto* bar = new TStatusBar(Form.get());
    bar->SetParent(Form.get());
    EXPECT_EQ(bar->GetAlign(), alBottom);
    EXPECT_EQ(bar->GetWidth(), Form->GetClientWidth());
    // The grip is drawn in the right-hand corner, inside the last panel, where its marks would be
    // counted as text further down.
    bar->SetSizeGrip(false);
    TStatusPanel* link = bar->GetPanels()->Add();
    link->SetWidth(120);
    link->SetText("COM1 connected");
    TStatusPanel* operatorPanel = bar->GetPanels()->Add();
    operatorPanel->SetWidth(100);
    TStatusPanel* hint = bar->GetPanels()->Add();
    // The width of 10 is deliberately too small: as the last panel it must be stretched to the
    // edge regardless.
    hint->SetWidth(10);
    hint->SetAlignment(taRightJustify);
    hint->SetText("ready");

    EXPECT_EQ(bar->PanelRect(0).Left, 0);
    EXPECT_EQ(bar->PanelRect(0).Right, 120);
    EXPECT_EQ(bar->PanelRect(1).Left, 120);
    EXPECT_EQ(bar->PanelRect(2).Right, bar->GetClientWidth()) << "the last panel reaches the right edge";
    // The panels start at 0, 120 and 220, so 130 lies in the second.
    EXPECT_EQ(bar->PanelAtPos(130), 1);
    EXPECT_EQ(bar->PanelAtPos(bar->GetClientWidth() - 1), 2);
    EXPECT_THROW(bar->PanelRect(3), EListError);

    auto image = RenderToImage(bar);
    const TRect first = bar->PanelRect(0), second = bar->PanelRect(1), last = bar->PanelRect(2);
    // Draws the rectangle in by 2 pixels on three sides and 4 on the right, so that borders do not
    // count as ink.
    const auto inner = [](TRect r) { return TRect(r.Left + 2, r.Top + 2, r.Right - 4, r.Bottom - 2); };
    EXPECT_GT(InkIn(image.get(), inner(first), clBtnFace), 20) << "the first panel's text";
    EXPECT_EQ(InkIn(image.get(), inner(second), clBtnFace), 0) << "an empty panel";
    // Right-justified: ink in the right half of the last panel only.
    const int middle = (last.Left + last.Right) / 2;
    EXPECT_EQ(InkIn(image.get(), TRect(last.Left + 2, last.Top + 2, middle, last.Bottom - 2), clBtnFace), 0);
    EXPECT_GT(InkIn(image.get(), TRect(middle, last.Top + 2, last.Right - 4, last.Bottom - 2), clBtnFace), 10);

    // The simple panel hides the panels and shows its own text.
    bar->SetSimplePanel(true);
    // With an empty simple text the place of the first panel must be blank. Leftover ink there
    // would mean that the ordinary panels are still drawn.
    bar->SetSimpleText("");
    image = RenderToImage(bar);
    EXPECT_EQ(InkIn(image.get(), inner(first), clBtnFace), 0);
}

// Two ways of filling a panel other than by setting its text: a handler that paints it, and hints
// that arrive by themselves once AutoHint is on.
TEST_F(StatusBar, OwnerDrawnPanelsAndAutoHint)
{
    auto* bar = new TStatusBar(Form.get());
    bar->SetParent(Form.get());
    bar->GetPanels()->Add()->SetWidth(80);
    TStatusPanel* drawn = bar->GetPanels()->Add();
    drawn->SetStyle(psOwnerDraw);
    std::vector<TRect> drawnRects;
    // Expected for the second panel only. The rectangle is kept because its centre is probed
    // afterwards, and filling it through the sender's canvas must show up in the rendered bar.
    bar->OnDrawPanel = [&](TStatusBar* sender, TStatusPanel* panel, const TRect& rect) {
        EXPECT_EQ(panel, drawn);
        drawnRects.push_back(rect);
        sender->GetCanvas()->GetBrush()->SetColor(clLime);
        sender->GetCanvas()->FillRect(rect);
    };
    auto image = RenderToImage(bar);
    // One call for one rendering. This has to be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(drawnRects.size(), 1u);
    EXPECT_EQ(PixelOf(image.get(), (drawnRects[0].Left + drawnRects[0].Right) / 2, (drawnRects[0].Top + drawnRects[0].Bottom) / 2), clLime);

    // With AutoHint off the bar declines the hint and says so by returning false.
    EXPECT_FALSE(bar->ShowHintText("Open|Opens a chamber window"));
    bar->SetAutoHint(true);
    // ShowHintInStatusBar is given no bar, so this form is made the main form for it. The old one
    // is put back afterwards, because Application lives on while the form is destroyed with the
    // fixture.
    TCustomForm* oldMain = Application->GetMainForm();
    Application->SetMainForm(Form.get());
    EXPECT_TRUE(ShowHintInStatusBar("Open|Opens a chamber window"));
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "Opens a chamber window") << "the long part of the hint";
    Application->SetHint("Print|Prints the charge report");
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "Prints the charge report") << "the application's hint, with no OnHint";
    // Cleared while this form is still the main form, so that the hint is not left over for other
    // tests.
    Application->SetHint("");
    Application->SetMainForm(oldMain);
    bar->SetSimplePanel(true);
    // In simple mode the hint goes to the simple text instead of the first panel. There is no bar
    // in this string, so the whole of it is shown.
    bar->ShowHintText("Charge report");
    EXPECT_EQ(bar->GetSimpleText(), "Charge report");
}

namespace {
// HookTakesHooked is a plain function without captures, so it leaves what it saw in these two
// variables for the test to read.
THintAction* hookedAction = nullptr;
AnsiString hookedHint;
bool HookTakesHooked(THintAction& action)
{
    hookedAction = &action;
    hookedHint = action.GetHint();
    // True means the hint is taken and travels no further; any other text returns false and goes
    // on to the status bar.
    return action.GetHint() == "Hooked";
}
}  // namespace

// A hint the application's hint action carries passes the hook first, then the action's own handler,
// then the AutoHint status bar; pointing at a menu item makes its long hint the application's hint, and
// the menu closing clears it.
TEST_F(StatusBar, ApplicationHintsTravelAsAHintAction)
{
    auto* bar = new TStatusBar(Form.get());
    bar->SetParent(Form.get());
    // Simple mode lets the test read the hint back with GetSimpleText, without adding panels.
    bar->SetSimplePanel(true);
    bar->SetAutoHint(true);
    TCustomForm* oldMain = Application->GetMainForm();
    Application->SetMainForm(Form.get());
    SetHintActionHook(&HookTakesHooked);
    Application->SetHint("Hooked");
    EXPECT_EQ(hookedHint, "Hooked");
    EXPECT_NE(dynamic_cast<THintAction*>(hookedAction), nullptr);
    // The hook took this one, so the bar stays empty even though AutoHint is on. The next hint
    // gets past the hook and appears.
    EXPECT_EQ(bar->GetSimpleText(), "");
    Application->SetHint("Shown");
    EXPECT_EQ(bar->GetSimpleText(), "Shown");
    // The hook is shared by the whole program and must be taken out again, or hints in later tests
    // would still pass through it.
    SetHintActionHook(nullptr);

    THintAction own(nullptr);
    own.SetHint("Own");
    int executed = 0;
    // An action with its own handler stops there: Execute reports true, the handler runs once, and
    // the bar keeps the earlier text.
    own.OnExecute = [&](TObject*) { ++executed; };
    EXPECT_TRUE(own.Execute());
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(bar->GetSimpleText(), "Shown");

    TMainMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetHint("Open|Opens a chamber window");
    menu.Items()->Add(item);
    // Stands in for the pointer resting on the item. Only the part after the separator in the hint
    // becomes the application's hint, and from there it reaches the bar.
    MenuItemSelected(item);
    EXPECT_EQ(Application->GetHint(), "Opens a chamber window");
    EXPECT_EQ(bar->GetSimpleText(), "Opens a chamber window");
    // A null item is how the closing of the menu is reported.
    MenuItemSelected(nullptr);
    EXPECT_EQ(bar->GetSimpleText(), "");
    Application->SetMainForm(oldMain);
}

using ToolBar = FormFixture;

// Clicks are sent to the tool bar rather than to the buttons, so the bar itself has to find the
// button under the point.
TEST_F(ToolBar, ButtonsLineUpAndGroupedChecksReleaseEachOther)
{
    auto* bar = new TToolBar(Form.get());
    bar->SetParent(Form.get());
    std::vector<TToolButton*> buttons;
    for (TToolButtonStyle style : {tbsButton, tbsSeparator, tbsCheck, tbsCheck}) {
        auto* button = new TToolButton(Form.get());
        // The style is set before the button joins the bar, so the separator is already narrow
        // when it is lined up.
        button->SetStyle(style);
        button->SetParent(bar);
        buttons.push_back(button);
    }
    // The two check buttons stand side by side and both are grouped, which makes them exclude each
    // other.
    buttons[2]->SetGrouped(true);
    buttons[3]->SetGrouped(true);
    ASSERT_EQ(bar->GetButtonCount(), 4);
    EXPECT_EQ(buttons[1]->GetIndex(), 1);
    EXPECT_EQ(buttons[0]->GetLeft(), 0);
    // Each left edge is the sum of the widths before it: a button is 23 wide and the separator 8,
    // so the lefts are 0, 23, 31 and 54.
    EXPECT_EQ(buttons[1]->GetLeft(), 23);
    EXPECT_EQ(buttons[1]->GetWidth(), 8) << "a separator is narrow";
    EXPECT_EQ(buttons[2]->GetLeft(), 31);
    EXPECT_EQ(buttons[3]->GetLeft(), 54);

    int clicks = 0;
    buttons[0]->OnClick = [&](TObject*) { ++clicks; };
    SendClick(bar, 5, 5);
    EXPECT_EQ(clicks, 1);
    // A plain button springs back after the click; only the check style stays down.
    EXPECT_FALSE(buttons[0]->GetDown());

    SendClick(bar, buttons[2]->GetLeft() + 5, 5);
    EXPECT_TRUE(buttons[2]->GetDown());
    SendClick(bar, buttons[3]->GetLeft() + 5, 5);
    EXPECT_TRUE(buttons[3]->GetDown());
    EXPECT_FALSE(buttons[2]->GetDown());
    SendClick(bar, buttons[3]->GetLeft() + 5, 5);
    EXPECT_TRUE(buttons[3]->GetDown()) << "a grouped button stays down without AllowAllUp";

    delete buttons[1];
    EXPECT_EQ(bar->GetButtonCount(), 3);
    // Without the separator's 8 pixels the first check button moves from 31 to 23. buttons[1] is a
    // dangling pointer from here on.
    EXPECT_EQ(buttons[2]->GetLeft(), 23);
}

using UpDown = FormFixture;

// The position and the edit's text must agree in both directions: a step writes the text, and text
// that was typed in is read back before the next step.
TEST_F(UpDown, StepsShowInTheAssociatedEdit)
{
    auto* edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 80, 21);
    auto* upDown = new TUpDown(Form.get());
    upDown->SetParent(Form.get());
    upDown->SetMin(0);
    upDown->SetMax(2000);
    upDown->SetIncrement(500);
    // Range, increment and position are set before the edit is associated, so the association
    // alone has to bring the text to 900.
    upDown->SetPosition(900);
    upDown->SetAssociate(edit);
    EXPECT_EQ(edit->GetText(), "900");
    EXPECT_EQ(edit->GetWidth(), 80 - upDown->GetWidth()) << "the edit gives up room for the buttons";
    // The buttons take their room from the right end of the edit, so the pair together still
    // covers the 80 pixels the edit had.
    EXPECT_EQ(upDown->GetLeft(), edit->GetLeft() + edit->GetWidth());

    std::vector<TUDBtnType> clicks;
    upDown->OnClick = [&](TObject*, TUDBtnType button) { clicks.push_back(button); };
    SendClick(upDown, 5, 2);   // the upper half steps up
    EXPECT_EQ(upDown->GetPosition(), 1400);
    EXPECT_EQ(edit->GetText(), "1,400");
    // Two pixels above the bottom lies in the lower half, so this is a step down: 1400 - 500 is
    // 900.
    SendClick(upDown, 5, upDown->GetHeight() - 2);
    EXPECT_EQ(upDown->GetPosition(), 900);

    // A value typed into the edit is where the next step starts; the range holds.
    edit->SetText("1,800");
    // The key goes to the edit, not to the up-down. The text is read with its thousands separator
    // as 1800, and 1800 + 500 is 2300, which the range limits to 2000.
    SendKeyTo(edit, VK_UP);
    EXPECT_EQ(upDown->GetPosition(), 2000);
    EXPECT_EQ(edit->GetText(), "2,000");
    upDown->SetWrap(true);
    upDown->Step(btNext);
    EXPECT_EQ(upDown->GetPosition(), 0) << "wrap goes round to Min";
    // Two mouse clicks, one key and one call of Step: each of them reports through OnClick,
    // whatever started the step.
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btPrev, btNext, btNext}));

    upDown->OnChanging = [](TObject*, bool& allow) { allow = false; };
    // The handler refuses, so the position stays at 0.
    upDown->Step(btNext);
    EXPECT_EQ(upDown->GetPosition(), 0);
    upDown->SetThousands(false);
    upDown->OnChanging = nullptr;
    upDown->SetPosition(1500);
    EXPECT_EQ(edit->GetText(), "1500");

    // The edit freed first: the up-down forgets it.
    delete edit;
    EXPECT_EQ(upDown->GetAssociate(), nullptr);
    // Starts from the up-down's own 1500, as there is no edit left to read: 1500 - 500 is 1000.
    upDown->Step(btPrev);
    EXPECT_EQ(upDown->GetPosition(), 1000);
}

// Needs no form, because position arithmetic and BarRect work without a parent. StepIt goes round
// at the ends of the range, while SetPosition and StepBy stop there.
TEST(ProgressBar, StepItStartsOverPastMaxAndPositionStaysInRange)
{
    TProgressBar bar(nullptr);
    // One pixel of border on each side leaves 100 pixels inside, so with a range of 0 to 100 one
    // position is one pixel.
    bar.SetBounds(0, 0, 102, 16);
    // Worked out on the range 0 to 100: 95 + 10 is 105, 5 past the end, so it lands on 5. In the
    // same way 100 + 10 gives 10. A step down from 10 by 20 reaches -10 and comes back in at 90. A
    // step of 250 from 50 ends at 0.
    struct Case { int position, step, expected; } cases[] = {
        {0, 10, 10}, {95, 10, 5}, {100, 10, 10}, {50, 250, 0}, {10, -20, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        bar.SetPosition(c.position);
        bar.SetStep(c.step);
        bar.StepIt();
        EXPECT_EQ(bar.GetPosition(), c.expected);
    }
    bar.SetPosition(150);
    EXPECT_EQ(bar.GetPosition(), 100);
    bar.StepBy(-500);
    EXPECT_EQ(bar.GetPosition(), 0);
    bar.SetPosition(25);
    // Position 25 fills 25 pixels from the left border, 1 to 26, over the inner height from 1 to
    // 15.
    EXPECT_EQ(bar.BarRect(), TRect(1, 1, 26, 15));
    bar.SetMin(100);
    bar.SetMax(100);
    EXPECT_EQ(bar.BarRect().Width(), 0) << "an empty range draws nothing instead of dividing by zero";
}

using TrackBar = FormFixture;

// Separates the ways a position can change: keys and clicks report through OnChange, an assignment
// does not.
TEST_F(TrackBar, KeysAndClicksMoveTheThumbAndReport)
{
    auto* bar = new TTrackBar(Form.get());
    bar->SetParent(Form.get());
    bar->SetBounds(10, 10, 200, 45);
    bar->SetMax(20);
    bar->SetPageSize(5);
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    // Also the starting point for the key table below.
    bar->SetPosition(4);
    EXPECT_EQ(changes, 0) << "a change made by code is not reported";

    // The rows form a chain, each starting from the position the row before left: 4, 5, 4, 9, 4,
    // 20, 20, 0. Reordering them changes the expected values.
    struct Case { Word key; int expected; } cases[] = {
        {VK_RIGHT, 5}, {VK_LEFT, 4}, {VK_NEXT, 9}, {VK_PRIOR, 4}, {VK_END, 20}, {VK_RIGHT, 20}, {VK_HOME, 0},
    };
    for (const Case& c : cases) {
        SendKeyTo(bar, c.key);
        EXPECT_EQ(bar->GetPosition(), c.expected) << "key " << c.key;
    }
    // Seven keys were sent, but Right at 20 could not move the thumb, so there are six reports.
    EXPECT_EQ(changes, 6) << "no report when the position stays";

    const TRect thumb = bar->ThumbRect();
    // After Home the thumb stands at 0, and 40 pixels to its right is clear of it, so the position
    // grows by the page size of 5.
    SendClick(bar, thumb.Right + 40, (thumb.Top + thumb.Bottom) / 2);
    EXPECT_EQ(bar->GetPosition(), 5) << "a click beside the thumb moves a page";
    EXPECT_EQ(bar->PositionAt(0, 0), 0);
    // A point far beyond the track still gives a position inside the range.
    EXPECT_EQ(bar->PositionAt(1000, 0), 20);
    const TRect moved = bar->ThumbRect();
    EXPECT_GT(moved.Left, thumb.Left);
}

using DateTimePicker = FormFixture;

// A value holds date and time together, while each kind of picker edits one of the two. The test
// changes fields by key and by typing and checks that the other part comes through.
TEST_F(DateTimePicker, KeysChangeOneFieldAndKeepTheOtherPart)
{
    auto* picker = new TDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    // The date is the whole part of the number and the time its fraction, so the two are simply
    // added.
    picker->SetDateTime(EncodeDate(2024, 1, 31) + EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(picker->DisplayText(), "31/01/2024");
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };

    // dd/mm/yyyy: the day first; the 31st plus one is the 1st of the same month.
    SendKeyTo(picker, VK_UP);
    EXPECT_EQ(picker->DisplayText(), "01/01/2024");
    SendKeyTo(picker, VK_RIGHT);
    // January minus one becomes December, and the year stays 2024.
    SendKeyTo(picker, VK_DOWN);
    EXPECT_EQ(picker->DisplayText(), "01/12/2024") << "months go round without touching the year";
    // Two digits fill the month, so the selection moves to the year by itself, and the following
    // 2023 can be typed without an arrow key.
    TypeText(AnsiString("02"), picker);
    EXPECT_EQ(picker->GetSelectedField(), 2) << "a complete field moves on";
    EXPECT_EQ(picker->DisplayText(), "01/02/2024");
    TypeText(AnsiString("2023"), picker);
    EXPECT_EQ(picker->DisplayText(), "01/02/2023");
    // Times are fractions of a day held in floating point, hence the tolerance: 1e-7 of a day is
    // under 9 milliseconds.
    EXPECT_NEAR(picker->GetTime(), EncodeTime(14, 30, 0, 0), 1e-7) << "the time of a date picker is kept";
    // The two arrow changes and the two typed fields make at least four; the exact number is left
    // open.
    EXPECT_GT(changes, 3);

    // A time picker changes the time and keeps the date, as the report dialog relies on.
    picker->SetKind(dtkTime);
    EXPECT_EQ(picker->DisplayText(), "14:30:00");
    // The year was selected before the kind changed, yet Down now takes one from the hour, so the
    // selection has gone back to the first field.
    SendKeyTo(picker, VK_DOWN);
    EXPECT_EQ(picker->DisplayText(), "13:30:00");
    SendKeyTo(picker, VK_RIGHT);
    // Page Up moves the minutes by ten, from 30 to 40.
    SendKeyTo(picker, VK_PRIOR);
    EXPECT_EQ(picker->DisplayText(), "13:40:00");
    EXPECT_EQ(picker->GetDate(), EncodeDate(2023, 2, 1));
    picker->SetDate(EncodeDate(2025, 6, 15));
    EXPECT_NEAR(picker->GetDateTime(), EncodeDate(2025, 6, 15) + EncodeTime(13, 40, 0, 0), 1e-7);

    picker->SetMaxDate(EncodeDate(2025, 6, 1));
    // The value was 15 June at 13:40. It is set to MaxDate exactly, so the time of day is lost as
    // well.
    EXPECT_EQ(picker->GetDateTime(), EncodeDate(2025, 6, 1)) << "a value past MaxDate is brought back";
    // 2026 lies after the MaxDate just set, and a range with its ends crossed is refused.
    EXPECT_THROW(picker->SetMinDate(EncodeDate(2026, 1, 1)), EInvalidOperation);
}

// The selected date and the month on view are separate: a click on a day sets the first, the
// button turns only the second, and a key brings the view back to the selection.
TEST_F(DateTimePicker, MonthCalendarSelectsDaysAndTurnsMonths)
{
    auto* calendar = new TMonthCalendar(Form.get());
    calendar->SetParent(Form.get());
    calendar->SetDate(EncodeDate(2024, 2, 14));
    EXPECT_EQ(calendar->GetVisibleMonth(), EncodeDate(2024, 2, 1));
    int clicks = 0;
    calendar->OnClick = [&](TObject*) { ++clicks; };
    // February 2024 starts on a Thursday: with weeks from Monday the 1st is the fourth cell.
    const int cellWidth = calendar->GetClientWidth() / 7;
    // The weeks begin 24 + 18 = 42 pixels down, and 4 more puts the point at 46, inside the first
    // week's row.
    const int firstRow = 24 + 18 + 4;
    // Dividing the width by 7 can leave a few pixels over. Half of them go to the left of the
    // first column, so a test point must allow for them.
    const int left = (calendar->GetClientWidth() - cellWidth * 7) / 2;
    EXPECT_EQ(calendar->DayAt(left + 3 * cellWidth + 3, firstRow), EncodeDate(2024, 2, 1));
    // The first cell is Monday, three days before Thursday the 1st, and therefore shows the end of
    // January.
    EXPECT_EQ(calendar->DayAt(left + 2, firstRow), EncodeDate(2024, 1, 29));
    SendClick(calendar, left + 3 * cellWidth + 3, firstRow);
    EXPECT_EQ(calendar->GetDate(), EncodeDate(2024, 2, 1));
    EXPECT_EQ(clicks, 1);

    const TRect next = calendar->NextButtonRect();
    SendClick(calendar, next.Left + 3, next.Top + 3);
    EXPECT_EQ(calendar->GetVisibleMonth(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(calendar->GetDate(), EncodeDate(2024, 2, 1)) << "turning the month selects nothing";
    // Up goes back a week from the selected 1 February, not from the March on view, and the
    // calendar turns to January to show the result.
    SendKeyTo(calendar, VK_UP);
    EXPECT_EQ(calendar->GetDate(), EncodeDate(2024, 1, 25));
    EXPECT_EQ(calendar->GetVisibleMonth(), EncodeDate(2024, 1, 1));
}

// The calendar asks its owner for bold days one month at a time, for each month with days on view,
// and asks again when the view turns.
TEST_F(DateTimePicker, DayStatesShowBoldDaysOfEveryShownMonth)
{
    auto* calendar = new TMonthCalendar(Form.get());
    std::vector<std::pair<int, int>> asked;
    // The 14th is bold in February and the 29th in other months, so an answer filed under the
    // wrong month would show. The 0 and 32 name no day of a month and are passed along with the
    // real one.
    calendar->OnGetMonthInfo = [&](TObject*, Word year, Word month, Cardinal& bold) {
        asked.emplace_back(year, month);
        TMonthCalendar::BoldDays({month == 2 ? 14 : 29, 0, 32}, bold);
    };
    calendar->SetDate(EncodeDate(2024, 2, 14));
    EXPECT_TRUE(asked.empty()) << "nothing is asked before the window exists";
    // Getting a parent on the shown form brings the window into being, and the questions come at
    // that moment.
    calendar->SetParent(Form.get());
    // February 2024 shows from Monday 29 January to Sunday 10 March.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2024, 1}, {2024, 2}, {2024, 3}}));
    TDateTime first, last;
    // Six weeks are 42 days: 3 of January, 29 of February and 10 of March. The count returned is
    // the number of months touched.
    EXPECT_EQ(calendar->GetMonthRange(first, last), 3);
    EXPECT_EQ(first, EncodeDate(2024, 1, 29));
    EXPECT_EQ(last, EncodeDate(2024, 3, 10));
    EXPECT_TRUE(calendar->IsDayBold(EncodeDate(2024, 1, 29)));
    EXPECT_TRUE(calendar->IsDayBold(EncodeDate(2024, 2, 14)));
    // The 29th was marked for January and March only, so February's must stay plain.
    EXPECT_FALSE(calendar->IsDayBold(EncodeDate(2024, 2, 29)));

    // A bold day has more ink than the same day drawn plain.
    const int lead = 3, row = (14 - 1 + lead) / 7, column = (14 - 1 + lead) % 7;
    const int cellWidth = calendar->GetClientWidth() / 7;
    const int cellHeight = (calendar->GetClientHeight() - 24 - 18) / 6;
    // With three cells before the 1st, the 14th is cell 13 + 3 = 16, counted from 0. Divided by 7
    // that gives row 2 and column 2, the Wednesday of the third week.
    const int left = (calendar->GetClientWidth() - cellWidth * 7) / 2 + column * cellWidth;
    const TRect cell(left, 24 + 18 + row * cellHeight, left + cellWidth, 24 + 18 + (row + 1) * cellHeight);
    // Takes the selection off the 14th, so its highlight is not counted as ink and both
    // measurements differ only in the weight of the text.
    calendar->SetDate(EncodeDate(2024, 2, 1));
    const int boldInk = InkIn(RenderToImage(calendar).get(), cell, clWindow);
    // One mask is needed for each month on view. Two are refused while three months show; three
    // empty ones are accepted and clear the bold days.
    EXPECT_FALSE(calendar->SetDayState({0, 0}));
    EXPECT_TRUE(calendar->SetDayState({0, 0, 0}));
    EXPECT_LT(InkIn(RenderToImage(calendar).get(), cell, clWindow), boldInk);

    asked.clear();
    SendClick(calendar, calendar->NextButtonRect().Left + 3, calendar->NextButtonRect().Top + 3);
    // March 2024 shows from 26 February to 7 April, so three months are asked for again.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2024, 2}, {2024, 3}, {2024, 4}}));
    EXPECT_TRUE(calendar->IsDayBold(EncodeDate(2024, 3, 29)));
}

// Walks through the ways to open and close the calendar. The counters run through the whole test,
// so each block relies on the totals and on the date left by the one before.
TEST_F(DateTimePicker, DropDownCalendarSetsTheDateOnceAndEscapeLeavesIt)
{
    auto* picker = new TDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    picker->SetBounds(10, 10, 150, 21);
    auto* cancel = new TButton(Form.get());
    cancel->SetParent(Form.get());
    cancel->SetBounds(10, 200, 75, 25);
    // A cancel button is clicked by Escape on its form. It is here to show that the picker uses up
    // the key while its calendar is open.
    cancel->SetCancel(true);
    int cancelClicks = 0, changes = 0, dropDowns = 0, closeUps = 0;
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    picker->SetDateTime(EncodeDate(2026, 3, 10) + EncodeTime(6, 15, 0, 0));
    // Attached after the starting value is set, so the count begins with the user's first choice.
    picker->OnChange = [&](TObject*) { ++changes; };
    picker->OnDropDown = [&](TObject*) { ++dropDowns; };
    picker->OnCloseUp = [&](TObject*) { ++closeUps; };
    Form->SetActiveControl(picker);

    // The button drops the calendar down below the picker, on the picker's month and day.
    const TRect button = picker->DropDownButtonRect();
    ASSERT_GT(button.Width(), 0);
    SendClick(picker, CentreOf(button).X, CentreOf(button).Y);
    ASSERT_TRUE(picker->GetDroppedDown());
    TMonthCalendar* calendar = picker->DropDownCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->GetVisible());
    EXPECT_EQ(calendar->GetDate(), EncodeDate(2026, 3, 10));
    // Compared in screen coordinates, since the two controls need not share a parent. The calendar
    // starts one pixel below the picker.
    EXPECT_EQ(calendar->ClientToScreen({0, 0}).Y, picker->ClientToScreen({0, picker->GetHeight()}).Y + 1);
    EXPECT_EQ(dropDowns, 1);

    // A day clicked there sets the date, keeps the time, fires OnChange once and closes the calendar.
    auto pointOf = [&](TDateTime day) {
        // Searches in steps of 2 pixels for the first point that belongs to the day, and returns a
        // point a little further in so that the click does not fall on the cell's edge.
        for (int y = 0; y < calendar->GetClientHeight(); y += 2)
            for (int x = 0; x < calendar->GetClientWidth(); x += 2)
                if (calendar->DayAt(x, y) == day)
                    return TPoint{x + 2, y + 2};
        // ASSERT macros return without a value and cannot be used in a lambda that returns a
        // point, so the failure is recorded and a dummy point is given back.
        ADD_FAILURE() << "day not shown";
        return TPoint{0, 0};
    };
    const TPoint day21 = pointOf(EncodeDate(2026, 3, 21));
    SendClick(calendar, day21.X, day21.Y);
    EXPECT_FALSE(picker->GetDroppedDown());
    // The calendar is hidden on closing but still there, so the pointer may be read here.
    EXPECT_FALSE(calendar->GetVisible());
    EXPECT_NEAR(picker->GetDateTime(), EncodeDate(2026, 3, 21) + EncodeTime(6, 15, 0, 0), 1e-7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(closeUps, 1);

    // Keys: F4 opens, arrows move the calendar's day only, Escape closes without a change and does
    // not reach the form's cancel button.
    SendKeyTo(picker, VK_F4);
    ASSERT_TRUE(picker->GetDroppedDown());
    SendKeyTo(picker, VK_RIGHT);
    SendKeyTo(picker, VK_RIGHT);
    // The keys go to the picker, which hands them on to the open calendar. Its day moves to the
    // 23rd while the picker's own date waits at the 21st.
    EXPECT_EQ(picker->DropDownCalendar()->GetDate(), EncodeDate(2026, 3, 23));
    EXPECT_EQ(picker->GetDate(), EncodeDate(2026, 3, 21));
    SendKeyTo(picker, VK_ESCAPE);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetDate(), EncodeDate(2026, 3, 21));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cancelClicks, 0);

    // Alt+Down opens, Down moves a week, Enter takes the day.
    SendKeyTo(picker, VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(picker->GetDroppedDown());
    SendKeyTo(picker, VK_DOWN);
    SendKeyTo(picker, VK_RETURN);
    EXPECT_FALSE(picker->GetDroppedDown());
    // The 21st plus a week is the 28th. The calendar therefore opened on the picker's date, not on
    // the 23rd that Escape had abandoned.
    EXPECT_EQ(picker->GetDate(), EncodeDate(2026, 3, 28));
    EXPECT_EQ(changes, 2);

    // Turning the calendar's month chooses nothing; a click elsewhere on the form closes it unchanged.
    SendClick(picker, CentreOf(button).X, CentreOf(button).Y);
    calendar = picker->DropDownCalendar();
    ASSERT_NE(calendar, nullptr);
    const TRect next = calendar->NextButtonRect();
    SendClick(calendar, CentreOf(next).X, CentreOf(next).Y);
    EXPECT_EQ(calendar->GetVisibleMonth(), EncodeDate(2026, 4, 1));
    EXPECT_TRUE(picker->GetDroppedDown());
    // The point lies on the form's bare surface, to the right of the picker, which ends at 160.
    SendClick(Form.get(), 300, 150);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetDate(), EncodeDate(2026, 3, 28));
    EXPECT_EQ(changes, 2);

    // A time picker has no calendar: turning into one closes an open calendar.
    SendKeyTo(picker, VK_F4);
    ASSERT_TRUE(picker->GetDroppedDown());
    picker->SetKind(dtkTime);
    EXPECT_FALSE(picker->GetDroppedDown());
    // The button is gone along with the calendar, so F4 has nothing to open either.
    EXPECT_EQ(picker->DropDownButtonRect().Width(), 0);
    SendKeyTo(picker, VK_F4);
    EXPECT_FALSE(picker->GetDroppedDown());
}

using ListView = FormFixture;

// Rows, header and keys of a report list, followed by what sorting and deleting do to the
// selection. OnSelectItem logs captions, because the indexes change when the list is sorted.
TEST_F(ListView, ReportRowsShowSubItemsAndFollowTheSelection)
{
    auto* view = new TListView(Form.get());
    view->SetParent(Form.get());
    view->SetBounds(0, 0, 300, 100);
    view->SetViewStyle(vsReport);
    for (const char* caption : {"Chamber", "Temperature"})
        view->GetColumns()->Add()->SetCaption(caption);
    view->GetColumns()->GetItem(0)->SetWidth(100);
    view->GetColumns()->GetItem(1)->SetWidth(120);
    for (int i = 0; i < 12; ++i) {
        TListItem* item = view->GetItems()->Add();
        // Captions count down from K12 to K1 while the sub-items count up from 60 to 71, so each
        // row can be recognised by either and the later sort has work to do.
        item->SetCaption("K" + IntToStr(12 - i));
        item->GetSubItems()->Add(IntToStr(60 + i) + " C");
    }
    std::vector<std::string> events;
    view->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        events.push_back(item->GetCaption() + (selected ? " on" : " off"));
    };

    const TRect third = view->ItemRect(2);
    SendClick(view, 10, third.Top + 2);
    EXPECT_EQ(view->GetItemIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"K10 on"}));
    // The sub-item is drawn in the second column, the caption in the first.
    auto image = RenderToImage(view);
    // The columns end at 100 and 220. Row 1 is used because it is not selected, so its background
    // is the plain window colour. Past 220 there must be no ink.
    EXPECT_GT(InkIn(image.get(), TRect(102, view->ItemRect(1).Top, 218, view->ItemRect(1).Bottom), clWindow), 10);
    EXPECT_EQ(InkIn(image.get(), TRect(222, view->ItemRect(1).Top, 298, view->ItemRect(1).Bottom), clWindow), 0);

    // Keys move the selection and scroll it into view.
    events.clear();
    SendKeyTo(view, VK_END);
    EXPECT_EQ(view->GetItemIndex(), 11);
    EXPECT_GT(view->GetTopIndex(), 0);
    // The last row has to be completely visible: its bottom may equal the client height but not
    // exceed it.
    EXPECT_LT(view->ItemRect(11).Bottom, view->GetClientHeight() + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"K10 off", "K1 on"}));
    EXPECT_EQ(view->GetItemAt(10, view->ItemRect(11).Top + 1), view->GetItems()->GetItem(11));

    int clickedColumn = -1;
    view->OnColumnClick = [&](TObject*, TListColumn* column) { clickedColumn = column->GetIndex(); };
    // Three pixels from the top is in the header, and 150 lies in the second column, which runs
    // from 100 to 220.
    SendClick(view, 150, 3);
    EXPECT_EQ(clickedColumn, 1);

    view->AlphaSort();
    // Compared as text, K1 comes before K10 and K2. It was the last row, hence its sub-item of 71.
    EXPECT_EQ(view->GetItems()->GetItem(0)->GetCaption(), "K1");
    EXPECT_EQ(view->GetItems()->GetItem(0)->GetSubItems()->Get(0), "71 C") << "sub-items travel with their item";
    EXPECT_EQ(view->GetItemIndex(), 0) << "the selection travels too";

    events.clear();
    view->GetItems()->Delete(0);
    // The selected item is reported as off before it disappears, and no neighbour is selected in
    // its place.
    EXPECT_EQ(view->GetSelected(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"K1 off"}));
    // Eleven items are left after the deletion, so 10 is the last valid index.
    EXPECT_THROW(view->GetItems()->GetItem(11), EListError);
}

// A plain click sets the start of a range, Shift extends it and Ctrl turns a single item over.
TEST_F(ListView, MultiSelectWithCtrlAndShift)
{
    auto* view = new TListView(Form.get());
    view->SetParent(Form.get());
    view->SetViewStyle(vsList);
    view->SetMultiSelect(true);
    for (const char* caption : {"a", "b", "c", "d"})
        view->GetItems()->Add()->SetCaption(caption);
    SendClick(view, 3, view->ItemRect(0).Top + 2);
    SendClick(view, 3, view->ItemRect(2).Top + 2, mbLeft, {ssShift});
    // The range from a to c holds three items; Ctrl on b then takes it out and leaves a and c.
    EXPECT_EQ(view->GetSelCount(), 3);
    SendClick(view, 3, view->ItemRect(1).Top + 2, mbLeft, {ssCtrl});
    EXPECT_EQ(view->GetSelCount(), 2);
    EXPECT_FALSE(view->GetItems()->GetItem(1)->GetSelected());
    view->SetMultiSelect(false);
    EXPECT_EQ(view->GetSelCount(), 1) << "single selection keeps the first selected item";
    EXPECT_EQ(view->GetSelected(), view->GetItems()->GetItem(0));
}

// Owner-data list: the items live with the owner; OnData fills them as they are shown or asked for.
struct OwnerDataList : FormFixture {
    TListView* View = nullptr;
    // The indexes OnData was asked for, in order. The tests clear it before a step to see what
    // that step alone fetched.
    std::vector<int> Fetched;
    void SetUp() override
    {
        // The base has to run first, because the list is created on its form.
        FormFixture::SetUp();
        View = new TListView(Form.get());
        View->SetParent(Form.get());
        View->SetBounds(0, 0, 300, 200);
        View->SetViewStyle(vsReport);
        View->GetColumns()->Add()->SetWidth(150);
        View->GetColumns()->Add()->SetWidth(100);
        View->OnData = [this](TObject*, TListItem* item) {
            Fetched.push_back(item->GetIndex());
            item->SetCaption("Item " + IntToStr(item->GetIndex()));
            // Only even items get a sub-item, so text left over from an earlier fetch would be
            // noticed on an odd one.
            if (item->GetIndex() % 2 == 0)
                item->GetSubItems()->Add("even");
        };
        // The handler is in place before the mode is switched on and the count is set, so any
        // fetch from then on can be answered.
        View->SetOwnerData(true);
        View->GetItems()->SetCount(100000);
    }
};

// Selection here is kept by index, since there are no stored items to hold it. The test watches
// how many fetches each operation costs.
TEST_F(OwnerDataList, ShowsOnlyWhatItFetchesAndSelectsByIndex)
{
    RenderToImage(View);
    EXPECT_GT(Fetched.size(), 5u);
    // The 200 pixels of height hold only a few dozen rows at most, out of 100000.
    EXPECT_LT(Fetched.size(), 40u) << "only the shown rows are fetched";
    TListItem* odd = View->GetItems()->GetItem(77777);
    EXPECT_EQ(odd->GetCaption(), "Item 77777");
    EXPECT_EQ(odd->GetSubItems()->GetCount(), 0) << "every fetch starts from a cleared item";
    EXPECT_EQ(odd->GetIndex(), 77777);
    // Items cannot be added one at a time while the owner holds the data; only the count can be
    // set.
    EXPECT_THROW(View->GetItems()->Add(), EListError);
    EXPECT_THROW(View->GetItems()->GetItem(100000), EListError);

    std::vector<std::string> events;
    View->OnSelectItem = [&](TObject*, TListItem* item, bool selected) { events.push_back(item->GetCaption() + (selected ? " on" : " off")); };
    SendClick(View, 10, View->ItemRect(2).Top + 2);
    EXPECT_EQ(View->GetItemIndex(), 2);
    SendKeyTo(View, VK_END);
    EXPECT_EQ(View->GetSelected()->GetCaption(), "Item 99999");
    EXPECT_GT(View->GetTopIndex(), 99980);
    EXPECT_EQ(events, (std::vector<std::string>{"Item 2 on", "Item 2 off", "Item 99999 on"}));

    // A range over many items costs one fetch per change; a smaller count drops the selection beyond it.
    View->SetMultiSelect(true);
    // Makes item 0 the start of the range that the Shift click completes.
    SendKeyTo(View, VK_HOME);
    // Scrolls by hand, without touching the selection, so that row 99000 is on view and can be
    // clicked.
    View->SetTopIndex(98990);
    Fetched.clear();
    SendClick(View, 10, View->ItemRect(99000).Top + 2, mbLeft, {ssShift});
    // Items 0 to 99000 inclusive make 99001.
    EXPECT_EQ(View->GetSelCount(), 99001);
    // The range adds 99000 items to the one already selected, so the limit allows one fetch for
    // each and about a hundred more for painting. A second pass over the range would exceed it.
    EXPECT_LT(Fetched.size(), 99100u);
    // Of the large range only 0 to 9 still exist. Deleting item 0 then moves the rest down by one,
    // so nine stay selected and the last of them is at index 8.
    View->GetItems()->SetCount(10);
    EXPECT_EQ(View->GetSelCount(), 10);
    View->GetItems()->Delete(0);
    EXPECT_EQ(View->GetSelCount(), 9);
    EXPECT_TRUE(View->GetItems()->GetItem(8)->GetSelected());

    // Leaving the mode drops the count of items the list never held, and Add works again from
    // index 0.
    View->SetOwnerData(false);
    EXPECT_EQ(View->GetItems()->GetCount(), 0);
    EXPECT_EQ(View->GetItems()->Add()->GetIndex(), 0);
}

// Typing collects a search text that a pause resets. One character repeated steps through the
// matches, while a longer text narrows the search from the current item.
TEST_F(ListView, TypedCharactersFindTheNextMatchingItem)
{
    // Time is moved forward by hand, so the pause between searches needs no real waiting.
    TTestClock clock;
    auto* view = new TListView(Form.get());
    view->SetParent(Form.get());
    view->SetViewStyle(vsList);
    for (const char* caption : {"Apple", "banana", "Blueberry", "Cherry", "Chestnut"})
        view->GetItems()->Add()->SetCaption(caption);
    view->SetFocus();
    // The steps form a chain: selection and search text carry over from one row to the next. In
    // the row typing sT the text ches no longer fits Cherry, so the selection moves on to
    // Chestnut.
    struct Step { const char* typed; Cardinal pauseBefore; int selected; const char* search; } steps[] = {
        {"b", 0, 1, "b"},       // the first item that begins with it, ignoring case
        {"B", 0, 2, "bB"},      // the same character again steps on
        {"b", 0, 1, "bBb"},     // and wraps
        {"c", 1000, 3, "c"},    // a pause starts a new search
        {"he", 0, 3, "che"},    // longer text keeps the current item while it still matches
        {"sT", 0, 4, "chesT"},
        {"x", 1000, 4, "x"},    // nothing matches: the selection stays
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        clock.Advance(step.pauseBefore);
        TypeText(AnsiString(step.typed), view);
        EXPECT_EQ(view->GetItemIndex(), step.selected);
        EXPECT_EQ(view->GetSearchString(), step.search);
    }
    // The start item itself counts only when the fourth argument is true. With false the search
    // begins at 4 and finds no CHERRY. The third argument accepts a matching beginning, and the
    // last lets the search wrap, which is how app is found at 0.
    EXPECT_EQ(view->FindCaptionIndex(3, u"CHERRY", false, true, false), 3);
    EXPECT_EQ(view->FindCaptionIndex(3, u"CHERRY", false, false, false), -1);
    EXPECT_EQ(view->FindCaptionIndex(3, u"app", true, false, true), 0);
}

// The list cannot search captions it does not hold, so each search becomes a question to
// OnDataFind, whose index is taken as the answer.
TEST_F(OwnerDataList, SearchesGoToTheOwner)
{
    TTestClock clock;
    struct Call { TItemFind find; std::string text; int start; bool wrap; };
    std::vector<Call> calls;
    View->OnDataFind = [&](TObject*, TItemFind find, const AnsiString& text, const TPoint&, void*, int start, TSearchDirection, bool wrap, int& index) {
        calls.push_back({find, text, start, wrap});
        // Stands for the owner's own lookup: 5 and 500 are answers that can be told apart, and -1
        // means not found.
        index = text == "Item 5" ? 5 : text == "It" ? 500 : -1;
    };
    EXPECT_EQ(View->FindCaptionIndex(0, u"Item 5", false, true, false), 5);
    // Starting after 99999 would mean 100000, one past the last item. As the search wraps, the
    // owner is asked to start at 0.
    EXPECT_EQ(View->FindCaptionIndex(99999, u"Item 7", true, false, true), -1);
    View->SetFocus();
    TypeText(AnsiString("It"), View);
    EXPECT_EQ(View->GetItemIndex(), 500);
    // Two direct calls and one for each typed character. The first character alone finds no match,
    // and the second completes the text answered with 500.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].find, ifExactString);
    EXPECT_EQ(calls[1].find, ifPartialString);
    EXPECT_EQ(calls[1].start, 0) << "past the end a wrapping search starts at the top";
    EXPECT_EQ(calls[3].text, "It");
    EXPECT_TRUE(calls[3].wrap);
}

// Each picture has its own colour, so single pixels tell which one was drawn where. From the left
// come the indent, the state image and then the small image with its overlay.
TEST_F(ListView, IndentStateAndOverlayImagesAreDrawnBesideTheCaption)
{
    // Small images: 0 red, 1 blue only in its top-left corner (an overlay); state images: 0 green.
    TBitmap strip;
    strip.SetSize(32, 16);
    // Fuchsia is the mask colour given to AddMasked, so the part of the second image left in it is
    // transparent and lets the red one show through.
    strip.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    strip.GetCanvas()->FillRect(Rect(0, 0, 32, 16));
    strip.GetCanvas()->GetBrush()->SetColor(clRed);
    strip.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    strip.GetCanvas()->GetBrush()->SetColor(clBlue);
    strip.GetCanvas()->FillRect(Rect(16, 0, 20, 4));
    auto* small = new TImageList(Form.get());
    small->AddMasked(&strip, clFuchsia);
    EXPECT_TRUE(small->Overlay(1, 0));
    // Refused because the list has no image 5. The next call is refused for its overlay number,
    // 15.
    EXPECT_FALSE(small->Overlay(5, 0));
    EXPECT_FALSE(small->Overlay(1, 15));
    TBitmap green;
    green.SetSize(16, 16);
    green.GetCanvas()->GetBrush()->SetColor(clLime);
    green.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    auto* state = new TImageList(Form.get());
    state->Add(&green, nullptr);

    auto* view = new TListView(Form.get());
    view->SetParent(Form.get());
    view->SetViewStyle(vsReport);
    view->SetSmallImages(small);
    view->SetStateImages(state);
    TListItem* item = view->GetItems()->Add();
    item->SetCaption("Kiln");
    item->SetImageIndex(0);
    item->SetStateIndex(0);
    item->SetOverlayIndex(0);
    item->SetIndent(1);

    const TRect row = view->ItemRect(0);
    // The 16 pixel images are centred vertically in the row.
    const int top = row.Top + (row.Height() - 16) / 2;
    auto image = RenderToImage(view);
    EXPECT_EQ(PixelOf(image.get(), 8, top + 8), ColorToRGB(clWindow)) << "one image width of indent";
    EXPECT_EQ(PixelOf(image.get(), 16 + 2 + 8, top + 8), clLime);
    // The indent takes 16 pixels, the state image with its 2 pixel gap another 18, and a gap of 2
    // follows, so the small image begins at 36. Ten pixels in lies outside the 4 by 4 overlay
    // corner and is red; one pixel in is blue.
    const int imageLeft = 16 + 18 + 2;
    EXPECT_EQ(PixelOf(image.get(), imageLeft + 10, top + 10), clRed);
    EXPECT_EQ(PixelOf(image.get(), imageLeft + 1, top + 1), clBlue);

    item->SetOverlayIndex(-1);
    view->SetStateImages(nullptr);
    image = RenderToImage(view);
    // Without state images the small image moves left to 18, and its corner, blue before, is red
    // again.
    EXPECT_EQ(PixelOf(image.get(), 16 + 2 + 1, top + 1), clRed);
}

// The views create their own items, so a caller who wants a derived class names it in an event.
TEST_F(ListView, ItemAndNodeClassesComeFromTheirEvents)
{
    struct TMarkedItem : TListItem { using TListItem::TListItem; };
    struct TMarkedNode : TTreeNode { using TTreeNode::TTreeNode; };
    auto* view = new TListView(Form.get());
    // Attached before the first Add, as the class is needed at the moment an item is made. The
    // list has no parent here, and items can be created all the same.
    view->OnCreateItemClass = [](TObject*, TListItemClass& itemClass) { itemClass = ListItemClass<TMarkedItem>(); };
    EXPECT_NE(dynamic_cast<TMarkedItem*>(view->GetItems()->Add()), nullptr);
    auto* tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    tree->OnCreateNodeClass = [](TObject*, TTreeNodeClass& nodeClass) { nodeClass = TreeNodeClass<TMarkedNode>(); };
    EXPECT_NE(dynamic_cast<TMarkedNode*>(tree->GetItems()->Add(nullptr, "x")), nullptr);
}

using TreeView = FormFixture;

// Covers two orders of walking: over all nodes depth first, and over the rows that are shown. Then
// it replaces, deletes and inserts nodes while checking that handles and indexes keep up.
TEST_F(TreeView, NavigationWalksTheTreeAndItsShownRows)
{
    auto* tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    TTreeNodes* nodes = tree->GetItems();
    // a(b(c, d), e(f)), g
    TTreeNode* a = nodes->Add(nullptr, "a");
    TTreeNode* b = nodes->AddChild(a, "b");
    TTreeNode* c = nodes->AddChild(b, "c");
    TTreeNode* d = nodes->AddChild(b, "d");
    TTreeNode* e = nodes->AddChild(a, "e");
    TTreeNode* f = nodes->AddChild(e, "f");
    TTreeNode* g = nodes->Add(nullptr, "g");

    // GetPrev ignores whether branches are open. Before e comes d, the last node below its sibling
    // b, and not b itself. GetLastChild looks one level down only, so a gives e and not f.
    struct Case { TTreeNode* node; TTreeNode* prev; TTreeNode* lastChild; } cases[] = {
        {a, nullptr, e}, {b, a, d}, {c, b, nullptr}, {d, c, nullptr}, {e, d, f}, {f, e, nullptr}, {g, f, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.node->GetText());
        EXPECT_EQ(t.node->GetPrev(), t.prev);
        EXPECT_EQ(t.node->GetLastChild(), t.lastChild);
    }
    EXPECT_EQ(a->GetNextChild(b), e);
    EXPECT_EQ(a->GetPrevChild(e), b);
    EXPECT_EQ(a->GetPrevChild(b), nullptr);
    EXPECT_EQ(a->GetNextChild(nullptr), nullptr);

    // Shown rows with a and e expanded, b collapsed: a, b, e, f, g.
    a->SetExpanded(true);
    e->SetExpanded(true);
    // With b collapsed, the row after b is e. Node c has no row of its own, so both of its
    // neighbours are null.
    struct Row { TTreeNode* node; TTreeNode* next; TTreeNode* prev; } rows[] = {
        {a, b, nullptr}, {b, e, a}, {e, f, b}, {f, g, e}, {g, nullptr, f}, {c, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.node->GetText());
        EXPECT_EQ(r.node->GetNextVisible(), r.next);
        EXPECT_EQ(r.node->GetPrevVisible(), r.prev);
    }

    // Handles find their nodes until the node goes; an assigned child takes text, data and images.
    const HTREEITEM idOfD = d->GetItemId();
    EXPECT_EQ(nodes->GetNode(idOfD), d);
    // Zero is the handle of no node.
    EXPECT_EQ(nodes->GetNode(0), nullptr);
    int payload = 0;
    g->SetData(&payload);
    g->SetImageIndex(3);
    // Overwrites the contents of b's second child, d, with those of g. The node d stays where it
    // is and keeps its handle.
    b->SetItem(1, g);
    EXPECT_EQ(d->GetText(), "g");
    EXPECT_EQ(d->GetData(), &payload);
    EXPECT_EQ(d->GetImageIndex(), 3);
    // b has two children, so index 2 is outside.
    EXPECT_THROW(b->SetItem(2, g), ETreeViewError);
    nodes->Delete(b);
    // Deleting b took c and d with it. Only the handle saved earlier is used for the check, as the
    // pointer d is no longer valid.
    EXPECT_EQ(nodes->GetNode(idOfD), nullptr);

    // A node object made by the caller goes in before its sibling; indexes seen before stay right.
    EXPECT_EQ(nodes->Item(2), f);
    auto* made = new TTreeNode(nodes, nullptr);
    EXPECT_EQ(nodes->InsertNode(made, e, "made", &payload), made);
    EXPECT_EQ(made->GetParent(), a);
    EXPECT_EQ(made->GetData(), &payload);
    // The order is now a, made, e, f, g, so f has moved from index 2 to 3. An index remembered
    // from before the insertion would give the wrong node.
    EXPECT_EQ(nodes->Item(1), made);
    EXPECT_EQ(nodes->Item(3), f);
    EXPECT_EQ(nodes->GetNode(made->GetItemId()), made);
    // The node is already in the tree and may not go in a second time.
    EXPECT_THROW(nodes->InsertNode(made, e, "again", nullptr), ETreeViewError);
    nodes->ClearCache();
    // After the cache is emptied, the lookup has to find its way again and give the same order.
    EXPECT_EQ(nodes->Item(4), g);
}

// Follows the selection through mouse, keys, collapsing and deleting, with the event log cleared
// where only later events matter.
TEST_F(TreeView, NodesExpandSelectAndGoAway)
{
    auto* tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    tree->SetBounds(0, 0, 200, 200);
    TTreeNodes* nodes = tree->GetItems();
    TTreeNode* plant = nodes->Add(nullptr, "Plant");
    TTreeNode* kiln1 = nodes->AddChild(plant, "Kiln 1");
    TTreeNode* kiln2 = nodes->AddChild(plant, "Kiln 2");
    nodes->AddChild(kiln1, "Chamber 1");
    TTreeNode* chamber2 = nodes->AddChild(kiln1, "Chamber 2");
    // Add places the new node beside the one given, not below it, so Office is a second root.
    TTreeNode* office = nodes->Add(plant, "Office");
    EXPECT_EQ(nodes->GetCount(), 6);
    EXPECT_EQ(nodes->Item(4), kiln2) << "depth first";
    EXPECT_EQ(chamber2->GetLevel(), 2);
    // The depth-first order is Plant, Kiln 1, Chamber 1, Chamber 2, Kiln 2, Office, which puts
    // Chamber 2 at 3 and Kiln 2 at 4.
    EXPECT_EQ(chamber2->GetAbsoluteIndex(), 3);
    EXPECT_EQ(office->GetPrevSibling(), plant);
    EXPECT_THROW(nodes->Item(6), ETreeViewError);

    std::vector<std::string> events;
    // The node is null when the selection is lost altogether, so the handler has to allow for
    // that.
    tree->OnChange = [&](TObject*, TTreeNode* node) { events.push_back("change " + (node ? node->GetText() : "none")); };
    tree->OnExpanding = [&](TObject*, TTreeNode* node, bool& allow) {
        events.push_back("expanding " + node->GetText());
        // Only Kiln 2 is refused; the test gives it a child later to make the refusal count.
        allow = node != kiln2;
    };

    // Rows: Plant, Office while collapsed. A click on the button expands, a click on the text selects.
    EXPECT_EQ(tree->GetNodeAt(5, tree->NodeRect(office).Top + 1), office);
    const TRect button = tree->ButtonRect(plant);
    ASSERT_GT(button.Width(), 0);
    SendClick(tree, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    EXPECT_TRUE(plant->GetExpanded());
    EXPECT_EQ(tree->GetNodeAt(5, tree->NodeRect(kiln1).Top + 1), kiln1);
    // At 60 pixels the click is on the row's text, well to the right of the button.
    SendClick(tree, 60, tree->NodeRect(kiln1).Top + 2);
    EXPECT_EQ(tree->GetSelected(), kiln1);

    // Right expands, Right again goes to the first child; Left goes back to the parent.
    SendKeyTo(tree, VK_RIGHT);
    SendKeyTo(tree, VK_RIGHT);
    EXPECT_EQ(tree->GetSelected()->GetText(), "Chamber 1");
    SendKeyTo(tree, VK_DOWN);
    EXPECT_EQ(tree->GetSelected(), chamber2);
    SendKeyTo(tree, VK_DOWN);
    EXPECT_EQ(tree->GetSelected(), kiln2);
    SendKeyTo(tree, VK_RIGHT);
    EXPECT_FALSE(kiln2->GetExpanded()) << "kiln 2 has no children";
    kiln2->SetExpanded(true);
    nodes->AddChild(kiln2, "Chamber 3");
    // The earlier attempt found no children to show. Now there is one, so it is the handler's
    // refusal that keeps the branch closed.
    kiln2->SetExpanded(true);
    EXPECT_FALSE(kiln2->GetExpanded()) << "OnExpanding refused";

    // Collapsing a branch moves a selection inside it up to the branch.
    tree->SetSelected(chamber2);
    kiln1->Collapse(false);
    EXPECT_EQ(tree->GetSelected(), kiln1);
    EXPECT_FALSE(chamber2->IsVisible());

    // Deleting the selected branch selects a neighbour.
    events.clear();
    std::vector<std::string> deleted;
    tree->OnDeletion = [&](TObject*, TTreeNode* node) { deleted.push_back(node->GetText()); };
    kiln1->Delete();
    // Children go before their parent. The handler reads the text of each, so a node must still be
    // complete when it is reported.
    EXPECT_EQ(deleted, (std::vector<std::string>{"Chamber 1", "Chamber 2", "Kiln 1"}));
    EXPECT_EQ(tree->GetSelected(), kiln2);
    // One report for the whole branch, not one for each node that went.
    EXPECT_EQ(events, (std::vector<std::string>{"change Kiln 2"}));
    // Six nodes at first and Chamber 3 make seven; the branch took three.
    EXPECT_EQ(nodes->GetCount(), 4);
    nodes->Clear();
    EXPECT_EQ(tree->GetSelected(), nullptr);
    EXPECT_EQ(nodes->GetCount(), 0);
}

// A broad check that each page of the gallery can be shown and painted, without looking at
// details.
TEST_F(PageControl, EveryGalleryPagePaints)
{
    AddCommonControlsToGallery(Form.get());
    // Found by component name, so the gallery has to keep that name and this type.
    auto* pages = dynamic_cast<TPageControl*>(Form->FindComponent("GalleryPages"));
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        pages->SetActivePageIndex(i);
        auto image = RenderToImage(Form.get());
        // Inside the page something besides the face colour is drawn.
        const TRect sheet(pages->GetLeft() + 8, pages->GetTop() + 28, pages->GetLeft() + 300, pages->GetTop() + 180);
        EXPECT_GT(InkIn(image.get(), sheet, clBtnFace), 100);
    }
    auto* status = dynamic_cast<TStatusBar*>(Form->FindComponent("GalleryStatusBar"));
    ASSERT_NE(status, nullptr);
    // The bottom edge of the bar must meet the bottom of the form's client area.
    EXPECT_EQ(status->GetTop() + status->GetHeight(), Form->GetClientHeight());
}

// Docking turns a control into a page: the page control makes a sheet for it and drops that sheet
// when the control leaves or is destroyed. A sheet added by hand is there to show that only docked
// pages come and go.
TEST_F(PageControl, ADockedControlGetsASheetOfItsOwnThatGoesWhenItUndocks)
{
    auto* pages = new TPageControl(Form.get());
    pages->SetParent(Form.get());
    pages->SetBounds(10, 10, 300, 200);
    auto* kept = new TTabSheet(Form.get());
    kept->SetPageControl(pages);
    auto* memo = new TMemo(nullptr);
    EXPECT_FALSE(memo->ManualDock(pages)) << "not a dock site yet";
    pages->SetDockSite(true);
    int drops = 0;
    // Adds 1 for the memo and 0 for any other control, so docking the form leaves the count alone.
    pages->OnDockDrop = [&](TObject*, TDragDockObject* source, int, int) { drops += source->GetControl() == memo; };

    // A form docks with the first line of its caption; a later caption change follows, cut the same way.
    auto* kiln = new TForm(nullptr);
    kiln->SetWideText(u"Пећ 3\r\nsecond line");
    // Its own size is unimportant: once docked it is aligned to fill its sheet.
    kiln->SetBounds(0, 0, 200, 100);
    kiln->Show();
    ASSERT_TRUE(kiln->ManualDock(pages));
    ASSERT_EQ(pages->GetPageCount(), 2);
    TTabSheet* kilnPage = pages->GetPages(1);
    EXPECT_EQ(kilnPage->GetWideText(), u"Пећ 3");
    EXPECT_EQ(pages->GetActivePage(), kilnPage);
    EXPECT_EQ(kiln->GetParent(), kilnPage);
    EXPECT_EQ(kiln->GetAlign(), alClient);
    // The form now has the sheet as parent and covers all of it, while its dock site is the page
    // control and not the sheet.
    EXPECT_EQ(kiln->GetBoundsRect(), kilnPage->GetClientRect());
    EXPECT_EQ(kiln->GetHostDockSite(), pages);
    EXPECT_EQ(pages->GetPageFromDockClient(kiln), kilnPage);
    kiln->SetWideText(u"Пећ 4\nnew");
    EXPECT_EQ(kilnPage->GetWideText(), u"Пећ 4");
    // The sheet must also follow a caption set as narrow text, not only one set as wide text.
    kiln->SetText("Kiln 5");
    EXPECT_EQ(kilnPage->GetWideText(), u"Kiln 5");

    // A hidden control gets a hidden tab and leaves the active page alone; a control is no form, so its
    // sheet has no caption.
    memo->SetVisible(false);
    ASSERT_TRUE(memo->ManualDock(pages));
    EXPECT_EQ(drops, 1);
    ASSERT_EQ(pages->GetPageCount(), 3);
    EXPECT_FALSE(pages->GetPages(2)->GetTabVisible());
    EXPECT_EQ(pages->GetPages(2)->GetWideText(), u"");
    EXPECT_EQ(pages->GetActivePage(), kilnPage);
    // Three pages but two dock clients, as the first sheet was added by hand.
    EXPECT_EQ(pages->GetDockClientCount(), 2);

    // The site may refuse to let a client go; once it lets go, the sheet goes and the client lives on.
    bool allow = false;
    // Reads a local by reference, so one handler refuses first and agrees later.
    pages->OnUnDock = [&](TObject*, TControl*, TWinControl*, bool& allowed) { allowed = allow; };
    // Docking to null means leaving the site. The refusal comes back as false, and page and client
    // stay as they were.
    EXPECT_FALSE(kiln->ManualDock(nullptr));
    EXPECT_EQ(pages->GetPageCount(), 3);
    allow = true;
    ASSERT_TRUE(kiln->ManualDock(nullptr));
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(kiln->GetParent(), nullptr);
    // The form is now free of the sheet and the site but still exists, which is what lets the test
    // dock it again below.
    EXPECT_EQ(kiln->GetHostDockSite(), nullptr);
    EXPECT_EQ(pages->GetDockClientCount(), 1);
    kiln->SetWideText(u"free");   // no longer reported
    EXPECT_EQ(pages->GetPages(0), kept);

    // Docked again, then freed while docked: the site forgets it.
    ASSERT_TRUE(kiln->ManualDock(pages));
    EXPECT_EQ(pages->GetPageCount(), 3);
    // The form was made without an owner, so the test frees it itself. Doing so while it is docked
    // must take it off the site's list, leaving the memo as the only client.
    delete kiln;
    EXPECT_EQ(pages->GetDockClientCount(), 1);
    // The memo goes with the page control that holds it.
}
