// TRegistryIniFile: the INI-file interface over the settings store, one key per section under a base key.
#include "framework/system/Registry.h"
#include "framework/system/RegistryInternal.h"

using RegistryInternal::SplitPath;

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const AnsiString& fileName, Cardinal access)
    : TCustomIniFile(fileName), FRegistry(access)
{
    // The path is rebuilt from its names, so repeated, leading or trailing backslashes in the file
    // name make no difference: "Software\\App" and "\Software\App\" both give "\Software\App\".
    // The closing backslash lets a section name be appended directly.
    FBaseKey = "\\";
    for (const AnsiString& part : SplitPath(fileName))
        FBaseKey += part + "\\";
    FRegistry.OpenKey(FBaseKey, true);
}

// Moves FRegistry's current key to the section. The value calls on FRegistry work on that key, so
// methods here call this first, and passing the full path keeps the result independent of the
// section used before.
bool TRegistryIniFile::OpenSection(const AnsiString& section, bool canCreate)
{
    return FRegistry.OpenKey(FBaseKey + section, canCreate);
}

AnsiString TRegistryIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                        const AnsiString& defaultValue)
{
    // The section must be open before ValueExists can look in it. Opening without create keeps a
    // read from leaving an empty key behind.
    if (!OpenSection(section, false) || !FRegistry.ValueExists(ident))
        return defaultValue;
    switch (FRegistry.GetDataType(ident)) {
    case rdString:
    case rdExpandString:
        return FRegistry.ReadString(ident);
    // A number stored by WriteInteger or WriteBool reads back as decimal text, so 5 gives "5".
    case rdInteger:
        return IntToStr(FRegistry.ReadInteger(ident));
    default:
        return defaultValue;
    }
}

void TRegistryIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value)
{
    if (!OpenSection(section, true))
        throw ERegistryException("Unable to create key " + section);
    FRegistry.WriteString(ident, value);
}

// Accepts text as well as integers: "12" gives 12, while text that is no number gives the default,
// as does any other type.
int TRegistryIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue)
{
    if (!OpenSection(section, false) || !FRegistry.ValueExists(ident))
        return defaultValue;
    switch (FRegistry.GetDataType(ident)) {
    case rdInteger:
        return FRegistry.ReadInteger(ident);
    case rdString:
    case rdExpandString:
        return StrToIntDef(FRegistry.ReadString(ident), defaultValue);
    default:
        return defaultValue;
    }
}

void TRegistryIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value)
{
    if (!OpenSection(section, true))
        throw ERegistryException("Unable to create key " + section);
    FRegistry.WriteInteger(ident, value);
}

void TRegistryIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value)
{
    // Stored as an integer, so ReadInteger returns 1 or 0 and ReadString "1" or "0".
    WriteInteger(section, ident, value ? 1 : 0);
}

int TRegistryIniFile::ReadBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value)
{
    if (!OpenSection(section, false) || FRegistry.GetDataType(ident) != rdBinary)
        return 0;
    // A negative size would become a huge count when cast to size_t, so it is raised to 0 first.
    std::vector<Byte> data(static_cast<size_t>(std::max(FRegistry.GetDataSize(ident), 0)));
    const int size = FRegistry.ReadBinaryData(ident, data.data(), static_cast<int>(data.size()));
    // Without a stream nothing is copied, but the size read is still returned. The bytes go in at
    // the stream's current position, which is not rewound afterwards.
    if (value != nullptr && size > 0)
        value->WriteBuffer(data.data(), size);
    return size;
}

void TRegistryIniFile::WriteBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value)
{
    std::vector<Byte> data;
    if (value != nullptr) {
        // Takes what lies between the stream's position and its end: size 10 at position 4 stores
        // 6 bytes. The stream is read before the section is opened, so a failed read creates no
        // key.
        data.resize(static_cast<size_t>(value->GetSize() - value->GetPosition()));
        if (!data.empty())
            value->ReadBuffer(data.data(), static_cast<int>(data.size()));
    }
    if (!OpenSection(section, true))
        throw ERegistryException("Unable to create key " + section);
    FRegistry.WriteBinaryData(ident, data.data(), static_cast<int>(data.size()));
}

