#include "link/LinkCore.h"

#include "device/Lcmd.h"
#include "link/LinkMessages.h"
#include "link/LinkTrace.h"

#include <algorithm>
#include <thread>

namespace tiro::link {

namespace {
constexpr uint8_t kPollCode = 0x12;
constexpr size_t kUnitIdOffset = 3;
constexpr size_t kCodeOffset = 5;
constexpr int kNormalBaud = 115200;
// A port that keeps waking the thread without giving bytes has failed.
constexpr int kEmptyWakeLimit = 1000;
// How long the final frame waits for a write of the I/O thread to end.
constexpr auto kFinalWriteWait = std::chrono::milliseconds(500);
} // namespace

LinkCore::LinkCore(LinkKind kind, bool queued, std::shared_ptr<io::MessageSink> owner,
                   WritePortFn writePort, const LinkTiming& timing)
    : FKind(kind)
    , FQueued(queued)
    , FTiming(timing)
    , FOwner(std::move(owner))
    , FWritePort(std::move(writePort))
    , FTransmit(TransmitCapacity(), 0)
    , FTimeoutMs(timing.engineAnswerTimeoutMs)
    , FRetryLimit(timing.engineRetryLimit)
{
    FReceive.reserve(kReceiveCapacity);
}

size_t LinkCore::TransmitCapacity() const
{
    return FKind == LinkKind::Comm ? 1024 : 128;
}

void LinkCore::MarkRunning()
{
    io::ReentrantGuard guard(FLock);
    FRunning.store(true);
    FNextTick = Clock::now() + FTiming.Real(FTiming.keepAliveIntervalMs);
}

void LinkCore::SetTrace(TraceFn trace)
{
    io::ReentrantGuard guard(FLock);
    FTrace = std::move(trace);
}

void LinkCore::Write(std::span<const uint8_t> bytes)
{
    Place(bytes, true);
}

void LinkCore::Place(std::span<const uint8_t> bytes, bool wakeThread)
{
    TraceFn trace;
    {
        io::ReentrantGuard guard(FLock);
        if (!FRunning.load() || FClosed.load())
            return;
        // No frame comes near the buffer; a longer one would only go out cut.
        if (bytes.empty() || bytes.size() > FTransmit.size())
            return;
        std::copy(bytes.begin(), bytes.end(), FTransmit.begin());
        FTransmitLength = bytes.size();
        FTransmitPlaced = true;
        // Nothing is queued after the last frame: once the queue is empty
        // behind it, the frame placed is that one.
        FTransmitLast = FLastHandedOver && FQueue.Size() == 0;
        if (FKind == LinkKind::Comm)
            trace = FTrace;
        if (wakeThread)
            FEvents.SignalTransmit();
    }
    if (trace)
        trace(FormatTraceLine("COM W ", bytes));
}

void LinkCore::Received(std::span<const uint8_t> bytes)
{
    {
        io::ReentrantGuard guard(FLock);
        if (!FRunning.load() || FClosed.load())
            return;
        // Bytes not yet taken are kept; what does not fit is dropped, and the
        // assembler finds the next start after the gap.
        const size_t room = kReceiveCapacity - FReceive.size();
        const size_t take = std::min(room, bytes.size());
        FReceive.insert(FReceive.end(), bytes.begin(), bytes.begin() + take);
        FDroppedBytes += bytes.size() - take;
        // Whoever assembles takes these in turn: the owner's thread before it
        // returns (also when it handed a frame over and the handler led here),
        // the I/O thread at its next wake.
        if (FAssembling)
            return;
        if (!FQueued || std::this_thread::get_id() != FOwnerThread.load()) {
            FEvents.SignalReceive();
            return;
        }
        FAssembling = true;
        MarkActivity();
    }
    Assemble(FCloseStop.get_token(), true);
}

void LinkCore::Assemble(std::stop_token stop, bool onOwner)
{
    for (;;) {
        std::vector<uint8_t> bytes;
        {
            io::ReentrantGuard guard(FLock);
            if (FReceive.empty() || stop.stop_requested()) {
                FAssembling = false;
                return;
            }
            bytes.swap(FReceive);
            FReceive.reserve(kReceiveCapacity);
        }
        for (uint8_t b : bytes) {
            if (stop.stop_requested())
                break;
            OnByte(b, stop, onOwner);
        }
        if (!onOwner) {
            // One take per wake, as the thread always did; what came in
            // meanwhile wakes it again.
            io::ReentrantGuard guard(FLock);
            FAssembling = false;
            if (!FReceive.empty())
                FEvents.SignalReceive();
            return;
        }
    }
}

void LinkCore::MarkActivity()
{
    // As a wake of the I/O thread did: the wait starts again from here, with
    // the time-out as it is now. The thread is woken only when that ends the
    // wait sooner than the one it sleeps in (a shorter time-out was set).
    const auto now = Clock::now();
    const auto due = now + FTiming.Real(FTimeoutMs.load());
    FActivityDue.store(due.time_since_epoch().count());
    FActivity.store(now.time_since_epoch().count());
    if (due.time_since_epoch().count() < FWaitingUntil.load())
        FEvents.SignalReceive();
}

bool LinkCore::ActiveSince(Clock::time_point armedAt) const
{
    // While the owner handles a frame the time-out does not run, as when
    // this thread waited for the handler: the wait starts again, and once
    // the handler has returned it counts from there.
    return FDelivering.load() || FActivity.load() > armedAt.time_since_epoch().count();
}

bool LinkCore::AssemblingFrame() const
{
    io::ReentrantGuard guard(FLock);
    return !FReceive.empty() || FAssemblerPending.load() > 0;
}

void LinkCore::ClosePort()
{
    io::ReentrantGuard guard(FLock);
    FPort.Close();
}

uint8_t LinkCore::PendingUnitId() const
{
    io::ReentrantGuard guard(FLock);
    return FTransmit[kUnitIdOffset];
}

void LinkCore::WriteTransmitBuffer()
{
    // The wire is taken before the frame is: a time-out of the request
    // before, which takes the wire first too, then either resends that one
    // before this frame is counted and written, or finds this one written.
    std::lock_guard wire(FWireLock);
    if (FWireClosed.load())
        return;
    std::vector<uint8_t> frame;
    bool last = false;
    bool owedBefore = false;
    uintptr_t token = 0;
    {
        io::ReentrantGuard guard(FLock);
        // Already written by SendNext: the transmit event it left set must
        // not put the frame on the wire twice.
        if (!FTransmitPlaced || FTransmitLength == 0)
            return;
        FTransmitPlaced = false;
        last = FTransmitLast;
        token = FLastToken;
        frame.assign(FTransmit.begin(), FTransmit.begin() + long(FTransmitLength));
        const auto now = Clock::now();
        // The copies of the request before still owed an answer come at the
        // pace the unit answered its first copy.
        FOwedDue = FLastCopyWrite + FAnswerPace;
        FLastWrite = now;
        FLastCopyWrite = now;
        FFrameSinceLast = false;
        // Counted before the bytes go out, so that no answer to them is
        // sorted before they count.
        FOwedAnswers.NewRequestWritten();
        owedBefore = FOwedAnswers.OwedBefore() > 0;
    }
    // A new request starts its own count of resends and time-outs.
    FRetryCount = 0;
    FFurther = 0;
    // Outside FLock: a port that blocks must never hold up the
    // user-interface thread, which takes that lock to send or close.
    WriteToPort(frame);
    if (last) {
        FWireClosed.store(true);
        FLastWritten.store(true);
        // Told even when the link is being closed meanwhile: it was written.
        PostFromClose(WM_LINK_LAST_WRITTEN, token, 0);
        // A unit slower than the answer time-out still has copies of the
        // request before to answer (they were resent) ahead of this frame.
        if (!owedBefore)
            SettleLast(token);
    }
}

void LinkCore::SettleLast(uintptr_t token, bool unanswered)
{
    if (FLastSettled.load())
        return;
    FLastUnanswered.store(unanswered);
    if (!FLastSettled.exchange(true))
        PostFromClose(WM_LINK_LAST_SETTLED, token, unanswered ? 1 : 0);
}

void LinkCore::WriteToPort(std::span<const uint8_t> frame)
{
    if (FKind == LinkKind::Comm)
        FPort.Write(frame);
    else if (FWritePort)
        FWritePort(frame);
}

bool LinkCore::WriteFinal(std::span<const uint8_t> frame, uintptr_t token)
{
    TraceFn trace;
    {
        io::ReentrantGuard guard(FLock);
        if (!FRunning.load() || FClosed.load() || FWireClosed.load())
            return false;
        if (frame.empty() || frame.size() > FTransmit.size())
            return false;
        // What still waits would follow the last frame: it goes unsent.
        FQueue.Clear();
        FTransmitPlaced = false;
        if (FKind == LinkKind::Comm)
            trace = FTrace;
    }
    // A frame the I/O thread is writing ends first, so that the two never
    // mix on the wire; one that does not end in time costs the final frame
    // rather than an unbounded wait. Polled: the thread sanitizer does not
    // follow timed locks.
    std::unique_lock wire(FWireLock, std::try_to_lock);
    const auto giveUp = Clock::now() + kFinalWriteWait;
    while (!wire.owns_lock() && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wire.try_lock();
    }
    if (FWireClosed.exchange(true) || !wire.owns_lock())
        return false;
    WriteToPort(frame);
    FLastWritten.store(true);
    PostFromClose(WM_LINK_LAST_WRITTEN, token, 0);
    // Written ahead of whatever the unit still owes: nothing is waited for.
    SettleLast(token);
    wire.unlock();
    if (trace)
        trace(FormatTraceLine("COM W ", frame));
    return true;
}

void LinkCore::OnTimeout(Clock::time_point armedAt)
{
    uint8_t unit = 0;
    {
        // The wire is taken first: the owner's thread may be about to write
        // the next request, which must not go out ahead of this resend;
        // once it has placed that request it has also marked its answer,
        // and nothing is resent. The counts are the wire's too.
        std::lock_guard wire(FWireLock);
        // After the last frame nothing is resent; the answers owed ahead of
        // it are waited for as long as for any request's.
        if (FWireClosed.load()) {
            if (FLastWritten.load() && !FLastSettled.load() && !FClosed.load())
                OnTimeoutAfterLast(armedAt);
            return;
        }
        if (FRetryCount < FRetryLimit.load()) {
            std::vector<uint8_t> frame;
            {
                io::ReentrantGuard guard(FLock);
                if (ActiveSince(armedAt))
                    return;
                // A frame placed and not yet written is not on the wire:
                // it goes out at the transmit wake, and a copy of it now
                // would be counted as a resend of the request before.
                if (FTransmit[0] != 0 && !FTransmitPlaced) {
                    frame.assign(FTransmit.begin(), FTransmit.begin() + long(FTransmitLength));
                    FOwedAnswers.ResendWritten();
                    FLastCopyWrite = Clock::now();
                }
            }
            // A close (which does not take the wire) may have come since.
            if (!frame.empty() && !FWireClosed.load())
                WriteToPort(frame);
            FFurther = 0;
            ++FRetryCount;
            return;
        }
        if (FFurther < FurtherTimeouts(FKind)) {
            ++FFurther;
            return;
        }
        {
            io::ReentrantGuard guard(FLock);
            if (ActiveSince(armedAt))
                return;
            unit = FTransmit[kUnitIdOffset];
            if (FTransmit[0] != 0)
                FLostRequest.assign(FTransmit.begin(), FTransmit.begin() + long(FTransmitLength));
            FTransmit[0] = 0;
        }
        FRetryCount = 0;
        // The owner closes the link on this report, but only once the
        // report reaches it: an answer that comes late meanwhile must not
        // move its chain on and send the next request on a link it has
        // already been told is lost.
        FReportedLost.store(true);
    }
    Post(WM_LINK_EVENT, kCauseNoAnswer, unit);
}

void LinkCore::OnTimeoutAfterLast(Clock::time_point armedAt)
{
    uintptr_t token = 0;
    bool unanswered = false;
    {
        io::ReentrantGuard guard(FLock);
        if (ActiveSince(armedAt))
            return;
        // Nothing is resent after the last frame, so no copy is written that
        // a later time-out could see answered: the answers owed are waited
        // for one answer time-out past the moment they were due, no longer.
        const auto bound = std::max(FLastWrite, FOwedDue) + FTiming.Real(FTimeoutMs.load());
        if (Clock::now() < bound)
            return;
        token = FLastToken;
        unanswered = !FFrameSinceLast;
    }
    // Every request before the last frame was answered before it was
    // written; what is missing are answers to copies that never reached
    // the unit, or a unit that went silent once it had answered.
    SettleLast(token, unanswered);
}

bool LinkCore::MoveDeadline(Clock::time_point& armedAt, Clock::time_point& deadline)
{
    // Published before the owner's activity is looked at, as the owner marks
    // its activity before it looks at this: one of the two sees the other.
    FWaitingUntil.store(deadline.time_since_epoch().count());
    const auto last = Clock::time_point(Clock::duration(FActivity.load()));
    if (last <= armedAt)
        return false;
    armedAt = last;
    deadline = Clock::time_point(Clock::duration(FActivityDue.load()));
    return true;
}

long LinkCore::ReadPort()
{
    uint8_t chunk[256];
    long total = 0;
    for (;;) {
        ssize_t n;
        {
            io::ReentrantGuard guard(FLock);
            n = FPort.Read(chunk, sizeof chunk);
        }
        if (n < 0)
            return -1;
        if (n == 0)
            return total;
        total += n;
        // The lock is not held here: a complete frame goes to the owner,
        // whose handler sends on this link.
        for (ssize_t i = 0; i < n; ++i)
            OnByte(chunk[i], FStop, false);
        if (FStop.stop_requested())
            return total;
    }
}

void LinkCore::ThreadProc(std::stop_token stop)
{
    FStop = stop;
    const int portFd = FKind == LinkKind::Comm ? FPort.Fd() : -1;
    int emptyWakes = 0;

    while (!stop.stop_requested()) {
        // The answer time-out is read once per wait; keep-alive ticks that
        // fall inside the wait do not restart it. What the owner's thread
        // receives and writes restarts it as a wake would.
        auto armedAt = Clock::now();
        auto deadline = armedAt + FTiming.Real(FTimeoutMs.load());
        io::Wake wake;
        for (;;) {
            if (MoveDeadline(armedAt, deadline))
                continue;
            auto until = deadline;
            bool tickFirst = false;
            if (FQueued) {
                io::ReentrantGuard guard(FLock);
                if (FNextTick < deadline) {
                    until = FNextTick;
                    tickFirst = true;
                }
            }
            wake = FEvents.WaitUntil(until, portFd);
            if (wake == io::Wake::Timeout && tickFirst) {
                OnPollTimer();
                continue;
            }
            if (wake == io::Wake::Timeout && FActivity.load() > armedAt.time_since_epoch().count())
                continue;
            break;
        }
        if (stop.stop_requested())
            break;

        bool end = false;
        switch (wake) {
        case io::Wake::Receive:
            if (FKind == LinkKind::Comm) {
                const long n = ReadPort();
                emptyWakes = n == 0 ? emptyWakes + 1 : 0;
                if (n < 0 || emptyWakes > kEmptyWakeLimit) {
                    Post(WM_LINK_EVENT, kCausePortError, 0);
                    end = true;
                }
            } else {
                bool take = false;
                {
                    io::ReentrantGuard guard(FLock);
                    take = !FAssembling;
                    FAssembling = true;
                }
                if (take)
                    Assemble(stop, false);
            }
            break;
        case io::Wake::Transmit:
            WriteTransmitBuffer();
            break;
        case io::Wake::Timeout:
            OnTimeout(armedAt);
            break;
        case io::Wake::Stop:
            end = true;
            break;
        case io::Wake::PortError:
            Post(WM_LINK_EVENT, kCausePortError, 0);
            end = true;
            break;
        case io::Wake::Failed:
            if (FKind == LinkKind::Comm)
                Post(WM_LINK_EVENT, kCauseWaitFailed, PendingUnitId());
            end = true;
            break;
        }
        if (end)
            break;
    }
    FRunning.store(false);
}

void LinkCore::OnByte(uint8_t byte, std::stop_token stop, bool onOwner)
{
    if (!FQueued) {
        Post(WM_LINK_BYTE, byte, 0);
        return;
    }
    const size_t resyncsBefore = FAssembler.Resyncs();
    const size_t droppedBefore = FAssembler.DroppedBytes();
    const bool complete = FAssembler.Push(byte);
    FAssemblerPending.store(FAssembler.Pending());
    FResyncs += FAssembler.Resyncs() - resyncsBefore;
    FDroppedBytes += FAssembler.DroppedBytes() - droppedBefore;
    if (complete)
        Deliver(FAssembler.Frame(), stop, onOwner);
}

void LinkCore::Deliver(const Frame& frame, std::stop_token stop, bool onOwner)
{
    if (stop.stop_requested() || !FOwner || FReportedLost.load())
        return;
    uint32_t msg = WM_LINK_FRAME;
    if (FKind == LinkKind::Comm) {
        TraceFn trace;
        {
            io::ReentrantGuard guard(FLock);
            trace = FTrace;
            if (FPort.BaudRate() != kNormalBaud)
                msg = WM_LINK_FRAME_ALT;
        }
        if (trace)
            trace(FormatTraceLine("COM R ", frame));
    }
    Clock::time_point written;
    OwedAnswers::Sort sort;
    TraceFn trace;
    bool settles = false;
    uintptr_t lastToken = 0;
    {
        io::ReentrantGuard guard(FLock);
        written = FLastWrite;
        sort = FOwedAnswers.Take(frame);
        if (sort == OwedAnswers::Sort::Answer)
            FAnswerPace = Clock::now() - FLastWrite;
        if (FLastWritten.load())
            FFrameSinceLast = true;
        trace = FTrace;
        // Once the last frame is written, the answer that leaves nothing owed
        // ahead of it (the last copy's, or its own) shows the unit taking it.
        settles = FLastWritten.load() && !FLastSettled.load() && FOwedAnswers.OwedBefore() == 0;
        lastToken = FLastToken;
    }
    if (settles)
        SettleLast(lastToken);
    // The answer to a copy of a request answered already: handed over, it
    // would pass for the answer to the request on the wire.
    if (sort == OwedAnswers::Sort::Resent) {
        TraceLine(trace, "NOT HANDED OVER (answers a resent copy)", frame);
        return;
    }
    // An answer a link before this one was owed: handed over, it would pass
    // for the answer to this link's first request.
    if (sort == OwedAnswers::Sort::Earlier) {
        TraceLine(trace, "NOT HANDED OVER (left from the link before)", frame);
        return;
    }
    const auto elapsed = FTiming.TableMs(Clock::now() - written);

    // The owner handles the frame while no lock is held: its handler sends
    // the next request, which only queues behind busy.
    FDelivering.store(true);
    if (!stop.stop_requested())
        FOwner->Send({msg, reinterpret_cast<uintptr_t>(&frame), intptr_t(elapsed)}, stop);
    // Marked before the time-out may run again, so that it counts from here.
    if (onOwner)
        MarkActivity();
    FDelivering.store(false);
    if (stop.stop_requested())
        return;
    SkipMissedTicks(Clock::now());
    // Only the answer to the request on the wire lets the next one go: a
    // frame the unit sent unasked must not leave the link idle, or write a
    // second request, while that one is still unanswered.
    if (sort == OwedAnswers::Sort::Answer)
        SendNext(onOwner);
}

void LinkCore::SkipMissedTicks(Clock::time_point now)
{
    // Ticks that fell while the owner handled the frame found the link busy
    // and would have sent nothing; they are not made up afterwards.
    io::ReentrantGuard guard(FLock);
    const auto interval = FTiming.Real(FTiming.keepAliveIntervalMs);
    if (interval.count() <= 0)
        return;
    while (FNextTick <= now)
        FNextTick += interval;
}

void LinkCore::SendNext(bool onOwner)
{
    {
        io::ReentrantGuard guard(FLock);
        auto next = FQueue.Next();
        if (!next)
            return;
        // On the owner's thread nothing needs the I/O thread woken: the
        // frame is written just below, and its wait restarts from the mark.
        Place(*next, !onOwner);
    }
    // Written here and now, not at the thread's next wait: a second answer
    // already waiting in the same hand-over would otherwise place the frame
    // after this one over it before it ever reached the wire.
    WriteTransmitBuffer();
    if (onOwner)
        MarkActivity();
}

void LinkCore::OnPollTimer()
{
    io::ReentrantGuard guard(FLock);
    const auto now = Clock::now();
    if (now < FNextTick)
        return;
    SkipMissedTicks(now);
    if (FQueue.Busy() || FQueue.Size() > 0 || FPollSuspended.load() || FLastHandedOver || FWireClosed.load())
        return;
    FTimeoutMs.store(FKind == LinkKind::Comm ? FTiming.serialKeepAliveAnswerTimeoutMs
                                             : FTiming.keepAliveAnswerTimeoutMs);
    Send(LCmd(uint8_t(FUnitId.load()), kPollCode).GetPacket(1), false);
}

const char* LinkCore::RefusalOf(const Frame& frame) const
{
    if (!FRunning.load() || FClosed.load())
        return "the link is closed";
    if (FWireClosed.load() || FLastHandedOver)
        return "after the last frame";
    if (FReportedLost.load())
        return "reported lost";
    if (frame.empty() || frame.size() > FTransmit.size())
        return "no frame this link carries";
    return nullptr;
}

void LinkCore::TraceLine(const TraceFn& trace, const std::string& what, std::span<const uint8_t> frame) const
{
    if (!trace)
        return;
    static constexpr const char* kPrefix[] = {"USB", "NET", "COM"};
    trace(FormatTraceLine(std::string(kPrefix[static_cast<int>(FKind)]) + " " + what + " ", frame));
}

bool LinkCore::Send(const Frame& frame, bool force)
{
    return Take(frame, force, false, 0);
}

bool LinkCore::SendLast(const Frame& frame, uintptr_t token)
{
    return Take(frame, true, true, token);
}

bool LinkCore::Take(const Frame& frame, bool force, bool last, uintptr_t token)
{
    TraceFn trace;
    const char* refused = nullptr;
    {
        io::ReentrantGuard guard(FLock);
        refused = RefusalOf(frame);
        if (!refused) {
            FLastHandedOver = last;
            if (last)
                FLastToken = token;
            FNextTick = Clock::now() + FTiming.Real(FTiming.keepAliveIntervalMs);
            if (FQueue.Send(frame, force) == SendQueue::Outcome::WriteNow)
                Write(frame);
            return true;
        }
        trace = FTrace;
    }
    TraceLine(trace, std::string("NOT SENT (") + refused + ")", frame);
    return false;
}

void LinkCore::DropQueued(std::span<const uint8_t> codes)
{
    io::ReentrantGuard guard(FLock);
    FQueue.Drop(codes);
}

bool LinkCore::Holds(std::span<const uint8_t> codes) const
{
    io::ReentrantGuard guard(FLock);
    if (FQueue.Holds(codes))
        return true;
    if (!FLostRequest.empty() && HasCode(FLostRequest, codes))
        return true;
    // Busy: the request last placed has not had its answer handed over.
    return FQueue.Busy() && FTransmit[0] != 0 && HasCode(std::span(FTransmit).first(FTransmitLength), codes);
}

bool LinkCore::HoldsOtherThan(std::span<const uint8_t> codes) const
{
    io::ReentrantGuard guard(FLock);
    if (FQueue.HoldsOtherThan(codes))
        return true;
    if (!FLostRequest.empty() && !HasCode(FLostRequest, codes))
        return true;
    return FQueue.Busy() && FTransmit[0] != 0 && !HasCode(std::span(FTransmit).first(FTransmitLength), codes);
}

bool LinkCore::Busy() const
{
    io::ReentrantGuard guard(FLock);
    return FQueue.Busy();
}

void LinkCore::ExpectOpeningAnswer(uint8_t code)
{
    io::ReentrantGuard guard(FLock);
    FOwedAnswers.ExpectOpeningAnswer(code);
}

std::optional<uint8_t> LinkCore::WireRequestCode() const
{
    io::ReentrantGuard guard(FLock);
    if (FTransmit[0] == 0 || FTransmitLength <= kCodeOffset)
        return std::nullopt;
    return FTransmit[kCodeOffset];
}

size_t LinkCore::QueuedCount() const
{
    io::ReentrantGuard guard(FLock);
    return FQueue.Size();
}

std::vector<Frame> LinkCore::QueuedFrames() const
{
    io::ReentrantGuard guard(FLock);
    return {FQueue.Frames().begin(), FQueue.Frames().end()};
}

void LinkCore::BeginClose()
{
    FCloseStop.request_stop();
    // Not under the wire lock: a port write that hangs must not hold up
    // the close. A write already under way still ends.
    FWireClosed.store(true);
    {
        std::lock_guard guard(FPostLock);
        FClosed.store(true);
    }
    {
        io::ReentrantGuard guard(FLock);
        FQueue.Clear();
    }
    FEvents.SignalStop();
}

void LinkCore::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard guard(FPostLock);
    if (FClosed.load() || !FOwner)
        return;
    FOwner->Post({msg, wParam, lParam});
}

void LinkCore::PostFromClose(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (FOwner)
        FOwner->Post({msg, wParam, lParam});
}

} // namespace tiro::link
