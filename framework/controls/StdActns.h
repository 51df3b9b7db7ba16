// The standard actions beside the edit and MDI window ones: the hint action, help, the common-dialog
// actions (file open, open with, save as, printer setup, font, colour, print), exit, and find and
// replace in an edit. Actions that need no particular control serve themselves when no window is
// active to offer them to.
#pragma once

#include "framework/controls/ActnList.h"
#include "framework/controls/Dialogs.h"

#include <functional>

class TCustomEdit;

// Carries the application's current hint to whoever shows hints; it needs no handler to stay enabled.
class THintAction : public TCustomAction {
public:
    explicit THintAction(TComponent* owner);
    // OnExecute when assigned; otherwise the hint display shows the action's hint (DisplayHintAction).
    bool Execute() override;
};

// --- help ----------------------------------------------------------------------------------------------

// Enabled while the application has a help file; each action hands the application one help command.
class THelpAction : public TAction {
public:
    explicit THelpAction(TComponent* owner);
    bool Execute() override;
    bool Update() override;
    bool HandlesTarget(TObject*) override { return true; }
    void UpdateTarget(TObject* target) override;
};

class THelpContents : public THelpAction {
public:
    using THelpAction::THelpAction;
    void ExecuteTarget(TObject* target) override;
};

class THelpTopicSearch : public THelpAction {
public:
    using THelpAction::THelpAction;
    void ExecuteTarget(TObject* target) override;
};

class THelpOnHelp : public THelpAction {
public:
    using THelpAction::THelpAction;
    void ExecuteTarget(TObject* target) override;
};

// Help for the active form's help context; disabled while it has none.
class THelpContextAction : public THelpAction {
public:
    using THelpAction::THelpAction;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};

// --- common-dialog actions -------------------------------------------------------------------------------

// Makes the dialog an action shows, owned by the action.
using TCommonDialogClass = std::function<TCommonDialog*(TComponent* owner)>;

// The dialog class that makes a TDialog.
template <class TDialog>
TCommonDialogClass CommonDialogClassOf()
{
    return [](TComponent* owner) -> TCommonDialog* { return new TDialog(owner); };
}

// Executes its dialog: BeforeExecute, the dialog, then OnAccept when it was confirmed or OnCancel when
// not. The dialog is made from GetDialogClass the first time it is needed (a constructor cannot ask a
// derived class), so a derived action chooses the dialog's class by overriding GetDialogClass alone.
class TCommonDialogAction : public TCustomAction {
public:
    explicit TCommonDialogAction(TComponent* owner);
    bool Execute() override;
    bool Update() override;
    bool HandlesTarget(TObject*) override { return true; }
    void ExecuteTarget(TObject* target) override;
    // nullptr when the action has no dialog class.
    TCommonDialog* GetDialog();
    // Whether the last execution's dialog was confirmed.
    bool GetExecuteResult() const { return FExecuteResult; }

    TNotifyEvent BeforeExecute;
    TNotifyEvent OnAccept;
    TNotifyEvent OnCancel;

protected:
    virtual TCommonDialogClass GetDialogClass() const { return {}; }
    // The dialog has just been made (an action wires the dialog's events here).
    virtual void DialogCreated(TCommonDialog*) {}
    bool FExecuteResult = false;

private:
    TCommonDialog* FDialog = nullptr;
};

class TFileAction : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TOpenDialog* GetDialog() { return dynamic_cast<TOpenDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};

class TFileOpen : public TFileAction {
public:
    using TFileAction::TFileAction;
};

// Opens a file with the desktop's viewer: FileName when it is set, else the file chosen in the dialog
// (FileName stays as it was, so the next execution asks again). A viewer that refuses the file (not an
// existing regular file, or an executable one) raises EInOutError.
class TFileOpenWith : public TFileOpen {
public:
    using TFileOpen::TFileOpen;
    void ExecuteTarget(TObject* target) override;
    AnsiString GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& value) { FFileName = value; }

private:
    AnsiString FFileName;
};

class TFileSaveAs : public TFileAction {
public:
    using TFileAction::TFileAction;
    TSaveDialog* GetDialog() { return dynamic_cast<TSaveDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};

class TFilePrintSetup : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TPrinterSetupDialog* GetDialog() { return dynamic_cast<TPrinterSetupDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};

// Closes the main form (which ends the application), or terminates the application when it has none.
class TFileExit : public TCustomAction {
public:
    explicit TFileExit(TComponent* owner);
    bool Execute() override;
    bool Update() override;
    bool HandlesTarget(TObject*) override { return true; }
    void ExecuteTarget(TObject* target) override;
};

// --- find and replace -------------------------------------------------------------------------------------

// Finds text in an edit: Control when it is set, else the focused edit. A match is selected; a text that
// is not found is reported with a message. Down searches from the end of the selection, up from its start;
// a find-first action always starts at the beginning.
class TSearchAction : public TCommonDialogAction {
public:
    explicit TSearchAction(TComponent* owner);
    ~TSearchAction() override;
    TCustomEdit* GetControl() const { return FControl; }
    void SetControl(TCustomEdit* value);
    bool HandlesTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
    void ExecuteTarget(TObject* target) override;
    void Notification(TComponent* component, TOperation operation) override;
    TFindDialog* GetDialog() { return dynamic_cast<TFindDialog*>(TCommonDialogAction::GetDialog()); }
    // Searches the target's edit with the dialog's text and options (what Find Next does).
    void SearchIn(TObject* target);

protected:
    TCommonDialogClass GetDialogClass() const override;
    void DialogCreated(TCommonDialog* dialog) override;
    TCustomEdit* EditOf(TObject* target) const;
    // Finds and selects the dialog's text in the edit of the last execution; false when there is none.
    bool Search();
    void ReportNotFound();
    TCustomEdit* FEdit = nullptr;
    bool FFindFirst = false;

private:
    void SetEdit(TCustomEdit* value);
    TCustomEdit* FControl = nullptr;
};

class TSearchFind : public TSearchAction {
public:
    using TSearchAction::TSearchAction;
};

// Replace swaps the selection when it is a match and selects the next one; Replace All swaps every match
// in the edit's text at once.
class TSearchReplace : public TSearchAction {
public:
    using TSearchAction::TSearchAction;
    TReplaceDialog* GetDialog() { return dynamic_cast<TReplaceDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
    void DialogCreated(TCommonDialog* dialog) override;

private:
    void Replace();
};

class TSearchFindFirst : public TSearchAction {
public:
    explicit TSearchFindFirst(TComponent* owner);
};

// Repeats SearchFind's search with its dialog's text; with no text yet it shows SearchFind's dialog.
class TSearchFindNext : public TCustomAction {
public:
    explicit TSearchFindNext(TComponent* owner);
    ~TSearchFindNext() override;
    TSearchFind* GetSearchFind() const { return FSearchFind; }
    void SetSearchFind(TSearchFind* value);
    bool Execute() override;
    bool Update() override;
    bool HandlesTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
    void ExecuteTarget(TObject* target) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TSearchFind* FSearchFind = nullptr;
};

// --- font, colour, print ---------------------------------------------------------------------------------

class TFontEdit : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TFontDialog* GetDialog() { return dynamic_cast<TFontDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};

class TColorSelect : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TColorDialog* GetDialog() { return dynamic_cast<TColorDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};

class TPrintDlg : public TCommonDialogAction {
public:
    using TCommonDialogAction::TCommonDialogAction;
    TPrintDialog* GetDialog() { return dynamic_cast<TPrintDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override;
};
