// The standard help, dialog, file, search, font, colour and print actions, and the hint action.
#include "framework/controls/StdActns.h"

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/TextSearch.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Desktop.h"

namespace {

// An action is offered to the focused control and the forms; when none of them takes it (no window is
// active) an action that needs no particular target serves itself, and one that does is disabled.
bool ServeAsOwnTarget(TCustomAction& action, bool handled, bool execute)
{
    // The callers run the base class's Execute or Update first and pass its answer in here, so the
    // action serves itself only when that answer was false.
    if (handled)
        return true;
    // An action without a list passes this check; one in a list serves itself only while the
    // list's state is asNormal.
    if (action.GetActionList() && action.GetActionList()->GetState() != asNormal)
        return false;
    // Only execution is refused for a disabled action. An update must go on, because UpdateTarget
    // is what can enable the action again.
    if (execute && !action.GetEnabled())
        return false;
    // A null target means "no control offered". Help and dialog actions accept it; a search action
    // accepts it only when its Control is set, since EditOf finds no focused edit in a null
    // target.
    if (!action.HandlesTarget(nullptr)) {
        // Nothing to work on (a search with no edit to search): the action cannot run.
        if (!execute)
            action.SetEnabled(false);
        return false;
    }
    if (execute)
        action.ExecuteTarget(nullptr);
    else
        action.UpdateTarget(nullptr);
    return true;
}

// The first match of what in text at or after from (down), or ending at or before from (up); -1 when none.
int FindInText(const WideString& text, const WideString& what, int from, TFindOptions options)
{
    // The direction decides which end of the range `from` is: in a text of 10 characters, 4 gives
    // the range 4 to 10 going down and 0 to 4 going up.
    const TTextSearchOptions search{.Down = options.Contains(frDown),
                                    .MatchCase = options.Contains(frMatchCase),
                                    .WholeWord = options.Contains(frWholeWord)};
    return search.Down ? FindTextIn(text, what, from, static_cast<int>(text.size()), search)
                       : FindTextIn(text, what, 0, from, search);
}

}  // namespace

// --- THintAction ---------------------------------------------------------------------------------------

THintAction::THintAction(TComponent* owner) : TCustomAction(owner) { SetDisableIfNoHandler(false); }

// The hint display is asked only when the base class's Execute returns false, so a hint that was
// handled is not shown a second time.
bool THintAction::Execute() { return TCustomAction::Execute() || DisplayHintAction(*this); }

// --- help ----------------------------------------------------------------------------------------------

THelpAction::THelpAction(TComponent* owner) : TAction(owner) { SetDisableIfNoHandler(false); }

bool THelpAction::Execute() { return ServeAsOwnTarget(*this, TAction::Execute(), true); }

bool THelpAction::Update() { return ServeAsOwnTarget(*this, TAction::Update(), false); }

// Sets the state both ways on each update, so the action comes back once a help file is set.
// Without an Application it is disabled.
void THelpAction::UpdateTarget(TObject*) { SetEnabled(Application && !Application->GetHelpFile().empty()); }

void THelpContents::ExecuteTarget(TObject*)
{
    if (Application)
        Application->HelpCommand(HELP_FINDER, 0);
}

void THelpTopicSearch::ExecuteTarget(TObject*)
{
    if (Application)
        Application->HelpCommand(HELP_PARTIALKEY, 0);
}

void THelpOnHelp::ExecuteTarget(TObject*)
{
    if (Application)
        Application->HelpCommand(HELP_HELPONHELP, 0);
}

void THelpContextAction::ExecuteTarget(TObject*)
{
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    if (Application && form && form->GetHelpContext() != 0)
        Application->HelpContext(form->GetHelpContext());
}

void THelpContextAction::UpdateTarget(TObject* target)
{
    // The base class must run first: it sets Enabled from the help file alone, and the test below
    // can only switch it off. In the other order a form without a help context would end up
    // enabled.
    THelpAction::UpdateTarget(target);
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    if (!form || form->GetHelpContext() == 0)
        SetEnabled(false);
}

// --- TCommonDialogAction -------------------------------------------------------------------------------

TCommonDialogAction::TCommonDialogAction(TComponent* owner) : TCustomAction(owner) { SetDisableIfNoHandler(false); }

bool TCommonDialogAction::Execute() { return ServeAsOwnTarget(*this, TCustomAction::Execute(), true); }

