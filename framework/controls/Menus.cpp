// Menus, menu items and short-cuts. Menus claim their short-cuts through the form's short-cut hook
// before the focused control sees the key; popup menus open through the control layer's invoker.
#include "framework/controls/Menus.h"
#include "framework/controls/MenuText.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/qt/MenuBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Addresses of the items that exist now: the constructor adds one, the destructor takes it off. It
// lets code that ran foreign handlers ask whether an item survived, without touching the item.
std::set<const TMenuItem*>& LiveItems()
{
    static std::set<const TMenuItem*> items;
    return items;
}

// Maps handles back to items for FindMenuItem. GetHandle fills it on first use, and the item's
// destructor removes its entry so that no handle leads to a freed item.
std::map<HMENU, TMenuItem*>& MenuHandles()
{
    static std::map<HMENU, TMenuItem*> handles;
    return handles;
}

// Handlers added by AddFormShortCutHandler. MenuShortCut asks them last, in the order they were
// added, and stops at the first that takes the key.
std::vector<TFormShortCutHandler>& ExtraHandlers()
{
    static std::vector<TFormShortCutHandler> handlers;
    return handlers;
}

struct TKeyName {
    Word Key;
    const char* Name;
};

// Key names of short-cut texts.
constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},    {VK_ESCAPE, "Esc"},  {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},     {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Gives the text of a key without modifiers, or an empty text for a key that has no name.
// ShortCutToText and TextToShortCut both go through it, so a text written by one can be read by
// the other.
AnsiString KeyName(Word key)
{
    // The virtual key codes of letters and digits equal their ASCII codes, so the code itself is
    // the name.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return AnsiString(1, static_cast<char>(key));
    // Covers F1 to F24: VK_F1 + 4 gives "F5".
    if (key >= VK_F1 && key <= VK_F1 + 23)
        return "F" + IntToStr(key - VK_F1 + 1);
    for (const TKeyName& name : KeyNames)
        if (name.Key == key)
            return name.Name;
    return AnsiString();
}

// Offers a key to the menus from the nearest to the farthest: the form's own menu, Alt with a menu
// bar letter, the active MDI child's menu, the popup menus up the parent chain and last the added
// handlers. The first taker ends the search, and true means that the key is used up.
bool MenuShortCut(TCustomForm* form, TWMKey& message)
{
    if (TMainMenu* menu = form->GetMenu(); menu && menu->IsShortCut(message))
        return true;
    // Alt+letter opens the menu bar item whose caption marks that letter with "&".
    if (TMainMenu* menu = form->GetMenu(); menu && form->GetMenuBarHeight() > 0) {
        const TShortCut shortCut = ShortCutFromMessage(message);
        // Alt has to be the only modifier, so Ctrl+Alt or Shift+Alt with the same letter doesn't
        // open the bar item.
        if ((shortCut & (scAlt | scCtrl | scShift)) == scAlt) {
            const Word key = shortCut & 0xFF;
            TMenuItem* root = menu->GetItems();
            for (int i = 0; i < root->GetCount(); ++i) {
                TMenuItem* item = root->GetItem(i);
                if (item->GetVisible() && item->GetEnabled() && IsAccel(key, item->GetCaption())) {
                    form->SelectMenuBarItem(item);
                    return true;
                }
            }
        }
    }
    // An MDI frame also answers the short-cuts of its active child's menu.
    if (TCustomForm* child = form->GetFormStyle() == fsMDIForm ? form->GetActiveMDIChild() : nullptr)
        if (TMainMenu* menu = child->GetMenu(); menu && menu->IsShortCut(message))
            return true;
    // The popup menus of the focused control and its parents.
    for (TWinControl* control = form->GetFocusedControl(); control; control = control->GetParent())
        if (TPopupMenu* popup = control->GetPopupMenu(); popup && popup->IsShortCut(message))
            return true;
    for (const TFormShortCutHandler& handler : ExtraHandlers())
        if (handler(form, message))
            return true;
    return false;
}

void InstallMenuHooks()
{
    static bool installed = false;
    // Each menu's constructor and AddFormShortCutHandler come through here; the hooks are set
    // once, by whichever is first.
    if (installed)
        return;
    installed = true;
    SetMenuShortCutHook(MenuShortCut);
    // The control layer calls this to open a control's popup menu. False tells it that nothing was
    // opened, as when the menu has automatic opening switched off.
    SetPopupMenuInvoker([](TPopupMenu* menu, TControl* control, TPoint at) {
        if (!menu->GetAutoPopup())
            return false;
        // Set before the menu opens, so that an OnPopup handler can already ask which control it
        // is for.
        menu->SetPopupComponent(control);
        menu->Popup(at.X, at.Y);
        return true;
    });
}

}  // namespace

