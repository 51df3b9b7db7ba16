// The standard actions with wide captions and hints: edit, MDI window, help, file, search, font, colour,
// print and hint actions, each the twin of the framework's action of the same name. The file actions
// show the wide file dialogs; the hint action carries the application's wide hint to a status bar.
#pragma once

#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktdialogs.h"
#include "framework/controls/StdActns.h"

// What assigning a standard action copies: the wide caption and hint (UktAction_AfterInherited_Assign), then,
// each only between actions of the same framework class, the dialog events of a common-dialog action, the
// FileName of an open-with action and the find action that a find-next action repeats.
void UktStdActn_AfterInherited_Assign(TBasicAction* action, TPersistent* source);

template <class TBase>
class TUktStdAction : public TUktWideAction<TBase> {
public:
    using TUktWideAction<TBase>::TUktWideAction;
    void Assign(TPersistent* source) override
    {
        TUktWideAction<TBase>::Assign(source);
        UktStdActn_AfterInherited_Assign(this, source);
    }
};

using TUktHintAction = TUktStdAction<THintAction>;

using TUktEditAction = TUktStdAction<TEditAction>;
using TUktEditCut = TUktStdAction<TEditCut>;
using TUktEditCopy = TUktStdAction<TEditCopy>;
using TUktEditPaste = TUktStdAction<TEditPaste>;
using TUktEditSelectAll = TUktStdAction<TEditSelectAll>;
using TUktEditUndo = TUktStdAction<TEditUndo>;

// Always enabled; deletes the selection, or the character after the caret when nothing is selected.
class TUktEditDelete : public TUktStdAction<TEditDelete> {
public:
    using TUktStdAction<TEditDelete>::TUktStdAction;
    void UpdateTarget(TObject* target) override;
    void ExecuteTarget(TObject* target) override;
};

using TUktWindowAction = TUktStdAction<TWindowAction>;
using TUktWindowClose = TUktStdAction<TWindowClose>;
using TUktWindowCascade = TUktStdAction<TWindowCascade>;
using TUktWindowTileHorizontal = TUktStdAction<TWindowTileHorizontal>;
using TUktWindowTileVertical = TUktStdAction<TWindowTileVertical>;
using TUktWindowMinimizeAll = TUktStdAction<TWindowMinimizeAll>;
using TUktWindowArrange = TUktStdAction<TWindowArrange>;

using TUktHelpAction = TUktStdAction<THelpAction>;
using TUktHelpContents = TUktStdAction<THelpContents>;
using TUktHelpTopicSearch = TUktStdAction<THelpTopicSearch>;
using TUktHelpOnHelp = TUktStdAction<THelpOnHelp>;
using TUktHelpContextAction = TUktStdAction<THelpContextAction>;

using TUktCommonDialogAction = TUktStdAction<TCommonDialogAction>;
using TUktFileAction = TUktStdAction<TFileAction>;

// A file action that shows a wide file dialog; its Dialog is typed as that dialog.
template <class TBase, class TDialog>
class TUktFileDialogAction : public TUktStdAction<TBase> {
public:
    using TUktStdAction<TBase>::TUktStdAction;
    TDialog* GetDialog() { return dynamic_cast<TDialog*>(TCommonDialogAction::GetDialog()); }

protected:
    TCommonDialogClass GetDialogClass() const override { return CommonDialogClassOf<TDialog>(); }
};

using TUktFileOpen = TUktFileDialogAction<TFileOpen, TUktOpenDialog>;
// Asks with a wide open dialog for the file to open when FileName is empty.
using TUktFileOpenWith = TUktFileDialogAction<TFileOpenWith, TUktOpenDialog>;
using TUktFileSaveAs = TUktFileDialogAction<TFileSaveAs, TUktSaveDialog>;

using TUktFilePrintSetup = TUktStdAction<TFilePrintSetup>;
using TUktFileExit = TUktStdAction<TFileExit>;

using TUktSearchAction = TUktStdAction<TSearchAction>;
using TUktSearchFind = TUktStdAction<TSearchFind>;
using TUktSearchReplace = TUktStdAction<TSearchReplace>;
using TUktSearchFindFirst = TUktStdAction<TSearchFindFirst>;
using TUktSearchFindNext = TUktStdAction<TSearchFindNext>;

using TUktFontEdit = TUktStdAction<TFontEdit>;
using TUktColorSelect = TUktStdAction<TColorSelect>;
using TUktPrintDlg = TUktStdAction<TPrintDlg>;
