// Read-or-create of the program's settings.

#include "app/SettingsValues.h"

#include "framework/system/Registry.h"

// Type check, default write and read-back go through the same registry object, so a value of the
// wrong type is replaced before it is read.
bool HoldsInteger(TRegistry& registry, const AnsiString& name)
{
    TRegDataInfo info;
    // The && order matters: info is examined only after GetDataInfo has succeeded.
    return registry.GetDataInfo(name, info) && info.RegData == rdInteger && info.DataSize == 4;
}

bool HoldsString(TRegistry& registry, const AnsiString& name)
{
    TRegDataInfo info;
    // Expandable text counts as a string too, so it is kept and not replaced by the default.
    return registry.GetDataInfo(name, info) && (info.RegData == rdString || info.RegData == rdExpandString);
}

int ReadOrCreateInteger(TRegistry& registry, const AnsiString& name, int defaultValue)
{
    if (!HoldsInteger(registry, name))
        registry.WriteInteger(name, defaultValue);
    return registry.ReadInteger(name);
}

AnsiString ReadOrCreateString(TRegistry& registry, const AnsiString& name, const AnsiString& defaultValue)
{
    if (!HoldsString(registry, name))
        registry.WriteString(name, defaultValue);
    return registry.ReadString(name);
}

void CommitDefaults(TRegistryTransaction& transaction)
{
    // Only ERegistryException is absorbed; any other exception still reaches the caller.
    try {
        transaction.Commit();
    } catch (const ERegistryException&) {
    }
}
