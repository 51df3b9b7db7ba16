// The toolkit's side of the dialogs: the file, colour, font, print, printer setup, find and replace
// dialogs and the message box.
// Each function shows its dialog modally and reports whether it was confirmed. Only framework .cpp
// files include this header.
#pragma once

#include "framework/controls/Dialogs.h"

#include <vector>

namespace DialogsBackend {

// False when nobody can see a dialog (no widget application, or a headless platform).
bool CanShowDialogs();
// The modal result of the button pressed; escapeResult when the box is closed otherwise.
int ShowMessageBox(const AnsiString& caption, const AnsiString& text, TMsgDlgType type,
                   const std::vector<TMsgDlgBtn>& buttons, TMsgDlgBtn defaultButton, int escapeResult, int x, int y);
bool ShowFileDialog(TOpenDialog& dialog, bool save);
bool ShowFolderDialog(TFolderDialog& dialog);
bool ShowColorDialog(TColorDialog& dialog);
bool ShowFontDialog(TFontDialog& dialog);
bool ShowPrintDialog(TPrintDialog& dialog);
bool ShowPrinterSetupDialog(TPrinterSetupDialog& dialog);
// Modal find (or replace) dialog whose buttons press the dialog's own; true when one was pressed.
bool ShowFindDialog(TFindDialog& dialog, bool replace);

}  // namespace DialogsBackend
