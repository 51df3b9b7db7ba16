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

// "Minimum", "Maksimum", "WindowState", "WindowLeft", "WindowTop", read-or-create in that order.
TChamberSettings ReadChamberSettings(const AnsiString& chamberKey);
// Writes the five values; the axis range is truncated toward zero (12.7 is stored as 12).
void WriteChamberSettings(const AnsiString& chamberKey, double minimum, double maximum, int windowState,
                          int windowLeft, int windowTop);
