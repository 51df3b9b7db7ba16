// The standard actions with wide captions and hints: edit actions, MDI window actions and the hint
// action that carries the application's wide hint to a status bar.
#pragma once

#include "controls/unicode/Uktactnlist.h"

using TUktEditAction = TUktWideAction<TEditAction>;
using TUktEditCut = TUktWideAction<TEditCut>;
using TUktEditCopy = TUktWideAction<TEditCopy>;
using TUktEditPaste = TUktWideAction<TEditPaste>;
using TUktEditSelectAll = TUktWideAction<TEditSelectAll>;
using TUktEditUndo = TUktWideAction<TEditUndo>;

// Always enabled; deletes the selection, or the character after the caret when nothing is selected.
class TUktEditDelete : public TUktWideAction<TEditDelete> {
public:
    using TUktWideAction<TEditDelete>::TUktWideAction;
    void UpdateTarget(TObject* target) override;
    void ExecuteTarget(TObject* target) override;
};

using TUktWindowAction = TUktWideAction<TWindowAction>;
using TUktWindowClose = TUktWideAction<TWindowClose>;
using TUktWindowCascade = TUktWideAction<TWindowCascade>;
using TUktWindowTileHorizontal = TUktWideAction<TWindowTileHorizontal>;
using TUktWindowTileVertical = TUktWideAction<TWindowTileVertical>;
using TUktWindowMinimizeAll = TUktWideAction<TWindowMinimizeAll>;
using TUktWindowArrange = TUktWideAction<TWindowArrange>;

// Carries a wide hint: executing it hands the hint to whoever shows hints (a status bar's handler).
class TUktHintAction : public TUktAction {
public:
    using TUktAction::TUktAction;
};
