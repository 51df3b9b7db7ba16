// Graphic base, bitmaps and their BMP file format. Every header field of a file is checked before it is
// trusted: a bad file raises EInvalidGraphic and leaves the bitmap as it was.
#include "framework/graphics/BitmapImpl.h"

#include "framework/graphics/GdiObjects.h"
#include "framework/graphics/Resources.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Shared exit for each refusal while reading a BMP. Being noreturn, it lets a bare if stand in
// front of it: the code after a failed check can't run.
[[noreturn]] void InvalidBitmap(const AnsiString& reason)
{
    throw EInvalidGraphic("Bitmap image is not valid: " + reason);
}

// BMP numbers are little-endian. They are put together byte by byte, so neither the host's byte
// order nor the alignment of p matters: bytes 34 12 give 0x1234. The caller must hold two readable
// bytes at p, four for GetDword.
Word GetWord(const Byte* p) { return static_cast<Word>(p[0] | (p[1] << 8)); }
DWORD GetDword(const Byte* p)
{
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain
    // int would run into the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)
           | (static_cast<DWORD>(p[3]) << 24);
}
// Counterpart of GetWord, low byte first. SaveToStream builds the whole file in memory with this
// and PutDword.
void PutWord(std::vector<Byte>& out, Word v)
{
    out.push_back(static_cast<Byte>(v));
    out.push_back(static_cast<Byte>(v >> 8));
}
void PutDword(std::vector<Byte>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<Byte>(v >> (8 * i)));
}

// Reads exactly count bytes or reports the file as truncated.
void ReadExactly(TStream* stream, void* buffer, Int64 count, const char* what)
{
    Byte* p = static_cast<Byte*>(buffer);
    while (count > 0) {
        // Read takes an int count, so a 64-bit request is cut into pieces of at most 1 GiB.
        const int chunk = static_cast<int>(std::min<Int64>(count, 1 << 30));
        const int got = stream->Read(p, chunk);
        // A short read is no error, the loop asks again for the rest; zero or a negative result
        // means nothing more will come. A count of 0 never gets here and reads nothing.
        if (got <= 0)
            InvalidBitmap(AnsiString("the file ends inside the ") + what);
        p += got;
        count -= got;
    }
}

// Number of zero bits below the mask's lowest set bit: 0x03E0 gives 5. The test for a zero mask
// ends the loop, which would otherwise run forever.
int MaskShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Takes one channel out of a pixel and stretches it to 0..255. With mask 0x7C00 the shift is 10
// and the largest value 31, so a channel of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131.
Byte MaskValue(DWORD pixel, DWORD mask)
{
    // Without this a missing channel would divide by zero below.
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const std::uint64_t m = mask >> shift;
    // 64-bit: a channel as wide as the whole pixel would overflow the scaling in 32 bits.
    return static_cast<Byte>(static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 / m);
}

