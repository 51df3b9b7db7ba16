// The frames of a GIF file: its block structure walked with every length checked against the bytes
// present, and one frame at a time decoded (through giflib) at the frame's own size, for pictures that
// animate. A block cut short or of an unknown kind ends the walk: the frames before it stay usable.
#pragma once

#include "framework/graphics/Graphics.h"

#include <cstddef>
#include <vector>

struct TGifFrameInfo {
    // The frame's bytes: from the first block after the previous frame (its graphic control extension,
    // when it has one) to the end of its image data.
    size_t Start = 0;
    size_t End = 0;
    // The image's place and size on the logical screen.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // From the frame's graphic control extension (0, false, -1, 0 without one): the delay in hundredths
    // of a second, the transparent colour index and the disposal method (bits 2-4 of its packed byte).
    int Delay = 0;
    bool Transparent = false;
    int TransparentIndex = -1;
    int Disposal = 0;
};

struct TGifStructure {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    // The header, the logical screen descriptor and the global colour table.
    size_t HeaderSize = 0;
    std::vector<TGifFrameInfo> Frames;
};

// EInvalidGraphic when the data is not a GIF file or ends inside its header or global colour table.
TGifStructure ReadGifStructure(const Byte* data, size_t size);
// Decodes frame index (0-based) of a structure read from the same data into bitmap (24-bit, the frame's
// size); pixels of the transparent index take that index's colour, which becomes the bitmap's
// transparent colour. EInvalidGraphic when the frame's data cannot be decoded.
void DecodeGifFrame(const Byte* data, size_t size, const TGifStructure& gif, int index, TBitmap& bitmap);
