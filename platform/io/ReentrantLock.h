#pragma once
// The lock of a link: the send path takes it and then calls into the engine's
// write, which takes it again on the same thread.

#include <mutex>

namespace tiro::io {

class ReentrantLock {
public:
    void lock() { FMutex.lock(); }
    void unlock() { FMutex.unlock(); }
    bool try_lock() { return FMutex.try_lock(); }

private:
    std::recursive_mutex FMutex;
};

using ReentrantGuard = std::lock_guard<ReentrantLock>;

} // namespace tiro::io
