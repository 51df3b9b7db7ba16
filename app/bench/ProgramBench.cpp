// The program's benchmark: starts vapordeck (offscreen) on a database with 16 active kilns against 16
// simulated controllers, and prints the time from the start until every chamber window is online and
// then the CPU time the program used per minute of wall time while all 16 poll. Twice: through the
// gateway on the loopback, which answers at once (the most answers the program can be given), and on a
// serial line paced at 9600 baud, as a real bus is. A program that prints figures, not a test.
//   vapordeck-bench VAPORDECK_EXE [MINUTES [LINK]]   (MINUTES of measurement per link, default 1;
//                                                    LINK "gateway" or "serial" for that link alone)
// VAPORDECK_BENCH_WRAPPER, when set, is put before the program on its command line (a profiler such as
// "valgrind --tool=callgrind --instr-atstart=no"); it must run the program in its own process, which
// the figures then count. Each minute's line is printed as the minute ends, so a script can start and
// stop the profiler's counting on them.

#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "tools/kvsim/KvSimulator.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int KilnCount = 16;
constexpr int FirstAddress = 10;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// utime + stime of the process (or of one of its threads: "PID/task/TID"), in clock ticks, from /proc;
// -1 when it is gone.
long long CpuTicks(const std::string& pid)
{
    const std::string stat = ReadText("/proc/" + pid + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            return utime + stime;
        }
    }
    return -1;
}

// The address of a controller read request "EOT g g u u mnemonic ENQ" when it asks for mnemonic.
int ReadAddress(const AnsiString& request, const AnsiString& mnemonic)
{
    if (request.size() != 6 + mnemonic.size() || request[0] != '\x04' || request.back() != '\x05' ||
        request.compare(5, mnemonic.size(), mnemonic) != 0)
        return -1;
    return (request[1] - '0') * 10 + (request[3] - '0');
}

// The kilns online: a controller is online once it is polled for its cyclic values, i.e. asked for its
// first measured value a second time (the whole-table read asks once).
int OnlineCount(const TKvSimulator& simulator)
{
    std::map<int, int> reads;
    for (const TKvLogEntry& entry : simulator.GetRequestLog()) {
        const int address = ReadAddress(entry.Request, "1PV");
        if (address >= 0 && entry.Answered)
            ++reads[address];
    }
    int online = 0;
    for (const auto& [address, count] : reads)
        online += count >= 2;
    return online;
}

// The start command a master writes to chamber 1 of a controller.
AnsiString StartChamberOne(int address)
{
    const char group = static_cast<char>('0' + address / 10);
    const char unit = static_cast<char>('0' + address % 10);
    const AnsiString text = "1KS>0100\x03";
    char bcc = 0;
    for (char c : text)
        bcc = static_cast<char>(bcc ^ c);
    return AnsiString("\x04") + group + group + unit + unit + "\x02" + text + bcc;
}

