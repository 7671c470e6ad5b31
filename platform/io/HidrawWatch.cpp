/*
 * Sleeps on inotify and calls back when an entry of the folder whose name begins with "hidraw"
 * changes. Start makes both descriptors before the thread, Run polls them without a timeout, and
 * Stop writes to the eventfd to wake it. FPending stays set from one report until Acknowledge, so
 * changes in between raise no further call.
 */
#include "platform/io/HidrawWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tiro::io {

namespace {
bool IsHidrawName(const char* name)
{
    return std::strncmp(name, "hidraw", 6) == 0;
}
} // namespace

HidrawWatch::HidrawWatch(std::function<void()> changed) : FChanged(std::move(changed)) {}

HidrawWatch::~HidrawWatch()
{
    Stop();
}

bool HidrawWatch::Start(const std::string& folder)
{
    if (FThread.joinable())
        return false;
    FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FStopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
    if (FInotify < 0 || FStopFd < 0 || ::inotify_add_watch(FInotify, folder.c_str(), mask) < 0) {
        Stop();
        return false;
    }
    try {
        FThread = std::thread([this] { Run(); });
    } catch (...) {
        Stop();
        return false;
    }
    return true;
}

void HidrawWatch::Stop()
{
    if (FThread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(FStopFd, &one, sizeof one);
        FThread.join();
    }
    // Closed only after the join, because Run polls both. The -1 makes a second Stop harmless, and
    // the check lets Start call this when only one descriptor was opened.
    for (int* fd : {&FInotify, &FStopFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void HidrawWatch::Run()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{FInotify, POLLIN, 0}, {FStopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        bool hidraw = false;
        // Reads until the non-blocking descriptor is empty, so the events already waiting lead to
        // one call at most.
        for (;;) {
            const ssize_t n = ::read(FInotify, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A lost queue may have hidden anything: look again.
                if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && IsHidrawName(event->name)))
                    hidraw = true;
                // Records vary in length: `len` counts the name with its padding.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        // `hidraw` is tested first, so that other entries never set FPending and hold back a real
        // change.
        if (hidraw && !FPending.exchange(true) && FChanged)
            FChanged();
    }
}

} // namespace tiro::io
