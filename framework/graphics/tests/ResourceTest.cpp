// Colours, the resource and cursor registries and image lists.
#include "framework/graphics/Cursors.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Resources.h"

#include <gtest/gtest.h>

// Exercises colour conversion, the named registries for bitmaps and cursors, and masked image
// lists. Pictures are written as character maps: a key ties a character to a colour, and the rows
// spell out the pixels. Registration goes through free functions and a later load finds the
// picture by name, so the tests use separate TEST_ names to keep out of one another's way.
TEST(Colors, SystemColoursResolveThroughTheClassicTable)
{
    struct TCase {
        TColor Color;
        Integer Rgb;
    } cases[] = {
        {clBtnFace, 0xC0C0C0}, {clWindow, 0xFFFFFF}, {clWindowText, 0x000000}, {clHighlight, 0x800000},
        {clBtnShadow, 0x808080}, {clBtnHighlight, 0xFFFFFF}, {cl3DDkShadow, 0x000000}, {clInfoBk, 0xE1FFFF},
        {clGrayText, 0x808080}, {clInactiveCaption, 0x808080}, {clRed, 0x0000FF}, {clNone, 0}, {clDefault, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(ColorToString(c.Color));
        EXPECT_EQ(ColorToRGB(c.Color), c.Rgb);
    }
    // COLORREF keeps red in the lowest byte and blue in the third, so RGB(255, 0, 0) is 0x0000FF,
    // and navy, 0x800000, yields 0x80 from GetBValue.
    EXPECT_EQ(RGB(255, 0, 0), static_cast<COLORREF>(clRed));
    EXPECT_EQ(GetBValue(clNavy), 0x80);
}

TEST(Colors, TextFormRoundTrips)
{
    for (TColor c : {clBtnFace, clNone, clLime, static_cast<TColor>(0x00123456), cl3DLight}) {
        SCOPED_TRACE(ColorToString(c));
        EXPECT_EQ(StringToColor(ColorToString(c)), c);
    }
    EXPECT_EQ(ColorToString(clWindow), "clWindow");
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(StringToColor("clwindow"), clWindow);
    // A plain number is read as decimal: 255 is 0x0000FF, which is pure red.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_THROW(StringToColor("clPlaid"), EConvertError);
}

TEST(Resources, PixelMapsBecomeBitmapsByName)
{
    RegisterBitmapResource("TEST_ARROW", TPixelMap{{{'.', clBlack}, {'g', clGreen}, {'L', clLime}},
                                                   {"..g..",
                                                    ".gLg.",
                                                    "ggLgg"}});
    TBitmap bitmap;
    bitmap.LoadFromResourceName(0, "test_arrow");
    EXPECT_EQ(bitmap.GetWidth(), 5);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    EXPECT_EQ(bitmap.GetCanvas()->GetPixels(2, 0), clGreen);
    EXPECT_EQ(bitmap.GetCanvas()->GetPixels(2, 1), clLime);
    EXPECT_EQ(bitmap.GetTransparentColor(), clGreen);   // bottom-left pixel
    EXPECT_THROW(bitmap.LoadFromResourceName(0, "NO_SUCH_PICTURE"), EResNotFound);
    // The failed load must leave the earlier picture in place, hence still five pixels wide.
    EXPECT_EQ(bitmap.GetWidth(), 5);
}

TEST(Resources, MalformedPixelMapsAreRefused)
{
    struct TCase {
        TPixelMap Map;
        const char* Reason;
    } cases[] = {
        {{{{'.', clBlack}}, {"...", ".."}}, "row 1 has 2 pixels, not 3"},
        {{{{'.', clBlack}}, {"..x"}}, "key 'x' at row 0"},
        {{{{'.', clBlack}, {'.', clWhite}}, {"."}}, "repeats the key '.'"},
        {{{{'.', clBlack}}, {}}, "no rows"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        // A malformed map must throw and name its defect; ADD_FAILURE records one that got through
        // and lets the remaining cases run.
        try {
            RegisterBitmapResource("TEST_BAD", c.Map);
            ADD_FAILURE() << "registered";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.Reason), AnsiString::npos) << e.Message();
        }
    }
    EXPECT_FALSE(BitmapResourceExists("TEST_BAD"));
}

TEST(Cursors, DrawnCursorsAndTheCursorList)
{
    // clNone marks the transparent cells, and the hot spot (1, 0) is the '#' in the middle of the
    // top row.
    RegisterCursorResource("TEST_HAND", TPixelMap{{{' ', clNone}, {'#', clBlack}, {'o', clWhite}},
                                                  {" # ",
                                                   "#o#",
                                                   " # "}},
                           1, 0);
    const HCURSOR hand = LoadCursor(1, "test_hand");
    ASSERT_NE(hand, 0u);
    TCursorImage image;
    ASSERT_TRUE(GetCursorImage(hand, image));
    EXPECT_EQ(image.HotSpot, Point(1, 0));
    EXPECT_EQ(image.Argb[0], 0u);
    // Pixels are stored row by row: index 4 is row 1, column 1 of the three-wide map, the opaque
    // white centre.
    EXPECT_EQ(image.Argb[4], 0xFFFFFFFFu);
    EXPECT_THROW(RegisterCursorResource("TEST_HAND", TPixelMap{{{'#', clBlack}}, {"#"}}, 3, 0), EInvalidGraphic);

    EXPECT_EQ(GetStandardCursorId(GetCursorHandle(crHandPoint)), IDC_HAND);
    EXPECT_EQ(GetStandardCursorId(GetCursorHandle(crHSplit)), IDC_SIZEWE);
    EXPECT_EQ(GetStandardCursorId(GetCursorHandle(99)), IDC_ARROW);
    SetCursorHandle(99, hand);
    EXPECT_EQ(GetCursorHandle(99), hand);
    // A zero handle clears the entry, so index 99 falls back to the arrow as it did before it was
    // set.
    SetCursorHandle(99, 0);
    EXPECT_EQ(GetStandardCursorId(GetCursorHandle(99)), IDC_ARROW);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), GetCursorHandle(crDefault));
    EXPECT_EQ(LoadCursor(0, 8009), 0u);
}

TEST(ImageList, MaskedImagesDrawOnlyTheirOpaquePixels)
{
    TBitmap strip;
    strip.SetSize(8, 2);
    strip.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    strip.GetCanvas()->FillRect(Rect(0, 0, 8, 2));
    strip.GetCanvas()->SetPixels(0, 0, clRed);
    strip.GetCanvas()->SetPixels(5, 1, clBlue);
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(2);
    // The eight-pixel strip is cut into four-pixel images, giving two, and the result is the index
    // of the first one added.
    EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
    ASSERT_EQ(list.GetCount(), 2);

    TBitmap target;
    target.SetSize(4, 2);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 4, 2));
    // Image 1 begins at strip column 4, so the blue pixel at (5, 1) lands at (1, 1); the fuchsia
    // pixels leave the white target showing.
    list.Draw(target.GetCanvas(), 0, 0, 1);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 1), clBlue);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clWhite);

    TBitmap copy;
    list.GetBitmap(0, &copy);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_THROW(list.Delete(2), EInvalidOperation);
    // Changing the image width discards the stored images.
    list.SetWidth(5);
    EXPECT_EQ(list.GetCount(), 0);
}
