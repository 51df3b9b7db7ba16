// The run-time library: exceptions, text and number conversions, date-times, files and paths.
#pragma once

#include "framework/core/Types.h"

#include <exception>
#include <initializer_list>
#include <cstddef>
#include <memory>

// Base of every failure the framework and the system raise. The message is 8-bit text in the
// process code page (UTF-8 by default).
class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : FMessage(message) {}
    Exception(const AnsiString& message, int helpContext) : FMessage(message), FHelpContext(helpContext) {}
    // A message that names wide text (a file name, a person's text): Message is its form in the process
    // code page, WideMessage the text itself, so that where the error is shown it shows whole.
    explicit Exception(const WideString& message);
    ~Exception() override = default;

    const AnsiString& Message() const { return FMessage; }
    void SetMessage(const AnsiString& message)
    {
        FMessage = message;
        FWideMessage.clear();
    }
    // The wide message when one was given, else Message read in the process code page.
    WideString WideMessage() const;
    int HelpContext() const { return FHelpContext; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
    WideString FWideMessage;
    int FHelpContext = 0;
};

#define VD_DECLARE_EXCEPTION(Name, Base)  \
    class Name : public Base {            \
    public:                               \
        using Base::Base;                 \
    }

VD_DECLARE_EXCEPTION(EAbort, Exception);
VD_DECLARE_EXCEPTION(EConvertError, Exception);
VD_DECLARE_EXCEPTION(EListError, Exception);
VD_DECLARE_EXCEPTION(EStringListError, Exception);
VD_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VD_DECLARE_EXCEPTION(EOutOfResources, Exception);
VD_DECLARE_EXCEPTION(EOutOfMemory, Exception);
VD_DECLARE_EXCEPTION(EInvalidPointer, Exception);
VD_DECLARE_EXCEPTION(EInvalidCast, Exception);
VD_DECLARE_EXCEPTION(EIntError, Exception);
VD_DECLARE_EXCEPTION(EDivByZero, EIntError);
VD_DECLARE_EXCEPTION(ERangeError, EIntError);
VD_DECLARE_EXCEPTION(EIntOverflow, EIntError);
VD_DECLARE_EXCEPTION(EMathError, Exception);
VD_DECLARE_EXCEPTION(EInvalidOp, EMathError);
VD_DECLARE_EXCEPTION(EZeroDivide, EMathError);
VD_DECLARE_EXCEPTION(EOverflow, EMathError);
VD_DECLARE_EXCEPTION(EUnderflow, EMathError);
VD_DECLARE_EXCEPTION(EInOutError, Exception);
VD_DECLARE_EXCEPTION(EOSError, Exception);
VD_DECLARE_EXCEPTION(EStreamError, Exception);
VD_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VD_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VD_DECLARE_EXCEPTION(EReadError, EStreamError);
VD_DECLARE_EXCEPTION(EWriteError, EStreamError);
VD_DECLARE_EXCEPTION(EComponentError, Exception);
VD_DECLARE_EXCEPTION(EThread, Exception);
VD_DECLARE_EXCEPTION(EVariantError, Exception);
VD_DECLARE_EXCEPTION(EPropertyError, Exception);
VD_DECLARE_EXCEPTION(EIniFileException, Exception);
VD_DECLARE_EXCEPTION(ERegistryException, Exception);
VD_DECLARE_EXCEPTION(EPrinter, Exception);
VD_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VD_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
VD_DECLARE_EXCEPTION(EDatabaseError, Exception);
VD_DECLARE_EXCEPTION(ENotSupported, Exception);
VD_DECLARE_EXCEPTION(EResNotFound, Exception);
VD_DECLARE_EXCEPTION(EPackageError, Exception);
VD_DECLARE_EXCEPTION(EAssertionFailed, Exception);

// Raises the silent exception that unwinds an operation without a message box.
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------------
// Locale settings. Every conversion without a settings argument uses the process-wide record that
// GetFormatSettings() returns; its defaults are fixed (not taken from the desktop), so results are
// the same on every machine until the application sets them.

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    AnsiString ShortDateFormat = "dd/mm/yyyy";
    AnsiString LongDateFormat = "dddd, d mmmm yyyy";
    AnsiString ShortTimeFormat = "hh:nn";
    AnsiString LongTimeFormat = "hh:nn:ss";
    AnsiString CurrencyString = "$";
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    Byte CurrencyFormat = 0;
    // 0 "($1)" 1 "-$1" 2 "$-1" 3 "$1-" 4 "(1$)" 5 "-1$" 6 "1-$" 7 "1$-" 8 "-1 $" 9 "-$ 1" 10 "1 $-"
    // 11 "$ 1-" 12 "$ -1" 13 "1- $" 14 "($ 1)" 15 "(1 $)".
    Byte NegCurrFormat = 1;
    Byte CurrencyDecimals = 2;
    AnsiString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    AnsiString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    AnsiString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    AnsiString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
    Word TwoDigitYearCenturyWindow = 50;
    char ListSeparator = ',';
};

