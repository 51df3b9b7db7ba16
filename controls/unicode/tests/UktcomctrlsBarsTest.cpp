// Tabs, pages, tool bar, status bar and the pickers: wide captions shown and hints kept under an 8-bit
// code page and under UTF-8, tab texts and accelerators, panels, buttons from a menu.
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/MenuText.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Gives each test a shown form of 500 by 300 for its controls to live on.
struct TBarsFixture : testing::Test {
    TForm Form{nullptr};
    void SetUp() override
    {
        Form.SetBounds(0, 0, 500, 300);
        Form.Show();
    }
    template <class T>
    T* Make()
    {
        // The form is owner and parent, so a test need not delete what it makes here. Controls
        // made this way lie on top of each other unless a test moves them; the picture tests draw
        // each one by itself.
        auto* control = new T(&Form);
        control->SetParent(&Form);
        control->SetBounds(0, 0, 240, 60);
        return control;
    }
};

// Draws both controls and stops at the first pixel that differs. Only the area the two pictures
// share is compared, so a difference in size alone does not count.
bool PicturesDiffer(TControl* a, TControl* b)
{
    auto first = RenderToImage(a);
    auto second = RenderToImage(b);
    for (int y = 0; y < std::min(first->GetHeight(), second->GetHeight()); ++y)
        for (int x = 0; x < std::min(first->GetWidth(), second->GetWidth()); ++x)
            if (PixelOf(first.get(), x, y) != PixelOf(second.get(), x, y))
                return true;
    return false;
}

} // namespace

using UktBarsTest = TBarsFixture;

// Each control shows its wide text, not the 8-bit form that an 8-bit code page leaves of it ("?"), and
// keeps its wide hint.
TEST_F(UktBarsTest, WideTextsShowAndHintsStayUnder1252AndUtf8)
{
    // 1252 has no Cyrillic letters; 65001 is UTF-8, which has them all. The wide texts must show
    // in both.
    for (int codePage : {1252, 65001}) {
        SCOPED_TRACE(codePage);
        TAnsiCodePageScope ansi(codePage);
        const WideString wide = u"Ђурђевац";
        // One mark per letter gives both controls texts of equal length, so the pictures differ by
        // the letters drawn and not by the number of characters.
        const WideString marks(wide.size(), u'?');
        // A pair of controls: one with the wide text, one with the question marks.
        const auto shown = [&](auto make, auto set) {
            auto* withWide = make();
            auto* withMarks = make();
            set(withWide, wide);
            set(withMarks, marks);
            // The pictures are taken while both controls exist; both are then deleted, so the next
            // pair starts afresh.
            const bool differ = PicturesDiffer(withWide, withMarks);
            delete withWide;
            delete withMarks;
            return differ;
        };
        EXPECT_TRUE(shown([&] { return Make<TUktTabControl>(); },
                          [](TUktTabControl* c, const WideString& s) { c->GetTabs()->Add(s); }))
            << "tab control";
        EXPECT_TRUE(shown([&] { return Make<TUktPageControl>(); },
                          [&](TUktPageControl* c, const WideString& s) {
                              auto* sheet = new TUktTabSheet(&Form);
                              sheet->SetPageControl(c);
                              sheet->SetCaption(s);
                          }))
            << "page control";
        EXPECT_TRUE(shown(
            [&] {
                auto* bar = Make<TUktToolBar>();
                // Captions are switched on so that the bar draws the texts being compared.
                bar->SetShowCaptions(true);
                return bar;
            },
            [&](TUktToolBar* c, const WideString& s) {
                auto* button = new TUktToolButton(&Form);
                button->SetCaption(s);
                button->SetParent(c);
            }))
            << "tool bar";
        EXPECT_TRUE(shown([&] { return Make<TUktStatusBar>(); },
                          [](TUktStatusBar* c, const WideString& s) {
                              TUktStatusPanel* panel = c->Panels()->Add();
                              // A width of 200 gives the text room in the panel.
                              panel->SetWidth(200);
                              panel->SetText(s);
                          }))
            << "status panel";
        EXPECT_TRUE(shown([&] { return Make<TUktStatusBar>(); },
                          [](TUktStatusBar* c, const WideString& s) {
                              // In simple mode the bar draws its simple text in place of panels,
                              // so this is a second path to check.
                              c->SetSimplePanel(true);
                              c->SetSimpleText(s);
                          }))
            << "simple text";

        auto* picker = Make<TUktDateTimePicker>();
        auto* calendar = Make<TUktMonthCalendar>();
        auto* tabs = Make<TUktTabControl>();
        // The element type is written out because the three pointers have different types. For
        // these controls the hint is checked, not the picture.
        for (TControl* control : std::initializer_list<TControl*>{picker, calendar, tabs}) {
            UktControl_SetHint(control, u"Датум · Čas");
            EXPECT_EQ(UktControl_GetHint(control), u"Датум · Čas");
        }
    }
}

