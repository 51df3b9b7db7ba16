// The per-kiln settings of the chamber windows.

#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "framework/system/Registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how each kiln's chamber settings are kept in the registry and how chamber windows are
// placed on the screen. The settings tests build a key under this test root, delete it for a fresh
// start, then read and write through it, so they share stored state and depend on that order. The
// placement tests work on plain rectangles and touch no registry.
const AnsiString MainKey = "\\Software\\VapordeckTests\\Chambers\\";

TEST(ChamberSettings, KeyIsNamedAfterTheKilnAndNeverTheMainKey)
{
    // A backslash separates key levels, so one inside a name is written as %5C: A\B stays the
    // single level A%5CB. A slash or dots pass unchanged.
    struct Case {
        AnsiString name;
        AnsiString key;
    } cases[] = {
        {"Komora 3", MainKey + "Komora 3\\"},
        {"", MainKey + "%\\"},
        {"\\", MainKey + "%5C\\"},
        {"A\\B", MainKey + "A%5CB\\"},
        {"A/B", MainKey + "A/B\\"},
        {"..", MainKey + "..\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChamberRegistryKey(MainKey, c.name), c.key);
    }
}

TEST(ChamberSettings, ReadOrCreateThenTheRangeIsStoredTruncated)
{
    const AnsiString key = ChamberRegistryKey(MainKey, "Sušara 1");
    TRegistry registry;
    // Values left by an earlier run would hide the defaults checked next.
    registry.DeleteKey(key);

    const TChamberSettings first = ReadChamberSettings(key);
    EXPECT_EQ(first.Minimum, 0);
    EXPECT_EQ(first.Maksimum, 120);
    EXPECT_EQ(first.WindowState, 0);
    EXPECT_EQ(first.WindowLeft, 0);
    EXPECT_EQ(first.WindowTop, 0);
    // Opened without permission to create, so success proves that the read above made the key.
    ASSERT_TRUE(registry.OpenKey(key, false));
    EXPECT_EQ(registry.GetValueNames(),
              (std::vector<AnsiString>{"Minimum", "Maksimum", "WindowState", "WindowLeft", "WindowTop"}));

    WriteChamberSettings(key, 12.7, 88.2, 2, 40, 60);
    const TChamberSettings second = ReadChamberSettings(key);
    EXPECT_EQ(second.Minimum, 12);
    EXPECT_EQ(second.Maksimum, 88);
    EXPECT_EQ(second.WindowState, 2);
    EXPECT_EQ(second.WindowLeft, 40);
    EXPECT_EQ(second.WindowTop, 60);

    WriteChamberSettings(key, -3.9, 1e12, 0, 0, 0);  // toward zero; a runaway range is bounded
    // Cutting the fraction gives -3; rounding down would give -4.
    EXPECT_EQ(ReadChamberSettings(key).Minimum, -3);
    // 1e12 does not fit a 32-bit int, so the largest one is stored.
    EXPECT_EQ(ReadChamberSettings(key).Maksimum, 2147483647);
}

TEST(ChamberSettings, AKilnWithoutAPlaceGetsTheFirstPlaceStoredAtOnce)
{
    const AnsiString key = ChamberRegistryKey(MainKey, "Placed");
    TRegistry registry;
    registry.DeleteKey(key);
    EXPECT_EQ(ReadChamberSettings(key, TPoint{508, 24}).WindowLeft, 508);
    // The program may end without closing the window: the next start finds the same place.
    const TChamberSettings again = ReadChamberSettings(key, TPoint{0, 0});
    EXPECT_EQ(again.WindowLeft, 508);
    EXPECT_EQ(again.WindowTop, 24);
    registry.DeleteKey(key);
}

// The size is cut to the area first, then the window is moved. A window 600 high stored at top
// 2000 ends up at 1024 - 600 = 424.
TEST(WindowPlacement, AStoredPlaceIsBroughtOntoTheAreaAndNoLargerThanIt)
{
    const TRect screen{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        TRect stored;
        TRect shown;
    } cases[] = {
        {"on the area", {10, 5, 1010, 705}, {10, 5, 1010, 705}},
        {"right of a smaller screen", {3000, 0, 4540, 760}, {0, 0, 1280, 760}},
        {"wider than the screen", {100, 0, 1640, 760}, {0, 0, 1280, 760}},
        {"left and above it", {-700, -300, -200, 300}, {0, 0, 500, 600}},
        {"below it", {200, 2000, 700, 2600}, {200, 424, 700, 1024}},
        {"taller than the area", {0, 100, 500, 1300}, {0, 0, 500, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeepOnArea(c.stored.Left, c.stored.Top, c.stored.Width(), c.stored.Height(), screen), c.shown);
    }
}

// Windows 500 wide stand 508 apart. On 1270 pixels a third would end at 1016 + 500 = 1516, so slot
// 2 starts a new row at 24, 24 and slot 3 lands at 24 + 508 = 532. An area narrower than one
// window still gets one per row.
TEST(WindowPlacement, FirstStartPutsChamberWindowsSideBySideThenARowFurtherIn)
{
    // 1270 pixels hold two windows of 500 side by side; 1540 three.
    struct Case {
        int areaWidth;
        std::vector<TPoint> places;
    } cases[] = {
        {1270, {{0, 0}, {508, 0}, {24, 24}, {532, 24}, {48, 48}}},
        {1540, {{0, 0}, {508, 0}, {1016, 0}, {24, 24}}},
        {400, {{0, 0}, {24, 24}, {48, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areaWidth);
        for (int slot = 0; slot < int(c.places.size()); ++slot)
            EXPECT_EQ(FirstChamberPlace(slot, TRect{0, 0, c.areaWidth, 700}, 500), c.places[static_cast<size_t>(slot)])
                << slot;
    }
}

} // namespace
