// Settings with the registry's semantics, kept in one text file per user:
// $XDG_CONFIG_HOME/vapordeck/registry.reg (XDG_CONFIG_HOME defaults to ~/.config), in the registry
// export syntax. Root keys, keys opened with or without creation, typed values, sub-keys; key and
// value names compare without case and keep the case they were created with.
//
// Every change is written at once, whole and durably (WriteFileAtomically) under an advisory lock,
// after re-reading the file if another process changed it; the folders are created when missing.
// Changes that belong together go through a TRegistryTransaction and reach the file as one. The
// file ends with the line "; End of settings". A line that cannot be read, an empty file, a file
// without its header or cut short is reported through the diagnostic handler, naming the file and
// the fault; what can be read is kept, and the first rewrite keeps a copy of the damaged file under a
// name no earlier copy has (registry.reg.bad, registry.reg.bad-2, ...), so nothing that was there is
// lost.
//
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM is not stored: it lists the serial ports that the
// installed enumerator finds, as values "\Device\Serial0", "\Device\Serial1", ... holding the port
// names ("COM1" or a device path), and it is read-only.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/IniFiles.h"
#include "framework/core/SysUtils.h"

#include <cstdint>
#include <functional>
#include <vector>

using HKEY = std::uintptr_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights: only the write bits matter (a key opened without them is read-only).
constexpr Cardinal KEY_QUERY_VALUE = 0x0001;
constexpr Cardinal KEY_SET_VALUE = 0x0002;
constexpr Cardinal KEY_CREATE_SUB_KEY = 0x0004;
constexpr Cardinal KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr Cardinal KEY_NOTIFY = 0x0010;
constexpr Cardinal KEY_CREATE_LINK = 0x0020;
constexpr Cardinal KEY_READ = 0x20019;
constexpr Cardinal KEY_WRITE = 0x20006;
constexpr Cardinal KEY_EXECUTE = 0x20019;
constexpr Cardinal KEY_ALL_ACCESS = 0xF003F;

// Value types as the store keeps them.
constexpr Cardinal REG_NONE = 0;
constexpr Cardinal REG_SZ = 1;
constexpr Cardinal REG_EXPAND_SZ = 2;
constexpr Cardinal REG_BINARY = 3;
constexpr Cardinal REG_DWORD = 4;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(Cardinal access);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Changing the root closes the current key.
    HKEY GetRootKey() const { return FRootKey; }
    void SetRootKey(HKEY value);
    // A non-zero handle while a key is open.
    HKEY GetCurrentKey() const { return FCurrentKey; }
    // The open key's path below the root, without leading or trailing "\".
    AnsiString GetCurrentPath() const;
    Cardinal GetAccess() const { return FAccess; }
    void SetAccess(Cardinal value) { FAccess = value; }
    // Accepted for compatibility; every change is written at once.
    bool GetLazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool value) { FLazyWrite = value; }

    // `key` starting with "\" is taken from the root; otherwise from the open key (or the root when
    // none is open). On success the key becomes the open key.
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    // Creates the key and the keys above it; raises ERegistryException "Unable to create key %s" when
    // it cannot. The open key does not change.
    bool CreateKey(const AnsiString& key);
    // Deletes the key with everything below it.
    bool DeleteKey(const AnsiString& key);
    bool KeyExists(const AnsiString& key);
    bool HasSubKeys();
    // Replace the list's contents with the names of the open key's sub-keys or values.
    void GetKeyNames(TStrings* strings);
    void GetValueNames(TStrings* strings);
    std::vector<AnsiString> GetKeyNames();
    std::vector<AnsiString> GetValueNames();

    // Values of the open key; the name "" is the key's default value.
    bool ValueExists(const AnsiString& name);
    bool DeleteValue(const AnsiString& name);
    bool GetDataInfo(const AnsiString& name, TRegDataInfo& info);
    TRegDataType GetDataType(const AnsiString& name);
    // Bytes of the value (text counts its terminating zero); -1 when the value does not exist.
    int GetDataSize(const AnsiString& name);

    // A missing value reads as "" (as the platform's registry class does); a value of another type
    // raises "Invalid data type for '%s'".
    AnsiString ReadString(const AnsiString& name);
    void WriteString(const AnsiString& name, const AnsiString& value);
    void WriteExpandString(const AnsiString& name, const AnsiString& value);
    // These raise "Failed to get data for '%s'" for a missing value and "Invalid data type for '%s'"
    // for a value of another type or size.
    int ReadInteger(const AnsiString& name);
    void WriteInteger(const AnsiString& name, int value);
    bool ReadBool(const AnsiString& name);
    void WriteBool(const AnsiString& name, bool value);
    double ReadFloat(const AnsiString& name);
    void WriteFloat(const AnsiString& name, double value);
    TDateTime ReadDateTime(const AnsiString& name);
    void WriteDateTime(const AnsiString& name, TDateTime value);
    TDateTime ReadDate(const AnsiString& name) { return ReadDateTime(name); }
    void WriteDate(const AnsiString& name, TDateTime value) { WriteDateTime(name, value); }
    TDateTime ReadTime(const AnsiString& name) { return ReadDateTime(name); }
    void WriteTime(const AnsiString& name, TDateTime value) { WriteDateTime(name, value); }
    // Copies the value into buffer and returns its size; 0 for a missing value. A value that is not
    // binary or does not fit raises "Invalid data type for '%s'".
    int ReadBinaryData(const AnsiString& name, void* buffer, int bufferSize);
    void WriteBinaryData(const AnsiString& name, const void* buffer, int bufferSize);

