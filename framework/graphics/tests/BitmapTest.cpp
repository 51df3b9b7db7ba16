// Bitmap files and the other picture formats: exact BMP round trips, refusal of damaged files with a
// message that says what is wrong, transparency defaults.
#include "framework/graphics/GifImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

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
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    graphic.LoadFromStream(&stream);
}

void PutDword(std::vector<Byte>& bytes, size_t offset, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<Byte>(value >> (8 * i));
}

std::unique_ptr<TBitmap> Sample(TPixelFormat format)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(7, 5);   // odd width: rows need padding
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 7, 5));
    canvas->SetPixels(0, 4, clBlack);
    canvas->SetPixels(6, 0, format == pf1bit ? clBlack : RGB(200, 100, 50));
    canvas->MoveTo(1, 2);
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
        ASSERT_GE(first.size(), 54u);
        EXPECT_EQ(first[0], 'B');
        EXPECT_EQ(first[28], format == pf24bit ? 24 : 1);
        EXPECT_EQ(first[10], format == pf24bit ? 54 : 62);   // pixel offset after headers and palette

        TBitmap loaded;
        LoadBytes(loaded, first);
        EXPECT_EQ(loaded.GetWidth(), 7);
        EXPECT_EQ(loaded.GetHeight(), 5);
        EXPECT_EQ(loaded.GetPixelFormat(), format);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(0, 4), clBlack);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(3, 2), clBlack);
        EXPECT_EQ(loaded.GetCanvas()->GetPixels(6, 2), clWhite);
        EXPECT_EQ(SaveBytes(loaded), first);
    }
}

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
        auto bitmap = Sample(pf24bit);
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

TEST(BitmapTransparency, DefaultColourIsTheBottomLeftPixel)
{
    auto bitmap = Sample(pf24bit);
    EXPECT_EQ(bitmap->GetTransparentMode(), tmAuto);
    EXPECT_EQ(bitmap->GetTransparentColor(), clBlack);
    bitmap->GetCanvas()->SetPixels(0, 4, clFuchsia);
    EXPECT_EQ(bitmap->GetTransparentColor(), clFuchsia);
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
    EXPECT_GT(GetRValue(c), 240);
    EXPECT_LT(GetGValue(c), 16);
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
            EXPECT_EQ(e.Message().rfind("JPEG image is not valid: ", 0), 0u) << e.Message();
            EXPECT_GT(e.Message().size(), 26u) << e.Message();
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
    TGIFImage image;
    LoadBytes(image, gif);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetBitmap()->GetCanvas()->GetPixels(0, 0), clWhite);
    for (size_t length : {size_t(5), size_t(22), size_t(30)}) {
        SCOPED_TRACE(length);
        TGIFImage cut;
        EXPECT_THROW(LoadBytes(cut, std::vector<Byte>(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(length))),
                     EInvalidGraphic);
    }
}

TEST(Picture, PicksTheGraphicByExtensionAndSignature)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vd-graphics-picture";
    std::filesystem::create_directories(dir);
    const AnsiString bmp = (dir / "face.BMP").string();
    Sample(pf24bit)->SaveToFile(bmp);
    TPicture picture;
    picture.LoadFromFile(bmp);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.GetWidth(), 7);

    TFileStream stream(bmp, fmOpenRead);
    TPicture byContent;
    byContent.LoadFromStream(&stream);
    EXPECT_EQ(byContent.GetHeight(), 5);

    try {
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
    target.GetCanvas()->Draw(0, 0, &loaded);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clWhite);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 0), clBlue);

    std::vector<Byte> bad = bytes;
    PutDword(bad, 6 + 12, 100000);   // image offset beyond the file
    EXPECT_THROW(LoadBytes(loaded, bad), EInvalidGraphic);
    EXPECT_THROW(LoadBytes(loaded, std::vector<Byte>(bytes.begin(), bytes.begin() + 10)), EInvalidGraphic);
    EXPECT_EQ(loaded.GetWidth(), 4);
}