// A colour mask is one run of bits inside the pixel; a zero mask leaves its channel black.
bool IsContiguousMask(DWORD mask, int bitCount)
{
    if (!mask)
        return true;
    // Bits above the pixel are refused. The width is tested first because shifting a 32-bit value
    // by 32 is undefined.
    if (bitCount < 32 && (mask >> bitCount) != 0)
        return false;
    // A single run shifted down to bit 0 is one less than a power of two, so it shares no bit with
    // its successor: 11111 & 100000 is 0. A mask with a hole fails: 101 & 110 leaves 100.
    const std::uint64_t run = static_cast<std::uint64_t>(mask >> MaskShift(mask));
    return (run & (run + 1)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    Changed();
}

// Setting true goes through Changed and so also fires OnChange; clearing the flag is silent.
void TGraphic::SetModified(bool value)
{
    if (value)
        Changed();
    else
        FModified = false;
}

// Common end of the setters and loaders: marks the picture modified, then tells the listener. The
// methods below call it last, when size, pixels and canvas agree again, because a handler may read
// the bitmap at once.
void TGraphic::Changed()
{
    FModified = true;
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& fileName)
{
    // Other writers are shut out while the stream is open, so the size that a loader measures at
    // the start still holds when it reads the pixels.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const AnsiString& fileName)
{
    SaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

// ---------------------------------------------------------------------------------------------------------
// Bitmap storage

int TBitmapImpl::BitsPerPixel(TPixelFormat format)
{
    // Bits a pixel takes in memory, which is not what the name says for 15 and 16 bits: those are
    // kept as 24. The default covers pf32bit and pfDevice. StorageFormat has to agree with this
    // table, since GetSurface takes the stride from here and the format from there.
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit:
    case pf24bit: return 24;
    default: return 32;
    }
}

int TBitmapImpl::StrideFor(int width, TPixelFormat format)
{
    // Rows are padded to whole 32-bit words, as in a BMP file. Ten pixels of 24 bits: (240 + 31) /
    // 32 = 8 words, 32 bytes for 30 bytes of pixels.
    return ((width * BitsPerPixel(format) + 31) / 32) * 4;
}

// The layout the pixels really have, for code that reads or writes them; Format remains what the
// user asked for and what GetPixelFormat reports.
TPixelFormat TBitmapImpl::StorageFormat() const
{
    switch (Format) {
    case pf1bit:
    case pf4bit:
    case pf8bit:
    case pf24bit: return Format;
    case pf15bit:
    case pf16bit: return pf24bit;
    default: return pf32bit;
    }
}

// A view for pixel access that owns nothing: Bits points into Pixels and Palette at the member. It
// goes stale as soon as Pixels is reallocated, so take a new one after each change of size or
// format. An empty bitmap gives a default surface, which callers test with Valid.
TSurface TBitmapImpl::GetSurface() const
{
    TSurface s;
    if (Width <= 0 || Height <= 0)
        return s;
    s.Bits = const_cast<Byte*>(Pixels.data());
    s.Width = Width;
    s.Height = Height;
    s.Stride = StrideFor(Width, Format);
    s.Format = StorageFormat();
    s.Palette = &Palette;
    return s;
}

// Entries are 0x00RRGGBB. Formats above 8 bits have no palette and get an empty list.
std::vector<DWORD> TBitmapImpl::DefaultPalette(TPixelFormat format)
{
    // Black and white; the 16 VGA colours; the 16 VGA colours followed by a 6x6x6 cube and greys.
    static const DWORD vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                  0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    switch (format) {
    case pf1bit: return {0x000000, 0xFFFFFF};
    case pf4bit: return std::vector<DWORD>(vga, vga + 16);
    case pf8bit: {
        std::vector<DWORD> p(vga, vga + 16);
        // Six levels a channel in steps of 51, from 0 to 255: 216 colours, which fill the entries
        // 16 to 231.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(static_cast<DWORD>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
        while (p.size() < 256) {
            // The last 24 entries are greys ten apart: entry 232 is 5, entry 255 is 23 * 10 + 5 =
            // 235.
            const DWORD v = static_cast<DWORD>((p.size() - 232) * 10 + 5);
            p.push_back(v << 16 | v << 8 | v);
        }
        return p;
    }
    default: return {};
    }
}

// Changes size and format in one step and keeps the picture in the top left corner; new area is
// white. The old pixels and palette are set aside, the new storage is made, and the colours are
// copied through two surfaces, which converts them between formats. Negative sizes count as 0. It
// neither attaches the canvas nor calls Changed: the caller does both afterwards.
void TBitmapImpl::Reshape(int width, int height, TPixelFormat format)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Checked before any member is touched, so a refused size leaves the bitmap as it was.
    if (width > MaxBitmapSide || height > MaxBitmapSide)
        throw EOutOfResources("Bitmap size " + IntToStr(width) + " x " + IntToStr(height) + " is too large");
    const TSurface old = GetSurface();
    std::vector<Byte> oldPixels;
    std::vector<DWORD> oldPalette = Palette;
    // The old bytes move out of the member without a copy. The view is then pointed at them and at
    // the copied palette, because both members are about to be overwritten while old colours are
    // still being read.
    oldPixels.swap(Pixels);
    TSurface oldView = old;
    oldView.Bits = oldPixels.data();
    oldView.Palette = &oldPalette;

    const TPixelFormat oldFormat = Format;
    Format = format;
    if (BitsPerPixel(format) <= 8) {
        // A palette survives a mere change of size. When the depth changes, its entries no longer
        // fit the new indexes and the default one replaces it.
        if (BitsPerPixel(oldFormat) != BitsPerPixel(format) || Palette.empty())
            Palette = DefaultPalette(format);
    } else {
        Palette.clear();
    }
    Width = width;
    Height = height;
    Pixels.assign(static_cast<size_t>(StrideFor(width, format)) * height, 0);
    TSurface s = GetSurface();
    if (!s.Valid())
        return;
    // Only pf32bit itself comes here; pfDevice is also stored in 32 bits but takes the pixel loop
    // at the end.
    if (format == pf32bit) {
        // Rows at a time: a window's back buffer is made at the window's size for every paint.
        for (int y = 0; y < height; ++y) {
            DWORD* row = reinterpret_cast<DWORD*>(s.Bits + static_cast<std::ptrdiff_t>(y) * s.Stride);
            int x = 0;
            if (oldView.Valid() && y < oldView.Height) {
                x = std::min(width, oldView.Width);
                // The old colour is cut to its 24 bits and given full alpha, so what was kept is
                // as opaque as the white filled in after it.
                for (int i = 0; i < x; ++i)
                    row[i] = 0xFF000000u | (oldView.Get(i, y) & 0xFFFFFF);
            }
            std::fill(row + x, row + width, 0xFFFFFFFFu);
        }
        return;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool kept = oldView.Valid() && x < oldView.Width && y < oldView.Height;
            s.Set(x, y, kept ? oldView.Get(x, y) : 0xFFFFFF);
        }
}

// Must follow every step that replaces Pixels or changes the size or format; otherwise the canvas
// would go on drawing through a pointer into released memory. Without a canvas there is nothing to
// do, as GetCanvas attaches a new one itself.
void TBitmapImpl::AttachCanvas()
{
    if (FOwner->FCanvas)
        AttachCanvasToSurface(*FOwner->FCanvas, GetSurface());
}

// ---------------------------------------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() : FImpl(std::make_unique<TBitmapImpl>(this))
{
    // The handle is made once and stays with this object: Assign, Mask and LoadFromStream change
    // the contents but leave it alone.
    FImpl->Handle = GdiObjects::AddBitmap(this);
}

TBitmap::~TBitmap()
{
    // Taken out while the object still exists, so that the handle does not outlive the bitmap it
    // was made for.
    GdiObjects::Delete(FImpl->Handle);
}

// Null empties the bitmap but keeps its format; another bitmap is copied whole; any other graphic
// is drawn. TBitmap has to be tested before TGraphic, since a bitmap is both and would otherwise
// be redrawn, losing its format and palette.
void TBitmap::Assign(TPersistent* source)
{
    if (source == nullptr) {
        FImpl->Reshape(0, 0, FImpl->Format);
        FImpl->AttachCanvas();
        Changed();
        return;
    }
    if (auto* other = dynamic_cast<TBitmap*>(source)) {
        if (other == this)
            return;
        const TBitmapImpl& o = *other->FImpl;
        // Everything but Handle and the canvas is copied: the handle belongs to the object it was
        // registered for, and the canvas is attached to the new pixels below.
        FImpl->Width = o.Width;
        FImpl->Height = o.Height;
        FImpl->Format = o.Format;
        FImpl->Pixels = o.Pixels;
        FImpl->Palette = o.Palette;
        FImpl->TransparentColor = o.TransparentColor;
        FImpl->TransparentMode = o.TransparentMode;
        FTransparent = other->FTransparent;
        FImpl->AttachCanvas();
        Changed();
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        // Any other picture is drawn onto a bitmap of its size.
        TBitmap copy;
        copy.SetSize(graphic->GetWidth(), graphic->GetHeight());
        if (!graphic->GetEmpty()) {
            // White goes under the picture first, for the places it does not paint.
            copy.GetCanvas()->GetBrush()->SetColor(clWhite);
            copy.GetCanvas()->FillRect(Rect(0, 0, copy.GetWidth(), copy.GetHeight()));
            copy.GetCanvas()->Draw(0, 0, graphic);
        }
        // Comes back through the bitmap branch above, which attaches the canvas and calls Changed
        // once. The format and the transparency settings become those of the fresh copy.
        Assign(&copy);
        return;
    }
    TGraphic::Assign(source);
}

bool TBitmap::GetEmpty() const { return FImpl->Width == 0 || FImpl->Height == 0; }
int TBitmap::GetWidth() const { return FImpl->Width; }
int TBitmap::GetHeight() const { return FImpl->Height; }

void TBitmap::SetWidth(int value) { SetSize(value, FImpl->Height); }
void TBitmap::SetHeight(int value) { SetSize(FImpl->Width, value); }

void TBitmap::SetSize(int width, int height)
{
    // An unchanged size returns early, so setting it again neither clears the picture nor fires
    // OnChange.
    if (width == FImpl->Width && height == FImpl->Height)
        return;
    FImpl->Reshape(width, height, FImpl->Format);
    FImpl->AttachCanvas();
    Changed();
}

TPixelFormat TBitmap::GetPixelFormat() const { return FImpl->Format; }

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == pfCustom)
        throw EInvalidGraphic("Invalid pixel format");
    if (value == FImpl->Format)
        return;
    // Same size, new format: Reshape converts each pixel. Going to fewer colours loses detail that
    // going back does not restore.
    FImpl->Reshape(FImpl->Width, FImpl->Height, value);
    FImpl->AttachCanvas();
    Changed();
}

