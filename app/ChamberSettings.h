// What a chamber window keeps per kiln in the settings: the chart's range and the window's place,
// under a sub-key of the main key named after the kiln.
#pragma once

#include "framework/core/Types.h"

// mainKey + the kiln name + "\". Kilns of the same name share the key. The name goes through the
// store's key-name escaping: an empty name, or one holding "\", would otherwise land in the main key
// (a kiln's "WindowState" over the main window's) or nest keys; ordinary names stay as they are.
AnsiString ChamberRegistryKey(const AnsiString& mainKey, const AnsiString& kilnName);

struct TChamberSettings {
    int Minimum = 0;
    int Maksimum = 120;
    int WindowState = 0;
    int WindowLeft = 0;
    int WindowTop = 0;
};

// "Minimum", "Maksimum", "WindowState", "WindowLeft", "WindowTop", read-or-create in that order. A kiln
// without a stored place gets firstPlace, which is stored at once: a window that never closed normally
// (the program was killed) must not come back at the top left over the others.
TChamberSettings ReadChamberSettings(const AnsiString& chamberKey, TPoint firstPlace = TPoint{0, 0});
// Writes the five values; the axis range is truncated toward zero (12.7 is stored as 12).
void WriteChamberSettings(const AnsiString& chamberKey, double minimum, double maximum, int windowState,
                          int windowLeft, int windowTop);

// Window placement. A stored place may come from another screen (a larger one, or a second one that is
// gone): the window is moved, and made no larger than the area, so that it lies on the area; where
// the area is smaller still, its top left corner (the caption) stays on it. Any int is taken for the
// stored place and size; a negative size counts as 0.
TRect KeepOnArea(int left, int top, int width, int height, const TRect& area);
// Where the window of the free chamber slot (0-based) goes when its kiln has no stored place: side by
// side from the top left of the area as far as they fit, the next row a caption lower and further in,
// so that no window hides another whole.
TPoint FirstChamberPlace(int slot, const TRect& area, int width);
