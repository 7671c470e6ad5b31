#pragma once
// A worker thread that can be asked to stop and waited for with a limit.
//
// When the wait runs out the thread is let go (detached) and finishes on its
// own, so its body must own, or share ownership of, everything it touches.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace tiro::io {

class StoppableThread {
public:
    using Body = std::function<void(std::stop_token)>;

    StoppableThread() = default;
    ~StoppableThread();
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // Starts the body once; false when already started or the system refused.
    bool Start(Body body);

    void RequestStop();

    // Waits up to `timeout` for the body to return. True when it did (the
    // thread is joined); false when it still runs (it is then let go). Called
    // from the thread itself it does not wait and returns false.
    bool Join(std::chrono::nanoseconds timeout);

    // True while the body has not returned.
    bool Running() const;
    bool Started() const { return FStarted; }
    bool IsCurrentThread() const { return FThread.get_id() == std::this_thread::get_id(); }

private:
    struct Done;
    std::stop_source FStop;
    std::shared_ptr<Done> FDone;
    std::thread FThread;
    bool FStarted = false;
};

} // namespace tiro::io
