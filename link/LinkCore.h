#pragma once
// The state and the I/O thread body shared by every link kind.
//
// The link objects the main window holds (LUsb, LNet, LComm and their queued
// variants) are thin owners of one LinkCore; the I/O thread holds a second
// reference, so a thread that outlives its link's Close keeps using live
// memory and only ends later. After Close nothing reaches the owner window:
// posts check the closed flag under a lock, and the synchronous hand-over is
// released by the stop token.
//
// Frames are assembled by one thread at a time. Bytes normally go to the I/O
// thread, which hands each frame to the owner and waits. A link told its
// owner's thread (SetOwnerThread) assembles bytes received on that thread
// right there, hands the frames over as a plain call and writes the next
// request there too; the I/O thread then only keeps the time-outs, resends
// and keep-alive, and holds back while the owner handles a frame, as it did
// while it waited for the owner.

#include "link/FrameAssembler.h"
#include "link/LinkTiming.h"
#include "link/OwedAnswers.h"
#include "link/SendQueue.h"
#include "platform/io/LinkEvents.h"
#include "platform/io/MessageSink.h"
#include "platform/io/ReentrantLock.h"
#include "platform/io/SerialPort.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tiro::link {

// Puts bytes on the wire; runs on the I/O thread. Whatever it captures must
// stay valid as long as the link's thread may run (hold it by shared_ptr).
using WritePortFn = std::function<void(std::span<const uint8_t>)>;
// Receives trace lines ("COM W ...", "COM R ..."); called on the thread that
// produced the line.
using TraceFn = std::function<void(const std::string&)>;

class LinkCore {
public:
    using Clock = std::chrono::steady_clock;

    LinkCore(LinkKind kind, bool queued, std::shared_ptr<io::MessageSink> owner,
             WritePortFn writePort, const LinkTiming& timing);

    LinkKind Kind() const { return FKind; }
    const LinkTiming& Timing() const { return FTiming; }

    // Engine side.
    bool EventsValid() const { return FEvents.Valid(); }
    // Open sets running before the thread starts; the thread clears it when it
    // ends (or Open, when the thread could not start).
    void MarkRunning();
    void MarkStopped() { FRunning.store(false); }
    bool Running() const { return FRunning.load(); }
    void Write(std::span<const uint8_t> bytes);
    void Received(std::span<const uint8_t> bytes);
    void SetTimeout(int ms) { FTimeoutMs.store(ms); }
    int GetTimeout() const { return FTimeoutMs.load(); }
    void SetRetries(int n) { FRetryLimit.store(n); }
    int GetRetries() const { return FRetryLimit.load(); }
    // Frames before the first of `code` are no answers of this link's
    // (OwedAnswers::ExpectOpeningAnswer). Set before the first request.
    void ExpectOpeningAnswer(uint8_t code);
    void SetTrace(TraceFn trace);
    // The thread on which the owner's Send runs its handler at once. Bytes
    // received on it are assembled there and their frames handed over
    // there; the next request is then written there as well, so the write
    // port must be one that thread may call without waiting long.
    void SetOwnerThread(std::thread::id id) { FOwnerThread.store(id); }
    void ThreadProc(std::stop_token stop);

    // Serial side: the core owns the port so that it closes only when the
    // thread no longer reads it.
    io::SerialPort& Port() { return FPort; }
    void ClosePort();

