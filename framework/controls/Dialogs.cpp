// Message dialogs and common dialogs: the dialog hook first, the toolkit's dialog otherwise. A dialog
// asked for on a worker thread is shown by the UI thread while the worker waits, so the hook and the
// toolkit only ever run on the UI thread.
#include "framework/controls/Dialogs.h"

#include "framework/controls/Printers.h"
#include "framework/controls/qt/DialogsBackend.h"
#include "framework/system/EventLoop.h"

#include <atomic>
#include <iostream>

namespace {

// Shows message, file, folder, colour, font, printer and find dialogs, each through the same path.
// The work moves to the UI thread, ends the mouse capture and offers a request to the single
// installed hook; only when there is no hook does a native dialog open. The component dialogs
// share Run, which puts OnShow and OnClose around that step, and their Execute methods then check
// or apply what was chosen. Message dialogs return a modal result, while Execute returns whether
// the choice was taken.
TDialogHook& Hook()
{
    // A function-local static is built on first use, so a hook can be installed even while other
    // units are still initialising their globals.
    static TDialogHook hook;
    return hook;
}

// Runs work on the UI thread and returns its result; a failure there is raised on the caller's thread.
int OnUiThread(const std::function<int()>& work)
{
    // Work already on the UI thread runs directly. This also covers nested calls, such as
    // AskDialogHook inside RunMessageDlg, which must not post to the thread they occupy and wait.
    if (IsUiThread())
        return work();
    // The posted work refers to these locals on the caller's stack, so this function must not
    // return before done is set.
    std::atomic<bool> done{false};
    int result = 0;
    std::exception_ptr error;
    const bool posted = PostToUiThread([&] {
        try {
            result = work();
        } catch (...) {
            // The exception is kept here so that it does not escape into the event loop; the
            // waiting caller rethrows it.
            error = std::current_exception();
        }
        // Set last, after result or error is written: the atomic store makes both visible to the
        // caller that reads true. Waking before it could let the waiter check too early and sleep
        // again.
        done = true;
        WakeUiWaiters();
    });
    // Work that was not posted will not run, so waiting for done would never end.
    if (!posted)
        throw EInvalidOperation("The dialog cannot be shown: the user interface has ended");
    WaitServingUiThread([&] { return done.load(); });
    if (error)
        std::rethrow_exception(error);
    return result;
}

// Fixes the order in which buttons reach the native box, whatever the order in the caller's set:
// {mbCancel, mbYes} is passed as Yes, Cancel.
constexpr TMsgDlgBtn AllButtons[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

// The button Escape presses: Cancel, else No, else OK.
TMsgDlgBtn EscapeButton(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel))
        return mbCancel;
    if (buttons.Contains(mbNo))
        return mbNo;
    // Also returned when the set holds none of the three, so the caller must check membership
    // before using it.
    return mbOK;
}

int RunMessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int x, int y)
{
    // Checked before the switch to the UI thread, so a bad type raises at once, with the capture
    // untouched and the hook not asked.
    if (static_cast<int>(type) < mtWarning || static_cast<int>(type) > mtCustom)
        throw EInvalidOperation(Format("Unexpected message type %d", {static_cast<int>(type)}));
    return OnUiThread([&] {
        // A message box is modal: it ends the mouse capture, as a modal form does.
        SetCaptureControl(nullptr);
        TDialogRequest request;
        request.Kind = dkMessage;
        request.Caption = MsgDlgTypeCaption(type);
        request.Text = msg;
        request.Type = type;
        request.Buttons = buttons;
        request.DefaultButton = defaultButton;
        int answer = 0;
        // The hook's answer is returned as it is, without checking that it belongs to one of the
        // requested buttons.
        if (AskDialogHook(request, answer))
            return answer;
        std::vector<TMsgDlgBtn> shown;
        for (TMsgDlgBtn button : AllButtons)
            if (buttons.Contains(button))
                shown.push_back(button);
        const TMsgDlgBtn escape = EscapeButton(buttons);
        // {mbYes, mbNo} gives mrNo; {mbAbort, mbRetry} has no escape button, as mbOK is not in the
        // set, and gives mrCancel.
        const int escapeResult = buttons.Contains(escape) ? MsgDlgButtonResult(escape) : mrCancel;
        if (!DialogsBackend::CanShowDialogs()) {
            // Nobody could answer: the message goes to the error stream, the default button answers.
            std::cerr << request.Caption << ": " << msg << '\n';
            // The default may be missing from the set: {mbAbort, mbIgnore} gets mbRetry from
            // DefaultMsgDlgButton, so the answer falls back to escapeResult, here mrCancel.
            return buttons.Contains(defaultButton) ? MsgDlgButtonResult(defaultButton) : escapeResult;
        }
        return DialogsBackend::ShowMessageBox(request.Caption, msg, type, shown, defaultButton, escapeResult, x, y);
    });
}

}  // namespace