// One run of the program on a link of its own; false when it failed (the reason is printed).
bool RunScenario(const std::string& program, bool serial, int minutes)
{
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("vd-bench-" + std::to_string(random()));
    fs::create_directories(folder / "config" / "vapordeck");
    struct TCleanUp {
        fs::path Folder;
        std::string PidFile;
        ~TCleanUp()
        {
            const std::string pid = ReadText(PidFile);
            if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos)
                (void)std::system(("kill " + pid.substr(0, pid.find('\n')) + " 2>/dev/null").c_str());
            std::error_code ignored;
            fs::remove_all(Folder, ignored);
        }
    } cleanUp{folder, (folder / "vapordeck.pid").string()};

    // The plant: 16 controllers of the three models, chamber 1 running on each.
    // Every request counted (the simulator's own log keeps only the latest hundred thousand); made before
    // the simulator, so it outlives the simulator's threads.
    std::atomic<size_t> requestCount{0};
    TKvSimulator simulator;
    const TKvModel models[] = {TKvModel::KV14, TKvModel::KV12, TKvModel::KV11};
    for (int i = 0; i < KilnCount; ++i) {
        simulator.AddDevice(FirstAddress + i, models[i % 3]);
        simulator.Exchange(StartChamberOne(FirstAddress + i));
    }
    std::string linkSettings;
    if (serial) {
        simulator.SetBaudRate(9600);
        const AnsiString line = simulator.StartPty((folder / "bus").string());
        linkSettings = "\"ConnectionType\"=dword:00000000\n\"CommPort\"=\"" + line + "\"\n\"BaudRate\"=dword:00000003\n";
    } else {
        char port[16];
        std::snprintf(port, sizeof port, "%08x", simulator.StartTcp(0));
        linkSettings = std::string("\"ConnectionType\"=dword:00000001\n\"TcpIpAddress\"=\"127.0.0.1\"\n\"TcpPort\"=dword:") +
                       port + "\n";
    }
    const char* const label = serial ? "serial line at 9600 baud" : "gateway on the loopback";
    simulator.SetOnRequest([&requestCount](const TKvLogEntry&) { requestCount.fetch_add(1, std::memory_order_relaxed); });

    CreateVapordeckDatabase(VapordeckDatabasePath(folder.string()));
    {
        TADOConnection connection(nullptr);
        connection.SetConnectionString(VapordeckConnectionString(folder.string()));
        connection.Open();
        for (int i = 0; i < KilnCount; ++i) {
            TParameters parameters;
            parameters.CreateParameter("name", ftWideString, pdInput, 50,
                                       TDbValue(AnsiString("Komora ") + std::to_string(i + 1)));
            parameters.CreateParameter("adr", ftInteger, pdInput, 0, TDbValue(FirstAddress + i));
            parameters.CreateParameter("type", ftInteger, pdInput, 0, TDbValue(i % 3));
            connection.Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES (:name, :adr, :type, 1)",
                               parameters);
        }
    }

    // The program's settings store: the database folder and the link, with the line that says the file is whole.
    {
        std::ofstream store(folder / "config" / "vapordeck" / "registry.reg");
        store << "Windows Registry Editor Version 5.00\n\n"
              << "[HKEY_CURRENT_USER\\Software\\TARVO Ferovantix\\Vapordeck]\n\"Baza\"=\"" << folder.string() << "\"\n\n"
              << "[HKEY_CURRENT_USER\\Software\\TARVO Ferovantix\\Vapordeck\\Connection]\n" << linkSettings
              << "\n; End of settings\n";
    }

    const fs::path ticksFile = folder / "clk_tck";
    (void)std::system(("getconf CLK_TCK >'" + ticksFile.string() + "'").c_str());
    const long long ticksPerSecond = std::max(1LL, std::atoll(ReadText(ticksFile).c_str()));

    const char* const wrapper = std::getenv("VAPORDECK_BENCH_WRAPPER");
    const std::string wrapped = wrapper && *wrapper ? std::string(wrapper) + " " : std::string();
    const TClock::time_point start = TClock::now();
    const std::string command = "(cd '" + folder.string() + "' && exec env XDG_CONFIG_HOME='" +
                                (folder / "config").string() + "' QT_QPA_PLATFORM=offscreen " + wrapped + "'" +
                                program + "' >'" +
                                (folder / "vapordeck.log").string() + "' 2>&1) & echo $! >'" + cleanUp.PidFile + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "vapordeck-bench: cannot start %s\n", program.c_str());
        return false;
    }
    std::string pid;
    while (pid.empty() && TClock::now() - start < std::chrono::seconds(10)) {
        pid = ReadText(cleanUp.PidFile);
        if (!pid.empty() && pid.back() == '\n')
            pid.pop_back();
        else
            pid.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    while (OnlineCount(simulator) < KilnCount) {
        if (TClock::now() - start > std::chrono::minutes(5) || CpuTicks(pid) < 0) {
            std::fprintf(stderr, "vapordeck-bench: %s: only %d of %d kilns came online\n%s", label,
                         OnlineCount(simulator), KilnCount, ReadText(folder / "vapordeck.log").c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double onlineSeconds = std::chrono::duration<double>(TClock::now() - start).count();
    std::printf("%s: start until all %d chamber windows are online: %.2f s\n", label, KilnCount, onlineSeconds);
    std::fflush(stdout);

    // The user-interface thread is the process's first thread; the bus worker and the toolkit's helpers
    // are the others.
    const std::string uiThread = pid + "/task/" + pid;
    for (int minute = 1; minute <= minutes; ++minute) {
        simulator.ClearRequestLog();
        const size_t requestsBefore = requestCount.load();
        const long long before = CpuTicks(pid);
        const long long uiBefore = CpuTicks(uiThread);
        const TClock::time_point from = TClock::now();
        std::this_thread::sleep_until(from + std::chrono::minutes(1));
        const long long after = CpuTicks(pid);
        const long long uiAfter = CpuTicks(uiThread);
        const double wall = std::chrono::duration<double>(TClock::now() - from).count();
        if (before < 0 || after < 0) {
            std::fprintf(stderr, "vapordeck-bench: the program ended\n%s", ReadText(folder / "vapordeck.log").c_str());
            return false;
        }
        const double cpu = double(after - before) / double(ticksPerSecond);
        const double uiCpu = double(uiAfter - uiBefore) / double(ticksPerSecond);
        const size_t requests = requestCount.load() - requestsBefore;
        std::printf("%s: minute %d with %d kilns online: %.2f s CPU in %.1f s wall = %.2f %% of one core, of which "
                    "the UI thread %.2f %% (%zu bus requests)\n",
                    label, minute, KilnCount, cpu, wall, 100.0 * cpu / wall, 100.0 * uiCpu / wall, requests);
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string link = argc == 4 ? argv[3] : "";
    if (argc < 2 || argc > 4 || (argc == 4 && link != "gateway" && link != "serial")) {
        std::fprintf(stderr, "usage: vapordeck-bench VAPORDECK_EXE [MINUTES [gateway|serial]]\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int minutes = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
    bool ok = true;
    if (link != "serial")
        ok = RunScenario(program, false, minutes) && ok;
    if (link != "gateway")
        ok = RunScenario(program, true, minutes) && ok;
    return ok ? 0 : 1;
}
