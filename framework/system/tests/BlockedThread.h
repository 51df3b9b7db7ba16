// For tests that must act while another thread is inside a blocking call: the thread tells its
// kernel id, and the test waits, with a deadline, until the kernel reports that thread asleep.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

inline int CurrentThreadId()
{
    return static_cast<int>(::syscall(SYS_gettid));
}

// True once the thread is asleep in the kernel (state S in /proc), false when timeoutMs passed first.
inline bool WaitUntilBlocked(int threadId, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat(path);
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which is in parentheses and may hold blanks.
        std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S')
            return true;
        std::this_thread::yield();
    }
    return false;
}

// How often the calling thread has gone to sleep in the kernel of its own accord so far.
inline long VoluntarySwitches()
{
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

} // namespace testsupport
