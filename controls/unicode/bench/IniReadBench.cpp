// Reads per second from a profile INI file shaped like a language file: a description section and
// a section of 450 texts, UTF-16LE with its mark. The language unit asks ValueExists and then
// ReadString for each text, so both are timed. Prints figures; asserts nothing.

#include "controls/unicode/Uktinifiles.h"
#include "controls/unicode/Uktsystem.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr int Keys = 450;

using Clock = std::chrono::steady_clock;

WideString Widen(const std::string& s) { return WideString(s.begin(), s.end()); }

WideString KeyName(int i) { return Widen("Str" + std::to_string(i * 7919 % 100000)); }

void WriteLanguageFile(const std::filesystem::path& path)
{
    WideString text = u"; texts of the user interface\r\n[Description]\r\nName=Benchmark\r\nCodePage=0x4E4\r\n\r\n[Strings]\r\n";
    for (int i = 0; i < Keys; ++i)
        text += KeyName(i) + u"=Text number " + Widen(std::to_string(i)) + u" of the user interface\r\n";
    const AnsiString bytes = "\xFF\xFE" + WideStringToUCS2(text);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs passes over all keys for about `seconds`; returns the calls per second.
double CallsPerSecond(double seconds, int callsPerKey, const std::function<void(const WideString&)>& call)
{
    std::vector<WideString> names;
    for (int i = 0; i < Keys; ++i)
        names.push_back(KeyName(i));
    long calls = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
        for (const WideString& name : names)
            call(name);
        calls += static_cast<long>(names.size()) * callsPerKey;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return static_cast<double>(calls) / elapsed;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vd-ini-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "language.ini";
    WriteLanguageFile(file);
    const Clock::time_point written = Clock::now();

    TUktIniFile ini(Widen(file.string()));
    long found = 0;
    const auto read = [&](const WideString& name) { found += ini.ReadString(u"Strings", name, u"").empty() ? 0 : 1; };
    const auto lookUp = [&](const WideString& name) {
        if (ini.ValueExists(u"Strings", name))
            found += ini.ReadString(u"Strings", name, u"").empty() ? 0 : 1;
    };

    std::printf("profile INI file of %d keys (UTF-16LE)\n", Keys);
    std::printf("  just written, parsed on every call: %12.0f ReadString/s\n", CallsPerSecond(0.3, 1, read));
    // A file changed less than two seconds ago is not trusted to the cache; wait until it settles.
    std::this_thread::sleep_until(written + std::chrono::milliseconds(2300));
    std::printf("  settled, parsed once:               %12.0f ReadString/s\n", CallsPerSecond(1.0, 1, read));
    std::printf("  settled, ValueExists + ReadString:  %12.0f calls/s\n", CallsPerSecond(1.0, 2, lookUp));

    std::filesystem::remove_all(folder);
    return found > 0 ? 0 : 1;
}
