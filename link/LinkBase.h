#pragma once
// What the three link engines share: opening the I/O thread, closing it
// with a limited wait, the transmit path and the answer time-out settings,
// and (for the queued links) the send queue and keep-alive.

#include "link/LinkCore.h"
#include "platform/io/StoppableThread.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tiro::link {

class LinkBase {
public:
    virtual ~LinkBase();
    LinkBase(const LinkBase&) = delete;
    LinkBase& operator=(const LinkBase&) = delete;

    // Ends the I/O thread: waits up to the close wait for it (cause 5 is
    // posted when it does not end) and empties the send queue. Nothing
    // reaches the owner window after Close returns. Called while the thread
    // hands a frame to the owner (from inside the owner's handler, say),
    // it does not wait: the thread ends by itself once the handler returns.
    virtual void Close();

    // Places a frame for writing; does nothing unless the link is running.
    virtual void Write(const uint8_t* bytes, int length);
    virtual void Write(const std::vector<uint8_t>& frame);

    // The answer time-out takes effect at the I/O thread's next wait.
    virtual void SetTimeout(int ms) { FCore->SetTimeout(ms); }
    int GetTimeout() const { return FCore->GetTimeout(); }
    void SetRetries(int n) { FCore->SetRetries(n); }
    // The link's first request is answered with `code` only: frames of other
    // codes before that answer were owed by a link before this one on the
    // same device, and are dropped.
    void ExpectOpeningAnswer(uint8_t code) { FCore->ExpectOpeningAnswer(code); }
    int GetRetries() const { return FCore->GetRetries(); }

    bool Running() const { return FCore->Running(); }

    // Trace lines: a frame refused ("USB NOT SENT (why) ..."), an answer to
    // a resent copy of a request answered already, which is not handed
    // over ("USB NOT HANDED OVER (answers a resent copy) ..."), and for the
    // serial link "COM W ..." (on the thread that writes) and "COM R ..."
    // (on the I/O thread). Set before Open.
    void SetTrace(TraceFn trace) { FCore->SetTrace(std::move(trace)); }

protected:
    LinkBase(LinkKind kind, bool queued, std::shared_ptr<io::MessageSink> owner,
             WritePortFn writePort, const LinkTiming& timing, int unitId);

    // Starts the I/O thread once; false when already opened, closed, or it
    // cannot start.
    bool StartThread();

    // Bytes from the device side (HID input report, socket read).
    void Received(const uint8_t* bytes, int length);

    // Queued links.
    // False, with a line in the trace, when the link refuses the frame.
    bool Send(const std::vector<uint8_t>& frame, bool force) { return FCore->Send(frame, force); }
    // The last frame before Close when there is no waiting for the unit (the
    // disconnect request when the user quits without it): written at once
    // on the calling thread, ahead of the queue and of a request the unit
    // has not answered yet. The link then writes nothing more (no
    // queued frame, resend or keep-alive) and reports no missing answer.
    // False when nothing was written: the link is not running, or a write of
    // its own did not end within half a second.
    // `token` comes back with WM_LINK_LAST_WRITTEN.
    bool SendFinal(const std::vector<uint8_t>& frame, uintptr_t token = 0) { return FCore->WriteFinal(frame, token); }
    // The last frame before Close, sent in its turn: it waits behind every
    // frame handed over before it; frames handed over after it are dropped,
    // and once it is written the link writes nothing more (no resend or
    // keep-alive) and reports no missing answer. False when the link takes
    // no frame any more (not running, closed, or a last frame was given).
    // `token` comes back with WM_LINK_LAST_WRITTEN.
    bool SendLast(const std::vector<uint8_t>& frame, uintptr_t token = 0) { return FCore->SendLast(frame, token); }
    // True once the last frame (SendLast or SendFinal) has been written.
    bool LastWritten() const { return FCore->LastWritten(); }
    // True once the unit has answered all that was written before the last
    // frame (WM_LINK_LAST_SETTLED): it takes the last frame next.
    bool LastSettled() const { return FCore->LastSettled(); }
    // Drops the queued frames with one of these command codes.
    void DropQueued(std::span<const uint8_t> codes) { FCore->DropQueued(codes); }
    // True while a request with one of these command codes waits in the
    // queue, or is on the wire and its answer not yet handed over, or was
    // reported unanswered.
    bool Holds(std::span<const uint8_t> codes) const { return FCore->Holds(codes); }
    bool HoldsOtherThan(std::span<const uint8_t> codes) const { return FCore->HoldsOtherThan(codes); }
    bool ReportedLost() const { return FCore->ReportedLost(); }
    void SetPollSuspended(bool suspended) { FCore->SetPollSuspended(suspended); }
    void SetUnitId(int id) { FCore->SetUnitId(id); }
    bool IsBusy() const { return FCore->Busy(); }
    std::optional<uint8_t> WireRequestCode() const { return FCore->WireRequestCode(); }
    size_t QueuedCount() const { return FCore->QueuedCount(); }
    std::vector<Frame> QueuedFrames() const { return FCore->QueuedFrames(); }

    std::shared_ptr<LinkCore> FCore;

private:
    io::StoppableThread FThread;
    bool FOpened = false;
    bool FClosed = false;
};

} // namespace tiro::link