// Only compares addresses and never reads the item, so it may be called with a pointer whose item
// is already gone.
bool MenuItemAlive(const TMenuItem* item) { return LiveItems().count(item) != 0; }

HMENU TMenuItem::GetHandle() const
{
    static HMENU next = 0x30000;
    // Handles are given out on first request, counting up from 0x30000, and a number isn't used
    // again after its item is gone. An item that is never asked has no entry in the map.
    if (!FHandle) {
        FHandle = next++;
        MenuHandles()[FHandle] = const_cast<TMenuItem*>(this);
    }
    return FHandle;
}

TMenuItem* FindMenuItem(HMENU handle)
{
    const auto it = MenuHandles().find(handle);
    return it == MenuHandles().end() ? nullptr : it->second;
}

void AddFormShortCutHandler(TFormShortCutHandler handler)
{
    // Needed here because a program may add a handler before it makes its first menu, and without
    // the hook the handler wouldn't be called.
    InstallMenuHooks();
    ExtraHandlers().push_back(std::move(handler));
}

// --- short-cuts -----------------------------------------------------------------------------------

TShortCut ShortCut(Word key, TShiftState shift)
{
    // The key has to fit the low byte, since the modifier flags are combined into the same number
    // and read back beside it. A larger code yields 0, which stands for no short-cut.
    if ((key & 0xFF00) != 0)
        return 0;
    TShortCut result = key;
    if (shift.Contains(ssShift))
        result |= scShift;
    if (shift.Contains(ssCtrl))
        result |= scCtrl;
    if (shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

// Takes apart what ShortCut put together: the low byte is the key, the flags above it are the
// modifiers.
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift)
{
    key = static_cast<Word>(shortCut & 0xFF);
    shift = TShiftState{};
    if (shortCut & scShift)
        shift += ssShift;
    if (shortCut & scCtrl)
        shift += ssCtrl;
    if (shortCut & scAlt)
        shift += ssAlt;
}

AnsiString ShortCutToText(TShortCut shortCut)
{
    const AnsiString name = KeyName(static_cast<Word>(shortCut & 0xFF));
    // Modifiers alone are no short-cut text: for a key without a name the result is empty, not
    // "Ctrl+".
    if (name.empty())
        return AnsiString();
    // The order is fixed as Shift, Ctrl, Alt, so Ctrl+Shift+S reads "Shift+Ctrl+S".
    AnsiString result;
    if (shortCut & scShift)
        result += "Shift+";
    if (shortCut & scCtrl)
        result += "Ctrl+";
    if (shortCut & scAlt)
        result += "Alt+";
    return result + name;
}

TShortCut TextToShortCut(AnsiString text)
{
    TShortCut modifiers = 0;
    // Peels the modifiers off the front one at a time, so their order and letter case don't
    // matter: "ctrl+shift+s" gives the same short-cut as "Shift+Ctrl+S".
    for (;;) {
        const AnsiString upper = UpperCase(text);
        if (upper.rfind("SHIFT+", 0) == 0) {
            modifiers |= scShift;
            text.erase(0, 6);
        } else if (upper.rfind("CTRL+", 0) == 0) {
            modifiers |= scCtrl;
            text.erase(0, 5);
        } else if (upper.rfind("ALT+", 0) == 0) {
            modifiers |= scAlt;
            text.erase(0, 4);
        } else {
            break;
        }
    }
    // A text made of modifiers only, such as "Ctrl+", names no key.
    if (text.empty())
        return 0;
    // Searches backwards through KeyName instead of keeping a second table. It starts at 8, the
    // code of backspace, the lowest key with a name. An unknown name ends in 0.
    for (Word key = 8; key <= 255; ++key)
        if (const AnsiString name = KeyName(key); !name.empty() && AnsiCompareText(name, text) == 0)
            return static_cast<TShortCut>(modifiers | key);
    return 0;
}

TShortCut ShortCutFromMessage(TWMKey& message)
{
    TShiftState shift;
    // GetKeyState is negative while the key is held down.
    if (GetKeyState(VK_SHIFT) < 0)
        shift += ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift += ssCtrl;
    // Bit 29 of the key data is set when Alt was down as the key message was made; the key state
    // is asked as well for messages that don't carry it.
    if ((message.KeyData() & 0x20000000) != 0 || GetKeyState(VK_MENU) < 0)
        shift += ssAlt;
    return ShortCut(message.CharCode(), shift);
}

// --- TMenuItem ------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) { LiveItems().insert(this); }

TMenuItem::~TMenuItem()
{
    // Done first, so that MenuItemAlive already says no while the rest of the item is being taken
    // down.
    LiveItems().erase(this);
    if (FHandle)
        MenuHandles().erase(FHandle);
    FActionLink.reset();
    if (FParent) {
        // The item leaves its parent's list before the change is reported, so whoever rebuilds the
        // menu no longer finds it.
        auto& siblings = FParent->FItems;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        FParent->MenuChanged(true);
        FParent = nullptr;
    }
    // Sub-items not owned as components go with their parent item.
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        FItems.pop_back();
        // Cleared before the delete, or the sub-item's destructor would reach back into this item
        // while it is being destroyed. A sub-item with an owner is only detached and stays with
        // that owner.
        item->FParent = nullptr;
        if (!item->Owner())
            delete item;
    }
}

