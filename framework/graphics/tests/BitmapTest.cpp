// Bitmap files and the other picture formats: exact BMP round trips, refusal of damaged files with a
// message that says what is wrong, transparency defaults.
#include "framework/graphics/GifFrames.h"
#include "framework/graphics/Gdi.h"
#include "framework/graphics/GifImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Exercises pictures by sending them through memory streams and temporary files, then checking
// pixels, sizes, saved bytes and error messages. SaveBytes and LoadBytes turn a graphic into a
// byte vector and back, so a test can damage or compare a file in memory. Sample draws a small
// bitmap whose known pixels many of the expectations rely on, while PutDword and HandMadeBmp patch
// or build BMP files field by field. The refusal tests expect EInvalidGraphic, and many of them
// also check what the graphic holds afterwards. The blit test stands apart: it checks clipping at
// the ends of the int range.
std::vector<Byte> SaveBytes(TGraphic& graphic)
{
    TMemoryStream stream;
    graphic.SaveToStream(&stream);
    const Byte* p = static_cast<const Byte*>(stream.Memory());
    return std::vector<Byte>(p, p + stream.GetSize());
}

void LoadBytes(TGraphic& graphic, const std::vector<Byte>& bytes)
{
    TMemoryStream stream;
    // An empty vector may have a null data pointer, so nothing is written and the graphic is given
    // a stream of length zero, which is one of the damaged JPEG cases.
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end, and loading starts from the current position, so
    // without the rewind the graphic would find no data.
    stream.SetPosition(0);
    graphic.LoadFromStream(&stream);
}

// Stores the value low byte first, as BMP and ICO fields are laid out: 30000 is 0x7530 and becomes
// 30 75 00 00. The caller must make sure that four bytes exist at the offset, since the indexing
// is unchecked. Where the field is only 16 bits wide, the upper half of the value lands in the
// field after it.
void PutDword(std::vector<Byte>& bytes, size_t offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<Byte>(value >> (8 * i));
}

// The picture is white, with a black pixel at the bottom left (0, 4), a marked corner at (6, 0)
// and a black line in row 2. Later tests read these pixels by position, so a change here has to be
// carried into their expectations.
std::unique_ptr<TBitmap> Sample(TPixelFormat format)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(7, 5);   // odd width: rows need padding
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 7, 5));
    canvas->SetPixels(0, 4, clBlack);
    // A 1-bit bitmap holds just two colours, so the mixed colour is used for the 24-bit format
    // alone.
    canvas->SetPixels(6, 0, format == pf1bit ? clBlack : RGB(200, 100, 50));
    canvas->MoveTo(1, 2);
    // The end point of a line is not drawn: x = 1 to 5 turn black and (6, 2) stays white, which
    // the round trip test checks.
    canvas->LineTo(6, 2);
    return bitmap;
}

} // namespace

TEST(BitmapFile, RoundTripsByteForByte)
{
    for (TPixelFormat format : {pf24bit, pf1bit}) {
        SCOPED_TRACE(format == pf24bit ? "24-bit" : "1-bit");
        auto original = Sample(format);
        const std::vector<Byte> first = SaveBytes(*original);
        // An assertion rather than an expectation, because the header bytes are indexed right
        // after it. 54 is the 14-byte file header plus the 40-byte info header.
        ASSERT_GE(first.size(), 54u);
        EXPECT_EQ(first[0], 'B');
        EXPECT_EQ(first[28], format == pf24bit ? 24 : 1);
        // The 1-bit file has two palette entries of four bytes between headers and pixels, hence
        // 54 + 8 = 62. The 24-bit file has no palette.
        EXPECT_EQ(first[10], format == pf24bit ? 54 : 62);   // pixel offset after headers and palette

        TBitmap loaded;
        LoadBytes(loaded, first);
        EXPECT_EQ(loaded.GetWidth(), 7);
        EXPECT_EQ(loaded.GetHeight(), 5);
        EXPECT_EQ(loaded.GetPixelFormat(), format);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(0, 4), clBlack);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(3, 2), clBlack);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(6, 2), clWhite);
        // Saving the loaded bitmap again must give the same bytes, which also covers the header
        // fields and row padding that the pixel checks above don't look at.
        EXPECT_EQ(SaveBytes(loaded), first);
    }
}

