// The kit's wide system-call layer: one Ukt_ function per wide Windows call the kit relies on, with
// that call's arguments and results, on the framework's services: files, folders, modules, locale and
// string resources on the POSIX services; window text, text drawing and menus through the framework's
// controls, device contexts and menus; documents and links through the desktop's viewer (never a shell);
// processes through the framework's child-process runner; file operations, the folder chooser, file
// icons and type names, volume information and the program's own version resource on the desktop's and
// the file system's services. The Windows and system directory calls are left out: nothing here is a
// Windows folder, and a made-up folder would mislead a caller.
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
using HGDIOBJ = std::uintptr_t;

constexpr int MAX_PATH = 260;

// Last error of the calling thread: errno values.
DWORD Ukt_GetLastError();
void Ukt_SetLastError(DWORD errorCode);
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_NO_ASSOCIATION = 8;          // ENOEXEC
constexpr DWORD ERROR_INVALID_HANDLE = 9;          // EBADF
constexpr DWORD ERROR_ACCESS_DENIED = 13;
constexpr DWORD ERROR_ALREADY_EXISTS = 17;
constexpr DWORD ERROR_INVALID_PARAMETER = 22;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 34;    // ERANGE
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 38;
constexpr DWORD ERROR_NO_MORE_FILES = 61;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 61; // ENODATA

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
// No file system here has short names: the long path of an existing name, as the call answers on a volume
// without them.
DWORD Ukt_GetShortPathNameW(const WideChar* longPath, WideChar* shortPath, DWORD bufferLength);
DWORD Ukt_GetTempPathW(DWORD bufferLength, WideChar* buffer);
UINT Ukt_GetTempFileNameW(const WideChar* pathName, const WideChar* prefixString, UINT unique, WideChar* tempFileName);
BOOL Ukt_GetDiskFreeSpaceW(const WideChar* rootPathName, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                           DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters);
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;
// The file system holding the path (null: the current folder's): its label, its type name as the system names
// it ("ext4", "vfat"), the serial number where it has one (a FAT serial, else the first 32 bits of its UUID;
// else 0), its name length limit and flags. A name buffer too small fails with ERROR_INSUFFICIENT_BUFFER.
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

// ---- Windows, drawing and menus ------------------------------------------------------------------

// Gives the text to the control that owns the window (ERROR_INVALID_HANDLE when none does).
BOOL Ukt_SetWindowTextW(HWND window, const WideChar* text);
// The framework's DrawTextW on the same device context: the height of the text, 0 on failure.
int Ukt_DrawTextW(HDC dc, const WideChar* text, int count, TRect* rect, UINT format);

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_DEFAULT = 0x1000;

struct MENUITEMINFOW {
    UINT cbSize = sizeof(MENUITEMINFOW);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = 0;
    HGDIOBJ hbmpChecked = 0;
    HGDIOBJ hbmpUnchecked = 0;
    std::uintptr_t dwItemData = 0;
    WideChar* dwTypeData = nullptr;
    UINT cch = 0;
    HGDIOBJ hbmpItem = 0;
};
// Inserts a kit menu item (wide caption) into the menu or menu item of the handle (a TMenuItem's or TMenu's
// GetHandle), before the item at that position (past the end: at the end) or before the item whose
// identifier (the item's Tag, set from wID) is given. Type, state, identifier and a sub-menu (whose items move
// under the new item) are taken; item data, check-mark and item bitmaps are not kept by the framework's menus
// and are refused (ERROR_INVALID_PARAMETER), as is a record of another size.
BOOL Ukt_InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* menuItemInfo);

// ---- Documents, links and processes ---------------------------------------------------------------

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;
// "open" (or no verb) of an existing document through the desktop's viewer, of a link ("http", "https",
// "ftp", "mailto") through its browser or mail program; never through a shell. Success answers a value
// above 32; a missing file SE_ERR_FNF (SE_ERR_PNF for a missing folder), a program or a file with execute
// permission SE_ERR_ACCESSDENIED, a folder, another verb, a link of another scheme or a desktop without a
// viewer SE_ERR_NOASSOC. The
// parameters are for programs, which this call does not start here: they are ignored.
HINSTANCE Ukt_ShellExecuteW(HWND window, const WideChar* operation, const WideChar* file, const WideChar* parameters,
                            const WideChar* directory, int showCmd);

constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
struct TStartupInfoW {
    DWORD cb = sizeof(TStartupInfoW);
    WideChar* lpReserved = nullptr;
    WideChar* lpDesktop = nullptr;
    WideChar* lpTitle = nullptr;
    DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0, dwXCountChars = 0, dwYCountChars = 0;
    DWORD dwFillAttribute = 0;
    DWORD dwFlags = 0;
    Word wShowWindow = 0;
    Word cbReserved2 = 0;
    Byte* lpReserved2 = nullptr;
    HANDLE hStdInput = 0;
    HANDLE hStdOutput = 0;
    HANDLE hStdError = 0;
};
using STARTUPINFOW = TStartupInfoW;
struct PROCESS_INFORMATION {
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
// Starts a program without a shell. The command line is split into arguments as the call's command lines
// are (blanks separate; "..." quotes; backslashes before a quote escape it); its first argument names the
// program when applicationName is null, a name without "/" is looked up in the folders of PATH. An
// environment block ("NAME=value" entries ended by an empty one; wide with CREATE_UNICODE_ENVIRONMENT)
// replaces the environment; STARTF_USESTDHANDLES hands the file handles of the startup record to the child
// as its standard input, output and error. The process and "thread" handles both stand for the process:
// wait for it with Ukt_WaitForSingleObject, read its exit code with Ukt_GetExitCodeProcess, and close
// both with Ukt_CloseHandle (closing does not end the process).
BOOL Ukt_CreateProcessW(const WideChar* applicationName, WideChar* commandLine, void* processAttributes,
                        void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, void* environment,
                        const WideChar* currentDirectory, TStartupInfoW* startupInfo,
                        PROCESS_INFORMATION* processInformation);
// The arguments of a command line as Ukt_CreateProcessW splits it.
std::vector<WideString> UktSplitCommandLine(const WideString& commandLine);
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;
// A process handle: WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT; WAIT_FAILED for another handle.
DWORD Ukt_WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// The exit code of an ended process (128 plus the signal's number for one a signal ended), STILL_ACTIVE
// while it runs.
BOOL Ukt_GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// ---- Version resources ----------------------------------------------------------------------------

// The running program carries a version resource made from its built-in version: the fixed record ("\"),
// the translation ("\VarFileInfo\Translation": 0x0409, 1200) and the strings FileVersion, ProductVersion
// and OriginalFilename under "\StringFileInfo\040904B0\". Other files carry none
// (ERROR_RESOURCE_TYPE_NOT_FOUND); a missing file fails with ERROR_FILE_NOT_FOUND.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0xFEEF04BDu;
    DWORD dwStrucVersion = 0x00010000u;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0x3Fu;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 1;   // VFT_APP
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
DWORD Ukt_GetFileVersionInfoSizeW(const WideChar* fileName, DWORD* handle);
BOOL Ukt_GetFileVersionInfoW(const WideChar* fileName, DWORD handle, DWORD length, void* data);
// A string's length counts its terminator.
BOOL Ukt_VerQueryValueW(const void* block, const WideChar* subBlock, void** buffer, UINT* length);

// ---- Icons ----------------------------------------------------------------------------------------

// Icon handles live until DestroyIcon (framework/graphics/DesktopIcons.h), which takes these too.
// An .ico file holds one icon (its largest image, the small one scaled from it); any other existing file
// gives the desktop's icon of its kind, as the grid's file pictures show it. Index -1 with no arrays: the
// number of icons in the file; otherwise the number extracted (0 for an index other than 0).
UINT Ukt_ExtractIconExW(const WideChar* fileName, int iconIndex, HICON* largeIcons, HICON* smallIcons, UINT icons);
// The desktop's icon of the file's kind (large); the standard file icon when the theme has none for it.
// 0 for a file that does not exist. iconIndex is set to 0.
HICON Ukt_ExtractAssociatedIconW(HINSTANCE instance, WideChar* iconPath, Word* iconIndex);

// ---- Shell file operations, folder chooser, file information --------------------------------------

constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;
constexpr Word FOF_MULTIDESTFILES = 0x0001;
constexpr Word FOF_SILENT = 0x0004;
constexpr Word FOF_RENAMEONCOLLISION = 0x0008;
constexpr Word FOF_NOCONFIRMATION = 0x0010;
constexpr Word FOF_WANTMAPPINGHANDLE = 0x0020;
constexpr Word FOF_ALLOWUNDO = 0x0040;
constexpr Word FOF_FILESONLY = 0x0080;
constexpr Word FOF_SIMPLEPROGRESS = 0x0100;
constexpr Word FOF_NOCONFIRMMKDIR = 0x0200;
constexpr Word FOF_NOERRORUI = 0x0400;
constexpr Word FOF_NORECURSION = 0x1000;
// Results beside 0 (done) and errno values of a failed step.
constexpr int DE_SAMEFILE = 0x71;
constexpr int DE_MANYSRC1DEST = 0x72;
constexpr int DE_DIFFDIR = 0x73;
constexpr int DE_OPCANCELLED = 0x75;
constexpr int DE_DESTSUBTREE = 0x76;
constexpr int DE_INVALIDFILES = 0x7C;
constexpr int DE_FILEDESTISFLD = 0x80;
constexpr int DE_FLDDESTISFILE = 0x81;

#pragma pack(push, 1)
struct SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    const WideChar* pFrom;   // names, each ended by a null, the list by an empty name
    const WideChar* pTo;
    Word fFlags;
    BOOL fAnyOperationsAborted;
    void* hNameMappings;
    const WideChar* lpszProgressTitle;
};
#pragma pack(pop)

