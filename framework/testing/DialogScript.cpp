// The dialog script: one queue of answers behind the dialog hook and the application's message box hook.
#include "framework/testing/DialogScript.h"

#include "framework/core/SysUtils.h"

namespace {

// Lets a test answer dialogs in advance: the answering methods append functions to one queue, and
// each dialog shown takes the next from the front. Message boxes are turned into the same kind of
// request and so draw on the same queue. An answer sets the choice on the dialog object, if it has
// one to set, and returns the result code. A dialog without an answer, or of another kind than the
// answer expects, raises EInvalidOperation.
template <typename TDialog>
TDialog& DialogOf(const TDialogRequest& request, const char* what)
{
    auto* dialog = dynamic_cast<TDialog*>(request.Dialog);
    if (!dialog)
        throw EInvalidOperation(Format("The scripted answer expects %s, but another dialog was shown", {AnsiString(what)}));
    return *dialog;
}

}  // namespace

TDialogScript::TDialogScript()
{
    // The hook holds a pointer to this object, so the script must stay at its address until the
    // destructor has removed the hook.
    SetDialogHook([this](const TDialogRequest& request) {
        // Recorded before the queue is looked at, so a dialog that fails for want of an answer is
        // listed too.
        FShown.push_back({request.Kind, request.Caption, request.Text, request.Type, request.Buttons,
                          request.DefaultButton, request.Flags});
        if (FAnswers.empty())
            throw EInvalidOperation(Format("No answer is scripted for the dialog \"%s\"",
                                           {request.Text.empty() ? request.Caption : request.Text}));
        // Taken off the queue before it runs, so an answer that shows another dialog gets the next
        // entry and not itself again.
        auto answer = std::move(FAnswers.front());
        FAnswers.pop_front();
        return answer(request);
    });
    SetMessageBoxHook([](const AnsiString& text, const AnsiString& caption, UINT flags) {
        TDialogRequest request;
        request.Kind = dkMessageBox;
        request.Caption = caption;
        request.Text = text;
        request.Flags = flags;
        int answer = 0;
        AskDialogHook(request, answer);
        return answer;
    });
}

TDialogScript::~TDialogScript()
{
    SetDialogHook(nullptr);
    SetMessageBoxHook(nullptr);
}

void TDialogScript::Answer(int result)
{
    FAnswers.push_back([result](const TDialogRequest&) { return result; });
}

void TDialogScript::Press(TMsgDlgBtn button)
{
    FAnswers.push_back([button](const TDialogRequest& request) {
        // Accepts only dkMessage requests that offer the button. A box from the message box hook
        // has the kind dkMessageBox and needs Answer with a result code instead.
        if (request.Kind != dkMessage || !request.Buttons.Contains(button))
            throw EInvalidOperation(Format("The scripted button \"%s\" is not on the dialog \"%s\"",
                                           {MsgDlgButtonCaption(button), request.Text}));
        return MsgDlgButtonResult(button);
    });
}

void TDialogScript::ChooseFiles(const std::vector<AnsiString>& files, int filterIndex)
{
    FAnswers.push_back([files, filterIndex](const TDialogRequest& request) {
        DialogOf<TOpenDialog>(request, "a file dialog").SetChosenFiles(files, filterIndex);
        // The result is converted to int because the queue holds functions that return int.
        return int(mrOk);
    });
}

void TDialogScript::ChooseFolder(const AnsiString& folder)
{
    FAnswers.push_back([folder](const TDialogRequest& request) {
        DialogOf<TFolderDialog>(request, "a folder chooser").SetDirectory(folder);
        return int(mrOk);
    });
}

void TDialogScript::ChooseColor(TColor color)
{
    FAnswers.push_back([color](const TDialogRequest& request) {
        DialogOf<TColorDialog>(request, "a colour dialog").SetColor(color);
        return int(mrOk);
    });
}

void TDialogScript::ChooseFont(const AnsiString& name, int size, TFontStyles style)
{
    FAnswers.push_back([name, size, style](const TDialogRequest& request) {
        // The dialog's own font is changed in place, so no setter call follows.
        TFont* font = DialogOf<TFontDialog>(request, "a font dialog").GetFont();
        font->SetName(name);
        font->SetSize(size);
        font->SetStyle(style);
        return int(mrOk);
    });
}

void TDialogScript::ChoosePrinter(int printerIndex, int copies)
{
    FAnswers.push_back([printerIndex, copies](const TDialogRequest& request) {
        auto& dialog = DialogOf<TPrintDialog>(request, "a print dialog");
        dialog.SetPrinterIndex(printerIndex);
        dialog.SetCopies(copies);
        return int(mrOk);
    });
}

// For cases the other methods don't cover: the action sees the whole request, and what it returns
// becomes the dialog's result.
void TDialogScript::On(std::function<int(const TDialogRequest& request)> action) { FAnswers.push_back(std::move(action)); }
