// A sample of the kit's Unicode controls with texts in several scripts, for the control gallery.
#pragma once

class TWinControl;

// Places the sample on parent (which owns it): labels, buttons, boxes, a password edit, a memo, a combo
// box with auto-complete, a list box, a panel and an image, and the data-aware controls and grid bound to a
// small kiln table in a temporary SQLite file (removed when parent is freed).
void AddUnicodeControlsToGallery(TWinControl* parent);

// The kit's list, tab and calendar features on parent: an owner-data list view of 100,000 charges with
// images and overlays, a tab control with images, hot tracking and its tabs below, a page control with
// tab images, and a month calendar with bold days.
void AddUnicodeFeaturesToGallery(TWinControl* parent);
