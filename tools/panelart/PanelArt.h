// The controller fronts the device panels show behind their readouts, lamps and buttons: the pictures
// KV14.bmp, KV12.bmp and Kv11.bmp that the program loads from its own folder.
//
// Every position below is in the coordinates of the device panel's picture area (the panel inside the
// device frame), because that is where the panels place their readouts, lamps and buttons. The picture
// itself starts inside the panel's two bevels, PanelPictureInset pixels in from its top-left corner.
#pragma once

#include "framework/graphics/Graphics.h"

#include <memory>

enum TControllerFront { cfKV14, cfKV12, cfKV11 };

// The picture fills the panel of a 420 x 236 frame inside its raised and lowered bevels of width 4.
constexpr int PanelPictureInset = 8;
constexpr int PanelPictureWidth = 420 - 2 * PanelPictureInset;
constexpr int PanelPictureHeight = 236 - 2 * PanelPictureInset;

// The file name the panel asks for: "KV14.bmp", "KV12.bmp" or "Kv11.bmp".
AnsiString ControllerFrontFileName(TControllerFront front);

// Draws the front of one controller model as a 24-bit bitmap of PanelPictureWidth x PanelPictureHeight.
std::unique_ptr<TBitmap> DrawControllerFront(TControllerFront front);

// Draws all three fronts and saves them as 24-bit BMP files into folder, creating the folder when it is
// missing. A folder that cannot be made or a file that cannot be written raises the framework's error.
void WriteControllerFronts(const AnsiString& folder);
