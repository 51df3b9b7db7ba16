// Per-kiln settings of the chamber windows.

#include "app/ChamberSettings.h"

#include "app/SettingsValues.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps a kiln's chart range and window place under a registry key of its own, and works out where
// chamber windows go on the screen. Reading and writing both open the key within a transaction
// that is committed after the last value, so an exception on the way leaves before the commit. The
// two placement functions are plain arithmetic on the given area and touch no settings.
void OpenChamberKey(TRegistry& registry, const AnsiString& chamberKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(chamberKey, true))
        throw ERegistryException("Unable to open key " + chamberKey);
}

int TruncatedAxisValue(double value)
{
    // NaN would pass through clamp unchanged, and converting it or a double outside the int range
    // is undefined, so both are dealt with before the cast: NaN gives 0, 1e12 gives the largest
    // int, -12.7 gives -12.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    return static_cast<int>(std::clamp(truncated, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

} // namespace

AnsiString ChamberRegistryKey(const AnsiString& mainKey, const AnsiString& kilnName)
{
    return mainKey + EscapeKeyName(kilnName) + "\\";
}

TChamberSettings ReadChamberSettings(const AnsiString& chamberKey, TPoint firstPlace)
{
    // Declared before the registry object, so it is destroyed after it.
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenChamberKey(registry, chamberKey);
    const TChamberSettings defaults;
    TChamberSettings settings;
    settings.Minimum = ReadOrCreateInteger(registry, "Minimum", defaults.Minimum);
    settings.Maksimum = ReadOrCreateInteger(registry, "Maksimum", defaults.Maksimum);
    settings.WindowState = ReadOrCreateInteger(registry, "WindowState", defaults.WindowState);
    settings.WindowLeft = ReadOrCreateInteger(registry, "WindowLeft", firstPlace.X);
    settings.WindowTop = ReadOrCreateInteger(registry, "WindowTop", firstPlace.Y);
    CommitDefaults(transaction);
    return settings;
}

void WriteChamberSettings(const AnsiString& chamberKey, double minimum, double maximum, int windowState,
                          int windowLeft, int windowTop)
{
    TRegistryTransaction transaction;
    TRegistry registry;
    OpenChamberKey(registry, chamberKey);
    registry.WriteInteger("Minimum", TruncatedAxisValue(minimum));
    registry.WriteInteger("Maksimum", TruncatedAxisValue(maximum));
    registry.WriteInteger("WindowState", windowState);
    registry.WriteInteger("WindowLeft", windowLeft);
    registry.WriteInteger("WindowTop", windowTop);
    transaction.Commit();
}

TRect KeepOnArea(int left, int top, int width, int height, const TRect& area)
{
    // In 64 bits: a stored place comes from a file and may be anywhere in the int range, so its right
    // edge (left + width) need not be an int.
    using Wide = long long;
    const Wide areaWidth = std::max<Wide>(Wide(area.Right) - area.Left, 0);
    const Wide areaHeight = std::max<Wide>(Wide(area.Bottom) - area.Top, 0);
    const Wide keptWidth = std::clamp<Wide>(width, 0, areaWidth);
    const Wide keptHeight = std::clamp<Wide>(height, 0, areaHeight);
    // On an area from 0 to 1920, a window 800 wide stored at 1500 moves to 1120, and one stored at
    // -50 moves to 0. The outer max makes the left edge win if the area's right lies before its
    // left.
    const Wide keptLeft = std::max<Wide>(area.Left, std::min<Wide>(left, area.Right - keptWidth));
    const Wide keptTop = std::max<Wide>(area.Top, std::min<Wide>(top, area.Bottom - keptHeight));
    return TRect{int(keptLeft), int(keptTop), int(keptLeft + keptWidth), int(keptTop + keptHeight)};
}

TPoint FirstChamberPlace(int slot, const TRect& area, int width)
{
    // The step between rows: a caption and a little, so each row shows the captions above it.
    constexpr int Gap = 8;
    constexpr int RowStep = 24;
    // The last window of a row needs no gap after it, hence the Gap added to the area. With 1920
    // and a width of 600, 1928 / 608 gives 3 a row, and slot 4 goes to row 1, column 1: 632 right
    // and 24 down. At least 1 keeps the division below valid.
    const int perRow = std::max(1, (area.Width() + Gap) / (width + Gap));
    const int row = slot / perRow;
    const int column = slot % perRow;
    return TPoint{area.Left + column * (width + Gap) + row * RowStep, area.Top + row * RowStep};
}
