#pragma once
// The serial ports of this machine, as the connect window scans them.
//
// A port is a tty with a device behind it in /sys/class/tty (the kernel's
// virtual consoles and pseudo-terminals have none). Each gets a stable port
// number from its kind and index, so the scan order does not depend on the
// order the system lists them in: ttyS0.. are 1.., ttyUSB0.. 101.., ttyACM0..
// 201.., ttyAMA0.. 301.., any other 401... Paths listed in the environment
// variable TIRO_EXTRA_SERIAL_PORTS (separated by ':'), such as the slave of a
// simulated unit's pseudo-terminal, come after them, numbered from 901.

#include <string>
#include <vector>

namespace tiro::io {

struct SerialPortInfo {
    std::string path;  // /dev/ttyUSB0
    int number = 0;
};

// Ports found under `sysClassTty` (normally /sys/class/tty), devices taken
// from `devDir` (normally /dev), then the extra paths; in the order found.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& sysClassTty = "/sys/class/tty",
                                            const std::string& devDir = "/dev");

// The stable number of a port name such as "ttyUSB3"; 0 when it has none.
int SerialPortNumber(const std::string& name);

} // namespace tiro::io
