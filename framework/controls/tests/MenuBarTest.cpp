// The menu bar of a form with a main menu: the client area below it, items opened by a click and by
// Alt+letter, disabled and hidden items, the frame's Window menu reached through the bar; and actions on
// any control, refreshed while the application is idle.
#include "framework/controls/ActnList.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/TestKit.h"
#include "framework/controls/tests/MenuTestSupport.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TMenuBarFixture : ::testing::Test {
    TForm form{nullptr};
    TMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* open = nullptr;
    TMenuItem* setup = nullptr;
    TMenuItem* hidden = nullptr;
    TMenuItem* help = nullptr;
    std::vector<std::string> events;

    void SetUp() override
    {
        form.SetBounds(0, 0, 400, 300);
        menu = new TMainMenu(&form);
        file = Item(&form, "&Datoteka", menu->Items());
        open = Item(&form, "&Otvori", file);
        setup = Item(&form, "&Podešavanje", menu->Items());
        Item(&form, "Komore", setup);
        hidden = Item(&form, "&Skriveno", menu->Items());
        hidden->SetVisible(false);
        help = Item(&form, "Pomo&ć", menu->Items());
        file->OnClick = [this](TObject*) { events.push_back("file"); };
        open->OnClick = [this](TObject*) { events.push_back("open"); };
        help->OnClick = [this](TObject*) { events.push_back("help"); };
        setup->OnClick = [this](TObject*) { events.push_back("setup"); };
    }

    void TearDown() override
    {
        if (QMenu* native = OpenPopup())
            native->close();
    }

    // A client point inside the bar item (the bar lies above the client area).
    TPoint BarPoint(TMenuItem* item)
    {
        const TRect rect = form.GetMenuBarItemRect(item);
        const int top = form.GetMenuBarHeight();
        return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2 - top};
    }
};

TEST_F(TMenuBarFixture, BarTakesItsHeightFromTheClientAreaAndFollowsTheMenu)
{
    const int fullHeight = form.GetClientHeight();
    form.SetMenu(menu);
    ASSERT_GT(form.GetMenuBarHeight(), 0);
    EXPECT_EQ(form.GetClientHeight(), fullHeight - form.GetMenuBarHeight());
    // A control aligned to the client area starts below the bar.
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    EXPECT_EQ(panel->GetTop(), 0);
    EXPECT_EQ(panel->GetHeight(), fullHeight - form.GetMenuBarHeight());
    // Items left to right; the hidden one takes no place.
    const TRect a = form.GetMenuBarItemRect(file), b = form.GetMenuBarItemRect(setup), c = form.GetMenuBarItemRect(help);
    EXPECT_GT(a.Width(), 0);
    EXPECT_EQ(b.Left, a.Right);
    EXPECT_EQ(c.Left, b.Right);
    EXPECT_EQ(form.GetMenuBarItemRect(hidden).Width(), 0);
    EXPECT_EQ(form.GetMenuBarItemRect(open).Width(), 0);   // a sub-item is not on the bar

    // No visible item, no bar; taking the menu away gives the height back.
    for (TMenuItem* item : {file, setup, help})
        item->SetVisible(false);
    EXPECT_EQ(form.GetMenuBarHeight(), 0);
    EXPECT_EQ(panel->GetHeight(), fullHeight);
    for (TMenuItem* item : {file, setup, help})
        item->SetVisible(true);
    EXPECT_EQ(panel->GetHeight(), fullHeight - form.GetMenuBarHeight());
    form.SetMenu(nullptr);
    EXPECT_EQ(form.GetMenuBarHeight(), 0);
    EXPECT_EQ(form.GetClientHeight(), fullHeight);
    EXPECT_EQ(panel->GetHeight(), fullHeight);
    // Freeing the form's menu takes the bar away too.
    form.SetMenu(menu);
    EXPECT_EQ(panel->GetHeight(), fullHeight - form.GetMenuBarHeight());
    delete menu;
    EXPECT_EQ(form.GetMenu(), nullptr);
    EXPECT_EQ(panel->GetHeight(), fullHeight);
}

