#include "platform/io/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tiro::io {

namespace {

struct SpeedEntry {
    int baud;
    speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400},
};

} // namespace

unsigned SpeedFromBaud(int baud)
{
    for (const auto& e : kSpeeds)
        if (e.baud == baud)
            return e.speed;
    return 0;
}

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(const std::string& path, const SerialSettings& settings)
{
    if (FFd >= 0)
        return false;
    const speed_t speed = SpeedFromBaud(settings.baud);
    if (speed == 0 || settings.byteSize < 5 || settings.byteSize > 8 || settings.parity < 0
        || settings.parity > 2 || (settings.stopBits != 0 && settings.stopBits != 2))
        return false;

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio{};
    bool ok = ::ioctl(fd, TIOCEXCL) == 0 && ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        tio.c_cflag |= kSizes[settings.byteSize - 5] | CLOCAL | CREAD;
        if (settings.parity == 1)
            tio.c_cflag |= PARENB | PARODD;
        else if (settings.parity == 2)
            tio.c_cflag |= PARENB;
        if (settings.stopBits == 2)
            tio.c_cflag |= CSTOPB;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0
             && ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    FFd = fd;
    Purge();
    return true;
}

void SerialPort::Close()
{
    if (FFd < 0)
        return;
    // What was written last still goes out (the disconnect, as the editor
    // quits): the line is given a moment to take it, and only what it could
    // not take by then is dropped, so a line held up never holds the close
    // for long. A pseudo-terminal passes its bytes on at once, yet would
    // drop them too if the output were flushed before its other end read
    // them.
    const bool drained = DrainOutput(kCloseDrainMs);
    ::tcflush(FFd, drained ? TCIFLUSH : TCIOFLUSH);
    // The exclusive mode outlives the descriptor on a pseudo-terminal whose
    // other side stays open; release it so the port can be opened again.
    ::ioctl(FFd, TIOCNXCL);
    ::close(FFd);
    FFd = -1;
}

bool SerialPort::Write(std::span<const uint8_t> bytes, int timeoutMs)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd p{FFd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    return true;
}

ssize_t SerialPort::Read(uint8_t* buffer, size_t capacity)
{
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, capacity);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN ? 0 : -1;
    }
}

bool SerialPort::DrainOutput(int ms)
{
    // The bound is read off the clock: on a loaded machine each look and each
    // pause can take far longer than asked, and counting turns would then
    // hold the close for many times its bound.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (PendingOutput() <= 0)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int SerialPort::PendingOutput() const
{
    int pending = 0;
    return ::ioctl(FFd, TIOCOUTQ, &pending) == 0 ? pending : -1;
}

void SerialPort::Purge()
{
    if (FFd >= 0)
        ::tcflush(FFd, TCIOFLUSH);
}

int SerialPort::BaudRate() const
{
    termios tio{};
    if (FFd < 0 || ::tcgetattr(FFd, &tio) != 0)
        return 0;
    const speed_t speed = ::cfgetispeed(&tio);
    for (const auto& e : kSpeeds)
        if (e.speed == speed)
            return e.baud;
    return 0;
}

} // namespace tiro::io