TEST(BitmapFile, ASaveReplacesTheFileWhole)
{
    // Another name of the old file (a hard link, as an open reader sees it) keeps the old picture.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vd-bitmap-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::create_directories(folder);
    const AnsiString name = (folder / "kiln.bmp").string();
    std::ofstream(name) << "old";
    // Both names now refer to the same file contents. Writing into the existing file would show
    // through old.bmp as well, while putting a new file under the name leaves the link with the
    // old text.
    std::filesystem::create_hard_link(name, folder / "old.bmp");
    Sample(pf24bit)->SaveToFile(name);
    std::ifstream old(folder / "old.bmp");
    const std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old") << "the file was overwritten in place";
    TBitmap loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.GetWidth(), 7);
    std::filesystem::remove_all(folder);
}

// The two images differ in format so that a mix-up shows. If the first load read too far or
// stopped short, the second would not begin at its own signature; the final position check does
// the same for the second image.
TEST(BitmapFile, LoadStopsAfterItsOwnImage)
{
    // Several images one after the other in one stream, as the glyph collections store them.
    auto a = Sample(pf24bit);
    auto b = Sample(pf1bit);
    TMemoryStream stream;
    a->SaveToStream(&stream);
    b->SaveToStream(&stream);
    stream.SetPosition(0);
    TBitmap first, second;
    first.LoadFromStream(&stream);
    second.LoadFromStream(&stream);
    EXPECT_EQ(first.GetPixelFormat(), pf24bit);
    EXPECT_EQ(second.GetPixelFormat(), pf1bit);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(BitmapFile, DamagedFilesAreRefusedWithTheReason)
{
    const std::vector<Byte> good = SaveBytes(*Sample(pf24bit));
    // Each case damages one copy of a good file, 54 header bytes followed by 5 rows of 24. Patches
    // are 32 bits wide even over 16-bit fields: 0x00010007 at offset 28 sets the bit count to 7
    // and puts the 1 into the compression field. A cut at 60 leaves six bytes of pixels, and a cut
    // at 20 leaves six bytes of the info header.
    struct TCase {
        const char* Name;
        size_t Offset;   // where to patch a 32-bit value (or the truncation length)
        DWORD Value;
        bool Truncate;
        const char* Reason;
    } cases[] = {
        {"signature", 0, 0x00004D42 ^ 0x0101, false, "does not start with \"BM\""},
        {"header size", 14, 99, false, "header size 99"},
        {"bit count", 28, 0x00010007, false, "bit count 7"},
        {"width", 18, 0x7FFFFFFF, false, "too large"},
        {"width beyond the data", 18, 30000, false, "ends inside the pixel data"},
        {"height zero", 22, 0, false, "empty"},
        {"compression", 30, 7, false, "compression method 7"},
        {"pixel offset", 10, 20, false, "points into the headers"},
        // An offset far past the file's end is refused before anything of its size is reserved.
        {"pixel offset beyond the file", 10, 400u << 20, false, "is beyond any image"},
        {"truncated", 60, 0, true, "ends inside the pixel data"},
        {"header only", 20, 0, true, "ends inside the bitmap header"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Byte> bytes = good;
        if (c.Truncate)
            bytes.resize(c.Offset);
        else
            PutDword(bytes, c.Offset, c.Value);
        // Loading goes into a bitmap that already has a picture, since an empty one could not show
        // whether a failed load disturbs the old contents.
        auto bitmap = Sample(pf24bit);
        // A load that succeeds reaches ADD_FAILURE, which records the failure without throwing, so
        // the remaining cases still run. The catch accepts EInvalidGraphic alone; a different
        // exception type fails the test.
        try {
            LoadBytes(*bitmap, bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find("Bitmap image is not valid"), AnsiString::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.Reason), AnsiString::npos) << e.Message();
        }
        // A refused file leaves the bitmap as it was.
        EXPECT_EQ(bitmap->GetWidth(), 7);
        EXPECT_EQ(bitmap->GetCanvas()->GetPixels(0, 4), clBlack);
    }
}

namespace {

// A BMP file written by hand, in the layouts other programs write: rows as stored (bottom-up unless the
// height is negative), each padded to four bytes by the caller.
std::vector<Byte> HandMadeBmp(DWORD headerSize, int width, int height, int bitCount, DWORD compression,
                              const std::vector<DWORD>& palette, const std::vector<DWORD>& masks,
                              const std::vector<Byte>& rows)
{
    // Fields not set below stay zero. The header size alone picks the layout: 12 gives the core
    // header, and other sizes are filled in as the 40-byte info header.
    std::vector<Byte> header(headerSize, 0);
    PutDword(header, 0, headerSize);
    // The core header stores width and height in 16 bits each, which moves the planes and bit
    // count fields forward and leaves no room for compression or a colour count.
    if (headerSize == 12) {
        header[4] = static_cast<Byte>(width);
        header[5] = static_cast<Byte>(width >> 8);
        header[6] = static_cast<Byte>(height);
        header[7] = static_cast<Byte>(height >> 8);
        header[8] = 1;
        header[10] = static_cast<Byte>(bitCount);
    } else {
        PutDword(header, 4, static_cast<DWORD>(width));
        // The cast keeps the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and
        // marks the rows as top-down.
        PutDword(header, 8, static_cast<DWORD>(height));
        header[12] = 1;
        header[14] = static_cast<Byte>(bitCount);
        PutDword(header, 16, compression);
        // The colour count lets a file carry fewer palette entries than its bit depth allows, such
        // as 5 instead of 256 at 8 bits.
        PutDword(header, 32, static_cast<DWORD>(palette.size()));
    }
    std::vector<Byte> table;
    for (DWORD color : palette) {
        table.push_back(static_cast<Byte>(color));
        table.push_back(static_cast<Byte>(color >> 8));
        table.push_back(static_cast<Byte>(color >> 16));
        // Palette entries take three bytes after a core header and four after an info header; with
        // the wrong size, every colour after the first would be read from shifted bytes.
        if (headerSize != 12)
            table.push_back(0);
    }
    for (DWORD mask : masks)
        for (int i = 0; i < 4; ++i)
            table.push_back(static_cast<Byte>(mask >> (8 * i)));
    std::vector<Byte> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    // The pixels follow the headers and the table directly. With an info header and five colours
    // the offset is 14 + 40 + 20 = 74, and eight bytes of rows make a file of 82 bytes.
    const DWORD offBits = static_cast<DWORD>(14 + header.size() + table.size());
    PutDword(file, 2, static_cast<DWORD>(offBits + rows.size()));
    PutDword(file, 10, offBits);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

} // namespace

TEST(BitmapFile, ReadsTheLayoutsOtherProgramsWrite)
{
    // Every image is 3 x 2: the top row red, green, blue; the bottom row white, black, red. Palette values
    // here are written 0xRRGGBB, as the file stores them (bytes B, G, R).
    const DWORD red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF, black = 0;
    // Index 1 keeps the black fill, so indices 0 to 4 mean the same colours as in the short
    // palette and both 8-bit cases can share their row bytes.
    std::vector<DWORD> fullPalette(256, black);
    fullPalette[0] = white;
    fullPalette[2] = red;
    fullPalette[3] = green;
    fullPalette[4] = blue;
    // The rows are listed in file order, so the bottom row comes first except in the top-down
    // case. Three 8-bit pixels need one byte of padding. In the 4-bit case the high half of a byte
    // is the left pixel: 0x01, 0x20 reads as indices 0, 1, 2. The 5-6-5 pixels are stored low byte
    // first, so red, 0xF800, is written 0x00, 0xF8, and that file is expected to load as 24-bit.
    struct TCase {
        const char* Name;
        std::vector<Byte> File;
        TPixelFormat Format;
    } cases[] = {
        {"8-bit, short palette", HandMadeBmp(40, 3, 2, 8, 0, {white, black, red, green, blue}, {},
                                             {0, 1, 2, 0, 2, 3, 4, 0}), pf8bit},
        {"4-bit", HandMadeBmp(40, 3, 2, 4, 0, {white, black, red, green, blue}, {},
                              {0x01, 0x20, 0, 0, 0x23, 0x40, 0, 0}), pf4bit},
        {"24-bit top-down", HandMadeBmp(40, 3, -2, 24, 0, {}, {},
                                        {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,
                                         255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}), pf24bit},
        {"32-bit", HandMadeBmp(40, 3, 2, 32, 0, {}, {},
                               {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0,
                                0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}), pf32bit},
        {"16-bit 5-6-5 bit fields", HandMadeBmp(40, 3, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F},
                                                {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0, 0,
                                                 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}), pf24bit},
        // The core header has no colour count: its palette is always complete.
        {"core header, 8-bit", HandMadeBmp(12, 3, 2, 8, 0, fullPalette, {}, {0, 1, 2, 0, 2, 3, 4, 0}), pf8bit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        LoadBytes(bitmap, c.File);
        // The size is asserted before the pixels are read, because a wrong size would make the
        // comparisons below meaningless.
        ASSERT_EQ(bitmap.GetWidth(), 3);
        ASSERT_EQ(bitmap.GetHeight(), 2);
        EXPECT_EQ(bitmap.GetPixelFormat(), c.Format);
        TCanvas* canvas = bitmap.GetCanvas();
        EXPECT_EQ(canvas->GetPixels(0, 0), clRed);
        EXPECT_EQ(canvas->GetPixels(1, 0), clLime);
        EXPECT_EQ(canvas->GetPixels(2, 0), clBlue);
        EXPECT_EQ(canvas->GetPixels(0, 1), clWhite);
        EXPECT_EQ(canvas->GetPixels(1, 1), clBlack);
        EXPECT_EQ(canvas->GetPixels(2, 1), clRed);
        EXPECT_EQ(bitmap.GetTransparentColor(), clWhite);   // the bottom-left pixel
    }
}

TEST(BitmapFile, BitFieldMasksMustBeSeparateRunsInsideThePixel)
{
    // One 32-bit pixel, all bits set; a 1 x 1 image.
    const std::vector<Byte> pixel32 = {0xFF, 0xFF, 0xFF, 0xFF};
    // A row is padded to four bytes, so the single 16-bit pixel is followed by two zero bytes.
    const std::vector<Byte> pixel16 = {0xFF, 0xFF, 0, 0};

    // A channel as wide as the pixel scales to full intensity rather than wrapping around.
    TBitmap wide;
    // The red mask takes all 32 bits, while green and blue have empty masks. The expected pure red
    // also shows that a channel with an empty mask reads as zero.
    LoadBytes(wide, HandMadeBmp(40, 1, 1, 32, 3, {}, {0xFFFFFFFF, 0, 0}, pixel32));
    EXPECT_EQ(wide.GetCanvas()->GetPixels(0, 0), clRed);

    // 0xF800 and 0x0FE0 share bit 11. 0xF0F0 has a hole at bits 8 to 11. 0x1F0000 starts at bit
    // 16, past the end of a 16-bit pixel. In the last case 0x0000FF00 lies wholly inside the first
    // mask.
    struct TCase {
        const char* Name;
        int BitCount;
        std::vector<DWORD> Masks;
    } cases[] = {
        {"overlapping", 16, {0xF800, 0x0FE0, 0x001F}},
        {"gap inside a mask", 16, {0xF0F0, 0x0000, 0x000F}},
        {"beyond 16 bits", 16, {0x1F0000, 0x07E0, 0x001F}},
        {"overlapping in 32 bits", 32, {0xFFFFFFFF, 0x0000FF00, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        try {
            LoadBytes(bitmap, HandMadeBmp(40, 1, 1, c.BitCount, 3, {}, c.Masks, c.BitCount == 16 ? pixel16 : pixel32));
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find("colour masks"), AnsiString::npos) << e.Message();
        }
        EXPECT_TRUE(bitmap.GetEmpty());
    }
}

TEST(BitmapTransparency, DefaultColourIsTheBottomLeftPixel)
{
    auto bitmap = Sample(pf24bit);
    EXPECT_EQ(bitmap->GetTransparentMode(), tmAuto);
    EXPECT_EQ(bitmap->GetTransparentColor(), clBlack);
    // Changing the pixel changes the reported colour, so in automatic mode the colour has to
    // follow the present picture and not a value kept from the call before.
    bitmap->GetCanvas()->SetPixels(0, 4, clFuchsia);
    EXPECT_EQ(bitmap->GetTransparentColor(), clFuchsia);
    // Setting a colour switches the mode to fixed by itself, and the bottom-left pixel no longer
    // matters. Setting clDefault undoes this, and the fuchsia pixel counts again.
    bitmap->SetTransparentColor(clLime);
    EXPECT_EQ(bitmap->GetTransparentMode(), tmFixed);
    EXPECT_EQ(bitmap->GetTransparentColor(), clLime);
    bitmap->SetTransparentColor(clDefault);
    EXPECT_EQ(bitmap->GetTransparentMode(), tmAuto);
    EXPECT_EQ(bitmap->GetTransparentColor(), clFuchsia);
}

TEST(BitmapTransparency, TransparentDrawLeavesOutTheKeyColour)
{
    auto glyph = Sample(pf24bit);    // bottom-left black, rest white with a black line
    // Red at (0, 4) becomes the key colour through the bottom-left rule. The second red pixel
    // shows that pixels are left out by colour and not just at that corner.
    glyph->GetCanvas()->SetPixels(0, 4, clRed);
    glyph->GetCanvas()->SetPixels(1, 4, clRed);
    glyph->SetTransparent(true);
    TBitmap target;
    target.SetSize(7, 5);
    target.GetCanvas()->GetBrush()->SetColor(clBlue);
    target.GetCanvas()->FillRect(Rect(0, 0, 7, 5));
    target.GetCanvas()->Draw(0, 0, glyph.get());
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 4), clBlue);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 4), clBlue);
    EXPECT_EQ(target.GetCanvas()->GetPixels(2, 4), clWhite);
    EXPECT_EQ(target.GetCanvas()->GetPixels(3, 2), clBlack);

    // In the mask, white marks the transparent pixels and black the ones that are drawn. Pixel (2,
    // 4) is white in the picture but black in the mask, so the mask can't be a plain copy in two
    // colours.
    TBitmap* mask = glyph->GetMaskBitmap();
    EXPECT_TRUE(mask->GetMonochrome());
    EXPECT_EQ(mask->GetCanvas()->GetPixels(0, 4), clWhite);
    EXPECT_EQ(mask->GetCanvas()->GetPixels(2, 4), clBlack);
}

