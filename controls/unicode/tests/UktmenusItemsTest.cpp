// Menu items with wide captions, hints and shortcut texts, on a form's menu bar and in its drop-downs.
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/MenuText.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

TEST(UktMenuItem, WideCaptionHintAndShortcutText)
{
    TAnsiCodePageScope ansi(1252);
    TUktMainMenu menu(nullptr);
    TUktMenuItem* file = WideNewSubMenu(
        u"&Датотека", 0, "FileMenu",
        {WideNewItem(u"&Отвори…", scCtrl | 'O', false, true, nullptr, 0, "OpenItem"), WideNewLine(),
         WideNewItem(u"&Крај", 0, false, true, nullptr, 0, "ExitItem")});
    file->SetShortCut(scCtrl | 'F');
    menu.GetItems()->Add(file);
    auto* open = static_cast<TUktMenuItem*>(file->GetItem(0));
    open->SetHint(u"Отвори|Отвара датотеку");

    EXPECT_EQ(open->GetCaption(), u"&Отвори…");
    EXPECT_EQ(open->TMenuItem::GetCaption(), "&??????\x85");
    EXPECT_EQ(open->GetDisplayCaption(), u"&Отвори…\tCtrl+O");
    EXPECT_EQ(MenuItemDisplayText(open), u"&Отвори…\tCtrl+O");   // what native menus show
    // On the bar of a main menu and with sub-items no shortcut text is shown.
    EXPECT_EQ(file->GetDisplayCaption(), u"&Датотека");
    EXPECT_EQ(file->Find(u"отвори…"), open);
    EXPECT_EQ(file->Find(u"Нема"), nullptr);
    EXPECT_TRUE(file->GetItem(1)->IsLine());

    UktMenuItemSelected(open);
    EXPECT_EQ(UktApplication->GetHint(), u"Отвара датотеку");
    UktMenuItemSelected(nullptr);
    EXPECT_EQ(UktApplication->GetHint(), u"");

    // Changed through the framework, the wide caption follows.
    open->TMenuItem::SetCaption("Open");
    EXPECT_EQ(open->GetCaption(), u"Open");
}

TEST(UktMenuItem, AHotKeyTheFrameworkMovesIsCopiedIntoTheWideCaption)
{
    TAnsiCodePageScope ansi(1252);
    TUktMenuItem item(nullptr);
    // The framework gives an item without a hot key one (as automatic hot keys do): the wide caption
    // keeps its characters and gets the mark at the same place.
    item.SetCaption(u"Пећ 1");
    item.TMenuItem::SetCaption("&??? 1");
    EXPECT_EQ(item.GetCaption(), u"&Пећ 1");
    // The framework moves the mark.
    item.TMenuItem::SetCaption("?&?? 1");
    EXPECT_EQ(item.GetCaption(), u"П&ећ 1");
    // A doubled mark stays a literal ampersand.
    item.SetCaption(u"Пећ && сушара");
    item.TMenuItem::SetCaption("&??? && ??????");
    EXPECT_EQ(item.GetCaption(), u"&Пећ && сушара");
    // Setting a caption first brings the marks in step, then takes the new value.
    item.TMenuItem::SetCaption("??? && &??????");
    item.SetCaption(u"Ново");
    EXPECT_EQ(item.GetCaption(), u"Ново");
    // A character outside the page made of two units (a surrogate pair) keeps its place before the mark.
    item.SetCaption(u"\U0001F525 Kiln");
    item.TMenuItem::SetCaption("? &Kiln");
    EXPECT_EQ(item.GetCaption(), u"\U0001F525 &Kiln");
    // On a Far-East locale a hot key in parentheses after the text is copied whole.
    UktSetThreadLocale(0x0411);
    item.SetCaption(u"Пећ");
    item.TMenuItem::SetCaption("???" "(&P)");
    EXPECT_EQ(item.GetCaption(), u"Пећ(&P)");
    UktSetThreadLocale(0);
    // Another text altogether replaces the wide caption.
    item.TMenuItem::SetCaption("&Kiln");
    EXPECT_EQ(item.GetCaption(), u"&Kiln");
}

