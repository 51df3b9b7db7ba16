// POSIX side of the Unicode kit's platform services.
#include "framework/system/UktPlatform.h"

#include "framework/core/SysUtils.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdio.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace UktPlatform {

namespace {

// Kept per thread, so a failure on one thread does not overwrite the code another is about to
// read. Nothing here resets it to 0 on success, so a caller looks at the result first and at this
// value only after a failure.
thread_local int tLastError = 0;
thread_local AnsiString tLoadLibraryError;

// Saves errno and hands back the caller's failure value, so a failing call can be reported in one
// return statement. It has to run before any other system call, close() included, since that may
// change errno. Paths that must clean up first store the code themselves.
template <typename T>
T Fail(T result)
{
    tLastError = errno;
    return result;
}

} // namespace

int GetLastError() { return tLastError; }
void SetLastError(int errorCode) { tLastError = errorCode; }

AnsiString ErrorText(int errorCode)
{
    char buffer[256] = {};
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    AnsiString result = text ? text : "";
    // glibc answers unknown codes with a made-up text; that is no text at all.
    if (result.rfind("Unknown error", 0) == 0)
        return AnsiString();
    return result;
}

// readlink writes no terminating zero, so the string is built from the returned length.
AnsiString ExecutablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return Fail(AnsiString());
    return AnsiString(buffer, static_cast<size_t>(n));
}

// The kernel ends each argument with a zero byte, so the text is cut at those bytes and empty
// arguments survive: "a\0\0b\0" gives "a", "" and "b", and start then equals the size, 5, which
// ends the loop. If the file cannot be opened the list is empty.
std::vector<AnsiString> CommandLineArguments()
{
    std::vector<AnsiString> arguments;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The first variable that is set and not empty wins, so LC_ALL overrides LANG. A variable set to
// an empty string counts as unset.
AnsiString UserLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return AnsiString();
}

AnsiString GetCurrentDirectory()
{
    char buffer[PATH_MAX + 1];
    if (!getcwd(buffer, sizeof buffer))
        return Fail(AnsiString());
    return buffer;
}

bool SetCurrentDirectory(const AnsiString& path)
{
    return chdir(path.c_str()) == 0 ? true : Fail(false);
}

AnsiString TempDirectory()
{
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp as an unset one does, which also means back() below is
    // never called on an empty string.
    AnsiString result = dir && *dir ? dir : "/tmp";
    if (result.back() != '/')
        result += '/';
    return result;
}

AnsiString ComputerName()
{
    // gethostname may leave a truncated name without a terminator. The buffer starts zeroed and
    // its last byte is withheld from the call, so the string always ends.
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return Fail(AnsiString());
    return buffer;
}