// The process-wide settings (mutable; set them at start-up, before worker threads run).
TFormatSettings& GetFormatSettings();
// The built-in defaults above, e.g. to restore the process-wide record.
TFormatSettings DefaultFormatSettings();

// ---------------------------------------------------------------------------------------------
// Format arguments. A TVarRec refers to its argument (texts are not copied): build them only in the
// argument list of the call that uses them.

enum TVarType { vtInteger, vtInt64, vtExtended, vtBoolean, vtChar, vtWideChar, vtString, vtWideString, vtPointer };

class TVarRec {
public:
    TVarRec(int v) : VType(vtInteger), FInt(v) {}
    TVarRec(unsigned v) : VType(vtInt64), FInt(static_cast<Int64>(v)) {}
    TVarRec(long v) : VType(vtInt64), FInt(static_cast<Int64>(v)) {}
    TVarRec(unsigned long v) : VType(vtInt64), FInt(static_cast<Int64>(v)) {}
    TVarRec(long long v) : VType(vtInt64), FInt(static_cast<Int64>(v)) {}
    TVarRec(unsigned long long v) : VType(vtInt64), FInt(static_cast<Int64>(v)) {}
    TVarRec(short v) : VType(vtInteger), FInt(v) {}
    TVarRec(unsigned short v) : VType(vtInteger), FInt(v) {}
    TVarRec(double v) : VType(vtExtended), FDouble(v) {}
    TVarRec(float v) : VType(vtExtended), FDouble(v) {}
    TVarRec(bool v) : VType(vtBoolean), FInt(v ? 1 : 0) {}
    TVarRec(char v) : VType(vtChar), FInt(static_cast<unsigned char>(v)) {}
    TVarRec(char16_t v) : VType(vtWideChar), FInt(v) {}
    TVarRec(const char* v) : VType(vtString), FText(v ? v : "") {}
    TVarRec(const AnsiString& v) : VType(vtString), FAnsi(&v) {}
    TVarRec(const WideString& v) : VType(vtWideString), FWide(&v) {}
    TVarRec(const char16_t* v) : VType(vtWideString), FWideText(v ? v : u"") {}
    TVarRec(const void* v) : VType(vtPointer), FPointer(v) {}

    TVarType VType;
    Int64 AsInt64() const { return FInt; }
    double AsDouble() const { return FDouble; }
    const void* AsPointer() const { return FPointer; }
    AnsiString AsText() const;  // vtString, vtWideString (converted to the ANSI code page), vtChar, vtWideChar
    WideString AsWideText() const;

private:
    Int64 FInt = 0;
    double FDouble = 0.0;
    const char* FText = nullptr;
    const AnsiString* FAnsi = nullptr;
    const WideString* FWide = nullptr;
    const char16_t* FWideText = nullptr;
    const void* FPointer = nullptr;
};

using TVarRecs = std::initializer_list<TVarRec>;

// "%" [index ":"] ["-"] [width] ["." precision] type, with type one of d u x e f g n m p s; "*" takes a
// width, precision or index from the arguments. A bad pattern or an argument of the wrong kind raises
// EConvertError ("Format '%s' invalid or incompatible with argument", "No argument for format '%s'").
AnsiString Format(const AnsiString& format, TVarRecs args);
AnsiString Format(const AnsiString& format, TVarRecs args, const TFormatSettings& settings);
void FmtStr(AnsiString& result, const AnsiString& format, TVarRecs args);
// The same rules over UTF-16 text: widths and precisions count code units.
WideString WideFormat(const WideString& format, TVarRecs args);
// WideFormat of the first formatLength code units of format into buffer, at most bufferLength code units
// (the rest is cut off); answers the number written. No terminating NUL is added.
Cardinal WideFormatBuf(WideChar* buffer, Cardinal bufferLength, const WideChar* format, Cardinal formatLength,
                       TVarRecs args);

