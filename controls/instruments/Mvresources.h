// The bitmaps and the cursor the Mv controls load by name ("UPDOWN_UP", "UPDOWN_DOWN",
// "MVCURSORHANDPOINT"), registered in the program's resource registry.
#pragma once

#include "framework/graphics/Resources.h"

constexpr int HandHotSpotX = 6;
constexpr int HandHotSpotY = 1;

// Registers the drawings once; every loader calls it first, so it may be called any number of times.
void RegisterMvResources();

const TPixelMap& UpDownUpPixelMap();
const TPixelMap& UpDownDownPixelMap();
const TPixelMap& HandPointPixelMap();
