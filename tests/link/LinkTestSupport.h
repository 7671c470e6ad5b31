#pragma once
// Fakes for the link tests: owner windows (message sinks) and a write port.

#include "link/LinkMessages.h"
#include "platform/io/MessageSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <initializer_list>
#include <vector>

namespace linktest {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Waits until `pred` holds or `limit` passes; returns whether it held.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Posted {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    Clock::time_point at;
};

// Records what the link posts and the frames it hands over; the handler runs
// on the thread that hands the frame over (the link's I/O thread).
class DirectSink : public tiro::io::MessageSink {
public:
    // The handler of WM_LINK_FRAME; a frame counts as handed over once it
    // has returned.
    void SetOnFrame(std::function<void(const Bytes&)> fn)
    {
        std::lock_guard g(FLock);
        FOnFrame = std::move(fn);
    }

    void Post(const tiro::io::WindowMessage& m) override
    {
        std::lock_guard g(FLock);
        FPosted.push_back({m.msg, m.wParam, m.lParam, Clock::now()});
    }

    bool Send(const tiro::io::WindowMessage& m, std::stop_token stop, intptr_t* result) override
    {
        if (stop.stop_requested())
            return false;
        Handle(m);
        if (result)
            *result = 0;
        return true;
    }

    std::vector<Posted> PostedMessages() const
    {
        std::lock_guard g(FLock);
        return FPosted;
    }
    std::vector<Bytes> Frames() const
    {
        std::lock_guard g(FLock);
        return FFrames;
    }
    std::vector<uint32_t> FrameMessages() const
    {
        std::lock_guard g(FLock);
        return FFrameMsgs;
    }
    size_t FrameCount() const
    {
        std::lock_guard g(FLock);
        return FFrames.size();
    }

protected:
    void Handle(const tiro::io::WindowMessage& m)
    {
        const Bytes frame = *reinterpret_cast<const Bytes*>(m.wParam);
        std::function<void(const Bytes&)> hook;
        {
            std::lock_guard g(FLock);
            hook = FOnFrame;
        }
        if (hook)
            hook(frame);
        std::lock_guard g(FLock);
        FFrames.push_back(frame);
        FFrameMsgs.push_back(m.msg);
    }

    std::function<void(const Bytes&)> FOnFrame;

    mutable std::mutex FLock;
    std::vector<Posted> FPosted;
    std::vector<Bytes> FFrames;
    std::vector<uint32_t> FFrameMsgs;
};

// An owner whose handler runs on a thread of its own, the way the main window
// handles a frame on the user-interface thread while the I/O thread waits.
class UiThreadSink : public DirectSink {
public:
    UiThreadSink() : FUi([this](std::stop_token st) { Loop(st); }) {}
    ~UiThreadSink() override
    {
        {
            std::lock_guard g(FTaskLock);
            FQuit = true;
        }
        FCv.notify_all();
    }

    bool Send(const tiro::io::WindowMessage& m, std::stop_token stop, intptr_t* result) override
    {
        auto task = std::make_shared<Task>();
        task->fn = [this, m] { Handle(m); };
        // As the windows' own hand-over does: a stop requested before the
        // handler starts cancels it, even before the sender has woken.
        task->stop = stop;
        {
            std::lock_guard g(FTaskLock);
            if (stop.stop_requested())
                return false;
            FTasks.push_back(task);
            ++FSendsWaiting;
        }
        FCv.notify_all();
        std::stop_callback wake(stop, [this] {
            std::lock_guard g(FTaskLock);
            FCv.notify_all();
        });
        std::unique_lock lk(FTaskLock);
        FCv.wait(lk, [&] { return task->done || (stop.stop_requested() && !task->started); });
        --FSendsWaiting;
        if (!task->done) {
            task->cancelled = true;
            return false;
        }
        if (result)
            *result = 0;
        return true;
    }

