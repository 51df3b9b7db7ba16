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

TChamberSettings ReadChamberSettings(const AnsiString& chamberKey)
{
    TRegistry registry;
    OpenChamberKey(registry, chamberKey);
    const TChamberSettings defaults;
    TChamberSettings settings;
    settings.Minimum = ReadOrCreateInteger(registry, "Minimum", defaults.Minimum);
    settings.Maksimum = ReadOrCreateInteger(registry, "Maksimum", defaults.Maksimum);
    settings.WindowState = ReadOrCreateInteger(registry, "WindowState", defaults.WindowState);
    settings.WindowLeft = ReadOrCreateInteger(registry, "WindowLeft", defaults.WindowLeft);
    settings.WindowTop = ReadOrCreateInteger(registry, "WindowTop", defaults.WindowTop);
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