// One renamed copy of a name-mapping handle (FOF_WANTMAPPINGHANDLE with FOF_RENAMEONCOLLISION).
struct SHNAMEMAPPINGW {
    WideChar* pszOldPath;
    WideChar* pszNewPath;
    int cchOldPath;
    int cchNewPath;
};
struct TUktNameMappings {
    Integer Count;
    SHNAMEMAPPINGW* Mappings;   // the entries, inside this block
};

// Copies, moves, renames and deletes files and folders (folders with what they hold; "*" and "?" in the
// last part of a source name). A replaced file is replaced in one step (the old one stays whole until the
// new one is complete). Without FOF_NOCONFIRMATION a replacement or deletion is asked about through the
// framework's message dialog (Yes, Yes to all, No skips, Cancel stops: DE_OPCANCELLED; No is the default); FOF_ALLOWUNDO
// deletes into the desktop's trash; FOF_RENAMEONCOLLISION copies or moves onto a free name "name (2).ext".
// There is no progress window, and failures are reported by the result only (the progress and error-UI
// flags change nothing). fAnyOperationsAborted tells that the user skipped or cancelled something.
int Ukt_SHFileOperationW(SHFILEOPSTRUCTW* fileOperation);
void Ukt_SHFreeNameMappings(HANDLE nameMappings);

using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM parameter, LPARAM data);
struct BROWSEINFOW {
    HWND hwndOwner = 0;
    const void* pidlRoot = nullptr;
    WideChar* pszDisplayName = nullptr;   // MAX_PATH characters
    const WideChar* lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
// The framework's folder chooser, starting at the root item (null: the user's home). Answers an item list
// of the chosen folder (free it with Ukt_ILFree), null when cancelled. The display name receives the
// folder's name, iImage the standard folder icon's number (1). The chooser has no callback to offer: lpfn is
// not called.
void* Ukt_SHBrowseForFolderW(BROWSEINFOW* browseInfo);
// The path of an item list into a MAX_PATH buffer.
BOOL Ukt_SHGetPathFromIDListW(const void* idList, WideChar* path);
// An item list of a path (as a root for Ukt_SHBrowseForFolderW); null for an empty one.
void* Ukt_ILCreateFromPathW(const WideChar* path);
void Ukt_ILFree(void* idList);

constexpr UINT SHGFI_LARGEICON = 0x0000;
constexpr UINT SHGFI_SMALLICON = 0x0001;
constexpr UINT SHGFI_PIDL = 0x0008;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
constexpr UINT SHGFI_ICON = 0x0100;
constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
constexpr UINT SHGFI_TYPENAME = 0x0400;
constexpr UINT SHGFI_ATTRIBUTES = 0x0800;
constexpr DWORD SFGAO_LINK = 0x00010000;
constexpr DWORD SFGAO_READONLY = 0x00040000;
constexpr DWORD SFGAO_HIDDEN = 0x00080000;
constexpr DWORD SFGAO_FOLDER = 0x20000000;
constexpr DWORD SFGAO_FILESYSTEM = 0x40000000;
struct SHFILEINFOW {
    HICON hIcon = 0;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    WideChar szDisplayName[MAX_PATH] = {};
    WideChar szTypeName[80] = {};
};
// Display name (the name's last part), type name (the desktop's name of the kind), icon (the desktop's,
// through an icon handle; iIcon 0 for a file, 1 for a folder) and attributes of a file or folder. With
// SHGFI_USEFILEATTRIBUTES the name need not exist (FILE_ATTRIBUTE_DIRECTORY tells a folder). Nonzero on
// success; 0 for a name that does not exist.
std::uintptr_t Ukt_SHGetFileInfoW(const WideChar* path, DWORD fileAttributes, SHFILEINFOW* fileInfo, UINT fileInfoSize,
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
