// Menus with wide text, and the shortcut texts and hot keys of the kit. Key names come from a fixed table of the US layout; the
// keys the framework names itself keep the framework's texts.
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/MenuText.h"

#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"
#include "controls/unicode/Uktwindows.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

namespace {

// Turns shortcuts into text and back, reads and strips the "&" marks of captions, and keeps a menu
// item's wide caption and hint beside the framework's 8-bit ones. Text is parsed by formatting
// candidate keys with WideShortCutToText and comparing, so the name tables serve both directions.
// TUktMenuItem::GetCaption may repair the stored wide caption before returning it, and setting,
// searching and displaying a caption all go through it. Two constants at the end register
// callbacks during static initialisation, which give native menus their text and the application
// its hint.
const char16_t* FrameworkKeyName(int key)
{
    switch (key) {
    case 8: return u"BkSp";
    case 9: return u"Tab";
    case 13: return u"Enter";
    case 27: return u"Esc";
    case 32: return u"Space";
    case 33: return u"PgUp";
    case 34: return u"PgDn";
    case 35: return u"End";
    case 36: return u"Home";
    case 37: return u"Left";
    case 38: return u"Up";
    case 39: return u"Right";
    case 40: return u"Down";
    case 45: return u"Ins";
    case 46: return u"Del";
    default: return nullptr;
    }
}

// The system's key names for the keys of a US keyboard that have a scan code.
WideString SystemKeyName(int key)
{
    // Asked last by WideShortCutToText, after the framework names, function keys, letters and
    // digits. An empty result means the key has no text at all.
    switch (key) {
    case 0x10: return u"Shift";
    case 0x11: return u"Ctrl";
    case 0x12: return u"Alt";
    case 0x13: return u"Pause";
    case 0x14: return u"Caps Lock";
    case 0x2C: return u"Prnt Scrn";
    case 0x6A: return u"Num *";
    case 0x6B: return u"Num +";
    case 0x6D: return u"Num -";
    case 0x6E: return u"Num Del";
    case 0x6F: return u"Num /";
    case 0x90: return u"Num Lock";
    case 0x91: return u"Scroll Lock";
    case 0xBA: return u";";
    case 0xBB: return u"=";
    case 0xBC: return u",";
    case 0xBD: return u"-";
    case 0xBE: return u".";
    case 0xBF: return u"/";
    case 0xC0: return u"`";
    case 0xDB: return u"[";
    case 0xDC: return u"\\";
    case 0xDD: return u"]";
    case 0xDE: return u"'";
    default: return WideString();
    }
}

// The order is fixed, so Ctrl and Shift with S give "Shift+Ctrl+S" however the bits were combined.
// WideTextToShortCut accepts the prefixes in other orders too.
WideString ModifierTexts(TShortCut shortCut)
{
    WideString result;
    if (shortCut & scShift)
        result += u"Shift+";
    if (shortCut & scCtrl)
        result += u"Ctrl+";
    if (shortCut & scAlt)
        result += u"Alt+";
    return result;
}

bool WideSameText(const WideString& a, const WideString& b) { return WideUpperCase(a) == WideUpperCase(b); }

} // namespace

TShortCut MessageToShortCut(const TWMKey& message) { return ShortCut(message.CharCode(), KeyDataToShiftState(message.KeyData())); }

WideString WideShortCutToText(TShortCut shortCut)
{
    // The low byte is the key code; the modifier bits lie above it and are read by ModifierTexts.
    const int key = shortCut & 0xFF;
    WideString name;
    // The framework's names come first so that they win over the later rules. Codes 112 to 135
    // become F1 to F24 (112 - 111 = 1), digits and letters have their character as key code, and
    // 96 to 105 are the number pad, so 101 gives "5", the same text as key 53.
    if (const char16_t* named = FrameworkKeyName(key))
        name = named;
    else if (key >= 112 && key <= 135)
        name = u"F" + Utf8ToWide(std::to_string(key - 111));
    else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = WideString(1, static_cast<WideChar>(key));
    else if (key >= 96 && key <= 105)
        name = WideString(1, static_cast<WideChar>(u'0' + key - 96));
    else
        name = SystemKeyName(key);
    // Without this a nameless key held with Ctrl would yield a bare "Ctrl+".
    if (name.empty())
        return WideString();
    return ModifierTexts(shortCut) + name;
}

