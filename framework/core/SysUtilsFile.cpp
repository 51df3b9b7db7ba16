// Files and paths over POSIX: existence tests, directories, packed time stamps, attribute-filtered
// directory searches, path text helpers ('/' delimited), environment, sleeping and the tick count.
#include "framework/core/SysUtils.h"
#include "framework/core/FileState.h"
#include "framework/core/ForkHooks.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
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

// ---------------------------------------------------------------------------------------------
// Files replaced whole

namespace {

// Temporaries are hidden beside their target: ".<name>.tmp-" and six letters or digits.
const char* const TemporaryInfix = ".tmp-";
constexpr std::size_t TemporaryUniqueLength = 6;

AnsiString TemporaryPrefix(const AnsiString& target)
{
    return "." + ExtractFileName(target) + TemporaryInfix;
}

AnsiString RandomLetters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}() ^ static_cast<UInt64>(getpid()) << 32};
    std::lock_guard<std::mutex> guard(mutex);
    AnsiString result;
    for (std::size_t i = 0; i < TemporaryUniqueLength; ++i)
        result += letters[generator() % (sizeof letters - 1)];
    return result;
}

bool IsTemporaryOf(const AnsiString& name, const AnsiString& prefix)
{
    if (name.size() != prefix.size() + TemporaryUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The file a save of fileName replaces: a symbolic link is followed to its file.
AnsiString SaveTarget(const AnsiString& fileName)
{
    struct stat info {};
    if (::lstat(fileName.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(fileName.c_str(), resolved) != nullptr)
            return resolved;
    }
    return fileName;
}

AnsiString FolderOf(const AnsiString& target)
{
    const AnsiString folder = ExtractFileDir(target);
    if (folder.empty())
        return ".";
    return folder;
}

std::atomic<int> FileUpdateLockWait{10000};

// Removes the lock files of the folder that no save holds (killed saves leave theirs). A file is removed
// only while its lock is taken here and its name still leads to it, as a save removes its own on release;
// a save that opened it before takes the lock, finds the name gone or leading elsewhere and opens anew.
void SweepLockFolder(const AnsiString& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const AnsiString name = entry->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".lock") != 0)
            continue;
        const int fd = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(::dirfd(dir), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(held.st_mode) &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The folder of the user's own that holds the save locks: the runtime folder when it is private, else
// one made for the purpose under the temporary folder, else, when another user holds that name (a
// folder or a link), one in the user's cache folder, which no other user can take. A folder qualifies
// only as a real folder (no link) of this user that no one else may enter. Empty with errno set when
// none does. Each folder is swept of unheld lock files the first time this process uses it.
AnsiString LockFolder()
{
    const uid_t user = ::geteuid();
    auto usable = [user](const AnsiString& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
               (info.st_mode & 077) == 0;
    };
    auto made = [&](const AnsiString& folder) {
        return (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) && usable(folder);
    };
    auto pick = [](const AnsiString& folder) {
        static std::mutex mutex;
        static std::vector<AnsiString> swept;
        std::lock_guard<std::mutex> guard(mutex);
        if (std::find(swept.begin(), swept.end(), folder) == swept.end()) {
            swept.push_back(folder);
            SweepLockFolder(folder);
        }
        return folder;
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && usable(runtime))
        if (const AnsiString folder = AnsiString(runtime) + "/vapordeck-save-locks"; made(folder))
            return pick(folder);
    const char* temp = std::getenv("TMPDIR");
    const AnsiString base = temp && *temp == '/' ? temp : "/tmp";
    if (const AnsiString folder = base + "/vapordeck-save-locks-" + std::to_string(user); made(folder))
        return pick(folder);
    AnsiString cache;
    if (const char* home = std::getenv("XDG_CACHE_HOME"); home && *home == '/')
        cache = home;
    else if (const char* userHome = std::getenv("HOME"); userHome && *userHome == '/')
        cache = AnsiString(userHome) + "/.cache";
    if (!cache.empty()) {
        // The cache folder itself is made private when it is missing, as the desktop's rules ask.
        ::mkdir(cache.c_str(), 0700);
        struct stat info {};
        if (::stat(cache.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user)
            if (const AnsiString folder = cache + "/vapordeck-save-locks"; made(folder))
                return pick(folder);
    }
    errno = EACCES;
    return {};
}

// Opens the lock file of the folder (by device and inode, so that every name of it shares one) and
// names it in path.
int OpenLockFile(int folderFd, AnsiString& path)
{
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return -1;
    AnsiString locks = LockFolder();
    if (locks.empty())
        return -1;
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx.lock", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    path = locks + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Takes the lock of the file before the deadline; false with errno EBUSY when it stays held.
bool LockBefore(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EBUSY;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

// Opens and takes the lock file of the folder before the deadline. The holder of a lock file removes it
// when it lets go, so a file taken after a wait may have lost its name: then the file now under the
// name is opened and taken. -1 with errno set when that fails.
int TakeLockFile(int folderFd, std::chrono::steady_clock::time_point deadline, AnsiString& path)
{
    for (;;) {
        const int fd = OpenLockFile(folderFd, path);
        if (fd < 0)
            return -1;
        if (!LockBefore(fd, deadline)) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EBUSY;
            return -1;
        }
    }
}

}  // namespace

void SetFileUpdateLockWait(int milliseconds)
{
    FileUpdateLockWait = std::max(0, milliseconds);
}

// One entry per folder: a recursive mutex orders the threads of this process, the flock on the
// user's lock file of the folder the processes. The lock is released when the last holder in this
// process lets go.
struct TFileUpdateLock::TEntry {
    std::recursive_timed_mutex Mutex;
    int Depth = 0;
    int FolderFd = -1;
    int LockFd = -1;
    AnsiString LockPath;
};

TFileUpdateLock::TFileUpdateLock(const AnsiString& fileName) : FTarget(SaveTarget(fileName))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FileUpdateLockWait.load());
    AnsiString folder = FolderOf(FTarget);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) != nullptr)
        folder = resolved;
    static std::mutex tableMutex;
    static std::map<AnsiString, std::unique_ptr<TEntry>>* table = new std::map<AnsiString, std::unique_ptr<TEntry>>;
    {
        std::lock_guard<std::mutex> guard(tableMutex);
        std::unique_ptr<TEntry>& slot = (*table)[folder];
        if (!slot)
            slot = std::make_unique<TEntry>();
        FEntry = slot.get();
    }
    if (!FEntry->Mutex.try_lock_until(deadline)) {
        FError = EBUSY;
        FEntry = nullptr;
        return;
    }
    if (FEntry->Depth == 0) {
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        AnsiString lockPath;
        const int lockFd = folderFd < 0 ? -1 : TakeLockFile(folderFd, deadline, lockPath);
        if (lockFd < 0) {
            FError = errno;
            if (folderFd >= 0)
                ::close(folderFd);
            FEntry->Mutex.unlock();
            FEntry = nullptr;
            return;
        }
        FEntry->FolderFd = folderFd;
        FEntry->LockFd = lockFd;
        FEntry->LockPath = lockPath;
    }
    ++FEntry->Depth;
}

