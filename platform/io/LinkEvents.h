#pragma once
// The wake-up events of a link's I/O thread: receive, transmit and stop.
//
// Each event is auto-reset: a wait returns one event and clears only that
// one; signalling twice before the wait collapses into one wake-up. When
// several are set the wait serves them in the order receive, transmit, stop.
// A link that reads a port itself (the serial link) passes the port's
// descriptor, which then takes the place of the receive event.

#include <chrono>

namespace tiro::io {

enum class Wake {
    Receive,   // the receive event, or the port has bytes to read
    Transmit,
    Stop,
    PortError, // the port reports an error or hang-up
    Timeout,
    Failed,    // the wait itself failed
};

class LinkEvents {
public:
    using Clock = std::chrono::steady_clock;

    LinkEvents();
    ~LinkEvents();
    LinkEvents(const LinkEvents&) = delete;
    LinkEvents& operator=(const LinkEvents&) = delete;

    // False when the system gave no event descriptors.
    bool Valid() const;

    void SignalReceive() { Signal(FReceive); }
    void SignalTransmit() { Signal(FTransmit); }
    void SignalStop() { Signal(FStop); }

    // Waits until an event is set or `deadline` has passed. `portFd` < 0:
    // no port. A readable port is not consumed here; the caller reads it.
    Wake WaitUntil(Clock::time_point deadline, int portFd = -1);

private:
    static void Signal(int fd);
    static bool Consume(int fd);

    int FReceive = -1;
    int FTransmit = -1;
    int FStop = -1;
};

} // namespace tiro::io
