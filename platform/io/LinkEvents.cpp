/*
 * Three kernel event counters carry wake-ups from the signalling threads to the waiting one. A
 * signal adds one to a counter, ppoll reports it readable, and reading it resets it, so the
 * pending state lives in the descriptors and needs no lock here. WaitUntil loops until one event
 * has been taken, the deadline has passed or polling has failed.
 */
#include "platform/io/LinkEvents.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace tiro::io {

LinkEvents::LinkEvents()
{
    FReceive = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FTransmit = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FStop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

LinkEvents::~LinkEvents()
{
    for (int fd : {FReceive, FTransmit, FStop})
        if (fd >= 0)
            ::close(fd);
}

bool LinkEvents::Valid() const
{
    return FReceive >= 0 && FTransmit >= 0 && FStop >= 0;
}

void LinkEvents::Signal(int fd)
{
    const uint64_t one = 1;
    // The counter only overflows after 2^64 - 2 signals without a wait; a
    // failed write then still leaves the event set.
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

bool LinkEvents::Consume(int fd)
{
    uint64_t value = 0;
    // A read takes the whole count and zeroes it, so three signals make one wake-up. When the
    // count is already zero the non-blocking read fails, and the caller goes on waiting.
    return ::read(fd, &value, sizeof value) == ssize_t(sizeof value);
}

Wake LinkEvents::WaitUntil(Clock::time_point deadline, int portFd)
{
    if (!Valid())
        return Wake::Failed;
    for (;;) {
        pollfd fds[3] = {
            {portFd >= 0 ? portFd : FReceive, POLLIN, 0},
            {FTransmit, POLLIN, 0},
            {FStop, POLLIN, 0},
        };
        // Worked out anew each round, so an interrupted wait does not start its full time again. A
        // passed deadline gives zero, and ppoll then still reports events already set.
        const auto now = Clock::now();
        const auto left = deadline > now ? deadline - now : Clock::duration::zero();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
        const int n = ::ppoll(fds, 3, &ts, nullptr);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Wake::Failed;
        }
        if (n == 0) {
            // ppoll may wake a little early; only a passed deadline is a time-out.
            if (Clock::now() >= deadline)
                return Wake::Timeout;
            continue;
        }
        if (portFd >= 0) {
            // Readable comes before the error flags, so bytes left behind by a hang-up are still
            // read.
            if (fds[0].revents & POLLIN)
                return Wake::Receive;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return Wake::PortError;
        } else if ((fds[0].revents & POLLIN) && Consume(FReceive)) {
            return Wake::Receive;
        }
        if ((fds[1].revents & POLLIN) && Consume(FTransmit))
            return Wake::Transmit;
        if ((fds[2].revents & POLLIN) && Consume(FStop))
            return Wake::Stop;
        if (fds[1].revents & (POLLERR | POLLNVAL) || fds[2].revents & (POLLERR | POLLNVAL))
            return Wake::Failed;
    }
}

} // namespace tiro::io
