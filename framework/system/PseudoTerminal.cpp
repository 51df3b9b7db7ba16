// Pseudo-terminal pairs on posix_openpt. Both sides are raw: the bus carries binary frames and any
// echo or line editing would corrupt them.

#include "framework/system/PseudoTerminal.h"
#include "framework/system/LinkIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// Makes a pair of raw terminal devices, keeps both descriptors and exchanges bytes with whatever
// program opens the slave by path. Open() builds the pair in local variables and stores it in this
// state only after each required step has succeeded, so the other methods see either a complete
// pair or Master at -1. Read() waits through LinkIo::WaitFd before it reads the non-blocking
// master, while Write() waits only when the master takes no more. Both waits watch Wake, which
// Interrupt() sets and which stays set until ClearInterrupt() or the next successful Open().
struct TPseudoTerminal::TImpl {
    int Master = -1;
    int Slave = -1;
    AnsiString SlavePath;
    AnsiString LinkPath;
    LinkIo::TWakeEvent Wake;
};

namespace {

[[noreturn]] void Raise(const AnsiString& what, int code)
{
    throw EOSError(what + ": " + LinkIo::ErrorText(code));
}

} // namespace

TPseudoTerminal::TPseudoTerminal() : FImpl(std::make_unique<TImpl>()) {}

TPseudoTerminal::~TPseudoTerminal()
{
    Close();
}

void TPseudoTerminal::Open(const AnsiString& linkPath)
{
    // A pair that is still open goes first, together with its link, so its descriptors are not
    // lost.
    Close();
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        Raise("Cannot open a pseudo-terminal", errno);
    // The error number comes in as an argument, before the close calls can change errno. The
    // master is still a local variable here, so Close() could not release it.
    auto fail = [&](const AnsiString& what, int code, int slave) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        Raise(what, code);
    };
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0)
        fail("Cannot unlock the pseudo-terminal", errno, -1);
    char name[PATH_MAX];
    if (::ptsname_r(master, name, sizeof name) != 0)
        fail("Cannot name the pseudo-terminal", errno, -1);
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        fail(AnsiString("Cannot open ") + name, errno, -1);
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    if (::tcgetattr(master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!linkPath.empty()) {
        struct stat st {};
        // lstat looks at the name itself, so a link whose old terminal is gone is still found and
        // replaced.
        if (::lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                fail("Cannot link " + linkPath + " to the pseudo-terminal, another file is there", EEXIST, slave);
            if (::unlink(linkPath.c_str()) != 0)
                fail("Cannot replace the link " + linkPath, errno, slave);
        }
        if (::symlink(name, linkPath.c_str()) != 0)
            fail("Cannot link " + linkPath + " to the pseudo-terminal", errno, slave);
    }
    FImpl->Master = master;
    FImpl->Slave = slave;
    FImpl->SlavePath = name;
    FImpl->LinkPath = linkPath;
    // An Interrupt() from before this Open() must not end the first wait on the new pair.
    FImpl->Wake.Clear();
}

void TPseudoTerminal::Close()
{
    if (!FImpl->LinkPath.empty()) {
        char target[PATH_MAX];
        // The link may have been pointed at another terminal since; then it is left alone.
        // readlink adds no terminating zero, so the text is bounded by n.
        ssize_t n = ::readlink(FImpl->LinkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && AnsiString(target, static_cast<size_t>(n)) == FImpl->SlavePath)
            ::unlink(FImpl->LinkPath.c_str());
        FImpl->LinkPath.clear();
    }
    if (FImpl->Slave >= 0)
        ::close(FImpl->Slave);
    if (FImpl->Master >= 0)
        ::close(FImpl->Master);
    FImpl->Slave = FImpl->Master = -1;
    FImpl->SlavePath.clear();
}

bool TPseudoTerminal::IsOpen() const
{
    return FImpl->Master >= 0;
}

AnsiString TPseudoTerminal::GetSlavePath() const
{
    return FImpl->SlavePath;
}

AnsiString TPseudoTerminal::GetLinkPath() const
{
    return FImpl->LinkPath;
}

// Raises on a closed pair. A hang-up counts as not readable, like a time-out.
bool TPseudoTerminal::WaitReadable(int timeoutMs)
{
    if (FImpl->Master < 0)
        throw EOSError("The pseudo-terminal is not open");
    return LinkIo::WaitFd(FImpl->Master, false, timeoutMs, &FImpl->Wake) == LinkIo::TWaitResult::Ready;
}

AnsiString TPseudoTerminal::Read(int maxCount, int timeoutMs)
{
    if (maxCount <= 0 || !WaitReadable(timeoutMs))
        return AnsiString();
    AnsiString data(static_cast<size_t>(maxCount), '\0');
    for (;;) {
        ssize_t n = ::read(FImpl->Master, data.data(), data.size());
        if (n >= 0) {
            data.resize(static_cast<size_t>(n));
            return data;
        }
        if (errno == EINTR)
            continue;
        // EAGAIN after a spurious wake-up; EIO cannot happen while the slave is held open.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EIO)
            return AnsiString();
        Raise("Cannot read the pseudo-terminal", errno);
    }
}

void TPseudoTerminal::Write(const AnsiString& data)
{
    if (FImpl->Master < 0)
        throw EOSError("The pseudo-terminal is not open");
    size_t sent = 0;
    while (sent < data.size()) {
        // The non-blocking write may take only part of the data, so sent marks where the next one
        // goes on.
        ssize_t n = ::write(FImpl->Master, data.data() + sent, data.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The slave's input is full: wait a while for the other side to read, then give up loudly
            // rather than hang the writer for good.
            auto result = LinkIo::WaitFd(FImpl->Master, true, 2000, &FImpl->Wake);
            // After an interrupt the rest of the data stays unsent and no error is raised.
            if (result == LinkIo::TWaitResult::Woken)
                return;
            // The 2 s start afresh with each wait, so a slow reader that keeps making room does
            // not run into them.
            if (result == LinkIo::TWaitResult::TimedOut)
                throw EOSError("The pseudo-terminal " + FImpl->SlavePath + " is full: nothing reads its slave side");
            continue;
        }
        Raise("Cannot write to the pseudo-terminal", errno);
    }
}

void TPseudoTerminal::Purge()
{
    // Unlike in Write(), a closed pair is no error here.
    if (FImpl->Master < 0)
        return;
    ::tcflush(FImpl->Slave, TCIOFLUSH);
    ::tcflush(FImpl->Master, TCIOFLUSH);
}

void TPseudoTerminal::Interrupt()
{
    FImpl->Wake.Signal();
}

void TPseudoTerminal::ClearInterrupt()
{
    FImpl->Wake.Clear();
}