    // Runs `fn` on the UI thread and waits for it.
    void RunOnUi(std::function<void()> fn)
    {
        auto task = std::make_shared<Task>();
        task->fn = std::move(fn);
        {
            std::lock_guard g(FTaskLock);
            FTasks.push_back(task);
        }
        FCv.notify_all();
        std::unique_lock lk(FTaskLock);
        FCv.wait(lk, [&] { return task->done; });
    }

    // Hand-overs waiting for the UI thread or being handled.
    int SendsWaiting() const
    {
        std::lock_guard g(FTaskLock);
        return FSendsWaiting;
    }

private:
    struct Task {
        std::function<void()> fn;
        std::stop_token stop;
        bool started = false, done = false, cancelled = false;
    };

    void Loop(std::stop_token)
    {
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lk(FTaskLock);
                FCv.wait(lk, [&] { return FQuit || !FTasks.empty(); });
                if (FTasks.empty())
                    return;
                task = FTasks.front();
                FTasks.pop_front();
                if (task->cancelled || task->stop.stop_requested()) {
                    task->cancelled = true;
                    FCv.notify_all();
                    continue;
                }
                task->started = true;
            }
            task->fn();
            {
                std::lock_guard g(FTaskLock);
                task->done = true;
            }
            FCv.notify_all();
        }
    }

    mutable std::mutex FTaskLock;
    std::condition_variable FCv;
    std::deque<std::shared_ptr<Task>> FTasks;
    int FSendsWaiting = 0;
    bool FQuit = false;
    std::jthread FUi; // last: starts after the members above exist
};

struct Written {
    Bytes bytes;
    Clock::time_point at;
};

// The write port of a link under test: records every write; `onWrite` runs
// on the I/O thread after recording (a fake unit answers from there).
class FakePort {
public:
    // Runs on the writing thread; a write counts once the hook has returned.
    void SetOnWrite(std::function<void(const Bytes&)> fn)
    {
        std::lock_guard g(FLock);
        FOnWrite = std::move(fn);
    }

    void Write(std::span<const uint8_t> bytes)
    {
        const auto at = Clock::now();
        Bytes copy(bytes.begin(), bytes.end());
        std::function<void(const Bytes&)> hook;
        {
            std::lock_guard g(FLock);
            hook = FOnWrite;
        }
        if (hook)
            hook(copy);
        std::lock_guard g(FLock);
        FWrites.push_back({copy, at});
    }
    std::vector<Written> Writes() const
    {
        std::lock_guard g(FLock);
        return FWrites;
    }
    size_t Count() const
    {
        std::lock_guard g(FLock);
        return FWrites.size();
    }

private:
    mutable std::mutex FLock;
    std::function<void(const Bytes&)> FOnWrite;
    std::vector<Written> FWrites;
};

// The frames a port was given, in order.
inline std::vector<Bytes> WrittenFrames(const FakePort& port)
{
    std::vector<Bytes> out;
    for (const auto& w : port.Writes())
        out.push_back(w.bytes);
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline auto PortFn(const std::shared_ptr<FakePort>& port)
{
    return [port](std::span<const uint8_t> bytes) { port->Write(bytes); };
}

// Frames as the editor sends and the unit answers (no LCmd needed here).
inline Bytes Request(uint8_t unit, uint8_t code, Bytes payload = {})
{
    Bytes f;
    f.reserve(payload.size() + 9);
    for (uint8_t b : {uint8_t(0x10), uint8_t(0x02), uint8_t(0x00), unit, uint8_t(payload.size() + 1), code})
        f.push_back(b);
    for (uint8_t b : payload)
        f.push_back(b);
    f.push_back(0x10);
    f.push_back(0x03);
    uint8_t x = 0;
    for (uint8_t b : f)
        x ^= b;
    f.push_back(x);
    return f;
}

inline Bytes Answer(uint8_t unit, uint8_t code, Bytes payload = {})
{
    Bytes f = Request(0, code, std::move(payload));
    f[2] = unit;
    f[3] = 0;
    f.back() = 0;
    for (size_t i = 0; i + 1 < f.size(); ++i)
        f.back() ^= f[i];
    return f;
}

} // namespace linktest