TFileUpdateLock::~TFileUpdateLock()
{
    if (FEntry == nullptr)
        return;
    if (--FEntry->Depth == 0) {
        // The lock file goes while it is held (no other save can be holding it), so none pile up;
        // closing it releases the flock.
        ::unlink(FEntry->LockPath.c_str());
        ::close(FEntry->LockFd);
        ::close(FEntry->FolderFd);
        FEntry->LockFd = -1;
        FEntry->FolderFd = -1;
    }
    FEntry->Mutex.unlock();
}

namespace {

std::atomic<void (*)(const AnsiString&, int)> TemporaryProbe{nullptr};

}  // namespace

void SetFileReplacementProbe(void (*probe)(const AnsiString& temporary, int fd))
{
    TemporaryProbe = probe;
}

TFileReplacement::TFileReplacement(const AnsiString& fileName, int mode) : FLock(fileName)
{
    FError = FLock.Error();
    if (FError != 0)
        return;
    const AnsiString& target = FLock.Target();
    // Renamed over, the database would be gone from under its connection.
    if ((FError = CheckHeldDatabase(target)) != 0)
        return;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        FError = EISDIR;
        return;
    }
    // Under the lock no other save of this file is under way: what matches the pattern is a leftover.
    const AnsiString folder = FolderOf(target);
    const AnsiString prefix = TemporaryPrefix(target);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const AnsiString name = entry->d_name;
            struct stat leftover {};
            // Another user's save of the same name in a shared folder is not ours to remove.
            if (IsTemporaryOf(name, prefix) && ::fstatat(::dirfd(dir), name.c_str(), &leftover, AT_SYMLINK_NOFOLLOW) == 0 &&
                leftover.st_uid == ::geteuid())
                ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
        ::closedir(dir);
    }
    const AnsiString base = IncludeTrailingPathDelimiter(folder) + prefix;
    // The temporary is made with the permissions the file ends with (the umask may take more away, which
    // the change below gives back), so that no one else can open it before it has them: a private file's
    // new content is never readable to others, not even for a moment.
    const mode_t finalMode = static_cast<mode_t>(mode >= 0 ? mode & 07777 : exists ? info.st_mode & 07777 : 0666);
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        FTemporary = base + RandomLetters();
        FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, finalMode & 0777);
        if (FFd < 0 && errno != EEXIST) {
            FError = errno;
            FTemporary.clear();
            return;
        }
    }
    if (FFd < 0) {
        FError = EEXIST;
        FTemporary.clear();
        return;
    }
    if (auto probe = TemporaryProbe.load())
        probe(FTemporary, FFd);
    if ((exists || mode >= 0) && ::fchmod(FFd, finalMode) != 0)
        FError = errno;
}