bool TBitmap::GetMonochrome() const { return FImpl->Format == pf1bit; }

void TBitmap::SetMonochrome(bool value)
{
    if (value == GetMonochrome())
        return;
    // Leaving monochrome gives pfDevice, not the format the bitmap had before; the pixels stay
    // black and white.
    SetPixelFormat(value ? pf1bit : pfDevice);
}

// Row 0 is the top one, whatever the order in the file was. The pointer is good until the next
// change of size, format or contents, and writing through it does not call Changed. For pf15bit
// and pf16bit the row holds three bytes a pixel, as they are stored.
void* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= FImpl->Height)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FImpl->Pixels.data() + static_cast<size_t>(row) * TBitmapImpl::StrideFor(FImpl->Width, FImpl->Format);
}

int TBitmap::BytesPerScanLine() const
{
    return TBitmapImpl::StrideFor(FImpl->Width, FImpl->Format);
}

TCanvas* TBitmap::GetCanvas()
{
    // Made on first use, so a bitmap nobody draws on has none. Its OnChange leads to Changed,
    // which is how drawing on the canvas marks the bitmap modified.
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->OnChange = [this](TObject*) { Changed(); };
        FImpl->AttachCanvas();
    }
    return FCanvas.get();
}

HBITMAP TBitmap::GetHandle() const { return FImpl->Handle; }

