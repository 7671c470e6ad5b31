#pragma once
// The simulated unit behind a pseudo-terminal, standing in for the unit on
// a serial line: the editor opens SlavePath() as it would open a serial port.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/sim/FdIo.h"
#include "tests/sim/SimUnit.h"

namespace tiro::sim {

class SimPty {
public:
    explicit SimPty(SimUnit& unit);
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    // Opens the pseudo-terminal in raw mode and starts serving it.
    bool Start(std::string* error = nullptr);
    void Stop();

    // The path the editor opens, e.g. /dev/pts/7.
    std::string SlavePath() const;
    // True once the unit closed the pseudo-terminal (its Disconnect switch);
    // the path is gone then.
    bool Closed() const { return closed_.load(); }

private:
    void Run();
    void CloseFds();

    SimUnit& unit_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up between openings
    std::string slavePath_;
    std::unique_ptr<StopSignal> stop_;
    std::thread thread_;
    std::atomic<bool> closed_{false};
};

} // namespace tiro::sim
