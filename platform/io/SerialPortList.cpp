/*
 * Builds the port list from a directory of tty entries, then appends the paths from the
 * environment without looking at them. A number comes from the name alone: the base of its family,
 * plus the index, plus one, which leaves 0 free to mean no port. Nothing is sorted here.
 */
#include "platform/io/SerialPortList.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tiro::io {

namespace {
struct Family {
    const char* prefix;
    int base;
};
// The bases lie 100 apart and an index stays below 100, so families never overlap: ttyS99 is 100
// and ttyUSB0 is 101.
constexpr Family kFamilies[] = {{"ttyUSB", 100}, {"ttyACM", 200}, {"ttyAMA", 300}, {"ttyS", 0}};

int trailingNumber(const std::string& s, size_t from) {
    // An empty tail is refused, and the limit of four digits keeps atoi from overflowing.
    if (from >= s.size() || s.size() - from > 4) return -1;
    for (size_t i = from; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    return std::atoi(s.c_str() + from);
}
} // namespace

int SerialPortNumber(const std::string& name) {
    for (const Family& f : kFamilies) {
        std::string prefix = f.prefix;
        if (name.rfind(prefix, 0) == 0) {
            int n = trailingNumber(name, prefix.size());
            // ttyUSB3 gives 100 + 3 + 1 = 104. A known family with an unusable index ends here
            // with 0 and does not fall through to the 400s.
            return n >= 0 && n < 100 ? f.base + n + 1 : 0;
        }
    }
    if (name.rfind("tty", 0) == 0) {
        size_t digits = name.find_first_of("0123456789");
        int n = digits == std::string::npos ? -1 : trailingNumber(name, digits);
        return n >= 0 && n < 100 ? 400 + n + 1 : 0;
    }
    return 0;
}

std::vector<SerialPortInfo> ListSerialPorts(const std::string& sysClassTty, const std::string& devDir) {
    namespace fs = std::filesystem;
    std::vector<SerialPortInfo> ports;
    std::error_code ec;
    // With the error code a directory that cannot be read ends the loop instead of throwing, and
    // the extra paths are still added.
    for (fs::directory_iterator it(sysClassTty, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only ttys with hardware behind them are serial ports.
        if (!fs::exists(it->path() / "device", ec)) continue;
        int number = SerialPortNumber(name);
        if (number == 0) continue;
        ports.push_back({(fs::path(devDir) / name).string(), number});
    }
    if (const char* extra = std::getenv("TIRO_EXTRA_SERIAL_PORTS")) {
        std::string list = extra;
        int number = 901;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            // Empty items use up no number: "a::b" gives a 901 and b 902.
            if (end > start) ports.push_back({list.substr(start, end - start), number++});
            start = end + 1;
        }
    }
    return ports;
}

} // namespace tiro::io