TColor TBitmap::GetTransparentColor() const
{
    // A fixed colour wins; otherwise the bottom left pixel decides, looked up on each call, so the
    // answer follows the picture. An empty bitmap has no such pixel and gives clDefault.
    if (FImpl->TransparentMode == tmFixed && FImpl->TransparentColor != clDefault)
        return FImpl->TransparentColor;
    const TSurface s = FImpl->GetSurface();
    if (!s.Valid())
        return clDefault;
    return PixelToColor(s.Get(0, s.Height - 1));
}

void TBitmap::SetTransparentColor(TColor value)
{
    if (value == FImpl->TransparentColor)
        return;
    // Colour and mode move together: clDefault means automatic, any other colour means fixed.
    // SetTransparentMode relies on this and sets no field itself.
    FImpl->TransparentMode = value == clDefault ? tmAuto : tmFixed;
    FImpl->TransparentColor = value;
    Changed();
}

TTransparentMode TBitmap::GetTransparentMode() const { return FImpl->TransparentMode; }

void TBitmap::SetTransparentMode(TTransparentMode value)
{
    if (value == FImpl->TransparentMode)
        return;
    if (value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor());
}

// Turns the bitmap into its own one-bit mask: white where a pixel has the given colour, black
// elsewhere. The mask is built in separate storage because the source pixels are still being read;
// the swap at the end drops them. The size is unchanged, so Width and Height need no update.
void TBitmap::Mask(TColor transparentColor)
{
    const TSurface s = FImpl->GetSurface();
    TBitmapImpl mask(this);
    mask.Reshape(FImpl->Width, FImpl->Height, pf1bit);
    TSurface m = mask.GetSurface();
    const DWORD key = ColorToPixel(transparentColor);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            m.Set(x, y, s.Get(x, y) == key ? 0xFFFFFF : 0);
    FImpl->Format = pf1bit;
    FImpl->Pixels.swap(mask.Pixels);
    FImpl->Palette = mask.Palette;
    FImpl->AttachCanvas();
    Changed();
}

