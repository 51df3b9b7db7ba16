// The serial ports of this machine, found by scanning the tty devices: on-board ports (/dev/ttyS*)
// that the driver reports as real UARTs, USB adapters (/dev/ttyUSB*, /dev/ttyACM*) and their stable
// names under /dev/serial/by-id. This list stands in for the platform's registry list of serial ports.
#pragma once

#include "framework/core/Types.h"

#include <vector>

// Device paths of the serial ports, sorted case-insensitively. A by-id name and the device it points
// to are both listed (either may be configured as the port name). Devices in use by another program
// or closed to this user are listed too: they exist, and opening them gives the reason.
std::vector<AnsiString> EnumerateSerialPorts();

// The same scan under other roots (devDir for /dev, sysDir for /sys/class/tty); for tests.
std::vector<AnsiString> EnumerateSerialPortsIn(const AnsiString& devDir, const AnsiString& sysDir);
