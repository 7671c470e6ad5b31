#pragma once
// The USB link. LUsb is the bare engine (it posts every received byte as
// WM_LINK_BYTE); LUsbProc, the one the main window opens, adds the send queue,
// the frame assembly with synchronous delivery and the keep-alive.
//
// The write port gets each frame on the I/O thread and turns it into an
// output report (see HidWritePort). It must not wait for the user-interface
// thread.

#include "link/LinkBase.h"
#include "link/QueuedLink.h"

namespace tiro::link {

class LUsb : public LinkBase {
public:
    LUsb(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort,
         const LinkTiming& timing = {})
        : LinkBase(LinkKind::Usb, false, std::move(owner), std::move(writePort), timing, 1) {}

    // Starts the I/O thread. False when already opened or it cannot start;
    // a link is opened once.
    virtual bool Open() { return StartThread(); }

    // Bytes of an input report, on whatever thread the device delivers them.
    void Received(const uint8_t* bytes, int length) { LinkBase::Received(bytes, length); }
    // True while a frame is being assembled from earlier reports.
    bool AssemblingFrame() const { return FCore->AssemblingFrame(); }

protected:
    LUsb(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort, const LinkTiming& timing,
         int unitId, bool queued)
        : LinkBase(LinkKind::Usb, queued, std::move(owner), std::move(writePort), timing, unitId) {}
};

class LUsbProc : public QueuedLink<LUsb> {
public:
    LUsbProc(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort, int unitId,
             const LinkTiming& timing = {})
        : QueuedLink(std::move(owner), std::move(writePort), timing, unitId) {}
};

} // namespace tiro::link
