// The stand-ins of the grid's later parts: those the grid's Assign copies take only their own kind.
#include "grid/core/GridPlaceholders.h"

void TSearchFooter::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TSearchFooter*>(source))
        Visible = other->Visible;
}

void TPrintSettings::Assign(TPersistent*) {}

void TDragScrollOptions::Assign(TPersistent*) {}
