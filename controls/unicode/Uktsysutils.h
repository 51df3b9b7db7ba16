// The kit's system utilities: platform flags, operating-system checks and exception classes; wide
// case, replace, line breaks, wrapping, character classes and error texts; wide paths, files,
// searches, modules, dates, currency and locale strings; wide formatting.
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"
#include "controls/unicode/Uktsystem.h"
#include "controls/unicode/Uktwindows.h"

#include <functional>
#include <vector>

// ---- Platform flags ---------------------------------------------------------------------------

constexpr int VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr int VER_PLATFORM_WIN32_NT = 2;

struct TUktPlatformFlags {
    bool IsUnicode = false;
    bool IsXP = false;
    bool Is2003 = false;
    bool IsVista = false;
};

constexpr TUktPlatformFlags UktPlatformFlagsFor(int platform, int major, int minor)
{
    return {platform == VER_PLATFORM_WIN32_NT, (major == 5 && minor >= 1) || major > 5,
            (major == 5 && minor >= 2) || major > 5, major >= 6};
}

// The platform this build reports: a Unicode system of the newest family the kit tells apart.
constexpr int Win32Platform = VER_PLATFORM_WIN32_NT;
constexpr int Win32MajorVersion = 6;
constexpr int Win32MinorVersion = 1;

inline constexpr bool Win32PlatformIsUnicode =
    UktPlatformFlagsFor(Win32Platform, Win32MajorVersion, Win32MinorVersion).IsUnicode;
inline constexpr bool Win32PlatformIsXP = UktPlatformFlagsFor(Win32Platform, Win32MajorVersion, Win32MinorVersion).IsXP;
inline constexpr bool Win32PlatformIs2003 =
    UktPlatformFlagsFor(Win32Platform, Win32MajorVersion, Win32MinorVersion).Is2003;
inline constexpr bool Win32PlatformIsVista =
    UktPlatformFlagsFor(Win32Platform, Win32MajorVersion, Win32MinorVersion).IsVista;

bool CheckWin32Version(int major, int minor);

// ---- Exceptions and checks ----------------------------------------------------------------------

VD_DECLARE_EXCEPTION(EUktUserError, Exception);
VD_DECLARE_EXCEPTION(EUktGeneralError, Exception);
VD_DECLARE_EXCEPTION(EUktInternalError, Exception);

bool IsWideCharMappableToAnsi(WideChar c);
bool IsWideStringMappableToAnsi(const WideString& s);

// The framework's operating-system error for the kit's last error (Ukt_GetLastError).
[[noreturn]] void UktRaiseLastOSError();

HANDLE WinCheckH(HANDLE handle);
HANDLE WinCheckFileH(HANDLE handle);
void* WinCheckP(void* pointer);

// Tick count (milliseconds) of the last change of the system settings, kept for the application
// object; nothing in the kit reads it.
extern Cardinal UktSettingChangeTime;

// ---- Case, search and replace -------------------------------------------------------------------

WideString Ukt_WideUpperCase(const WideString& s);
WideString Ukt_WideLowerCase(const WideString& s);
WideChar UktWideLastChar(const WideString& s);
// 1-based position of subStr in s without regard to case; 0 when absent.
int WideTextPos(const WideString& subStr, const WideString& s);

// flags: the framework's rfReplaceAll and rfIgnoreCase.
WideString Ukt_WideStringReplace(const WideString& s, const WideString& oldPattern, const WideString& newPattern,
                                 TReplaceFlags flags, bool wholeWord);

// ---- Line breaks and wrapping -------------------------------------------------------------------

// The framework's styles: tlbsLF, tlbsCRLF, tlbsCR.
using TUktTextLineBreakStyle = TTextLineBreakStyle;
int UktAdjustLineBreaksLength(const WideString& s, TUktTextLineBreakStyle style = tlbsCRLF);
WideString UktAdjustLineBreaks(const WideString& s, TUktTextLineBreakStyle style = tlbsCRLF);

