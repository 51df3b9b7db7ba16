// Menus: short-cut texts, items fired by a click in the native menu and by their short-cut, radio
// groups, the opening of sub-menus and the MDI window list.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/testing/TestKit.h"
#include "framework/controls/tests/MenuTestSupport.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the first action, in menu order, whose text begins with the given start, "&" included,
// or null when none does; callers assert on the result before using it.
QAction* NativeAction(QMenu* menu, const QString& textStart)
{
    for (QAction* action : menu->actions())
        if (action->text().startsWith(textStart))
            return action;
    return nullptr;
}

}  // namespace

TEST(ShortCutText, RoundTripsThroughText)
{
    // The table is checked in both directions, so the texts are also the exact form that
    // ShortCutToText must write, such as Shift before Ctrl.
    struct Case {
        TShortCut shortCut;
        const char* text;
    } cases[] = {
        {ShortCut('S', TShiftState{ssCtrl}), "Ctrl+S"},
        {ShortCut(VK_F5, TShiftState{ssShift, ssCtrl}), "Shift+Ctrl+F5"},
        {ShortCut(VK_BACK, TShiftState{ssAlt}), "Alt+BkSp"},
        {ShortCut(VK_DELETE, {}), "Del"},
        {ShortCut(VK_NEXT, TShiftState{ssCtrl}), "Ctrl+PgDn"},
        {ShortCut('7', {}), "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
    }
    // Reading is looser than writing: neither letter case nor the order of the modifiers matters.
    EXPECT_EQ(TextToShortCut("ctrl+shift+f5"), ShortCut(VK_F5, TShiftState{ssShift, ssCtrl}));
    // A text without a key or with an unknown modifier gives 0, the value for no short-cut, which
    // turns back into an empty text.
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
    EXPECT_EQ(ShortCutToText(0), "");
}

TEST(Menus, MainMenuItemFiresByItsShortCutBeforeTheFocusedControlSeesTheKey)
{
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    form.SetMenu(menu);
    TMenuItem* file = Item(&form, "&File", menu->Items());
    TMenuItem* save = Item(&form, "&Save", file);
    save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    int saves = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    form.Show();
    // The edit has to be the active control, or its empty text after Ctrl+S would not prove that
    // the menu took the key first.
    form.SetActiveControl(edit);

    SendKey('S', TShiftState{ssCtrl});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(edit->GetText(), "");
    SendKey('S');   // no Ctrl: the edit gets the key
    EXPECT_EQ(saves, 1);

    // Disabled or hidden items (or items under a disabled parent) do not take their short-cut.
    save->SetEnabled(false);
    // Two presses, each with a different obstacle: first the item itself is disabled, then only
    // its parent. The single check that saves is still 1 covers both.
    SendKey('S', TShiftState{ssCtrl});
    save->SetEnabled(true);
    file->SetEnabled(false);
    SendKey('S', TShiftState{ssCtrl});
    EXPECT_EQ(saves, 1);
    // The short-cut's text follows the caption after a tab; an item without a short-cut shows its
    // caption alone.
    EXPECT_EQ(save->GetDisplayCaption(), "&Save\tCtrl+S");
    EXPECT_EQ(file->GetDisplayCaption(), "&File");
}

TEST(Menus, PopupOpensAfterOnPopupAndAClickInItFiresTheItem)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    TMenuItem* copy = Item(&form, "&Copy", popup->Items());
    TMenuItem* more = Item(&form, "&More", popup->Items());
    TMenuItem* inner = Item(&form, "Inner", more);
    std::vector<std::string> events;
    popup->OnPopup = [&](TObject*) {
        events.push_back("popup");
        copy->SetEnabled(true);
    };
    // Disabled here and enabled only in OnPopup, so an enabled native action proves that the
    // handler's changes reach the menu before it is shown.
    copy->SetEnabled(false);
    copy->OnClick = [&](TObject*) { events.push_back("copy"); };
    more->OnClick = [&](TObject*) {
        events.push_back("more opens");
        inner->SetCaption("Prepared");
    };

    // The call returns with the menu still on screen, which lets the test look for the native menu
    // and act on it.
    popup->Popup(40, 50);
    EXPECT_EQ(popup->GetPopupPoint(), (TPoint{40, 50}));
    QMenu* native = OpenPopup();
    ASSERT_NE(native, nullptr);
    QAction* copyAction = NativeAction(native, "&Copy");
    ASSERT_NE(copyAction, nullptr);
    EXPECT_TRUE(copyAction->isEnabled());
    // Triggering the native action takes the place of a mouse click and must end in the OnClick of
    // the item behind it.
    copyAction->trigger();
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "copy"}));

    // The parent item's OnClick runs before its sub-menu opens.
    QAction* moreAction = NativeAction(native, "&More");
    ASSERT_NE(moreAction, nullptr);
    QMenu* sub = moreAction->menu();
    ASSERT_NE(sub, nullptr);
    // The signal is sent by hand, so the sub-menu need not appear on screen. The handler renames
    // the inner item, and the native sub-menu must show "Prepared", the caption as it stands after
    // the handler ran.
    emit sub->aboutToShow();
    EXPECT_EQ(events.back(), "more opens");
    ASSERT_NE(NativeAction(sub, "Prepared"), nullptr);
    popup->CloseMenu();
}

