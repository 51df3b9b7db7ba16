// Wide canvas text, pictures saved under wide names, wide clipboard text.
#include "controls/unicode/Uktclipbrd.h"
#include "controls/unicode/Uktgraphics.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/tests/UktTestSupport.h"

#include <gtest/gtest.h>

TEST(WideCanvasText, TextOutMovesThePenAndTextRectFillsUnlessClear)
{
    TBitmap bitmap;
    bitmap.SetSize(100, 30);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect{0, 0, 100, 30});

    WideCanvasTextOut(canvas, 5, 3, u"");
    EXPECT_EQ(canvas->GetPenPos(), (TPoint{5, 3}));
    const int width = WideCanvasTextWidth(canvas, u"Ж€");
    EXPECT_GT(width, 0);
    WideCanvasTextOut(canvas, 5, 3, u"Ж€");
    EXPECT_EQ(canvas->GetPenPos(), (TPoint{5 + width, 3}));

    canvas->GetBrush()->SetStyle(bsClear);
    WideCanvasTextRect(canvas, TRect{60, 0, 100, 30}, 60, 0, u"");
    EXPECT_EQ(canvas->GetPixels(90, 25), clWhite);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clRed);
    WideCanvasTextRect(canvas, TRect{60, 0, 100, 30}, 60, 0, u"a");
    EXPECT_EQ(canvas->GetPixels(90, 25), clRed);
    EXPECT_EQ(canvas->GetPixels(59, 25), clWhite);   // clipped to the rectangle
    EXPECT_GT(WideCanvasTextHeight(canvas, u"Ж"), 0);
}

TEST(UktPicture, SavingReplacesTheFileAndLeavesNoTemporaryFile)
{
    TScratchFolder folder;
    folder.Write("слика.bmp", "old content");
    const WideString target = folder.WidePath("слика.bmp");
    TUktPicture picture;
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    picture.SetGraphic(&bitmap);
    picture.SaveToFile(target);

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    TUktPicture loaded;
    loaded.LoadFromFile(target);
    EXPECT_EQ(loaded.GetWidth(), 4);
    EXPECT_EQ(loaded.GetHeight(), 3);

    // A folder that does not exist: the save fails and nothing is written.
    EXPECT_THROW(picture.SaveToFile(folder.WidePath("missing/x.bmp")), Exception);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

TEST(UktPicture, AFailedReplaceKeepsTheOldTargetAndLeavesNoTemporaryFile)
{
    // The new picture is complete before it replaces the target; when the replacing fails (here the target
    // is a folder that holds a file), the old target is untouched and the temporary file is gone.
    TScratchFolder folder;
    std::filesystem::create_directories(folder.Path("слика.bmp"));
    folder.Write("слика.bmp/inside.txt", "kept");
    TUktPicture picture;
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    picture.SetGraphic(&bitmap);
    EXPECT_THROW(picture.SaveToFile(folder.WidePath("слика.bmp")), Exception);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"слика.bmp"});
    EXPECT_EQ(folder.Read("слика.bmp/inside.txt"), "kept");

    // A picture without a graphic writes nothing at all.
    TUktPicture empty;
    empty.SaveToFile(folder.WidePath("none.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none.bmp")));
}

TEST(UktClipboard, WideTextAndItsAnsiView)
{
    UktClipboard()->SetAsWideText(u"Ω and é");
    EXPECT_EQ(UktClipboard()->GetAsWideText(), u"Ω and é");
    EXPECT_EQ(UktAnsiToWide(UktClipboard()->GetAsText()), u"Ω and é");
    // Only 8-bit text there (another program): it is read made wide.
    UktClipboard()->SetAsText(UktWideToAnsi(u"café"));
    EXPECT_EQ(UktClipboard()->GetAsWideText(), u"café");
}