TFileReplacement::~TFileReplacement()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FCommitted && !FTemporary.empty())
        ::unlink(FTemporary.c_str());
}

void TFileReplacement::Write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (FError == 0 && done < size) {
        const ssize_t n = ::write(FFd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            FError = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
}

int TFileReplacement::Commit(bool failIfExists)
{
    if (FError != 0 || FCommitted)
        return FError;
    if (::fsync(FFd) != 0)
        FError = errno;
    if (::close(FFd) != 0 && FError == 0)
        FError = errno;
    FFd = -1;
    if (FError != 0)
        return FError;
    const AnsiString& target = FLock.Target();
    if (failIfExists) {
        // Put in place only when nothing is there, in one step; a file system without the
        // no-replace rename still refuses a hard link onto an existing name.
        if (::renameat2(AT_FDCWD, FTemporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return FError = errno;
            if (::link(FTemporary.c_str(), target.c_str()) != 0)
                return FError = errno;
            ::unlink(FTemporary.c_str());
        }
    } else if (::rename(FTemporary.c_str(), target.c_str()) != 0) {
        return FError = errno;
    }
    FCommitted = true;
    // The rename reaches the disk with the folder.
    if (::fsync(FLock.FEntry->FolderFd) != 0 && errno != EINVAL)
        return FError = errno;
    return 0;
}

namespace {

// Opens a file for its content. The name is looked at first and the file opened without waiting
// (O_NONBLOCK: a FIFO without a writer would block the open), then what was opened is checked, as the
// name may have changed in between; only then does the descriptor block as usual. A folder is refused
// with EISDIR, any other kind that is no regular file with ErrorNotRegularFile, before it is truncated;
// a character device (/dev/null) only where devices are welcome (a file created to be written).
int OpenRegularFile(const AnsiString& fileName, int flags, mode_t mode, int& error, bool devices = false)
{
    if ((error = CheckHeldDatabase(fileName)) != 0)
        return -1;
    const auto welcome = [devices](mode_t kind) { return S_ISREG(kind) || (devices && S_ISCHR(kind)); };
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0 && !welcome(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : ErrorNotRegularFile;
        return -1;
    }
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = ::open(fileName.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !welcome(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : ErrorNotRegularFile;
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (truncate && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)) {
        error = errno;
        ::close(fd);
        return -1;
    }
    error = 0;
    return fd;
}

}  // namespace

namespace {

std::mutex HeldDatabasesMutex;
std::map<TFileIdentity, int> HeldDatabases;
std::atomic<bool> AnyHeldDatabase{false};

bool IsHeldDatabase(const AnsiString& fileName)
{
    TFileIdentity identity;
    if (!GetFileIdentity(fileName, identity))
        return false;
    std::lock_guard<std::mutex> guard(HeldDatabasesMutex);
    return HeldDatabases.count(identity) != 0;
}

}  // namespace

void HoldDatabaseFile(const TFileIdentity& identity)
{
    std::lock_guard<std::mutex> guard(HeldDatabasesMutex);
    ++HeldDatabases[identity];
    AnyHeldDatabase = true;
}

void ReleaseDatabaseFile(const TFileIdentity& identity)
{
    std::lock_guard<std::mutex> guard(HeldDatabasesMutex);
    const auto found = HeldDatabases.find(identity);
    if (found != HeldDatabases.end() && --found->second == 0)
        HeldDatabases.erase(found);
    AnyHeldDatabase = !HeldDatabases.empty();
}

int CheckHeldDatabase(const AnsiString& fileName)
{
    // Without a database open (tools, most tests) no file costs a look-up more.
    if (!AnyHeldDatabase)
        return 0;
    if (IsHeldDatabase(fileName))
        return ErrorHeldDatabase;
    // The engine locks the shared-memory index too, and a journal's descriptor is the engine's alone.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::size_t length = std::strlen(companion);
        if (fileName.size() > length && fileName.compare(fileName.size() - length, length, companion) == 0 &&
            IsHeldDatabase(fileName.substr(0, fileName.size() - length)))
            return ErrorHeldDatabase;
    }
    return 0;
}

int CheckRegularFile(const AnsiString& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : ErrorNotRegularFile;
}

int FileOpen(const AnsiString& fileName, int access, int& error)
{
    if (access < 0 || access > 2) {
        error = EINVAL;
        return -1;
    }
    const int flags = access == 0 ? O_RDONLY : (access == 1 ? O_WRONLY : O_RDWR);
    return OpenRegularFile(fileName, flags, 0, error);
}

int FileCreate(const AnsiString& fileName, Cardinal rights, int& error)
{
    return OpenRegularFile(fileName, O_RDWR | O_CREAT | O_TRUNC, static_cast<mode_t>(rights), error, true);
}

int FileRead(int handle, void* buffer, int count)
{
    int done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(handle, out + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

int FileWrite(int handle, const void* buffer, int count)
{
    int done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(handle, in + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

Int64 FileSeek(int handle, Int64 offset, int origin)
{
    const int whence = origin == 0 ? SEEK_SET : (origin == 1 ? SEEK_CUR : SEEK_END);
    return ::lseek(handle, static_cast<off_t>(offset), whence);
}

bool FileTruncate(int handle, Int64 size)
{
    return ::ftruncate(handle, static_cast<off_t>(size)) == 0;
}

void FileClose(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes)
{
    return ReadFileBytes(fileName, bytes, std::numeric_limits<std::size_t>::max());
}

int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes, std::size_t maxBytes)
{
    bytes.clear();
    int error = 0;
    const int fd = OpenRegularFile(fileName, O_RDONLY, 0, error);
    if (fd < 0)
        return error;
    char buffer[65536];
    for (;;) {
        // One byte beyond the limit tells a file that is too long from one that just fits (no file
        // reaches the largest size a string can count).
        const std::size_t room = std::min(maxBytes, std::numeric_limits<std::size_t>::max() - 1) + 1 - bytes.size();
        if (room == 0) {
            ::close(fd);
            bytes.clear();
            return EFBIG;
        }
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

namespace {

Int64 Nanoseconds(const timespec& time) { return Int64(time.tv_sec) * 1000000000 + time.tv_nsec; }

void FillFileState(const struct stat& st, TFileState& state)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state.Identity.Device = static_cast<UInt64>(st.st_dev);
    state.Identity.Inode = static_cast<UInt64>(st.st_ino);
    state.Size = static_cast<Int64>(st.st_size);
    state.ModifiedNs = Nanoseconds(st.st_mtim);
    state.ChangedNs = Nanoseconds(st.st_ctim);
    state.TakenNs = Nanoseconds(now);
}

}  // namespace

bool GetFileState(const AnsiString& fileName, TFileState& state)
{
    state = TFileState();
    struct stat st{};
    if (fileName.empty() || stat(fileName.c_str(), &st) != 0)
        return false;
    FillFileState(st, state);
    return true;
}

int ReadFileBytes(const AnsiString& fileName, AnsiString& bytes, TFileState& state)
{
    bytes.clear();
    state = TFileState();
    int error = 0;
    const int fd = OpenRegularFile(fileName, O_RDONLY, 0, error);
    if (fd < 0)
        return error;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return error;
    }
    FillFileState(st, state);
    if (st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            state = TFileState();
            return error;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

int WriteFileAtomically(const AnsiString& fileName, const AnsiString& bytes, bool failIfExists)
{
    TFileReplacement replacement(fileName);
    replacement.Write(bytes.data(), bytes.size());
    return replacement.Commit(failIfExists);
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

void RegisterForkHooks(void (*prepare)(), void (*parent)(), void (*child)())
{
    if (pthread_atfork(prepare, parent, child) != 0)
        throw EOutOfMemory("Not enough memory to register the fork handlers");
}
