// GIF frames one by one: a bounds-checked walk over the blocks, and giflib decoding a stream made of the
// file's header and the one frame.
#include "framework/graphics/GifFrames.h"

#include "framework/graphics/BitmapImpl.h"

#include "framework/core/SysUtils.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void InvalidGif(const AnsiString& reason)
{
    throw EInvalidGraphic("GIF image is not valid: " + reason);
}

// Little-endian: the bytes 2C 01 give 0x012C, or 300.
int Word16At(const Byte* p) { return p[0] | (p[1] << 8); }

// Skips a chain of data sub-blocks starting at pos; false when the chain runs past the end.
bool SkipSubBlocks(const Byte* data, size_t size, size_t& pos)
{
    for (;;) {
        if (pos >= size)
            return false;
        const size_t length = data[pos];
        ++pos;
        if (length == 0)
            return true;
        // pos is at most size here, so the subtraction cannot wrap, whereas pos + length would
        // need its own overflow check. With bytes 02 AA BB 00 the walk goes from 0 to 3, reads the
        // zero length and ends at 4, just past the terminator.
        if (length > size - pos)
            return false;
        pos += length;
    }
}

struct TFrameReader {
    const Byte* Data;
    size_t Size;
    size_t Position;
};

// The read callback for giflib. It hands out at most what is left, so Position never passes Size
// and a request at the end returns a short count or 0.
int ReadFrameBytes(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<TFrameReader*>(gif->UserData);
    const size_t wanted = count < 0 ? 0 : static_cast<size_t>(count);
    const size_t n = std::min(wanted, reader->Size - reader->Position);
    std::memcpy(buffer, reader->Data + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

// Closes the giflib handle on every way out of DecodeGifFrame, including the exceptions thrown by
// InvalidGif.
struct TGifHandle {
    GifFileType* Gif = nullptr;
    ~TGifHandle()
    {
        int error = 0;
        if (Gif)
            DGifCloseFile(Gif, &error);
    }
};

AnsiString GifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? AnsiString(text) : AnsiString("the data is damaged");
}

} // namespace

// Records where each frame's bytes lie without decompressing anything. A bad header or a cut-off
// global colour table throws; later damage just ends the walk, so the complete frames found before
// it are kept.
TGifStructure ReadGifStructure(const Byte* data, size_t size)
{
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0)
        InvalidGif("the file does not start with a GIF header");
    TGifStructure gif;
    gif.ScreenWidth = Word16At(data + 6);
    gif.ScreenHeight = Word16At(data + 8);
    size_t pos = 13;
    const Byte screenFlags = data[10];
    if (screenFlags & 0x80) {
        // Three bytes per colour, with 2^(n+1) colours for the low three bits n: n = 7 gives 3 <<
        // 8 = 768 bytes.
        const size_t tableSize = 3u << ((screenFlags & 7) + 1);
        if (tableSize > size - pos)
            InvalidGif("the file ends inside the global colour table");
        pos += tableSize;
    }
    gif.HeaderSize = pos;

    TGifFrameInfo frame;
    // A frame's range starts right after the previous frame, or after the header, so it takes in
    // the extensions that precede its image, including the graphic control block giflib reads with
    // it.
    frame.Start = pos;
    while (pos < size) {
        const Byte introducer = data[pos];
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            if (size - pos < 2)
                break;
            const Byte label = data[pos + 1];
            size_t next = pos + 2;
            // The block must have a length of 4 and all five bytes present, length included;
            // otherwise it is merely skipped. Its values wait in frame until the next image
            // descriptor. A packed byte of 0x09 means transparent with disposal 2.
            if (label == 0xF9 && size - next >= 5 && data[next] == 4) {
                const Byte packed = data[next + 1];
                frame.Delay = Word16At(data + next + 2);
                frame.Transparent = (packed & 1) != 0;
                frame.TransparentIndex = frame.Transparent ? data[next + 4] : -1;
                frame.Disposal = (packed >> 2) & 7;
            }
            if (!SkipSubBlocks(data, size, next))
                break;
            pos = next;
            continue;
        }
        if (introducer != 0x2C)
            break;
        // Ten bytes of descriptor, introducer included, plus at least one more for the code size.
        if (size - pos < 11)
            break;
        const Byte* descriptor = data + pos + 1;
        frame.Left = Word16At(descriptor);
        frame.Top = Word16At(descriptor + 2);
        frame.Width = Word16At(descriptor + 4);
        frame.Height = Word16At(descriptor + 6);
        size_t next = pos + 10;
        const Byte imageFlags = descriptor[8];
        if (imageFlags & 0x80) {
            const size_t tableSize = 3u << ((imageFlags & 7) + 1);
            if (tableSize > size - next)
                break;
            next += tableSize;
        }
        // The LZW minimum code size, then the image data.
        if (next >= size)
            break;
        ++next;
        if (!SkipSubBlocks(data, size, next))
            break;
        frame.End = next;
        // An empty frame is left out of the list, yet the walk continues behind it, so indexes
        // count only the frames stored here.
        if (frame.Width > 0 && frame.Height > 0)
            gif.Frames.push_back(frame);
        // Resets delay, transparency and disposal, so that a control block applies to one image
        // only.
        frame = TGifFrameInfo();
        frame.Start = next;
        pos = next;
    }
    return gif;
}

