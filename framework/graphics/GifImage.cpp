// GIF decoding with giflib from memory.
#include "framework/graphics/GifImage.h"

#include "framework/graphics/BitmapImpl.h"

#include "framework/core/SysUtils.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// Loads a GIF into a bitmap the size of its logical screen and keeps the original bytes beside it.
// LoadFromStream gathers the stream in memory, hands giflib a read callback over that buffer,
// decodes the first image and walks the later blocks just to count frames. Bitmap, bytes, frame
// count and transparency flag are replaced together at the end, so a file rejected on the way
// leaves the previous picture in place. Sizes and drawing are then answered by the bitmap, while
// saving uses the bytes.
struct TMemoryReader {
    const Byte* Data;
    size_t Size;
    size_t Position;
};

// Position never passes Size, so the subtraction cannot wrap. At the end of the data the count
// returned is smaller than the one asked for, which giflib takes as a read error.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* reader = static_cast<TMemoryReader*>(gif->UserData);
    const size_t available = reader->Size - reader->Position;
    const size_t n = std::min(available, static_cast<size_t>(count < 0 ? 0 : count));
    std::memcpy(buffer, reader->Data + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

// The largest screen accepted: 16 million pixels (4096 x 4096), 64 MB decoded.
constexpr long long MaxScreenPixels = 16LL * 1024 * 1024;

[[noreturn]] void InvalidGif(const AnsiString& reason)
{
    throw EInvalidGraphic("GIF image is not valid: " + reason);
}

// Closes the giflib handle on normal return and when an exception unwinds the load. A null handle,
// left by a failed open, is skipped.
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

// Copies the file bytes and frame count along with the pixels, so the copy can be saved as the
// same GIF. Other source types go to the base class.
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
    // 13 bytes are the 6-byte signature and version plus the 7-byte logical screen descriptor.
    if (data.size() < 13 || std::memcmp(data.data(), "GIF8", 4) != 0)
        InvalidGif("the file does not start with \"GIF8\"");
    // The reader points into data's buffer, so data must not grow or move until giflib has
    // finished reading. Declared before the closer, the reader also outlives the open handle.
    TMemoryReader reader{data.data(), data.size(), 0};
    int error = 0;
    TGifCloser gif{DGifOpen(&reader, ReadFromMemory, &error)};
    if (!gif.Gif)
        InvalidGif(GifErrorString(error) ? GifErrorString(error) : "cannot be opened");
    GifFileType* file = gif.Gif;
    auto damaged = [file]() {
        InvalidGif(GifErrorString(file->Error) ? GifErrorString(file->Error) : "the data is damaged");
    };
    // The product is taken in 64 bits because both sides can reach 65535, and 65535 x 65535 does
    // not fit an int.
    if (file->SWidth <= 0 || file->SHeight <= 0 ||
        static_cast<long long>(file->SWidth) * file->SHeight > MaxScreenPixels)
        InvalidGif("the screen size " + IntToStr(file->SWidth) + " x " + IntToStr(file->SHeight) + " is not usable");

    // Only the first image is decoded: up to it the extensions are read for its control block.
    GraphicsControlBlock gcb;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) != GIF_OK)
            damaged();
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            InvalidGif("the file holds no image");
        if (type != EXTENSION_RECORD_TYPE)
            damaged();
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file, &code, &block) != GIF_OK)
            damaged();
        // block[0] is the sub-block's length and its content starts at block + 1. If several
        // control blocks precede the image, the last one that parses wins.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &gcb);
        // The remaining sub-blocks must be consumed, or the next record type would be read from
        // the middle of the extension. giflib sets block to null at the end.
        while (block != nullptr)
            if (DGifGetExtensionNext(file, &block) != GIF_OK)
                damaged();
    }
    if (DGifGetImageDesc(file) != GIF_OK)
        damaged();
    const GifImageDesc desc = file->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
    if (!map)
        InvalidGif("the first image has no colour table");
    // The colours are copied now: the image's own table belongs to giflib, which frees it when the next
    // image's descriptor is read while the later frames are counted.
    std::vector<DWORD> colours;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType c = map->Colors[i];
        colours.push_back(static_cast<DWORD>(c.Red) << 16 | static_cast<DWORD>(c.Green) << 8 | c.Blue);
    }
    map = nullptr;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > file->SWidth
        || desc.Top + desc.Height > file->SHeight)
        InvalidGif("the first image lies outside the screen");
    // Lines are kept as they decode, so memory follows the data the file really holds; an
    // interlaced image delivers its rows in four passes.
    std::vector<GifPixelType> raster;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    std::vector<int> rowOrder;
    const int passStart[] = {0, 4, 2, 1};
    const int passStep[] = {8, 8, 4, 2};
    // Lists the target row of each decoded line. An interlaced image 10 rows high gives 0, 8, then
    // 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (int pass = 0; pass < (desc.Interlace ? 4 : 1); ++pass)
        for (int y = desc.Interlace ? passStart[pass] : 0; y < desc.Height; y += desc.Interlace ? passStep[pass] : 1)
            rowOrder.push_back(y);
    // The reservation is capped by the file size: a 1000-byte file claiming 4096 x 4096 pixels
    // reserves 8000 bytes, not 16 million.
    raster.reserve(std::min<size_t>(static_cast<size_t>(desc.Width) * desc.Height, data.size() * 8));
    for (size_t k = 0; k < rowOrder.size(); ++k) {
        if (DGifGetLine(file, line.data(), desc.Width) != GIF_OK)
            damaged();
        raster.insert(raster.end(), line.begin(), line.end());
    }
    // The rest is only counted, its image data skipped undecoded.
    int frames = 1;
    bool readable = true;
    // Damage here ends the count without raising an error, since the first image is already
    // decoded. A frame counts only once its data has been passed to the end.
    while (readable) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        int code = 0;
        GifByteType* block = nullptr;
        readable = DGifGetRecordType(file, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE;
        if (!readable)
            break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            readable = DGifGetImageDesc(file) == GIF_OK && DGifGetCode(file, &code, &block) == GIF_OK;
            while (readable && block != nullptr)
                readable = DGifGetCodeNext(file, &block) == GIF_OK;
            frames += readable ? 1 : 0;
        } else if (type == EXTENSION_RECORD_TYPE) {
            readable = DGifGetExtension(file, &code, &block) == GIF_OK;
            while (readable && block != nullptr)
                readable = DGifGetExtensionNext(file, &block) == GIF_OK;
        } else {
            readable = false;
        }
    }

    // The screen starts in the background colour (or the transparent one, which stays out of the picture).
    auto colorOf = [&](int index) -> DWORD {
        // An index beyond the colour table gives black.
        return index >= 0 && static_cast<size_t>(index) < colours.size() ? colours[static_cast<size_t>(index)] : 0;
    };
    TBitmap decoded;
    decoded.SetPixelFormat(pf24bit);
    decoded.SetSize(file->SWidth, file->SHeight);
    TSurface s = decoded.Impl().GetSurface();
    const bool transparent = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    const DWORD background = transparent ? colorOf(gcb.TransparentColor) : colorOf(file->SBackGroundColor);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Set(x, y, background);
    for (size_t k = 0; k < rowOrder.size(); ++k)
        for (int x = 0; x < desc.Width; ++x) {
            const int y = rowOrder[k];
            const int index = raster[k * static_cast<size_t>(desc.Width) + static_cast<size_t>(x)];
            // The pixel already holds the transparent colour from the fill.
            if (transparent && index == gcb.TransparentColor)
                continue;
            s.Set(desc.Left + x, desc.Top + y, colorOf(index));
        }
    if (transparent) {
        decoded.SetTransparentColor(PixelToColor(background));
        decoded.SetTransparent(true);
    }
    FBitmap->Assign(&decoded);
    FFrameCount = frames;
    FTransparent = transparent;
    // The move comes after the last read through the reader, which points into this buffer.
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
    // The flag can change after loading through SetTransparent, so it is passed to the bitmap
    // before each draw.
    FBitmap->SetTransparent(GetTransparent());
    FBitmap->DrawOn(canvas, rect);
}