bool TCommonDialogAction::Update() { return ServeAsOwnTarget(*this, TCustomAction::Update(), false); }

TCommonDialog* TCommonDialogAction::GetDialog()
{
    // The dialog is made once and kept, so its options and texts last from one execution to the
    // next.
    if (!FDialog) {
        const TCommonDialogClass dialogClass = GetDialogClass();
        // The base GetDialogClass returns an empty function, which tests false here; callers must
        // then cope with nullptr.
        if (!dialogClass)
            return nullptr;
        FDialog = dialogClass(this);
        FDialog->SetName("Dialog");
        // FDialog is already set at this point, so an override that calls GetDialog gets this
        // dialog instead of making another.
        DialogCreated(FDialog);
    }
    return FDialog;
}

void TCommonDialogAction::ExecuteTarget(TObject*)
{
    // Cleared before anything can fail, so a missing dialog or an exception leaves false and not
    // the result of an earlier run.
    FExecuteResult = false;
    TCommonDialog* dialog = GetDialog();
    if (!dialog)
        return;
    // The dialog exists by now, so this handler can fill it in before it is shown.
    if (BeforeExecute)
        BeforeExecute(this);
    FExecuteResult = dialog->Execute();
    if (FExecuteResult) {
        if (OnAccept)
            OnAccept(this);
    } else if (OnCancel) {
        OnCancel(this);
    }
}

// --- file actions --------------------------------------------------------------------------------------

TCommonDialogClass TFileAction::GetDialogClass() const { return CommonDialogClassOf<TOpenDialog>(); }

TCommonDialogClass TFileSaveAs::GetDialogClass() const { return CommonDialogClassOf<TSaveDialog>(); }

TCommonDialogClass TFilePrintSetup::GetDialogClass() const { return CommonDialogClassOf<TPrinterSetupDialog>(); }

void TFileOpenWith::ExecuteTarget(TObject* target)
{
    AnsiString file = FFileName;
    if (file.empty()) {
        // Runs the whole dialog sequence, so OnAccept has fired before the chosen file is opened.
        TFileOpen::ExecuteTarget(target);
        if (!FExecuteResult)
            return;
        // GetDialog cannot return null here, because a true result means that the dialog was
        // executed.
        file = GetDialog()->GetFileName();
    } else {
        // No dialog is shown on this path and none of its events fire, so the result is set by
        // hand.
        FExecuteResult = true;
    }
    if (!OpenDocument(file))
        throw EInOutError(Format("Cannot open \"%s\": it is not an existing document", {file}));
}

TFileExit::TFileExit(TComponent* owner) : TCustomAction(owner) { SetDisableIfNoHandler(false); }

bool TFileExit::Execute() { return ServeAsOwnTarget(*this, TCustomAction::Execute(), true); }

bool TFileExit::Update() { return ServeAsOwnTarget(*this, TCustomAction::Update(), false); }

void TFileExit::ExecuteTarget(TObject*)
{
    if (!Application)
        return;
    if (TCustomForm* mainForm = Application->GetMainForm())
        mainForm->Close();
    else
        Application->Terminate();
}

// --- search actions ------------------------------------------------------------------------------------

TSearchAction::TSearchAction(TComponent* owner) : TCommonDialogAction(owner) {}

TSearchAction::~TSearchAction() { SetControl(nullptr); }

void TSearchAction::SetControl(TCustomEdit* value)
{
    if (value == FControl)
        return;
    // Control and the remembered edit can be the same object and share one registration.
    // Withdrawing it while FEdit still points there would leave FEdit dangling once that edit is
    // destroyed. SetEdit has the mirrored test.
    if (FControl && FControl != FEdit)
        FControl->RemoveFreeNotification(this);
    FControl = value;
    if (value)
        value->FreeNotification(this);
}

void TSearchAction::Notification(TComponent* component, TOperation operation)
{
    TCommonDialogAction::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FControl)
        FControl = nullptr;
    // Tested separately from FControl, not as an else, because one edit can be held in both
    // fields.
    if (component == FEdit)
        FEdit = nullptr;
}

void TSearchAction::SetEdit(TCustomEdit* value)
{
    if (value == FEdit)
        return;
    if (FEdit && FEdit != FControl)
        FEdit->RemoveFreeNotification(this);
    FEdit = value;
    if (value)
        value->FreeNotification(this);
}

