// Menus: items with captions ("&" marks the accelerator, "-" is a separator), short-cuts, check marks and
// radio groups, sub-menus; the main menu of a form, popup menus shown at a point, the MDI window list,
// and the short-cut texts ("Ctrl+S", "Shift+F5").
#pragma once

#include "framework/controls/Forms.h"

#include <memory>
#include <vector>

VD_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenu;
class TMenuItem;
class TBasicAction;
class TMenuActionLink;

// A menu item's handle: an id from the menu handle table (never a pointer), live as long as the item.
using HMENU = std::uintptr_t;

using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
// "Ctrl+S", "Shift+Ctrl+F5", "Alt+BkSp"; "" for none or an unnamed key.
AnsiString ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText (modifier names case-insensitive); 0 when the text names no key.
TShortCut TextToShortCut(AnsiString text);
// The short-cut of a key message with the modifier keys now down.
TShortCut ShortCutFromMessage(TWMKey& message);

// Further short-cut handlers a form asks after its menus (action lists register one); first true wins.
using TFormShortCutHandler = std::function<bool(TCustomForm* form, TWMKey& message)>;
void AddFormShortCutHandler(TFormShortCutHandler handler);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the other radio items of its group under the same parent.
    void SetChecked(bool value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool value);
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    AnsiString GetHint() const { return FHint; }
    void SetHint(const AnsiString& value) { FHint = value; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    bool IsLine() const { return FCaption == "-"; }

    TBasicAction* GetAction() const;
    void SetAction(TBasicAction* value);
    TMenuActionLink* GetActionLink() const { return FActionLink.get(); }

    // --- sub-items ---
    int GetCount() const { return static_cast<int>(FItems.size()); }
    int Count() const { return GetCount(); }
    TMenuItem* GetItem(int index) const;
    TMenuItem* Items(int index) const { return GetItem(index); }
    TMenuItem* operator[](int index) const { return GetItem(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The sub-item whose caption, without accelerator marks, equals caption (case-insensitive).
    TMenuItem* Find(const AnsiString& caption) const;
    TMenuItem* GetParent() const { return FParent; }
    // The item's handle, made on the first request; a menu's handle is its root item's.
    HMENU GetHandle() const;
    int GetMenuIndex() const;
    void SetMenuIndex(int value);
    TMenu* GetParentMenu() const;
    // The displayed text: the caption, and for an item without sub-items that has a short-cut and is not
    // on a main menu's bar, a TAB and the short-cut text.
    AnsiString GetDisplayCaption() const;

    // Fires the item: auto-check, then OnClick (or the action).
    virtual void Click();
    // Called before a sub-menu opens: the item's OnClick runs so it can prepare its sub-items.
    void PopupOpening();
    // Asks the action to update its state (OnUpdate) for this item and its sub-items.
    void InitiateAction();

    TNotifyEvent OnClick;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void MenuChanged(bool rebuild);
    // The link SetAction makes when the item gets its first action; an item that needs more of its link
    // than the plain menu link gives returns its own kind.
    virtual std::unique_ptr<TMenuActionLink> CreateActionLink();

private:
    friend class TMenu;
    friend class TMenuActionLink;
    void TurnSiblingsOff();

    AnsiString FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FAutoCheck = false;
    AnsiString FHint;
    TShortCut FShortCut = 0;
    int FImageIndex = -1;
    int FHelpContext = 0;
    std::vector<TMenuItem*> FItems;   // owned
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;           // set on the root item
    std::unique_ptr<TMenuActionLink> FActionLink;
    mutable HMENU FHandle = 0;
};

// The live item of a handle, or null.
TMenuItem* FindMenuItem(HMENU handle);

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The invisible root whose sub-items are the menu's items.
    TMenuItem* GetItems() const { return FItems.get(); }
    TMenuItem* Items() const { return FItems.get(); }
    // The enabled, visible item (searched depth-first) with this short-cut; clicks it and answers true.
    bool IsShortCut(TWMKey& message);
    TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
    HMENU GetHandle() const { return FItems->GetHandle(); }
    bool GetAutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(bool value) { FAutoHotkeys = value; }
    // Called whenever an item changes (the native menu rebuilds itself).
    virtual void MenuChanged(TMenuItem* item, bool rebuild);
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TMenuItem> FItems;
    bool FAutoHotkeys = true;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    // The item under which an MDI frame lists its children ("&1 caption" ..., the active one checked).
    TMenuItem* GetWindowMenu() const { return FWindowMenu; }
    void SetWindowMenu(TMenuItem* value);
    // Rebuilds the MDI child list under the window menu for the frame (normally the menu's owner).
    void UpdateWindowMenu(TCustomForm* frame);
    // The owning form's menu bar follows every change.
    void MenuChanged(TMenuItem* item, bool rebuild) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* FWindowMenu = nullptr;
    std::vector<TMenuItem*> FWindowItems;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    // OnPopup runs (the items may change), then the menu opens at the screen point. Returns at once;
    // a chosen item fires its Click from the event loop.
    virtual void Popup(int x, int y);
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment value) { FAlignment = value; }
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    // The point of the last Popup (screen) and whether the native menu is open.
    TPoint GetPopupPoint() const { return FPopupPoint; }
    bool IsOpen() const;
    void CloseMenu();

    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup(TObject* sender);

private:
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    TPoint FPopupPoint;
    struct TNative;
    std::unique_ptr<TNative> FNative;
};

// Item construction helpers.
TMenuItem* NewItem(const AnsiString& caption, TShortCut shortCut, bool checked, bool enabled, TNotifyEvent onClick,
                   int helpContext, const AnsiString& name);
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const AnsiString& caption, int helpContext, const AnsiString& name,
                      const std::vector<TMenuItem*>& items, bool enabled = true);