// Passes a change up to the menu at the root of the tree; items that aren't in a menu yet report
// to nobody. The setters pass true when the caption, short-cut, visibility or place changed, and
// false when only a state or the image did.
void TMenuItem::MenuChanged(bool rebuild)
{
    if (TMenu* menu = GetParentMenu())
        menu->MenuChanged(this, rebuild);
}

void TMenuItem::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    MenuChanged(true);
}

void TMenuItem::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    // Checking a radio item unchecks its group; unchecking it doesn't check another one, so a
    // group may have none checked.
    if (value && FRadioItem)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::TurnSiblingsOff()
{
    if (!FParent)
        return;
    // Writes the field directly instead of calling SetChecked, so the siblings raise no change of
    // their own. The caller reports once after this.
    for (TMenuItem* sibling : FParent->FItems)
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex && sibling->FChecked)
            sibling->FChecked = false;
}

void TMenuItem::SetRadioItem(bool value)
{
    if (value == FRadioItem)
        return;
    FRadioItem = value;
    // An item that was checked as a plain item may now share its group with another checked one,
    // so the group is settled here too.
    if (value && FChecked)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(Byte value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    // The item brings its check mark into the new group: if that group already has a checked radio
    // item, that one is switched off and this one stays on.
    if (FRadioItem && FChecked)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    // At most one sibling is left as default. The loop clears this item as well, so its own flag
    // has to be set afterwards.
    if (value && FParent)
        for (TMenuItem* sibling : FParent->FItems)
            sibling->FDefault = false;
    FDefault = value;
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut value)
{
    if (value == FShortCut)
        return;
    FShortCut = value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    MenuChanged(false);
}

TBasicAction* TMenuItem::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TMenuItem::SetAction(TBasicAction* value)
{
    if (value == GetAction())
        return;
    // Only the link is dropped here; the item's own fields aren't touched by this method.
    if (!value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = CreateActionLink();
    FActionLink->SetAction(value);
    // Asks the action to announce its end. Notification then drops the link, which would otherwise
    // point at a freed action.
    value->FreeNotification(this);
}

std::unique_ptr<TMenuActionLink> TMenuItem::CreateActionLink()
{
    return std::make_unique<TMenuActionLink>(this);
}

void TMenuItem::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && FActionLink && component == FActionLink->GetAction())
        FActionLink.reset();
}

TMenuItem* TMenuItem::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EMenuError("Menu index out of range");
    return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    // An item has one parent at a time, so it must be removed from the old one before it can be
    // inserted elsewhere. A null item is ignored, and an index equal to the count appends.
    if (item->FParent)
        throw EMenuError("Menu inserted twice");
    if (index < 0 || index > GetCount())
        throw EMenuError("Menu index out of range");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    // A checked radio item that arrives wins over the one already checked in its group.
    if (item->FRadioItem && item->FChecked)
        item->TurnSiblingsOff();
    MenuChanged(true);
}

