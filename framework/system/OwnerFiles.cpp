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
