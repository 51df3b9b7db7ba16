// The drag-scroll settings copy only from their own kind.
#include "grid/core/DragScrollOptions.h"

// Copies drag-scroll settings field by field; a null source or one of another kind changes nothing
// and raises nothing. The options copy into their own delay and margin objects, so pointers got
// from GetDelays and GetMargins stay valid.
void TDragScrollDelays::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TDragScrollDelays*>(source)) {
        InitialDelay = other->InitialDelay;
        RepeatDelay = other->RepeatDelay;
    }
}

void TDragScrollMargins::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TDragScrollMargins*>(source)) {
        TopMargin = other->TopMargin;
        BottomMargin = other->BottomMargin;
        LeftMargin = other->LeftMargin;
        RightMargin = other->RightMargin;
    }
}

void TDragScrollOptions::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TDragScrollOptions*>(source)) {
        Active = other->Active;
        FDelays.Assign(&other->FDelays);
        FMargins.Assign(&other->FMargins);
    }
}