// A window too narrow for the bar wraps it into further rows: every item stays within the window and
// answers a click, the client area starts below the last row, and widening the window takes the rows
// back.
TEST_F(TMenuBarFixture, NarrowWindowWrapsTheBarIntoRows)
{
    form.SetMenu(menu);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    form.Show();
    const int oneRow = form.GetMenuBarHeight();
    const TRect fileRect = form.GetMenuBarItemRect(file), helpRect = form.GetMenuBarItemRect(help);
    form.SetWidth(fileRect.Width() + helpRect.Width() / 2);
    EXPECT_EQ(form.GetMenuBarHeight(), 3 * oneRow);
    for (TMenuItem* item : {file, setup, help}) {
        const TRect r = form.GetMenuBarItemRect(item);
        EXPECT_EQ(r.Left, 0);
        EXPECT_LE(r.Right, std::max(form.GetWidth(), r.Width()));
    }
    EXPECT_EQ(form.GetMenuBarItemRect(help).Top, 2 * oneRow);
    EXPECT_EQ(form.GetClientHeight(), 300 - 3 * oneRow);
    EXPECT_EQ(panel->GetHeight(), form.GetClientHeight());
    const TPoint at = BarPoint(help);
    SendClick(&form, at.X, at.Y);
    EXPECT_EQ(events, (std::vector<std::string>{"help"}));

    form.SetWidth(400);
    EXPECT_EQ(form.GetMenuBarHeight(), oneRow);
    EXPECT_EQ(panel->GetHeight(), 300 - oneRow);
}

// Captions are 8-bit text in the process code page: Cyrillic in UTF-8 or in the Windows Cyrillic page
// reaches the popup whole.
TEST_F(TMenuBarFixture, PopupShowsCaptionsInTheProcessCodePage)
{
    form.SetMenu(menu);
    form.Show();
    const int kept = GetACP();
    for (const int page : {65001, 1251}) {
        SCOPED_TRACE(page);
        SetAnsiCodePage(page);
        open->SetCaption(WideToAnsi(u"Закључај тастатуру"));
        form.SelectMenuBarItem(file);
        QMenu* native = OpenPopup();
        ASSERT_NE(native, nullptr);
        ASSERT_FALSE(native->actions().isEmpty());
        EXPECT_EQ(native->actions().front()->text(), QString::fromUtf8("Закључај тастатуру"));
        native->close();
    }
    SetAnsiCodePage(kept);
}

TEST_F(TMenuBarFixture, ReopeningAMenuShowsItsSubMenuWithTheCurrentCaptionAndLeavesNoneBehind)
{
    TMenuItem* language = Item(&form, "Jezik", setup);
    Item(&form, "Srpski", language);
    form.SetMenu(menu);
    form.Show();
    const int kept = GetACP();
    SetAnsiCodePage(65001);
    QMenu* native = nullptr;
    for (int opening = 0; opening < 20; ++opening) {
        if (opening == 10)
            language->SetCaption(WideToAnsi(u"Језик"));
        form.SelectMenuBarItem(setup);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        native = OpenPopup();
        ASSERT_NE(native, nullptr);
        native->close();
    }
    SetAnsiCodePage(kept);
    const QList<QMenu*> subs = native->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.front()->title(), QString::fromUtf8("Језик"));
    EXPECT_EQ(subs.front()->menuAction(), native->actions().back());
}

TEST_F(TMenuBarFixture, ClickOpensTheSubMenuAfterTheParentsOnClickAndALeafFiresAtOnce)
{
    form.SetMenu(menu);
    form.Show();
    const TPoint at = BarPoint(file);
    SendClick(&form, at.X, at.Y);
    EXPECT_EQ(events, (std::vector<std::string>{"file"}));
    EXPECT_EQ(form.GetMenuBarOpenItem(), file);
    QMenu* native = OpenPopup();
    ASSERT_NE(native, nullptr);
    ASSERT_FALSE(native->actions().isEmpty());
    native->actions().front()->trigger();
    EXPECT_EQ(events, (std::vector<std::string>{"file", "open"}));
    native->close();

    const TPoint leaf = BarPoint(help);
    SendClick(&form, leaf.X, leaf.Y);
    EXPECT_EQ(events.back(), "help");

    // A disabled item neither fires nor opens.
    events.clear();
    file->SetEnabled(false);
    SendClick(&form, at.X, at.Y);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(form.GetMenuBarOpenItem(), nullptr);
}

