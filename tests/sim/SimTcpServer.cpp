/*
 * Serves a simulated unit over TCP from one background thread. Start opens the listening socket
 * and launches the thread, whose poll loop accepts peers, feeds received bytes to a session per
 * connection and plays back the answer plans that come out. A plan is played on that same thread,
 * so a delayed answer holds up the other connections too. Times of closures, hang-ups and drops
 * are kept under closuresMutex_ for other threads to copy or wait on. Stop signals and joins the
 * thread before closing the listening socket, so the loop does not poll a closed descriptor.
 */
#include "tests/sim/SimTcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <optional>

namespace tiro::sim {

SimTcpServer::SimTcpServer(SimUnit& unit) : unit_(unit) {}

SimTcpServer::~SimTcpServer()
{
    Stop();
}

bool SimTcpServer::Start(const std::string& address, uint16_t port, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
        }
        return false;
    };
    if (thread_.joinable()) {
        errno = EALREADY;
        return fail("already started");
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        // inet_pton returns 0 for text that is no address and leaves errno alone, so the message
        // needs a value set here.
        errno = EINVAL;
        return fail("not an IPv4 address '" + address + "'");
    }
    // Non-blocking, so that an accept for a peer that has gone again since poll reported it
    // returns at once and does not hold the thread.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return fail("socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return fail("bind " + address + ":" + std::to_string(port));
    if (::listen(listenFd_, 8) != 0)
        return fail("listen");
    // With port 0 the kernel chose the number at bind, so it is read back from the socket.
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    // Made before the thread that polls it, and new for each start, so that the signal of an
    // earlier Stop does not end this run.
    stop_ = std::make_unique<StopSignal>();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimTcpServer::Stop()
{
    if (thread_.joinable()) {
        stop_->Signal();
        thread_.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

std::vector<std::chrono::steady_clock::time_point> SimTcpServer::Closures() const
{
    std::lock_guard l(closuresMutex_);
    return closures_;
}

std::vector<std::chrono::steady_clock::time_point> SimTcpServer::HangUps() const
{
    std::lock_guard l(closuresMutex_);
    return hangUps_;
}

bool SimTcpServer::WaitForClosures(size_t n, std::chrono::milliseconds within) const
{
    // The count is tested before the first sleep, so closures noted earlier count too. Nothing
    // clears closures_, so `n` is a total since construction.
    std::unique_lock l(closuresMutex_);
    return noted_.wait_for(l, within, [&] { return closures_.size() >= n; });
}

bool SimTcpServer::WaitForHangUps(size_t n, std::chrono::milliseconds within) const
{
    std::unique_lock l(closuresMutex_);
    return noted_.wait_for(l, within, [&] { return hangUps_.size() >= n; });
}

std::vector<std::chrono::steady_clock::time_point> SimTcpServer::Drops() const
{
    std::lock_guard l(closuresMutex_);
    return drops_;
}

void SimTcpServer::Run()
{
    struct Client {
        int fd;
        SimSession session;
        // The peer closed its end while an answer's delay held this thread,
        // when it did; and when the unit last took a frame from it.
        std::optional<std::chrono::steady_clock::time_point> hungUpAt{};
        std::chrono::steady_clock::time_point lastFrameAt{};
        // hungUp may note the close before closeClient does; without this flag one connection
        // would lower open_ twice.
        bool closureNoted = false;
        bool hangUpNoted = false;
    };
    std::list<Client> clients;
    auto noteClosure = [&](Client& c, std::chrono::steady_clock::time_point at) {
        if (c.closureNoted)
            return;
        c.closureNoted = true;
        {
            // The entry and the lower count appear under one lock, so whoever WaitForClosures lets
            // through also finds open_ brought down.
            std::lock_guard l(closuresMutex_);
            closures_.push_back(at);
            --open_;
        }
        noted_.notify_all();
    };
    // A peer that hangs up while an answer's delay holds this thread, with
    // nothing of its unread, closed then: noted at once, as the unit would
    // see it were it not busy waiting. With frames of its still to take,
    // it closed once the unit had taken them.
    auto hungUp = [&](Client& c, std::chrono::steady_clock::time_point at) {
        if (!c.hangUpNoted) {
            c.hangUpNoted = true;
            {
                std::lock_guard l(closuresMutex_);
                hangUps_.push_back(at);
            }
            noted_.notify_all();
        }
        int unread = 0;
        if (::ioctl(c.fd, FIONREAD, &unread) == 0 && unread == 0)
            noteClosure(c, at);
        else if (!c.hungUpAt)
            c.hungUpAt = at;
    };
    auto closeClient = [&](std::list<Client>::iterator it) {
        // Noted first: a peer that sees the close finds it noted.
        const auto now = std::chrono::steady_clock::now();
        // With a hang-up at 1 s and the last frames taken at 3 s, the closure is stamped 3 s; with
        // no frames taken after the hang-up, it is stamped 1 s. If hungUp has noted the closure
        // already, this time is ignored.
        noteClosure(*it, it->hungUpAt ? std::max(*it->hungUpAt, it->lastFrameAt) : now);
        ::shutdown(it->fd, SHUT_RDWR);
        ::close(it->fd);
        return clients.erase(it);
    };

    std::vector<pollfd> fds;
    bool running = true;
    while (running) {
        fds.clear();
        fds.push_back({stop_->Fd(), POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                // Every write must leave as its own segment, or the split
                // and two-in-one switches would not mean what they say.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                clients.push_back({fd, SimSession(unit_, Transport::Tcp)});
                ++accepted_;
                ++open_;
            }
        }
        size_t i = 2;
        // Entries from index 2 on pair with the clients in list order. A client accepted in this
        // pass has no entry yet: with one earlier client fds holds 3, so the new one would be at 3
        // and waits for the next pass.
        for (auto it = clients.begin(); it != clients.end() && i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                ++it;
                continue;
            }
            uint8_t buf[4096];
            const ssize_t n = ::recv(it->fd, buf, sizeof buf, 0);
            // Zero bytes is the peer's orderly close; EAGAIN and EINTR leave the client for a
            // later pass.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                it = closeClient(it);
                continue;
            }
            if (n < 0) {
                ++it;
                continue;
            }
            bool keep = true;
            const auto plans = it->session.Feed(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
            if (!plans.empty())
                it->lastFrameAt = std::chrono::steady_clock::now();
            for (const auto& plan : plans) {
                // Both callbacks run while the plan is played. hungUp makes notes but erases no
                // client, so `it` stays valid throughout.
                const PlanResult r = ExecutePlan(
                    it->fd, plan, *stop_, [&](auto at) { unit_.NoteAnswered(plan.request, at); },
                    [&](auto at) { hungUp(*it, at); });
                if (r == PlanResult::Stopped) {
                    running = false;
                    break;
                }
                if (r != PlanResult::Done) {
                    if (r == PlanResult::Disconnect) {
                        // Recorded ahead of closeClient, so that the drop can be read by the time
                        // its closure is noted.
                        ++dropped_;
                        std::lock_guard l(closuresMutex_);
                        drops_.push_back(std::chrono::steady_clock::now());
                    }
                    keep = false;
                    break;
                }
            }
            if (!running)
                break;
            it = keep ? std::next(it) : closeClient(it);
        }
    }
    // Closing through the same path on a stop notes each remaining closure before the join in Stop
    // returns.
    while (!clients.empty())
        closeClient(clients.begin());
}

} // namespace tiro::sim