TEST_F(UktBarsTest, TabTextsAreWideAndBadIndexesAreReported)
{
    TAnsiCodePageScope ansi(1252);
    auto* tabs = Make<TUktTabControl>();
    TObject marker;
    tabs->GetTabs()->AddObject(u"Северна", &marker);
    tabs->GetTabs()->Add(u"Južna");
    // The qualified call reaches the framework's own 8-bit list of the same tabs. The seven
    // letters of the first text become seven question marks.
    EXPECT_EQ(tabs->TTabControl::GetTabs()->Get(0), "???????");
    // Both lists give the same object: there is one set of tabs seen from two sides.
    EXPECT_EQ(tabs->TTabControl::GetTabs()->GetObject(0), &marker);
    EXPECT_EQ(tabs->GetTabs()->GetObject(0), &marker);
    tabs->TTabControl::GetTabs()->Put(1, "Ju\x9Ena");   // 8-bit code changes a text
    // 9E is U+017E in 1252. The tab changed from the 8-bit side takes the new text; the other
    // keeps its wide one, although its 8-bit form is question marks.
    EXPECT_EQ(tabs->GetTabs()->Get(1), u"Južna");
    EXPECT_EQ(tabs->GetTabs()->Get(0), u"Северна");
    const WideString longText(5000, u'Ж');
    tabs->GetTabs()->Put(1, longText);
    // A tab text is held to 4095 characters; of the 5000 given the rest is cut off without an
    // error.
    EXPECT_EQ(tabs->GetTabs()->Get(1), longText.substr(0, 4095));
    tabs->GetTabs()->Put(1, u"Južna");
    try {
        tabs->GetTabs()->Get(2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        // The two tabs have the indexes 0 and 1, so 2 is the first bad one.
        EXPECT_STREQ(e.what(), "Failed to retrieve tab at index 2");
    }
    try {
        tabs->GetTabs()->Put(5, u"x");
        FAIL() << "no error";
    } catch (const EListError& e) {
        // The setting error also names the text that could not be stored, which makes the wide
        // form of the message matter in the next test.
        EXPECT_STREQ(e.what(), "Failed to set tab \"x\" at index 5");
    }
}

// An error that names a wide text keeps it whole where the application shows the error, whatever the
// 8-bit page: here the exception box's stand-in, the error stream of a program without a screen.
TEST_F(UktBarsTest, AnErrorNamingAWideTabTextShowsItWhole)
{
    TAnsiCodePageScope ansi(1252);
    auto* tabs = Make<TUktTabControl>();
    std::ostringstream shown;
    // The error stream is led into a string for the time of the test.
    std::streambuf* previous = std::cerr.rdbuf(shown.rdbuf());
    try {
        tabs->GetTabs()->Put(5, u"Пећ");
    } catch (const EListError& e) {
        // The exception carries two forms of its message: the wide one keeps the name, the 8-bit
        // one has a question mark for each of its three letters.
        EXPECT_EQ(e.WideMessage(), u"Failed to set tab \"Пећ\" at index 5");
        EXPECT_EQ(e.Message(), "Failed to set tab \"???\" at index 5");
        // The exception has to be taken here, inside the handler, where it is still the current
        // one.
        Application->HandleException(nullptr, std::current_exception());
    }
    // The stream gets its own buffer back before the checks; the string's buffer is gone when the
    // test ends.
    std::cerr.rdbuf(previous);
    // The text shown ends in a full stop that the message itself does not have. If no error had
    // come at all, nothing would have been shown and this check would fail.
    EXPECT_NE(shown.str().find("Failed to set tab \"\u041F\u0435\u045B\" at index 5."), std::string::npos) << shown.str();
}

TEST_F(UktBarsTest, AWideAcceleratorSelectsItsTabOrPage)
{
    auto* tabs = Make<TUktTabControl>();
    tabs->GetTabs()->Add(u"&Север");
    tabs->GetTabs()->Add(u"&Југ");
    bool allow = true;
    // The answer is read from the variable at each change, so the test can later forbid changes
    // without a new handler.
    tabs->OnChanging = [&](TObject*, bool& allowChange) { allowChange = allow; };
    auto* pages = Make<TUktPageControl>();
    // The tab control is 60 high, so the pages start below it.
    pages->SetTop(70);
    for (const char16_t* caption : {u"Ре&жим", u"&Аларми"}) {
        auto* sheet = new TUktTabSheet(&Form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    // The first page is active at the start, so selecting the second by its letter shows in the
    // index.
    pages->SetActivePageIndex(0);

    Form.Perform(CM_DIALOGCHAR, u'ј', 0);
    // The letter is sent in lower case and the caption has the capital: case does not matter for
    // the accelerator.
    EXPECT_EQ(tabs->GetTabIndex(), 1);
    allow = false;
    // This is the letter of the first tab. The handler now says no, so the second stays selected.
    Form.Perform(CM_DIALOGCHAR, u'С', 0);
    EXPECT_EQ(tabs->GetTabIndex(), 1);
    // The key goes to the form, not to a control, and finds the page whose caption marks that
    // letter. The tab control's refusal does not concern the page control.
    Form.Perform(CM_DIALOGCHAR, u'а', 0);
    EXPECT_EQ(pages->GetActivePageIndex(), 1);
    Form.Perform(CM_DIALOGCHAR, u'?', 0);   // what the 8-bit captions would offer
    EXPECT_EQ(pages->GetActivePageIndex(), 1);
}

TEST_F(UktBarsTest, StatusTextsFollowThe8BitSideAndKeepItsLeadingTabs)
{
    TAnsiCodePageScope ansi(1252);
    auto* bar = Make<TUktStatusBar>();
    TUktStatusPanel* panel = bar->Panels()->Add();
    panel->SetText(u"Веза");
    EXPECT_EQ(panel->TStatusPanel::GetText(), "????");
    panel->SetInheritedText("Caf\xE9");
    // The text was written on the 8-bit side and differs from what the wide one converts to, so
    // the wide one gives way; E9 is é in 1252.
    EXPECT_EQ(panel->GetText(), u"Café");
    TUktStatusPanel* copy = bar->Panels()->Add();
    panel->SetText(u"Пара");
    copy->Assign(panel);
    // The copy goes from wide to wide; through the 8-bit text it would be four question marks.
    EXPECT_EQ(copy->GetText(), u"Пара");
    // Typed insertion: a new panel at its place, a copy of the given one.
    TUktStatusPanel* first = bar->Panels()->AddItem(panel, 0);
    EXPECT_EQ(bar->Panels()->GetItem(0), first);
    EXPECT_EQ(first->GetText(), u"Пара");
    // An index of -1 appends. Three panels stand at 0 to 2 by now, so the new one is at 3; without
    // a source it is an empty panel.
    TUktStatusPanel* last = bar->Panels()->AddItem(nullptr, -1);
    EXPECT_EQ(last, bar->Panels()->GetItem(3));
    EXPECT_EQ(bar->Panels()->Insert(1)->GetText(), u"");
    EXPECT_EQ(bar->Panels()->Count(), 5);

    bar->SetSimpleText(u"Спремно");
    bar->TStatusBar::SetSimpleText("Offline");
    EXPECT_EQ(bar->GetSimpleText(), u"Offline");
    // The number of leading tabs is taken from the 8-bit text and the rest from the wide one.
    // Three wide tabs against one 8-bit tab leave one, and an empty wide text still receives the
    // tab of the other side.
    struct Case {
        const char16_t* wide;
        const char* ansi;
        const char16_t* expected;
    } cases[] = {{u"abc", "\t\tx", u"\t\tabc"}, {u"\t\t\tabc", "\tx", u"\tabc"}, {u"\tabc", "x", u"abc"}, {u"", "\t", u"\t"}};
    for (const Case& c : cases)
        EXPECT_EQ(TUktStatusBar::SyncLeadingTabs(c.wide, c.ansi), c.expected) << c.ansi;
}

// The application's hint action carries 8-bit text; for the kit's wide hint a wide hint action takes its
// place, so a wide AutoHint status bar shows a menu item's long hint that the 8-bit page cannot hold.
TEST_F(UktBarsTest, MenuHintsReachAWideStatusBarThroughTheWideHintAction)
{
    TAnsiCodePageScope ansi(1252);
    // The hint goes to a status bar of the main form; the test changes the main form later to move
    // it from one bar to the other.
    Application->SetMainForm(&Form);
    auto* bar = Make<TUktStatusBar>();
    bar->SetAutoHint(true);
    TUktStatusPanel* panel = bar->Panels()->Add();
    auto* plainForm = new TForm(&Form);
    auto* plainBar = new TStatusBar(plainForm);
    plainBar->SetParent(plainForm);
    plainBar->SetAutoHint(true);
    plainBar->SetSimplePanel(true);
    TUktMainMenu menu(nullptr);
    TUktMenuItem* open = WideNewItem(u"&Отвори", 0, false, true, nullptr, 0, "OpenItem");
    // The part before the bar is the short hint, the part after it the long one, which is what a
    // status bar shows.
    open->SetHint(u"Отвори|Отвара прозор коморе");
    menu.Items()->Add(open);

    MenuItemSelected(open);   // what a native menu reports when the pointer is on the item
    // The application's own hint stays 8-bit: three words of six letters, all lost in 1252. The
    // panel still shows them, so its text cannot come from here.
    EXPECT_EQ(Application->GetHint(), "?????? ?????? ??????");
    EXPECT_EQ(panel->GetText(), u"Отвара прозор коморе");
    // Without panels, or with the simple panel on, the simple text shows it.
    bar->SetSimplePanel(true);
    // Selecting no item empties the text, so the next check sees a newly shown hint and not one
    // left over.
    MenuItemSelected(nullptr);
    EXPECT_EQ(bar->GetSimpleText(), u"");
    MenuItemSelected(open);
    EXPECT_EQ(bar->GetSimpleText(), u"Отвара прозор коморе");
    // A hint set through the framework shows as it is.
    Application->SetHint("Caf\xE9");
    EXPECT_EQ(bar->GetSimpleText(), u"Café");
    // A framework status bar shows the 8-bit text.
    Application->SetMainForm(plainForm);
    MenuItemSelected(open);
    EXPECT_EQ(plainBar->GetSimpleText(), "?????? ?????? ??????");
    // An OnHint handler takes every hint: no status bar is told.
    Application->SetMainForm(&Form);
    // While this handler is set, selecting no item would otherwise empty the text. The bar still
    // holds "Café", because the hint before this went to the other form's bar.
    Application->OnHint = [](TObject*) {};
    MenuItemSelected(nullptr);
    Application->OnHint = nullptr;
    EXPECT_EQ(bar->GetSimpleText(), u"Café");
    // The application outlives the test and the form does not, so the handler and the main form
    // are both taken back.
    Application->SetMainForm(nullptr);
}

TEST_F(UktBarsTest, AToolBarMadeFromAMenuHasOneWideButtonPerTopLevelItem)
{
    TAnsiCodePageScope ansi(1252);
    const auto makeMenu = [this](std::initializer_list<const char16_t*> captions) {
        auto* menu = new TUktMainMenu(&Form);
        for (const char16_t* caption : captions) {
            auto* item = new TUktMenuItem(&Form);
            item->SetCaption(caption);
            item->SetHint(WideString(caption) + u" · hint");
            menu->GetItems()->Add(item);
        }
        return menu;
    };
    auto* menu = makeMenu({u"&Отвори", u"Počni", u"Стани"});
    int opened = 0;
    menu->GetItems()->GetItem(0)->OnClick = [&](TObject*) { ++opened; };
    auto* bar = Make<TUktToolBar>();
    // A tool button that the form owns but that has no parent does not belong to the bar and must
    // not show up in its count.
    new TUktToolButton(&Form);
    bar->SetMenu(menu);
    // The buttons have no images: they show their items' wide captions, not what 1252 leaves of them.
    auto* ansiBar = Make<TUktToolBar>();
    // The second bar gets what 1252 would make of the captions: the Cyrillic ones turn wholly into
    // marks, while the Latin one loses a single letter.
    ansiBar->SetMenu(makeMenu({u"&??????", u"Po?ni", u"?????"}));
    EXPECT_TRUE(PicturesDiffer(bar, ansiBar));
    ASSERT_EQ(bar->GetButtonCount(), 3);
    auto* first = dynamic_cast<TUktToolButton*>(bar->GetButtons(0));
    // The buttons the bar makes must be of the wide class; the framework's own could not give a
    // wide caption.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCaption(), u"&Отвори");
    EXPECT_EQ(first->GetHint(), u"&Отвори · hint");
    EXPECT_EQ(dynamic_cast<TUktToolButton*>(bar->GetButtons(2))->GetCaption(), u"Стани");
    // Clicking the button reaches the handler of the menu item it was made from.
    first->Click();
    EXPECT_EQ(opened, 1);
    bar->SetMenu(menu);
    EXPECT_EQ(bar->GetButtonCount(), 3);
    // Setting the same menu again neither adds buttons nor makes new ones: the first is still the
    // same object.
    EXPECT_EQ(bar->GetButtons(0), first);
}

TEST_F(UktBarsTest, AToolBarsMenuAndAToolButtonsMenuItemComeBackByName)
{
    auto* menu = new TUktMainMenu(&Form);
    // The stream refers to the menu and the item by name, so both need one before anything is
    // written.
    menu->SetName("KilnMenu");
    auto* item = new TUktMenuItem(&Form);
    item->SetName("StartItem");
    item->SetCaption(u"Почни");
    menu->GetItems()->Add(item);
    auto* bar = Make<TUktToolBar>();
    bar->SetMenu(menu);
    auto* button = new TUktToolButton(&Form);
    button->SetMenuItem(item);
    const auto roundTrip = [](TComponent* written, TComponent* read) {
        TMemoryStream stream;
        WriteComponentState(&stream, written);
        // Writing leaves the stream at its end, so it is set back to the start for reading.
        stream.SetPosition(0);
        ReadComponentState(&stream, read);
    };
    // The bar that reads belongs to the same form, and this is where the name in the stream is
    // looked up.
    auto* barBack = Make<TUktToolBar>();
    roundTrip(bar, barBack);
    EXPECT_EQ(barBack->GetMenu(), menu);
    // The button is there again because the menu was found and the bar built itself from it.
    EXPECT_EQ(barBack->GetButtonCount(), 1);
    auto* buttonBack = new TUktToolButton(&Form);
    roundTrip(button, buttonBack);
    EXPECT_EQ(buttonBack->GetMenuItem(), item);
    EXPECT_EQ(buttonBack->GetCaption(), u"Почни");
    // A menu name the form does not hold is a clear error, not a dangling reference.
    TMemoryStream stream;
    WriteComponentState(&stream, bar);
    // The stream was written under the old name, and after the renaming the form no longer has a
    // component called that.
    menu->SetName("Renamed");
    stream.SetPosition(0);
    EXPECT_THROW(ReadComponentState(&stream, Make<TUktToolBar>()), EReadError);
}

TEST_F(UktBarsTest, CalendarDateIsAWholeDay)
{
    auto* calendar = Make<TUktMonthCalendar>();
    // The whole part of a date is the day and the fraction the time: .75 is six in the evening,
    // and the calendar drops it.
    calendar->SetDate(45000.75);
    EXPECT_EQ(calendar->GetDate(), 45000.0);
}

TEST_F(UktBarsTest, APickersCheckBoxReportsEveryClickAndSurvivesANewWindow)
{
    auto* picker = Make<TUktDateTimePicker>();
    picker->SetShowCheckbox(true);
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    // The point lies 8 pixels from the left edge at half height, inside the check box. The picker
    // starts checked, so the first click clears it.
    SendClick(picker, 8, picker->GetHeight() / 2);
    EXPECT_FALSE(picker->GetChecked());
    EXPECT_EQ(changes, 1) << "the first click is reported";
    SendClick(picker, 8, picker->GetHeight() / 2);
    EXPECT_TRUE(picker->GetChecked());
    EXPECT_EQ(changes, 2) << "and so is every later one, once";
    // The unchecked state is the one to carry over: a new window that simply started with the
    // default would come up checked.
    picker->SetChecked(false);
    picker->RecreateWnd();
    EXPECT_FALSE(picker->GetChecked());
}

TEST_F(UktBarsTest, CalendarAsksOnceForTheBoldDaysOfTheWholeShownRange)
{
    // Not made with Make, which would give it a parent at once: the handler and the date must be
    // in place before the window first asks.
    auto* calendar = new TUktMonthCalendar(&Form);
    std::vector<int> asked;
    calendar->OnGetMonthInfo = [&](TObject*, Word year, Word month, Cardinal& bold) {
        // Year and month become one number, 202601 for January 2026, so the order and the count of
        // the questions can be compared together.
        asked.push_back(year * 100 + month);
        TMonthCalendar::BoldDays({1}, bold);
    };
    calendar->SetDate(EncodeDate(2026, 2, 1));   // a Sunday: the grid runs from Monday 26 January to 8 March
    calendar->SetParent(&Form);
    EXPECT_EQ(asked, (std::vector<int>{202601, 202602, 202603}));
    // The first of March is bold although the date set is in February: the answers count for the
    // neighbouring months in view too.
    EXPECT_TRUE(calendar->IsDayBold(EncodeDate(2026, 3, 1)));
    asked.clear();
    calendar->ForceGetMonthInfo();
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(UktBarsTest, ATabTakesTheImageThatOnGetImageIndexAnswersForIt)
{
    // The strip holds two pictures side by side, each 16 by 16: red is image 0 and blue is image
    // 1.
    TBitmap strip;
    strip.SetSize(32, 16);
    strip.GetCanvas()->GetBrush()->SetColor(clRed);
    strip.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    strip.GetCanvas()->GetBrush()->SetColor(clBlue);
    strip.GetCanvas()->FillRect(TRect{16, 0, 32, 16});
    auto* images = new TImageList(&Form);
    images->Add(&strip, nullptr);
    auto* tabs = Make<TUktTabControl>();
    tabs->SetImages(images);
    for (const char16_t* text : {u"Сушење", u"Hlađenje", u"Пара"})
        tabs->GetTabs()->Add(text);
    std::vector<int> asked;
    tabs->OnGetImageIndex = [&](TObject*, int tab, int& image) {
        asked.push_back(tab);
        // Tab 2 gets the blue image; -1 means none for the others.
        image = tab == 2 ? 1 : -1;
    };
    // Setting the text after the handler is in place makes the control ask for this tab.
    tabs->GetTabs()->Put(2, u"Пара ✓");
    EXPECT_EQ(tabs->GetTabIndex(), 0);
    EXPECT_EQ(tabs->GetImageIndex(2), 1);
    const TRect third = tabs->TabRect(2);
    // The point lies 12 pixels inside the tab's left edge at half height, where the image is
    // drawn.
    EXPECT_EQ(PixelOf(RenderToImage(tabs).get(), third.Left + 12, (third.Top + third.Bottom) / 2), clBlue);
    // That the tab was asked for is what counts; how often and in which order the handler is
    // called is left open.
    EXPECT_NE(std::find(asked.begin(), asked.end(), 2), asked.end());
}

TEST_F(UktBarsTest, ALabelDrawsItsWideCaptionUnderAn8BitPage)
{
    TAnsiCodePageScope ansi(1252);
    auto* wide = Make<TUktLabel>();
    wide->SetCaption(u"Ђурђевац");
    auto* marks = Make<TUktLabel>();
    // Eight marks for eight letters, so the two labels differ in what is drawn and not in length.
    marks->SetCaption(u"????????");
    EXPECT_TRUE(PicturesDiffer(wide, marks));
}

#include "controls/unicode/Uktextctrls.h"

// The controls that show no text of their own still keep a wide hint, and show it as a wide hint.
TEST_F(UktBarsTest, ShapesBoxesAndBarsKeepWideHints)
{
    TAnsiCodePageScope ansi(1252);
    const std::vector<TControl*> controls{Make<TUktShape>(),    Make<TUktPaintBox>(), Make<TUktBevel>(),
                                          Make<TUktSplitter>(), Make<TUktScrollBar>(), Make<TUktControlBar>(),
                                          Make<TUktPageScroller>()};
    for (TControl* control : controls) {
        UktControl_SetHint(control, u"Ђурђевац|Парење");
        EXPECT_EQ(UktControl_GetHint(control), u"Ђурђевац|Парење") << control->ClassName();
        // The bar between the two parts is plain ASCII and survives the conversion, with eight
        // marks before it and six after.
        EXPECT_EQ(control->GetHint(), "????????|??????") << control->ClassName();
        THintInfo info{};
        info.HintControl = control;
        // The request a hint window would send is built by hand and dispatched to the control, so
        // no pointer has to rest on it. The control answers through the structure whose address
        // travels in the message.
        TMessage message{CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info), 0};
        control->Dispatch(message);
        EXPECT_TRUE(IsWideHintRequest(&info)) << control->ClassName();
        // The hint shown at the pointer is the short part, before the bar.
        EXPECT_EQ(GetWideHintText(&info), u"Ђурђевац") << control->ClassName();
    }
}

TEST_F(UktBarsTest, ADockedFormGetsAWideTabThatFollowsTheFirstLineOfItsCaption)
{
    TAnsiCodePageScope ansi(1252);   // no Cyrillic in the 8-bit code page
    auto* pages = Make<TUktPageControl>();
    pages->SetDockSite(true);
    auto* first = new TUktTabSheet(&Form);
    first->SetPageControl(pages);
    first->SetCaption(u"Преглед");

    // The form has no owner, so the test deletes it itself at the end, after it has been undocked.
    auto* kiln = new TUktForm(nullptr);
    kiln->SetCaption(u"Сушара 2");
    kiln->Show();
    ASSERT_TRUE(kiln->ManualDock(pages));
    ASSERT_EQ(pages->GetPageCount(), 2);
    // The docked form gets a sheet of its own, after the existing one, and the sheet must be of
    // the wide class to carry the caption.
    auto* page = dynamic_cast<TUktTabSheet*>(pages->GetPages(1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCaption(), u"Сушара 2");
    EXPECT_EQ(pages->GetActivePage(), page);
    EXPECT_EQ(kiln->GetParent(), page);
    EXPECT_EQ(kiln->GetAlign(), alClient);

    kiln->SetCaption(u"Сушара 3\r\nдруга линија");
    // While docked, the tab follows a change of the caption but takes it only up to the line
    // break.
    EXPECT_EQ(page->GetCaption(), u"Сушара 3");
    first->SetCaption(u"Први\nред");   // a sheet of its own keeps its caption whole
    EXPECT_EQ(first->GetCaption(), u"Први\nред");

    // A hidden control docks under a hidden tab; undocking takes the sheet away and keeps the control.
    auto* notes = new TUktMemo(nullptr);
    notes->SetVisible(false);
    ASSERT_TRUE(notes->ManualDock(pages));
    EXPECT_FALSE(pages->GetPages(2)->GetTabVisible());
    // The hidden memo gets a sheet, yet the page shown before stays in front.
    EXPECT_EQ(pages->GetActivePage(), page);
    ASSERT_TRUE(kiln->ManualDock(nullptr));
    // There were three pages: the first, the form's and the memo's. The form's goes with it.
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(kiln->GetParent(), nullptr);
    // The form itself keeps both lines; the cut concerned its tab alone.
    EXPECT_EQ(kiln->GetCaption(), u"Сушара 3\r\nдруга линија");
    delete kiln;
}

TEST_F(UktBarsTest, AFormDraggedOntoThePagesDocksOnceUnderItsWideCaptionAndLeavesByItsTab)
{
    TAnsiCodePageScope ansi(1252);
    auto* pages = Make<TUktPageControl>();
    pages->SetBounds(200, 10, 250, 200);
    pages->SetDockSite(true);
    std::vector<TControl*> dropped;
    pages->OnDockDrop = [&](TObject*, TDragDockObject* source, int, int) { dropped.push_back(source->GetControl()); };
    auto* kiln = new TUktForm(&Form);
    kiln->SetBorderStyle(bsNone);
    kiln->SetCaption(u"Сушара 4\r\nкомора");
    kiln->SetBounds(10, 10, 120, 90);
    // The kind says that dragging means docking, and the automatic mode starts the drag on a mouse
    // press; the test needs both.
    kiln->SetDragKind(dkDock);
    kiln->SetDragMode(dmAutomatic);
    kiln->SetParent(&Form);
    kiln->Show();

    SendMouseDown(kiln, 10, 10);
    // The pages reach from 200 to 450 across and from 10 to 210 down, so the point 250, 100 lies
    // on them.
    SendMouseMove(&Form, 250, 100);
    SendMouseUp(&Form, 250, 100);
    ASSERT_EQ(pages->GetPageCount(), 1);
    auto* page = dynamic_cast<TUktTabSheet*>(pages->GetPages(0));
    ASSERT_NE(page, nullptr);
    // At docking the caption comes over with its line break; the cut to the first line belongs to
    // changes made while docked.
    EXPECT_EQ(page->GetCaption(), u"Сушара 4\r\nкомора") << "the form's wide caption, as ManualDock gives it";
    EXPECT_EQ(kiln->GetParent(), page);
    // The drop is reported once, with the form as its control.
    EXPECT_EQ(dropped, (std::vector<TControl*>{kiln}));

    // Pressed on its tab and dropped beyond the form, it stands on its own at its undocked size.
    const TRect tab = pages->TabRect(0);
    SendMouseDown(pages, tab.Left + 3, tab.Top + 3);
    // The form is 500 by 300, so 700, 400 is outside it and there is no dock site to take the
    // drop.
    SendMouseMove(&Form, 700, 400);
    SendMouseUp(&Form, 700, 400);
    EXPECT_EQ(pages->GetPageCount(), 0);
    EXPECT_EQ(kiln->GetParent(), nullptr);
    EXPECT_EQ(kiln->GetHostDockSite(), nullptr);
    // 120 by 90 is the size from before docking, not the one it had while filling the page.
    EXPECT_EQ(kiln->GetWidth(), 120);
    EXPECT_EQ(kiln->GetHeight(), 90);
    EXPECT_TRUE(kiln->Floating());
}

// Every common control of the kit writes its wide hint (and caption) into the form stream and reads it
// back whole, also characters the 8-bit code page cannot hold.
TEST_F(UktBarsTest, EveryCommonControlStreamsItsWideHintAndCaption)
{
    TAnsiCodePageScope ansi(1252);
    struct Case {
        const char* name;
        std::function<TControl*()> make;
    };
    const std::vector<Case> cases{
        {"up-down", [this] { return Make<TUktUpDown>(); }},
        {"track bar", [this] { return Make<TUktTrackBar>(); }},
        {"progress bar", [this] { return Make<TUktProgressBar>(); }},
        {"page scroller", [this] { return Make<TUktPageScroller>(); }},
        {"tab control", [this] { return Make<TUktTabControl>(); }},
        {"page control", [this] { return Make<TUktPageControl>(); }},
        {"tab sheet", [this] { return new TUktTabSheet(&Form); }},
        {"tool bar", [this] { return Make<TUktToolBar>(); }},
        {"tool button", [this] { return new TUktToolButton(&Form); }},
        {"status bar", [this] { return Make<TUktStatusBar>(); }},
        {"date-time picker", [this] { return Make<TUktDateTimePicker>(); }},
        {"month calendar", [this] { return Make<TUktMonthCalendar>(); }},
        {"list view", [this] { return Make<TUktListView>(); }},
        {"tree view", [this] { return Make<TUktTreeView>(); }},
        {"rich edit", [this] { return Make<TUktRichEdit>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TControl* written = c.make();
        // The emoji lies outside the first 65536 characters and takes two UTF-16 units, which must
        // come back together.
        UktControl_SetHint(written, u"Пара|Сушење 😀");
        UktControl_SetText(written, u"&Комора");
        TMemoryStream stream;
        TWriter writer(&stream);
        writer.WriteProperties(written);
        // A second, fresh control of the same class does the reading, so what it holds afterwards
        // came from the stream.
        TControl* read = c.make();
        stream.SetPosition(0);
        TReader reader(&stream);
        reader.SetOwner(read);
        reader.ReadProperties(read);
        EXPECT_EQ(UktControl_GetHint(read), u"Пара|Сушење 😀");
        // Compared with the written control and not with the literal, since a control need not
        // keep a text given to it.
        EXPECT_EQ(UktControl_GetText(read), UktControl_GetText(written));
    }
}
