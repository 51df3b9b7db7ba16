// Scanning the tty devices for serial ports. The kernel creates /dev/ttyS0-31 whether or not a UART
// sits behind them, so on-board ports count only when the driver reports a port type; USB adapters
// exist only while plugged in and are checked by opening them without waiting for carrier.

#include "framework/system/SerialPortList.h"
#include "framework/core/SysUtils.h"
#include "framework/system/Registry.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<AnsiString> ListDirectory(const AnsiString& dir)
{
    std::vector<AnsiString> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        AnsiString name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}

bool HasPrefixAndNumber(const AnsiString& name, const AnsiString& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A character device that the tty layer serves: opened without waiting for carrier and checked with
// isatty. A device that exists but is busy or closed to this user still counts.
bool AnswersAsTty(const AnsiString& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES || errno == EPERM;
    bool tty = ::isatty(fd) != 0;
    ::close(fd);
    return tty;
}

// An on-board port is real when its driver reports a UART type (0 means no port at that address).
// sysfs tells without opening the device; the driver is asked only when sysfs has no answer.
bool IsRealOnBoardPort(const AnsiString& devPath, const AnsiString& sysTypePath)
{
    struct stat st {};
    if (::stat(devPath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    std::ifstream typeFile(sysTypePath);
    int type = -1;
    if (typeFile >> type)
        return type != 0;
    int fd = ::open(devPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

} // namespace

std::vector<AnsiString> EnumerateSerialPortsIn(const AnsiString& devDir, const AnsiString& sysDir)
{
    std::vector<AnsiString> ports;
    for (const AnsiString& name : ListDirectory(devDir)) {
        AnsiString path = devDir + "/" + name;
        if (HasPrefixAndNumber(name, "ttyS")) {
            if (IsRealOnBoardPort(path, sysDir + "/" + name + "/type"))
                ports.push_back(path);
        } else if (HasPrefixAndNumber(name, "ttyUSB") || HasPrefixAndNumber(name, "ttyACM")) {
            if (AnswersAsTty(path))
                ports.push_back(path);
        }
    }
    // Stable names of USB adapters: links to the devices above. A link is listed when what it points
    // to is a tty (a stale link to an unplugged adapter is not).
    const AnsiString byId = devDir + "/serial/by-id";
    for (const AnsiString& name : ListDirectory(byId)) {
        AnsiString path = byId + "/" + name;
        if (AnswersAsTty(path))
            ports.push_back(path);
    }
    std::sort(ports.begin(), ports.end(), [](const AnsiString& a, const AnsiString& b) {
        int byText = CompareText(a, b);
        return byText != 0 ? byText < 0 : a < b;
    });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

std::vector<AnsiString> EnumerateSerialPorts()
{
    return EnumerateSerialPortsIn("/dev", "/sys/class/tty");
}

// The registry's list of serial ports comes from this scan. Registered when the program starts;
// the comm calls refer to SerialPortListLinked so that a program using them always links this unit.
namespace {

struct TSerialPortListRegistration {
    TSerialPortListRegistration() { SetSerialPortEnumerator(EnumerateSerialPorts); }
} SerialPortListRegistration;

} // namespace

extern const bool SerialPortListLinked = true;
