// The base of the kit's Unicode controls: wide captions and hints, hint rules, packed WM_CHAR helpers
// and the wide hint window.
#include "controls/unicode/Uktcontrols.h"

#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"

// Gives the framework's controls a UTF-16 caption and hint, carries wide characters through 8-bit
// WM_CHAR handling, and shows hints in a window that draws wide text. A wide hint lives in a
// helper object found through one list shared by the whole process, and the framework's 8-bit hint
// is set along with it. For a hint window ProcessCMHintShowMsg has to run first: it marks the
// request and fills in an 8-bit text. CalcHintRect and ActivateHintData then each recover the wide
// text by comparing that 8-bit text with the control's hint, so measuring and showing agree.
bool _IsShellProgramming = false;

// Read both when the 8-bit hint is built and when it is matched to the wide one. If it changes
// between the two, a hint with a shortcut no longer matches and its 8-bit text is shown.
bool UktHintShortCuts = true;

namespace {

// Null when the control has no action or one that is not a TCustomAction; the control itself must
// not be null.
TCustomAction* ControlAction(TControl* control) { return dynamic_cast<TCustomAction*>(control->GetAction()); }

// The short hint with the shortcut of the control's action, as hints show it.
WideString HintWithShortCut(TControl* control, const WideString& shortHint)
{
    TCustomAction* action = control ? ControlAction(control) : nullptr;
    if (!action || action->GetShortCut() == 0 || !UktHintShortCuts)
        return shortHint;
    return shortHint + u" (" + WideShortCutToText(action->GetShortCut()) + u")";
}

// Keeps the wide hint (and, for callers that ask, a stored caption) of one control. Made by the first
// write that needs it, freed with its control.
class TWideControlHelper : public TWideComponentHelper {
public:
    TWideControlHelper(TControl* control, TWideComponentHelperList* list)
        : TWideComponentHelper(control, list)
    {
    }
    WideString FStoredCaption;
    WideString FStoredHint;
};

TWideComponentHelperList& WideHelperList()
{
    // Never destroyed: helpers of controls that live until process exit still unlink themselves from it.
    static auto* list = new TWideComponentHelperList;
    return *list;
}

TWideControlHelper* FindHelper(TControl* control)
{
    // The cast is unchecked, so this list may hold nothing but TWideControlHelper objects.
    return static_cast<TWideControlHelper*>(FindWideComponentHelper(&WideHelperList(), control));
}

TWideControlHelper* NeedHelper(TControl* control)
{
    if (TWideControlHelper* helper = FindHelper(control))
        return helper;
    // The pointer is not kept here; later calls find the helper again through the list handed to
    // its constructor.
    return new TWideControlHelper(control, &WideHelperList());
}

void Require(bool condition)
{
    if (!condition)
        throw EUktInternalError("Assertion failure (Uktcontrols)");
}

Word LowHalf(const TMessage& message) { return static_cast<Word>(message.WParam & 0xFFFF); }
Word HighHalf(const TMessage& message) { return static_cast<Word>((message.WParam >> 16) & 0xFFFF); }
// Rebuilds the whole WParam, so where it is 64 bits wide everything above the low 32 becomes zero.
void SetHalves(TMessage& message, Word low, Word high)
{
    message.WParam = static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

} // namespace

bool UktControl_IsCaptionStored(TControl* control)
{
    TCustomAction* action = ControlAction(control);
    // Without an action the caption counts as stored, even when it is empty.
    return !(action && UktControl_GetText(control) == UktAction_GetCaption(action));
}

bool UktControl_IsHintStored(TControl* control)
{
    TCustomAction* action = ControlAction(control);
    return !(action && UktControl_GetHint(control) == UktAction_GetHint(action));
}

WideString UktControl_GetText(TControl* control)
{
    // The framework keeps every control's text in UTF-16; it is the wide caption, window or not, and it
    // survives every re-creation of the native window.
    return control->GetWideText();
}

void UktControl_SetText(TControl* control, const WideString& value)
{
    if (control->GetWideText() == value)
        return;
    control->SetWideText(value);
}

WideString UktControl_GetStoredText(TControl* control, const WideString& defaultText)
{
    if (TWideControlHelper* helper = FindHelper(control))
        return helper->FStoredCaption;
    return defaultText;
}

void UktControl_SetStoredText(TControl* control, const WideString& value)
{
    // The caption is stored before the text changes, so code that runs on the change already reads
    // the new one. It is stored even when UktControl_SetText finds the text equal and does
    // nothing.
    NeedHelper(control)->FStoredCaption = value;
    UktControl_SetText(control, value);
}

WideString UktControl_GetHint(TControl* control)
{
    if (TWideControlHelper* helper = FindHelper(control))
        return GetSyncedWideString(helper->FStoredHint, control->GetHint());
    // Without a helper the 8-bit hint is the whole truth, because UktControl_SetHint skips the
    // helper just for hints that survive the conversion unchanged.
    return UktAnsiToWide(control->GetHint());
}

void UktControl_SetHint(TControl* control, const WideString& value)
{
    // Once a helper exists every later hint goes through it, plain ASCII included, because
    // UktControl_GetHint looks at the helper first and must not find an older text there.
    TWideControlHelper* helper = FindHelper(control);
    if (!helper) {
        // A hint the 8-bit page holds exactly needs no helper.
        if (UktAnsiToWide(UktWideToAnsi(value)) == value) {
            control->SetHint(UktWideToAnsi(value));
            return;
        }
        helper = NeedHelper(control);
    }
    SetSyncedWideString(value, helper->FStoredHint, control->GetHint(),
                        [control](const AnsiString& ansi) { control->SetHint(ansi); });
}

WideString WideGetHint(TControl* control)
{
    // A null control gives an empty hint. The climb stops at the first non-empty full hint, so
    // "|Long text" ends it although its short part is empty.
    for (TControl* c = control; c; c = c->GetParent()) {
        WideString hint = UktControl_GetHint(c);
        if (!hint.empty())
            return hint;
    }
    return WideString();
}

WideString WideGetShortHint(const WideString& hint)
{
    // Just the first bar splits: "Open|Opens|now" gives "Open" here and "Opens|now" as the long
    // hint.
    const size_t bar = hint.find(u'|');
    return bar == WideString::npos ? hint : hint.substr(0, bar);
}

WideString WideGetLongHint(const WideString& hint)
{
    const size_t bar = hint.find(u'|');
    return bar == WideString::npos ? hint : hint.substr(bar + 1);
}

bool IsTextMessage(UINT msg) { return msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH; }

void MakeWMCharMsgSafeForAnsi(TMessage& message)
{
    // Both checks come before the message is changed, so a refused message keeps its WParam. With
    // the switch off, packing a message twice raises if the first call filled the high half.
    Require(message.Msg == WM_CHAR);
    Word charCode = LowHalf(message);
    Word high = HighHalf(message);
    if (!_IsShellProgramming) {
        Require(high == 0);
    } else {
        Require(high == 0 || charCode <= 255);
        // Low 0x16 with high 0x04 becomes 0x0416, which the step below then packs like any other
        // wide character.
        charCode = static_cast<Word>(charCode | (high << 8));
        high = 0;
    }
    // 0x0416 leaves as low 0xFF and high 0x0416. The character 0xFF itself keeps a zero high half,
    // and that is how the readers tell the two apart.
    if (charCode > 255) {
        high = charCode;
        charCode = 0xFF;
    }
    SetHalves(message, charCode, high);
}

void RestoreWMCharMsg(TMessage& message)
{
    Require(message.Msg == WM_CHAR);
    Word charCode = LowHalf(message);
    const Word high = HighHalf(message);
    // Both conditions are needed: 0xFF with a zero high half is the real character 0xFF. With any
    // other low half the high half is dropped and the low one kept.
    if (high != 0 && charCode == 0xFF)
        charCode = high;
    SetHalves(message, charCode, 0);
}

WideChar GetWideCharFromWMCharMsg(const TMessage& message)
{
    // Reads a packed or a plain message alike and leaves it unchanged.
    const Word charCode = LowHalf(message);
    const Word high = HighHalf(message);
    return static_cast<WideChar>(charCode == 0xFF && high != 0 ? high : charCode);
}

void SetWideCharForWMCharMsg(TMessage& message, WideChar ch)
{
    // Zeroing the high half first lets a message that is already packed take a new character;
    // otherwise the check in MakeWMCharMsgSafeForAnsi would refuse it.
    SetHalves(message, static_cast<Word>(ch), 0);
    MakeWMCharMsgSafeForAnsi(message);
}

void ProcessCMHintShowMsg(TMessage& message)
{
    auto* info = reinterpret_cast<THintInfo*>(message.LParam);
    if (!info)
        return;
    // An empty window class is the framework's plain hint window; another class is someone's own and
    // shows the 8-bit hint as it stands.
    if (!info->HintWindowClass)
        info->HintWindowClass = THintWindowClass::Of<TUktCustomHintWindow>();
    else if (!info->HintWindowClass.InheritsFrom<TUktCustomHintWindow>())
        return;
    // The mark is the record's own address. A copy of the record does not count as wide, since its
    // HintData still points at the original.
    info->HintData = info;
    // Hints show the shortcut of the control's action after the text, as hints with shortcuts do.
    const WideString shortHint = WideGetShortHint(WideGetHint(info->HintControl));
    // An empty hint gets no shortcut, or a bare " (Ctrl+S)" would pop up. The text must be built
    // just as GetWideHintText rebuilds it, or the match there fails and the wide characters are
    // lost.
    info->HintStr = UktWideToAnsi(shortHint.empty() ? shortHint : HintWithShortCut(info->HintControl, shortHint));
}

bool IsWideHintRequest(const THintInfo* info)
{
    return info && info->HintData == info && info->HintWindowClass.InheritsFrom<TUktCustomHintWindow>();
}

WideString GetWideHintText(const THintInfo* info)
{
    // A handler that emptied the text keeps it empty, whatever the control's hint says.
    if (info->HintStr.empty())
        return WideString();
    WideString result = UktAnsiToWide(info->HintStr);
    const WideString wide = WideGetShortHint(WideGetHint(info->HintControl));
    // For the hint "Save" and the 8-bit text "Save (Ctrl+S)" this test fails and the one with the
    // shortcut matches. The plain form is tried first, so a handler may also cut the shortcut off
    // and still get the wide text.
    if (UktWideToAnsi(wide) == info->HintStr)
        return wide;
    const WideString withShortCut = HintWithShortCut(info->HintControl, wide);
    if (UktWideToAnsi(withShortCut) == info->HintStr)
        return withShortCut;
    // A handler changed the text: it is shown as the handler left it.
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Hint windows

TUktCustomHintWindow::TUktCustomHintWindow(TComponent* owner) : THintWindow(owner) {}

WideString TUktCustomHintWindow::GetCaption() { return UktControl_GetText(this); }

void TUktCustomHintWindow::SetCaption(const WideString& value) { UktControl_SetText(this, value); }

void TUktCustomHintWindow::Paint()
{
    // While ActivateHintData runs, the caption may briefly be the 8-bit text; drawing it would
    // show the wrong characters.
    if (FPaintBlocked)
        return;
    TRect rect = GetClientRect();
    rect.Left += 2;
    rect.Top += 2;
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    if (Screen)
        canvas->GetFont()->SetColor(Screen->GetHintFont()->GetColor());
    canvas->GetBrush()->SetStyle(bsClear);
    // The wrapping and prefix flags must stay the same as in CalcWideHintRect, or the text breaks
    // differently from how it was measured. DT_NOPREFIX draws an "&" as it is.
    DrawTextW(canvas->GetHandle(), GetCaption(), -1, &rect, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void TUktCustomHintWindow::CMTextChanged(TMessage& message)
{
    THintWindow::CMTextChanged(message);
    // During an activation the bounds come from the caller's rectangle, and sizing to the text
    // here would override them.
    if (FInActivation)
        return;
    // A caption changed from outside an activation sizes the window to the text.
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    const TSize size = canvas->TextExtent(GetCaption());
    SetBounds(GetLeft(), GetTop(), size.cx + 6, size.cy + 6);
}

void TUktCustomHintWindow::ActivateHint(TRect rect, const AnsiString& hint)
{
    // The old value is put back, not simply false, because TUktHintWindow::ActivateHint calls this
    // with the flag already set.
    const bool wasInActivation = FInActivation;
    FInActivation = true;
    try {
        THintWindow::ActivateHint(rect, hint);
    } catch (...) {
        FInActivation = wasInActivation;
        throw;
    }
    FInActivation = wasInActivation;
}

void TUktCustomHintWindow::ActivateHintData(TRect rect, const AnsiString& hint, void* data)
{
    const auto* info = static_cast<const THintInfo*>(data);
    if (!IsWideHintRequest(info)) {
        THintWindow::ActivateHintData(rect, hint, data);
        return;
    }
    const bool wasInActivation = FInActivation;
    FPaintBlocked = true;
    FInActivation = true;
    try {
        THintWindow::ActivateHintData(rect, hint, data);
        // Has to follow the framework's call, which assigns the 8-bit caption itself.
        SetCaption(GetWideHintText(info));
    } catch (...) {
        FInActivation = wasInActivation;
        FPaintBlocked = false;
        throw;
    }
    FInActivation = wasInActivation;
    FPaintBlocked = false;
    // Paint requests that came while painting was blocked drew nothing, so the window is drawn
    // anew once the wide caption stands.
    Invalidate();
}

TRect TUktCustomHintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void* data)
{
    const auto* info = static_cast<const THintInfo*>(data);
    // Measures the same text that ActivateHintData will show, so the window fits it.
    if (IsWideHintRequest(info))
        return CalcWideHintRect(maxWidth, GetWideHintText(info));
    return THintWindow::CalcHintRect(maxWidth, hint, data);
}

TRect TUktCustomHintWindow::CalcWideHintRect(int maxWidth, const WideString& hint)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    TRect rect{0, 0, maxWidth, 0};
    // DT_CALCRECT draws nothing and sets the rectangle to the wrapped text: 80 by 26 pixels end as
    // 86 by 28 with the margins below. A single word wider than maxWidth widens it past that
    // limit.
    DrawTextW(canvas->GetHandle(), hint, -1, &rect, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    rect.Right += 6;
    rect.Bottom += 2;
    return rect;
}

void TUktHintWindow::ActivateHint(TRect rect, const WideString& hint)
{
    const bool wasInActivation = FInActivation;
    // Set before SetCaption, so that CMTextChanged does not resize the window.
    FInActivation = true;
    try {
        SetCaption(hint);
        TUktCustomHintWindow::ActivateHint(rect, UktWideToAnsi(hint));
    } catch (...) {
        FInActivation = wasInActivation;
        throw;
    }
    FInActivation = wasInActivation;
}

void TUktHintWindow::ActivateHintData(TRect rect, const WideString& hint, void* data)
{
    const bool wasInActivation = FInActivation;
    FPaintBlocked = true;
    FInActivation = true;
    try {
        SetCaption(hint);
        // The 8-bit road: the framework's own assignment of the caption must not replace the wide one.
        THintWindow::ActivateHintData(rect, UktWideToAnsi(hint), data);
        // Puts the wide caption back if the framework replaced it; if it did not,
        // UktControl_SetText sees equal texts and does nothing. The call above goes straight to
        // THintWindow because TUktCustomHintWindow would show the control's hint in place of this
        // one for a marked request.
        SetCaption(hint);
    } catch (...) {
        FInActivation = wasInActivation;
        FPaintBlocked = false;
        throw;
    }
    FInActivation = wasInActivation;
    FPaintBlocked = false;
    Invalidate();
}

TRect TUktHintWindow::CalcHintRect(int maxWidth, const WideString& hint, void*)
{
    // The data is ignored: the text passed in is measured even when the request is marked wide.
    return CalcWideHintRect(maxWidth, hint);
}