TEST(UktMenuItem, PopupItemsShowTheirShortcutAndClickRuns)
{
    TUktPopupMenu popup(nullptr);
    int clicks = 0;
    TUktMenuItem* start = WideNewItem(u"Пуск", scShift | scCtrl | VK_F5, false, true,
                                      [&](TObject*) { ++clicks; }, 0, "StartItem");
    popup.GetItems()->Add(start);
    EXPECT_EQ(start->GetDisplayCaption(), u"Пуск\tShift+Ctrl+F5");
    start->Click();
    EXPECT_EQ(clicks, 1);
}

namespace {

// A form with a menu bar of two items and a drop-down, shown.
struct TBarForm {
    TForm Form{nullptr};
    TMainMenu* Menu = nullptr;
    TMenuItem* First = nullptr;
    TMenuItem* Second = nullptr;

    template <class TMenuClass, class TItem, class TText>
    void Build(TText first, TText second, TText sub)
    {
        Form.SetBounds(0, 0, 400, 200);
        Menu = new TMenuClass(&Form);
        for (auto [item, text] : {std::pair{&First, first}, std::pair{&Second, second}}) {
            auto* made = new TItem(&Form);
            made->SetCaption(text);
            Menu->Items()->Add(made);
            *item = made;
        }
        auto* child = new TItem(&Form);
        child->SetCaption(sub);
        child->SetShortCut(scCtrl | 'O');
        First->Add(child);
        Form.SetMenu(Menu);
        Form.Show();
    }
};

// The two pictures agree over the top rows (the menu bar).
bool SameBars(TBitmap* a, TBitmap* b, int height)
{
    if (a->GetWidth() != b->GetWidth() || height <= 0)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            if (PixelOf(a, x, y) != PixelOf(b, x, y))
                return false;
    return true;
}

} // namespace

// Under an 8-bit page that has no Cyrillic, the bar shows the kit items' wide captions, laid out and
// drawn exactly as framework items with the same captions are under UTF-8; a wide item's drop-down
// shows its wide caption and shortcut.
TEST(UktMainMenu, TheBarShowsTheWideCaptionsUnderAn8BitPage)
{
    std::unique_ptr<TBitmap> expected;
    TRect expectedFirst, expectedSecond;
    {
        TAnsiCodePageScope utf8(65001);
        TBarForm plain;
        plain.Build<TMainMenu, TMenuItem, AnsiString>("&Датотека", "По&моћ 𝄞", "&Отвори");
        expected = RenderToImage(&plain.Form);
        expectedFirst = plain.Form.GetMenuBarItemRect(plain.First);
        expectedSecond = plain.Form.GetMenuBarItemRect(plain.Second);
    }
    TAnsiCodePageScope ansi(1252);
    TBarForm wide;
    wide.Build<TUktMainMenu, TUktMenuItem, WideString>(u"&Датотека", u"По&моћ 𝄞", u"&Отвори");
    EXPECT_EQ(wide.First->GetCaption(), "&????????");
    EXPECT_EQ(wide.Form.GetMenuBarItemRect(wide.First), expectedFirst);
    EXPECT_EQ(wide.Form.GetMenuBarItemRect(wide.Second), expectedSecond);
    EXPECT_TRUE(SameBars(RenderToImage(&wide.Form).get(), expected.get(), wide.Form.GetMenuBarHeight()))
        << "the bar does not show the wide captions";

    wide.Form.SelectMenuBarItem(wide.First);
    EXPECT_EQ(wide.Form.GetMenuBarOpenItem(), wide.First);
    EXPECT_EQ(MenuItemDisplayText(wide.First->GetItem(0)), u"&Отвори\tCtrl+O");
}
