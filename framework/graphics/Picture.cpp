// Icons (.ico, every directory entry and image header checked) and the picture holder that picks the
// graphic class from a file's extension or first bytes.
#include "framework/graphics/Graphics.h"

#include "framework/graphics/GifImage.h"
#include "framework/graphics/Jpeg.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/core/SysUtils.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Puts one common prefix on the message, and [[noreturn]] lets a failed check simply call it:
// nothing after the call runs, so the code below each check may rely on the condition.
[[noreturn]] void InvalidIcon(const AnsiString& reason)
{
    throw EInvalidGraphic("Icon image is not valid: " + reason);
}

// Reads the low byte first, one byte at a time, so p needs no alignment and the host's byte order
// does not matter: the bytes 28 00 give 0x28, which is 40. The caller must have checked that the
// bytes exist.
Word Word16(const Byte* p) { return static_cast<Word>(p[0] | (p[1] << 8)); }
DWORD Dword32(const Byte* p)
{
    // The bytes are widened to DWORD before shifting; as an int, a top byte of 0x80 or more would
    // be shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)
           | (static_cast<DWORD>(p[3]) << 24);
}
void Put16(std::vector<Byte>& out, Word v)
{
    out.push_back(static_cast<Byte>(v));
    out.push_back(static_cast<Byte>(v >> 8));
}
void Put32(std::vector<Byte>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<Byte>(v >> (8 * i)));
}

// Collects the stream from its current position in 64 KB chunks until Read gives zero or less. The
// size limit is tested after a chunk is appended, so an endless stream stops at most one chunk
// past 256 MB.
std::vector<Byte> ReadRest(TStream* stream)
{
    std::vector<Byte> data;
    Byte chunk[65536];
    for (;;) {
        const int got = stream->Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > (256u << 20))
            throw EInvalidGraphic("Image file is too large");
    }
    return data;
}

// Decodes one DIB image of an icon (XOR pixels followed by the AND mask) into 0xAARRGGBB pixels.
void DecodeIconDib(const Byte* p, size_t size, int& width, int& height, std::vector<DWORD>& argb)
{
    // The size test comes first so that the fixed header offsets read below (4, 8, 14, 16 and 32)
    // lie inside the image.
    if (size < 40 || Dword32(p) != 40)
        InvalidIcon("an image has no 40-byte bitmap header");
    const std::int32_t w = static_cast<std::int32_t>(Dword32(p + 4));
    const std::int32_t h2 = static_cast<std::int32_t>(Dword32(p + 8));
    const int bitCount = Word16(p + 14);
    const DWORD compression = Dword32(p + 16);
    DWORD colorsUsed = Dword32(p + 32);
    // The stored height counts the XOR rows and the AND rows together, so it must be even and may
    // be twice the width limit: a 32 x 32 icon stores 64.
    if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || h2 % 2 != 0)
        InvalidIcon("an image has the size " + IntToStr(w) + " x " + IntToStr(h2));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        InvalidIcon("an image has " + IntToStr(bitCount) + " bits per pixel");
    if (compression != 0)
        InvalidIcon("an image is compressed");
    const int h = h2 / 2;
    size_t offset = 40;
    std::vector<DWORD> palette;
    if (bitCount <= 8) {
        const DWORD maxColors = 1u << bitCount;
        // A count of zero means a full palette, and a count above what the indexes can reach is
        // cut to it: a 4-bit image with 0 here has 16 entries, 64 bytes.
        if (colorsUsed == 0 || colorsUsed > maxColors)
            colorsUsed = maxColors;
        if (offset + colorsUsed * 4 > size)
            InvalidIcon("the palette runs past the end of the image");
        for (DWORD i = 0; i < colorsUsed; ++i)
            palette.push_back(Dword32(p + offset + i * 4) & 0xFFFFFF);
        // A short palette is padded with black, so an index beyond the stored entries still finds
        // an element: an 8-bit image with 10 colours may hold index 200. The offset moves on by
        // the stored entries, not the padded ones.
        palette.resize(maxColors, 0);
        offset += colorsUsed * 4;
    }
    // Rows of both parts are padded to 4 bytes. At 17 pixels and 24 bits, (408 + 31) / 32 = 13
    // words, so 52 bytes; the one-bit mask row of the same image takes 4.
    const size_t xorStride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    // The mask is optional: an image that ends after its pixels is still accepted, while missing
    // pixels are refused by the next check.
    const bool hasMask = offset + xorStride * h + andStride * h <= size;
    if (offset + xorStride * h > size)
        InvalidIcon("the pixels run past the end of the image");
    argb.assign(static_cast<size_t>(w) * h, 0);
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        // DIB rows are stored bottom-up and argb is top-down, so output row 0 comes from stored
        // row h - 1.
        const Byte* row = p + offset + static_cast<size_t>(h - 1 - y) * xorStride;
        for (int x = 0; x < w; ++x) {
            DWORD pixel;
            switch (bitCount) {
            // The leftmost pixel is in the highest bit (or the high half byte at 4 bits): for x =
            // 10 at 1 bit this reads byte 1, shifted right by 5.
            case 1: pixel = 0xFF000000u | palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: pixel = 0xFF000000u | palette[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)]; break;
            case 8: pixel = 0xFF000000u | palette[row[x]]; break;
            case 24: pixel = 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (static_cast<DWORD>(row[x * 3 + 2]) << 16); break;
            default:
                pixel = Dword32(row + x * 4);
                anyAlpha = anyAlpha || (pixel >> 24) != 0;
                break;
            }
            argb[static_cast<size_t>(y) * w + x] = pixel;
        }
    }
    // A 32-bit image whose alpha bytes are all zero carries no alpha; left alone it would be
    // wholly invisible, so it is made opaque and the mask below decides.
    if (bitCount == 32 && !anyAlpha)
        for (DWORD& v : argb)
            v |= 0xFF000000u;
    // Real alpha takes precedence over the mask. Otherwise a set mask bit clears the whole pixel,
    // colour included, so the result is either opaque or 0.
    if (hasMask && !(bitCount == 32 && anyAlpha)) {
        const Byte* mask = p + offset + xorStride * h;
        for (int y = 0; y < h; ++y) {
            const Byte* row = mask + static_cast<size_t>(h - 1 - y) * andStride;
            for (int x = 0; x < w; ++x)
                if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                    argb[static_cast<size_t>(y) * w + x] = 0;
        }
    }
    width = w;
    height = h;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TIcon

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