// Looks up the effective user, the one whose rights apply to file access. USER is consulted only
// when the account database has no entry for that id.
AnsiString UserName()
{
    if (const passwd* entry = getpwuid(geteuid()))
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// Follows symbolic links, so the data is the target's and a dangling link fails. On failure info
// is left as it was.
bool GetFileInfo(const AnsiString& path, TFileInfo& info)
{
    struct stat st {};
    if (path.empty()) {
        tLastError = ENOENT;
        return false;
    }
    if (stat(path.c_str(), &st) != 0)
        return Fail(false);
    info.IsDirectory = S_ISDIR(st.st_mode);
    // Asks the system rather than reading the mode bits, so a read-only mount counts as well.
    // access() judges by the real user id, not the effective one.
    info.IsWritable = access(path.c_str(), W_OK) == 0;
    info.Size = st.st_size;
    info.ModifiedSeconds = st.st_mtim.tv_sec;
    info.ModifiedNanoseconds = static_cast<int>(st.st_mtim.tv_nsec);
    info.ChangedSeconds = st.st_ctim.tv_sec;
    info.ChangedNanoseconds = static_cast<int>(st.st_ctim.tv_nsec);
    info.Device = static_cast<UInt64>(st.st_dev);
    info.Inode = static_cast<UInt64>(st.st_ino);
    return true;
}

TLocalTime ToLocalTime(Int64 secondsSince1970)
{
    const time_t t = static_cast<time_t>(secondsSince1970);
    struct tm parts {};
    localtime_r(&t, &parts);
    // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024,
    // month 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// Turns the Windows-style arguments into open() flags, refuses what is no regular file, opens
// without truncating, checks the descriptor itself, and only then empties the file if asked.
// Disposition 3 adds no flag, so a missing file fails with ENOENT.
int OpenFile(const AnsiString& path, int access, int disposition)
{
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    switch (disposition) {
    case 1: flags |= O_CREAT | O_EXCL; break;
    case 2: flags |= O_CREAT | O_TRUNC; break;
    case 4: flags |= O_CREAT; break;
    case 5: flags |= O_TRUNC; break;
    default: break;
    }
    // ftruncate needs a descriptor open for writing, so a read-only request that truncates is
    // widened. Access 0 with disposition 2 starts as O_RDONLY, O_CREAT and O_TRUNC and ends with
    // O_RDWR in place of O_RDONLY.
    if ((flags & O_TRUNC) && access == 0)
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    // What is no regular file (a FIFO without a writer would block the open for ever) is refused before
    // it is opened, and opened without waiting in case the name changes in between; a file is
    // truncated only once it is known to be one.
    const bool truncate = (flags & O_TRUNC) != 0;
    // A result other than 0 is itself the error code, and it stops the call before the file is
    // opened, created or truncated.
    if (const int held = CheckHeldDatabase(path)) {
        tLastError = held;
        return -1;
    }
    struct stat st {};
    // A failing stat is no error yet: the name may be one that open() is about to create, and
    // otherwise open() reports the reason itself.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        tLastError = S_ISDIR(st.st_mode) ? EISDIR : ErrorNotRegularFile;
        return -1;
    }
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(-1);
    // Examines the opened file rather than the name, so the answer holds for this descriptor
    // whatever happens to the name afterwards.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        tLastError = S_ISDIR(st.st_mode) ? EISDIR : ErrorNotRegularFile;
        return -1;
    }
    // O_NONBLOCK served only the open and is removed again, so the caller gets an ordinary
    // blocking descriptor. If that fails, the truncation is not attempted.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (truncate && ftruncate(fd, 0) != 0)) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        close(fd);
        tLastError = error;
        return -1;
    }
    return fd;
}

bool CloseFile(int fd) { return close(fd) == 0 ? true : Fail(false); }

// Repeats read() until count bytes have arrived or the file ends, because one call may deliver
// less: a request for 100 may come as 60 and then 40. A result below count therefore means the end
// was reached. An error returns -1 even when earlier bytes are already in the buffer.
Int64 ReadFile(int fd, void* buffer, Int64 count)
{
    Int64 done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = read(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            // A signal interrupted the call before it transferred anything, so the same request is
            // simply repeated.
            if (errno == EINTR)
                continue;
            return Fail(Int64(-1));
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Continues after a partial write from the first byte not yet written. After -1 some of the data
// may already be in the file, and the count is not reported.
Int64 WriteFile(int fd, const void* buffer, Int64 count)
{
    Int64 done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Int64(-1));
        }
        done += n;
    }
    return done;
}

Int64 SeekFile(int fd, Int64 offset, int origin)
{
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t result = lseek(fd, static_cast<off_t>(offset), whence);
    return result < 0 ? Fail(Int64(-1)) : Int64(result);
}

bool CreateDirectory(const AnsiString& path) { return mkdir(path.c_str(), 0777) == 0 ? true : Fail(false); }
bool RemoveDirectory(const AnsiString& path) { return rmdir(path.c_str()) == 0 ? true : Fail(false); }

// Refuses folders with EISDIR up front. lstat looks at the name itself, so a link to a folder is
// not taken for one and unlink removes just the link. If lstat fails, unlink reports the error.
bool DeleteFile(const AnsiString& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        tLastError = EISDIR;
        return false;
    }
    return unlink(path.c_str()) == 0 ? true : Fail(false);
}

bool MoveFile(const AnsiString& from, const AnsiString& to)
{
    // One step that refuses an existing target, so nothing can appear there between a check and
    // the rename.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the file system or the kernel lacks the no-replace rename, so
    // only these go on to the fallback below. Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(false);
    struct stat st {};
    // lstat makes a dangling link count as an existing target too, where stat would report it
    // missing.
    if (lstat(to.c_str(), &st) == 0) {
        tLastError = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? true : Fail(false);
}

bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists)
{
    if (const int held = CheckHeldDatabase(from)) {
        tLastError = held;
        return false;
    }
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(false);
    struct stat source {};
    // open() with O_RDONLY succeeds on a folder, so folders have to be refused here.
    if (fstat(in, &source) != 0 || S_ISDIR(source.st_mode)) {
        // The code is stored before close() can change errno.
        tLastError = S_ISDIR(source.st_mode) ? EISDIR : errno;
        close(in);
        return false;
    }
    int error = 0;
    {
        // The mask keeps the permission bits together with set-user-id, set-group-id and sticky,
        // and drops the file type. The inner block ends the replacement's life before the outcome
        // is reported.
        TFileReplacement replacement(to, static_cast<int>(source.st_mode & 07777));
        char buffer[65536];
        for (;;) {
            const Int64 n = ReadFile(in, buffer, sizeof buffer);
            // ReadFile leaves errno as the failed read set it. A nonzero error skips Commit below,
            // so a partly read source never replaces the target.
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            replacement.Write(buffer, static_cast<size_t>(n));
        }
        // Without the replacement the target is never touched; with failIfExists it is put in place
        // only when no file of that name exists at that moment.
        if (error == 0)
            error = replacement.Commit(failIfExists);
    }
    close(in);
    if (error != 0) {
        tLastError = error;
        return false;
    }
    return true;
}

