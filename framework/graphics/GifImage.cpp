// GIF decoding with giflib from memory.
#include "framework/graphics/GifImage.h"

#include "framework/graphics/BitmapImpl.h"

#include "framework/core/SysUtils.h"

#include <gif_lib.h>

#include <cstring>

namespace {

struct TMemoryReader {
    const Byte* Data;
    size_t Size;
    size_t Position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<TMemoryReader*>(gif->UserData);
    const size_t available = reader->Size - reader->Position;
    const size_t n = std::min(available, static_cast<size_t>(count < 0 ? 0 : count));
    std::memcpy(buffer, reader->Data + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

[[noreturn]] void InvalidGif(const AnsiString& reason)
{
    throw EInvalidGraphic("GIF image is not valid: " + reason);
}

struct TGifCloser {
    GifFileType* Gif;
    ~TGifCloser()
    {
        int error = 0;
        if (Gif)
            DGifCloseFile(Gif, &error);
    }
};

} // namespace

TGIFImage::TGIFImage() : FBitmap(std::make_unique<TBitmap>()) {}
TGIFImage::~TGIFImage() = default;

void TGIFImage::Assign(TPersistent* source)
{
    if (auto* gif = dynamic_cast<TGIFImage*>(source)) {
        FBitmap->Assign(gif->FBitmap.get());
        FData = gif->FData;
        FFrameCount = gif->FFrameCount;
        FTransparent = gif->FTransparent;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TGIFImage::GetEmpty() const { return FBitmap->GetEmpty(); }
int TGIFImage::GetWidth() const { return FBitmap->GetWidth(); }
int TGIFImage::GetHeight() const { return FBitmap->GetHeight(); }

void TGIFImage::SetWidth(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a GIF image");
}

void TGIFImage::SetHeight(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of a GIF image");
}

void TGIFImage::LoadFromStream(TStream* stream)
{
    std::vector<Byte> data;
    Byte chunk[65536];
    for (;;) {
        const int got = stream->Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > (64u << 20))
            InvalidGif("the file is too large");
    }
    if (data.size() < 13 || std::memcmp(data.data(), "GIF8", 4) != 0)
        InvalidGif("the file does not start with \"GIF8\"");
    TMemoryReader reader{data.data(), data.size(), 0};
    int error = 0;
    TGifCloser gif{DGifOpen(&reader, ReadFromMemory, &error)};
    if (!gif.Gif)
        InvalidGif(GifErrorString(error) ? GifErrorString(error) : "cannot be opened");
    if (gif.Gif->SWidth <= 0 || gif.Gif->SHeight <= 0 || gif.Gif->SWidth > 16384 || gif.Gif->SHeight > 16384)
        InvalidGif("the screen size " + IntToStr(gif.Gif->SWidth) + " x " + IntToStr(gif.Gif->SHeight) + " is not usable");
    if (DGifSlurp(gif.Gif) != GIF_OK)
        InvalidGif(GifErrorString(gif.Gif->Error) ? GifErrorString(gif.Gif->Error) : "the data is damaged");
    if (gif.Gif->ImageCount < 1)
        InvalidGif("the file holds no image");
    const SavedImage& frame = gif.Gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.Gif->SColorMap;
    if (!map)
        InvalidGif("the first image has no colour table");
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > gif.Gif->SWidth
        || desc.Top + desc.Height > gif.Gif->SHeight)
        InvalidGif("the first image lies outside the screen");
    GraphicsControlBlock gcb;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.Gif, 0, &gcb);

    // The screen starts in the background colour (or the transparent one, which stays out of the picture).
    auto colorOf = [&](int index) -> DWORD {
        if (index < 0 || index >= map->ColorCount)
            return 0;
        const GifColorType c = map->Colors[index];
        return static_cast<DWORD>(c.Red) << 16 | static_cast<DWORD>(c.Green) << 8 | c.Blue;
    };
    TBitmap decoded;
    decoded.SetPixelFormat(pf24bit);
    decoded.SetSize(gif.Gif->SWidth, gif.Gif->SHeight);
    TSurface s = decoded.Impl().GetSurface();
    const bool transparent = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    const DWORD background = transparent ? colorOf(gcb.TransparentColor) : colorOf(gif.Gif->SBackGroundColor);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Set(x, y, background);
    for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x) {
            const int index = frame.RasterBits[static_cast<size_t>(y) * desc.Width + x];
            if (transparent && index == gcb.TransparentColor)
                continue;
            s.Set(desc.Left + x, desc.Top + y, colorOf(index));
        }
    if (transparent) {
        decoded.SetTransparentColor(PixelToColor(background));
        decoded.SetTransparent(true);
    }
    FBitmap->Assign(&decoded);
    FFrameCount = gif.Gif->ImageCount;
    FTransparent = transparent;
    FData = std::move(data);
    Changed();
}

void TGIFImage::SaveToStream(TStream* stream)
{
    if (FData.empty())
        throw EInvalidGraphicOperation("Cannot save an empty GIF image");
    stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

void TGIFImage::DrawOn(TCanvas* canvas, const TRect& rect)
{
    FBitmap->SetTransparent(GetTransparent());
    FBitmap->DrawOn(canvas, rect);
}
