// The kit's wide system-call layer on the POSIX services of the framework. Names reach the file
// system as UTF-8 with "\" turned into "/".
#include "controls/unicode/Uktwindows.h"
#include "controls/unicode/UktwindowsInternal.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/controls/Controls.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/system/UktPlatform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

using UktWindowsShared::CopyOut;
using UktWindowsShared::FromPointer;
using UktWindowsShared::SystemName;
using UktWindowsShared::WideFromSystem;

namespace {

// Turns a POSIX time into 100-nanosecond ticks since 1601, the FILETIME epoch, which lies
// 11644473600 seconds before 1970. Second 0 becomes 116444736000000000 ticks; nanoseconds are cut
// to whole ticks, so 250 adds 2.
FILETIME ToFileTime(Int64 seconds, int nanoseconds)
{
    const UInt64 ticks = UInt64(seconds + 11644473600LL) * 10000000ULL + UInt64(nanoseconds / 100);
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The leading dot is the POSIX mark of a hidden file; the directory entries "." and ".." begin
// with one too and are left out.
bool HiddenName(const AnsiString& name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

DWORD AttributesOf(const AnsiString& fileName, const UktPlatform::TFileInfo& info)
{
    // Only the last part of the path decides about hiding: "/home/.cfg/a.txt" is tested as "a.txt"
    // and is not hidden.
    const size_t slash = fileName.find_last_of('/');
    const AnsiString base = slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
    DWORD attributes = 0;
    if (info.IsDirectory)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!info.IsWritable)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (HiddenName(base))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // The archive bit stands for a file with nothing else to report, so the result is not zero. A
    // read-only file carries the read-only bit without it.
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

// ---- Find handles -------------------------------------------------------------------------------

struct TFindState {
    // Empty or ending in "/", so that a name can be appended to it directly.
    AnsiString Directory;
    // The matching names as they were when the search began; later changes in the directory add
    // nothing here.
    std::vector<AnsiString> Names;
    // Index of the name to try next. It moves on even when that name turns out to be gone.
    size_t Next = 0;
};

// Guards gFinds as well as gNextFindHandle.
std::mutex gFindLock;
std::map<HANDLE, std::unique_ptr<TFindState>> gFinds;
HANDLE gNextFindHandle = 0x10000;

// Matches pattern from pi against name from ni, one unit at a time and without regard to case. A
// "*" tries each possible rest of the name by recursion: for "a*c" and "abc" the rest "bc" fails
// against "c", then the rest "c" matches.
bool WildcardMatch(const WideString& pattern, size_t pi, const WideString& name, size_t ni)
{
    while (pi < pattern.size()) {
        const WideChar p = pattern[pi];
        if (p == u'*') {
            // The bound includes name.size(), so a "*" can also take everything and leave an empty
            // rest.
            for (size_t k = ni; k <= name.size(); ++k)
                if (WildcardMatch(pattern, pi + 1, name, k))
                    return true;
            return false;
        }
        if (ni >= name.size())
            return false;
        if (p != u'?' && WideUpperCase(WideString(1, p)) != WideUpperCase(WideString(1, name[ni])))
            return false;
        ++pi;
        ++ni;
    }
    // The pattern is used up, so units left over in the name mean no match.
    return ni == name.size();
}

// Builds the whole record from one query of the file. It returns false and leaves data untouched
// when the file cannot be queried, which NextFound takes as a reason to skip the name.
bool FillFindData(const TFindState& state, const AnsiString& name, WIN32_FIND_DATAW& data)
{
    const AnsiString path = state.Directory + name;
    UktPlatform::TFileInfo info;
    if (!UktPlatform::GetFileInfo(path, info))
        return false;
    data = WIN32_FIND_DATAW();
    data.dwFileAttributes = AttributesOf(path, info);
    data.ftLastWriteTime = ToFileTime(info.ModifiedSeconds, info.ModifiedNanoseconds);
    // The modification time is the one time taken from the file information, so it serves for all
    // three fields.
    data.ftCreationTime = data.ftLastWriteTime;
    data.ftLastAccessTime = data.ftLastWriteTime;
    // The 64-bit size is split into halves: 5368709120 bytes give 1 in the high part and
    // 1073741824 in the low part.
    data.nFileSizeHigh = static_cast<DWORD>(UInt64(info.Size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(UInt64(info.Size) & 0xFFFFFFFFu);
    const WideString wide = WideFromSystem(name);
    // cFileName holds MAX_PATH units including the terminator, so a longer name is cut.
    const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), data.cFileName);
    data.cFileName[n] = 0;
    return true;
}

// Goes on to the next name that still exists. A file deleted after the directory was listed is
// passed over instead of ending the search early.
bool NextFound(TFindState& state, WIN32_FIND_DATAW& data)
{
    while (state.Next < state.Names.size()) {
        const AnsiString name = state.Names[state.Next++];
        if (FillFindData(state, name, data))
            return true;
    }
    UktPlatform::SetLastError(ERROR_NO_MORE_FILES);
    return false;
}

// ---- Resources ----------------------------------------------------------------------------------

struct TResources {
    // Held for each access to the two maps below.
    std::mutex Lock;
    std::map<std::pair<HMODULE, UINT>, WideString> Strings;
    // The key text is the type, the unit 1 and the name, in upper case; UktRegisterResource and
    // UktFindResource must build it alike.
    std::map<std::pair<HMODULE, WideString>, std::vector<Byte>> Data;
};

// The tables are created on the first call, so static objects in other source files can register
// resources while the program starts, whatever order they are constructed in.
TResources& Resources()
{
    static TResources resources;
    return resources;
}

std::mutex gModuleLock;
// The system name each module was loaded by, written by Ukt_LoadLibraryW and read by
// Ukt_GetModuleFileNameW under gModuleLock.
std::map<HMODULE, AnsiString> gModuleNames;

// ---- Locales ------------------------------------------------------------------------------------

struct TLocaleData {
    // Compared as a 16-bit language identifier: the low ten bits are the language, the bits above
    // them the sub-language.
    LCID Locale;
    const char* Name;
    // This and the following texts are what Ukt_GetLocaleInfoW hands out, so numbers are held as
    // decimal text too.
    const char16_t* CodePage;
    const char16_t* Decimal;
    const char16_t* Thousand;
    const char16_t* Currency;
    const char16_t* CurrencyDigits;
    // The number of a case in the switches of Ukt_GetCurrencyFormatW: "3" puts the symbol behind
    // the number after a space, and a NegativeOrder of "8" does the same with a leading minus.
    const char16_t* PositiveOrder;
    const char16_t* NegativeOrder;
    const char16_t* ShortDate;
    // The collation of the language's words; Serbian in Latin letters has its own order (č, ć,
    // dž, đ, lj, nj, š, ž as letters of their own), which neither "sr" nor the root order gives.
    const char* Collation;
};

// The order counts: for a bare language the first matching row wins, so "en" means en_US and not
// en_GB. A new row for a listed language belongs after the one that is to stay its default.
const TLocaleData Locales[] = {
    {0x0409, "en_US", u"1252", u".", u",", u"$", u"2", u"0", u"0", u"M/d/yyyy", "en"},
    {0x0809, "en_GB", u"1252", u".", u",", u"\u00A3", u"2", u"0", u"1", u"dd/MM/yyyy", "en"},
    {0x0407, "de_DE", u"1252", u",", u".", u"\u20AC", u"2", u"3", u"8", u"dd.MM.yyyy", "de"},
    {0x040C, "fr_FR", u"1252", u",", u"\u00A0", u"\u20AC", u"2", u"3", u"8", u"dd/MM/yyyy", "fr"},
    {0x0410, "it_IT", u"1252", u",", u".", u"\u20AC", u"2", u"2", u"9", u"dd/MM/yyyy", "it"},
    {0x0405, "cs_CZ", u"1250", u",", u"\u00A0", u"K\u010D", u"2", u"3", u"8", u"d.M.yyyy", "cs"},
    {0x0415, "pl_PL", u"1250", u",", u"\u00A0", u"z\u0142", u"2", u"3", u"8", u"yyyy-MM-dd", "pl"},
    {0x041A, "hr_HR", u"1250", u",", u".", u"\u20AC", u"2", u"3", u"8", u"d.M.yyyy.", "hr"},
    {0x081A, "sr_RS", u"1250", u",", u".", u"din.", u"2", u"3", u"8", u"d.M.yyyy.", "sr_Latn"},
    {0x0419, "ru_RU", u"1251", u",", u"\u00A0", u"\u20BD", u"2", u"3", u"8", u"dd.MM.yyyy", "ru"},
    {0x0408, "el_GR", u"1253", u",", u".", u"\u20AC", u"2", u"3", u"8", u"d/M/yyyy", "el"},
    {0x041F, "tr_TR", u"1254", u",", u".", u"\u20BA", u"2", u"0", u"1", u"d.MM.yyyy", "tr"},
    {0x0411, "ja_JP", u"932", u".", u",", u"\u00A5", u"0", u"0", u"1", u"yyyy/MM/dd", "ja"},
};

// Finds the row for a locale identifier, leaving its sort bits aside. 0x0407 matches directly;
// 0x0007 has no sub-language and takes the first German row; 0x0C07 names a sub-language that is
// not listed and gives null.
const TLocaleData* FindLocale(LCID locale)
{
    const LANGID id = LANGIDFROMLCID(locale);
    for (const TLocaleData& data : Locales)
        if (data.Locale == id)
            return &data;
    // A neutral locale (no sub-language) takes the first locale of its language.
    if (SUBLANGID(id) == 0)
        for (const TLocaleData& data : Locales)
            if (PRIMARYLANGID(static_cast<LANGID>(data.Locale)) == PRIMARYLANGID(id))
                return &data;
    return nullptr;
}

// Picks a row by the user's locale name: first by language and country, then by language alone,
// and US English when neither is listed. "de_AT.UTF-8" is cut to "de_AT", which has no row, and
// then "de" leads to 0x0407.
LCID LocaleFromEnvironment()
{
    const AnsiString name = UktPlatform::UserLocaleName();
    // Cuts off the character set after "." and the modifier after "@"; a name without either stays
    // whole, because substr accepts npos as a length.
    const AnsiString base = name.substr(0, name.find_first_of(".@"));
    for (const TLocaleData& data : Locales)
        if (base == data.Name)
            return data.Locale;
    const AnsiString language = base.substr(0, base.find('_'));
    for (const TLocaleData& data : Locales)
        if (AnsiString(data.Name).substr(0, 2) == language && !language.empty())
            return data.Locale;
    return 0x0409;
}

// One value for the whole process. Zero means that none is set and GetThreadLocale asks the
// environment.
std::atomic<LCID> gThreadLocale{0};

// ---- Currency -----------------------------------------------------------------------------------

bool ParseNumberText(const WideString& value, bool& negative, AnsiString& integerDigits, AnsiString& fraction)
{
    // Accepts an optional minus, digits and an optional "." with more digits. The point is fixed
    // whatever the locale, and no group separators, spaces or plus sign are taken.
    size_t i = 0;
    negative = false;
    if (i < value.size() && value[i] == u'-') {
        negative = true;
        ++i;
    }
    integerDigits.clear();
    fraction.clear();
    while (i < value.size() && value[i] >= u'0' && value[i] <= u'9')
        integerDigits.push_back(static_cast<char>(value[i++]));
    if (i < value.size() && value[i] == u'.') {
        ++i;
        while (i < value.size() && value[i] >= u'0' && value[i] <= u'9')
            fraction.push_back(static_cast<char>(value[i++]));
    }
    // The whole text must be used up and hold at least one digit: "5.", ".5" and "-5" pass, while
    // "-", "." and "1,5" do not.
    return i == value.size() && !(integerDigits.empty() && fraction.empty());
}

// Rounds the decimal digits to `digits` places, half away from zero.
void RoundDigits(AnsiString& integerDigits, AnsiString& fraction, size_t digits)
{
    // Too few digits are filled up with zeros, so the fraction has exactly the wanted length on
    // every way out.
    if (fraction.size() <= digits) {
        fraction.append(digits - fraction.size(), '0');
        return;
    }
    // The first dropped digit alone decides. The sign is kept apart from the digits, so rounding
    // up here means away from zero for negative values too.
    const bool roundUp = fraction[digits] >= '5';
    fraction.resize(digits);
    if (!roundUp)
        return;
    // Integer and fraction are joined so that a carry can run across the point. For 9.996 at two
    // places, "999" turns to "000", the leading 1 makes "1000", and the split below gives "10" and
    // "00".
    AnsiString all = integerDigits + fraction;
    int k = static_cast<int>(all.size()) - 1;
    while (k >= 0 && all[static_cast<size_t>(k)] == '9')
        all[static_cast<size_t>(k--)] = '0';
    if (k < 0)
        all.insert(all.begin(), '1');
    else
        ++all[static_cast<size_t>(k)];
    // Splitting from the right keeps the fraction at its length and leaves an added leading 1 to
    // the integer part.
    integerDigits = all.substr(0, all.size() - digits);
    fraction = all.substr(all.size() - digits);
}

// Finds the break positions from the right, then copies the digits from the left. "1234567" with
// grouping 3 breaks at 4 and 1 and gives 1,234,567; with 32 it breaks at 4 and 2 and gives
// 12,34,567.
WideString GroupDigits(const AnsiString& digits, UINT grouping, const WideString& separator)
{
    WideString out;
    // 32 means a group of three, then groups of two (the Indian grouping); 0 means none.
    const size_t first = grouping == 0 ? 0 : grouping >= 10 ? grouping / 10 : grouping;
    const size_t rest = grouping >= 10 ? grouping % 10 : first;
    std::vector<size_t> breaks;
    if (first > 0) {
        size_t pos = digits.size();
        size_t size = first;
        // The comparison is strict so that no separator comes before the first digit: "123" in
        // threes stays whole.
        while (pos > size) {
            pos -= size;
            breaks.push_back(pos);
            // A second size of zero, as in 30, means that only the last group is split off. Going
            // on with size 0 would also keep the loop from ending.
            if (rest == 0)
                break;
            size = rest;
        }
    }
    for (size_t i = 0; i < digits.size(); ++i) {
        if (std::find(breaks.begin(), breaks.end(), i) != breaks.end())
            out += separator;
        out.push_back(static_cast<WideChar>(digits[i]));
    }
    return out;
}

// Reads a locale value as a string, empty when the query fails. The returned count includes the
// terminator, hence n - 1.
WideString LocaleText(LCID locale, DWORD type)
{
    WideChar buffer[256];
    const int n = Ukt_GetLocaleInfoW(locale, type, buffer, 256);
    return n > 0 ? WideString(buffer, static_cast<size_t>(n - 1)) : WideString();
}

UINT LocaleNumber(LCID locale, DWORD type)
{
    int value = 0;
    TryStrToInt(WideToUtf8(LocaleText(locale, type)), value);
    return static_cast<UINT>(value);
}

} // namespace

DWORD Ukt_GetLastError() { return static_cast<DWORD>(UktPlatform::GetLastError()); }
void Ukt_SetLastError(DWORD errorCode) { UktPlatform::SetLastError(static_cast<int>(errorCode)); }

// ---- Files --------------------------------------------------------------------------------------

HANDLE Ukt_CreateFileW(const WideChar* fileName, DWORD desiredAccess, DWORD /*shareMode*/, void* /*security*/,
                       DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/)
{
    // Sharing modes have no mandatory counterpart on POSIX file systems; they are not enforced.
    const bool read = desiredAccess & GENERIC_READ;
    const bool write = desiredAccess & GENERIC_WRITE;
    // The platform call takes 0 for reading, 1 for writing and 2 for both. A request that names
    // neither opens the file for reading.
    const int access = read && write ? 2 : write ? 1 : 0;
    // The five creation modes are consecutive numbers, so one range check covers them before the
    // value is passed on unchanged.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = UktPlatform::OpenFile(SystemName(fileName), access, static_cast<int>(creationDisposition));
    // File handles are plain descriptors here; Ukt_CloseHandle, Ukt_ReadFile, Ukt_WriteFile and
    // Ukt_SeekFile cast them straight back.
    return fd < 0 ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(fd);
}

BOOL Ukt_CloseHandle(HANDLE handle)
{
    // Process handles are a separate kind and are tried first. A handle that this call does not
    // take is treated as a file descriptor.
    if (UktCloseProcessHandle(handle))
        return 1;
    if (handle == INVALID_HANDLE_VALUE) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return UktPlatform::CloseFile(static_cast<int>(handle));
}

BOOL Ukt_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, void* /*overlapped*/)
{
    const Int64 n = UktPlatform::ReadFile(static_cast<int>(file), buffer, count);
    if (bytesRead)
        *bytesRead = n < 0 ? 0 : static_cast<DWORD>(n);
    // Reading zero bytes is a success, so a caller tells the end of the file by bytesRead and not
    // by the result. After a failure bytesRead is 0.
    return n >= 0;
}

BOOL Ukt_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten, void* /*overlapped*/)
{
    const Int64 n = UktPlatform::WriteFile(static_cast<int>(file), buffer, count);
    if (bytesWritten)
        *bytesWritten = n < 0 ? 0 : static_cast<DWORD>(n);
    // A write of fewer bytes than asked for also returns true; callers have to compare
    // bytesWritten with count.
    return n >= 0;
}

