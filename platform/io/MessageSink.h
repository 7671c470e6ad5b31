#pragma once
// Window messages from worker threads to the user-interface thread.
//
// A link's I/O thread reports to the main window in two ways: a posted
// message (queued, the sender goes on at once) and a synchronous hand-over
// (the sender waits until the handler on the UI thread has returned). The
// hand-over must never deadlock: called on the UI thread it runs the handler
// directly, and a waiting sender is released by a stop request on the token it
// passed, after which the handler is guaranteed not to run any more.
//
// The Qt side (platform/ui) implements this for a form; tests use fakes.

#include <cstdint>
#include <stop_token>

namespace tiro::io {

struct WindowMessage {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;

    // Queues the message for the UI thread and returns at once.
    virtual void Post(const WindowMessage& m) = 0;

    // Runs the receiver's handler for `m` on the UI thread and returns its
    // result once it has returned. Returns `false` without running the handler
    // when `stop` is requested before the handler started; if the handler is
    // already running, waits for it to end.
    virtual bool Send(const WindowMessage& m, std::stop_token stop, intptr_t* result = nullptr) = 0;
};

} // namespace tiro::io
