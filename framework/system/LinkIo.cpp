// Waiting on link descriptors with an eventfd as the wake-up, so a blocking link call can be ended
// from another thread without closing a descriptor under its feet.

#include "framework/system/LinkIo.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace LinkIo {

TWakeEvent::TWakeEvent()
{
    FFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FFd < 0)
        throw EOSError("Cannot create a wake-up event: " + ErrorText(errno));
}

TWakeEvent::~TWakeEvent()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TWakeEvent::Signal()
{
    FSignalled = true;
    std::uint64_t one = 1;
    // A full counter (never reached in practice) still leaves the event readable, so the result can be ignored.
    [[maybe_unused]] ssize_t n = ::write(FFd, &one, sizeof one);
}

void TWakeEvent::Clear()
{
    std::uint64_t value = 0;
    while (::read(FFd, &value, sizeof value) > 0) {
    }
    // Lowered after the event is drained: a Signal() in between leaves the event set for the waits.
    FSignalled = false;
}

bool TWakeEvent::IsSignalled() const
{
    return FSignalled.load();
}

TWaitResult WaitFd(int fd, bool forWrite, int timeoutMs, const TWakeEvent* wake)
{
    pollfd fds[2];
    fds[0] = {fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    nfds_t count = 1;
    if (wake) {
        fds[1] = {wake->Handle(), POLLIN, 0};
        count = 2;
    }
    Int64 deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (deadline >= 0) {
            Int64 left = deadline - NowMs();
            wait = left < 0 ? 0 : static_cast<int>(left);
        }
        int rc = ::poll(fds, count, wait);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            throw EOSError("Waiting on a link failed: " + ErrorText(errno));
        }
        if (wake && (fds[1].revents & POLLIN))
            return TWaitResult::Woken;
        if (rc > 0 && fds[0].revents != 0) {
            bool readable = (fds[0].revents & (forWrite ? POLLOUT : POLLIN)) != 0;
            if (!readable && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
                return TWaitResult::HangUp;
            return TWaitResult::Ready;
        }
        if (deadline >= 0 && NowMs() >= deadline)
            return TWaitResult::TimedOut;
    }
}

bool Pause(const TWakeEvent& wake, Int64 microseconds)
{
    using namespace std::chrono;
    const auto until = steady_clock::now() + std::chrono::microseconds(microseconds);
    pollfd p{wake.Handle(), POLLIN, 0};
    for (;;) {
        const auto left = duration_cast<nanoseconds>(until - steady_clock::now()).count();
        if (left <= 0)
            return false;
        timespec span{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        int rc = ::ppoll(&p, 1, &span, nullptr);
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            throw EOSError("Waiting on a link failed: " + ErrorText(errno));
    }
}

AnsiString ErrorText(int errorCode)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = ::strerror_r(errorCode, buffer, sizeof buffer);
    return text ? AnsiString(text) : AnsiString("error ") + std::to_string(errorCode);
}

Int64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Int64 NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace LinkIo
