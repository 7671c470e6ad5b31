#pragma once
// Small POSIX helpers shared by the simulated unit's front ends: a stop
// signal that poll() can wait on, and writes that a stop request interrupts.

#include <chrono>
#include <functional>
#include <span>

#include "tests/sim/SimUnit.h"

namespace tiro::sim {

// A pipe that becomes readable, and stays so, once Signal() was called.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Signal();
    int Fd() const { return read_; }
    bool Signalled() const;
    // Waits `d`; true when the stop came first.
    bool WaitFor(std::chrono::milliseconds d) const;

private:
    int read_ = -1;
    int write_ = -1;
};

enum class PlanResult { Done, Disconnect, WriteFailed, Stopped };

// Writes all of `bytes` to the non-blocking `fd`, waiting for room as needed.
PlanResult WriteAll(int fd, std::span<const uint8_t> bytes, const StopSignal& stop);

// Carries out an answer plan on `fd`: each chunk as one write, after its
// delay. `answered` is called once the answer has been written whole, with
// the time its last write began: the peer may read the answer, and act on
// it, before this thread gets to make the call. `hungUp` is called, once,
// should the peer close its end while a delay is waited out, when it did:
// the thread sees nothing else of the peer until the plan is done.
PlanResult ExecutePlan(int fd, const AnswerPlan& plan, const StopSignal& stop,
                       const std::function<void(std::chrono::steady_clock::time_point)>& answered = {},
                       const std::function<void(std::chrono::steady_clock::time_point)>& hungUp = {});

void SetNonBlocking(int fd);

} // namespace tiro::sim