// Strips the modifier prefixes, then looks for the lowest key code whose text equals the
// remainder, without regard to case. A text shared by two keys therefore gives the lower one: "5"
// returns 53, not 101 of the number pad. Changing a key name changes what is accepted here as
// well.
TShortCut WideTextToShortCut(const WideString& text)
{
    struct TPrefix {
        const char16_t* Text;
        TShortCut Modifier;
    };
    static const TPrefix prefixes[] = {{u"Shift+", scShift}, {u"^", scCtrl}, {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}};
    WideString rest = text;
    TShortCut modifiers = 0;
    // Each prefix found restarts the search, so prefixes may come in any order and may repeat:
    // "Alt+^S" loses "Alt+", then "^", and leaves "S" with both modifiers set. The loop ends
    // because each round shortens the rest. An unmatched "ctrl+S" stays whole, equals no key name
    // and gives 0.
    for (bool found = true; found;) {
        found = false;
        for (const TPrefix& prefix : prefixes) {
            const WideString p(prefix.Text);
            if (rest.compare(0, p.size(), p) == 0) {
                modifiers |= prefix.Modifier;
                rest.erase(0, p.size());
                found = true;
                break;
            }
        }
    }
    // Modifiers without a key, such as "Ctrl+", are no shortcut.
    if (rest.empty())
        return 0;
    // Key values above 255 only repeat the low bytes, so the first 256 cover every name.
    for (int key = 8; key <= 255; ++key)
        if (WideSameText(WideShortCutToText(static_cast<TShortCut>(key)), rest))
            return static_cast<TShortCut>(key | modifiers);
    return 0;
}

WideString WideGetHotkey(const WideString& text)
{
    WideString result;
    size_t i = 0;
    while (i < text.size()) {
        // A "&" as the last character marks nothing and is passed over.
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] != u'&')
                result = WideString(1, text[i + 1]);
            // Skips the pair together, so the second "&" of "&&" is not taken for the start of a
            // mark. "A && &B" gives "B".
            i += 2;
        } else {
            ++i;
        }
    }
    return result;
}

bool UktSysLocaleFarEast()
{
    // The locale of the calling thread decides, and it is asked on each call. Only the primary
    // language is compared, so regional variants of a language count alike.
    const Word primary = PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale()));
    return primary == 0x11 || primary == 0x04 || primary == 0x12;
}

WideString WideStripHotkey(const WideString& text)
{
    const bool farEast = UktSysLocaleFarEast();
    WideString result;
    size_t i = 0;
    while (i < text.size()) {
        const WideChar c = text[i];
        if (c == u'&') {
            // For "Open(&O)..." the "(" is already in the result, so it is taken back and "&O)" is
            // skipped, leaving "Open...". On other locales the parentheses stay: "Open(O)...".
            if (farEast && !result.empty() && result.back() == u'(' && i + 2 < text.size() && text[i + 2] == u')') {
                result.pop_back();
                i += 3;
                continue;
            }
            // The character after the mark is copied without being examined, which turns "&&" into
            // one "&". A lone "&" at the end is dropped.
            if (i + 1 < text.size())
                result.push_back(text[i + 1]);
            i += 2;
            continue;
        }
        result.push_back(c);
        ++i;
    }
    return result;
}

bool WideSameCaption(const WideString& text1, const WideString& text2)
{
    return WideSameText(WideStripHotkey(text1), WideStripHotkey(text2));
}

// ---------------------------------------------------------------------------------------------------------
// Menu items with wide text