    // Queued-link side. A frame the link does not take (it is closed, its
    // last frame was handed over, or the frame is none it carries) is
    // refused: false, and a line in the trace.
    bool Send(const Frame& frame, bool force);
    // Hands over the last frame: it waits its turn behind every frame
    // handed over before it, like a forced one; nothing handed over after it
    // is taken, and once it is written the link writes nothing more and
    // waits for no answer. Refused as Send refuses, and after a last frame.
    // `token` comes back with the report that it was written
    // (WM_LINK_LAST_WRITTEN), so that the owner can tell it from the report
    // of a link it closed before.
    bool SendLast(const Frame& frame, uintptr_t token = 0);
    // True once the last frame (SendLast or WriteFinal) has been written.
    bool LastWritten() const { return FLastWritten.load(); }
    // True once the unit has answered every copy of the requests written
    // before the last frame (WM_LINK_LAST_SETTLED), or once their answers
    // are one answer time-out overdue: nothing is resent after the last
    // frame, so nothing more is worth waiting for. A copy's answer is due
    // as long after its write as the unit took to answer the first copy.
    bool LastSettled() const { return FLastSettled.load(); }
    // True when the last frame was settled by that bound with no frame from
    // the unit since it was written: the unit answered everything before
    // it at least once, and nothing after.
    bool LastUnanswered() const { return FLastUnanswered.load(); }
    // Writes one last frame at once, on the calling thread, ahead of the
    // queue and of a request still unanswered; the link then writes nothing
    // more and waits for no answer. False when nothing was written. `token`
    // as for SendLast.
    bool WriteFinal(std::span<const uint8_t> frame, uintptr_t token = 0);
    // Drops the queued frames with one of these command codes.
    void DropQueued(std::span<const uint8_t> codes);
    // True while a request with one of these command codes waits in the
    // queue, or is on the wire and its answer not yet handed over, or was
    // reported unanswered (ReportedLost): the unit may never have had it.
    bool Holds(std::span<const uint8_t> codes) const;
    // True while a request whose command code is none of these waits in the
    // queue, is on the wire and its answer not yet handed over, or was
    // reported unanswered.
    bool HoldsOtherThan(std::span<const uint8_t> codes) const;
    // True once the link has reported a request that got no answer: from
    // then on it hands no answer over and takes no frame, until it closes.
    bool ReportedLost() const { return FReportedLost.load(); }
    void SetPollSuspended(bool suspended) { FPollSuspended.store(suspended); }
    bool PollSuspended() const { return FPollSuspended.load(); }
    void SetUnitId(int id) { FUnitId.store(id); }
    int UnitId() const { return FUnitId.load(); }
    bool Busy() const;
    // The command code of the request last put on the wire, which an answer
    // being handed to the owner answers; none once its answer was reported
    // missing.
    std::optional<uint8_t> WireRequestCode() const;
    size_t QueuedCount() const;
    std::vector<Frame> QueuedFrames() const;

