// Files and paths over POSIX: existence tests, directories, packed time stamps, attribute-filtered
// directory searches, path text helpers ('/' delimited), environment, sleeping and the tick count.
#include "framework/core/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Packed time stamps

namespace {

// Built in unsigned arithmetic: years from 2044 on set the top bit, so a stamp is negative as an int.
int PackFileDate(int year, int month, int day, int hour, int min, int sec)
{
    const unsigned bits = (static_cast<unsigned>(year - 1980) << 25) | (static_cast<unsigned>(month) << 21) |
                          (static_cast<unsigned>(day) << 16) | (static_cast<unsigned>(hour) << 11) |
                          (static_cast<unsigned>(min) << 5) | (static_cast<unsigned>(sec) / 2);
    return static_cast<int>(bits);
}

int PackLocalTime(time_t seconds)
{
    tm local{};
    if (!localtime_r(&seconds, &local))
        return -1;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return -1;
    return PackFileDate(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
}

bool UnpackFileDate(int fileDate, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec)
{
    const unsigned bits = static_cast<unsigned>(fileDate);
    year = static_cast<Word>((bits >> 25) + 1980);
    month = static_cast<Word>((bits >> 21) & 0x0F);
    day = static_cast<Word>((bits >> 16) & 0x1F);
    hour = static_cast<Word>((bits >> 11) & 0x1F);
    min = static_cast<Word>((bits >> 5) & 0x3F);
    sec = static_cast<Word>((bits & 0x1F) * 2);
    TDateTime unused = 0;
    return TryEncodeDate(year, month, day, unused) && TryEncodeTime(hour, min, sec, 0, unused);
}

int AttributesOf(const AnsiString& name, const struct stat& st)
{
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= faArchive;
    else
        attr |= faSysFile;
    const AnsiString base = ExtractFileName(ExcludeTrailingPathDelimiter(name));
    if (!base.empty() && base[0] == '.' && base != "." && base != "..")
        attr |= faHidden;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attr |= faReadOnly;
    return attr;
}

}  // namespace

TDateTime FileDateToDateTime(int fileDate)
{
    Word year, month, day, hour, min, sec;
    if (!UnpackFileDate(fileDate, year, month, day, hour, min, sec))
        throw EConvertError("Invalid argument to date encode");
    return EncodeDate(year, month, day) + EncodeTime(hour, min, sec, 0);
}

int DateTimeToFileDate(TDateTime value)
{
    Word year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    if (year < 1980 || year > 2107)
        return 0;
    return PackFileDate(year, month, day, hour, min, sec);
}

int FileAge(const AnsiString& fileName)
{
    struct stat st{};
    if (fileName.empty() || stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return PackLocalTime(st.st_mtime);
}

int FileSetDate(const AnsiString& fileName, int age)
{
    Word year, month, day, hour, min, sec;
    if (!UnpackFileDate(age, year, month, day, hour, min, sec))
        return EINVAL;
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = min;
    local.tm_sec = sec;
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (utimensat(AT_FDCWD, fileName.c_str(), times, 0) != 0)
        return errno;
    return 0;
}

int FileGetAttr(const AnsiString& fileName)
{
    struct stat st{};
    if (fileName.empty() || stat(fileName.c_str(), &st) != 0)
        return -1;
    return AttributesOf(fileName, st);
}

// ---------------------------------------------------------------------------------------------
// Directory search

bool MatchesMask(const AnsiString& name, const AnsiString& mask)
{
    // "*.*" means every name, also one without a dot, as the classic masks do.
    if (mask == "*" || mask == "*.*")
        return true;
    // Iterative wildcard match with one backtrack point: linear in practice, no recursion depth.
    size_t n = 0, m = 0, starMask = AnsiString::npos, starName = 0;
    auto same = [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != AnsiString::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

struct TSearchState {
    DIR* Dir = nullptr;
    AnsiString Folder;
    AnsiString Mask;
    ~TSearchState()
    {
        if (Dir)
            closedir(Dir);
    }
};

namespace {

int NextMatch(TSearchRec& f)
{
    TSearchState* state = f.FindHandle.get();
    if (!state || !state->Dir)
        return EBADF;
    while (dirent* entry = readdir(state->Dir)) {
        const AnsiString name = entry->d_name;
        if (!MatchesMask(name, state->Mask))
            continue;
        const AnsiString full = state->Folder + name;
        struct stat st{};
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue;  // vanished between readdir and stat
        const int attr = AttributesOf(name, st);
        if (attr & f.ExcludeAttr)
            continue;
        f.Name = name;
        f.Attr = attr;
        f.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<Int64>(st.st_size);
        f.Time = PackLocalTime(st.st_mtime);
        return 0;
    }
    return ENOENT;
}

}  // namespace

int FindFirst(const AnsiString& path, int attr, TSearchRec& f)
{
    FindClose(f);
    auto state = std::make_shared<TSearchState>();
    state->Folder = ExtractFilePath(path);
    state->Mask = ExtractFileName(path);
    if (state->Mask.empty())
        return ENOENT;
    state->Dir = opendir(state->Folder.empty() ? "." : state->Folder.c_str());
    if (!state->Dir)
        return errno ? errno : ENOENT;
    // Plain files are always found; hidden, system and directory entries only when asked for.
    f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    f.FindHandle = state;
    const int result = NextMatch(f);
    if (result != 0)
        FindClose(f);
    return result;
}

int FindNext(TSearchRec& f)
{
    return NextMatch(f);
}

void FindClose(TSearchRec& f)
{
    f.FindHandle.reset();
}

// ---------------------------------------------------------------------------------------------
// Files and folders

bool FileExists(const AnsiString& fileName)
{
    if (fileName.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(fileName), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(const AnsiString& directory)
{
    if (directory.empty())
        return false;
    std::error_code ec;
    return fs::is_directory(fs::path(directory), ec);
}

bool ForceDirectories(const AnsiString& directory)
{
    if (directory.empty())
        throw EInOutError("Unable to create directory");
    std::error_code ec;
    fs::create_directories(fs::path(ExcludeTrailingPathDelimiter(directory)), ec);
    return DirectoryExists(directory);
}

bool CreateDir(const AnsiString& directory)
{
    return !directory.empty() && mkdir(directory.c_str(), 0777) == 0;
}

bool RemoveDir(const AnsiString& directory)
{
    return !directory.empty() && rmdir(directory.c_str()) == 0;
}

bool DeleteFile(const AnsiString& fileName)
{
    if (fileName.empty() || DirectoryExists(fileName))
        return false;
    return unlink(fileName.c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName)
{
    // Renaming never replaces an existing file, as on the platform the callers were written for.
    if (oldName.empty() || newName.empty() || access(newName.c_str(), F_OK) == 0)
        return false;
    return rename(oldName.c_str(), newName.c_str()) == 0;
}

AnsiString GetCurrentDir()
{
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? AnsiString() : current.string();
}

bool SetCurrentDir(const AnsiString& directory)
{
    return !directory.empty() && chdir(directory.c_str()) == 0;
}

// ---------------------------------------------------------------------------------------------
// Path text

AnsiString ExtractFilePath(const AnsiString& fileName)
{
    const size_t slash = fileName.rfind(PathDelim);
    return slash == AnsiString::npos ? AnsiString() : fileName.substr(0, slash + 1);
}

AnsiString ExtractFileDir(const AnsiString& fileName)
{
    const size_t slash = fileName.rfind(PathDelim);
    if (slash == AnsiString::npos)
        return AnsiString();
    // The root keeps its delimiter: the folder of "/etc" is "/".
    return slash == 0 ? AnsiString(1, PathDelim) : fileName.substr(0, slash);
}

AnsiString ExtractFileName(const AnsiString& fileName)
{
    const size_t slash = fileName.rfind(PathDelim);
    return slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName)
{
    const size_t dot = fileName.find_last_of(AnsiString(1, PathDelim) + ".");
    if (dot == AnsiString::npos || fileName[dot] != '.')
        return AnsiString();
    return fileName.substr(dot);
}

AnsiString ExtractFileDrive(const AnsiString&)
{
    // Paths here have no drive letters or shares.
    return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension)
{
    const size_t dot = fileName.find_last_of(AnsiString(1, PathDelim) + ".");
    if (dot == AnsiString::npos || fileName[dot] != '.')
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

AnsiString ExpandFileName(const AnsiString& fileName)
{
    if (fileName.empty())
        return AnsiString();
    AnsiString full = fileName;
    if (full[0] != PathDelim)
        full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
    // Resolve "." and ".." by text, as the file need not exist; ".." above the root stays at the root.
    std::vector<AnsiString> parts;
    size_t start = 1;
    while (start <= full.size()) {
        size_t end = full.find(PathDelim, start);
        if (end == AnsiString::npos)
            end = full.size();
        const AnsiString part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    AnsiString result;
    for (const AnsiString& part : parts)
        result += PathDelim + part;
    if (result.empty() || (full.back() == PathDelim && fileName.back() == PathDelim))
        result.push_back(PathDelim);
    return result;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& s)
{
    if (!s.empty() && s.back() == PathDelim)
        return s;
    return s + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s)
{
    if (s.size() > 1 && s.back() == PathDelim)
        return s.substr(0, s.size() - 1);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Process services

AnsiString GetEnvironmentVariable(const AnsiString& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? AnsiString(value) : AnsiString();
}

void Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const UInt64 ms = static_cast<UInt64>(ts.tv_sec) * 1000 + static_cast<UInt64>(ts.tv_nsec) / 1000000;
    return static_cast<DWORD>(ms);
}

bool GetFileIdentity(const AnsiString& fileName, TFileIdentity& identity)
{
    struct stat st{};
    if (fileName.empty() || stat(fileName.c_str(), &st) != 0)
        return false;
    identity.Device = static_cast<UInt64>(st.st_dev);
    identity.Inode = static_cast<UInt64>(st.st_ino);
    return true;
}

bool SameFile(const AnsiString& a, const AnsiString& b)
{
    TFileIdentity first, second;
    return GetFileIdentity(a, first) && GetFileIdentity(b, second) && first == second;
}