// Rebuilt on every call from the present picture, in one bitmap that this object owns. Callers
// must not delete it, and a later call overwrites what an earlier one returned.
TBitmap* TBitmap::GetMaskBitmap() const
{
    if (!FMaskBitmap)
        FMaskBitmap = std::make_unique<TBitmap>();
    FMaskBitmap->Assign(const_cast<TBitmap*>(this));
    // The colour is asked of this bitmap, while the copy is still unmasked; Mask then replaces the
    // copy's pixels.
    FMaskBitmap->Mask(GetTransparentColor());
    return FMaskBitmap.get();
}

HBITMAP TBitmap::GetMaskHandle() const
{
    return GetMaskBitmap()->GetHandle();
}

std::vector<TColor> TBitmap::GetPaletteColors() const
{
    std::vector<TColor> colors;
    for (DWORD p : FImpl->Palette)
        colors.push_back(PixelToColor(p));
    return colors;
}

// Replaces the colours, not the indexes in the pixels, so the picture changes its look at once.
// Colours beyond what the depth can index are ignored, 16 for pf4bit; above 8 bits the call does
// nothing.
void TBitmap::SetPaletteColors(const std::vector<TColor>& colors)
{
    const int bits = TBitmapImpl::BitsPerPixel(FImpl->Format);
    if (bits > 8)
        return;
    std::vector<DWORD> palette;
    for (size_t i = 0; i < colors.size() && i < (1u << bits); ++i)
        palette.push_back(ColorToPixel(colors[i]));
    // Assigned into the same member that surfaces point at, so the canvas need not be attached
    // again.
    FImpl->Palette = palette;
    Changed();
}

void TBitmap::DrawOn(TCanvas* canvas, const TRect& rect)
{
    if (GetEmpty())
        return;
    TCanvasImpl& target = canvas->Impl();
    const TRect d = target.ToDevice(rect);
    const TRect source{0, 0, FImpl->Width, FImpl->Height};
    // Transparent drawing leaves out the pixels of the key colour and does not use the canvas's
    // copy mode.
    if (GetTransparent()) {
        if (target.Surface.Valid()) {
            target.BlitKeyed(d, FImpl->GetSurface(), source, ColorToPixel(GetTransparentColor()), false);
        } else {
            // A target without a surface of its own gets the picture as 32-bit ARGB: key pixels
            // become 0, fully clear, and the others get alpha 255.
            const TSurface s = FImpl->GetSurface();
            const DWORD key = ColorToPixel(GetTransparentColor());
            std::vector<DWORD> argb(static_cast<size_t>(s.Width) * s.Height);
            for (int y = 0; y < s.Height; ++y)
                for (int x = 0; x < s.Width; ++x) {
                    const DWORD p = s.Get(x, y);
                    argb[static_cast<size_t>(y) * s.Width + x] = p == key ? 0 : (0xFF000000u | p);
                }
            target.BlitAlpha(d, argb.data(), s.Width, s.Height);
        }
        return;
    }
    target.SyncObjects(false, true, true);
    if (GetMonochrome()) {
        // A monochrome picture keeps its black and white whatever the target's text colours are.
        const COLORREF text = target.State.TextColor;
        const COLORREF back = target.State.BkColor;
        // Black for text and white for background, put in place for this one Blit; the target's
        // own colours come back right after it.
        target.State.TextColor = 0;
        target.State.BkColor = 0xFFFFFF;
        target.Blit(d, &GetCanvas()->Impl(), source, static_cast<DWORD>(canvas->GetCopyMode()));
        target.State.TextColor = text;
        target.State.BkColor = back;
        return;
    }
    target.Blit(d, &GetCanvas()->Impl(), source, static_cast<DWORD>(canvas->GetCopyMode()));
}

// The instance is ignored; the name alone finds the resource.
void TBitmap::LoadFromResourceName(HINSTANCE, const AnsiString& name)
{
    if (!LoadBitmapResource(name, *this))
        throw EResNotFound("Resource " + name + " not found");
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id)
{
    // A number is looked up under a name with a hash sign: id 101 becomes "#101".
    LoadFromResourceName(instance, "#" + IntToStr(id));
}

