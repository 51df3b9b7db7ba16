// The stand-ins that the grid's Assign copies: each takes only its own kind.
#include "grid/core/GridPlaceholders.h"

void TSearchFooter::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TSearchFooter*>(source))
        Visible = other->Visible;
}

void TPrintSettings::Assign(TPersistent*) {}
void TDragScrollOptions::Assign(TPersistent*) {}

