// The line client on POSIX sockets. Disconnect may come from another thread while a read waits: it
// shuts the socket down (which ends the wait) and closes the descriptor only after the reader and
// writer have left, so a descriptor number is never reused under a running call.

#include "framework/system/IdTCPClient.h"
#include "framework/system/LinkIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

struct TIdTCPClient::TImpl {
    std::mutex StateLock;       // guards Fd against Disconnect
    std::mutex ReadLock;
    std::mutex WriteLock;
    std::atomic<int> Fd{-1};
    std::atomic<bool> Closing{false};
    std::atomic<bool> PeerClosed{false};
    AnsiString Buffer;          // under ReadLock: bytes received and not yet returned
    // Under ReadLock: a line longer than the limit was reported; its bytes up to the next terminator
    // are dropped as they come, so the lines after it read as they were sent.
    bool DroppingOverLongLine = false;
    AnsiString Target;
    // Under ReadLock: the receive time-out the socket has now (SO_RCVTIMEO, ms; 0 none, -1 not known).
    Int64 ReceiveLimitMs = -1;
};

namespace {

// A wait in recv may end this much after its deadline, so that one receive time-out set on the socket
// serves the reads of many lines that each wait (nearly) the same time.
constexpr Int64 ReceiveLimitSlackMs = 10;

[[noreturn]] void RaiseSocket(const AnsiString& what, int code)
{
    throw EIdSocketError(what + ": " + LinkIo::ErrorText(code), code);
}

// Waits for fd; the deadline is absolute (negative: none).
LinkIo::TWaitResult WaitUntil(int fd, bool forWrite, Int64 deadline)
{
    int wait = -1;
    if (deadline >= 0) {
        Int64 left = deadline - LinkIo::NowMs();
        wait = left < 0 ? 0 : static_cast<int>(std::min<Int64>(left, 0x7FFFFFFF));
    }
    return LinkIo::WaitFd(fd, forWrite, wait, nullptr);
}

// Gives the socket the receive time-out limitMs (0: none) unless the one it has (`current`, -1: not
// known) ends a wait at the same deadline or a little after; false when the socket cannot take one.
bool SetReceiveLimit(int fd, Int64& current, Int64 limitMs)
{
    if (current < 0)
        return false;
    // A limit already set that ends the wait at the deadline, or a little after it, stays.
    if (limitMs == 0 ? current == 0 : current >= limitMs && current <= limitMs + ReceiveLimitSlackMs)
        return true;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(limitMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((limitMs % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        current = -1;
        return false;
    }
    current = limitMs;
    return true;
}

// Drops at once what the system holds of an over-long line, without waiting, in large reads: a peer
// that flooded is then behind the client in one call, not in one small read per call. The bytes up to
// the line's terminator go; those after it stay in buffer for the next lines (and dropping ends). Takes
// no more than the system held when called, so a peer that goes on flooding cannot keep it here.
void DropHeldRun(int fd, const AnsiString& term, AnsiString& buffer, bool& dropping)
{
    int held = 0;
    if (::ioctl(fd, FIONREAD, &held) != 0 || held <= 0)
        return;
    // On the stack: a flood read into fresh heap blocks, call after call, is memory the process keeps.
    char chunk[32 * 1024];
    size_t left = static_cast<size_t>(held);
    while (left > 0 && dropping) {
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, left), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;   // nothing more now, or an end or error the read itself will meet
        left -= static_cast<size_t>(n);
        buffer.append(chunk, static_cast<size_t>(n));
        const size_t at = buffer.find(term);
        if (at != AnsiString::npos) {
            buffer.erase(0, at + term.size());
            dropping = false;
            return;
        }
        // Only the bytes that may begin the terminator are kept.
        buffer.erase(0, buffer.size() - std::min(buffer.size(), term.size() - 1));
    }
}

} // namespace

TIdTCPClient::TIdTCPClient(TComponent* owner) : TComponent(owner), FImpl(std::make_unique<TImpl>()) {}

TIdTCPClient::~TIdTCPClient()
{
    Disconnect();
}

void TIdTCPClient::Connect()
{
    std::scoped_lock guard(FImpl->StateLock, FImpl->ReadLock, FImpl->WriteLock);
    if (FImpl->Fd >= 0)
        throw EIdAlreadyConnected("Already connected.");
    const AnsiString target = FHost + ":" + std::to_string(FPort);
    if (FHost.empty())
        throw EIdSocketError("Cannot connect: no host given", EINVAL);
    if (FPort <= 0 || FPort > 65535)
        throw EIdSocketError("Cannot connect to " + target + ": the port is not valid", EINVAL);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(FHost.c_str(), std::to_string(FPort).c_str(), &hints, &found);
    if (rc != 0)
        throw EIdSocketError("Cannot resolve host \"" + FHost + "\": " + ::gai_strerror(rc),
                             rc == EAI_SYSTEM ? errno : EHOSTUNREACH);
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);