// A null source empties the icon, and another icon is copied together with its file bytes, so the
// copy saves the same file. FHandle is left alone: the copy keeps a number of its own.
void TIcon::Assign(TPersistent* source)
{
    if (source == nullptr) {
        FWidth = FHeight = 0;
        FPixels.clear();
        FOriginal.clear();
        Changed();
        return;
    }
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        FWidth = icon->FWidth;
        FHeight = icon->FHeight;
        FPixels = icon->FPixels;
        FOriginal = icon->FOriginal;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TIcon::GetEmpty() const { return FPixels.empty(); }
int TIcon::GetWidth() const { return FWidth; }
int TIcon::GetHeight() const { return FHeight; }

void TIcon::SetWidth(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int)
{
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

// Takes width x height pixels as 0xAARRGGBB, top row first; a mismatch throws before any field
// changes. FOriginal has to be cleared, or SaveToStream would write the previously loaded file
// instead of these pixels.
void TIcon::SetPixels(int width, int height, const std::vector<DWORD>& argb)
{
    if (width < 0 || height < 0 || argb.size() != static_cast<size_t>(width) * height)
        throw EInvalidGraphicOperation("Icon pixels do not match the size " + IntToStr(width) + " x " + IntToStr(height));
    FWidth = width;
    FHeight = height;
    FPixels = argb;
    FOriginal.clear();
    Changed();
}

// The handle is just a number, handed out on first request from a counter that all icons share and
// then kept; zero means none was given yet. The atomic counter keeps two threads from drawing the
// same number for different icons.
HICON TIcon::GetHandle() const
{
    static std::atomic<HICON> next{0x10000};
    if (!FHandle)
        FHandle = next++;
    return FHandle;
}

// Checks the whole directory, decodes the best image and only then stores the result, so an
// exception leaves the icon as it was.
void TIcon::LoadFromStream(TStream* stream)
{
    const std::vector<Byte> data = ReadRest(stream);
    if (data.size() < 6)
        InvalidIcon("the file is shorter than an icon directory");
    if (Word16(data.data()) != 0 || (Word16(data.data() + 2) != 1 && Word16(data.data() + 2) != 2))
        InvalidIcon("the file does not start with an icon directory");
    const int count = Word16(data.data() + 4);
    if (count == 0)
        InvalidIcon("the directory lists no images");
    // The directory is 6 bytes plus 16 per entry; two images need 38 bytes.
    if (6 + static_cast<size_t>(count) * 16 > data.size())
        InvalidIcon("the directory runs past the end of the file");
    int best = -1;
    long bestScore = -1;
    for (int i = 0; i < count; ++i) {
        const Byte* e = data.data() + 6 + i * 16;
        const DWORD size = Dword32(e + 8);
        const DWORD offset = Dword32(e + 12);
        // Even entries that will not be chosen must be valid. The size is compared with what
        // remains after the offset, because offset + size could wrap around in 32 bits; the offset
        // test before it keeps the subtraction from wrapping.
        if (size == 0 || offset < 6 + static_cast<DWORD>(count) * 16 || offset > data.size() || size > data.size() - offset)
            InvalidIcon("image " + IntToStr(i) + " lies outside the file");
        // A size byte of 0 stands for 256, which does not fit in a byte.
        const long w = e[0] ? e[0] : 256;
        const long h = e[1] ? e[1] : 256;
        // Area counts first and bit depth breaks ties: 32 x 32 at 32 bits scores 65568, 48 x 48 at
        // 8 bits scores 147464 and wins. With equal scores the earlier entry stays.
        const long score = w * h * 64 + Word16(e + 6);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const Byte* e = data.data() + 6 + best * 16;
    const Byte* image = data.data() + Dword32(e + 12);
    const size_t size = Dword32(e + 8);
    int width = 0, height = 0;
    std::vector<DWORD> argb;
    // An entry may hold a complete PNG file in place of a DIB; its eight signature bytes tell them
    // apart.
    if (size >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0) {
        QImage png;
        if (!png.loadFromData(image, static_cast<qsizetype>(size), "PNG"))
            InvalidIcon("an embedded PNG image cannot be decoded");
        // This format holds 0xAARRGGBB without premultiplied alpha, the same layout DecodeIconDib
        // produces.
        png = png.convertToFormat(QImage::Format_ARGB32);
        width = png.width();
        height = png.height();
        argb.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(argb.data() + static_cast<size_t>(y) * width, png.constScanLine(y), static_cast<size_t>(width) * 4);
    } else {
        DecodeIconDib(image, size, width, height, argb);
    }
    FWidth = width;
    FHeight = height;
    FPixels = std::move(argb);
    // The complete file is kept, with the images that were not chosen, so saving gives back the
    // same bytes.
    FOriginal = data;
    Changed();
}

void TIcon::SaveToStream(TStream* stream)
{
    if (!FOriginal.empty()) {
        stream->WriteBuffer(FOriginal.data(), static_cast<int>(FOriginal.size()));
        return;
    }
    // One 32-bit image with its alpha and an AND mask made from it.
    const size_t andStride = ((static_cast<size_t>(FWidth) + 31) / 32) * 4;
    const DWORD imageSize = static_cast<DWORD>(40 + FPixels.size() * 4 + andStride * FHeight);
    std::vector<Byte> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // A width or height of 256 is written as 0, as LoadFromStream reads it.
    out.push_back(static_cast<Byte>(FWidth >= 256 ? 0 : FWidth));
    out.push_back(static_cast<Byte>(FHeight >= 256 ? 0 : FHeight));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, imageSize);
    // The image starts right after the 6-byte directory and its one 16-byte entry.
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, static_cast<DWORD>(FWidth));
    // The height is doubled for the mask rows, which DecodeIconDib halves again.
    Put32(out, static_cast<DWORD>(FHeight * 2));
    Put16(out, 1);
    Put16(out, 32);
    // Six zero fields, from the compression on, complete the 40-byte header.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = FHeight - 1; y >= 0; --y)
        for (int x = 0; x < FWidth; ++x)
            Put32(out, FPixels[static_cast<size_t>(y) * FWidth + x]);
    // Mask rows also go bottom-up. A bit is set just for alpha 0; partly transparent pixels stay
    // unmasked and rely on their alpha.
    for (int y = FHeight - 1; y >= 0; --y) {
        std::vector<Byte> row(andStride, 0);
        for (int x = 0; x < FWidth; ++x)
            if ((FPixels[static_cast<size_t>(y) * FWidth + x] >> 24) == 0)
                row[x >> 3] |= static_cast<Byte>(0x80 >> (x & 7));
        out.insert(out.end(), row.begin(), row.end());
    }
    stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

void TIcon::DrawOn(TCanvas* canvas, const TRect& rect)
{
    if (GetEmpty())
        return;
    TCanvasImpl& target = canvas->Impl();
    target.BlitAlpha(target.ToDeviceArea(rect), FPixels.data(), FWidth, FHeight);
}

// ---------------------------------------------------------------------------------------------------------
// TPicture

std::unique_ptr<TGraphic> CreateGraphicForExtension(const AnsiString& extension)
{
    // The dot is optional and case does not matter, so ".JPG" and "jpg" give the same class; an
    // unknown extension gives null, which the caller must handle.
    AnsiString ext = LowerCase(extension);
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    if (ext == "bmp" || ext == "dib")
        return std::make_unique<TBitmap>();
    if (ext == "ico")
        return std::make_unique<TIcon>();
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
        return std::make_unique<TJPEGImage>();
    if (ext == "gif")
        return std::make_unique<TGIFImage>();
    return nullptr;
}

// Tests count before touching the bytes, so a short or empty file gives null instead of reading
// past what was delivered.
std::unique_ptr<TGraphic> CreateGraphicForSignature(const Byte* bytes, int count)
{
    if (count >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return std::make_unique<TBitmap>();
    if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return std::make_unique<TJPEGImage>();
    if (count >= 4 && std::memcmp(bytes, "GIF8", 4) == 0)
        return std::make_unique<TGIFImage>();
    // An icon has no magic text, just a zero word and then type 1 or 2, the types
    // TIcon::LoadFromStream accepts.
    if (count >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0)
        return std::make_unique<TIcon>();
    return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::GraphicChanged()
{
    if (OnChange)
        OnChange(this);
}

// The one place where FGraphic is replaced. The old graphic is destroyed, so pointers from
// GetBitmap or GetIcon must not be kept across it; the new one reports its later changes through
// this picture.
void TPicture::SetOwnedGraphic(std::unique_ptr<TGraphic> graphic)
{
    FGraphic = std::move(graphic);
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { GraphicChanged(); };
    GraphicChanged();
}

void TPicture::Assign(TPersistent* source)
{
    if (source == nullptr) {
        SetOwnedGraphic(nullptr);
        return;
    }
    if (auto* picture = dynamic_cast<TPicture*>(source)) {
        SetGraphic(picture->FGraphic.get());
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
        return;
    }
    TPersistent::Assign(source);
}

// Stores a copy, so the caller keeps ownership of value. Passing the graphic already held does
// nothing, which also covers assigning a picture to itself.
void TPicture::SetGraphic(TGraphic* value)
{
    if (value == FGraphic.get())
        return;
    if (!value) {
        SetOwnedGraphic(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy;
    if (dynamic_cast<TBitmap*>(value))
        copy = std::make_unique<TBitmap>();
    else if (dynamic_cast<TIcon*>(value))
        copy = std::make_unique<TIcon>();
    else if (dynamic_cast<TJPEGImage*>(value))
        copy = std::make_unique<TJPEGImage>();
    else if (dynamic_cast<TGIFImage*>(value))
        copy = std::make_unique<TGIFImage>();
    else
        copy = std::make_unique<TBitmap>();
    copy->Assign(value);
    SetOwnedGraphic(std::move(copy));
}

// Does not return null: when the picture is empty or holds another class, that graphic is dropped
// for an empty bitmap and OnChange fires. Merely asking can therefore discard an icon or a JPEG.
TBitmap* TPicture::GetBitmap()
{
    auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!bitmap) {
        auto fresh = std::make_unique<TBitmap>();
        bitmap = fresh.get();
        SetOwnedGraphic(std::move(fresh));
    }
    return bitmap;
}

TIcon* TPicture::GetIcon()
{
    auto* icon = dynamic_cast<TIcon*>(FGraphic.get());
    if (!icon) {
        auto fresh = std::make_unique<TIcon>();
        icon = fresh.get();
        SetOwnedGraphic(std::move(fresh));
    }
    return icon;
}

int TPicture::GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
int TPicture::GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

void TPicture::LoadFromFile(const AnsiString& fileName)
{
    // A dot before the last slash belongs to a directory: "/a.b/file" has no extension and is
    // refused.
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    const AnsiString ext = (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash)) ? AnsiString()
                                                                                                 : fileName.substr(dot);
    std::unique_ptr<TGraphic> graphic = CreateGraphicForExtension(ext);
    if (!graphic)
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    // Loading comes before the swap, so a file that fails to load leaves the current graphic in
    // place.
    graphic->LoadFromFile(fileName);
    SetOwnedGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const AnsiString& fileName)
{
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

// Picks the class from the first bytes and then rewinds, because the graphic needs its signature
// too; the stream must therefore support SetPosition.
void TPicture::LoadFromStream(TStream* stream)
{
    const Int64 start = stream->GetPosition();
    Byte head[8] = {};
    const int got = stream->Read(head, sizeof head);
    stream->SetPosition(start);
    std::unique_ptr<TGraphic> graphic = CreateGraphicForSignature(head, std::max(0, got));
    if (!graphic)
        throw EInvalidGraphic("Unknown picture format");
    graphic->LoadFromStream(stream);
    SetOwnedGraphic(std::move(graphic));
}

void TPicture::SaveToStream(TStream* stream)
{
    if (FGraphic)
        FGraphic->SaveToStream(stream);
}
