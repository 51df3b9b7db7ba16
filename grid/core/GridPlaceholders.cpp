// The stand-ins that the grid's Assign copies: each takes only its own kind.
#include "grid/core/GridPlaceholders.h"

void TDragScrollOptions::Assign(TPersistent*) {}
