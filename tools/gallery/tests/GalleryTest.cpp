// The gallery form builds, lays out and paints; the program renders it to a PNG without a display.
#include "framework/testing/TestKit.h"
#include "tools/gallery/GalleryForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

TEST(Gallery, FormLaysOutAndPaintsEveryControl)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    EXPECT_EQ(form->Header->GetBoundsRect(), Rect(0, 0, 640, 36));
    EXPECT_EQ(form->Status->GetBoundsRect(), Rect(0, 398, 640, 420));
    EXPECT_EQ(form->Tools->GetBoundsRect(), Rect(210 - 210, 36, 210, 398));
    EXPECT_EQ(form->GetMDIClientRect(), Rect(210, 36, 640, 398));
    EXPECT_EQ(form->GetActiveMDIChild(), form->Child);

    std::unique_ptr<TBitmap> image = RenderToImage(form.get());
    const TPoint tools = Point(0, 36);
    struct Case { const char* what; int x, y; TColor color; } cases[] = {
        {"header bevel", 0, 0, ColorToRGB(clBtnHighlight)},
        {"status bevel", 0, 398, ColorToRGB(clBtnShadow)},
        {"dial face", tools.X + 10 + 20, tools.Y + 10 + 40, clWhite},
        {"first swatch", tools.X + 105 + 5, tools.Y + 10 + 40, clRed},
        {"last swatch", tools.X + 105 + 85, tools.Y + 10 + 40, clAqua},
        {"MDI workspace", 600, 380, ColorToRGB(clAppWorkSpace)},
        {"MDI child caption", 210 + 12 + 30, 36 + 12 + 8, ColorToRGB(clActiveCaption)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(image.get(), c.x, c.y), c.color) << c.what;
}

TEST(Gallery, ScrollBoxScrollsItsPanels)
{
    auto form = std::make_unique<TGalleryForm>(nullptr);
    form->Show();
    TControlScrollBar* bar = form->Box->GetVertScrollBar();
    EXPECT_TRUE(bar->IsScrollBarVisible());
    TControl* first = form->Box->GetControl(0);
    const int top = first->GetTop();
    bar->SetPosition(40);
    EXPECT_EQ(first->GetTop(), top - 40);
    bar->SetPosition(100000);   // limited to the range
    EXPECT_EQ(bar->GetPosition(), bar->GetRange() - form->Box->GetClientHeight());

    // A press on the bar below or above the thumb pages by the client height, within the range.
    const int limit = bar->GetRange() - form->Box->GetClientHeight();
    bar->SetPosition(0);
    SendClick(form->Box, form->Box->GetClientWidth() + 5, form->Box->GetClientHeight() - 2);
    EXPECT_EQ(bar->GetPosition(), std::min(limit, form->Box->GetClientHeight()));
    SendClick(form->Box, form->Box->GetClientWidth() + 5, 1);
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST(Gallery, ProgramRendersThePngHeadless)
{
    const std::string file = ::testing::TempDir() + "gallery-test.png";
    std::remove(file.c_str());
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + GALLERY_EXE + "' --png '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream png(file, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}
