// Files for tests: a scratch folder of the test's own, removed with the object, and whole files read and
// written as bytes.
#pragma once

#include "framework/core/SysUtils.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

class TScratchFolder {
public:
    explicit TScratchFolder(const char* prefix = "vd-test-")
    {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::filesystem::create_directories(FPath);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    AnsiString File(const char* name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// How many times the file was replaced (a temporary renamed over it) while `write` ran.
inline int CountFileReplacements(const AnsiString& file, const std::function<void()>& write)
{
    const AnsiString folder = file.substr(0, file.rfind('/'));
    const AnsiString name = file.substr(file.rfind('/') + 1);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return -1;
    // The temporary files' creations come between the replacements, so that the kernel does not fold
    // replacements that follow each other into one event.
    if (inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE) < 0) {
        close(watch);
        return -1;
    }
    write();
    int replacements = 0;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name)
                ++replacements;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return replacements;
}

// The whole file; empty when it cannot be read.
inline AnsiString ReadBytes(const AnsiString& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const AnsiString& fileName, const AnsiString& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes a FIFO (a named pipe) that no one writes to: opening it to read waits for a writer for ever.
inline void MakeFifo(const AnsiString& fileName)
{
    ::mkfifo(fileName.c_str(), 0600);
}

// Runs the action on a thread of its own and tells whether it ended by itself. An action that waits on
// the FIFO (its open or its reads) is set free after a long while by a writer that opens the FIFO and
// fills it, so the test reports the fault instead of hanging; false then.
inline bool EndsWithoutAFifoWriter(const AnsiString& fifo, const std::function<void()>& action)
{
    std::packaged_task<void()> task(action);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    while (!ended) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            const std::string junk(65536, '\0');
            [[maybe_unused]] const ssize_t written = ::write(fd, junk.data(), junk.size());
            ::close(fd);
        }
        if (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            break;
    }
    runner.join();
    try {
        done.get();
    } catch (...) {
    }
    return ended;
}