// ---------------------------------------------------------------------------------------------------------
// BMP file format

void TBitmap::LoadFromStream(TStream* stream)
{
    // What the stream still holds, so a header that promises more is refused before anything is allocated.
    Int64 remaining = -1;
    try {
        // Counted from the present position, so an image in the middle of a stream is measured
        // from its own start, as the offsets in its header are. A stream that can't tell its size
        // leaves -1, and the checks against remaining are then skipped.
        remaining = stream->GetSize() - stream->GetPosition();
    } catch (const Exception&) {
        remaining = -1;
    }
    Byte fileHeader[14];
    ReadExactly(stream, fileHeader, sizeof fileHeader, "file header");
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        InvalidBitmap("the file does not start with \"BM\"");
    const DWORD offBits = GetDword(fileHeader + 10);

    Byte sizeBytes[4];
    ReadExactly(stream, sizeBytes, 4, "bitmap header");
    const DWORD headerSize = GetDword(sizeBytes);
    // The size selects the layout read below: 12 is the old core header with 16-bit fields, the
    // others share their first 40 bytes. Fixing the list also bounds the allocation that follows.
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64
        && headerSize != 108 && headerSize != 124)
        InvalidBitmap("unknown bitmap header size " + IntToStr(headerSize));
    std::vector<Byte> header(headerSize);
    std::memcpy(header.data(), sizeBytes, 4);
    ReadExactly(stream, header.data() + 4, headerSize - 4, "bitmap header");

    Int64 width, height;
    int planes, bitCount;
    DWORD compression = 0, colorsUsed = 0;
    DWORD redMask = 0, greenMask = 0, blueMask = 0;
    DWORD xPels = 0, yPels = 0;
    const bool core = headerSize == 12;
    if (core) {
        width = GetWord(header.data() + 4);
        height = GetWord(header.data() + 6);
        planes = GetWord(header.data() + 8);
        bitCount = GetWord(header.data() + 10);
    } else {
        // Signed here, unlike in the core header, because a negative height marks rows stored top
        // to bottom. Held in 64 bits, even the lowest 32-bit value can be negated.
        width = static_cast<std::int32_t>(GetDword(header.data() + 4));
        height = static_cast<std::int32_t>(GetDword(header.data() + 8));
        planes = GetWord(header.data() + 12);
        bitCount = GetWord(header.data() + 14);
        compression = GetDword(header.data() + 16);
        xPels = GetDword(header.data() + 24);
        yPels = GetDword(header.data() + 28);
        colorsUsed = GetDword(header.data() + 32);
        // Headers of 52 bytes and more carry the masks inside; with 40 bytes they follow the
        // header and are read further down. They count only with compression 3.
        if (headerSize >= 52) {
            redMask = GetDword(header.data() + 40);
            greenMask = GetDword(header.data() + 44);
            blueMask = GetDword(header.data() + 48);
        }
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (planes != 1)
        InvalidBitmap("the plane count is " + IntToStr(planes) + ", not 1");
    if (width <= 0 || height <= 0)
        InvalidBitmap("the size " + IntToStr(width) + " x " + IntToStr(height) + " is empty or negative");
    if (width > MaxBitmapSide || height > MaxBitmapSide)
        InvalidBitmap("the size " + IntToStr(width) + " x " + IntToStr(height) + " is too large");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        InvalidBitmap("unsupported bit count " + IntToStr(bitCount));
    if (compression == 3) {
        if (bitCount != 16 && bitCount != 32)
            InvalidBitmap("bit-field compression needs 16 or 32 bits per pixel");
        if (headerSize == 40) {
            Byte masks[12];
            ReadExactly(stream, masks, 12, "colour masks");
            redMask = GetDword(masks);
            greenMask = GetDword(masks + 4);
            blueMask = GetDword(masks + 8);
        }
        // Each mask must be one run and no two may share a bit, or MaskValue would scale a channel
        // wrongly or mix two.
        if (!IsContiguousMask(redMask, bitCount) || !IsContiguousMask(greenMask, bitCount)
            || !IsContiguousMask(blueMask, bitCount) || (redMask & greenMask) || (redMask & blueMask)
            || (greenMask & blueMask))
            InvalidBitmap("the colour masks are not separate runs of bits inside the pixel");
    } else if (compression != 0) {
        InvalidBitmap("compression method " + IntToStr(compression) + " is not supported");
    } else if (bitCount == 16) {
        // Uncompressed 16-bit pixels use five bits a channel with the top bit unused.
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    }
    // The padded length of a row in the file. It differs from the stride in memory for 16 bits,
    // which are widened to 24: three pixels take 8 bytes here and 12 there.
    const Int64 rowBytes = ((width * bitCount + 31) / 32) * 4;
    if (rowBytes * height > MaxBitmapBytes)
        InvalidBitmap("the image is too large");

    // Palette.
    std::vector<DWORD> palette;
    // Bytes taken from the stream so far, kept in step with every read so that the gap before the
    // pixels can be worked out. A 40-byte header with 256 colours comes to 14 + 40 + 1024 = 1078.
    Int64 consumed = 14 + headerSize + ((compression == 3 && headerSize == 40) ? 12 : 0);
    if (bitCount <= 8) {
        const DWORD maxColors = 1u << bitCount;
        if (colorsUsed > maxColors)
            InvalidBitmap("the palette has " + IntToStr(colorsUsed) + " entries for " + IntToStr(bitCount)
                          + " bits per pixel");
        // Zero stands for a full palette, 256 entries for 8 bits. Core headers have no count, so
        // they arrive here with 0 and use entries of three bytes.
        const DWORD count = colorsUsed ? colorsUsed : maxColors;
        const int entrySize = core ? 3 : 4;
        std::vector<Byte> raw(static_cast<size_t>(count) * entrySize);
        ReadExactly(stream, raw.data(), static_cast<Int64>(raw.size()), "palette");
        consumed += static_cast<Int64>(raw.size());
        for (DWORD i = 0; i < count; ++i) {
            const Byte* e = raw.data() + static_cast<size_t>(i) * entrySize;
            // The file stores blue, green, red; the palette keeps 0x00RRGGBB.
            palette.push_back(static_cast<DWORD>(e[2]) << 16 | static_cast<DWORD>(e[1]) << 8 | e[0]);
        }
        // A short palette is filled up with black, so each index a pixel can hold has an entry.
        while (palette.size() < maxColors)
            palette.push_back(0);
    } else if (colorsUsed > 0 && !core) {
        // A palette of a true-colour image is only a hint for display; skip it.
        if (colorsUsed > 256)
            InvalidBitmap("the colour table has " + IntToStr(colorsUsed) + " entries");
        std::vector<Byte> skip(static_cast<size_t>(colorsUsed) * 4);
        ReadExactly(stream, skip.data(), static_cast<Int64>(skip.size()), "colour table");
        consumed += static_cast<Int64>(skip.size());
    }
    // An offset of 0 is taken to mean that the pixels follow directly.
    if (offBits != 0) {
        if (offBits < consumed)
            InvalidBitmap("the pixel data offset " + IntToStr(offBits) + " points into the headers");
        if (offBits - consumed > MaxBitmapBytes || (remaining >= 0 && offBits > remaining))
            InvalidBitmap("the pixel data offset " + IntToStr(offBits) + " is beyond any image");
        // Skipped in small pieces: the offset alone must not make the reader reserve its size.
        Byte gap[4096];
        // A gap of 5000 bytes is read as 4096 and then 904; left drops below zero and ends the
        // loop.
        for (Int64 left = offBits - consumed; left > 0; left -= static_cast<Int64>(sizeof gap))
            ReadExactly(stream, gap, std::min<Int64>(left, static_cast<Int64>(sizeof gap)), "pixel data");
    }
    // The pixels start after the headers or at the offset, whichever is later. Tested before the
    // buffer for them is allocated.
    if (remaining >= 0 && std::max<Int64>(consumed, offBits) + rowBytes * height > remaining)
        InvalidBitmap("the file ends inside the pixel data (" + IntToStr(rowBytes * height) + " bytes needed)");
    std::vector<Byte> data(static_cast<size_t>(rowBytes * height));
    ReadExactly(stream, data.data(), static_cast<Int64>(data.size()), "pixel data");

    // Everything is read and checked: only now does the bitmap change.
    TPixelFormat format;
    switch (bitCount) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16: format = pf24bit; break;
    case 24: format = pf24bit; break;
    default: format = pf32bit; break;
    }
    TBitmapImpl& impl = *FImpl;
    impl.Width = static_cast<int>(width);
    impl.Height = static_cast<int>(height);
    impl.Format = format;
    impl.Palette = palette;
    const int stride = TBitmapImpl::StrideFor(impl.Width, format);
    impl.Pixels.assign(static_cast<size_t>(stride) * impl.Height, 0);
    for (int y = 0; y < impl.Height; ++y) {
        // Memory holds the top row first. A usual file holds the bottom row first, so for a height
        // of 10 row 0 comes from file row 9.
        const Byte* in = data.data() + static_cast<size_t>(topDown ? y : impl.Height - 1 - y) * rowBytes;
        Byte* out = impl.Pixels.data() + static_cast<size_t>(y) * stride;
        if (bitCount == 16) {
            for (int x = 0; x < impl.Width; ++x) {
                const DWORD p = GetWord(in + x * 2);
                out[x * 3] = MaskValue(p, blueMask);
                out[x * 3 + 1] = MaskValue(p, greenMask);
                out[x * 3 + 2] = MaskValue(p, redMask);
            }
        } else if (bitCount == 32 && compression == 3
                   && !(redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF)) {
            for (int x = 0; x < impl.Width; ++x) {
                const DWORD p = GetDword(in + x * 4);
                out[x * 4] = MaskValue(p, blueMask);
                out[x * 4 + 1] = MaskValue(p, greenMask);
                out[x * 4 + 2] = MaskValue(p, redMask);
                out[x * 4 + 3] = 0;
            }
        } else {
            // For these depths the file's row and the row in memory have the same layout and
            // padding, so whole rows are copied.
            std::memcpy(out, in, static_cast<size_t>(std::min<Int64>(rowBytes, stride)));
        }
    }
    (void)xPels;
    (void)yPels;
    // Pixels was reallocated above, so the canvas has to be attached before Changed lets a
    // listener draw.
    impl.AttachCanvas();
    Changed();
}

