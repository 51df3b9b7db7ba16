// The grid's editor controls for the control gallery: flat and Unicode combo boxes, edits with a
// button, spin edits of every kind, a Unicode edit and memo, each in the states it can show, set
// without clocks so every picture is the same.
#pragma once

#include "framework/controls/Controls.h"

// Places the editors on parent (about 560 x 330 pixels).
void AddGridEditorsToGallery(TWinControl* parent);
