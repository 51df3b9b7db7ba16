// The standard actions with wide captions and hints.
#include "controls/unicode/Uktstdactns.h"

#include "framework/controls/StdCtrls.h"

void TUktEditDelete::UpdateTarget(TObject*)
{
    // Enabled whatever the selection: with nothing selected the character after the caret goes.
    SetEnabled(true);
}

void TUktEditDelete::ExecuteTarget(TObject* target)
{
    TTextEditControl* edit = TargetEdit(target);
    if (!edit)
        return;
    if (edit->GetSelLength() == 0)
        edit->SetSelLength(1);
    edit->ClearSelection();
}