// The exception E with a formatted message: throw CreateFmt<EConvertError>("'%s' ...", {text});
template <typename E = Exception>
E CreateFmt(const AnsiString& format, TVarRecs args)
{
    return E(Format(format, args));
}

// Raises EOSError "System Error.  Code: %d.\n%s" for the last OS error (errno) or the code given.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int errorCode);
int GetLastError();
void SetLastError(int errorCode);
AnsiString SysErrorMessage(int errorCode);

// ---------------------------------------------------------------------------------------------
// Text

int CompareStr(const AnsiString& s1, const AnsiString& s2);
int CompareText(const AnsiString& s1, const AnsiString& s2);
int AnsiCompareStr(const AnsiString& s1, const AnsiString& s2);
int AnsiCompareText(const AnsiString& s1, const AnsiString& s2);
bool SameText(const AnsiString& s1, const AnsiString& s2);
bool AnsiSameText(const AnsiString& s1, const AnsiString& s2);
bool AnsiSameStr(const AnsiString& s1, const AnsiString& s2);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
WideString Trim(const WideString& s);
WideString TrimLeft(const WideString& s);
WideString TrimRight(const WideString& s);

AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
// Takes a quoted text from the start of `text` (doubled quotes become one) and advances `text` past
// it; returns "" and leaves `text` alone when it does not start with the quote.
AnsiString AnsiExtractQuotedStr(AnsiString& text, char quote);
// The quoted text without its quotes, or `s` unchanged when it is not quoted.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = int;
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);

// 1-based positions; 0 when not found.
int Pos(const AnsiString& subStr, const AnsiString& s);
int PosEx(const AnsiString& subStr, const AnsiString& s, int offset = 1);
int Pos(const WideString& subStr, const WideString& s);
// 1-based, clamped to the text: never fails.
AnsiString Copy(const AnsiString& s, int index, int count);
WideString Copy(const WideString& s, int index, int count);
void Delete(AnsiString& s, int index, int count);
void Delete(WideString& s, int index, int count);
void Insert(const AnsiString& source, AnsiString& s, int index);
void Insert(const WideString& source, WideString& s, int index);
AnsiString StringOfChar(char c, int count);
WideString StringOfChar(char16_t c, int count);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF, tlbsCR };
// Every CR, LF and CR LF becomes the given line break.
AnsiString AdjustLineBreaks(const AnsiString& s, TTextLineBreakStyle style = tlbsCRLF);
bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index);
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s);
// Breaks lines longer than maxCol at the last of breakChars (default blank, tab, '-') that fits;
// quoted parts are not broken and existing line breaks are kept.
AnsiString WrapText(const AnsiString& line, const AnsiString& breakStr, const AnsiString& breakChars, int maxCol);
AnsiString WrapText(const AnsiString& line, int maxCol = 45);
bool IsValidIdent(const AnsiString& ident);
AnsiString BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(const AnsiString& s);
bool TryStrToBool(const AnsiString& s, bool& value);
bool StrToBoolDef(const AnsiString& s, bool defaultValue);

// ---------------------------------------------------------------------------------------------
// Numbers

