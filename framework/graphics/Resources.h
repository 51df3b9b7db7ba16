// The program's resources: bitmaps drawn as pixel maps in source (a palette legend plus a character grid)
// and raw data blocks, looked up by name the way the platform looks up module resources.
//
// A unit registers its drawings before first use, typically from a function-local static in the code that
// loads them, so the registration is linked in with that code:
//
//     static const TPixelMap UpArrow{{{'.', clBlack}, {'g', clGreen}},
//                                    {"..g..",
//                                     ".ggg.",
//                                     "ggggg"}};
//     RegisterBitmapResource("UPDOWN_UP", UpArrow);
#pragma once

#include "framework/core/SysUtils.h"
#include "framework/graphics/Graphics.h"

#include <vector>


// One legend entry: the character used in the grid and the colour it stands for. clNone marks a
// transparent pixel (cursors and icons).
struct TPixelMapEntry {
    char Key;
    TColor Color;
};

struct TPixelMap {
    std::vector<TPixelMapEntry> Legend;
    std::vector<const char*> Rows;   // top row first; all rows the same length
};

// Checks the map (rows of equal length, every character in the legend, keys unique) and raises
// EInvalidGraphic naming the first fault.
void CheckPixelMap(const TPixelMap& map);
// A 24-bit bitmap of the map; transparent pixels become white.
void PixelMapToBitmap(const TPixelMap& map, TBitmap& bitmap);

// Names compare case-insensitively; registering a name again replaces the earlier image.
void RegisterBitmapResource(const AnsiString& name, const TPixelMap& map);
bool BitmapResourceExists(const AnsiString& name);
// Fills bitmap from the registered map; false when no bitmap has that name.
bool LoadBitmapResource(const AnsiString& name, TBitmap& bitmap);

// Raw data resources (the RCDATA kind).
void RegisterDataResource(const AnsiString& name, const std::vector<Byte>& data);
bool FindDataResource(const AnsiString& name, std::vector<Byte>& data);

// Registration from a namespace-scope object, for units whose object file is linked anyway.
struct TBitmapResourceRegistration {
    TBitmapResourceRegistration(const char* name, const TPixelMap& map) { RegisterBitmapResource(name, map); }
};
