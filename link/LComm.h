#pragma once
// The serial link. LComm is the bare engine over a serial port (termios);
// LCommProc adds the send queue, frame assembly, synchronous delivery and
// keep-alive. Unlike USB and network, the serial link reports a missing
// answer right after its last resend, reports port failures (causes 1 and 6)
// and delivers frames received at another rate than 115200 baud as
// WM_LINK_FRAME_ALT.

#include "link/LinkBase.h"
#include "link/QueuedLink.h"

#include <string>

namespace tiro::link {

class LComm : public LinkBase {
public:
    static constexpr int kMinBaud = 1200;
    static constexpr int kMaxBaud = 128000;

    explicit LComm(std::shared_ptr<io::MessageSink> owner, const LinkTiming& timing = {})
        : LinkBase(LinkKind::Comm, false, std::move(owner), nullptr, timing, 1) {}

    // Opens the port at `portPath` (a device node; tests use a
    // pseudo-terminal) and starts the I/O thread. Parity: 0 none, 1 odd,
    // 2 even; stop bits: 0 one, 2 two. False, with nothing left open, for a
    // baud rate outside 1200..128000 or one the port cannot run at, a port
    // that is missing or in use, or a link already opened.
    virtual bool Open(const std::string& portPath, int baud, int byteSize, int parity, int stopBits);

protected:
    LComm(std::shared_ptr<io::MessageSink> owner, const LinkTiming& timing, int unitId, bool queued)
        : LinkBase(LinkKind::Comm, queued, std::move(owner), nullptr, timing, unitId) {}
};

class LCommProc : public QueuedLink<LComm> {
public:
    LCommProc(std::shared_ptr<io::MessageSink> owner, int unitId, const LinkTiming& timing = {})
        : QueuedLink(std::move(owner), timing, unitId) {}
};

} // namespace tiro::link