// Writes an uncompressed file with a 40-byte header in the depth the pixels have in memory, so
// pf15bit and pf16bit go out as 24 bits and pfDevice as 32. The order of the Put calls is the
// file's layout and must match the offsets that LoadFromStream reads.
void TBitmap::SaveToStream(TStream* stream)
{
    const TBitmapImpl& impl = *FImpl;
    const TPixelFormat storage = impl.StorageFormat();
    const int bitCount = TBitmapImpl::BitsPerPixel(storage);
    const int stride = TBitmapImpl::StrideFor(impl.Width, impl.Format);
    const DWORD paletteCount = bitCount <= 8 ? static_cast<DWORD>(impl.Palette.size()) : 0;
    const DWORD imageSize = static_cast<DWORD>(stride) * static_cast<DWORD>(impl.Height);
    // Headers and palette together: 54 for true colour, 54 + 16 * 4 = 118 for a palette of 16.
    const DWORD offBits = 14 + 40 + paletteCount * 4;
    std::vector<Byte> out;
    out.reserve(offBits + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutDword(out, offBits + imageSize);
    PutDword(out, 0);
    PutDword(out, offBits);
    PutDword(out, 40);
    PutDword(out, static_cast<DWORD>(impl.Width));
    // A positive height announces rows from bottom to top, which is why the loop at the end runs
    // backwards.
    PutDword(out, static_cast<DWORD>(impl.Height));
    PutWord(out, 1);
    PutWord(out, static_cast<Word>(bitCount));
    PutDword(out, 0);
    PutDword(out, imageSize);
    PutDword(out, 3780);   // 96 dpi
    PutDword(out, 3780);
    PutDword(out, paletteCount);
    PutDword(out, 0);
    for (DWORD i = 0; i < paletteCount; ++i) {
        const DWORD p = impl.Palette[i];
        out.push_back(static_cast<Byte>(p));
        out.push_back(static_cast<Byte>(p >> 8));
        out.push_back(static_cast<Byte>(p >> 16));
        out.push_back(0);
    }
    for (int y = impl.Height - 1; y >= 0; --y) {
        // The stride already has the padding the file wants, so rows go out unchanged.
        const Byte* row = impl.Pixels.data() + static_cast<size_t>(y) * stride;
        out.insert(out.end(), row, row + stride);
    }
    stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}
