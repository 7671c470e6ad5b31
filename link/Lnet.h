#pragma once
// The network link. LNet is the bare engine (it posts every received byte as
// WM_LINK_BYTE); LNetProc, the one the main window opens, adds the send queue,
// the frame assembly with synchronous delivery and the keep-alive.
//
// The TCP connection belongs to the main window: the write port gets each
// frame on the I/O thread, or on the window's own thread after an answer read
// there, and must hand it to the socket without waiting for the
// user-interface thread; the socket's reads come back through Received.

#include "link/LinkBase.h"
#include "link/QueuedLink.h"

namespace tiro::link {

class LNet : public LinkBase {
public:
    LNet(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort,
         const LinkTiming& timing = {})
        : LinkBase(LinkKind::Net, false, std::move(owner), std::move(writePort), timing, 1) {}

    // Starts the I/O thread. False when already opened or it cannot start;
    // a link is opened once.
    virtual bool Open() { return StartThread(); }

    // Bytes read from the socket. On the thread given to HandOverOn the
    // frames they complete are handed to the owner within this call, and the
    // next queued request is written within it too; the link may be closed
    // and destroyed by then.
    void Received(const uint8_t* bytes, int length) { LinkBase::Received(bytes, length); }
    // The owner's thread, where its Send runs the handler at once and where
    // the socket is read: the answers read there are handed over and the
    // next requests written there, without the I/O thread, which keeps the
    // time-outs, resends and keep-alive. The write port must then hand its
    // bytes over without waiting. Set before Open.
    void HandOverOn(std::thread::id ownerThread) { FCore->SetOwnerThread(ownerThread); }
    // True while a frame is being assembled from earlier reads.
    bool AssemblingFrame() const { return FCore->AssemblingFrame(); }

protected:
    LNet(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort, const LinkTiming& timing,
         int unitId, bool queued)
        : LinkBase(LinkKind::Net, queued, std::move(owner), std::move(writePort), timing, unitId) {}
};

class LNetProc : public QueuedLink<LNet> {
public:
    LNetProc(std::shared_ptr<io::MessageSink> owner, WritePortFn writePort, int unitId,
             const LinkTiming& timing = {})
        : QueuedLink(std::move(owner), std::move(writePort), timing, unitId) {}
};

} // namespace tiro::link