// Shared by the float, date and time readers, which differ just in the parser they pass. An
// integer value is not converted: after WriteInteger of 5, ReadFloat returns its default.
double TRegistryIniFile::ReadNumber(const AnsiString& section, const AnsiString& ident, double defaultValue,
                                    double (*fromText)(const AnsiString&))
{
    if (!OpenSection(section, false) || !FRegistry.ValueExists(ident))
        return defaultValue;
    const TRegDataType type = FRegistry.GetDataType(ident);
    // The size is checked before ReadFloat, so binary data of another length, say 4 bytes, ends at
    // the default.
    if (type == rdBinary && FRegistry.GetDataSize(ident) == static_cast<int>(sizeof(double)))
        return FRegistry.ReadFloat(ident);
    if (type == rdString || type == rdExpandString) {
        const AnsiString text = FRegistry.ReadString(ident);
        if (text.empty())
            return defaultValue;
        try {
            // A conversion error means the default; other exceptions reach the caller.
            return fromText(text);
        } catch (const EConvertError&) {
            return defaultValue;
        }
    }
    return defaultValue;
}

TDateTime TRegistryIniFile::ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    return ReadNumber(section, ident, defaultValue, [](const AnsiString& s) { return StrToDate(s); });
}

TDateTime TRegistryIniFile::ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    return ReadNumber(section, ident, defaultValue, [](const AnsiString& s) { return StrToDateTime(s); });
}

double TRegistryIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double defaultValue)
{
    return ReadNumber(section, ident, defaultValue, [](const AnsiString& s) { return StrToFloat(s); });
}

TDateTime TRegistryIniFile::ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue)
{
    // The parser applies to text alone. A binary number comes back whole, so 45000.75 keeps its
    // date part here.
    return ReadNumber(section, ident, defaultValue, [](const AnsiString& s) { return StrToTime(s); });
}

void TRegistryIniFile::WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    // The value is not cut to its date: 45000.75 is stored as it is.
    WriteFloat(section, ident, value);
}

void TRegistryIniFile::WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    WriteFloat(section, ident, value);
}

void TRegistryIniFile::WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value)
{
    WriteFloat(section, ident, value);
}

void TRegistryIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value)
{
    if (!OpenSection(section, true))
        throw ERegistryException("Unable to create key " + section);
    FRegistry.WriteFloat(ident, value);
}

void TRegistryIniFile::ReadSection(const AnsiString& section, TStrings* strings)
{
    if (OpenSection(section, false))
        FRegistry.GetValueNames(strings);
    else if (strings != nullptr)
        strings->Clear();
}

void TRegistryIniFile::ReadSections(TStrings* strings)
{
    // Sections are the subkeys of the base key, which must be reopened because an earlier call may
    // have left a section current.
    if (FRegistry.OpenKey(FBaseKey, false))
        FRegistry.GetKeyNames(strings);
    else if (strings != nullptr)
        strings->Clear();
}

void TRegistryIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings)
{
    if (strings == nullptr)
        return;
    // The names are collected before the loop, since ReadString opens the section again for each
    // one.
    std::vector<AnsiString> names;
    if (OpenSection(section, false))
        names = FRegistry.GetValueNames();
    strings->BeginUpdate();
    try {
        strings->Clear();
        // An integer 5 named Rate becomes "Rate=5"; a binary value leaves nothing after the equals
        // sign.
        for (const AnsiString& name : names)
            strings->Add(name + "=" + ReadString(section, name, AnsiString()));
    } catch (...) {
        // Balances BeginUpdate when adding a line throws, so the list does not stay in its
        // updating state.
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TRegistryIniFile::EraseSection(const AnsiString& section)
{
    FRegistry.DeleteKey(FBaseKey + section);
}

void TRegistryIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident)
{
    // Opened without create: deleting from a missing section does nothing and adds no key.
    if (OpenSection(section, false))
        FRegistry.DeleteValue(ident);
}