TEST(JpegImage, EncodesAndDecodes)
{
    TBitmap source;
    source.SetSize(16, 8);
    source.GetCanvas()->GetBrush()->SetColor(clRed);
    source.GetCanvas()->FillRect(Rect(0, 0, 16, 8));
    TJPEGImage jpeg;
    jpeg.Assign(&source);
    const std::vector<Byte> bytes = SaveBytes(jpeg);
    TJPEGImage loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(loaded.GetWidth(), 16);
    EXPECT_EQ(loaded.GetHeight(), 8);
    const TColor c = loaded.GetBitmap()->GetCanvas()->GetPixels(8, 4);
    // JPEG is lossy, so the decoded red is checked within a margin rather than for equality.
    EXPECT_GT(GetRValue(c), 240);
    EXPECT_LT(GetGValue(c), 16);
    // Saving a loaded picture must return the bytes it was loaded from, even after its pixels have
    // been decoded by the check above.
    EXPECT_EQ(SaveBytes(loaded), bytes);
}

TEST(JpegImage, DamagedFilesAreRefused)
{
    TBitmap source;
    source.SetSize(32, 32);
    source.GetCanvas()->GetBrush()->SetColor(clGreen);
    source.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
    TJPEGImage jpeg;
    jpeg.Assign(&source);
    const std::vector<Byte> good = SaveBytes(jpeg);
    // The cases are a file cut in half, one cut after 20 bytes, a start marker with an unfinished
    // segment, plain text, and no data at all.
    const std::vector<std::vector<Byte>> bad = {
        std::vector<Byte>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        std::vector<Byte>(good.begin(), good.begin() + 20),
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
        {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},
        {},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        TJPEGImage loaded;
        try {
            LoadBytes(loaded, bad[i]);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. The prefix is 25 characters long, and the size check below asks for at least
            // two more, so that a reason follows it.
            EXPECT_EQ(e.Message().rfind("JPEG image is not valid: ", 0), 0u) << e.Message();
            EXPECT_GT(e.Message().size(), 26u) << e.Message();
        }
        EXPECT_TRUE(loaded.GetEmpty());
    }
}

