// The common dialogs (open and save file, colour, font, print, printer setup, find and replace) and the
// message dialogs with the framework's button sets and modal results. Every dialog first asks the dialog hook, the one seam
// through which a test (or a remote operator) answers a dialog without a person; with no hook the
// toolkit's dialog is shown, and where nobody can see one (no display) a common dialog is cancelled
// and a message dialog gives its default button's result.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"

#include <functional>
#include <memory>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// Caption, window caption and modal result of the message dialogs' buttons and types.
AnsiString MsgDlgButtonCaption(TMsgDlgBtn button);
TModalResult MsgDlgButtonResult(TMsgDlgBtn button);
// "Warning", "Error", "Information", "Confirm"; the application's title for mtCustom.
AnsiString MsgDlgTypeCaption(TMsgDlgType type);
// OK when it is among the buttons, else Yes, else Retry (the button Enter presses).
TMsgDlgBtn DefaultMsgDlgButton(TMsgDlgButtons buttons);

// --- the dialog seam ---------------------------------------------------------------------------------

class TCommonDialog;
enum TDialogKind {
    dkMessage, dkMessageBox, dkOpen, dkSave, dkColor, dkFont, dkPrint, dkPrinterSetup, dkFind, dkReplace, dkFolder
};

// What a dialog asks. A common dialog passes itself: the answer sets its properties (FileName, Color,
// Font, Copies ...) and returns mrOk, or returns mrCancel. A find or replace dialog's mrOk presses the
// button its Options name (frReplaceAll, frReplace, else Find Next) once. A message dialog's answer is the modal
// result of the button pressed; a message box's answer (dkMessageBox, Flags set) is the IDxxx value.
struct TDialogRequest {
    TDialogKind Kind = dkMessage;
    TCommonDialog* Dialog = nullptr;
    AnsiString Caption;
    AnsiString Text;
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
    UINT Flags = 0;
};
using TDialogHook = std::function<int(const TDialogRequest& request)>;
void SetDialogHook(TDialogHook hook);
bool DialogHookInstalled();
// Asks the hook; false when none is installed. Dialogs built elsewhere on the framework call this
// first, so one script answers them too. Always runs on the UI thread.
bool AskDialogHook(const TDialogRequest& request, int& answer);

// --- message dialogs ---------------------------------------------------------------------------------

// Modal message with the type's caption and icon; returns the modal result of the button pressed
// (the Escape button's result when the window is closed). From a worker thread the UI thread shows it
// while the worker waits.
int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, TMsgDlgBtn defaultButton);
int MessageDlgPos(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y);
void ShowMessage(const AnsiString& msg);
void ShowMessagePos(const AnsiString& msg, int x, int y);
void ShowMessageFmt(const AnsiString& msg, TVarRecs params);
// The classic message box (MB_xxx flags, IDxxx result), owned by the window or the application.
int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags);

// --- common dialogs ----------------------------------------------------------------------------------

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* owner);
    // Shows the dialog modally; true when the user confirmed it.
    virtual bool Execute() = 0;
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // Hook first, then the toolkit's dialog (showNative, true when confirmed); DoShow and DoClose
    // around it. Without a hook and a display the dialog counts as cancelled.
    bool Run(TDialogKind kind, const std::function<bool()>& showNative);
    virtual void DoShow();
    virtual void DoClose();

private:
    bool FCtl3D = true;
    int FHelpContext = 0;
};

enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
    ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
    ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
    ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    bool Execute() override;

    AnsiString GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& value) { FFileName = value; }
    // The chosen files (one with ofAllowMultiSelect off); FileName is the first.
    TStrings* GetFiles() const { return FFiles.get(); }
    // Pairs "description|patterns|description|patterns", patterns separated by ';'.
    AnsiString GetFilter() const { return FFilter; }
    void SetFilter(const AnsiString& value) { FFilter = value; }
    // 1-based index of the chosen filter pair.
    int GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    AnsiString GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const AnsiString& value) { FDefaultExt = value; }
    AnsiString GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const AnsiString& value) { FInitialDir = value; }
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }
    // The title shown instead of Title while not empty: a wide title keeps the characters the 8-bit page
    // lacks.
    WideString GetWideTitle() const { return FWideTitle; }
    void SetWideTitle(const WideString& value) { FWideTitle = value; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }

    // Asked before the dialog accepts the chosen names; false keeps it open.
    TCloseQueryEvent OnCanClose;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnTypeChange;

    // Sets the chosen names as a person's choice would (the dialog seam calls this).
    void SetChosenFiles(const std::vector<AnsiString>& files, int filterIndex = 0);

protected:
    virtual bool IsSaveDialog() const { return false; }
    // Asks OnCanClose; false keeps the dialog open.
    virtual bool DoCanClose();
    // Applies DefaultExt and the checks of the options; false when the choice is refused.
    bool AcceptChoice();

private:
    std::unique_ptr<TStringList> FFiles;
    AnsiString FFileName;
    AnsiString FFilter;
    int FFilterIndex = 1;
    AnsiString FDefaultExt;
    AnsiString FInitialDir;
    AnsiString FTitle;
    WideString FWideTitle;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

