// Owner-only files on POSIX: O_EXCL creation with mode 0600, and stat for the empty-file check.
#include "framework/system/OwnerFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreateOwnerOnlyFile(const AnsiString& fileName, AnsiString& reason)
{
    // O_EXCL also refuses a symbolic link at the name, wherever it points.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

bool IsEmptyRegularFile(const AnsiString& fileName)
{
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

void FollowFileWritability(const AnsiString& fileName, const AnsiString& companion)
{
    struct stat own {}, other {};
    if (stat(fileName.c_str(), &own) != 0 || lstat(companion.c_str(), &other) != 0 || !S_ISREG(other.st_mode))
        return;
    // The rights the process opens files with (the effective ones), as the database engine meets them.
    auto writable = [](const AnsiString& name) { return faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0; };
    if (other.st_uid != geteuid() || !writable(fileName) || writable(companion))
        return;
    chmod(companion.c_str(), own.st_mode & 0777);
}
