// The per-kiln settings of the chamber windows.

#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "framework/system/Registry.h"

#include <gtest/gtest.h>

namespace {

const AnsiString MainKey = "\\Software\\VapordeckTests\\Chambers\\";

TEST(ChamberSettings, KeyIsNamedAfterTheKilnAndNeverTheMainKey)
{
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
    registry.DeleteKey(key);

    const TChamberSettings first = ReadChamberSettings(key);
    EXPECT_EQ(first.Minimum, 0);
    EXPECT_EQ(first.Maksimum, 120);
    EXPECT_EQ(first.WindowState, 0);
    EXPECT_EQ(first.WindowLeft, 0);
    EXPECT_EQ(first.WindowTop, 0);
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
    EXPECT_EQ(ReadChamberSettings(key).Minimum, -3);
    EXPECT_EQ(ReadChamberSettings(key).Maksimum, 2147483647);
}

} // namespace