TEST(JpegImage, AHeaderPromisingAHugePictureIsRefusedBeforeDecoding)
{
    TBitmap source;
    source.SetSize(32, 32);
    TJPEGImage jpeg;
    jpeg.Assign(&source);
    std::vector<Byte> bytes = SaveBytes(jpeg);
    // The frame header: FF C0, length, precision, then height and width, big-endian.
    size_t frame = 2;
    // The search starts behind the two-byte start marker. Its bound keeps nine bytes in reach from
    // the marker found, enough for the last size byte at frame + 8, and the assertion after it
    // catches a file without such a header.
    while (frame + 9 < bytes.size() && !(bytes[frame] == 0xFF && bytes[frame + 1] == 0xC0))
        ++frame;
    ASSERT_LT(frame + 9, bytes.size());
    // 30000 x 30000 is 2.7 GB of pixels; 8000 x 8000 (192 MB) is far more than a file of some
    // hundred bytes can describe.
    for (int side : {30000, 8000}) {
        SCOPED_TRACE(side);
        // Counted from the marker, the height is at offset 5 and the width at 7, both high byte
        // first: 30000 is 0x7530 and is stored as 75 30. The second side overwrites the same four
        // bytes, so one buffer serves both.
        for (size_t at : {frame + 5, frame + 7}) {
            bytes[at] = static_cast<Byte>(side >> 8);
            bytes[at + 1] = static_cast<Byte>(side & 0xFF);
        }
        TJPEGImage loaded;
        try {
            LoadBytes(loaded, bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            // The message must name the declared size, which tells this refusal apart from a
            // failure over damaged image data.
            const AnsiString size = IntToStr(side) + "x" + IntToStr(side) + " is too large";
            EXPECT_NE(e.Message().find(size), AnsiString::npos) << e.Message();
        }
        EXPECT_TRUE(loaded.GetEmpty());
    }
}

TEST(GifImage, DamagedFilesAreRefused)
{
    // A 1x1 GIF with a two-colour table, then cut short inside the image data.
    const std::vector<Byte> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                   0, 0, 0, 0xFF, 0xFF, 0xFF,
                                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                   2, 2, 0x4C, 0x01, 0, 0x3B};
    // The whole file has to load first, or the refusals below would prove nothing. Read three bits
    // at a time from the low end, 0x4C 0x01 gives the codes 4 (clear), 1 and 5 (end), so the pixel
    // is colour 1, white.
    TGIFImage image;
    LoadBytes(image, gif);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(0, 0), clWhite);
    // The cuts fall in three different parts: 5 is inside the signature, 22 is three bytes into
    // the image descriptor, and 30 is just after the code size, before any compressed data.
    for (size_t length : {size_t(5), size_t(22), size_t(30)}) {
        SCOPED_TRACE(length);
        TGIFImage cut;
        EXPECT_THROW(LoadBytes(cut, std::vector<Byte>(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(length))),
                     EInvalidGraphic);
    }
}