TEST(Menus, ControlPopupMenuOpensOnContextMenu)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    Item(&form, "Only", popup->Items());
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetPopupMenu(popup);
    int opened = 0;
    popup->OnPopup = [&](TObject*) { ++opened; };
    form.Show();
    // The message goes straight to the edit, so no mouse click is needed to ask for the menu.
    edit->Perform(WM_CONTEXTMENU, 0, MakeLParam(5, 6));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(popup->GetPopupComponent(), edit);
    // With AutoPopup off the same message no longer opens the menu, and the count stays at 1.
    popup->SetAutoPopup(false);
    edit->Perform(WM_CONTEXTMENU, 0, MakeLParam(5, 6));
    EXPECT_EQ(opened, 1);
    popup->CloseMenu();
}

// A right click on a control without a menu of its own asks its parents, nearest first; a control with
// one keeps the request.
TEST(Menus, RightClickWithoutAMenuOpensTheNearestParentsMenu)
{
    TForm form(nullptr);
    auto* formMenu = new TPopupMenu(&form);
    Item(&form, "Form", formMenu->Items());
    form.SetPopupMenu(formMenu);
    auto* panelMenu = new TPopupMenu(&form);
    Item(&form, "Panel", panelMenu->Items());
    auto* outer = new TPanel(&form);
    outer->SetParent(&form);
    outer->SetBounds(0, 0, 200, 150);
    auto* inner = new TPanel(&form);
    inner->SetParent(outer);
    inner->SetBounds(10, 10, 100, 80);
    auto* label = new TLabel(&form);
    label->SetParent(inner);
    label->SetBounds(5, 5, 50, 15);
    label->SetCaption("Kv14");
    std::vector<std::string> opened;
    formMenu->OnPopup = [&](TObject*) { opened.push_back("form"); };
    panelMenu->OnPopup = [&](TObject*) { opened.push_back("panel"); };
    form.Show();

    SendClick(label, 3, 3, mbRight);   // windowless, in a panel without a menu: the form's
    // The point lies outside the label, which covers 5 to 55 across and 5 to 20 down, so this
    // click lands on the panel itself.
    SendClick(inner, 60, 60, mbRight);
    outer->SetPopupMenu(panelMenu);
    SendClick(label, 3, 3, mbRight);   // now the outer panel's, and the form's stays shut
    EXPECT_EQ(opened, (std::vector<std::string>{"form", "form", "panel"}));
    // The popup component is the control whose menu opened, not the label that was clicked.
    EXPECT_EQ(panelMenu->GetPopupComponent(), outer);
    formMenu->CloseMenu();
    panelMenu->CloseMenu();
}

