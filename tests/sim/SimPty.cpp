/*
 * Serves a simulated unit over a pseudo-terminal from a background thread: bytes read from the
 * master side are fed to a session, and the answer plans it yields are carried out on that same
 * descriptor. Start opens the pair and launches the thread; Stop signals it, joins it and closes
 * both ends, as does the destructor. A plan that disconnects, or a failed write, makes the thread
 * close the pair itself.
 */
#include "tests/sim/SimPty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tiro::sim {

SimPty::SimPty(SimUnit& unit) : unit_(unit) {}

SimPty::~SimPty()
{
    Stop();
}

bool SimPty::Start(std::string* error)
{
    // A thread that has ended by itself stays joinable, so Start refuses until Stop has joined it.
    if (thread_.joinable()) {
        if (error) *error = "already started";
        return false;
    }
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B115200);
    ::cfsetospeed(&raw, B115200);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        if (error) *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(master_);
    slavePath_ = name;
    closed_ = false;
    // A new signal for each run, so one raised by an earlier Stop cannot end the new thread at
    // once.
    stop_ = std::make_unique<StopSignal>();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimPty::Stop()
{
    if (thread_.joinable()) {
        stop_->Signal();
        thread_.join();
    }
    // Closed only after the join, when the thread can no longer be polling or writing to these
    // descriptors.
    CloseFds();
}

void SimPty::CloseFds()
{
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    // The -1 lets a later call skip what is already closed, as when Stop follows a disconnect.
    master_ = slave_ = -1;
}

std::string SimPty::SlavePath() const
{
    return slavePath_;
}

void SimPty::Run()
{
    SimSession session(unit_, Transport::Pty);
    for (;;) {
        pollfd fds[2] = {{stop_->Fd(), POLLIN, 0}, {master_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        uint8_t buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            // EIO while no one has the slave open cannot happen (we hold it);
            // anything else ends the unit's serial port.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            return;
        }
        // One read may complete several requests or none, so the plans are carried out in the
        // order the session returns them.
        for (const auto& plan : session.Feed(std::span<const uint8_t>(buf, static_cast<size_t>(n)))) {
            const PlanResult r = ExecutePlan(master_, plan, *stop_, [&](auto at) { unit_.NoteAnswered(plan.request, at); });
            if (r == PlanResult::Stopped)
                return;
            if (r == PlanResult::Disconnect || r == PlanResult::WriteFailed) {
                closed_ = true;  // before the hang-up, so a peer that sees it can rely on Closed()
                CloseFds();
                return;
            }
        }
    }
}

} // namespace tiro::sim