// The desktop's folder chooser. Directory is the folder it starts in and, once confirmed, the folder chosen
// (a full path without a trailing "/"); a choice that is not an existing folder counts as cancelled. Root, when
// set, is the top the chooser starts from when Directory is empty.
class TFolderDialog : public TCommonDialog {
public:
    explicit TFolderDialog(TComponent* owner) : TCommonDialog(owner) {}
    bool Execute() override;
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }
    // The title shown instead of Title while not empty, as the file dialog's.
    WideString GetWideTitle() const { return FWideTitle; }
    void SetWideTitle(const WideString& value) { FWideTitle = value; }
    AnsiString GetDirectory() const { return FDirectory; }
    void SetDirectory(const AnsiString& value) { FDirectory = value; }
    AnsiString GetRoot() const { return FRoot; }
    void SetRoot(const AnsiString& value) { FRoot = value; }

private:
    AnsiString FTitle;
    WideString FWideTitle;
    AnsiString FDirectory;
    AnsiString FRoot;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
    bool IsSaveDialog() const override { return true; }
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
public:
    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;
    bool Execute() override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    // Up to 16 entries "ColorA=RRGGBB" ... "ColorP=RRGGBB" (hexadecimal BGR order as stored).
    TStrings* GetCustomColors() const { return FCustomColors.get(); }
    TColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TColorDialogOptions value) { FOptions = value; }

private:
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

enum TFontDialogOption {
    fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, fdNoOEMFonts,
    fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
    fdScalableOnly, fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    bool Execute() override;
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TFontDialogOptions value) { FOptions = value; }
    int GetMinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(int value) { FMinFontSize = value; }
    int GetMaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(int value) { FMaxFontSize = value; }

private:
    std::unique_ptr<TFont> FFont;
    TFontDialogOptions FOptions{fdEffects};
    int FMinFontSize = 0;
    int FMaxFontSize = 0;
};

enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = TSet<TPrintDialogOption>;

// Chooses the printer, copies and pages; a confirmed dialog applies printer and copies to Printer().
class TPrintDialog : public TCommonDialog {
public:
    explicit TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}
    bool Execute() override;
    int GetCopies() const { return FCopies; }
    void SetCopies(int value) { FCopies = value; }
    bool GetCollate() const { return FCollate; }
    void SetCollate(bool value) { FCollate = value; }
    int GetFromPage() const { return FFromPage; }
    void SetFromPage(int value) { FFromPage = value; }
    int GetToPage() const { return FToPage; }
    void SetToPage(int value) { FToPage = value; }
    int GetMinPage() const { return FMinPage; }
    void SetMinPage(int value) { FMinPage = value; }
    int GetMaxPage() const { return FMaxPage; }
    void SetMaxPage(int value) { FMaxPage = value; }
    TPrintRange GetPrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange value) { FPrintRange = value; }
    bool GetPrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool value) { FPrintToFile = value; }
    TPrintDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TPrintDialogOptions value) { FOptions = value; }
    // The printer chosen in the dialog (an index into Printer()->Printers); applied on confirmation.
    int GetPrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(int value) { FPrinterIndex = value; }

private:
    bool ApplyChoice();
    int FCopies = 1;
    bool FCollate = false;
    int FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0;
    TPrintRange FPrintRange = prAllPages;
    bool FPrintToFile = false;
    TPrintDialogOptions FOptions;
    int FPrinterIndex = -2;   // -2: the printer's current choice
};

// Chooses the printer and the paper orientation; a confirmed dialog applies both to Printer().
// Both are taken from Printer() when the dialog opens.
class TPrinterSetupDialog : public TCommonDialog {
public:
    explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
    bool Execute() override;
    // The printer chosen in the dialog (an index into Printer()->Printers).
    int GetPrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(int value) { FPrinterIndex = value; }
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation value) { FOrientation = value; }

private:
    int FPrinterIndex = -1;
    TPrinterOrientation FOrientation = poPortrait;
};

enum TFindOption {
    frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase, frDisableMatchCase,
    frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp
};
using TFindOptions = TSet<TFindOption>;

// Asks for a text to find. While the dialog is open each press of Find Next adds frFindNext to Options
// and fires OnFind; the dialog stays open until it is closed. Execute answers whether a button was
// pressed at all.
class TFindDialog : public TCommonDialog {
public:
    explicit TFindDialog(TComponent* owner) : TCommonDialog(owner) {}
    bool Execute() override;
    AnsiString GetFindText() const { return FFindText; }
    void SetFindText(const AnsiString& value) { FFindText = value; }
    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions value) { FOptions = value; }

    // What the dialog's buttons do; a script or the toolkit's dialog calls them.
    void PressFindNext();
    void PressReplace();
    void PressReplaceAll();

    TNotifyEvent OnFind;
    TNotifyEvent OnReplace;

protected:
    virtual bool IsReplaceDialog() const { return false; }
    virtual void Find();
    virtual void Replace();

private:
    void Press(TFindOption button);
    AnsiString FFindText;
    TFindOptions FOptions{frDown};
    bool FPressed = false;
};

// Asks for a text to find and its replacement: Replace adds frReplace, Replace All frReplaceAll, and
// each fires OnReplace.
class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(TComponent* owner) : TFindDialog(owner) {}
    AnsiString GetReplaceText() const { return FReplaceText; }
    void SetReplaceText(const AnsiString& value) { FReplaceText = value; }

protected:
    bool IsReplaceDialog() const override { return true; }

private:
    AnsiString FReplaceText;
};
