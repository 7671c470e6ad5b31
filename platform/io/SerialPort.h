#pragma once
// A serial port over termios: raw bytes, no flow control, non-blocking reads.
// Tests open the slave side of a pseudo-terminal with it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace tiro::io {

struct SerialSettings {
    int baud = 115200;
    int byteSize = 8;  // 5..8
    int parity = 0;    // 0 none, 1 odd, 2 even
    int stopBits = 0;  // 0 one stop bit, 2 two stop bits
};

class SerialPort {
public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` exclusively and applies `settings`; both directions are
    // purged. False (and nothing left open) when the port is missing, busy or
    // refuses the settings, or a setting has no termios equivalent.
    bool Open(const std::string& path, const SerialSettings& settings);
    // Lets what was written go out (for up to kCloseDrainMs by the clock,
    // however slow each look at the output queue is), discards what waits to
    // be read, and closes. Whatever has not gone out by then is dropped.
    void Close();
    static constexpr int kCloseDrainMs = 200;
    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }

    // Writes all bytes, waiting up to `timeoutMs` for room. False on error or
    // when the time ran out.
    bool Write(std::span<const uint8_t> bytes, int timeoutMs = 1000);

    // Reads what is there without waiting: the count (0 when nothing is
    // queued) or -1 when the port failed.
    ssize_t Read(uint8_t* buffer, size_t capacity);

    // Discards what waits in both directions.
    void Purge();

    // The port's current input speed in baud; 0 when unknown.
    int BaudRate() const;

protected:
    // How many written bytes still wait to go out; -1 when the port cannot
    // tell. Close() asks this while it lets the output drain, and a subclass
    // may answer instead (a pseudo-terminal passes its bytes on at once, so
    // it never shows a line that holds them back). The destructor's Close()
    // reaches only this version, as the subclass is gone by then: a subclass
    // that answers calls Close() itself while it is still alive.
    virtual int PendingOutput() const;

private:
    // Waits up to `ms` of clock time for the output queue to empty; true once
    // it has, or when the queue cannot be read.
    bool DrainOutput(int ms);

    int FFd = -1;
};

// termios speed constant for a baud rate; 0 when there is none.
unsigned SpeedFromBaud(int baud);

} // namespace tiro::io