AnsiString IntToStr(Int64 value);
// An int shows its 32-bit pattern (-1 is "FFFFFFFF"), an Int64 its 64-bit one.
AnsiString IntToHex(int value, int digits);
AnsiString IntToHex(unsigned value, int digits);
AnsiString IntToHex(Int64 value, int digits);
AnsiString IntToHex(UInt64 value, int digits);
// Decimal, or hex after "$", "0x" or "x"; an optional sign and leading blanks. Hex is the bit
// pattern of the target width ("$FFFFFFFF" is -1 as an int).
int StrToInt(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int defaultValue);
bool TryStrToInt(const AnsiString& s, int& value);
Int64 StrToInt64(const AnsiString& s);
Int64 StrToInt64Def(const AnsiString& s, Int64 defaultValue);
bool TryStrToInt64(const AnsiString& s, Int64& value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// Doubles carry 15 significant digits here: a precision up to 18 lays the text out, the digits past
// the 15th are zeros. Rounding is half away from zero on the 15 digits, so 2.675 and 23.45 round up
// as written. FloatToStr is the general form with precision 15.
AnsiString FloatToStr(double value);
AnsiString FloatToStr(double value, const TFormatSettings& settings);
// Single-precision values: the shortest text that reads back as the same single (23.4f is "23.4").
AnsiString SingleToStr(float value);
AnsiString SingleToStr(float value, const TFormatSettings& settings);
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
// Sections "positive;negative;zero"; placeholders 0 and #, '.', ',' (thousands), E+ E- e+ e-,
// 'quoted' and "quoted" text.
AnsiString FormatFloat(const AnsiString& format, double value);
AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings);
// Blanks around the number are allowed; otherwise only sign, digits, the decimal separator of the
// settings and an exponent ("nan", "inf", hex and thousands separators are not numbers).
double StrToFloat(const AnsiString& s);
double StrToFloat(const AnsiString& s, const TFormatSettings& settings);
double StrToFloatDef(const AnsiString& s, double defaultValue);
double StrToFloatDef(const AnsiString& s, double defaultValue, const TFormatSettings& settings);
bool TryStrToFloat(const AnsiString& s, double& value);
bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& settings);
// The run-time's own conversions, independent of the settings ('.' is the decimal point). `code` is 0
// when the whole text is a number, else the 1-based position of the first character that cannot be
// part of it (length + 1 when the text ends too early). Leading blanks are skipped; trailing blanks
// are an error. After an error the float value is the digits read before it, as a whole number
// without sign or decimal scaling; the integer value is 0.
void Val(const AnsiString& s, double& value, int& code);
void Val(const AnsiString& s, int& value, int& code);

// ---------------------------------------------------------------------------------------------
// Date and time (TDateTime: days since 1899-12-30, the fraction is the time of day)

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;
constexpr int DateDelta = 693594;  // days from 0001-01-01 to 1899-12-31

struct TTimeStamp {
    int Time = 0;  // milliseconds since midnight
    int Date = 0;  // one plus the days since 0001-01-01
};

// Now() asks the clock hook, so tests and the application's test clock can fix the time.
using TNowFunction = TDateTime (*)();
void SetNowFunction(TNowFunction now);  // nullptr restores the system clock
TDateTime SystemNow();
TDateTime Now();
TDateTime Date();
TDateTime Time();

