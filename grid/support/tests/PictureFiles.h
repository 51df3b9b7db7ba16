// Small image files made in the tests: GIFs with several frames (an uncompressed LZW stream written
// by hand), and bitmaps, icons and JPEGs written by the framework's own writers.
#pragma once

#include "framework/core/Classes.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

using Bytes = std::vector<Byte>;

struct TGifTestFrame {
    int Left, Top, Width, Height;
    int Delay;               // hundredths of a second
    int ColorIndex;          // every pixel of the frame (0 .. 3)
    int Disposal = 0;
    int TransparentIndex = -1;
};

inline void Put16(Bytes& out, int value)
{
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>((value >> 8) & 0xFF));
}

// Image data of a frame with 4 colours: LZW minimum code size 2, 3-bit codes, a clear code after every
// two pixels so the code size never grows.
inline Bytes LzwUncompressed(int pixelCount, int colorIndex)
{
    std::vector<int> codes;
    codes.push_back(4);
    for (int i = 0; i < pixelCount; ++i) {
        if (i > 0 && i % 2 == 0)
            codes.push_back(4);
        codes.push_back(colorIndex);
    }
    codes.push_back(5);
    Bytes packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (int code : codes) {
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.push_back(static_cast<Byte>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        packed.push_back(static_cast<Byte>(buffer & 0xFF));
    Bytes out{2};
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back(static_cast<Byte>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
    }
    out.push_back(0);
    return out;
}

// The global palette: 0 black, 1 red, 2 green, 3 blue.
inline Bytes MakeGif(int screenWidth, int screenHeight, const std::vector<TGifTestFrame>& frames)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, screenWidth);
    Put16(out, screenHeight);
    out.push_back(0x81);   // global table of 4 entries
    out.push_back(0);
    out.push_back(0);
    const Byte palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    out.insert(out.end(), palette, palette + sizeof palette);
    for (const TGifTestFrame& f : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        out.push_back(static_cast<Byte>((f.Disposal << 2) | (f.TransparentIndex >= 0 ? 1 : 0)));
        Put16(out, f.Delay);
        out.push_back(static_cast<Byte>(f.TransparentIndex >= 0 ? f.TransparentIndex : 0));
        out.push_back(0);
        out.push_back(0x2C);
        Put16(out, f.Left);
        Put16(out, f.Top);
        Put16(out, f.Width);
        Put16(out, f.Height);
        out.push_back(0);
        const Bytes data = LzwUncompressed(f.Width * f.Height, f.ColorIndex);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// Three frames on a 16 x 16 screen: red 4 x 4 at (0,0), green 6 x 5 at (2,3), blue 8 x 8 at (8,8),
// with delays 10, 20 and 30 and disposal methods 1, 2 and 3.
inline Bytes ThreeFrameGif()
{
    return MakeGif(16, 16, {{0, 0, 4, 4, 10, 1, 1}, {2, 3, 6, 5, 20, 2, 2, 0}, {8, 8, 8, 8, 30, 3, 3}});
}

inline Bytes StreamBytes(TStream& stream)
{
    Bytes out(static_cast<size_t>(stream.GetSize()));
    stream.SetPosition(0);
    if (!out.empty())
        stream.ReadBuffer(out.data(), static_cast<int>(out.size()));
    return out;
}

// A 24-bit bitmap file, filled with one colour.
inline Bytes MakeBmp(int width, int height, TColor color)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.GetCanvas()->GetBrush()->SetColor(color);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, width, height));
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    return StreamBytes(stream);
}

inline Bytes MakeIco(int width, int height, DWORD argb)
{
    TIcon icon;
    icon.SetPixels(width, height, std::vector<DWORD>(static_cast<size_t>(width) * height, argb));
    TMemoryStream stream;
    icon.SaveToStream(&stream);
    return StreamBytes(stream);
}

inline Bytes MakeJpeg(int width, int height, TColor color)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.GetCanvas()->GetBrush()->SetColor(color);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, width, height));
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    TMemoryStream stream;
    jpeg.SaveToStream(&stream);
    return StreamBytes(stream);
}

inline void LoadBytes(TGraphic& graphic, const Bytes& bytes)
{
    TMemoryStream stream;
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    graphic.LoadFromStream(&stream);
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    TFileStream file(path, fmCreate);
    if (!bytes.empty())
        file.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace picturefiles
