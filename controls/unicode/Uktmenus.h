// Menus with wide captions and hints, and the shortcut texts and hot keys of wide captions.
#pragma once

#include "framework/controls/Menus.h"
#include "framework/controls/Messages.h"

// The shortcut of a key message: its key code with the shift state of its key data (Alt) and of the
// Shift and Ctrl keys held.
TShortCut MessageToShortCut(const TWMKey& message);
// "Shift+", "Ctrl+", "Alt+" and the key's name; empty for a key without a name.
WideString WideShortCutToText(TShortCut shortCut);
// The shortcut a text names (prefixes "Shift+", "^", "Ctrl+", "Alt+" are case-sensitive), or 0.
TShortCut WideTextToShortCut(const WideString& text);
// The character marked by "&" in a caption ("&&" is a literal "&"; the last mark wins).
WideString WideGetHotkey(const WideString& text);
// The caption without its marks; on a Far-East locale "(&F)" goes with its parentheses.
WideString WideStripHotkey(const WideString& text);
bool WideSameCaption(const WideString& text1, const WideString& text2);
// True on a Far-East system locale (Japanese, Chinese, Korean).
bool UktSysLocaleFarEast();

// A menu item with a wide caption and hint. The framework's 8-bit caption and hint always hold their
// conversions; once one of them is changed through the framework, the wide value follows it.
class TUktMenuItem : public TMenuItem {
public:
    explicit TUktMenuItem(TComponent* owner) : TMenuItem(owner) {}
    WideString GetCaption();
    void SetCaption(const WideString& value);
    WideString GetHint();
    void SetHint(const WideString& value);
    // The text shown: for an item without sub-items that has a shortcut and is not on a main menu's bar,
    // the caption, a TAB and the wide shortcut text; otherwise the caption.
    WideString GetDisplayCaption();
    // The sub-item whose caption, without hot-key marks, equals caption (not case-sensitive).
    TMenuItem* Find(const WideString& caption);
    // False while the item's action supplies its caption (or hint): then the stream leaves it out.
    bool IsCaptionStored();
    bool IsHintStored();

protected:
    // The wide caption and hint in the framework's component stream (with their 8-bit companions).
    void DefineProperties(TFiler* filer) override;
    // The kit's menu link: a kit action gives the item its wide caption and hint, and a caption or hint
    // the item took from elsewhere stays though its 8-bit form matches the action's.
    std::unique_ptr<TMenuActionLink> CreateActionLink() override;

private:
    WideString FWideCaption;
    WideString FWideHint;
};

class TUktMainMenu : public TMainMenu {
public:
    explicit TUktMainMenu(TComponent* owner) : TMainMenu(owner) {}
};

class TUktPopupMenu : public TPopupMenu {
public:
    explicit TUktPopupMenu(TComponent* owner) : TPopupMenu(owner) {}
};

// The wide caption and hint of any menu item (the 8-bit ones made wide for a framework item).
WideString WideGetMenuItemCaption(TMenuItem* item);
void WideSetMenuItemCaption(TMenuItem* item, const WideString& value);
WideString WideGetMenuItemHint(TMenuItem* item);
void WideSetMenuItemHint(TMenuItem* item, const WideString& value);

// What a form does when the user moves onto a menu item: the application's wide hint becomes the item's
// long hint (empty for no item, the menu closing).
void UktMenuItemSelected(TMenuItem* item);

// Item construction with wide captions; properties are set in the order caption, shortcut, click handler,
// help context, checked, enabled, name (a sub-menu: its items first, then caption, help context, name,
// enabled).
TUktMenuItem* WideNewItem(const WideString& caption, TShortCut shortCut, bool checked, bool enabled,
                          TNotifyEvent onClick, int helpContext, const AnsiString& name);
TUktMenuItem* WideNewSubMenu(const WideString& caption, int helpContext, const AnsiString& name,
                             const std::vector<TMenuItem*>& items, bool enabled = true);
TUktMenuItem* WideNewLine();