// Detaches the item without freeing it; it then belongs to the caller. GetItem checks the index
// and throws before anything changes.
void TMenuItem::Delete(int index)
{
    TMenuItem* item = GetItem(index);
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        throw EMenuError("Sub-menu is not in menu");
    Delete(index);
}

void TMenuItem::Clear()
{
    // Unlike Delete, this frees the items. Each is detached first, so its destructor finds no
    // parent to report to.
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        Delete(GetCount() - 1);
        delete item;
    }
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const
{
    // The "&" marks are left out on both sides and letter case doesn't count, so "open" finds
    // "&Open". Only direct sub-items are searched.
    const AnsiString wanted = StripHotKey(caption);
    for (TMenuItem* item : FItems)
        if (AnsiCompareText(StripHotKey(item->FCaption), wanted) == 0)
            return item;
    return nullptr;
}

int TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int value)
{
    if (!FParent)
        return;
    TMenuItem* parent = FParent;
    const int count = parent->GetCount();
    // The parent holds at least this item, so the upper bound is never below 0.
    value = std::clamp(value, 0, count - 1);
    const int current = GetMenuIndex();
    if (value == current)
        return;
    parent->FItems.erase(parent->FItems.begin() + current);
    // The index counts in the list without this item: moving A to 2 in A B C D leaves B C D after
    // the erase and gives B C A D.
    parent->FItems.insert(parent->FItems.begin() + value, this);
    parent->MenuChanged(true);
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    // Only a menu's root item has FMenu set, so the climb goes to the top. The result is null for
    // a tree that hangs in no menu.
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

namespace {
TMenuTextProvider MenuTextProvider = nullptr;
TMenuSelectHandler MenuSelectHandler = nullptr;
}

void SetMenuTextProvider(TMenuTextProvider provider) { MenuTextProvider = provider; }

WideString MenuItemDisplayText(TMenuItem* item)
{
    return MenuTextProvider ? MenuTextProvider(item) : AnsiToWide(item->GetDisplayCaption());
}

void SetMenuSelectHandler(TMenuSelectHandler handler) { MenuSelectHandler = handler; }

void MenuItemSelected(TMenuItem* item)
{
    if (MenuSelectHandler) {
        MenuSelectHandler(item);
        return;
    }
    if (!Application)
        return;
    // A hint may hold a short and a long part split by "|", and the long one is shown; without a
    // bar the whole text is. A null item, sent on closing, empties the application's hint.
    const AnsiString hint = item ? item->GetHint() : AnsiString();
    const auto bar = hint.find('|');
    Application->SetHint(bar == AnsiString::npos ? hint : hint.substr(bar + 1));
}

AnsiString TMenuItem::GetDisplayCaption() const
{
    // True for items directly on a main menu's bar. They show no short-cut, and neither do items
    // with sub-items.
    const bool onBar = FParent && FParent->FMenu && dynamic_cast<TMainMenu*>(FParent->FMenu);
    if (FItems.empty() && FShortCut != 0 && !onBar) {
        const AnsiString text = ShortCutToText(FShortCut);
        if (!text.empty())
            return FCaption + "\t" + text;
    }
    return FCaption;
}

void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    // The check mark flips before OnClick runs, so the handler sees the new state. It is skipped
    // when the action's link does the flipping, which would otherwise happen twice.
    if (FAutoCheck && !(FActionLink && FActionLink->HandlesAutoCheck()))
        SetChecked(!FChecked);
    // Either the handler or the action runs, not both. Nothing reads the item after that, so a
    // handler may free it.
    if (OnClick)
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(this);
}

void TMenuItem::PopupOpening()
{
    // A parent item's OnClick runs before its sub-menu shows, so it can set up its sub-items.
    if (OnClick)
        OnClick(this);
    // The list of child windows is rebuilt each time its menu opens, after OnClick, so that it
    // follows the item's own entries.
    if (TMainMenu* menu = dynamic_cast<TMainMenu*>(GetParentMenu()); menu && menu->GetWindowMenu() == this)
        if (auto* frame = dynamic_cast<TCustomForm*>(menu->Owner()))
            menu->UpdateWindowMenu(frame);
    for (TMenuItem* item : FItems)
        item->InitiateAction();
}