AnsiString MsgDlgButtonCaption(TMsgDlgBtn button)
{
    // Indexed by the button's ordinal, so the entries must keep the order of TMsgDlgBtn, with
    // mbHelp last because the range check ends there.
    static const char* const captions[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore",
                                           "&All", "N&o to All", "Yes to &All", "&Help"};
    if (static_cast<int>(button) < 0 || static_cast<int>(button) > mbHelp)
        throw EInvalidOperation(Format("Unexpected message dialog button %d", {static_cast<int>(button)}));
    return captions[button];
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn button)
{
    // Same ordinal order as the captions. Help has no result of its own and maps to mrNone.
    static const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                           mrAll, mrNoToAll, mrYesToAll, mrNone};
    if (static_cast<int>(button) < 0 || static_cast<int>(button) > mbHelp)
        throw EInvalidOperation(Format("Unexpected message dialog button %d", {static_cast<int>(button)}));
    return results[button];
}

AnsiString MsgDlgTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    // A custom message carries the application's title, or an empty caption while no application
    // object exists.
    case mtCustom: return Application ? Application->GetTitle() : AnsiString();
    }
    throw EInvalidOperation(Format("Unexpected message type %d", {static_cast<int>(type)}));
}

TMsgDlgBtn DefaultMsgDlgButton(TMsgDlgButtons buttons)
{
    // Prefers OK, then Yes. The final mbRetry is returned without checking that the set holds it.
    if (buttons.Contains(mbOK))
        return mbOK;
    if (buttons.Contains(mbYes))
        return mbYes;
    return mbRetry;
}

// Passing an empty hook removes the installed one, and dialogs go back to the native path.
void SetDialogHook(TDialogHook hook) { Hook() = std::move(hook); }

bool DialogHookInstalled() { return static_cast<bool>(Hook()); }

bool AskDialogHook(const TDialogRequest& request, int& answer)
{
    // False means nobody was asked and answer is unchanged; callers then go on to the native
    // dialog.
    if (!Hook())
        return false;
    answer = OnUiThread([&] { return Hook()(request); });
    return true;
}

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return MessageDlg(msg, type, buttons, helpCtx, DefaultMsgDlgButton(buttons));
}

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int, TMsgDlgBtn defaultButton)
{
    return RunMessageDlg(msg, type, buttons, defaultButton, -1, -1);
}

int MessageDlgPos(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int, int x, int y)
{
    return RunMessageDlg(msg, type, buttons, DefaultMsgDlgButton(buttons), x, y);
}

void ShowMessage(const AnsiString& msg) { ShowMessagePos(msg, -1, -1); }

void ShowMessagePos(const AnsiString& msg, int x, int y) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, x, y); }

void ShowMessageFmt(const AnsiString& msg, TVarRecs params) { ShowMessage(Format(msg, params)); }

int MessageBox(HWND, const AnsiString& text, const AnsiString& caption, UINT flags)
{
    return OnUiThread([&] {
        SetCaptureControl(nullptr);
        TDialogRequest request;
        request.Kind = dkMessageBox;
        request.Caption = caption;
        request.Text = text;
        request.Flags = flags;
        int answer = 0;
        if (AskDialogHook(request, answer))
            return answer;
        // Tested only after the hook, so a hook can answer message boxes in a program that has no
        // application object.
        if (!Application)
            throw EInvalidOperation("A message box needs the application object");
        return Application->MessageBox(text, caption, flags);
    });
}

// --- TCommonDialog -------------------------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

bool TCommonDialog::Run(TDialogKind kind, const std::function<bool()>& showNative)
{
    return OnUiThread([&] {
        // A dialog runs modally, as a modal form does, and ends the mouse capture of the control that
        // opened it (a double click opens many): left in place, the capture would take the next click
        // anywhere in the window once the dialog is gone, and that click would be lost.
        SetCaptureControl(nullptr);
        // Outside the try block: if OnShow throws, the dialog is not shown and OnClose does not
        // fire.
        DoShow();
        bool confirmed = false;
        try {
            TDialogRequest request;
            request.Kind = kind;
            request.Dialog = this;
            int answer = 0;
            // Only mrOk confirms; another answer from the hook, such as mrYes, counts as
            // cancelled. With neither a hook nor a usable display, confirmed stays false too.
            if (AskDialogHook(request, answer))
                confirmed = answer == mrOk;
            else if (DialogsBackend::CanShowDialogs())
                confirmed = showNative();
        } catch (...) {
            // OnClose fires on failure as well, so each completed OnShow is paired with it before
            // the exception travels on.
            DoClose();
            throw;
        }
        // OnClose comes before the caller looks at the choice. A file choice refused afterwards
        // therefore brings another OnShow and OnClose pair on the next round.
        DoClose();
        return confirmed ? 1 : 0;
    }) != 0;
}