private:
    bool OpenKeyWith(const AnsiString& key, bool canCreate, bool readOnly);
    std::vector<AnsiString> AbsolutePath(const AnsiString& key) const;
    bool CanWrite() const;
    void PutData(const AnsiString& name, Cardinal type, std::vector<Byte> data);
    bool GetData(const AnsiString& name, Cardinal& type, std::vector<Byte>& data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = 0;
    std::vector<AnsiString> FCurrentPath;  // components below the root, as the store spells them
    bool FReadOnly = false;
    Cardinal FAccess = KEY_ALL_ACCESS;
    bool FLazyWrite = true;
};

// Changes that belong together, written as one replacement of the settings file: while a transaction
// lives, the changes made through any TRegistry of its thread are kept in memory, and Commit writes
// them in one step, so a program killed half-way leaves either all of them or none. The transaction
// holds the store for its whole life, the process's lock and the advisory file lock that orders
// writers across processes alike: other threads and processes wait until it ends, and what it reads
// cannot change under it. A transaction ended without Commit (an exception left its scope) drops its
// changes: memory goes back to what the file holds. One opened while another is open on the same
// thread joins it, and only the outer one writes.
class TRegistryTransaction {
public:
    TRegistryTransaction();
    ~TRegistryTransaction();
    TRegistryTransaction(const TRegistryTransaction&) = delete;
    TRegistryTransaction& operator=(const TRegistryTransaction&) = delete;

    // Writes the changes (nothing when there are none); raises ERegistryException "Failed to write
    // the settings file %s" when the file cannot be replaced, and then holds what the file holds.
    void Commit();

private:
    bool FOuter = false;
    bool FDone = false;
};

// The INI-file interface over a registry key: the "file name" is a key under HKEY_CURRENT_USER (created
// when missing), sections are its sub-keys and idents their values. Integers are written as dwords and
// floats and date-times as 8 binary bytes; reads also take a number written as text. A value missing
// or of an unusable type reads as the default.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const AnsiString& fileName, Cardinal access = KEY_ALL_ACCESS);

    TRegistry& RegIniFile() { return FRegistry; }

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue) override;
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value) override;
    void WriteBool(const AnsiString& section, const AnsiString& ident, bool value) override;
    int ReadBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value) override;
    void WriteBinaryStream(const AnsiString& section, const AnsiString& ident, TStream* value) override;
    TDateTime ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue) override;
    TDateTime ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue) override;
    double ReadFloat(const AnsiString& section, const AnsiString& ident, double defaultValue) override;
    TDateTime ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime defaultValue) override;
    void WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value) override;
    void WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value) override;
    void WriteFloat(const AnsiString& section, const AnsiString& ident, double value) override;
    void WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value) override;
    void ReadSection(const AnsiString& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    // Every change is already written.
    void UpdateFile() override {}

private:
    bool OpenSection(const AnsiString& section, bool canCreate);
    double ReadNumber(const AnsiString& section, const AnsiString& ident, double defaultValue,
                      double (*fromText)(const AnsiString&));

    TRegistry FRegistry;
    AnsiString FBaseKey;  // absolute, with a leading "\"
};

// The provider of the serial-port list behind HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM.
// Without one the key does not exist. Returns the enumerator it replaces.
using TSerialPortEnumerator = std::function<std::vector<AnsiString>()>;
TSerialPortEnumerator SetSerialPortEnumerator(TSerialPortEnumerator enumerator);

// Receives the reports about the settings file (damage found, a line skipped, a copy kept), for the
// program to show the operator; standard error without one.
void SetRegistryDiagnosticHandler(std::function<void(const AnsiString& message)> handler);

// The settings file in use (follows XDG_CONFIG_HOME at every call).
AnsiString RegistryFileName();

// Any text as the name of one key of its own, for names that come from data (a kiln's name): "%",
// "\" and control characters become "%" and two upper-case hex digits, and the empty text becomes
// "%". Different texts never give the same key name, no text reaches a key above or beside it, and
// a name without those characters stays as it is ("Komora 1/2" and ".." are plain names here).
AnsiString EscapeKeyName(const AnsiString& text);
