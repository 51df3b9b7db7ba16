// Answers every dialog for as long as it lives: message dialogs, message boxes (the application's and
// the free MessageBox) and the common dialogs. Answers are used in the order they were queued; a dialog
// with no answer left raises EInvalidOperation, so a test never waits for a person. It takes over the
// application's message box hook, so it is not combined with TUiScript's message box answers.
#pragma once

#include "framework/controls/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

class TDialogScript {
public:
    // What a dialog showed, kept after the dialog is gone.
    struct TShown {
        TDialogKind Kind = dkMessage;
        AnsiString Caption;
        AnsiString Text;
        TMsgDlgType Type = mtCustom;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn DefaultButton = mbOK;
        UINT Flags = 0;
    };

    TDialogScript();
    ~TDialogScript();
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

    // The next dialog returns this: a modal result (mrYes ...) for a message dialog, an IDxxx value for a
    // message box, mrOk or mrCancel for a common dialog (which then keeps its properties).
    void Answer(int result);
    // The next message dialog presses this button.
    void Press(TMsgDlgBtn button);
    // The next file dialog chooses these files (the first with multi-selection off).
    void ChooseFiles(const std::vector<AnsiString>& files, int filterIndex = 0);
    // The next folder chooser chooses this folder.
    void ChooseFolder(const AnsiString& folder);
    void ChooseColor(TColor color);
    void ChooseFont(const AnsiString& name, int size, TFontStyles style = {});
    void ChoosePrinter(int printerIndex, int copies = 1);
    // The next dialog is handed to action, whose result is the answer.
    void On(std::function<int(const TDialogRequest& request)> action);

    const std::vector<TShown>& Shown() const { return FShown; }
    int Pending() const { return static_cast<int>(FAnswers.size()); }

private:
    std::deque<std::function<int(const TDialogRequest&)>> FAnswers;
    std::vector<TShown> FShown;
};