namespace {

// The framework's caption with its hot-key marks put into the wide caption at the same places: the wide
// caption without its marks, then a mark wherever the framework's caption has one (a Far-East mark in
// parentheses copied whole). The two are walked side by side, each wide character against the characters
// its 8-bit form takes, so a character the page cannot hold (even a surrogate pair) keeps its place.
WideString SyncHotKeyPosition(const WideString& wideCaption, const AnsiString& ansiCaption)
{
    // The index i walks this marked text while p walks the plain wide one. With the wide caption
    // "&File" and the framework's "F&ile", F is taken from the plain text, the mark is copied, and
    // the rest follows: "F&ile".
    const WideString marked = UktAnsiToWide(ansiCaption);
    const WideString plain = WideStripHotkey(wideCaption);
    const bool farEast = UktSysLocaleFarEast();
    WideString result;
    size_t p = 0;
    // The next character of the wide caption, and how many characters its 8-bit form takes.
    auto takePlain = [&](size_t& i) {
        // The plain text is used up, but i must still advance or the loop over the marked text
        // would not end.
        if (p >= plain.size()) {
            ++i;
            return;
        }
        // A high surrogate is taken with the unit after it, so a pair is converted whole and no
        // mark can land inside it.
        const size_t units = plain[p] >= 0xD800 && plain[p] <= 0xDBFF && p + 1 < plain.size() ? 2 : 1;
        const WideString unit = plain.substr(p, units);
        result += unit;
        p += units;
        // Advances by the length of the 8-bit form, and by at least 1 even if that form is empty,
        // to keep the loop moving.
        i += std::max<size_t>(1, UktAnsiToWide(UktWideToAnsi(unit)).size());
    };
    size_t i = 0;
    while (i < marked.size()) {
        // The plain caption has no counterpart for these four characters, so p stays where it is.
        if (farEast && marked[i] == u'(' && i + 3 < marked.size() && marked[i + 1] == u'&' && marked[i + 3] == u')') {
            result += marked.substr(i, 4);
            i += 4;
            continue;
        }
        if (marked[i] == u'&') {
            result += u'&';
            ++i;
            // The character after a mark is taken at once, without testing it for "&". For "&&"
            // the plain text holds one "&", and the result is "&&" again rather than two marks.
            if (i < marked.size())
                takePlain(i);
            continue;
        }
        takePlain(i);
    }
    result += plain.substr(std::min(p, plain.size()));
    // The result must convert back to exactly the framework's caption. On failure the exception
    // leaves GetCaption before FWideCaption is assigned, so the old wide caption stays.
    if (UktWideToAnsi(result) != ansiCaption)
        throw EUktInternalError("Internal Error: SyncHotKeyPosition Failed (\"" + ansiCaption + "\" <> \"" +
                                UktWideToAnsi(result) + "\").");
    return result;
}

} // namespace

// The marks are moved only when the 8-bit texts differ but agree once stripped, as "&File" and
// "F&ile" do. Both sides of that test have passed through the code page, so a character it cannot
// hold does not spoil the match. A really different text, such as "Edit", is left to
// GetSyncedWideString.
WideString TUktMenuItem::GetCaption()
{
    const AnsiString ansiCaption = TMenuItem::GetCaption();
    // The framework moved or added a hot key (its text otherwise the same): the wide caption follows it and
    // keeps the characters the 8-bit page cannot hold.
    if (UktWideToAnsi(FWideCaption) != ansiCaption &&
        WideStripHotkey(UktAnsiToWide(UktWideToAnsi(FWideCaption))) == WideStripHotkey(UktAnsiToWide(ansiCaption)))
        FWideCaption = SyncHotKeyPosition(FWideCaption, ansiCaption);
    return GetSyncedWideString(FWideCaption, ansiCaption);
}

void TUktMenuItem::SetCaption(const WideString& value)
{
    // Called for its effect on FWideCaption, not its result: a hot key moved by the framework is
    // carried over before the old wide value is used below.
    GetCaption();
    SetSyncedWideString(value, FWideCaption, TMenuItem::GetCaption(),
                        [this](const AnsiString& ansi) { TMenuItem::SetCaption(ansi); });
}

// Hints need no mark repair, unlike captions.
WideString TUktMenuItem::GetHint() { return GetSyncedWideString(FWideHint, TMenuItem::GetHint()); }

void TUktMenuItem::SetHint(const WideString& value)
{
    SetSyncedWideString(value, FWideHint, TMenuItem::GetHint(),
                        [this](const AnsiString& ansi) { TMenuItem::SetHint(ansi); });
}

WideString TUktMenuItem::GetDisplayCaption()
{
    const WideString caption = GetCaption();
    TMenuItem* parent = GetParent();
    // An item lies on the bar when its parent is the menu's root, which has no parent itself, and
    // the menu is a main menu. Top items of a popup menu fail the second test and do show their
    // shortcut.
    const bool onBar = parent && parent->GetParent() == nullptr && dynamic_cast<TMainMenu*>(GetParentMenu());
    if (GetCount() == 0 && GetShortCut() != 0 && !onBar) {
        const WideString text = WideShortCutToText(GetShortCut());
        // A shortcut whose key has no name adds no dangling TAB.
        if (!text.empty())
            return caption + u"\t" + text;
    }
    return caption;
}

// Looks only at direct sub-items and returns the first match, or null. Plain framework items take
// part through their widened caption.
TMenuItem* TUktMenuItem::Find(const WideString& caption)
{
    const WideString wanted = WideStripHotkey(caption);
    for (int i = 0; i < GetCount(); ++i)
        if (WideSameText(WideStripHotkey(WideGetMenuItemCaption(GetItem(i))), wanted))
            return GetItem(i);
    return nullptr;
}

bool TUktMenuItem::IsCaptionStored()
{
    TMenuActionLink* link = GetActionLink();
    return !(link && link->IsCaptionLinked());
}