void TCommonDialog::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(this);
}

// --- TOpenDialog ---------------------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetChosenFiles(const std::vector<AnsiString>& files, int filterIndex)
{
    FFiles->Clear();
    for (const AnsiString& file : files) {
        FFiles->Add(file);
        // Without ofAllowMultiSelect only the first file is kept: {a, b} leaves just a in the
        // list.
        if (!FOptions.Contains(ofAllowMultiSelect))
            break;
    }
    FFileName = files.empty() ? AnsiString() : files.front();
    // A filter index of zero or less keeps the current one.
    if (filterIndex > 0)
        FFilterIndex = filterIndex;
}

bool TOpenDialog::AcceptChoice()
{
    if (FFileName.empty())
        return false;
    // Cleared on each attempt, so a mismatch from a refused choice does not carry over to the
    // next.
    FOptions -= ofExtensionDifferent;
    if (!FDefaultExt.empty()) {
        // The default extension may be given with or without its dot. With "txt", "report" becomes
        // "report.txt", "report.TXT" matches, and "report.csv" keeps its name but sets
        // ofExtensionDifferent.
        const AnsiString wanted = FDefaultExt.front() == '.' ? FDefaultExt : "." + FDefaultExt;
        for (int i = 0; i < FFiles->GetCount(); ++i) {
            AnsiString name = FFiles->Get(i);
            const AnsiString ext = ExtractFileExt(name);
            if (ext.empty())
                FFiles->Put(i, name + wanted);
            else if (!SameText(ext, wanted))
                FOptions += ofExtensionDifferent;
        }
        // Extensions were added in the list only, so the single name is copied back from its first
        // entry. The existence checks below rely on these final names.
        if (FFiles->GetCount() > 0)
            FFileName = FFiles->Get(0);
    }
    if (FOptions.Contains(ofFileMustExist) && !IsSaveDialog()) {
        for (int i = 0; i < FFiles->GetCount(); ++i)
            if (!FileExists(FFiles->Get(i))) {
                // The first missing file ends the check, and returning false makes Execute open
                // the dialog again.
                MessageDlg(FFiles->Get(i) + "\nFile not found.\nCheck the file name and try again.", mtWarning, {mbOK}, 0);
                return false;
            }
    }
    // The question is asked only if the earlier conditions hold, and anything but Yes refuses the
    // choice.
    if (FOptions.Contains(ofOverwritePrompt) && IsSaveDialog() && FileExists(FFileName)
        && MessageDlg(FFileName + " already exists.\nDo you want to replace it?", mtWarning, {mbYes, mbNo}, 0) != mrYes)
        return false;
    // The handler comes last, so it sees completed names that have already passed the built-in
    // checks.
    return DoCanClose();
}

bool TOpenDialog::DoCanClose()
{
    // Starts as true, so a choice is accepted when there is no handler or the handler leaves the
    // flag alone.
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(this, canClose);
    return canClose;
}

bool TOpenDialog::Execute()
{
    // A refused choice keeps the dialog open: the person (or the script) chooses again.
    const TDialogKind kind = IsSaveDialog() ? dkSave : dkOpen;
    for (;;) {
        // Empties the list before each round, so names from a refused round cannot pass for the
        // new choice. FFileName stays as it was.
        FFiles->Clear();
        const bool confirmed = Run(kind, [this] { return DialogsBackend::ShowFileDialog(*this, IsSaveDialog()); });
        if (!confirmed)
            return false;
        // Covers an answer that sets only the file name: AcceptChoice works through the list, so
        // the name must be in it.
        if (FFiles->GetCount() == 0 && !FFileName.empty())
            FFiles->Add(FFileName);
        if (AcceptChoice())
            return true;
    }
}

// --- TFolderDialog ----------------------------------------------------------------------------------------

