// The controller fronts as the device panels get them: the files they look for, the picture size that
// fills the panel, and dark windows, lamp sockets and key caps exactly under the controls the panels lay
// over the picture. The positions here are the panels' own control positions, not the drawing's.
#include "tools/panelart/PanelArt.h"

#include "framework/core/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TSpot {
    int Left, Top, Width, Height;
};

struct TFrontCase {
    TControllerFront Front;
    const char* FileName;
    std::vector<TSpot> Readouts;
    std::vector<TSpot> Lamps;
    std::vector<TSpot> Keys;
    std::vector<TSpot> NoLamps;   // lamp places of another model that must stay plain housing
};

const std::vector<TFrontCase>& Cases()
{
    static const std::vector<TFrontCase> cases = {
        {cfKV14, "KV14.bmp",
         {{98, 68, 80, 36}, {69, 125, 110, 36}, {46, 66, 17, 30}, {68, 68, 27, 35}},
         {{310, 91, 10, 10}, {310, 124, 10, 10}, {310, 157, 10, 10}, {310, 190, 10, 10},
          {252, 51, 10, 10}, {252, 66, 10, 10}, {310, 51, 10, 10}, {310, 66, 10, 10}},
         {{258, 186, 32, 32}, {163, 186, 32, 32}, {258, 151, 32, 32}},
         {}},
        {cfKV12, "KV12.bmp",
         {{98, 68, 80, 36}, {69, 125, 110, 36}, {46, 66, 17, 30}, {68, 68, 27, 35}},
         {{310, 124, 10, 10}, {310, 157, 10, 10}, {310, 51, 10, 10}, {310, 66, 10, 10}},
         {{258, 186, 32, 32}, {163, 186, 32, 32}, {258, 151, 32, 32}},
         {{310, 91, 10, 10}, {310, 190, 10, 10}, {252, 51, 10, 10}, {252, 66, 10, 10}}},
        {cfKV11, "Kv11.bmp",
         {{98, 65, 80, 36}, {69, 122, 110, 36}, {68, 65, 27, 35}},
         {{310, 88, 10, 10}, {310, 121, 10, 10}, {310, 154, 10, 10}, {310, 187, 10, 10},
          {252, 48, 10, 10}, {252, 63, 10, 10}, {310, 48, 10, 10}, {310, 63, 10, 10}},
         {{163, 183, 32, 32}, {258, 148, 32, 32}},
         {}},
    };
    return cases;
}

int Brightness(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return std::max({GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)});
}

// The pixel of the picture under a point of the panel.
TColor PanelPixel(TBitmap& picture, int x, int y)
{
    return picture.GetCanvas()->GetPixels(x - PanelPictureInset, y - PanelPictureInset);
}

class PanelArtFiles : public testing::Test {
protected:
    fs::path Folder;

    void SetUp() override
    {
        Folder = fs::temp_directory_path()
                 / ("vd-panelart-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }
};

} // namespace

TEST_F(PanelArtFiles, WritesTheThreeFrontsAsTwentyFourBitPicturesOfThePanelSize)
{
    // A folder that does not exist yet, two levels deep, as a fresh build folder is.
    const fs::path target = Folder / "build" / "app";
    WriteControllerFronts(target.string());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KV12.bmp", "KV14.bmp", "Kv11.bmp"}));

    for (const TFrontCase& c : Cases()) {
        SCOPED_TRACE(c.FileName);
        EXPECT_EQ(ControllerFrontFileName(c.Front), c.FileName);
        const fs::path file = target / c.FileName;
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> header(30);
        in.read(reinterpret_cast<char*>(header.data()), 30);
        ASSERT_TRUE(in.good());
        EXPECT_EQ(header[0], 'B');
        EXPECT_EQ(header[1], 'M');
        EXPECT_EQ(header[28], 24);   // bits per pixel

        TBitmap loaded;
        loaded.LoadFromFile(file.string());
        // The frame is 420 x 236 with two bevels of width 4 around the picture area.
        EXPECT_EQ(loaded.GetWidth(), 404);
        EXPECT_EQ(loaded.GetHeight(), 220);

        // The saved file holds exactly what was drawn.
        auto drawn = DrawControllerFront(c.Front);
        for (int y = 0; y < 220; y += 7)
            for (int x = 0; x < 404; x += 5)
                ASSERT_EQ(loaded.GetCanvas()->GetPixels(x, y), drawn->GetCanvas()->GetPixels(x, y))
                    << "at " << x << "," << y;
    }
}

TEST(PanelArt, ReadoutsLampsAndKeysSitOnTheirPlaces)
{
    for (const TFrontCase& c : Cases()) {
        SCOPED_TRACE(c.FileName);
        auto picture = DrawControllerFront(c.Front);
        const TColor housing = PanelPixel(*picture, 20, 222);

        // Behind every readout, over its whole area and a pixel beyond, the window is dark.
        for (const TSpot& r : c.Readouts) {
            SCOPED_TRACE(testing::Message() << "readout at " << r.Left << "," << r.Top);
            for (int y = r.Top - 1; y <= r.Top + r.Height; ++y)
                for (int x = r.Left - 1; x <= r.Left + r.Width; ++x)
                    ASSERT_LT(Brightness(PanelPixel(*picture, x, y)), 24) << "at " << x << "," << y;
        }
        // Every lamp sits in a dark socket with a light rim just outside it.
        for (const TSpot& l : c.Lamps) {
            SCOPED_TRACE(testing::Message() << "lamp at " << l.Left << "," << l.Top);
            EXPECT_LT(Brightness(PanelPixel(*picture, l.Left + 5, l.Top + 5)), 32);
            EXPECT_LT(Brightness(PanelPixel(*picture, l.Left + 1, l.Top + 5)), 32);
            EXPECT_GT(Brightness(PanelPixel(*picture, l.Left - 3, l.Top + 5)), 140);
        }
        // The flat buttons show the picture: a light key cap fills each of them.
        for (const TSpot& k : c.Keys) {
            SCOPED_TRACE(testing::Message() << "key at " << k.Left << "," << k.Top);
            EXPECT_GT(Brightness(PanelPixel(*picture, k.Left + 4, k.Top + 4)), 180);
            EXPECT_GT(Brightness(PanelPixel(*picture, k.Left + 28, k.Top + 4)), 180);
            EXPECT_LT(Brightness(PanelPixel(*picture, k.Left - 1, k.Top - 1)), 48);
        }
        // Places where only another model has lamps show no socket.
        for (const TSpot& l : c.NoLamps) {
            SCOPED_TRACE(testing::Message() << "no lamp at " << l.Left << "," << l.Top);
            EXPECT_GT(Brightness(PanelPixel(*picture, l.Left + 5, l.Top + 5)), 60);
        }
        EXPECT_GT(Brightness(housing), 48);
    }
}

TEST_F(PanelArtFiles, AFolderThatCannotBeMadeIsReported)
{
    fs::create_directories(Folder);
    const fs::path blocker = Folder / "file";
    std::ofstream(blocker) << "x";
    EXPECT_THROW(WriteControllerFronts((blocker / "app").string()), Exception);
    EXPECT_EQ(fs::file_size(blocker), 1u);
}