TCommonDialogClass TSearchAction::GetDialogClass() const { return CommonDialogClassOf<TFindDialog>(); }

void TSearchAction::DialogCreated(TCommonDialog* dialog)
{
    // The dialog's find event searches FEdit, the edit remembered when the action ran. By then the
    // focus may be in the dialog, so EditOf could no longer recognise the edit by its focus.
    if (auto* find = dynamic_cast<TFindDialog*>(dialog))
        find->OnFind = [this](TObject*) { Search(); };
}

TCustomEdit* TSearchAction::EditOf(TObject* target) const
{
    if (FControl)
        return FControl;
    // Without a Control the target must be an edit that has the focus. A null target or another
    // kind of control gives nullptr, which HandlesTarget turns into a refusal.
    auto* edit = dynamic_cast<TCustomEdit*>(target);
    return edit && edit->Focused() ? edit : nullptr;
}

bool TSearchAction::HandlesTarget(TObject* target) { return EditOf(target) != nullptr; }

void TSearchAction::UpdateTarget(TObject* target)
{
    TCustomEdit* edit = EditOf(target);
    SetEnabled(edit && !edit->GetWideText().empty());
}

void TSearchAction::ExecuteTarget(TObject* target)
{
    // The edit is remembered before the dialog is shown, because the dialog's find event can call
    // Search, which works on FEdit alone.
    SetEdit(EditOf(target));
    TCommonDialogAction::ExecuteTarget(target);
}

void TSearchAction::SearchIn(TObject* target)
{
    // Skips the dialog that ExecuteTarget would show, but remembers the edit in the same way, so a
    // later search from the dialog works on it too.
    TCustomEdit* edit = EditOf(target);
    if (!edit)
        return;
    SetEdit(edit);
    Search();
}

bool TSearchAction::Search()
{
    TFindDialog* dialog = GetDialog();
    // FEdit is null before the first execution and again after its edit has been destroyed (see
    // Notification).
    if (!FEdit || !dialog)
        return false;
    const WideString text = FEdit->GetWideText();
    TFindOptions options = dialog->GetOptions();
    // The replace dialog has no direction: it walks the text from the caret onwards.
    if (dynamic_cast<TReplaceDialog*>(dialog))
        options += frDown;
    const int selStart = FEdit->GetSelStart();
    // With a selection at 4 of length 3, a search down starts at 7, so the match just selected is
    // not found again, and a search up takes matches ending at 4 or earlier. With FFindFirst the
    // selection is ignored and the search starts at the text's start (down) or its end (up).
    int from;
    if (options.Contains(frDown))
        from = FFindFirst ? 0 : selStart + FEdit->GetSelLength();
    else
        from = FFindFirst ? static_cast<int>(text.size()) : selStart;
    const WideString what = AnsiToWide(dialog->GetFindText());
    const int found = FindInText(text, what, from, options);
    // A failed search leaves the edit's selection as it was.
    if (found < 0) {
        ReportNotFound();
        return false;
    }
    // Selecting the match is also what moves the search on: unless FFindFirst is set, the next
    // call starts from this selection.
    FEdit->SetSelStart(found);
    FEdit->SetSelLength(static_cast<int>(what.size()));
    return true;
}

// Needs an existing dialog; Search and Replace both check for one before they get here.
void TSearchAction::ReportNotFound()
{
    ShowMessage(Format("Search string '%s' not found", {GetDialog()->GetFindText()}));
}

TCommonDialogClass TSearchReplace::GetDialogClass() const { return CommonDialogClassOf<TReplaceDialog>(); }

void TSearchReplace::DialogCreated(TCommonDialog* dialog)
{
    // The base class wires the find event; without this call the replace dialog could only
    // replace.
    TSearchAction::DialogCreated(dialog);
    if (auto* replace = dynamic_cast<TReplaceDialog*>(dialog))
        replace->OnReplace = [this](TObject*) { Replace(); };
}