// A set of 8-bit characters.
class TSysCharSet {
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<unsigned char> members)
    {
        for (unsigned char c : members)
            Include(c);
    }
    void Include(unsigned char c) { FBits[c >> 6] |= UInt64(1) << (c & 63); }
    bool Contains(WideChar c) const { return c < 256 && (FBits[c >> 6] >> (c & 63)) & 1; }

private:
    UInt64 FBits[4] = {};
};

WideString WideWrapText(const WideString& line, const WideString& breakStr, const TSysCharSet& breakChars, int maxCol);
WideString WideWrapText(const WideString& line, int maxCol);

// ---- Character classes ----------------------------------------------------------------------------

bool IsWideCharUpper(WideChar c);
bool IsWideCharLower(WideChar c);
bool IsWideCharDigit(WideChar c);
bool IsWideCharSpace(WideChar c);
bool IsWideCharPunct(WideChar c);
bool IsWideCharCntrl(WideChar c);
bool IsWideCharBlank(WideChar c);
bool IsWideCharXDigit(WideChar c);
bool IsWideCharAlpha(WideChar c);
bool IsWideCharAlphaNumeric(WideChar c);

// ---- Runs of null-terminated strings --------------------------------------------------------------

using TWideStringDynArray = std::vector<WideString>;
WideString ExtractStringArrayStr(const WideChar* p);
WideString ExtractStringFromStringArray(const WideChar*& p, WideChar separator = 0);
TWideStringDynArray ExtractStringsFromStringArray(const WideChar* p, WideChar separator = 0);

// ---- Other ----------------------------------------------------------------------------------------

bool IsRTF(const WideString& s);
// Float text with a point as decimal separator whatever the locale; no process-wide setting is
// touched, so any thread may call them.
WideString ENG_US_FloatToStr(double value);
double ENG_US_StrToFloat(const WideString& s);

WideString WideSysErrorMessage(int errorCode);
WideString WideLibraryErrorMessage(const WideString& libraryName, HMODULE module, int errorCode);

// ---- Paths (both "\" and "/" are delimiters; delimiters the kit adds are "/") ----------------------

using TWideFileName = WideString;
constexpr WideChar UktPathDelim = u'/';

bool WideIsPathDelimiter(const WideString& s, int index);
bool WideIsDelimiter(const WideString& delimiters, const WideString& s, int index);
int WideLastDelimiter(const WideString& delimiters, const WideString& s);
WideString WideIncludeTrailingPathDelimiter(const WideString& s);
WideString WideIncludeTrailingBackslash(const WideString& s);
WideString WideExcludeTrailingPathDelimiter(const WideString& s);
WideString WideExcludeTrailingBackslash(const WideString& s);
WideString WideExtractFilePath(const WideString& fileName);
WideString WideExtractFileName(const WideString& fileName);
WideString WideExtractFileDir(const WideString& fileName);
WideString WideExtractFileExt(const WideString& fileName);
WideString WideChangeFileExt(const WideString& fileName, const WideString& extension);
WideString WideExtractFileDrive(const WideString& fileName);
WideString WideExtractRelativePath(const WideString& baseName, const WideString& destName);
WideString WideExpandFileName(const WideString& fileName);
// No file system here has short names: the long path of an existing name; empty when it does not exist
// or does not fit 260 characters.
WideString WideExtractShortPathName(const WideString& fileName);

// ---- Files and folders ----------------------------------------------------------------------------

