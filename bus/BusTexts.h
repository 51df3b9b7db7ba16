// The helpers through which the controller bus and the device panels present the language texts: a
// formatter that never trusts its pattern, the conversions between protocol bytes and wide texts, and
// the message-box hook. The texts themselves are the application's language variables (Ulanguage.h),
// read and written on the user-interface thread only; the bus worker is handed no text at all.
#pragma once

#include "language/Ulanguage.h"
#include "framework/core/Types.h"

#include <functional>
#include <initializer_list>

// Fills "%s" and "%d" of a language text with the arguments, in order, and "%%" with "%". The
// pattern comes from an editable language file, so nothing in it can fail: a specifier without an
// argument, or one this formatter does not know, is left in the text as written.
WideString FormatText(const WideString& pattern, std::initializer_list<WideString> args);

// Text helpers between the 8-bit protocol texts and the wide texts on screen. Protocol bytes are
// 7-bit ASCII; a byte above 0x7F (from an unmasked gateway line) is shown as that code point.
WideString WideFromBytes(const AnsiString& bytes);
AnsiString BytesFromWide(const WideString& text);

// A language text as the framework's controls, menus and hints take it: 8-bit text in the process code
// page (UTF-8 unless a program chose another), so Cyrillic and the Latin letters with diacritics arrive
// whole.
AnsiString UiText(const WideString& text);

// The message boxes the bus shows on the user-interface thread.
enum TBusDlgKind { bdkWarning, bdkError, bdkInformation, bdkConfirmation };
enum TBusDlgButton : int { bdbOk = 1, bdbCancel = 2, bdbYes = 4, bdbNo = 8 };
// Results, numbered as the platform's modal results.
enum TBusDlgResult : int { bdrNone = 0, bdrOk = 1, bdrCancel = 2, bdrYes = 6, bdrNo = 7 };

// Shows a modal message box and returns the button chosen. The application points this at its
// Unicode message dialog; while it is unset a box counts as closed, which is Cancel when Cancel is
// offered and the first button otherwise.
using TBusMessageDlg = std::function<int(const WideString& text, TBusDlgKind kind, int buttons)>;
extern TBusMessageDlg BusMessageDlg;

int ShowBusMessage(const WideString& text, TBusDlgKind kind, int buttons);

// A message about a failure that may end while it is open (the link): the box closes by itself, as if
// its first button were pressed, once `holds` answers false. The application points
// BusLapsingMessageDlg at its dialog; unset, the message goes to ShowBusMessage and stays until closed.
using TBusLapsingMessageDlg =
    std::function<int(const WideString& text, TBusDlgKind kind, int buttons, std::function<bool()> holds)>;
extern TBusLapsingMessageDlg BusLapsingMessageDlg;

int ShowBusMessageWhile(const WideString& text, TBusDlgKind kind, int buttons, std::function<bool()> holds);
