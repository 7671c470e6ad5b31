#include "platform/io/StoppableThread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace tiro::io {

struct StoppableThread::Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false; // the owner has stored the thread handle
    bool done = false;
};

StoppableThread::~StoppableThread()
{
    RequestStop();
    if (!FThread.joinable())
        return;
    // The owner waits with its own limit before this; here a body that still
    // runs is only let go, never waited for.
    if (IsCurrentThread())
        FThread.detach();
    else
        Join(std::chrono::nanoseconds(0));
}

bool StoppableThread::Start(Body body)
{
    if (FStarted)
        return false;
    auto done = std::make_shared<Done>();
    try {
        FThread = std::thread([done, body = std::move(body), token = FStop.get_token()] {
            {
                // The body may ask about its own thread (Join, IsCurrentThread);
                // it starts only once the handle is stored.
                std::unique_lock lock(done->mutex);
                done->cv.wait(lock, [&] { return done->ready; });
            }
            body(token);
            std::lock_guard guard(done->mutex);
            done->done = true;
            done->cv.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    FDone = done;
    FStarted = true;
    {
        std::lock_guard guard(done->mutex);
        done->ready = true;
    }
    done->cv.notify_all();
    return true;
}

void StoppableThread::RequestStop()
{
    FStop.request_stop();
}

bool StoppableThread::Join(std::chrono::nanoseconds timeout)
{
    if (!FThread.joinable())
        return FStarted;
    if (IsCurrentThread())
        return false;
    bool ended;
    {
        std::unique_lock lock(FDone->mutex);
        ended = FDone->cv.wait_for(lock, timeout, [&] { return FDone->done; });
    }
    if (ended)
        FThread.join();
    else
        FThread.detach();
    return ended;
}

bool StoppableThread::Running() const
{
    if (!FDone)
        return false;
    std::lock_guard guard(FDone->mutex);
    return !FDone->done;
}

} // namespace tiro::io
