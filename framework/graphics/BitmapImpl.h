// Framework-internal storage of a bitmap: rows in the bitmap's pixel format (4-byte aligned, top row
// first) and the palette of the indexed formats.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Raster.h"

#include <vector>

class TBitmapImpl {
public:
    explicit TBitmapImpl(TBitmap* owner) : FOwner(owner) {}

    int Width = 0;
    int Height = 0;
    TPixelFormat Format = pfDevice;
    std::vector<Byte> Pixels;
    std::vector<DWORD> Palette;   // 0x00RRGGBB
    TColor TransparentColor = clDefault;
    TTransparentMode TransparentMode = tmAuto;
    HBITMAP Handle = 0;

    static int BitsPerPixel(TPixelFormat format);
    static int StrideFor(int width, TPixelFormat format);
    // The surface the canvas and ScanLine work on (pfDevice stored as 32-bit, 15/16-bit as 24-bit).
    TSurface GetSurface() const;
    TPixelFormat StorageFormat() const;
    // Re-lays the pixels out for a new size or format, keeping the overlapping pixels.
    void Reshape(int width, int height, TPixelFormat format);
    static std::vector<DWORD> DefaultPalette(TPixelFormat format);
    void AttachCanvas();

private:
    TBitmap* FOwner;
};