    const Int64 deadline = FConnectTimeout > 0 ? LinkIo::NowMs() + FConnectTimeout : -1;
    int lastError = ECONNREFUSED;
    bool timedOut = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            auto wait = WaitUntil(fd, true, deadline);
            if (wait == LinkIo::TWaitResult::TimedOut) {
                ::close(fd);
                timedOut = true;
                break;
            }
            int soError = 0;
            socklen_t length = sizeof soError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
            result = soError == 0 ? 0 : -1;
            errno = soError;
        }
        if (result != 0) {
            lastError = errno;
            ::close(fd);
            continue;
        }
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Connected: reads that wait now wait in recv itself, under the socket's receive time-out;
        // every call that must not wait says so (MSG_DONTWAIT).
        // A socket that stays non-blocking is waited on with poll instead (ReceiveLimitMs -1).
        int flags = ::fcntl(fd, F_GETFL);
        const bool blocking = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
        FImpl->ReceiveLimitMs = blocking ? 0 : -1;
        FImpl->Buffer.clear();
        FImpl->DroppingOverLongLine = false;
        FImpl->PeerClosed = false;
        FImpl->Closing = false;
        FImpl->Target = target;
        FImpl->Fd = fd;
        return;
    }
    if (timedOut)
        throw EIdConnectTimeout("Connect to " + target + " timed out after " + std::to_string(FConnectTimeout) + " ms");
    RaiseSocket("Cannot connect to " + target, lastError);
}

void TIdTCPClient::Disconnect()
{
    {
        std::lock_guard<std::mutex> guard(FImpl->StateLock);
        if (FImpl->Fd < 0)
            return;
        FImpl->Closing = true;
        ::shutdown(FImpl->Fd, SHUT_RDWR);
    }
    std::scoped_lock guard(FImpl->StateLock, FImpl->ReadLock, FImpl->WriteLock);
    if (FImpl->Fd >= 0) {
        ::close(FImpl->Fd);
        FImpl->Fd = -1;
    }
    FImpl->Buffer.clear();
    FImpl->DroppingOverLongLine = false;
    FImpl->PeerClosed = false;
    FImpl->Closing = false;
}

bool TIdTCPClient::Connected()
{
    // A read in progress on another thread must not make this wait: it answers from what is known.
    std::unique_lock<std::mutex> guard(FImpl->ReadLock, std::try_to_lock);
    int fd = FImpl->Fd;
    if (fd < 0 || FImpl->Closing)
        return false;
    if (!guard.owns_lock())
        return !FImpl->PeerClosed;
    if (!FImpl->PeerClosed) {
        // Pick up what has arrived so an orderly close by the peer is noticed without a read.
        // Bounded as a line is: what does not fit stays with the system (whose window then holds the
        // peer back) until ReadLn takes the buffer, so a peer that floods cannot grow this process.
        char chunk[4096];
        while (FImpl->Buffer.size() <= static_cast<size_t>(std::max(FMaxLineLength, 0)) + sizeof chunk) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                FImpl->Buffer.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                FImpl->PeerClosed = true;
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    return !FImpl->PeerClosed || !FImpl->Buffer.empty();
}

void TIdTCPClient::Write(const AnsiString& bytes)
{
    std::lock_guard<std::mutex> guard(FImpl->WriteLock);
    int fd = FImpl->Fd;
    if (fd < 0 || FImpl->Closing)
        throw EIdNotConnected("Not Connected");
    if (FImpl->PeerClosed)
        throw EIdConnClosedGracefully("Connection Closed Gracefully.");
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitUntil(fd, true, -1);
            if (FImpl->Closing)
                throw EIdNotConnected("Not Connected");
            continue;
        }
        if (FImpl->Closing)
            throw EIdNotConnected("Not Connected");
        RaiseSocket("Cannot send to " + FImpl->Target, errno);
    }
}

void TIdTCPClient::WriteLn(const AnsiString& text)
{
    Write(text + "\r\n");
}