bool TFolderDialog::Execute()
{
    const AnsiString before = FDirectory;
    if (!Run(dkFolder, [this] { return DialogsBackend::ShowFolderDialog(*this); }))
        return false;
    AnsiString chosen = ExpandFileName(FDirectory);
    // Drops trailing slashes but keeps the root: "/tmp//" becomes "/tmp", while "/" stays.
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    // The emptiness test uses the raw choice rather than the expanded path. A refused folder
    // restores the earlier directory and, unlike a refused file, does not reopen the dialog.
    if (FDirectory.empty() || !DirectoryExists(chosen)) {
        FDirectory = before;
        return false;
    }
    FDirectory = chosen;
    return true;
}

// --- TColorDialog, TFontDialog ---------------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute()
{
    return Run(dkColor, [this] { return DialogsBackend::ShowColorDialog(*this); });
}

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute()
{
    return Run(dkFont, [this] { return DialogsBackend::ShowFontDialog(*this); });
}

// --- TPrintDialog ----------------------------------------------------------------------------------------

bool TPrintDialog::ApplyChoice()
{
    TPrinter* printer = Printer();
    // Here -2 means that no printer index has been set, and the printer then keeps its current
    // one.
    if (FPrinterIndex != -2)
        printer->SetPrinterIndex(FPrinterIndex);
    // Copies are raised to at least one: 0 or -3 becomes 1.
    printer->SetCopies(FCopies < 1 ? 1 : FCopies);
    return true;
}

bool TPrintDialog::Execute()
{
    // Filled in only while unset, so an index set beforehand, or left by an earlier run, is what
    // the dialog starts from.
    if (FPrinterIndex == -2)
        FPrinterIndex = Printer()->GetPrinterIndex();
    if (!Run(dkPrint, [this] { return DialogsBackend::ShowPrintDialog(*this); }))
        return false;
    return ApplyChoice();
}

// --- TPrinterSetupDialog ---------------------------------------------------------------------------------

bool TPrinterSetupDialog::Execute()
{
    TPrinter* printer = Printer();
    // Both fields are reloaded from the printer on every call, so values assigned before Execute
    // are overwritten. The printer itself changes only after confirmation.
    FPrinterIndex = printer->GetPrinterIndex();
    FOrientation = printer->GetOrientation();
    if (!Run(dkPrinterSetup, [this] { return DialogsBackend::ShowPrinterSetupDialog(*this); }))
        return false;
    // An index outside the printer list, such as -1, leaves the selected printer alone; the
    // orientation is still applied.
    if (FPrinterIndex >= 0 && FPrinterIndex < printer->GetPrinters()->GetCount())
        printer->SetPrinterIndex(FPrinterIndex);
    printer->SetOrientation(FOrientation);
    return true;
}

// --- TFindDialog, TReplaceDialog ---------------------------------------------------------------------------

bool TFindDialog::Execute()
{
    FPressed = false;
    const bool confirmed =
        Run(IsReplaceDialog() ? dkReplace : dkFind, [this] { return DialogsBackend::ShowFindDialog(*this, IsReplaceDialog()); });
    // A scripted answer confirms without pressing: it presses the button its Options name, once.
    if (confirmed && !FPressed) {
        // Replace All is tested first, so it wins when both replace options are set. A plain find
        // dialog ignores them and presses Find Next.
        if (IsReplaceDialog() && FOptions.Contains(frReplaceAll))
            PressReplaceAll();
        else if (IsReplaceDialog() && FOptions.Contains(frReplace))
            PressReplace();
        else
            PressFindNext();
    }
    // Reports whether a button was pressed since the call began, so it can be true even if the
    // dialog was then closed without confirming.
    return FPressed;
}

void TFindDialog::Press(TFindOption button)
{
    // Leaves exactly one of the three action options set and the other options untouched. The
    // Press methods call this before firing the event, so the handler can read the pressed button
    // from the options.
    FPressed = true;
    FOptions -= frFindNext;
    FOptions -= frReplace;
    FOptions -= frReplaceAll;
    FOptions += button;
}

void TFindDialog::PressFindNext()
{
    Press(frFindNext);
    Find();
}

void TFindDialog::PressReplace()
{
    Press(frReplace);
    Replace();
}

void TFindDialog::PressReplaceAll()
{
    Press(frReplaceAll);
    // Replace and Replace All fire the same OnReplace event; only the option set by Press tells
    // them apart.
    Replace();
}

void TFindDialog::Find()
{
    if (OnFind)
        OnFind(this);
}

void TFindDialog::Replace()
{
    if (OnReplace)
        OnReplace(this);
}
