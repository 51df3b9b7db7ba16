// The data-aware controls' part of the gallery, over a small database of its own.
#pragma once

#include "framework/controls/Controls.h"

// Adds a panel with a navigator, data-aware edits, a lookup combo, a check box and a grid to parent,
// bound to a temporary database of a few kilns and charges. Everything is owned by parent; the
// database files are removed when parent is freed.
void AddDataControlsToGallery(TWinControl* parent);