AnsiString TIdTCPClient::ReadLn(const AnsiString& terminator, int timeoutMs)
{
    std::lock_guard<std::mutex> guard(FImpl->ReadLock);
    FReadLnTimedOut = false;
    const AnsiString term = terminator.empty() ? AnsiString("\r\n") : terminator;
    int timeout = timeoutMs == IdTimeoutDefault ? FReadTimeout : timeoutMs;
    // Only the two named values wait without limit; any other negative argument (a time-out that
    // went wrong on its way here) looks once and returns, rather than hang on a silent peer.
    const bool unlimited = timeout == IdTimeoutInfinite || (timeoutMs == IdTimeoutDefault && timeout <= 0);
    const Int64 deadline = unlimited ? -1 : LinkIo::NowMs() + std::max(timeout, 0);
    size_t searchFrom = 0;
    // An answer that is already there costs one call, as does one that has to be waited for: a read
    // waits in recv itself, under the socket's receive time-out.
    bool first = true;
    for (;;) {
        size_t at = FImpl->Buffer.find(term, searchFrom);
        if (at != AnsiString::npos && FImpl->DroppingOverLongLine) {
            // The end of the over-long line: what follows is the next line.
            FImpl->Buffer.erase(0, at + term.size());
            FImpl->DroppingOverLongLine = false;
            searchFrom = 0;
            continue;
        }
        if (at != AnsiString::npos) {
            AnsiString line = FImpl->Buffer.substr(0, at);
            FImpl->Buffer.erase(0, at + term.size());
            return line;
        }
        if (FImpl->DroppingOverLongLine || FImpl->Buffer.size() > static_cast<size_t>(std::max(FMaxLineLength, 0))) {
            // Only the bytes that may begin the terminator are kept; the rest of the run is dropped,
            // so the buffer stays bounded however long the peer goes on without a line end.
            const size_t keep = std::min(FImpl->Buffer.size(), term.size() - 1);
            FImpl->Buffer.erase(0, FImpl->Buffer.size() - keep);
            searchFrom = 0;
            const bool told = FImpl->DroppingOverLongLine;
            FImpl->DroppingOverLongLine = true;
            if (FImpl->Fd >= 0 && !FImpl->Closing)
                DropHeldRun(FImpl->Fd, term, FImpl->Buffer, FImpl->DroppingOverLongLine);
            if (!told) {
                // Told once per over-long line; the next read goes on dropping what is left of it.
                throw EIdReadLnMaxLineLengthExceeded("Max line length exceeded: more than " +
                                                     std::to_string(FMaxLineLength) + " bytes without a line end");
            }
            if (!FImpl->DroppingOverLongLine)
                continue;   // its end came: what follows is the next line
        }
        // The terminator may straddle the bytes already searched and the next ones.
        searchFrom = FImpl->Buffer.size() >= term.size() ? FImpl->Buffer.size() - term.size() + 1 : 0;
        int fd = FImpl->Fd;
        if (fd < 0 || FImpl->Closing)
            throw EIdNotConnected("Not Connected");
        if (FImpl->PeerClosed) {
            // What is left can never become a line.
            FImpl->Buffer.clear();
            throw EIdConnClosedGracefully("Connection Closed Gracefully.");
        }
        char chunk[4096];
        ssize_t n;
        const Int64 limit = deadline < 0 ? 0 : deadline - LinkIo::NowMs();
        if (deadline >= 0 && limit <= 0) {
            // No time to wait (any more): a read without time looks once.
            if (!first) {
                FReadLnTimedOut = true;
                return AnsiString();
            }
            n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        } else if (SetReceiveLimit(fd, FImpl->ReceiveLimitMs, limit)) {
            n = ::recv(fd, chunk, sizeof chunk, 0);
        } else {
            // The socket takes no receive time-out: look first, then wait for the bytes and take them.
            if (!first && WaitUntil(fd, false, deadline) == LinkIo::TWaitResult::TimedOut) {
                FReadLnTimedOut = true;
                return AnsiString();
            }
            n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        }
        first = false;
        if (n > 0) {
            FImpl->Buffer.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline >= 0 && LinkIo::NowMs() >= deadline) {
                FReadLnTimedOut = true;
                return AnsiString();
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (FImpl->Closing)
            throw EIdNotConnected("Not Connected");
        if (n == 0) {
            FImpl->PeerClosed = true;
            continue;
        }
        int code = errno;
        FImpl->PeerClosed = true;
        RaiseSocket("Connection to " + FImpl->Target + " lost", code);
    }
}