TEST(GifImage, OnlyTheFirstImageIsDecodedAndTheScreenIsBounded)
{
    // Two 1x1 images on a 2x1 screen; the second, white, is counted but never drawn.
    const std::vector<Byte> two = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                                   0, 0, 0, 0xFF, 0xFF, 0xFF,
                                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,
                                   0x2C, 1, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    TGIFImage image;
    LoadBytes(image, two);
    EXPECT_EQ(image.GetFrameCount(), 2);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(0, 0), clBlack);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(1, 0), clBlack);  // the background

    // 35 bytes declaring a 16384 x 16384 screen are refused before a pixel is made.
    std::vector<Byte> huge = two;
    // Width and height are 16-bit fields stored low byte first: 0x4000 is 16384.
    huge[6] = 0x00, huge[7] = 0x40, huge[8] = 0x00, huge[9] = 0x40;
    TGIFImage refused;
    try {
        LoadBytes(refused, huge);
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find("16384 x 16384 is not usable"), AnsiString::npos) << e.Message();
    }
    EXPECT_TRUE(refused.GetEmpty());
}

TEST(GifImage, FramesWithTheirOwnColourTablesKeepTheirColours)
{
    // Two 2x1 frames, each with a colour table of its own: red and green, then blue and yellow. Counting
    // the second frame once freed the first frame's table before the picture was coloured through it.
    auto frame = [](Byte r0, Byte g0, Byte b0, Byte r1, Byte g1, Byte b1) {
        // A graphic control block, then an image descriptor whose 0x80 flag announces a local
        // table of two colours. The data decodes to the indices 0 and 1, so the frame shows its
        // first colour on the left and its second on the right.
        return std::vector<Byte>{0x21, 0xF9, 4, 0, 10, 0, 0, 0,
                                 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x80, r0, g0, b0, r1, g1, b1,
                                 2, 2, 0x44, 0x0A, 0};
    };
    // The flags byte after the screen size is zero, so there is no global colour table and the
    // frames' colours have to come from their own tables.
    std::vector<Byte> gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0};
    for (const std::vector<Byte>& f : {frame(0xFF, 0, 0, 0, 0xFF, 0), frame(0, 0, 0xFF, 0xFF, 0xFF, 0)})
        gif.insert(gif.end(), f.begin(), f.end());
    gif.push_back(0x3B);

    TGIFImage image;
    LoadBytes(image, gif);
    EXPECT_EQ(image.GetFrameCount(), 2);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(1, 0), clLime);

    // The structure is read once and then used to decode each frame by index from the same bytes,
    // so the second frame, which TGIFImage counts but does not show, is checked too.
    const TGifStructure structure = ReadGifStructure(gif.data(), gif.size());
    ASSERT_EQ(structure.Frames.size(), 2u);
    const TColor expected[2][2] = {{clRed, clLime}, {clBlue, clYellow}};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        TBitmap decoded;
        DecodeGifFrame(gif.data(), gif.size(), structure, index, decoded);
        EXPECT_EQ(decoded.GetCanvas()->GetPixels(0, 0), expected[index][0]);
        EXPECT_EQ(decoded.GetCanvas()->GetPixels(1, 0), expected[index][1]);
    }
}

