// The kit's wide system-call layer: one Ukt_ function per wide Windows call the kit relies on, with
// that call's arguments and results. Files, folders, modules, locale and string resources run on
// the POSIX services; the window, menu, shell, process and version-resource calls have no
// counterpart on this system and fail with ERROR_CALL_NOT_IMPLEMENTED (ENOSYS) as last error.
// Wrappers raise nothing: they report as the calls do, through results and Ukt_GetLastError.
#pragma once

#include "framework/core/Types.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/system/Win32Base.h"

#include <vector>

using HINSTANCE = HMODULE;
using HMENU = std::uintptr_t;
using HDC = std::uintptr_t;
using HICON = std::uintptr_t;

constexpr int MAX_PATH = 260;

// Last error of the calling thread: errno values.
DWORD Ukt_GetLastError();
void Ukt_SetLastError(DWORD errorCode);
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_PARAMETER = 22;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 38;
constexpr DWORD ERROR_NO_MORE_FILES = 61;

// ---- Files and folders ----------------------------------------------------------------------------

constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_VOLUME = 0x08;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    WideChar cFileName[MAX_PATH] = {};
    WideChar cAlternateFileName[14] = {};
};

// Hidden: a name that starts with "."; read-only: no write permission; system and volume never.
HANDLE Ukt_CreateFileW(const WideChar* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                       DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL Ukt_CloseHandle(HANDLE handle);
BOOL Ukt_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, void* overlapped);
BOOL Ukt_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten, void* overlapped);
// origin 0, 1, 2 as FILE_BEGIN, FILE_CURRENT, FILE_END; the new position or -1.
Int64 Ukt_SeekFile(HANDLE file, Int64 offset, int origin);

// Wildcards "*" and "?" in the last component of the name.
HANDLE Ukt_FindFirstFileW(const WideChar* fileName, WIN32_FIND_DATAW& findData);
BOOL Ukt_FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW& findData);
BOOL Ukt_FindClose(HANDLE findFile);

DWORD Ukt_GetFileAttributesW(const WideChar* fileName);
// Only the read-only bit has an effect (the write permission).
BOOL Ukt_SetFileAttributesW(const WideChar* fileName, DWORD attributes);
BOOL Ukt_CreateDirectoryW(const WideChar* pathName, void* securityAttributes);
BOOL Ukt_RemoveDirectoryW(const WideChar* pathName);
BOOL Ukt_DeleteFileW(const WideChar* fileName);
BOOL Ukt_MoveFileW(const WideChar* existingFileName, const WideChar* newFileName);
BOOL Ukt_CopyFileW(const WideChar* existingFileName, const WideChar* newFileName, BOOL failIfExists);
BOOL Ukt_SetCurrentDirectoryW(const WideChar* pathName);
DWORD Ukt_GetCurrentDirectoryW(DWORD bufferLength, WideChar* buffer);
DWORD Ukt_GetFullPathNameW(const WideChar* fileName, DWORD bufferLength, WideChar* buffer, WideChar** filePart);
// No short names here: always fails (0, ERROR_CALL_NOT_IMPLEMENTED).
DWORD Ukt_GetShortPathNameW(const WideChar* longPath, WideChar* shortPath, DWORD bufferLength);
DWORD Ukt_GetTempPathW(DWORD bufferLength, WideChar* buffer);
UINT Ukt_GetTempFileNameW(const WideChar* pathName, const WideChar* prefixString, UINT unique, WideChar* tempFileName);
UINT Ukt_GetWindowsDirectoryW(WideChar* buffer, UINT size);
UINT Ukt_GetSystemDirectoryW(WideChar* buffer, UINT size);
BOOL Ukt_GetDiskFreeSpaceW(const WideChar* rootPathName, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                           DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters);
BOOL Ukt_GetVolumeInformationW(const WideChar* rootPathName, WideChar* volumeNameBuffer, DWORD volumeNameSize,
                               DWORD* volumeSerialNumber, DWORD* maximumComponentLength, DWORD* fileSystemFlags,
                               WideChar* fileSystemNameBuffer, DWORD fileSystemNameSize);

