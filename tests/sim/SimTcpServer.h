#pragma once
// The simulated unit behind a TCP listening socket, as the unit serves its
// network port. Each accepted connection has its own frame assembler; the
// unit answers on the connection the request came from.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/FdIo.h"
#include "tests/sim/SimUnit.h"

namespace tiro::sim {

class SimTcpServer {
public:
    explicit SimTcpServer(SimUnit& unit);
    ~SimTcpServer();
    SimTcpServer(const SimTcpServer&) = delete;
    SimTcpServer& operator=(const SimTcpServer&) = delete;

    // Listens on `address` (dotted IPv4) and `port`; port 0 takes a free one,
    // see Port(). Returns false with a reason in `error` when it cannot.
    bool Start(const std::string& address, uint16_t port, std::string* error = nullptr);
    // Closes every connection and the listening socket; waits for the server
    // thread. Safe to call more than once.
    void Stop();

    uint16_t Port() const { return port_.load(); }
    size_t AcceptedConnections() const { return accepted_.load(); }
    size_t OpenConnections() const { return open_.load(); }
    // Connections the unit dropped by its Disconnect switch, and when.
    size_t DroppedConnections() const { return dropped_.load(); }
    std::vector<std::chrono::steady_clock::time_point> Drops() const;
    // When each connection closed, by either end, in order. A peer that
    // closed while the unit waited out an answer's delay closed then, and
    // is counted open no more (unless it had sent frames the unit had yet to
    // take: then once the unit took them), not once the unit was done with
    // the answer.
    std::vector<std::chrono::steady_clock::time_point> Closures() const;
    // When a peer hung up while the unit waited out an answer's delay, as
    // it hung up, whenever its close is noted.
    std::vector<std::chrono::steady_clock::time_point> HangUps() const;
    // Whether `n` closures (hang-ups) have been noted, waiting up to `within`
    // for them.
    bool WaitForClosures(size_t n, std::chrono::milliseconds within) const;
    bool WaitForHangUps(size_t n, std::chrono::milliseconds within) const;

private:
    void Run();

    SimUnit& unit_;
    int listenFd_ = -1;
    std::unique_ptr<StopSignal> stop_;
    std::thread thread_;
    std::atomic<uint16_t> port_{0};
    std::atomic<size_t> accepted_{0};
    std::atomic<size_t> open_{0};
    std::atomic<size_t> dropped_{0};
    mutable std::mutex closuresMutex_;
    mutable std::condition_variable noted_;
    std::vector<std::chrono::steady_clock::time_point> closures_;
    std::vector<std::chrono::steady_clock::time_point> drops_;
    std::vector<std::chrono::steady_clock::time_point> hangUps_;
};

} // namespace tiro::sim
