// The folder lock of a program instance, on flock(2): the kernel drops it with the last descriptor
// of the process, so it never outlives its holder.
#include "framework/system/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The holder as the file keeps it: process, user, host and start time, separated by tabs, so that a
// second instance can put them into its own words.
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
    return IntToStr(static_cast<int>(::getpid())) + "\t" + AnsiString(user != nullptr ? user->pw_name : "?") + "\t" +
           host + "\t" + started + "\n";
}

// The holder's four fields; "?" for any the file does not hold (a holder that has not written them yet).
std::vector<AnsiString> ReadHolder(int fd)
{
    char buffer[512] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    AnsiString text = n > 0 ? AnsiString(buffer, static_cast<size_t>(n)) : AnsiString();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::vector<AnsiString> fields;
    size_t start = 0;
    while (fields.size() < 4 && start <= text.size() && !text.empty()) {
        size_t end = text.find('\t', start);
        if (end == AnsiString::npos)
            end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (AnsiString& field : fields)
        if (field.empty())
            field = "?";
    fields.resize(4, "?");
    return fields;
}

// The program's text with its "%s" filled in order; a text from a language file may hold fewer or more.
AnsiString FillIn(const AnsiString& text, const std::vector<AnsiString>& values)
{
    AnsiString result;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < values.size()) {
            result += values[next++];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

TFolderLock::TFolderLock(const AnsiString& folder, const AnsiString& inUseText)
    : FFileName(IncludeTrailingPathDelimiter(folder.empty() ? AnsiString(".") : folder) + LockFileName)
{
    FFd = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (FFd < 0)
        throw EInOutError("Cannot create the lock file " + FFileName + ": " + SysErrorMessage(errno));
    while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        std::vector<AnsiString> holder = error == EWOULDBLOCK ? ReadHolder(FFd) : std::vector<AnsiString>();
        ::close(FFd);
        FFd = -1;
        if (error == EWOULDBLOCK) {
            holder.insert(holder.begin(), folder);
            throw EFolderInUse(FillIn(inUseText, holder));
        }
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
