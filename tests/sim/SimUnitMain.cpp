// tiro47-simunit: runs the simulated unit so the editor can be tried without
// hardware. On these machines run it inside the isolated runner, e.g.
//   tools/isolate.sh build/tests/sim/tiro47-simunit --tcp 192.168.1.101:9761
//   tiro47-simunit --pty          (prints the path to open as the serial port)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/sim/FailureSwitchText.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

using namespace tiro::sim;

namespace {

// Help, errors and the request listing all go to stderr, so stdout carries only the lines that say
// where to connect.
void Usage()
{
    std::fprintf(stderr,
        "usage: tiro47-simunit [--tcp ADDR:PORT] [--pty] [options]\n"
        "  --tcp ADDR:PORT   listen for the editor's network link (e.g. 127.0.0.1:9761)\n"
        "  --pty             serve a pseudo-terminal and print its path\n"
        "  --id N            unit ID 1..250 (default 1)\n"
        "  --ip A.B.C.D      address the unit reports over USB (default 192.168.1.101)\n"
        "  --identity TEXT   type and version text (default \"TIRO47 V010\")\n"
        "  --no-dante        report no Dante channels\n"
        "  --locked CODE     start locked with this 4-character code\n"
        "  --preset N        current preset 0..12 (default 0)\n"
        "  --image FILE      current parameters: 2208 raw image bytes\n"
        "  --latency MS      time before each answer (default 2)\n"
        "  --fail SWITCH     add a failure switch, e.g. silence,code=0x13 or\n"
        "                    delay,code=0x27,after=20,times=1,value=3000 (repeatable)\n"
        "  --quiet           do not list the requests\n");
}

bool ParseIp(const std::string& text, std::array<uint8_t, 4>& ip)
{
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return false;
    ip = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    return true;
}

// Accepts a decimal number only if it fills the whole text and lies within lo..hi, both ends
// included. Empty text fails on `end == text`, and "12ms" fails because parsing stops at the 'm'.
std::optional<long> ParseNumber(const char* text, long lo, long hi)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return std::nullopt;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    SimUnitConfig config;
    // Replaces the 0 ms default of SimUnitConfig. The help text quotes this 2, so change both
    // together.
    config.latency = std::chrono::milliseconds{2};
    std::string tcp;
    bool pty = false;
    bool quiet = false;
    std::optional<Image> image;
    std::vector<FailureRule> failures;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own `i`, so the value is consumed and not read again as an option;
        // call it once per option. The next argument is taken whatever it looks like: in "--tcp
        // --pty" the address becomes "--pty".
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](long lo, long hi) {
            const char* v = value();
            const auto n = ParseNumber(v, lo, hi);
            if (!n) {
                std::fprintf(stderr, "%s: '%s' is not a number from %ld to %ld\n", arg.c_str(), v, lo, hi);
                std::exit(2);
            }
            return *n;
        };
        if (arg == "--tcp") {
            tcp = value();
        } else if (arg == "--pty") {
            pty = true;
        } else if (arg == "--id") {
            // The range given to number() is what keeps this cast from losing bits; a wider range
            // would need a wider field.
            config.unitId = static_cast<uint8_t>(number(1, 250));
        } else if (arg == "--ip") {
            if (!ParseIp(value(), config.ip)) {
                std::fprintf(stderr, "--ip: not an IPv4 address\n");
                return 2;
            }
        } else if (arg == "--identity") {
            config.identity = value();
        } else if (arg == "--no-dante") {
            config.dantePresent = false;
        } else if (arg == "--locked") {
            const std::string code = value();
            if (code.size() > 4) {
                std::fprintf(stderr, "--locked: at most 4 characters\n");
                return 2;
            }
            // Clears the default code first, so that a short code is padded with zero bytes: "AB"
            // becomes 'A', 'B', 0, 0 and keeps no digits of the default.
            config.lockCode = {};
            std::copy(code.begin(), code.end(), config.lockCode.begin());
            config.locked = true;
        } else if (arg == "--preset") {
            config.currentPreset = static_cast<uint8_t>(number(0, 12));
        } else if (arg == "--latency") {
            config.latency = std::chrono::milliseconds{number(0, 60000)};
        } else if (arg == "--image") {
            const char* path = value();
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A file that cannot be opened sets the fail state without end-of-file, so it is
            // reported here and not as a file of 0 bytes by the size check below.
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "--image: cannot read %s\n", path);
                return 2;
            }
            // The size must match exactly, because the copy below fills an array of fixed size and
            // takes its length from the file.
            if (bytes.size() != kImageSize) {
                std::fprintf(stderr, "--image: %s has %zu bytes, not %zu\n", path, bytes.size(), kImageSize);
                return 2;
            }
            image.emplace();
            std::copy(bytes.begin(), bytes.end(), image->begin());
        } else if (arg == "--fail") {
            std::string error;
            const auto rule = ParseFailureSwitch(value(), &error);
            if (!rule) {
                std::fprintf(stderr, "--fail: %s\n", error.c_str());
                return 2;
            }
            // Rules are collected here and handed over in command-line order once the unit exists.
            failures.push_back(*rule);
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            Usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    // Without a transport nothing could reach the unit, and the program would just wait for a
    // signal.
    if (tcp.empty() && !pty) {
        Usage();
        return 2;
    }

    // Signals are taken synchronously below, so no handler runs inside the
    // server threads; block them before any thread starts.
    sigset_t signals;
    // A new thread inherits the signal mask of the thread that creates it, so blocking here also
    // covers the threads started later. A blocked SIGINT or SIGTERM stays pending until sigwait
    // takes it.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    SimUnit unit(config);
    // The image is not part of SimUnitConfig, so it is set after construction but before a
    // transport can deliver a request.
    if (image)
        unit.SetCurrentImage(*image);
    for (const auto& rule : failures)
        unit.AddFailure(rule);
    unit.ConfigureLevels([](LevelGenerator& g) { g.SetAnimated(true); });
    if (!quiet) {
        // Builds the whole line before one fprintf, so that requests arriving on different
        // transports do not mix within a line. `hex` holds exactly a space, two digits and the
        // terminator.
        unit.SetRequestObserver([](const RecordedRequest& r) {
            std::string line = "request 0x";
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", r.code);
            line += hex;
            line += " for unit " + std::to_string(r.unitId) + ":";
            for (uint8_t b : r.payload) {
                std::snprintf(hex, sizeof hex, " %02X", b);
                line += hex;
            }
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    }

    SimTcpServer server(unit);
    if (!tcp.empty()) {
        // Splits at the last colon. Text without a colon yields no port and gets the same message
        // as a bad port number.
        const auto colon = tcp.rfind(':');
        const auto port = colon == std::string::npos ? std::nullopt
                                                     : ParseNumber(tcp.c_str() + colon + 1, 0, 65535);
        if (!port) {
            std::fprintf(stderr, "--tcp: expected ADDR:PORT\n");
            return 2;
        }
        std::string error;
        if (!server.Start(tcp.substr(0, colon), static_cast<uint16_t>(*port), &error)) {
            std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
            return 1;
        }
        // Prints the port the server reports, not the number parsed from the command line.
        std::printf("listening on %s:%u\n", tcp.substr(0, colon).c_str(), server.Port());
    }
    SimPty terminal(unit);
    if (pty) {
        std::string error;
        if (!terminal.Start(&error)) {
            std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", error.c_str());
            return 1;
        }
        std::printf("serial port: %s\n", terminal.SlavePath().c_str());
    }
    // Stdout is usually fully buffered when it is not a terminal; without the flush, a script
    // reading the address or path through a pipe would wait while this program sits in sigwait.
    std::fflush(stdout);

    int sig = 0;
    // The main thread sleeps here for the rest of the run. Both Stop calls follow whether or not
    // their transport was started, and they come while `unit` still exists.
    sigwait(&signals, &sig);
    terminal.Stop();
    server.Stop();
    return 0;
}
