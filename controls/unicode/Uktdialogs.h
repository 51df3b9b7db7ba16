// Message dialogs and the one-line input box in wide text. The message dialog is a form the kit lays out
// itself from the measured text, so its text, caption and buttons are wide on every platform.
//
// Every dialog here may be asked for from any thread: a call from a worker thread is shown by the UI
// thread while the worker waits for the answer, and the UI thread's other windows and timers keep running.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktforms.h"
#include "framework/controls/Dialogs.h"

#include <functional>
#include <vector>

class TUktLabel;

// The message form: a TUktForm with the message label. Ctrl+C (Ctrl alone) copies the dialog as text.
class TUktMessageForm : public TUktForm {
public:
    explicit TUktMessageForm(TComponent* owner);
    TUktLabel* Message = nullptr;
    // The dialog as text: dividers of 27 hyphens, the caption, the message, the button captions without
    // "&", each followed by three spaces.
    WideString GetFormText();

private:
    void CustomKeyDown(TObject* sender, Word& key, TShiftState shift);
};

// What the layout of a message dialog is computed from: the dialog font's width of the 52 letters A-Z
// a-z and its height, the single-line width of a button caption ("&" marks removed), the wrapped size of
// the message within a width, and the screen size.
struct TMessageDlgMeasures {
    int LettersWidth = 0;
    int FontHeight = 0;
    std::function<int(const WideString& caption)> CaptionWidth;
    std::function<TSize(const WideString& text, int maxWidth)> TextSize;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
};

struct TMessageDlgLayout {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Left = 0;                 // the form's screen position
    int Top = 0;
    bool HasIcon = false;
    TRect IconBounds;             // left, top, right, bottom
    TRect MessageBounds;
    int ButtonWidth = 0;
    int ButtonHeight = 0;
    int ButtonTop = 0;
    std::vector<TMsgDlgBtn> Buttons;   // in button order
    std::vector<int> ButtonLefts;
};

// The layout for a message, type and buttons; formWidth/formHeight are the form's outer size once its
// client area has the computed size (they only place the form on the screen).
TMessageDlgLayout CalcMessageDlgLayout(const TMessageDlgMeasures& measures, const WideString& msg,
                                       TMsgDlgType type, TMsgDlgButtons buttons, int frameWidth = 0,
                                       int frameHeight = 0);

// The window caption and the component name, caption and modal result of each button; values outside the
// tables raise EUktInternalError ("Unexpected MsgType in GetMessageCaption.", "Unexpected MsgDlgBtn in
// GetButtonCaption.").
WideString GetMessageCaption(int msgType);
WideString GetButtonName(int button);
WideString GetButtonCaption(int button);
int GetButtonModalResult(int button);
// The caption a button shows from now on, in the language of the program; an empty caption brings the
// built-in one back. A value outside the table raises EUktInternalError.
void SetButtonCaption(int button, const WideString& caption);
// The window caption of the message type (warning, error, information, confirmation) from now on; an
// empty caption brings the built-in one back. Another type raises EUktInternalError.
void SetMessageCaption(int msgType, const WideString& caption);

// The built, unshown message form; the caller frees it. Without a default button: OK when present, else
// Yes when present, else Retry.
TUktMessageForm* WideCreateMessageDialog(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons);
TUktMessageForm* WideCreateMessageDialog(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                         TMsgDlgBtn defaultButton);

// Shows the dialog modally and returns its modal result. X/Y place it on the screen (-1: none; both -1
// centres it). The form is freed on every path.
int WideMessageDlgPosHelp(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                          int y, const WideString& helpFileName);
int WideMessageDlgPosHelp(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                          int y, const WideString& helpFileName, TMsgDlgBtn defaultButton);
int WideMessageDlg(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
int WideMessageDlg(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                   TMsgDlgBtn defaultButton);
int WideMessageDlgPos(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y);
int WideMessageDlgPos(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      TMsgDlgBtn defaultButton);
// A message about a state that may end by itself (a broken link, a database that takes no writes):
// while the dialog is open, `holds` is asked a few times a second, and once it answers false the
// dialog closes as if its default button had been pressed, even from under a dialog opened on top of
// it. A dialog script answers it as any other message dialog.
int WideMessageDlgWhile(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                        std::function<bool()> holds);
void WideShowMessage(const WideString& msg);
void WideShowMessagePos(const WideString& msg, int x, int y);
void WideShowMessageFmt(const WideString& msg, TVarRecs params);

// The one-line input box: true and value replaced when confirmed with OK. The edit takes at most 255
// characters.
bool WideInputQuery(const WideString& caption, const WideString& prompt, WideString& value);
WideString WideInputBox(const WideString& caption, const WideString& prompt, const WideString& defaultValue);

// --- file dialogs ----------------------------------------------------------------------------------------

// The open dialog with wide texts. Each wide text is kept beside the framework's 8-bit one and is used
// while the 8-bit value still equals its conversion.
class TUktOpenDialog : public TOpenDialog {
public:
    explicit TUktOpenDialog(TComponent* owner);
    ~TUktOpenDialog() override;
    // Clears Files; on success fills Files with the chosen names and FileName with the first.
    bool Execute() override;

    WideString GetDefaultExt();
    void SetDefaultExt(const WideString& value);
    WideString GetFileName();
    void SetFileName(const WideString& value);
    WideString GetFilter();
    void SetFilter(const WideString& value);
    // A trailing separator is dropped unless a colon stands before it ("C:\" stays).
    WideString GetInitialDir();
    void SetInitialDir(const WideString& value);
    WideString GetTitle();
    void SetTitle(const WideString& value);
    TUktStrings* GetFiles() const { return FFiles.get(); }

    // DefaultExt, FileName, Filter, InitialDir and Title in the form stream, each with its "W" and
    // "_UTF7" companions.
    void DefineProperties(TFiler* filer) override;

protected:
    // OnCanClose sees the chosen names in Files (and FileName); Files is empty again afterwards, until
    // the choice is taken.
    bool DoCanClose() override;

private:
    std::unique_ptr<TUktStringList> FFiles;
    WideString FTitle;
};

class TUktSaveDialog : public TUktOpenDialog {
public:
    explicit TUktSaveDialog(TComponent* owner) : TUktOpenDialog(owner) {}

protected:
    bool IsSaveDialog() const override { return true; }
};

// Asks for a file name (a save dialog with the overwrite prompt when saveDialog); the filter defaults to
// "All files (*.*)|*.*". True and fileName set when the user confirmed.
bool WidePromptForFileName(WideString& fileName, const WideString& filter, const WideString& defaultExt,
                           const WideString& title, const WideString& initialDir, bool saveDialog);
