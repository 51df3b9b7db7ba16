// Menu items with wide captions, hints and shortcut texts.
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/MenuText.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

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