TEST_F(TMenuBarFixture, AltLetterOpensTheMarkedItem)
{
    form.SetMenu(menu);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    form.Show();
    edit->SetFocus();
    SendKey('P', TShiftState{ssAlt});
    EXPECT_EQ(events, (std::vector<std::string>{"setup"}));
    EXPECT_EQ(form.GetMenuBarOpenItem(), setup);
    if (QMenu* native = OpenPopup())
        native->close();
    SendKey('S', TShiftState{ssAlt});   // the hidden item's letter
    EXPECT_EQ(events.size(), 1u);
    SendKey(static_cast<Word>('D'), TShiftState{ssAlt, ssCtrl});   // not a plain Alt+letter
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TMenuBarFixture, BarIsDrawnAboveTheClientArea)
{
    form.SetMenu(menu);
    form.SetColor(clWhite);
    form.Show();
    auto image = RenderToImage(&form);
    const int bar = form.GetMenuBarHeight();
    EXPECT_EQ(PixelOf(image.get(), 390, 2), ColorToRGB(clMenu));
    EXPECT_EQ(PixelOf(image.get(), 390, bar + 5), ColorToRGB(clWhite));
    // The caption's text shows somewhere inside the first item.
    const TRect rect = form.GetMenuBarItemRect(file);
    bool ink = false;
    for (int x = rect.Left; x < rect.Right && !ink; ++x)
        for (int y = rect.Top; y < rect.Bottom - 1 && !ink; ++y)
            ink = PixelOf(image.get(), x, y) == ColorToRGB(clMenuText);
    EXPECT_TRUE(ink);
}

TEST(ControlAction, AnyControlTakesAnActionAndIdleProcessingUpdatesIt)
{
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    auto* action = new TAction(&form);
    action->SetActionList(list);
    action->SetCaption("Pokreni / Покрени");
    int executed = 0, updated = 0;
    bool allowed = true;
    action->OnExecute = [&](TObject*) { ++executed; };
    action->OnUpdate = [&](TObject*) {
        ++updated;
        action->SetEnabled(allowed);
    };
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAction(action);
    EXPECT_EQ(panel->GetAction(), action);
    EXPECT_EQ(panel->GetCaption(), "Pokreni / Покрени");
    panel->Click();
    EXPECT_EQ(executed, 1);

    // Idle processing runs OnUpdate only for the shown forms.
    allowed = false;
    updated = 0;
    Application->DoIdle();
    EXPECT_EQ(updated, 0);
    EXPECT_TRUE(panel->GetEnabled());
    form.Show();
    Application->DoIdle();
    EXPECT_EQ(updated, 1);
    EXPECT_FALSE(panel->GetEnabled());

    // OnClick wins over the action; freeing the action unlinks the control.
    panel->OnClick = [&](TObject*) { executed += 10; };
    panel->SetEnabled(true);
    panel->Click();
    EXPECT_EQ(executed, 11);
    delete action;
    EXPECT_EQ(panel->GetAction(), nullptr);
}

}  // namespace

// A kit that keeps wide captions decides the text the popup shows.
TEST_F(TMenuBarFixture, PopupShowsTheTextOfTheInstalledProvider)
{
    form.SetMenu(menu);
    form.Show();
    SetMenuTextProvider([](TMenuItem* item) { return WideString(u"Ђ ") + AnsiToWide(item->GetCaption()); });
    form.SelectMenuBarItem(file);
    QMenu* native = OpenPopup();
    SetMenuTextProvider(nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_FALSE(native->actions().isEmpty());
    EXPECT_EQ(native->actions().front()->text(), QString::fromUtf8("Ђ &Otvori"));
    native->close();
}