void TMenuItem::InitiateAction()
{
    if (FActionLink)
        FActionLink->Update();
}

// --- TMenu ----------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr))
{
    // Marks the root item as belonging to this menu; GetParentMenu ends here for each item below
    // it.
    FItems->FMenu = this;
    InstallMenuHooks();
}

TMenu::~TMenu()
{
    // Cut before the items go, so a change reported while they are destroyed finds no menu to
    // call.
    FItems->FMenu = nullptr;
    FItems.reset();
}

void TMenu::MenuChanged(TMenuItem*, bool)
{
    if (OnChange)
        OnChange(this);
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const
{
    // 0 means "no short-cut", and a search for it would match the first item without one.
    if (shortCut == 0)
        return nullptr;
    // Walks the tree with its own stack. A disabled or hidden item isn't pushed, which shuts off
    // its whole branch, and an item with sub-items is never a match itself. Siblings are tested
    // from the last to the first, so of two with the same short-cut the later one is found.
    std::vector<TMenuItem*> pending{FItems.get()};
    while (!pending.empty()) {
        TMenuItem* item = pending.back();
        pending.pop_back();
        for (int i = item->GetCount() - 1; i >= 0; --i) {
            TMenuItem* child = item->GetItem(i);
            if (child->GetShortCut() == shortCut && child->GetEnabled() && child->GetVisible() && child->GetCount() == 0)
                return child;
            if (child->GetEnabled() && child->GetVisible())
                pending.push_back(child);
        }
    }
    return nullptr;
}

bool TMenu::IsShortCut(TWMKey& message)
{
    const TShortCut shortCut = ShortCutFromMessage(message);
    TMenuItem* item = FindItemByShortCut(shortCut);
    if (!item)
        return false;
    // The item's action gets to update first: an action that turns itself off takes the key no more.
    item->InitiateAction();
    // The action's update can run foreign code that frees the item, so its existence is checked
    // before it is read.
    if (!MenuItemAlive(item) || !item->GetEnabled())
        return false;
    item->Click();
    return true;
}

// --- TMainMenu ------------------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

void TMainMenu::SetWindowMenu(TMenuItem* value)
{
    if (value == FWindowMenu)
        return;
    for (TMenuItem* item : FWindowItems)
        delete item;
    FWindowItems.clear();
    FWindowMenu = value;
    if (value)
        value->FreeNotification(this);
}

void TMainMenu::Notification(TComponent* component, TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The window menu item itself is going, so both the pointer and the entries below it must be
    // forgotten.
    if (component == FWindowMenu) {
        FWindowMenu = nullptr;
        FWindowItems.clear();   // they went with their parent
    }
    // An entry freed on its own is taken off, so that the list holds no pointer to it.
    FWindowItems.erase(std::remove(FWindowItems.begin(), FWindowItems.end(), component), FWindowItems.end());
}

void TMainMenu::MenuChanged(TMenuItem* item, bool rebuild)
{
    TMenu::MenuChanged(item, rebuild);
    // Only the menu that the form is using makes it redo its bar; others just raise OnChange.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->GetMenu() == this)
        form->MenuBarChanged();
}

void TMainMenu::UpdateWindowMenu(TCustomForm* frame)
{
    // Each entry going tells Notification, which takes it off FWindowItems: the list is moved out first.
    std::vector<TMenuItem*> previous;
    previous.swap(FWindowItems);
    for (TMenuItem* item : previous)
        if (MenuItemAlive(item))
            delete item;
    // The old entries are already gone by now, so a frame without children is left with no stale
    // ones.
    if (!FWindowMenu || !frame || frame->GetMDIChildCount() == 0)
        return;
    auto add = [this](TMenuItem* item) {
        item->FreeNotification(this);
        FWindowMenu->Add(item);
        FWindowItems.push_back(item);
    };
    // The line is only wanted between the item's own entries and the window list. It is kept in
    // FWindowItems too, so the next rebuild removes it with the rest.
    if (FWindowMenu->GetCount() > 0) {
        auto* line = new TMenuItem(nullptr);
        line->SetCaption("-");
        add(line);
    }
    // Children in the order the frame received them (it keeps them by activation) as "&1 caption" ...;
    // the first nine take the digit as accelerator.
    std::vector<TCustomForm*> children;
    for (int i = 0; i < frame->GetMDIChildCount(); ++i)
        if (TCustomForm* child = frame->GetMDIChild(i); child->GetVisible())
            children.push_back(child);
    std::sort(children.begin(), children.end(),
              [](const TCustomForm* a, const TCustomForm* b) { return a->GetMDIChildOrder() < b->GetMDIChildOrder(); });
    TCustomForm* active = frame->GetActiveMDIChild();
    int number = 0;
    for (TCustomForm* child : children) {
        ++number;
        auto* item = new TMenuItem(nullptr);
        // The third child reads "&3 caption", the tenth "10 caption" without an accelerator.
        // Hidden children aren't counted.
        item->SetCaption((number <= 9 ? "&" : "") + IntToStr(number) + " " + child->GetText());
        item->SetRadioItem(true);
        item->SetChecked(child == active);
        // The entry names its child by its place, which no later child gets: a child gone since the list
        // was made is not looked for at its old address.
        item->OnClick = [frame, order = child->GetMDIChildOrder()](TObject*) {
            for (int i = 0; i < frame->GetMDIChildCount(); ++i) {
                TCustomForm* child = frame->GetMDIChild(i);
                if (child->GetMDIChildOrder() != order)
                    continue;
                // A minimized child is brought back to normal size before it is shown and focused.
                if (child->GetWindowState() == wsMinimized)
                    child->SetWindowState(wsNormal);
                child->Show();
                child->BringToFront();
                child->SetFocus();
                return;
            }
        };
        add(item);
    }
}

// --- TPopupMenu -----------------------------------------------------------------------------------

struct TPopupMenu::TNative {
    // Made by Popup on first opening and then reused, so it is null for a menu that was never
    // opened.
    std::unique_ptr<TNativePopup> Popup;
};

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), FNative(std::make_unique<TNative>()) {}

