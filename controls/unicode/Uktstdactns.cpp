// The standard actions with wide captions and hints.
#include "controls/unicode/Uktstdactns.h"

#include "framework/controls/StdCtrls.h"
#include "framework/core/CharBoundaries.h"

void UktStdActn_AfterInherited_Assign(TBasicAction* action, TPersistent* source)
{
    // The wide caption and hint (a second time from an action's own assignment, which changes nothing),
    // then what the framework's assignment of the standard actions leaves out.
    if (auto* custom = dynamic_cast<TCustomAction*>(action))
        UktAction_AfterInherited_Assign(custom, source);
    if (auto* dest = dynamic_cast<TCommonDialogAction*>(action)) {
        if (auto* from = dynamic_cast<TCommonDialogAction*>(source)) {
            dest->BeforeExecute = from->BeforeExecute;
            dest->OnAccept = from->OnAccept;
            dest->OnCancel = from->OnCancel;
        }
    }
    if (auto* dest = dynamic_cast<TFileOpenWith*>(action))
        if (auto* from = dynamic_cast<TFileOpenWith*>(source))
            dest->SetFileName(from->GetFileName());
    if (auto* dest = dynamic_cast<TSearchFindNext*>(action))
        if (auto* from = dynamic_cast<TSearchFindNext*>(source))
            dest->SetSearchFind(from->GetSearchFind());
}

void TUktEditDelete::UpdateTarget(TObject*)
{
    // Enabled whatever the selection: with nothing selected the character after the caret goes.
    SetEnabled(true);
}

void TUktEditDelete::ExecuteTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    // A read-only edit keeps its text and its selection.
    if (!edit || edit->GetReadOnly())
        return;
    // The character after the caret is all of it: a surrogate pair, a letter with its combining marks.
    if (edit->GetSelLength() == 0)
        edit->SetSelLength(NextCharBoundary(edit->GetWideText(), edit->GetSelStart()) - edit->GetSelStart());
    edit->ClearSelection();
}
