// The first read of a settings store of 3,000, 30,000 and 100,000 keys side by side under one key
// (names with a letter beyond ASCII, each key with one value), as a program's start meets it: the time
// the first key takes to open and the peak memory of the process after it. Prints figures; asserts
// nothing. Each size runs in a child process, so the memory figures do not add up.

#include "framework/system/Registry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Measure(int keys, const std::filesystem::path& home)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n";
    for (int i = 0; i < keys; ++i)
        text += "\r\n[HKEY_CURRENT_USER\\Software\\Bench\\Komora \xC4\x8D" + std::to_string(i) +
                "]\r\n\"WindowLeft\"=dword:" + std::to_string(10000000 + i) + "\r\n";
    text += "\r\n; End of settings\r\n";
    std::filesystem::create_directories(home / "vapordeck");
    std::ofstream(home / "vapordeck" / "registry.reg", std::ios::binary) << text;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    const auto start = std::chrono::steady_clock::now();
    TRegistry registry;
    const bool opened = registry.OpenKeyReadOnly("\\Software\\Bench\\KOMORA \xC4\x8C" + std::to_string(keys / 2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%7d keys (%5.1f MB file): first read %8.3f s, peak memory %6.1f MB%s\n", keys,
                static_cast<double>(text.size()) / 1e6, seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
                opened ? "" : "  (the key was not found)");
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/vd-registry-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::filesystem::path home = pattern;
    int status = 0;
    for (int keys : {3000, 30000, 100000}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            Measure(keys, home);
            std::fflush(stdout);
            _exit(0);
        }
        int result = 0;
        if (child < 0 || waitpid(child, &result, 0) != child || !WIFEXITED(result) || WEXITSTATUS(result) != 0)
            status = 1;
    }
    std::filesystem::remove_all(home);
    return status;
}