bool WriteFileAtomically(const AnsiString& path, const AnsiString& bytes)
{
    // The leading :: selects the run-time library's function; without it this function would call
    // itself. That one returns the error code directly instead of setting the last error.
    const int error = ::WriteFileAtomically(path, bytes);
    if (error != 0) {
        tLastError = error;
        return false;
    }
    return true;
}

bool SetWritable(const AnsiString& path, bool writable)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return Fail(false);
    mode_t mode = st.st_mode & 07777;
    // Group and others gain write permission only where they can already read: 0444 becomes 0666,
    // 0440 becomes 0660 and 0400 becomes 0600. Removal below has no such condition, so 0664
    // becomes 0444.
    if (writable)
        mode |= S_IWUSR | ((mode & S_IRGRP) ? S_IWGRP : 0) | ((mode & S_IROTH) ? S_IWOTH : 0);
    else
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    return chmod(path.c_str(), mode) == 0 ? true : Fail(false);
}

// An empty path means the current folder. The list is cleared only once the folder is open, so a
// failed open leaves the caller's names alone.
bool ListDirectory(const AnsiString& path, std::vector<AnsiString>& names)
{
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return Fail(false);
    names.clear();
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
}

bool DiskSpace(const AnsiString& path, UInt64& freeBytes, UInt64& totalBytes)
{
    struct statvfs st {};
    if (statvfs(path.c_str(), &st) != 0)
        return Fail(false);
    // f_bavail counts the blocks open to unprivileged users, leaving out those reserved for root.
    // Both counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes.
    freeBytes = UInt64(st.f_bavail) * st.f_frsize;
    totalBytes = UInt64(st.f_blocks) * st.f_frsize;
    return true;
}

bool RenameReplacing(const AnsiString& from, const AnsiString& to)
{
    return rename(from.c_str(), to.c_str()) == 0 ? true : Fail(false);
}

bool MoveToTrash(const AnsiString& path)
{
    if (!QFile::moveToTrash(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))) {
        struct stat st {};
        // Qt answers only yes or no, so the code is worked out afterwards: the lstat error if the
        // name cannot be examined, otherwise EACCES.
        tLastError = lstat(path.c_str(), &st) != 0 ? errno : EACCES;
        return false;
    }
    return true;
}