TEST(Blits, ACornerAndASizeAtTheEndsOfTheIntRangeCoverWhatTheyReach)
{
    // A size that runs past INT_MAX covers the canvas from its corner on; one ending before the canvas
    // covers nothing of it.
    struct TCase {
        int X, Width;
        int FirstBlack;   // 20: none
    } cases[] = {{10, INT_MAX, 10}, {-5, INT_MAX, 0}, {INT_MIN, INT_MAX, 20}, {INT_MAX - 5, INT_MAX, 20}};
    // Corner plus width passes INT_MAX in the first case and the last, so the sum can't be formed
    // in an int. -5 + INT_MAX still fits and covers all 20 columns; INT_MIN + INT_MAX is -1, which
    // ends left of the canvas; INT_MAX - 5 starts far to its right.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << " " << c.Width);
        // Both calls get the same destination. The source bitmap is black all over, so the
        // expected result is the same however its pixels are stretched.
        for (const bool fromBitmap : {false, true}) {
            TBitmap target;
            target.SetSize(20, 4);
            target.GetCanvas()->GetBrush()->SetColor(clWhite);
            target.GetCanvas()->FillRect(Rect(0, 0, 20, 4));
            TBitmap black;
            black.SetSize(4, 4);
            black.GetCanvas()->GetBrush()->SetColor(clBlack);
            black.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
            if (fromBitmap)
                StretchBlt(target.GetCanvas()->GetHandle(), c.X, 0, c.Width, 4, black.GetCanvas()->GetHandle(), 0, 0,
                           4, 4, SRCCOPY);
            else
                PatBlt(target.GetCanvas()->GetHandle(), c.X, 0, c.Width, 4, BLACKNESS);
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(target.GetCanvas()->GetPixels(x, 2), x >= c.FirstBlack ? clBlack : clWhite) << x;
        }
    }
}