    // Close side: after BeginClose nothing is posted or delivered any more.
    void BeginClose();
    bool Delivering() const { return FDelivering.load(); }
    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Reports that happen during Close itself (cause 5).
    void PostFromClose(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Assembler counters, for diagnostics.
    size_t DroppedBytes() const { return FDroppedBytes.load(); }
    size_t Resyncs() const { return FResyncs.load(); }

    // True while received bytes wait to be assembled or a frame has begun:
    // a stream transport's short read then continues it.
    bool AssemblingFrame() const;

    // Bytes that Received may hold before the I/O thread takes them.
    static constexpr size_t kReceiveCapacity = 1024;

private:
    // Assembles what Received holds; `onOwner` when the owner's thread does
    // it, which then keeps on until nothing is left.
    void Assemble(std::stop_token stop, bool onOwner);
    void OnByte(uint8_t byte, std::stop_token stop, bool onOwner);
    void Deliver(const Frame& frame, std::stop_token stop, bool onOwner);
    void SendNext(bool onOwner);
    void Place(std::span<const uint8_t> bytes, bool wakeThread);
    void OnPollTimer();
    void SkipMissedTicks(Clock::time_point now);
    // The answer time-out armed at `armedAt` has run out. Does nothing
    // while the owner handles a frame or when the owner's thread has
    // received or written since.
    void OnTimeout(Clock::time_point armedAt);
    // True, with the wait moved to count from there, when the owner's
    // thread received, wrote or handled a frame since the wait was armed.
    bool MoveDeadline(Clock::time_point& armedAt, Clock::time_point& deadline);
    bool ActiveSince(Clock::time_point armedAt) const;
    void MarkActivity();
    // Writes the frame placed, if it is not written yet; the last frame
    // (SendLast) closes the wire and is reported written with its token.
    void WriteTransmitBuffer();
    // The last frame is written and nothing written before it is owed an
    // answer any more: reported once, with its token.
    // `unanswered`: by the bound, with no frame from the unit since.
    void SettleLast(uintptr_t token, bool unanswered = false);
    // A time-out while the last frame waits to be settled: nothing is
    // resent; once the answers owed are an answer time-out overdue the
    // last frame is settled all the same. Under FWireLock.
    void OnTimeoutAfterLast(Clock::time_point armedAt);
    void WriteToPort(std::span<const uint8_t> frame);
    // Send and SendLast: queues or writes the frame, or refuses it.
    bool Take(const Frame& frame, bool force, bool last, uintptr_t token);
    // Why Send would not take `frame` now, or null; under FLock.
    const char* RefusalOf(const Frame& frame) const;
    // "USB what bytes" (NET, COM): a line of the trace about `frame`.
    void TraceLine(const TraceFn& trace, const std::string& what, std::span<const uint8_t> frame) const;
    long ReadPort(); // bytes read, -1 when the port failed
    uint8_t PendingUnitId() const;
    size_t TransmitCapacity() const;

    const LinkKind FKind;
    const bool FQueued;
    const LinkTiming FTiming;
    const std::shared_ptr<io::MessageSink> FOwner;
    const WritePortFn FWritePort;
    TraceFn FTrace;

    // Guards the transmit and receive buffers, the pending state and the queue.
    mutable io::ReentrantLock FLock;
    io::LinkEvents FEvents;
    io::SerialPort FPort;

    std::vector<uint8_t> FTransmit; // the last frame placed; [0] != 0 while pending
    size_t FTransmitLength = 0;
    bool FTransmitPlaced = false; // placed and not yet written
    bool FTransmitLast = false;   // what is placed is the last frame (SendLast)
    bool FLastHandedOver = false; // SendLast took its frame: nothing more is taken
    uintptr_t FLastToken = 0;     // SendLast's token, for the report that it was written
    // The request the link reported unanswered (its frame), kept for Holds.
    std::vector<uint8_t> FLostRequest;
    std::vector<uint8_t> FReceive;
    Clock::time_point FLastWrite{};
    // The request on the wire: when its last copy was written, and how long
    // the unit took to answer its first; what the request before left owed
    // is due by its last copy's write plus that pace. After the last frame:
    // when its owed answers are due, and whether a frame came since.
    Clock::time_point FLastCopyWrite{};
    Clock::duration FAnswerPace{};
    Clock::time_point FOwedDue{};
    bool FFrameSinceLast = false;

    std::atomic<bool> FRunning{false};
    std::atomic<int> FTimeoutMs;
    std::atomic<int> FRetryLimit;

    SendQueue FQueue;
    // Which request each frame from the unit answers.
    OwedAnswers FOwedAnswers;
    FrameAssembler FAssembler; // the assembling thread only (FAssembling)
    bool FAssembling = false;  // a thread assembles what FReceive holds
    std::atomic<std::thread::id> FOwnerThread{};
    // When the owner's thread last received, wrote or handled a frame, and
    // the answer time-out that started then; the I/O thread's wait.
    std::atomic<Clock::rep> FActivity{Clock::time_point::min().time_since_epoch().count()};
    std::atomic<Clock::rep> FActivityDue{0};
    std::atomic<Clock::rep> FWaitingUntil{Clock::time_point::max().time_since_epoch().count()};
    std::atomic<size_t> FAssemblerPending{0};
    Clock::time_point FNextTick{};
    std::atomic<bool> FPollSuspended{true};
    std::atomic<int> FUnitId{1};

    // Orders every write on the wire, the I/O thread's and the owner's
    // thread's; once the wire is closed nothing more is written.
    std::mutex FWireLock;
    std::atomic<bool> FWireClosed{false};
    std::atomic<bool> FLastWritten{false};
    std::atomic<bool> FLastSettled{false};
    std::atomic<bool> FLastUnanswered{false};
    // Set as the missing answer is reported (OnTimeout).
    std::atomic<bool> FReportedLost{false};
    // Resends made and further time-outs counted for the request on the
    // wire. Under FWireLock: a new request resets them as it is written, a
    // resend counts as it is written, so a resend of the request before,
    // still being written when the next one is handed over, is never
    // counted against the next.
    int FRetryCount = 0;
    int FFurther = 0;

    std::mutex FPostLock; // orders posts against BeginClose
    std::atomic<bool> FClosed{false};
    std::stop_token FStop;       // I/O thread only
    std::stop_source FCloseStop; // requested by BeginClose
    std::atomic<bool> FDelivering{false};
    std::atomic<size_t> FDroppedBytes{0};
    std::atomic<size_t> FResyncs{0};
};

} // namespace tiro::link