bool IsExecutable(const AnsiString& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool IsSymbolicLink(const AnsiString& path)
{
    // lstat does not follow the link, so a dangling one is recognised too. A missing name gives
    // false and leaves the last error alone.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// Undoes the octal escapes (\040 for a blank) of a field of /proc/self/mountinfo.
AnsiString MountField(const AnsiString& field)
{
    AnsiString out;
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash. For "My\040Disk" they are "040",
        // octal for 32, so a blank is added and i skips past them. Anything else is copied
        // unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The name in a /dev/disk/by-* folder whose link leads to the device, or empty.
AnsiString DiskName(const char* folder, const AnsiString& device)
{
    char deviceTarget[PATH_MAX];
    // Sources that are no path, such as the "tmpfs" of a memory file system, have no entry in
    // these folders and end here.
    if (device.empty() || device[0] != '/' || !realpath(device.c_str(), deviceTarget))
        return AnsiString();
    std::vector<AnsiString> names;
    if (!ListDirectory(folder, names))
        return AnsiString();
    for (const AnsiString& name : names) {
        if (name == "." || name == "..")
            continue;
        char target[PATH_MAX];
        // Both sides are resolved to their final path before comparing, since the entries are
        // links and the device name may be one as well.
        if (realpath((AnsiString(folder) + "/" + name).c_str(), target) && std::strcmp(target, deviceTarget) == 0)
            return MountField(name);
    }
    return AnsiString();
}

} // namespace

bool VolumeInformation(const AnsiString& path, TVolumeInfo& info)
{
    struct statvfs vfs {};
    struct stat st {};
    if (statvfs(path.c_str(), &vfs) != 0 || stat(path.c_str(), &st) != 0)
        return Fail(false);
    info = TVolumeInfo();
    info.MaxNameLength = static_cast<Cardinal>(vfs.f_namemax);
    info.ReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
    // The mount whose device number is the path's: its file system type and source device.
    std::ifstream mounts("/proc/self/mountinfo");
    AnsiString line, device;
    // Written the way mountinfo writes it: major 8 and minor 1 give "8:1".
    const AnsiString number = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    while (std::getline(mounts, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::vector<AnsiString> fields;
        size_t start = 0;
        // Splitting at blanks is enough because mountinfo writes a blank inside a field as \040.
        while (start < line.size()) {
            size_t end = line.find(' ', start);
            if (end == AnsiString::npos)
                end = line.size();
            fields.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        if (fields.size() < 3 || fields[2] != number)
            continue;
        // The number of optional fields varies, so type and source are found relative to the lone
        // dash. The distance check covers a missing dash too, where the distance is 0.
        const auto dash = std::find(fields.begin(), fields.end(), AnsiString("-"));
        if (std::distance(dash, fields.end()) < 3)
            continue;
        info.TypeName = *(dash + 1);
        device = MountField(*(dash + 2));
        break;
    }
    if (info.TypeName.empty()) {
        tLastError = ENOENT;
        return false;
    }
    info.Label = DiskName("/dev/disk/by-label", device);
    const AnsiString uuid = DiskName("/dev/disk/by-uuid", device);
    // Dashes are dropped and the first eight hex digits become the number: a FAT id "1234-ABCD"
    // gives 0x1234ABCD. With fewer than eight digits Serial stays 0.
    AnsiString hex;
    for (char c : uuid)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
    if (hex.size() >= 8)
        info.Serial = static_cast<Cardinal>(std::strtoul(hex.substr(0, 8).c_str(), nullptr, 16));
    return true;
}

// The bits add up, as a character can belong to several classes: "A" gives 0x0181 (upper, hex
// digit, alphabetic), "5" gives 0x0084 and a tab 0x0068 (space, control, blank).
Word CharTypeBits(WideChar c)
{
    const UChar32 cp = c;
    Word bits = 0;
    if (u_isupper(cp))
        bits |= 0x0001;
    if (u_islower(cp))
        bits |= 0x0002;
    if (u_isdigit(cp))
        bits |= 0x0004;
    if (u_isspace(cp) || (cp >= 0x09 && cp <= 0x0D))
        bits |= 0x0008;
    // Unicode keeps symbols such as "+" apart from punctuation; both categories set this one bit.
    if ((U_GET_GC_MASK(cp) & (U_GC_P_MASK | U_GC_S_MASK)) != 0)
        bits |= 0x0010;
    if (u_iscntrl(cp))
        bits |= 0x0020;
    if (u_isblank(cp))
        bits |= 0x0040;
    // The range test comes first because isxdigit is defined only for unsigned char values and
    // EOF.
    if (cp < 0x80 && std::isxdigit(static_cast<int>(cp)))
        bits |= 0x0080;
    if (u_isalpha(cp))
        bits |= 0x0100;
    return bits;
}

std::uintptr_t LoadLibrary(const AnsiString& path)
{
    // RTLD_NOW resolves all undefined symbols at once, so a library with a missing one fails here
    // and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the text kept for
        // LoadLibraryError. The loader supplies no errno value, so ENOENT stands for every load
        // failure.
        const char* message = dlerror();
        tLoadLibraryError = message ? message : "";
        tLastError = ENOENT;
        return 0;
    }
    tLoadLibraryError.clear();
    return reinterpret_cast<std::uintptr_t>(handle);
}

bool FreeLibrary(std::uintptr_t module)
{
    // 0 is what LoadLibrary returns on failure, so it is refused before reaching dlclose.
    if (module == 0) {
        tLastError = EINVAL;
        return false;
    }
    return dlclose(reinterpret_cast<void*>(module)) == 0;
}

// Holds the outcome of this thread's latest LoadLibrary call and is empty after a successful one.
AnsiString LoadLibraryError() { return tLoadLibraryError; }

} // namespace UktPlatform