bool TUktMenuItem::IsHintStored()
{
    TMenuActionLink* link = GetActionLink();
    return !(link && link->IsHintLinked());
}

void TUktMenuItem::DefineProperties(TFiler* filer)
{
    TMenuItem::DefineProperties(filer);
    UktDefineThroughFiler(filer, this, [this](TUktFiler* kitFiler) {
        // One table drives both writing and reading, so the two cannot drift apart in property
        // names.
        const std::vector<TUktPublishedProperty> properties{
            {"Caption", pkWideString, [this] { return GetCaption(); }, [this](const WideString& v) { SetCaption(v); },
             [this] { return IsCaptionStored(); }, NoDefault},
            {"Hint", pkWideString, [this] { return GetHint(); }, [this](const WideString& v) { SetHint(v); },
             [this] { return IsHintStored(); }, NoDefault},
        };
        if (kitFiler->Writing())
            UktWritePublishedProperties(kitFiler, properties);
        else
            UktReadPublishedProperties(kitFiler, properties);
        UktPersistent_AfterInherited_DefineProperties(kitFiler, properties);
    });
}

std::unique_ptr<TMenuActionLink> TUktMenuItem::CreateActionLink()
{
    return std::make_unique<TUktMenuActionLink>(this);
}

// The cast is needed because the wide getters hide the framework's rather than override them: a
// call through TMenuItem gives the 8-bit text even for a kit item. The item must not be null.
WideString WideGetMenuItemCaption(TMenuItem* item)
{
    if (auto* wide = dynamic_cast<TUktMenuItem*>(item))
        return wide->GetCaption();
    return UktAnsiToWide(item->GetCaption());
}

// On a plain framework item, characters outside the code page are lost in the conversion.
void WideSetMenuItemCaption(TMenuItem* item, const WideString& value)
{
    if (auto* wide = dynamic_cast<TUktMenuItem*>(item))
        wide->SetCaption(value);
    else
        item->SetCaption(UktWideToAnsi(value));
}

WideString WideGetMenuItemHint(TMenuItem* item)
{
    if (auto* wide = dynamic_cast<TUktMenuItem*>(item))
        return wide->GetHint();
    return UktAnsiToWide(item->GetHint());
}

void WideSetMenuItemHint(TMenuItem* item, const WideString& value)
{
    if (auto* wide = dynamic_cast<TUktMenuItem*>(item))
        wide->SetHint(value);
    else
        item->SetHint(UktWideToAnsi(value));
}

void UktMenuItemSelected(TMenuItem* item)
{
    // A null item must be caught here, since WideGetMenuItemHint dereferences its argument.
    if (UktApplication)
        UktApplication->SetHint(item ? WideGetLongHint(WideGetMenuItemHint(item)) : WideString());
}

TUktMenuItem* WideNewItem(const WideString& caption, TShortCut shortCut, bool checked, bool enabled,
                          TNotifyEvent onClick, int helpContext, const AnsiString& name)
{
    // Created without an owner, so the caller has to place the item in a menu or delete it.
    auto* item = new TUktMenuItem(nullptr);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->OnClick = std::move(onClick);
    item->SetHelpContext(helpContext);
    item->SetChecked(checked);
    item->SetEnabled(enabled);
    item->SetName(name);
    return item;
}

TUktMenuItem* WideNewSubMenu(const WideString& caption, int helpContext, const AnsiString& name,
                             const std::vector<TMenuItem*>& items, bool enabled)
{
    auto* item = new TUktMenuItem(nullptr);
    for (TMenuItem* child : items)
        item->Add(child);
    item->SetCaption(caption);
    item->SetHelpContext(helpContext);
    item->SetName(name);
    item->SetEnabled(enabled);
    return item;
}

// A caption of a single hyphen is the menu convention for a separator line.
TUktMenuItem* WideNewLine() { return WideNewItem(u"-", 0, false, true, nullptr, 0, ""); }

namespace {

// Native menus show a kit item's wide text (caption and wide shortcut text).
WideString KitMenuText(TMenuItem* item)
{
    if (auto* wide = dynamic_cast<TUktMenuItem*>(item))
        return wide->GetDisplayCaption();
    return UktAnsiToWide(item->GetDisplayCaption());
}

// The comma expression runs the registration for its side effect and gives the constant its value.
// It happens while this unit's statics are initialised, so no explicit setup call is needed.
const bool KitMenuTextInstalled = (SetMenuTextProvider(&KitMenuText), true);
// Pointing at an item of a native menu gives the application its wide long hint.
const bool KitMenuSelectInstalled = (SetMenuSelectHandler(&UktMenuItemSelected), true);

} // namespace