HANDLE WideFileCreate(const WideString& fileName);
// Saves a file whole through the framework's atomic writer (SaveToFileWhole, Classes.h): what write puts
// into the stream replaces the file only once it is complete; a failure raises EFCreateError
// "Cannot create file <name>" and leaves the old content.
void WideSaveToFileWhole(const WideString& fileName, const std::function<void(TStream* stream)>& write);
// Returns INVALID_HANDLE_VALUE for a sharing value above 4 or an access value of 3.
HANDLE WideFileOpen(const WideString& fileName, Cardinal mode);
// DOS date-time of the last write (local time), or -1.
int WideFileAge(const WideString& fileName);
bool WideFileAge(const WideString& fileName, TDateTime& fileDateTime);
bool WideFileExists(const WideString& name);
bool WideDirectoryExists(const WideString& name);
int WideFileGetAttr(const WideString& fileName);
bool WideFileSetAttr(const WideString& fileName, int attr);
bool WideFileIsReadOnly(const WideString& fileName);
bool WideFileSetReadOnly(const WideString& fileName, bool readOnly);
bool WideRenameFile(const WideString& oldName, const WideString& newName);
bool WideDeleteFile(const WideString& fileName);
bool WideCopyFile(const WideString& fromFile, const WideString& toFile, bool failIfExists);
bool WideCreateDir(const WideString& dir);
bool WideRemoveDir(const WideString& dir);
bool WideSetCurrentDir(const WideString& dir);
WideString WideGetCurrentDir();
bool WideForceDirectories(const WideString& dir);
WideString WideFileSearch(const WideString& name, const WideString& dirList);

struct TSearchRecW {
    int Time = 0;
    Int64 Size = 0;
    int Attr = 0;
    TWideFileName Name;
    int ExcludeAttr = 0;
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW FindData;
};
int WideFindFirst(const WideString& path, int attr, TSearchRecW& f);
int WideFindNext(TSearchRecW& f);
void WideFindClose(TSearchRecW& f);

// ---- Modules --------------------------------------------------------------------------------------

constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

WideString WideGetModuleFileName(HMODULE module);
HMODULE WideSafeLoadLibrary(const WideString& fileName, UINT errorMode = SEM_NOOPENFILEERRORBOX);
HMODULE WideLoadPackage(const WideString& name);

// ---- Dates, currency, locale ----------------------------------------------------------------------

bool UktTryStrToDateTime(const WideString& s, TDateTime& value);
bool UktTryStrToDate(const WideString& s, TDateTime& value);
bool UktTryStrToTime(const WideString& s, TDateTime& value);
bool ValidDateTimeStr(const WideString& s);
bool ValidDateStr(const WideString& s);
bool ValidTimeStr(const WideString& s);
TDateTime UktStrToDateTimeDef(const WideString& s, TDateTime defaultValue);
TDateTime UktStrToDateDef(const WideString& s, TDateTime defaultValue);
TDateTime UktStrToTimeDef(const WideString& s, TDateTime defaultValue);
TDateTime UktStrToDateTime(const WideString& s);
TDateTime UktStrToDate(const WideString& s);
TDateTime UktStrToTime(const WideString& s);

// A fixed-point amount: the value times 10000.
using TUktCurrency = Int64;
WideString UktCurrToStr(TUktCurrency value, const CURRENCYFMTW* format = nullptr);
TUktCurrency UktStrToCurr(const WideString& s);
bool ValidCurrencyStr(const WideString& s);
TUktCurrency UktStrToCurrDef(const WideString& s, TUktCurrency defaultValue);
CURRENCYFMTW GetDefaultCurrencyFmt();
WideString WideGetLocaleStr(LCID locale, DWORD localeType, const WideString& defaultValue);

// ---- Wide formatting ----------------------------------------------------------------------------

// Floating specifiers are formatted first with the framework's 8-bit Format, the rest by the
// framework's wide formatter. Returns the characters written (at most bufferLength).
Cardinal Ukt_WideFormatBuf(WideChar* buffer, Cardinal bufferLength, const WideChar* format, Cardinal formatLength,
                           TVarRecs args);
void Ukt_WideFmtStr(WideString& result, const WideString& format, TVarRecs args);
WideString Ukt_WideFormat(const WideString& format, TVarRecs args);
