// The common controls' part of the gallery: one of each, in a state that shows what it can do.
#pragma once

#include "framework/controls/Controls.h"

// Adds a page control (a tool bar, up-down, progress and track bars; a list view and a tree view; date
// and time pickers and a month calendar on its pages) and a status bar with panels to parent; the
// controls are owned by parent.
void AddCommonControlsToGallery(TWinControl* parent);