bool IsLeapYear(Word year);
// MonthDays[IsLeapYear(year)][month], month 1..12.
inline constexpr Word MonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                          {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
Word DaysInAMonth(Word year, Word month);
Word DaysInMonth(TDateTime date);
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
// A date and a time of day as one value, also before 1899-12-30 (where the date part is negative).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dayOfWeek);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
TDateTime IncMonth(TDateTime date, int numberOfMonths = 1);
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings);
AnsiString DateToStr(TDateTime value);
AnsiString DateToStr(TDateTime value, const TFormatSettings& settings);
AnsiString TimeToStr(TDateTime value);
AnsiString TimeToStr(TDateTime value, const TFormatSettings& settings);
AnsiString DateTimeToStr(TDateTime value);
AnsiString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
// Numbers in the order of ShortDateFormat, separated by DateSeparator; two numbers are day and month
// of the current year; a two-digit year goes through TwoDigitYearCenturyWindow; a four-digit first
// number is the year of a year-month-day date. Times are h[:n[:s[.fraction]]] with an optional
// AM/PM before or after, the fraction (up to 3 digits) being a fraction of a second.
TDateTime StrToDate(const AnsiString& s);
TDateTime StrToDate(const AnsiString& s, const TFormatSettings& settings);
TDateTime StrToTime(const AnsiString& s);
TDateTime StrToTime(const AnsiString& s, const TFormatSettings& settings);
TDateTime StrToDateTime(const AnsiString& s);
TDateTime StrToDateTime(const AnsiString& s, const TFormatSettings& settings);
bool TryStrToDate(const AnsiString& s, TDateTime& value);
bool TryStrToDate(const AnsiString& s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(const AnsiString& s, TDateTime& value);
bool TryStrToTime(const AnsiString& s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(const AnsiString& s, TDateTime& value);
bool TryStrToDateTime(const AnsiString& s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateDef(const AnsiString& s, TDateTime defaultValue);
TDateTime StrToTimeDef(const AnsiString& s, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const AnsiString& s, TDateTime defaultValue);

// The database's text form "YYYY-MM-DD HH:MM:SS.sss" (local time).
AnsiString DateTimeToIsoText(TDateTime value);
// Also takes "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "...:SS" and a "T" in place of the blank.
bool TryIsoTextToDateTime(const AnsiString& s, TDateTime& value);
TDateTime IsoTextToDateTime(const AnsiString& s);  // EConvertError "'%s' is not a valid date and time"

// ---------------------------------------------------------------------------------------------
// Files and paths

constexpr char PathDelim = '/';
constexpr char PathSep = ':';

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;   // a name starting with '.'
constexpr int faSysFile = 0x04;  // devices, pipes and sockets
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;  // every regular file
constexpr int faAnyFile = 0x3F;

struct TSearchState;
struct TSearchRec {
    int Time = 0;  // packed date-time stamp (see FileDateToDateTime)
    Int64 Size = 0;
    int Attr = 0;
    AnsiString Name;
    int ExcludeAttr = 0;
    std::shared_ptr<TSearchState> FindHandle;
};

// Wildcards * and ? in the name part; hidden, system and directory entries only when their attribute
// is asked for. Returns 0 when an entry was found, else an error code (ENOENT when none is left).
int FindFirst(const AnsiString& path, int attr, TSearchRec& f);
int FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& directory);
// Creates every missing folder of the path; an empty name raises EInOutError "Unable to create directory".
bool ForceDirectories(const AnsiString& directory);
bool CreateDir(const AnsiString& directory);
bool RemoveDir(const AnsiString& directory);
bool DeleteFile(const AnsiString& fileName);
// Never replaces an existing file: false when newName exists.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// The error code of a name that leads to no regular file where a file's content was to be read or
// written: a FIFO, a device or a socket, whose opening could wait for ever (a FIFO without a writer).
// SysErrorMessage gives "Not a regular file".
constexpr int ErrorNotRegularFile = 0x10000 + 20;
// 0 when the name leads to a regular file (links followed); else EISDIR for a folder,
// ErrorNotRegularFile for any other kind, or the errno value of the look-up (ENOENT, ...). Opens
// nothing, so it never waits; for a reader that hands the name to a library.
int CheckRegularFile(const AnsiString& fileName);
// File handles (descriptors) for the streams. FileOpen's access: 0 read, 1 write, 2 both; a folder
// is refused with EISDIR, and a name that leads to no regular file with ErrorNotRegularFile before
// anything can wait on it (FileCreate alike, which lets a character device such as /dev/null be
// written). Both give -1 on failure with the errno value in error.
int FileOpen(const AnsiString& fileName, int access, int& error);
int FileCreate(const AnsiString& fileName, Cardinal rights, int& error);
// Bytes transferred, fewer at the end of the file or on a failure.
int FileRead(int handle, void* buffer, int count);
int FileWrite(int handle, const void* buffer, int count);
// origin: 0 beginning, 1 current, 2 end. The new position, or -1.
Int64 FileSeek(int handle, Int64 offset, int origin);
bool FileTruncate(int handle, Int64 size);
void FileClose(int handle);

// Files replaced whole. The new content goes to a temporary file of a fresh name beside the target
// (created exclusively, so a link planted at that name is never followed), which is flushed to disk
// and renamed over the target before the folder is flushed: a crash at any moment leaves the old
// content or the new one, never a mix or an empty file. A replaced file keeps its permissions, a new
// one gets those the umask allows, and the temporary is created with them (never wider), so no other
// user can open it on the way; a symbolic link at the target is written through to its file.
// Every save holds the lock of the target's folder (TFileUpdateLock), under which it first removes
// the temporaries of its own that killed saves of the same file left behind.
// The lock is a file of the user's own (mode 0600, in a private folder of the user's: the runtime
// folder, else one under the temporary folder, else, when another user took that name, one in the
// user's cache folder; never a link), one per folder, so no other user can hold it; the last holder
// removes it. A save waits for it a bounded time (SetFileUpdateLockWait) and then gives up with EBUSY.
class TFileUpdateLock {
public:
    // Waits until this thread holds the lock of the folder of fileName (its link target's folder
    // for a symbolic link), at most the time set by SetFileUpdateLockWait; Error() is EBUSY when it
    // did not come. The same thread may take it again; other threads and processes wait.
    explicit TFileUpdateLock(const AnsiString& fileName);
    ~TFileUpdateLock();
    TFileUpdateLock(const TFileUpdateLock&) = delete;
    TFileUpdateLock& operator=(const TFileUpdateLock&) = delete;

    // 0 when the lock is held, else the errno value that prevented it.
    int Error() const { return FError; }
    // The file that a save of the name replaces (the link target for a symbolic link).
    const AnsiString& Target() const { return FTarget; }

private:
    friend class TFileReplacement;
    struct TEntry;
    TEntry* FEntry = nullptr;
    AnsiString FTarget;
    int FError = 0;
};

class TFileReplacement {
public:
    // Takes the folder lock and creates the temporary file; Error() tells whether that worked. A mode
    // (permission bits) given replaces the kept or default ones; the temporary has them from the start.
    explicit TFileReplacement(const AnsiString& fileName, int mode = -1);
    // Removes the temporary file unless Commit succeeded.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The first failure (an errno value), 0 while everything worked.
    int Error() const { return FError; }
    // The temporary file, for a writer that can only make its file by name; what it writes there
    // takes the target's place on Commit. Empty when the temporary could not be made.
    const AnsiString& TemporaryName() const { return FTemporary; }
    void Write(const void* data, std::size_t size);
    // Flushes the file, puts it in place and flushes the folder. With failIfExists the target is
    // never replaced: an existing one fails with EEXIST, with no window between check and write.
    // Returns 0 or the errno value.
    int Commit(bool failIfExists = false);

private:
    TFileUpdateLock FLock;
    AnsiString FTemporary;
    int FFd = -1;
    int FError = 0;
    bool FCommitted = false;
};

// For tests: a function called with each temporary's name and descriptor as soon as it exists, before
// its permissions are set or anything is written (nullptr: none).
void SetFileReplacementProbe(void (*probe)(const AnsiString& temporary, int fd));

// How long a save waits for the lock of its folder before it fails with EBUSY (10 seconds unless set);
// for the whole process.
void SetFileUpdateLockWait(int milliseconds);

// Reads the whole file into bytes. Returns 0 or the errno value (EISDIR for a folder,
// ErrorNotRegularFile for a FIFO, a device or a socket).
int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes);
// Replaces (or creates) the file with bytes, as TFileReplacement does. Returns 0 or the errno value.
int WriteFileAtomically(const AnsiString& fileName, const AnsiString& bytes, bool failIfExists = false);

// Packed local date-time stamps: bits 25-31 year-1980, 21-24 month, 16-20 day, 11-15 hour,
// 5-10 minute, 0-4 seconds/2. FileAge is -1 when there is no such file (or it is a folder).
int FileAge(const AnsiString& fileName);
TDateTime FileDateToDateTime(int fileDate);
int DateTimeToFileDate(TDateTime value);
// 0 on success, else an error code.
int FileSetDate(const AnsiString& fileName, int age);
// The attributes, or -1 when the file does not exist.
int FileGetAttr(const AnsiString& fileName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& directory);
AnsiString ExtractFilePath(const AnsiString& fileName);
AnsiString ExtractFileDir(const AnsiString& fileName);
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);
AnsiString ExtractFileDrive(const AnsiString& fileName);
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString ExpandFileName(const AnsiString& fileName);
// Which file a name leads to (links followed): its device and its number there. False when there is no such
// file. Two names lead to one file when their identities are equal.
struct TFileIdentity {
    UInt64 Device = 0;
    UInt64 Inode = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
    friend auto operator<=>(const TFileIdentity&, const TFileIdentity&) = default;
};
bool GetFileIdentity(const AnsiString& fileName, TFileIdentity& identity);
// Both names exist and lead to the same file.
bool SameFile(const AnsiString& a, const AnsiString& b);
// The error code of a name that leads to a database file this process's database driver holds open,
// or to its journal or shared-memory index. The engine's locks on the file are POSIX locks, which the
// close of any other descriptor of the process on it drops; the file roads therefore refuse such a
// name before they open it. SysErrorMessage gives "It is a database this program has open".
constexpr int ErrorHeldDatabase = 0x10000 + 21;
// The driver notes each database file it holds open while it holds it (counted: two connections to
// one file note it twice); thread-safe.
void HoldDatabaseFile(const TFileIdentity& identity);
void ReleaseDatabaseFile(const TFileIdentity& identity);
// ErrorHeldDatabase when the name (links followed) leads to a held database file, or names its
// "-wal", "-shm" or "-journal" companion, else 0. Looks the name up only; opens nothing.
int CheckHeldDatabase(const AnsiString& fileName);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& s);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s);
AnsiString GetEnvironmentVariable(const AnsiString& name);
void Sleep(unsigned milliseconds);
// Milliseconds of a monotonic clock, wrapping at 2^32.
DWORD GetTickCount();