TEST(Menus, RadioItemsOfAGroupExcludeEachOther)
{
    TMainMenu menu(nullptr);
    // The items have no owner; this vector holds them and the menu only lists them.
    std::vector<std::unique_ptr<TMenuItem>> items;
    auto add = [&](Byte group) {
        items.push_back(std::make_unique<TMenuItem>(nullptr));
        items.back()->SetRadioItem(true);
        items.back()->SetGroupIndex(group);
        menu.Items()->Add(items.back().get());
        return items.back().get();
    };
    TMenuItem* a = add(1);
    TMenuItem* b = add(1);
    TMenuItem* other = add(2);
    a->SetChecked(true);
    other->SetChecked(true);
    // Checking b clears a, which shares group 1, but leaves the item of group 2 checked.
    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_TRUE(other->GetChecked());
    // An auto-check item toggles on each click.
    b->SetRadioItem(false);
    b->SetAutoCheck(true);
    // b is still checked from the radio part, so one click turns it off.
    b->Click();
    EXPECT_FALSE(b->GetChecked());
    // The vector is declared after the menu and so is destroyed first; the items are taken out of
    // the menu before that happens.
    for (auto& item : items)
        menu.Items()->Remove(item.get());
}

TEST(Menus, ItemTreeEditing)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    root->Add(NewItem("&Open", 0, false, true, nullptr, 0, "Open"));
    root->Add(NewLine());
    root->Add(NewSubMenu("&Recent", 0, "Recent", {NewItem("one", 0, false, true, nullptr, 0, "")}));
    EXPECT_EQ(root->GetCount(), 3);
    EXPECT_TRUE(root->GetItem(1)->IsLine());
    // The search passes over the "&" mark and the letter case, so "open" finds "&Open".
    EXPECT_EQ(root->Find("open"), root->GetItem(0));
    EXPECT_EQ(root->Find("Recent")->GetCount(), 1);
    EXPECT_EQ(root->GetItem(2)->GetParentMenu(), &menu);
    // Moving the last item to the front shifts the others down by one: "&Open" is now at 1 and the
    // line at 2.
    root->GetItem(2)->SetMenuIndex(0);
    EXPECT_EQ(root->GetItem(0)->GetCaption(), "&Recent");
    // An index past the end throws instead of returning null.
    EXPECT_THROW(root->GetItem(9), EMenuError);
    // This is "&Open", still a child of root, so adding it a second time must fail.
    TMenuItem* moved = root->GetItem(1);
    EXPECT_THROW(root->Add(moved), EMenuError);   // already in a menu
    root->Clear();
    EXPECT_EQ(root->GetCount(), 0);
}

