// How the application's windows and timers report to the user: a language text, " - " and the
// exception's message, in the modal Unicode message dialog. The dialog goes through one hook so the
// start-up and the timers can be driven headless, and a failing timer cannot stack dialogs.
#pragma once

#include "framework/controls/Dialogs.h"
#include "framework/core/SysUtils.h"

#include <functional>

// Shows a message (its text through MessageText) and returns the modal result (mrOk, mrCancel, ...).
// Unset: WideMessageDlg with help context 0.
using TAppMessageDlg = std::function<int(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons)>;
extern TAppMessageDlg AppMessageDlg;

// A language file has no escapes, and the built-in texts follow it: the four characters "\r\n"
// stand for a line break. Messages show a real one.
WideString MessageText(const WideString& text);

int ShowAppMessage(const WideString& text, TMsgDlgType type = mtError, TMsgDlgButtons buttons = TMsgDlgButtons{mbOK});
// A message about a failure that may end while it is open (the link, the database): the dialog
// closes by itself, as if its default button were pressed, once `holds` answers false. Through the
// hook it is shown as any other message.
int ShowAppMessageWhile(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons, std::function<bool()> holds);

// Points the bus's message hook (the panels' questions, the parameter-write confirmations and errors,
// the worker's failures) at ShowAppMessage, so they show in the same dialog and the same tests script
// them. The program does this before any panel exists; a panel without it answers every question
// with Cancel and shows nothing.
void InstallBusMessageDlg();

// The exception's message as a wide text (messages are 8-bit text in the process code page).
WideString ExceptionText(const std::exception& error);
// text + separator + the exception's message.
WideString MessageWith(const WideString& text, const std::exception& error, const WideString& separator = u" - ");
