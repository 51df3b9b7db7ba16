// The base every Unicode control of the kit stands on: wide captions and hints kept beside the
// framework's 8-bit ones, the hint split and hint-chain rules, the packed WM_CHAR helpers and the wide
// hint window.
//
// The framework's controls keep their text in UTF-16 already, so a control's wide caption is its own
// text; only the hint, which the framework keeps in 8 bits, needs a helper that holds the wide value.
#pragma once

#include "framework/controls/Controls.h"


// The type of every published wide Caption of the kit's controls.
using TWideCaption = WideString;

// False while the control's action supplies its caption (or hint): the control still shows the action's
// text. This is the storage rule of every wide Caption and Hint.
// The application's switch for shortcuts in hints: on, a hint of a control whose action has a shortcut
// shows the shortcut in parentheses after the text (TUktApplication's HintShortCuts).
extern bool UktHintShortCuts;

bool UktControl_IsCaptionStored(TControl* control);
bool UktControl_IsHintStored(TControl* control);

// The wide caption or text. Setting a value equal to the current one sends no CM_TEXTCHANGED.
WideString UktControl_GetText(TControl* control);
void UktControl_SetText(TControl* control, const WideString& value);
// The helper's stored caption when the control has a helper, else defaultText.
WideString UktControl_GetStoredText(TControl* control, const WideString& defaultText);
void UktControl_SetStoredText(TControl* control, const WideString& value);

// The wide hint: kept while the framework's 8-bit hint still equals its conversion; once the 8-bit hint
// is changed through the framework, the wide hint follows it.
WideString UktControl_GetHint(TControl* control);
void UktControl_SetHint(TControl* control, const WideString& value);

// The first non-empty wide hint from the control up through its parents; empty when there is none.
WideString WideGetHint(TControl* control);
// The part before / after the first "|"; the whole hint when it has none.
WideString WideGetShortHint(const WideString& hint);
WideString WideGetLongHint(const WideString& hint);

// WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH.
bool IsTextMessage(UINT msg);

// A character above 255 travels through 8-bit key handlers as 0xFF in the low half of WParam with the
// character in the high half. Violated requirements (not a WM_CHAR, a high half already set) raise
// EUktInternalError "Assertion failure".
void MakeWMCharMsgSafeForAnsi(TMessage& message);
void RestoreWMCharMsg(TMessage& message);
WideChar GetWideCharFromWMCharMsg(const TMessage& message);
void SetWideCharForWMCharMsg(TMessage& message, WideChar ch);
// Switches the packing to merge a non-zero high half into the character (nothing in the system sets it).
extern bool _IsShellProgramming;

// Prepares a CM_HINTSHOW (LParam: THintInfo*) for a wide hint: a plain hint window request becomes a
// request for the kit's hint window; that request, or one for a class derived from the kit's hint
// window, is marked wide, with the 8-bit hint text set from the wide short hint, followed by
// " (shortcut)" when the control's action has a shortcut. Requests for other hint window classes are
// left alone.
void ProcessCMHintShowMsg(TMessage& message);
// True when the request was marked wide by ProcessCMHintShowMsg.
bool IsWideHintRequest(const THintInfo* info);
// The wide text of a request: the wide short hint while the 8-bit text still equals its conversion (or
// its "hint (shortcut)" form); otherwise the 8-bit text as a handler left it.
WideString GetWideHintText(const THintInfo* info);

// The hint window that shows wide hints.
class TUktCustomHintWindow : public THintWindow {
public:
    explicit TUktCustomHintWindow(TComponent* owner);
    WideString GetCaption();
    void SetCaption(const WideString& value);
    void ActivateHint(TRect rect, const AnsiString& hint) override;
    void ActivateHintData(TRect rect, const AnsiString& hint, void* data) override;
    TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;
    // Word-wrapped text size plus the hint window's margins (6 right, 2 bottom).
    TRect CalcWideHintRect(int maxWidth, const WideString& hint);

protected:
    void Paint() override;
    void CMTextChanged(TMessage& message) override;
    bool FInActivation = false;
    bool FPaintBlocked = false;
};

class TUktHintWindow : public TUktCustomHintWindow {
public:
    using TUktCustomHintWindow::TUktCustomHintWindow;
    using TUktCustomHintWindow::ActivateHint;
    using TUktCustomHintWindow::ActivateHintData;
    using TUktCustomHintWindow::CalcHintRect;
    void ActivateHint(TRect rect, const WideString& hint);
    void ActivateHintData(TRect rect, const WideString& hint, void* data);
    TRect CalcHintRect(int maxWidth, const WideString& hint, void* data);
};
