// The panels' readout on screen: what a display made the way the panels make it shows, pixel by pixel,
// upright and turned a quarter.

#include "bus/Display.h"

#include "framework/controls/Forms.h"
#include "framework/graphics/Graphics.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// The middle of each segment of a 31 x 37 cell, cell-relative: the top (a), upper and lower right (b, c),
// bottom (d), lower and upper left (e, f), middle (g) and the decimal point.
struct TSegmentCentre { char name; int x, y; };
constexpr TSegmentCentre Segments[] = {
    {'a', 16, 5}, {'b', 24, 12}, {'c', 22, 25}, {'d', 12, 32}, {'e', 5, 25}, {'f', 7, 12}, {'g', 14, 18}, {'.', 26, 32},
};

// What the four cells of "12.5" light: blank, "1", "2" with its point, "5".
constexpr const char* LitIn12Point5[4] = {"", "bc", "abdeg.", "acdfg"};

// Every segment centre of the four cells of "12.5", red when lit and maroon when not. Cells are 31 wide
// from x = 2 (the gap) and start 2 from the top of the upright row; `place` turns that point into the
// rendered picture's.
template <typename TPlace>
void ExpectTwelvePointFive(TBitmap* image, TPlace place)
{
    for (int cell = 0; cell < 4; ++cell)
        for (const TSegmentCentre& s : Segments) {
            const bool lit = std::string(LitIn12Point5[cell]).find(s.name) != std::string::npos;
            const auto [x, y] = place(2 + 31 * cell + s.x, 2 + s.y);
            EXPECT_EQ(PixelOf(image, x, y), lit ? clRed : clMaroon) << "cell " << cell + 1 << " segment " << s.name;
        }
}

struct DisplayTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    void SetUp() override
    {
        Form->SetBounds(0, 0, 300, 200);
        Form->SetColor(clYellow);
        Form->Show();
    }
    // Placed as a panel places its readouts: parent, bounds, then the text.
    TDisplay* Place(int width, int height)
    {
        auto* display = new TDisplay(Form.get());
        display->SetParent(Form.get());
        display->SetBounds(20, 30, width, height);
        return display;
    }
};

}  // namespace

TEST_F(DisplayTest, FreshDisplayShowsFourBlankMaroonCellsWithoutBevels)
{
    TDisplay* display = Place(129, 41);
    ProcessPendingMessages();
    EXPECT_EQ(display->GetIndicatorWidth(), 129);
    EXPECT_EQ(display->GetIndicatorHeight(), 41);
    EXPECT_EQ(display->GetLitSet().PolygonCount, 0);
    EXPECT_EQ(display->GetUnlitSet().PolygonCount, 32);
    auto image = RenderToImage(display);
    for (auto [x, y] : {std::pair{0, 0}, {1, 20}, {64, 20}, {128, 40}})
        EXPECT_EQ(PixelOf(image.get(), x, y), clMaroon) << x << "," << y;
}

TEST_F(DisplayTest, TwelvePointFiveLightsItsSegmentsRedOnMaroon)
{
    TDisplay* display = Place(129, 41);
    display->SETIndicatorString("12.5");
    ProcessPendingMessages();
    auto image = RenderToImage(display);
    ExpectTwelvePointFive(image.get(), [](int x, int y) { return std::pair{x, y}; });
}

TEST_F(DisplayTest, QuarterTurnedDisplayKeepsItsCells)
{
    // A display made in code only stores its angle; giving it the turned size lets the size handler take
    // the quarter turn, and the row then reads from bottom to top: (x, y) upright shows at (y, 128 - x).
    auto* display = new TDisplay(Form.get());
    display->SETIndicatorAngle(900);
    display->SetParent(Form.get());
    display->SetBounds(20, 30, 41, 129);
    display->SETIndicatorString("12.5");
    ProcessPendingMessages();
    EXPECT_EQ(display->GetIndicatorWidth(), 129);
    EXPECT_EQ(display->GetIndicatorHeight(), 41);
    EXPECT_EQ(display->GetLitSet().PolygonCount, 2 + 5 + 1 + 5);
    auto image = RenderToImage(display);
    ExpectTwelvePointFive(image.get(), [](int x, int y) { return std::pair{y, 128 - x}; });
}