void TSearchReplace::Replace()
{
    TReplaceDialog* dialog = GetDialog();
    if (!FEdit || !dialog)
        return;
    const WideString what = AnsiToWide(dialog->GetFindText());
    const WideString replacement = AnsiToWide(dialog->GetReplaceText());
    TFindOptions options = dialog->GetOptions();
    options += frDown;
    // Replace All moves on by the length of the sought text, which would be 0 here, so an empty
    // text is turned away first.
    if (what.empty())
        return;
    if (options.Contains(frReplaceAll)) {
        // One pass over the text, continuing after each replacement, so a replacement that contains
        // the text itself is not replaced again.
        const WideString text = FEdit->GetWideText();
        // `copied` is the end of the part of the text already dealt with. Replacing "-" by "--" in
        // "a-b-c": the match at 1 gives "a--" and copied 2, the match at 3 gives "a--b--" and
        // copied 4, and the rest "c" is added after the loop.
        WideString result;
        int copied = 0;
        int replaced = 0;
        for (int found = FindInText(text, what, 0, options); found >= 0;
             found = FindInText(text, what, found + static_cast<int>(what.size()), options)) {
            result.append(text, static_cast<size_t>(copied), static_cast<size_t>(found - copied));
            result += replacement;
            copied = found + static_cast<int>(what.size());
            ++replaced;
        }
        // Without a match the edit's text and selection stay untouched.
        if (replaced == 0) {
            ReportNotFound();
            return;
        }
        result.append(text, static_cast<size_t>(copied), WideString::npos);
        // The caret goes right after the last replacement: the new length less the unchanged tail.
        // For "a--b--c" that is 7 - (5 - 4) = 6.
        const int caret = static_cast<int>(result.size() - (text.size() - static_cast<size_t>(copied)));
        FEdit->SetWideText(result);
        FEdit->SetSelStart(caret);
        FEdit->SetSelLength(0);
        return;
    }
    // Replace the selection when it is the text sought, then select the next match.
    const int selStart = FEdit->GetSelStart();
    // Searching from the selection's start and expecting the match right there applies the
    // match-case and whole-word options as well, which comparing the strings would not. A
    // selection that fails the test is left alone, and the call only moves to the next match.
    if (FEdit->GetSelLength() == static_cast<int>(what.size())
        && FindInText(FEdit->GetWideText(), what, selStart, options) == selStart)
        FEdit->SetSelTextW(replacement);
    Search();
}

TSearchFindFirst::TSearchFindFirst(TComponent* owner) : TSearchAction(owner) { FFindFirst = true; }

TSearchFindNext::TSearchFindNext(TComponent* owner) : TCustomAction(owner) { SetDisableIfNoHandler(false); }

// Withdraws the notification, so SearchFind does not later notify an action that is gone.
TSearchFindNext::~TSearchFindNext() { SetSearchFind(nullptr); }

void TSearchFindNext::SetSearchFind(TSearchFind* value)
{
    if (value == FSearchFind)
        return;
    if (FSearchFind)
        FSearchFind->RemoveFreeNotification(this);
    FSearchFind = value;
    if (value)
        value->FreeNotification(this);
}

void TSearchFindNext::Notification(TComponent* component, TOperation operation)
{
    TCustomAction::Notification(component, operation);
    if (operation == opRemove && component == FSearchFind)
        FSearchFind = nullptr;
}

bool TSearchFindNext::Execute() { return ServeAsOwnTarget(*this, TCustomAction::Execute(), true); }

bool TSearchFindNext::Update() { return ServeAsOwnTarget(*this, TCustomAction::Update(), false); }

// Asks SearchFind, so both actions accept the same targets; without a SearchFind there is nothing
// to repeat and the action is refused.
bool TSearchFindNext::HandlesTarget(TObject* target) { return FSearchFind && FSearchFind->HandlesTarget(target); }

void TSearchFindNext::UpdateTarget(TObject*)
{
    // With no text yet the action stays enabled: it asks with SearchFind's dialog.
    SetEnabled(FSearchFind && FSearchFind->GetEnabled());
}

void TSearchFindNext::ExecuteTarget(TObject* target)
{
    if (!FSearchFind)
        return;
    // GetDialog makes the dialog on first use, so this works even when SearchFind has not run yet.
    if (FSearchFind->GetDialog()->GetFindText().empty())
        FSearchFind->ExecuteTarget(target);
    else
        FSearchFind->SearchIn(target);
}

// --- font, colour, print -------------------------------------------------------------------------------

TCommonDialogClass TFontEdit::GetDialogClass() const { return CommonDialogClassOf<TFontDialog>(); }

TCommonDialogClass TColorSelect::GetDialogClass() const { return CommonDialogClassOf<TColorDialog>(); }

TCommonDialogClass TPrintDlg::GetDialogClass() const { return CommonDialogClassOf<TPrintDialog>(); }
