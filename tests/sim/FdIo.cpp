/*
 * Waits and writes for a simulated unit that must be able to stop at any blocking point.
 * StopSignal wraps a pipe whose read end joins each poll, so a stop from another thread wakes a
 * delay or a write that waits for room. ExecutePlan walks the chunks of a plan, waits out each
 * delay, hands the bytes to WriteAll and passes on the first result that is not Done.
 */
#include "tests/sim/FdIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tiro::sim {

StopSignal::StopSignal()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = fds[0];
        write_ = fds[1];
    }
}

StopSignal::~StopSignal()
{
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
}

void StopSignal::Signal()
{
    const char b = 1;
    // The byte is never read, so the pipe stays readable for every waiter.
    [[maybe_unused]] auto n = ::write(write_, &b, 1);
}

bool StopSignal::Signalled() const
{
    return WaitFor(std::chrono::milliseconds{0});
}

bool StopSignal::WaitFor(std::chrono::milliseconds d) const
{
    const auto end = std::chrono::steady_clock::now() + d;
    for (;;) {
        // Rounded up: poll() may also wake a little early, so a delayed
        // answer never leaves before the delay it was given.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{read_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (r > 0)
            return true;
        // A zero return before the deadline goes round again with the time that is left, and so
        // does an interrupted poll.
        if (r == 0 && std::chrono::steady_clock::now() >= end)
            return false;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

void SetNonBlocking(int fd)
{
    // F_SETFL replaces all the status flags, so the present ones are read first and kept.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

PlanResult WriteAll(int fd, std::span<const uint8_t> bytes, const StopSignal& stop)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process. A pseudo-terminal is no socket, so ENOTSOCK leads to plain
        // write().
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w > 0) { done += static_cast<size_t>(w); continue; }
            if (w < 0 && errno != EAGAIN && errno != EINTR) return PlanResult::WriteFailed;
        } else if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return PlanResult::WriteFailed;
        }
        // Reached only when nothing could be written. The stop is looked at here alone, so bytes
        // that find room still go out after a stop.
        pollfd p[2] = {{fd, POLLOUT, 0}, {stop.Fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return PlanResult::WriteFailed;
        if (p[1].revents & POLLIN)
            return PlanResult::Stopped;
        if (p[0].revents & (POLLERR | POLLNVAL))
            return PlanResult::WriteFailed;
    }
    return PlanResult::Done;
}

namespace {

// Waits `d` unless stopped first (true); a hang-up of the peer on `fd`
// meanwhile is told once, as it comes, and the wait goes on.
bool WaitNotingHangUp(int fd, std::chrono::milliseconds d, const StopSignal& stop,
                      const std::function<void(std::chrono::steady_clock::time_point)>& hungUp)
{
    const auto end = std::chrono::steady_clock::now() + d;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return stop.Signalled();
        pollfd p[2] = {{stop.Fd(), POLLIN, 0}, {fd, POLLRDHUP, 0}};
        const int r = ::poll(p, 2, static_cast<int>(left.count()));
        // When poll itself fails, the hang-up can no longer be watched, but the delay is still
        // kept.
        if (r < 0 && errno != EINTR)
            return stop.WaitFor(left);
        if (p[0].revents & POLLIN)
            return true;
        // The hang-up stays set once it has come, and polling for it again would return at once
        // each time. The rest of the wait therefore watches the stop only.
        if (p[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
            hungUp(std::chrono::steady_clock::now());
            return stop.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
        }
    }
}

} // namespace

PlanResult ExecutePlan(int fd, const AnswerPlan& plan, const StopSignal& stop,
                       const std::function<void(std::chrono::steady_clock::time_point)>& answered,
                       const std::function<void(std::chrono::steady_clock::time_point)>& hungUp)
{
    for (size_t i = 0; i < plan.chunks.size(); ++i) {
        const OutChunk& chunk = plan.chunks[i];
        // A chunk without a delay goes straight to the write, with no look at the stop.
        const bool stopped = chunk.delayBefore.count() > 0 &&
                             (hungUp ? WaitNotingHangUp(fd, chunk.delayBefore, stop, hungUp) : stop.WaitFor(chunk.delayBefore));
        if (stopped)
            return PlanResult::Stopped;
        const auto writing = std::chrono::steady_clock::now();
        const PlanResult r = WriteAll(fd, chunk.bytes, stop);
        if (r != PlanResult::Done)
            return r;
        // With answerChunks 2 in a plan of three chunks, the call comes after index 1, before the
        // third chunk's delay.
        if (i + 1 == plan.answerChunks && answered)
            answered(writing);
    }
    // The disconnect is only reported; closing the descriptor is left to the caller.
    return plan.disconnect ? PlanResult::Disconnect : PlanResult::Done;
}

} // namespace tiro::sim
