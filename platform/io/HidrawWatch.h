#pragma once
// Watches a folder (the system's /dev) for hidraw nodes being created,
// removed or given new permissions, without polling: one thread sleeps on an
// inotify descriptor and a stop descriptor. A burst of changes (udev creates
// a node, then sets its owner and mode) is reported once: `changed` runs
// again only after `Acknowledge` has been called.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace tiro::io {

class HidrawWatch {
public:
    // `changed` runs on the watch's own thread.
    explicit HidrawWatch(std::function<void()> changed);
    ~HidrawWatch();
    HidrawWatch(const HidrawWatch&) = delete;
    HidrawWatch& operator=(const HidrawWatch&) = delete;

    // False when the folder cannot be watched or the thread cannot start.
    bool Start(const std::string& folder);
    // Ends the thread; returns when it has ended.
    void Stop();
    // The change reported last has been dealt with; the next one is reported.
    void Acknowledge() { FPending = false; }

private:
    void Run();

    std::function<void()> FChanged;
    int FInotify = -1;
    int FStopFd = -1;
    std::atomic<bool> FPending{false};
    std::thread FThread;
};

} // namespace tiro::io