// Gives the frame at its own size; Left, Top and Disposal are not applied here. The target is
// assigned only after decoding has succeeded, so a failure leaves it as it was.
void DecodeGifFrame(const Byte* data, size_t size, const TGifStructure& gif, int index, TBitmap& bitmap)
{
    if (index < 0 || index >= static_cast<int>(gif.Frames.size()))
        throw EInvalidGraphicOperation("GIF frame " + IntToStr(index) + " does not exist");
    const TGifFrameInfo& info = gif.Frames[static_cast<size_t>(index)];
    // The offsets are only meaningful for the data that gif was read from; this keeps the copies
    // below inside the buffer if another one is passed.
    if (gif.HeaderSize > size || info.Start > info.End || info.End > size)
        throw EInvalidGraphicOperation("GIF frame " + IntToStr(index) + " does not belong to this data");

    // The frame's size comes from its descriptor: refuse what would make a huge raster before giflib
    // allocates it.
    if (info.Width > 16384 || info.Height > 16384 || static_cast<Int64>(info.Width) * info.Height > (64 << 20))
        InvalidGif("the frame size " + IntToStr(info.Width) + " x " + IntToStr(info.Height) + " is too large");

    // Header, one frame and the 0x3B trailer form a complete single-image GIF, so giflib decodes
    // just this frame and the result is always SavedImages[0].
    std::vector<Byte> stream(data, data + gif.HeaderSize);
    stream.insert(stream.end(), data + info.Start, data + info.End);
    stream.push_back(0x3B);

    // The stream and reader are declared before the handle, so they outlive it: giflib keeps a
    // pointer to the reader.
    TFrameReader reader{stream.data(), stream.size(), 0};
    int error = 0;
    TGifHandle handle{DGifOpen(&reader, ReadFrameBytes, &error)};
    if (!handle.Gif)
        InvalidGif(GifError(error));
    if (DGifSlurp(handle.Gif) != GIF_OK)
        InvalidGif(GifError(handle.Gif->Error));
    if (handle.Gif->ImageCount < 1)
        InvalidGif("the frame holds no image");
    const SavedImage& image = handle.Gif->SavedImages[0];
    const GifImageDesc& desc = image.ImageDesc;
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : handle.Gif->SColorMap;
    if (!map)
        InvalidGif("the frame has no colour table");
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > 16384 || desc.Height > 16384 || !image.RasterBits)
        InvalidGif("the frame size " + IntToStr(desc.Width) + " x " + IntToStr(desc.Height) + " is not usable");

    // Pixel indexes come from the file and may exceed the table; those turn black instead of
    // reading past it.
    auto colorOf = [map](int colorIndex) -> DWORD {
        if (colorIndex < 0 || colorIndex >= map->ColorCount)
            return 0;
        const GifColorType c = map->Colors[colorIndex];
        return static_cast<DWORD>(c.Red) << 16 | static_cast<DWORD>(c.Green) << 8 | c.Blue;
    };
    TBitmap decoded;
    decoded.SetPixelFormat(pf24bit);
    decoded.SetSize(desc.Width, desc.Height);
    TSurface surface = decoded.Impl().GetSurface();
    for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x)
            surface.Set(x, y, colorOf(image.RasterBits[static_cast<size_t>(y) * desc.Width + x]));
    if (info.Transparent) {
        // Transparency is passed on as a colour, looked up from the index in the same table as the
        // pixels.
        decoded.SetTransparentColor(PixelToColor(colorOf(info.TransparentIndex)));
        decoded.SetTransparent(true);
    }
    bitmap.Assign(&decoded);
    // Set even when false, so the target's flag follows this frame whatever it held before.
    bitmap.SetTransparent(info.Transparent);
}
