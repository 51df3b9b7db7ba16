// Per-kiln settings of the chamber windows.

#include "app/ChamberSettings.h"

#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void OpenChamberKey(TRegistry& registry, const AnsiString& chamberKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(chamberKey, true))
        throw ERegistryException("Unable to open key " + chamberKey);
}

int ReadOrCreateInteger(TRegistry& registry, const char* name, int defaultValue)
{
    if (!registry.ValueExists(name))
        registry.WriteInteger(name, defaultValue);
    return registry.ReadInteger(name);
}

int TruncatedAxisValue(double value)
{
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
    TRegistry registry;
    OpenChamberKey(registry, chamberKey);
    const TChamberSettings defaults;
    TChamberSettings settings;
    settings.Minimum = ReadOrCreateInteger(registry, "Minimum", defaults.Minimum);
    settings.Maksimum = ReadOrCreateInteger(registry, "Maksimum", defaults.Maksimum);
    settings.WindowState = ReadOrCreateInteger(registry, "WindowState", defaults.WindowState);
    settings.WindowLeft = ReadOrCreateInteger(registry, "WindowLeft", firstPlace.X);
    settings.WindowTop = ReadOrCreateInteger(registry, "WindowTop", firstPlace.Y);
    return settings;
}

void WriteChamberSettings(const AnsiString& chamberKey, double minimum, double maximum, int windowState,
                          int windowLeft, int windowTop)
{
    TRegistry registry;
    OpenChamberKey(registry, chamberKey);
    registry.WriteInteger("Minimum", TruncatedAxisValue(minimum));
    registry.WriteInteger("Maksimum", TruncatedAxisValue(maximum));
    registry.WriteInteger("WindowState", windowState);
    registry.WriteInteger("WindowLeft", windowLeft);
    registry.WriteInteger("WindowTop", windowTop);
}

TRect KeepOnArea(const TRect& window, const TRect& area)
{
    const int width = std::min(window.Width(), std::max(area.Width(), 0));
    const int height = std::min(window.Height(), std::max(area.Height(), 0));
    const int left = std::max(area.Left, std::min(window.Left, area.Right - width));
    const int top = std::max(area.Top, std::min(window.Top, area.Bottom - height));
    return TRect{left, top, left + width, top + height};
}

TPoint FirstChamberPlace(int slot, const TRect& area, int width)
{
    // The step between rows: a caption and a little, so each row shows the captions above it.
    constexpr int Gap = 8;
    constexpr int RowStep = 24;
    const int perRow = std::max(1, (area.Width() + Gap) / (width + Gap));
    const int row = slot / perRow;
    const int column = slot % perRow;
    return TPoint{area.Left + column * (width + Gap) + row * RowStep, area.Top + row * RowStep};
}
