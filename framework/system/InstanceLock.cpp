// The folder lock of a program instance, on flock(2): the kernel drops it with the last descriptor
// of the process, so it never outlives its holder.
#include "framework/system/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

AnsiString HolderText()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const passwd* user = ::getpwuid(::geteuid());
    char started[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
    return "process " + IntToStr(static_cast<int>(::getpid())) + " of user " +
           AnsiString(user != nullptr ? user->pw_name : "?") + " on " + host + ", since " + started + "\n";
}

AnsiString ReadHolder(int fd)
{
    char buffer[512] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    AnsiString text = n > 0 ? AnsiString(buffer, static_cast<size_t>(n)) : AnsiString();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? AnsiString("a process that has not written its name yet") : text;
}

}  // namespace

TFolderLock::TFolderLock(const AnsiString& folder)
    : FFileName(IncludeTrailingPathDelimiter(folder.empty() ? AnsiString(".") : folder) + LockFileName)
{
    FFd = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (FFd < 0)
        throw EInOutError("Cannot create the lock file " + FFileName + ": " + SysErrorMessage(errno));
    while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        const AnsiString holder = error == EWOULDBLOCK ? ReadHolder(FFd) : AnsiString();
        ::close(FFd);
        FFd = -1;
        if (error == EWOULDBLOCK)
            throw EFolderInUse("The folder " + folder + " is in use by another instance of the program (" + holder +
                               "). Close that instance first.");
        throw EInOutError("Cannot lock " + FFileName + ": " + SysErrorMessage(error));
    }
    const AnsiString holder = HolderText();
    // Should this fail the lock holds all the same; only the name shown to a second instance is missing.
    [[maybe_unused]] const bool named =
        ::ftruncate(FFd, 0) == 0 && ::pwrite(FFd, holder.data(), holder.size(), 0) == static_cast<ssize_t>(holder.size());
}

TFolderLock::~TFolderLock()
{
    if (FFd >= 0)
        ::close(FFd);
}