TEST(Menus, WindowMenuListsTheMDIChildren)
{
    TForm frame(nullptr);
    frame.SetFormStyle(fsMDIForm);
    frame.SetBounds(0, 0, 600, 400);
    auto* menu = new TMainMenu(&frame);
    frame.SetMenu(menu);
    TMenuItem* window = Item(&frame, "&Window", menu->Items());
    Item(&frame, "&Cascade", window);
    menu->SetWindowMenu(window);
    frame.Show();
    std::vector<TForm*> children;
    for (const char* caption : {"Kiln 1", "Kiln 2"}) {
        auto* child = new TForm(&frame);
        child->SetFormStyle(fsMDIChild);
        child->SetText(caption);
        child->Show();
        children.push_back(child);
    }
    // Called directly, this prepares the menu as an opening would. The 4 items are the menu's own
    // "&Cascade", a line and one entry for each of the two children.
    window->PopupOpening();
    ASSERT_EQ(window->GetCount(), 4);
    EXPECT_TRUE(window->GetItem(1)->IsLine());
    EXPECT_EQ(window->GetItem(2)->GetCaption(), "&1 Kiln 1");
    EXPECT_EQ(window->GetItem(3)->GetCaption(), "&2 Kiln 2");
    // Compared with the frame's own answer, so the test does not depend on which child became
    // active when they were shown.
    EXPECT_EQ(window->GetItem(3)->GetChecked(), frame.GetActiveMDIChild() == children[1]);
    // Item 2 is the first child's entry; clicking it must make that child active.
    window->GetItem(2)->Click();
    EXPECT_EQ(frame.GetActiveMDIChild(), children[0]);
    // Opening again rebuilds the list instead of adding to it.
    window->PopupOpening();
    EXPECT_EQ(window->GetCount(), 4);
    EXPECT_TRUE(window->GetItem(2)->GetChecked());

    // A third child; the list keeps the order the children came in, whichever is active and however
    // often the menu opens, with nothing left over from an earlier opening.
    auto* third = new TForm(&frame);
    third->SetFormStyle(fsMDIChild);
    third->SetText("Kiln 3");
    third->Show();
    children.push_back(third);
    // Each call opens the menu again and so rebuilds the window entries. An entry to be clicked is
    // therefore fetched after the call, not kept from before it. A checked entry is marked with "
    // *".
    auto listed = [&] {
        window->PopupOpening();
        std::vector<std::string> captions;
        for (int i = 0; i < window->GetCount(); ++i)
            captions.push_back(window->GetItem(i)->GetCaption() + (window->GetItem(i)->GetChecked() ? " *" : ""));
        return captions;
    };
    const struct {
        int Activate;   // the child made active through its entry
        std::vector<std::string> Shown;
    } openings[] = {
        {0, {"&Cascade", "-", "&1 Kiln 1 *", "&2 Kiln 2", "&3 Kiln 3"}},
        {2, {"&Cascade", "-", "&1 Kiln 1", "&2 Kiln 2", "&3 Kiln 3 *"}},
        {1, {"&Cascade", "-", "&1 Kiln 1", "&2 Kiln 2 *", "&3 Kiln 3"}},
        {0, {"&Cascade", "-", "&1 Kiln 1 *", "&2 Kiln 2", "&3 Kiln 3"}},
    };
    for (const auto& opening : openings) {
        EXPECT_EQ(listed().size(), 5u);
        // The first two places are "&Cascade" and the line, so child 2, for example, has its entry
        // at index 4.
        window->GetItem(2 + opening.Activate)->Click();
        ASSERT_EQ(frame.GetActiveMDIChild(), children[static_cast<size_t>(opening.Activate)]);
        EXPECT_EQ(listed(), opening.Shown);
        // Listed a second time to show that opening the menu again changes neither the order nor
        // the check mark.
        EXPECT_EQ(listed(), opening.Shown);
    }

    // A child freed after the list was made: its entry leaves the others alone; a new child comes last
    // (wherever it is placed in memory) and the gone one is listed no more.
    TMenuItem* gone = window->GetItem(3);
    // children[1] dangles from here on; the rest of the test uses only children[0].
    delete children[1];
    // An entry whose child is gone must do nothing, so the child activated in the last round stays
    // active.
    gone->Click();
    EXPECT_EQ(frame.GetActiveMDIChild(), children[0]);
    auto* fourth = new TForm(&frame);
    fourth->SetFormStyle(fsMDIChild);
    fourth->SetText("Kiln 4");
    fourth->Show();
    // The list has not been rebuilt yet, so index 2 is still "Kiln 1". The click makes that child
    // active whatever showing the fourth one did, and so fixes where the check mark belongs.
    window->GetItem(2)->Click();
    // The numbers close up after the deletion: "Kiln 3" moves from 3 to 2 and the new child takes
    // 3.
    EXPECT_EQ(listed(), (std::vector<std::string>{"&Cascade", "-", "&1 Kiln 1 *", "&2 Kiln 3", "&3 Kiln 4"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"&Cascade", "-", "&1 Kiln 1 *", "&2 Kiln 3", "&3 Kiln 4"}));
}
