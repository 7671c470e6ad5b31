#pragma once
// The editor dials the unit's default address and opens the serial ports it
// finds, so the benchmarks that start it always run in a private network
// namespace: the program starts itself again through the project's isolate
// script (TIRO_ISOLATE_PATH), where 192.168.1.101 is loopback.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchapp {

// This program's own path.
inline std::string SelfPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    return self;
}

// Returns when the environment variable `marker` says the program already
// runs in the namespace; otherwise starts it again there with the same
// arguments and does not return (false when that could not be done).
inline bool RunIsolated(const char* marker, int argc, char** argv) {
    if (std::getenv(marker)) return true;
    setenv(marker, "1", 1);
    std::string self = SelfPath();
    if (self.empty()) return false;
    std::vector<char*> args = {const_cast<char*>("sh"), const_cast<char*>(TIRO_ISOLATE_PATH), self.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv("/bin/sh", args.data());
    std::perror("cannot start the isolate script");
    return false;
}

} // namespace benchapp
