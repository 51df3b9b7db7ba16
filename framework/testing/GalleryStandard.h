// The standard controls' part of the gallery.
#pragma once

#include "framework/controls/Controls.h"

// Adds a group of standard controls to parent: labels, edits (a password and a masked one), a memo,
// buttons with a default and a cancel button, check boxes, a radio group, a combo box and a list box, a
// scroll bar, a bevel, shapes, a paint box, a speed button group, and a popup menu with actions on the
// list box. Everything is owned by parent.
void AddStandardControlsToGallery(TWinControl* parent);