Int64 Ukt_SeekFile(HANDLE file, Int64 offset, int origin)
{
    return UktPlatform::SeekFile(static_cast<int>(file), offset, origin);
}

// Reads and filters the whole directory at once, then delivers the first match. Later calls only
// walk the stored names. Wildcards work in the last part of the path; the directory part is taken
// literally.
HANDLE Ukt_FindFirstFileW(const WideChar* fileName, WIN32_FIND_DATAW& findData)
{
    WideString wide = FromPointer(fileName);
    std::replace(wide.begin(), wide.end(), u'\\', u'/');
    const size_t slash = wide.find_last_of(u'/');
    // The slash stays on the directory because FillFindData joins directory and name without
    // adding one.
    const WideString directory = slash == WideString::npos ? WideString() : wide.substr(0, slash + 1);
    WideString pattern = slash == WideString::npos ? wide : wide.substr(slash + 1);
    // By the DOS convention "*.*" means all files, also those without a dot, which a literal match
    // would leave out.
    if (pattern == u"*.*")
        pattern = u"*";
    auto state = std::make_unique<TFindState>();
    state->Directory = WideToUtf8(directory);
    std::vector<AnsiString> names;
    // A path ending in a slash leaves an empty pattern and finds nothing. A pattern without a
    // directory searches the current one.
    if (pattern.empty() || !UktPlatform::ListDirectory(state->Directory.empty() ? "." : state->Directory, names)) {
        UktPlatform::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Gives the results a fixed order by the bytes of the names, independent of how the file
    // system lists them.
    std::sort(names.begin(), names.end());
    for (const AnsiString& name : names)
        if (WildcardMatch(pattern, 0, Utf8ToWide(name), 0))
            state->Names.push_back(name);
    // NextFound reports that there are no more files; a search without any first match has to
    // report "file not found" instead. No handle exists yet at this point, so a failed search
    // needs no Ukt_FindClose.
    if (!NextFound(*state, findData)) {
        UktPlatform::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(gFindLock);
    const HANDLE handle = gNextFindHandle++;
    gFinds.emplace(handle, std::move(state));
    return handle;
}

BOOL Ukt_FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW& findData)
{
    // The lock is held until the entry has been read, so another thread cannot close the search
    // and destroy its state in between.
    std::lock_guard<std::mutex> lock(gFindLock);
    const auto it = gFinds.find(findFile);
    if (it == gFinds.end()) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return NextFound(*it->second, findData);
}

BOOL Ukt_FindClose(HANDLE findFile)
{
    std::lock_guard<std::mutex> lock(gFindLock);
    // Erasing the entry also frees the search state, which the map owns.
    if (gFinds.erase(findFile) == 0) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

DWORD Ukt_GetFileAttributesW(const WideChar* fileName)
{
    const AnsiString name = SystemName(fileName);
    UktPlatform::TFileInfo info;
    if (!UktPlatform::GetFileInfo(name, info))
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(name, info);
}

BOOL Ukt_SetFileAttributesW(const WideChar* fileName, DWORD attributes)
{
    // The read-only bit is the one attribute that can be set. Hidden follows from the name, and
    // other bits are ignored without an error.
    return UktPlatform::SetWritable(SystemName(fileName), (attributes & FILE_ATTRIBUTE_READONLY) == 0);
}

BOOL Ukt_CreateDirectoryW(const WideChar* pathName, void*) { return UktPlatform::CreateDirectory(SystemName(pathName)); }
BOOL Ukt_RemoveDirectoryW(const WideChar* pathName) { return UktPlatform::RemoveDirectory(SystemName(pathName)); }
BOOL Ukt_DeleteFileW(const WideChar* fileName) { return UktPlatform::DeleteFile(SystemName(fileName)); }

BOOL Ukt_MoveFileW(const WideChar* existingFileName, const WideChar* newFileName)
{
    return UktPlatform::MoveFile(SystemName(existingFileName), SystemName(newFileName));
}

BOOL Ukt_CopyFileW(const WideChar* existingFileName, const WideChar* newFileName, BOOL failIfExists)
{
    return UktPlatform::CopyFile(SystemName(existingFileName), SystemName(newFileName), failIfExists != 0);
}

BOOL Ukt_SetCurrentDirectoryW(const WideChar* pathName)
{
    return UktPlatform::SetCurrentDirectory(SystemName(pathName));
}

DWORD Ukt_GetCurrentDirectoryW(DWORD bufferLength, WideChar* buffer)
{
    const AnsiString dir = UktPlatform::GetCurrentDirectory();
    if (dir.empty())
        return 0;
    return CopyOut(WideFromSystem(dir), buffer, bufferLength);
}

// Makes an absolute path with forward slashes. With the current directory "/home/u", the name
// "a\..\b.txt" becomes "/home/u/b.txt" and filePart points at "b.txt" in the caller's buffer.
DWORD Ukt_GetFullPathNameW(const WideChar* fileName, DWORD bufferLength, WideChar* buffer, WideChar** filePart)
{
    WideString name = FromPointer(fileName);
    // Cleared first, so that filePart is null on the error returns and for a path without a file
    // name.
    if (filePart)
        *filePart = nullptr;
    if (name.empty()) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::replace(name.begin(), name.end(), u'\\', u'/');
    if (name[0] != u'/')
        name = WideFromSystem(UktPlatform::GetCurrentDirectory()) + u"/" + name;
    // Resolve "." and ".." by text, as the Windows call does; the name need not exist.
    std::vector<WideString> parts;
    // The name begins with "/" by now; starting behind it avoids an empty first part.
    size_t start = 1;
    while (start <= name.size()) {
        size_t end = name.find(u'/', start);
        if (end == WideString::npos)
            end = name.size();
        const WideString part = name.substr(start, end - start);
        if (part == u"..") {
            // A ".." at the root has nothing to remove and stays at the root, so "/../a" gives
            // "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    WideString full;
    for (const WideString& part : parts)
        full += u"/" + part;
    // A trailing slash in the request is kept, as it marks a directory. With no parts left, the
    // root itself is the answer.
    if (name.back() == u'/' || full.empty())
        full += u"/";
    const DWORD result = CopyOut(full, buffer, bufferLength);
    // A result equal to the length means that the path was written to the buffer; otherwise
    // filePart would point into a buffer that does not hold it.
    if (filePart && result == full.size() && full.back() != u'/')
        *filePart = buffer + full.find_last_of(u'/') + 1;
    return result;
}

DWORD Ukt_GetShortPathNameW(const WideChar* longPath, WideChar* shortPath, DWORD bufferLength)
{
    const WideString name = FromPointer(longPath);
    UktPlatform::TFileInfo info;
    // There are no separate short names here, so the call only checks that the file exists and
    // returns the name as it was given.
    if (name.empty() || !UktPlatform::GetFileInfo(SystemName(longPath), info)) {
        UktPlatform::SetLastError(name.empty() ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return CopyOut(name, shortPath, bufferLength);
}

DWORD Ukt_GetTempPathW(DWORD bufferLength, WideChar* buffer)
{
    return CopyOut(WideFromSystem(UktPlatform::TempDirectory()), buffer, bufferLength);
}

// With a number given, the name is only put together and no file is made. With zero, numbers are
// tried until a new empty file could be created, and its number is returned. The tempFileName
// buffer must hold MAX_PATH units.
UINT Ukt_GetTempFileNameW(const WideChar* pathName, const WideChar* prefixString, UINT unique, WideChar* tempFileName)
{
    WideString path = FromPointer(pathName);
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\')
        path += u"/";
    const WideString prefix = FromPointer(prefixString, 3);
    // Shared by all calls, so successive calls begin with different numbers instead of retrying
    // those just used.
    static std::atomic<UINT> counter{1};
    // Numbers run from 1 to 65535, so this many attempts are enough for one round when no other
    // call takes numbers meanwhile.
    for (int attempt = 0; attempt < 65535; ++attempt) {
        UINT number = unique ? unique : (counter++ & 0xFFFF);
        // Zero is the failure result and cannot serve as a number; the counter comes by it
        // whenever its low 16 bits wrap.
        if (number == 0)
            number = counter++ & 0xFFFF;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        const WideString name = path + prefix + Utf8ToWide(hex) + u".tmp";
        if (name.size() >= MAX_PATH) {
            UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (unique) {
            CopyOut(name, tempFileName, MAX_PATH);
            return unique;
        }
        // Creating the file is itself the test whether the name is free. Asking first and creating
        // later would let two callers settle on the same name.
        const int fd = UktPlatform::OpenFile(SystemName(name.c_str()), 2, static_cast<int>(CREATE_NEW));
        if (fd >= 0) {
            UktPlatform::CloseFile(fd);
            CopyOut(name, tempFileName, MAX_PATH);
            return number;
        }
        // Only a name already in use is worth another number. Other errors, such as a missing
        // directory, would come back on each attempt.
        if (UktPlatform::GetLastError() != UktPlatform::ErrorExists)
            return 0;
    }
    return 0;
}


BOOL Ukt_GetDiskFreeSpaceW(const WideChar* rootPathName, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                           DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters)
{
    UInt64 freeBytes = 0;
    UInt64 totalBytes = 0;
    // Null asks for the root file system; a name that is empty after conversion stands for the
    // current directory.
    const AnsiString root = rootPathName ? SystemName(rootPathName) : AnsiString("/");
    if (!UktPlatform::DiskSpace(root.empty() ? "." : root, freeBytes, totalBytes))
        return 0;
    // The call's old 32-bit counts: clusters of 4096 bytes, capped at the largest count.
    constexpr UInt64 cluster = 4096;
    // The 8 sectors and the 512 bytes below must multiply to the cluster size of 4096, since
    // callers work out the space as the product of all three values.
    if (sectorsPerCluster)
        *sectorsPerCluster = 8;
    if (bytesPerSector)
        *bytesPerSector = 512;
    if (numberOfFreeClusters)
        *numberOfFreeClusters = static_cast<DWORD>(std::min<UInt64>(freeBytes / cluster, 0xFFFFFFFFu));
    if (totalNumberOfClusters)
        *totalNumberOfClusters = static_cast<DWORD>(std::min<UInt64>(totalBytes / cluster, 0xFFFFFFFFu));
    return 1;
}

BOOL Ukt_GetVolumeInformationW(const WideChar* rootPathName, WideChar* volumeNameBuffer, DWORD volumeNameSize,
                               DWORD* volumeSerialNumber, DWORD* maximumComponentLength, DWORD* fileSystemFlags,
                               WideChar* fileSystemNameBuffer, DWORD fileSystemNameSize)
{
    const AnsiString root = rootPathName && *rootPathName ? SystemName(rootPathName) : UktPlatform::GetCurrentDirectory();
    UktPlatform::TVolumeInfo volume;
    if (!UktPlatform::VolumeInformation(root, volume))
        return 0;
    const WideString label = WideFromSystem(volume.Label);
    const WideString type = WideFromSystem(volume.TypeName);
    // Both sizes are checked before anything is written, so a failure leaves both buffers as they
    // were. A label of 5 units needs a size of 6 for its terminator.
    if ((volumeNameBuffer && volumeNameSize <= label.size()) || (fileSystemNameBuffer && fileSystemNameSize <= type.size())) {
        UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (volumeNameBuffer)
        CopyOut(label, volumeNameBuffer, volumeNameSize);
    if (fileSystemNameBuffer)
        CopyOut(type, fileSystemNameBuffer, fileSystemNameSize);
    if (volumeSerialNumber)
        *volumeSerialNumber = volume.Serial;
    if (maximumComponentLength)
        *maximumComponentLength = volume.MaxNameLength;
    if (fileSystemFlags) {
        // FAT keeps the case of names but finds them without regard to it.
        const bool caseBlind = volume.TypeName == "vfat" || volume.TypeName == "msdos" || volume.TypeName == "exfat";
        *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | (caseBlind ? 0 : FILE_CASE_SENSITIVE_SEARCH) |
                           (volume.ReadOnly ? FILE_READ_ONLY_VOLUME : 0);
    }
    return 1;
}

// ---- Modules and system -------------------------------------------------------------------------

HMODULE Ukt_LoadLibraryW(const WideChar* fileName)
{
    const AnsiString name = SystemName(fileName);
    const HMODULE module = UktPlatform::LoadLibrary(name);
    if (module) {
        std::lock_guard<std::mutex> lock(gModuleLock);
        // The name is remembered so that Ukt_GetModuleFileNameW can answer for this module later;
        // loading it again under another name replaces the entry.
        gModuleNames[module] = name;
    }
    return module;
}

HMODULE Ukt_LoadLibraryExW(const WideChar* fileName, HANDLE, DWORD) { return Ukt_LoadLibraryW(fileName); }

BOOL Ukt_FreeLibrary(HMODULE module)
{
    {
        // The lock is released before the library is unloaded. Its destructors may run then, and
        // one that asked for a module name would otherwise wait for a lock its own thread holds.
        std::lock_guard<std::mutex> lock(gModuleLock);
        gModuleNames.erase(module);
    }
    return UktPlatform::FreeLibrary(module);
}

DWORD Ukt_GetModuleFileNameW(HMODULE module, WideChar* fileName, DWORD size)
{
    AnsiString name;
    // Module 0 means the running program. Any other module must have been loaded through
    // Ukt_LoadLibraryW, or the name stays empty and the call fails.
    if (module == 0) {
        name = UktPlatform::ExecutablePath();
    } else {
        std::lock_guard<std::mutex> lock(gModuleLock);
        const auto it = gModuleNames.find(module);
        if (it != gModuleNames.end())
            name = it->second;
    }
    if (name.empty()) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WideString wide = WideFromSystem(name);
    // A null buffer can only go with size 0, because the copies below write through it.
    if (!fileName && size > 0) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strictly larger, to leave room for the terminator: "abc" needs a size of 4. With 3 the
    // caller gets the three units unterminated, the result 3 and an error code.
    if (size > wide.size()) {
        std::copy(wide.begin(), wide.end(), fileName);
        fileName[wide.size()] = 0;
        return static_cast<DWORD>(wide.size());
    }
    // Too small: the first `size` characters without a terminator, as the call does.
    std::copy(wide.begin(), wide.begin() + size, fileName);
    UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

namespace {

// On entry size is the buffer's capacity. On success it becomes the length without the terminator,
// on a short buffer the capacity needed. "host" with 4 fails and sets 5; with 5 it succeeds and
// sets 4.
BOOL NameOut(const AnsiString& name, WideChar* buffer, DWORD* size)
{
    if (!size) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WideString wide = WideFromSystem(name);
    // A null buffer with size 0 is let through, since it ends below as a query for the needed
    // size.
    if (!buffer && *size > 0) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (wide.empty() || wide.size() >= *size) {
        *size = static_cast<DWORD>(wide.size() + 1);
        UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    *size = static_cast<DWORD>(wide.size());
    return 1;
}

} // namespace

BOOL Ukt_GetComputerNameW(WideChar* buffer, DWORD* size) { return NameOut(UktPlatform::ComputerName(), buffer, size); }
BOOL Ukt_GetUserNameW(WideChar* buffer, DWORD* size) { return NameOut(UktPlatform::UserName(), buffer, size); }

void UktRegisterStringResource(HMODULE module, UINT identifier, const WideString& text)
{
    TResources& resources = Resources();
    std::lock_guard<std::mutex> lock(resources.Lock);
    // Registering the same module and identifier again replaces the text.
    resources.Strings[{module, identifier}] = text;
}

void UktRegisterResource(HMODULE module, const WideString& name, const WideString& type, const std::vector<Byte>& data)
{
    TResources& resources = Resources();
    std::lock_guard<std::mutex> lock(resources.Lock);
    // Upper case makes the lookup blind to case. The unit 1 between type and name keeps pairs
    // apart that would otherwise join to the same text, such as "AB" with "C" and "A" with "BC".
    resources.Data[{module, WideUpperCase(type + u"\x01" + name)}] = data;
}

const std::vector<Byte>* UktFindResource(HMODULE module, const WideString& name, const WideString& type)
{
    TResources& resources = Resources();
    std::lock_guard<std::mutex> lock(resources.Lock);
    const auto it = resources.Data.find({module, WideUpperCase(type + u"\x01" + name)});
    // The pointer is used after the lock is released. Map entries do not move when others are
    // added, so it stays valid, but registering the same resource again changes the bytes behind
    // it.
    return it == resources.Data.end() ? nullptr : &it->second;
}

// Returns the length without the terminator. "Hello" with bufferMax 4 is cut to "Hel" and gives 3;
// without a usable buffer the full length 5 is returned and nothing is written.
int Ukt_LoadStringW(HINSTANCE instance, UINT identifier, WideChar* buffer, int bufferMax)
{
    WideString text;
    {
        TResources& resources = Resources();
        std::lock_guard<std::mutex> lock(resources.Lock);
        const auto it = resources.Strings.find({instance, identifier});
        if (it == resources.Strings.end()) {
            UktPlatform::SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        // Copied so that the lock can be released before the caller's buffer is filled.
        text = it->second;
    }
    if (!buffer || bufferMax <= 0)
        return static_cast<int>(text.size());
    const size_t n = std::min<size_t>(static_cast<size_t>(bufferMax - 1), text.size());
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// ---- Locale, case, character types --------------------------------------------------------------

LCID GetThreadLocale()
{
    // Loaded once, so that a change by another thread cannot come between the test and the return.
    // While nothing is set, the environment is asked on each call.
    const LCID locale = gThreadLocale.load();
    return locale ? locale : LocaleFromEnvironment();
}

// Passing 0 goes back to the locale of the environment.
void UktSetThreadLocale(LCID locale) { gThreadLocale.store(locale); }

// Replaces the default locales by the current one and a bare language by its first listed locale,
// so 0x0007 gives 0x0407. An unlisted locale comes back unchanged, and the callers deal with it.
LCID UktResolveLocale(LCID locale)
{
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0)
        return GetThreadLocale();
    const TLocaleData* data = FindLocale(locale);
    return data ? data->Locale : locale;
}

// The result counts the terminator, unlike that of Ukt_LoadStringW. A bufferLength of 0 asks for
// the needed size: for the decimal separator "," that is 2.
int Ukt_GetLocaleInfoW(LCID locale, DWORD localeType, WideChar* buffer, int bufferLength)
{
    const TLocaleData* data = FindLocale(UktResolveLocale(locale));
    if (!data) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* value = nullptr;
    switch (localeType) {
    case LOCALE_IDEFAULTANSICODEPAGE: value = data->CodePage; break;
    case LOCALE_SDECIMAL:
    // The table keeps one pair of separators, so amounts of money use the same ones as plain
    // numbers.
    case LOCALE_SMONDECIMALSEP: value = data->Decimal; break;
    case LOCALE_STHOUSAND:
    case LOCALE_SMONTHOUSANDSEP: value = data->Thousand; break;
    case LOCALE_SCURRENCY: value = data->Currency; break;
    case LOCALE_ICURRDIGITS: value = data->CurrencyDigits; break;
    case LOCALE_ICURRENCY: value = data->PositiveOrder; break;
    case LOCALE_INEGCURR: value = data->NegativeOrder; break;
    case LOCALE_ILZERO: value = u"1"; break;
    // The list form of a grouping: threes, repeated by the final 0.
    case LOCALE_SMONGROUPING: value = u"3;0"; break;
    case LOCALE_SSHORTDATE: value = data->ShortDate; break;
    default:
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WideString text(value);
    if (bufferLength == 0)
        return static_cast<int>(text.size() + 1);
    if (!buffer || bufferLength <= static_cast<int>(text.size())) {
        UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size() + 1);
}

int Ukt_CompareStringW(LCID locale, DWORD cmpFlags, const WideChar* string1, int count1, const WideChar* string2,
                       int count2)
{
    // The order of the locale's language (the user's for the default locales).
    if (!string1 || !string2) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative count means that the text runs to its terminator; otherwise exactly that many
    // units are taken, and the text must have them.
    const WideString a = count1 < 0 ? WideString(string1) : WideString(string1, static_cast<size_t>(count1));
    const WideString b = count2 < 0 ? WideString(string2) : WideString(string2, static_cast<size_t>(count2));
    const TLocaleData* data = FindLocale(UktResolveLocale(locale));
    // A listed locale sorts by its own collation, others by the general comparison. Ignoring case
    // is the one flag that has an effect.
    const int result = data != nullptr ? WideCompareIn(data->Collation, a, b, (cmpFlags & NORM_IGNORECASE) != 0)
                       : (cmpFlags & NORM_IGNORECASE) ? WideCompareText(a, b)
                                                      : WideCompareStr(a, b);
    // Results are 1, 2 and 3, which leaves 0 for failure; the null-terminated comparisons rely on
    // this when they subtract 2.
    return result < 0 ? CSTR_LESS_THAN : result > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

namespace {

WideChar MapOne(WideChar c, bool upper)
{
    const WideString mapped = upper ? WideUpperCase(WideString(1, c)) : WideLowerCase(WideString(1, c));
    // A character whose mapping needs more than one unit cannot be returned as one, so it stays as
    // it is.
    return mapped.size() == 1 ? mapped[0] : c;
}

// The argument is either a character or a pointer, told apart by the bits above the low 16. The
// value 0x61 comes back as 0x41 for upper case; a pointer has its text changed in place and is
// returned itself.
std::uintptr_t MapCharOrText(std::uintptr_t charOrText, bool upper)
{
    if ((charOrText >> 16) == 0)
        return MapOne(static_cast<WideChar>(charOrText), upper);
    auto* text = reinterpret_cast<WideChar*>(charOrText);
    const WideString mapped = upper ? WideUpperCase(WideString(text)) : WideLowerCase(WideString(text));
    std::copy(mapped.begin(), mapped.end(), text);
    return charOrText;
}

} // namespace

std::uintptr_t Ukt_CharUpperW(std::uintptr_t charOrText) { return MapCharOrText(charOrText, true); }
std::uintptr_t Ukt_CharLowerW(std::uintptr_t charOrText) { return MapCharOrText(charOrText, false); }

DWORD Ukt_CharUpperBuffW(WideChar* text, DWORD length)
{
    if (!text) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The length alone bounds the text: a zero inside does not end it, and no terminator is needed
    // or written.
    const WideString mapped = WideUpperCase(WideString(text, length));
    std::copy(mapped.begin(), mapped.end(), text);
    return length;
}

DWORD Ukt_CharLowerBuffW(WideChar* text, DWORD length)
{
    if (!text) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WideString mapped = WideLowerCase(WideString(text, length));
    std::copy(mapped.begin(), mapped.end(), text);
    return length;
}

BOOL Ukt_GetStringTypeExW(LCID, DWORD infoType, const WideChar* text, int count, Word* charType)
{
    // Only the first class of character types is supported; other requests fail before charType is
    // touched.
    if (infoType != CT_CTYPE1 || !text || !charType) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The array charType must have an entry for each unit taken here; a negative count takes the
    // units up to the terminator, without it.
    const WideString s = count < 0 ? WideString(text) : WideString(text, static_cast<size_t>(count));
    for (size_t i = 0; i < s.size(); ++i)
        charType[i] = UktPlatform::CharTypeBits(s[i]);
    return 1;
}

int Ukt_GetCurrencyFormatW(LCID locale, DWORD /*flags*/, const WideChar* value, const CURRENCYFMTW* format,
                           WideChar* currencyStr, int bufferSize)
{
    // The steps for "-1234.5" in German: the fraction is filled to "50", the integer part grouped
    // to "1.234", both joined by the comma, and negative order 8 gives "-1.234,50 €".
    bool negative = false;
    AnsiString integerDigits;
    AnsiString fraction;
    if (!value || !ParseNumberText(value, negative, integerDigits, fraction)) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CURRENCYFMTW fmt;
    WideString decimal, thousand, symbol;
    if (format) {
        // A given format is used as a whole; the locale does not fill in what it leaves out.
        fmt = *format;
        decimal = FromPointer(format->lpDecimalSep);
        thousand = FromPointer(format->lpThousandSep);
        symbol = FromPointer(format->lpCurrencySymbol);
    } else {
        const LCID resolved = UktResolveLocale(locale);
        fmt.NumDigits = LocaleNumber(resolved, LOCALE_ICURRDIGITS);
        fmt.LeadingZero = LocaleNumber(resolved, LOCALE_ILZERO);
        // Set as a number because the locale text "3;0" is a list and not a plain number.
        fmt.Grouping = 3;
        fmt.NegativeOrder = LocaleNumber(resolved, LOCALE_INEGCURR);
        fmt.PositiveOrder = LocaleNumber(resolved, LOCALE_ICURRENCY);
        decimal = LocaleText(resolved, LOCALE_SMONDECIMALSEP);
        thousand = LocaleText(resolved, LOCALE_SMONTHOUSANDSEP);
        symbol = LocaleText(resolved, LOCALE_SCURRENCY);
    }
    // Keeps the orders within the cases listed below. The fields are unsigned, so a negative
    // number put into one is large and is refused as well.
    if (fmt.NumDigits > 9 || fmt.PositiveOrder > 3 || fmt.NegativeOrder > 15) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Rounding has to come before the zeros and the sign are looked at, as it can turn a value
    // into zero or add a digit in front.
    RoundDigits(integerDigits, fraction, fmt.NumDigits);
    // Strips leading zeros: "007" becomes "7". When only zeros are found the search gives npos,
    // and the minimum with the size removes them all.
    integerDigits.erase(0, std::min(integerDigits.find_first_not_of('0'), integerDigits.size()));
    // An amount below one has no integer digits left, so LeadingZero decides between "0.50" and
    // ".50".
    if (integerDigits.empty() && fmt.LeadingZero)
        integerDigits.assign(1, '0');
    // A value that rounds to zero loses its minus: "-0.004" at two places is written as 0.00. An
    // empty part counts as zero here.
    if (fraction.find_first_not_of('0') == AnsiString::npos && integerDigits.find_first_not_of('0') == AnsiString::npos)
        negative = false;
    WideString number = GroupDigits(integerDigits, fmt.Grouping, thousand);
    // Without decimal places the separator is left out too.
    if (fmt.NumDigits > 0)
        number += decimal + Utf8ToWide(fraction);
    const WideString& n = number;
    const WideString& s = symbol;
    WideString text;
    if (!negative) {
        switch (fmt.PositiveOrder) {
        case 0: text = s + n; break;
        case 1: text = n + s; break;
        case 2: text = s + u" " + n; break;
        // Only order 3 comes here, as larger values were refused above; in the negative switch the
        // default is likewise order 15.
        default: text = n + u" " + s; break;
        }
    } else {
        switch (fmt.NegativeOrder) {
        case 0: text = u"(" + s + n + u")"; break;
        case 1: text = u"-" + s + n; break;
        case 2: text = s + u"-" + n; break;
        case 3: text = s + n + u"-"; break;
        case 4: text = u"(" + n + s + u")"; break;
        case 5: text = u"-" + n + s; break;
        case 6: text = n + u"-" + s; break;
        case 7: text = n + s + u"-"; break;
        case 8: text = u"-" + n + u" " + s; break;
        case 9: text = u"-" + s + u" " + n; break;
        case 10: text = n + u" " + s + u"-"; break;
        case 11: text = s + u" " + n + u"-"; break;
        case 12: text = s + u" -" + n; break;
        case 13: text = n + u"- " + s; break;
        case 14: text = u"(" + s + u" " + n + u")"; break;
        default: text = u"(" + n + u" " + s + u")"; break;
        }
    }
    if (bufferSize == 0)
        return static_cast<int>(text.size() + 1);
    // The size must exceed the text length by at least one for the terminator. Nothing is written
    // when it does not.
    if (!currencyStr || bufferSize <= static_cast<int>(text.size())) {
        UktPlatform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), currencyStr);
    currencyStr[text.size()] = 0;
    return static_cast<int>(text.size() + 1);
}

// ---- Windows, drawing and menus -----------------------------------------------------------------

BOOL Ukt_SetWindowTextW(HWND window, const WideChar* text)
{
    // A null window skips the lookup and is reported like a handle that belongs to no control.
    TWinControl* control = window ? FindControl(window) : nullptr;
    if (!control) {
        UktPlatform::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    control->SetWideText(FromPointer(text));
    return 1;
}

int Ukt_DrawTextW(HDC dc, const WideChar* text, int count, TRect* rect, UINT format)
{
    if (!text || !rect) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The text is copied first, and the drawing call then gets the real length of that copy
    // instead of the caller's count.
    const WideString whole = FromPointer(text, count);
    return DrawTextW(dc, whole, static_cast<int>(whole.size()), rect, format);
}

namespace {

// The item at position or with the identifier (a Tag) among the sub-items, searched depth-first; with
// parent set to the item holding it.
TMenuItem* FindByIdentifier(TMenuItem* menu, UINT identifier, TMenuItem*& parent)
{
    for (int i = 0; i < menu->GetCount(); ++i) {
        TMenuItem* item = menu->GetItem(i);
        // An item is tested before its own sub-items, and the first match ends the search, so with
        // duplicate identifiers the earlier one wins. Without a match parent keeps its value.
        if (static_cast<UINT>(item->GetTag()) == identifier) {
            parent = menu;
            return item;
        }
        if (TMenuItem* found = FindByIdentifier(item, identifier, parent))
            return found;
    }
    return nullptr;
}

} // namespace

// Adds a new item before an existing one or at a position. The handles and the position are
// settled first and the item is built afterwards, so a refused call leaves the menu as it was.
BOOL Ukt_InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    TMenuItem* target = FindMenuItem(menu);
    if (!target) {
        UktPlatform::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The size check catches a structure of another layout. Requests for item data or bitmaps are
    // refused openly instead of being dropped.
    if (!info || info->cbSize != sizeof(MENUITEMINFOW) ||
        (info->fMask & (MIIM_DATA | MIIM_CHECKMARKS | MIIM_BITMAP)) != 0) {
        UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TMenuItem* parent = target;
    // Appending is the default: a position at or past the end, such as -1 read as unsigned, keeps
    // this index.
    int index = target->GetCount();
    if (byPosition) {
        if (item < static_cast<UINT>(target->GetCount()))
            index = static_cast<int>(item);
    } else {
        // The item may lie in a nested sub-menu; parent then becomes that sub-menu, and the new
        // item goes in there and not into target.
        TMenuItem* before = FindByIdentifier(target, item, parent);
        if (!before) {
            UktPlatform::SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        index = parent->IndexOf(before);
    }
    TMenuItem* subMenu = nullptr;
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu) {
        subMenu = FindMenuItem(info->hSubMenu);
        // A sub-menu that holds the menu it is put into would make a loop.
        for (TMenuItem* up = parent; up && subMenu; up = up->GetParent())
            if (up == subMenu)
                subMenu = nullptr;
        if (!subMenu) {
            UktPlatform::SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    // Created after the last check, so none of the error returns has to free it.
    auto* added = new TUktMenuItem(nullptr);
    // Without a type in the mask, fType is not meant to be read and the item is an ordinary text
    // item.
    const UINT type = (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) ? info->fType : MFT_STRING;
    // A caption of "-" is how the framework marks a separator; the type takes precedence over a
    // text given along with it.
    if (type & MFT_SEPARATOR)
        added->SetCaption(u"-");
    else if ((info->fMask & (MIIM_TYPE | MIIM_STRING)) && info->dwTypeData)
        added->SetCaption(FromPointer(info->dwTypeData));
    added->SetRadioItem((type & MFT_RADIOCHECK) != 0);
    // States are applied only when the mask names them; otherwise the new item keeps its initial
    // ones.
    if (info->fMask & MIIM_STATE) {
        added->SetChecked((info->fState & MFS_CHECKED) != 0);
        added->SetEnabled((info->fState & MFS_GRAYED) == 0);
        added->SetDefault((info->fState & MFS_DEFAULT) != 0);
    }
    // The identifier goes into the Tag, where FindByIdentifier looks for it in later calls.
    if (info->fMask & MIIM_ID)
        added->SetTag(static_cast<int>(info->wID));
    // The items are moved over, not shared, so the given sub-menu is empty afterwards. Taking item
    // 0 until none is left keeps their order.
    while (subMenu && subMenu->GetCount() > 0) {
        TMenuItem* moved = subMenu->GetItem(0);
        subMenu->Remove(moved);
        added->Add(moved);
    }
    // The index found earlier still holds: the loop check ruled out that the emptied sub-menu is
    // parent itself, so its items have not shifted.
    parent->Insert(index, added);
    return 1;
}
