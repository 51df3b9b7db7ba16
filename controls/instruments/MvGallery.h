// A sample of the display instruments for the control gallery.
#pragma once

class TWinControl;

// Places the sample on parent (which owns it): level bars, LCD numbers and a clock, segment digits,
// effect labels at several angles and lamps of every shape.
void AddDisplayInstrumentsToGallery(TWinControl* parent);

// Places the button family on parent: hyper, shadow, demo and power buttons, an animated switch, a shape
// button, a bitmap button and image, and bitmap check boxes and radio buttons, in several states.
void AddButtonInstrumentsToGallery(TWinControl* parent);

// Places the input controls on parent: rockers (momentary and latched), a wheel, validating edits, a
// spinner and LED check boxes and radio buttons.
void AddInputInstrumentsToGallery(TWinControl* parent);
