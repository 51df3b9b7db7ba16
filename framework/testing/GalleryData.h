// The data-aware controls' part of the gallery, over a small database of its own.
#pragma once

#include "framework/controls/Controls.h"

// Adds a panel with a navigator, data-aware edits and label, a lookup combo, a check box, a grid, a radio
// group, a combo and a memo to parent, bound to a temporary database of a few kilns and charges.
// Everything is owned by parent; the database files are removed when parent is freed.
void AddDataControlsToGallery(TWinControl* parent);
