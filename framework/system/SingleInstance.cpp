// The single-instance lock and the activation socket (see SingleInstance.h).

#include "framework/system/SingleInstance.h"

#include "framework/core/SysUtils.h"
#include "framework/system/EventLoop.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char ActivateRequest[] = "activate\n";

// The name as a file and socket name: letters, digits, '-', '_' and '.'; anything else becomes '_'.
AnsiString SafeName(const AnsiString& name)
{
    AnsiString safe;
    for (char c : name.substr(0, 255)) {
        const unsigned char u = static_cast<unsigned char>(c);
        safe += (std::isalnum(u) || c == '-' || c == '_' || c == '.') ? c : '_';
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_" + safe;
    return safe;
}

// An abstract socket address (no file), private to this user.
sockaddr_un SocketAddress(const AnsiString& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const AnsiString path = "vapordeck-" + IntToStr(static_cast<Int64>(getuid())) + "-" + SafeName(name);
    const size_t n = std::min(path.size(), sizeof(address.sun_path) - 2);
    std::memcpy(address.sun_path + 1, path.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

// Why the folder cannot hold this user's instance lock, or "" when it can: it must be a folder (not a
// link to one) owned by this user that neither its group nor others may write to.
AnsiString UnsafeFolderReason(const AnsiString& folder)
{
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return Format("Cannot examine the folder \"%s\" for the instance lock: %s", {folder, std::strerror(errno)});
    if (!S_ISDIR(st.st_mode))
        return Format("\"%s\" is not a folder: no instance lock is taken", {folder});
    if (st.st_uid != geteuid())
        return Format("The folder \"%s\" belongs to user %s, not to this user: no instance lock is taken",
                      {folder, IntToStr(static_cast<Int64>(st.st_uid))});
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Format("Others may write to the folder \"%s\": no instance lock is taken", {folder});
    return AnsiString();
}

}  // namespace

struct TSingleInstance::TImpl {
    int LockFd = -1;
    int ListenFd = -1;
    int WakeFds[2] = {-1, -1};
    std::thread Listener;
    std::function<void()> OnActivate;

    ~TImpl() { Close(); }

    void Close()
    {
        if (Listener.joinable()) {
            const char stop = 'x';
            [[maybe_unused]] const ssize_t n = write(WakeFds[1], &stop, 1);
            Listener.join();
        }
        for (int* fd : {&ListenFd, &WakeFds[0], &WakeFds[1], &LockFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

    void Listen()
    {
        for (;;) {
            pollfd fds[2] = {{ListenFd, POLLIN, 0}, {WakeFds[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[sizeof(ActivateRequest)] = {};
            pollfd in{client, POLLIN, 0};
            // A client that connects and says nothing is dropped after a second.
            if (poll(&in, 1, 1000) > 0) {
                const ssize_t n = read(client, buffer, sizeof(buffer) - 1);
                if (n > 0 && std::strncmp(buffer, ActivateRequest, sizeof(ActivateRequest) - 1) == 0 && OnActivate)
                    PostToUiThread(OnActivate, this);
            }
            close(client);
        }
    }
};

TSingleInstance::TSingleInstance() = default;

TSingleInstance::~TSingleInstance()
{
    Release();
}

AnsiString TSingleInstance::LockFileName(const AnsiString& name)
{
    AnsiString folder = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.empty())
        folder = "/tmp/vapordeck-" + IntToStr(static_cast<Int64>(getuid()));
    return IncludeTrailingPathDelimiter(folder) + SafeName(name) + ".lock";
}

bool TSingleInstance::GetAcquired() const
{
    return FImpl && FImpl->LockFd >= 0;
}

TInstanceClaim TSingleInstance::Acquire(const AnsiString& name, std::function<void()> onActivate)
{
    Release();
    FErrorText.clear();
    const AnsiString file = LockFileName(name);
    const AnsiString folder = ExtractFileDir(file);
    if (!DirectoryExists(folder) && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        FErrorText = Format("Cannot create the folder \"%s\" for the instance lock: %s", {folder, std::strerror(errno)});
        return icFailed;
    }
    // The folder sits where every local user may make one (/tmp): only a folder of this user that no one
    // else can write to holds a lock that means another copy of this user's program.
    FErrorText = UnsafeFolderReason(folder);
    if (!FErrorText.empty())
        return icFailed;
    auto impl = std::make_unique<TImpl>();
    impl->LockFd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (impl->LockFd < 0) {
        FErrorText = Format("Cannot open the instance lock \"%s\": %s", {file, std::strerror(errno)});
        return icFailed;
    }
    struct stat lockFile {};
    if (fstat(impl->LockFd, &lockFile) != 0 || !S_ISREG(lockFile.st_mode) || lockFile.st_uid != geteuid()) {
        FErrorText = Format("The instance lock \"%s\" is not a file of this user: no lock is taken", {file});
        return icFailed;
    }
    if (flock(impl->LockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return icHeldByAnother;
        FErrorText = Format("Cannot lock \"%s\": %s", {file, std::strerror(error)});
        return icFailed;
    }
    // The lock is ours. The socket only serves the request to come forward: without it the copy still
    // runs alone, so its failure is not a failure of the claim.
    impl->OnActivate = std::move(onActivate);
    socklen_t length = 0;
    const sockaddr_un address = SocketAddress(name, length);
    impl->ListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl->ListenFd >= 0 && bind(impl->ListenFd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        listen(impl->ListenFd, 4) == 0 && pipe2(impl->WakeFds, O_CLOEXEC) == 0) {
        TImpl* raw = impl.get();
        impl->Listener = std::thread([raw] { raw->Listen(); });
    } else {
        FErrorText = Format("No activation socket: %s", {std::strerror(errno)});
    }
    FImpl = std::move(impl);
    return icAcquired;
}

void TSingleInstance::Release()
{
    if (FImpl) {
        RemovePostedWork(FImpl.get());
        FImpl.reset();
    }
}

bool TSingleInstance::AskToActivate(const AnsiString& name)
{
    socklen_t length = 0;
    const sockaddr_un address = SocketAddress(name, length);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        sent = write(fd, ActivateRequest, sizeof(ActivateRequest) - 1) == static_cast<ssize_t>(sizeof(ActivateRequest) - 1);
    close(fd);
    return sent;
}
