// TCP listener and server-side connections on POSIX sockets with poll().

#include "framework/system/TcpServer.h"
#include "framework/system/LinkIo.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns an errno value into an ETcpError that reads "what: system text". The code is passed in
// rather than read here, so a caller can save errno before its own cleanup overwrites it.
[[noreturn]] void Raise(const AnsiString& what, int code)
{
    throw ETcpError(what + ": " + LinkIo::ErrorText(code));
}

void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

struct TTcpConnection::TImpl {
    // Minus one means closed; the methods test for a negative value before they use the
    // descriptor.
    int Fd = -1;
    // Set by a hang-up, an end of stream or a failed send, and never cleared. Read and IsOpen heed
    // it, while Write looks only at Fd and learns of a lost peer from send itself.
    std::atomic<bool> PeerClosed{false};
    AnsiString PeerAddress;
    LinkIo::TWakeEvent Wake;
};

TTcpConnection::TTcpConnection(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

TTcpConnection::~TTcpConnection()
{
    Close();
}

AnsiString TTcpConnection::Read(int maxCount, int timeoutMs)
{
    // The maxCount test also protects the cast to size_t below, where a negative count would
    // become a huge buffer size.
    if (FImpl->Fd < 0 || FImpl->PeerClosed || maxCount <= 0)
        return AnsiString();
    auto result = LinkIo::WaitFd(FImpl->Fd, false, timeoutMs, &FImpl->Wake);
    if (result == LinkIo::TWaitResult::HangUp)
        FImpl->PeerClosed = true;
    if (result != LinkIo::TWaitResult::Ready)
        return AnsiString();
    // The buffer starts at full size and is cut to what arrived: with maxCount 4096 and 10 bytes
    // waiting, recv returns 10 and the string shrinks to 10.
    AnsiString data(static_cast<size_t>(maxCount), '\0');
    for (;;) {
        ssize_t n = ::recv(FImpl->Fd, data.data(), data.size(), 0);
        if (n > 0) {
            data.resize(static_cast<size_t>(n));
            return data;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Readiness is only a hint. The socket is non-blocking, so a false wake-up ends in an
        // empty result, possibly before timeoutMs is up, and PeerClosed stays false.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return AnsiString();
        // Orderly close or a reset: either way the connection is over.
        FImpl->PeerClosed = true;
        return AnsiString();
    }
}

void TTcpConnection::Write(const AnsiString& data, int timeoutMs)
{
    if (FImpl->Fd < 0)
        throw ETcpError("The connection is closed");
    // One deadline covers the whole transfer, so partial sends don't restart the clock: with
    // timeoutMs 1000, a wait that begins after 400 ms gets at most 600.
    const Int64 deadline = timeoutMs < 0 ? -1 : LinkIo::NowMs() + timeoutMs;
    size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default
        // ends the process, instead of returning an error.
        ssize_t n = ::send(FImpl->Fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int wait = -1;
            if (deadline >= 0) {
                Int64 left = deadline - LinkIo::NowMs();
                // An overdue deadline becomes a zero wait, because a negative value would mean
                // waiting without limit.
                wait = left < 0 ? 0 : static_cast<int>(left);
            }
            // Reached only when the send buffer is full, so data that fits at once goes out
            // without a look at the deadline or the wake event.
            auto result = LinkIo::WaitFd(FImpl->Fd, true, wait, &FImpl->Wake);
            if (result == LinkIo::TWaitResult::Woken)
                throw ETcpError("Sending to " + FImpl->PeerAddress + " was interrupted");
            if (result == LinkIo::TWaitResult::TimedOut)
                throw ETcpError("Sending to " + FImpl->PeerAddress + " timed out: the peer does not read");
            // Ready and HangUp both return to send; after a hang-up, send reports the actual
            // error.
            continue;
        }
        FImpl->PeerClosed = true;
        Raise("Cannot send to " + FImpl->PeerAddress, errno);
    }
}

void TTcpConnection::Close(bool reset)
{
    if (FImpl->Fd < 0)
        return;
    if (reset) {
        // Linger switched on with zero seconds makes close discard unsent data and send a reset.
        linger abortive{1, 0};
        ::setsockopt(FImpl->Fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(FImpl->Fd);
    // Makes a second Close, such as the destructor's, do nothing; the system may already have
    // given the old number to another descriptor.
    FImpl->Fd = -1;
}

bool TTcpConnection::IsOpen() const
{
    return FImpl->Fd >= 0 && !FImpl->PeerClosed;
}

AnsiString TTcpConnection::GetPeerAddress() const
{
    return FImpl->PeerAddress;
}

void TTcpConnection::Interrupt()
{
    // Leaves the connection open: a waiting Read returns empty, and a waiting Write raises
    // ETcpError, perhaps with part of its data already sent.
    FImpl->Wake.Signal();
}

void TTcpConnection::ClearInterrupt()
{
    FImpl->Wake.Clear();
}

struct TTcpServer::TImpl {
    int Fd = -1;
    int Port = 0;
    LinkIo::TWakeEvent Wake;
};

TTcpServer::TTcpServer() : FImpl(std::make_unique<TImpl>()) {}

TTcpServer::~TTcpServer()
{
    Close();
}

void TTcpServer::Listen(int port, const AnsiString& host)
{
    // The old listener goes first, so a Listen that fails leaves the server not listening,
    // whatever its state before.
    Close();
    if (port < 0 || port > 65535)
        throw ETcpError("Port " + std::to_string(port) + " is not a valid TCP port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw ETcpError("\"" + host + "\" is not an IPv4 address to listen on");
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Raise("Cannot create a socket", errno);
    // Lets the port be bound again while connections from an earlier listener linger in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const AnsiString where = host + ":" + std::to_string(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first because close may change errno.
        int code = errno;
        ::close(fd);
        Raise("Cannot listen on " + where, code);
    }
    if (::listen(fd, 16) != 0) {
        int code = errno;
        ::close(fd);
        Raise("Cannot listen on " + where, code);
    }
    // Reads back the bound address, since for port 0 the system's choice is known only now.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // A client can vanish between poll and accept; a blocking accept would then hang past the
    // deadline and ignore Interrupt.
    SetNonBlocking(fd);
    FImpl->Fd = fd;
    FImpl->Port = ntohs(address.sin_port);
}

int TTcpServer::GetPort() const
{
    return FImpl->Port;
}

bool TTcpServer::IsListening() const
{
    return FImpl->Fd >= 0;
}

std::unique_ptr<TTcpConnection> TTcpServer::Accept(int timeoutMs)
{
    if (FImpl->Fd < 0)
        throw ETcpError("The server is not listening");
    Int64 deadline = timeoutMs < 0 ? -1 : LinkIo::NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (deadline >= 0) {
            Int64 left = deadline - LinkIo::NowMs();
            wait = left < 0 ? 0 : static_cast<int>(left);
        }
        if (LinkIo::WaitFd(FImpl->Fd, false, wait, &FImpl->Wake) != LinkIo::TWaitResult::Ready)
            return nullptr;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // On Linux an accepted socket doesn't inherit O_NONBLOCK from the listener, so it is
        // requested here; Read and Write rely on EAGAIN.
        int fd = ::accept4(FImpl->Fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // The client may have gone between the wake-up and the accept; wait for the next one.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                continue;
            Raise("Cannot accept a connection", errno);
        }
        // Sends small writes at once instead of holding them back until earlier data is
        // acknowledged.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto impl = std::make_unique<TTcpConnection::TImpl>();
        impl->Fd = fd;
        char text[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        impl->PeerAddress = AnsiString(text) + ":" + std::to_string(ntohs(peer.sin_port));
        // The constructor is private and open to this class as a friend, which std::make_unique is
        // not.
        return std::unique_ptr<TTcpConnection>(new TTcpConnection(std::move(impl)));
    }
}

void TTcpServer::Close()
{
    if (FImpl->Fd >= 0) {
        ::close(FImpl->Fd);
        FImpl->Fd = -1;
    }
    FImpl->Port = 0;
}

void TTcpServer::Interrupt()
{
    FImpl->Wake.Signal();
}

void TTcpServer::ClearInterrupt()
{
    FImpl->Wake.Clear();
}