// ---- Modules, system, resources -------------------------------------------------------------------

HMODULE Ukt_LoadLibraryW(const WideChar* fileName);
HMODULE Ukt_LoadLibraryExW(const WideChar* fileName, HANDLE file, DWORD flags);
BOOL Ukt_FreeLibrary(HMODULE module);
// Module 0: the executable. A library loaded by Ukt_LoadLibraryW: its file name.
DWORD Ukt_GetModuleFileNameW(HMODULE module, WideChar* fileName, DWORD size);
BOOL Ukt_GetComputerNameW(WideChar* buffer, DWORD* size);
BOOL Ukt_GetUserNameW(WideChar* buffer, DWORD* size);

// String tables of this build are registered in code (module 0: the program's own).
void UktRegisterStringResource(HMODULE module, UINT identifier, const WideString& text);
void UktRegisterResource(HMODULE module, const WideString& name, const WideString& type, const std::vector<Byte>& data);
// The registered bytes of a named resource (names compared without regard to case), or null.
const std::vector<Byte>* UktFindResource(HMODULE module, const WideString& name, const WideString& type);
int Ukt_LoadStringW(HINSTANCE instance, UINT identifier, WideChar* buffer, int bufferMax);

// ---- Locale, case, character types ----------------------------------------------------------------

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr DWORD LOCALE_SDECIMAL = 0x0E;
constexpr DWORD LOCALE_STHOUSAND = 0x0F;
constexpr DWORD LOCALE_ILZERO = 0x12;
constexpr DWORD LOCALE_SCURRENCY = 0x14;
constexpr DWORD LOCALE_SMONDECIMALSEP = 0x16;
constexpr DWORD LOCALE_SMONTHOUSANDSEP = 0x17;
constexpr DWORD LOCALE_SMONGROUPING = 0x18;
constexpr DWORD LOCALE_ICURRDIGITS = 0x19;
constexpr DWORD LOCALE_ICURRENCY = 0x1B;
constexpr DWORD LOCALE_INEGCURR = 0x1C;
constexpr DWORD LOCALE_SSHORTDATE = 0x1F;
constexpr DWORD LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

// The user's locale, from the environment (LC_ALL, LC_MESSAGES, LANG); en-US when it names none
// this build knows. A test may fix it with UktSetThreadLocale.
LCID GetThreadLocale();
void UktSetThreadLocale(LCID locale);
// Resolves LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and neutral locales to a known locale.
LCID UktResolveLocale(LCID locale);
// Length written including the terminator, or the length needed when bufferLength is 0; 0 on failure.
int Ukt_GetLocaleInfoW(LCID locale, DWORD localeType, WideChar* buffer, int bufferLength);

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
// Linguistic comparison (the framework's collation); counts of -1 mean null-terminated.
int Ukt_CompareStringW(LCID locale, DWORD cmpFlags, const WideChar* string1, int count1, const WideChar* string2,
                       int count2);

// One character (argument below 0x10000) or a null-terminated text changed in place.
std::uintptr_t Ukt_CharUpperW(std::uintptr_t charOrText);
std::uintptr_t Ukt_CharLowerW(std::uintptr_t charOrText);
DWORD Ukt_CharUpperBuffW(WideChar* text, DWORD length);
DWORD Ukt_CharLowerBuffW(WideChar* text, DWORD length);

constexpr DWORD CT_CTYPE1 = 1;
constexpr Word C1_UPPER = 0x0001;
constexpr Word C1_LOWER = 0x0002;
constexpr Word C1_DIGIT = 0x0004;
constexpr Word C1_SPACE = 0x0008;
constexpr Word C1_PUNCT = 0x0010;
constexpr Word C1_CNTRL = 0x0020;
constexpr Word C1_BLANK = 0x0040;
constexpr Word C1_XDIGIT = 0x0080;
constexpr Word C1_ALPHA = 0x0100;
// Character types from the Unicode properties; only CT_CTYPE1 is known.
BOOL Ukt_GetStringTypeExW(LCID locale, DWORD infoType, const WideChar* text, int count, Word* charType);

