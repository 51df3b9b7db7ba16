// How the application's windows and timers report to the user: a language text, " - " and the
// exception's message, in the modal Unicode message dialog. The dialog goes through one hook so the
// start-up and the timers can be driven headless, and a failing timer cannot stack dialogs.
#pragma once

#include "framework/controls/Dialogs.h"
#include "framework/core/SysUtils.h"

#include <functional>

// Shows a message and returns the modal result (mrOk, mrCancel, ...). Unset: WideMessageDlg with help
// context 0.
using TAppMessageDlg = std::function<int(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons)>;
extern TAppMessageDlg AppMessageDlg;

int ShowAppMessage(const WideString& text, TMsgDlgType type = mtError, TMsgDlgButtons buttons = TMsgDlgButtons{mbOK});

// The exception's message as a wide text (messages are 8-bit text in the process code page).
WideString ExceptionText(const std::exception& error);
// text + separator + the exception's message.
WideString MessageWith(const WideString& text, const std::exception& error, const WideString& separator = u" - ");