// The native popup is closed while the items still exist; the base class's destructor frees them
// afterwards.
TPopupMenu::~TPopupMenu() { CloseMenu(); }

void TPopupMenu::DoPopup(TObject* sender)
{
    if (OnPopup)
        OnPopup(sender);
}

void TPopupMenu::Popup(int x, int y)
{
    FPopupPoint = {x, y};
    // The handler runs first and may add or change items; the actions then update the items it
    // left, and only after that does the native menu open.
    DoPopup(this);
    // The count is read again on each turn, since an action's update may change the list.
    for (int i = 0; i < GetItems()->GetCount(); ++i)
        GetItems()->GetItem(i)->InitiateAction();
    if (!FNative->Popup)
        FNative->Popup = CreateNativePopup();
    // The open menu takes the pointer: a control that opened it from a press would otherwise keep the
    // capture, never see its button come up, and take the next click made anywhere in its window.
    SetCaptureControl(nullptr);
    FNative->Popup->Open(GetItems(), FPopupPoint);
}

bool TPopupMenu::IsOpen() const { return FNative->Popup && FNative->Popup->IsOpen(); }

void TPopupMenu::CloseMenu()
{
    if (FNative && FNative->Popup)
        FNative->Popup->Close();
}

// --- construction helpers -------------------------------------------------------------------------

TMenuItem* NewItem(const AnsiString& caption, TShortCut shortCut, bool checked, bool enabled, TNotifyEvent onClick,
                   int helpContext, const AnsiString& name)
{
    // The item has no owner: it belongs to the caller until it is added to a parent, whose
    // destructor then frees it.
    auto* item = new TMenuItem(nullptr);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->SetChecked(checked);
    item->SetEnabled(enabled);
    item->OnClick = std::move(onClick);
    item->SetHelpContext(helpContext);
    return item;
}

TMenuItem* NewLine()
{
    auto* item = new TMenuItem(nullptr);
    // A caption of a single "-" makes the item a separator line.
    item->SetCaption("-");
    return item;
}

TMenuItem* NewSubMenu(const AnsiString& caption, int helpContext, const AnsiString& name,
                      const std::vector<TMenuItem*>& items, bool enabled)
{
    auto* item = new TMenuItem(nullptr);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetHelpContext(helpContext);
    item->SetEnabled(enabled);
    // Each child must have no parent yet, or Add throws; null entries are skipped. Children
    // without an owner are freed along with the new item.
    for (TMenuItem* child : items)
        item->Add(child);
    return item;
}