struct CURRENCYFMTW {
    UINT NumDigits = 0;
    UINT LeadingZero = 0;
    UINT Grouping = 0;
    const WideChar* lpDecimalSep = nullptr;
    const WideChar* lpThousandSep = nullptr;
    UINT NegativeOrder = 0;
    UINT PositiveOrder = 0;
    const WideChar* lpCurrencySymbol = nullptr;
};
// Formats a number text ("-1234.5") as currency with the Windows currency patterns; the length
// written including the terminator, the length needed when the buffer size is 0, or 0 (last error
// ERROR_INVALID_PARAMETER for a value that is no number, ERANGE for a buffer too small).
int Ukt_GetCurrencyFormatW(LCID locale, DWORD flags, const WideChar* value, const CURRENCYFMTW* format,
                           WideChar* currencyStr, int bufferSize);

// ---- Calls without a counterpart here (fail with ERROR_CALL_NOT_IMPLEMENTED) ---------------------

BOOL Ukt_SetWindowTextW(HWND window, const WideChar* text);
int Ukt_DrawTextW(HDC dc, const WideChar* text, int count, TRect* rect, UINT format);
BOOL Ukt_InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const void* menuItemInfo);
HANDLE Ukt_ShellExecuteW(HWND window, const WideChar* operation, const WideChar* file, const WideChar* parameters,
                         const WideChar* directory, int showCmd);
BOOL Ukt_CreateProcessW(const WideChar* applicationName, WideChar* commandLine, void* processAttributes,
                        void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, void* environment,
                        const WideChar* currentDirectory, void* startupInfo, void* processInformation);
DWORD Ukt_GetFileVersionInfoSizeW(const WideChar* fileName, DWORD* handle);
BOOL Ukt_GetFileVersionInfoW(const WideChar* fileName, DWORD handle, DWORD length, void* data);
BOOL Ukt_VerQueryValueW(const void* block, const WideChar* subBlock, void** buffer, UINT* length);
UINT Ukt_ExtractIconExW(const WideChar* fileName, int iconIndex, HICON* largeIcons, HICON* smallIcons, UINT icons);
HICON Ukt_ExtractAssociatedIconW(HINSTANCE instance, WideChar* iconPath, Word* iconIndex);
int Ukt_SHFileOperationW(void* fileOperation);
void Ukt_SHFreeNameMappings(HANDLE nameMappings);
void* Ukt_SHBrowseForFolderW(void* browseInfo);
BOOL Ukt_SHGetPathFromIDListW(const void* idList, WideChar* path);
std::uintptr_t Ukt_SHGetFileInfoW(const WideChar* path, DWORD fileAttributes, void* fileInfo, UINT fileInfoSize,
                                  UINT flags);

// ---- Identifiers ----------------------------------------------------------------------------------

inline bool Ukt_Is_IntResource(const void* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
inline bool Ukt_Is_IntResource(std::uintptr_t name) { return (name >> 16) == 0; }

constexpr LANGID MAKELANGID(Word primary, Word sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr Word PRIMARYLANGID(LANGID langId) { return langId & 0x3FF; }
constexpr Word SUBLANGID(LANGID langId) { return langId >> 10; }
constexpr LCID MAKELCID(LANGID langId, Word sortId) { return (Cardinal(sortId) << 16) | langId; }
constexpr LANGID LANGIDFROMLCID(LCID lcid) { return static_cast<LANGID>(lcid & 0xFFFF); }
constexpr Word SORTIDFROMLCID(LCID lcid) { return static_cast<Word>((lcid >> 16) & 0xF); }