TEST(Picture, PicksTheGraphicByExtensionAndSignature)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vd-graphics-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The upper-case extension checks that the graphic is chosen without regard to case.
    const AnsiString bmp = (dir / "face.BMP").string();
    Sample(pf24bit)->SaveToFile(bmp);
    TPicture picture;
    picture.LoadFromFile(bmp);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.GetWidth(), 7);

    // A stream carries no file name, so here the kind of picture has to be recognised from its
    // first bytes.
    TFileStream stream(bmp, fmOpenRead);
    TPicture byContent;
    byContent.LoadFromStream(&stream);
    EXPECT_EQ(byContent.GetHeight(), 5);

    try {
        // This file is never created, yet the expected message is about the extension and not
        // about a missing file. The bitmap loaded earlier must stay in the picture.
        picture.LoadFromFile((dir / "face.xyz").string());
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_EQ(picture.GetWidth(), 7);
    std::filesystem::remove_all(dir);
}

TEST(Icon, RoundTripAndDamagedDirectory)
{
    // Pixels are 0xAARRGGBB: 0xFF0000FF is opaque blue, and 0 is fully transparent.
    std::vector<DWORD> pixels(4 * 4, 0xFF0000FFu);
    pixels[0] = 0;   // transparent corner
    TIcon icon;
    icon.SetPixels(4, 4, pixels);
    const std::vector<Byte> bytes = SaveBytes(icon);
    TIcon loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(loaded.GetWidth(), 4);
    EXPECT_EQ(loaded.GetPixels(), pixels);

    TBitmap target;
    target.SetSize(4, 4);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    // The transparent corner must leave the white background as it is, while its opaque neighbour
    // covers it with blue.
    target.GetCanvas()->Draw(0, 0, &loaded);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clWhite);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 0), clBlue);

    std::vector<Byte> bad = bytes;
    // The directory begins with a 6-byte header, and the image offset is 12 bytes into the first
    // entry.
    PutDword(bad, 6 + 12, 100000);   // image offset beyond the file
    EXPECT_THROW(LoadBytes(loaded, bad), EInvalidGraphic);
    // Ten bytes hold the 6-byte header and only the first four bytes of the entry. Both refused
    // loads go into the icon loaded above, which must keep its 4-pixel width.
    EXPECT_THROW(LoadBytes(loaded, std::vector<Byte>(bytes.begin(), bytes.begin() + 10)), EInvalidGraphic);
    EXPECT_EQ(loaded.GetWidth(), 4);
}
