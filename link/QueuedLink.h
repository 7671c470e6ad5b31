#pragma once
// The queued form of a link engine (LUsbProc, LNetProc, LCommProc): the
// engine with the send queue, frame assembly with synchronous delivery and
// the keep-alive switched on, and the queue's operations made public.

#include "link/LinkBase.h"

#include <utility>

namespace tiro::link {

template <class Engine>
class QueuedLink : public Engine {
public:
    // Takes the engine's own constructor arguments; the engine is built queued.
    template <class... Args>
    explicit QueuedLink(Args&&... args) : Engine(std::forward<Args>(args)..., true) {}

    // Both write forms enter the queue as replaceable frames.
    void Write(const uint8_t* bytes, int length) override
    {
        if (bytes && length > 0)
            this->Send(std::vector<uint8_t>(bytes, bytes + length), false);
    }
    void Write(const std::vector<uint8_t>& frame) override { this->Send(frame, false); }

    // The one way frames enter the link: written at once when idle, else
    // queued; an unforced frame replaces the waiting unforced frame that sets
    // the same thing.
    using tiro::link::LinkBase::Send;
    using tiro::link::LinkBase::SendFinal;
    using tiro::link::LinkBase::SendLast;
    using tiro::link::LinkBase::LastSettled;
    using tiro::link::LinkBase::LastWritten;
    using tiro::link::LinkBase::DropQueued;
    using tiro::link::LinkBase::Holds;
    using tiro::link::LinkBase::HoldsOtherThan;
    using tiro::link::LinkBase::ReportedLost;
    // Keep-alive: suspended from construction until the unit has answered.
    using tiro::link::LinkBase::SetPollSuspended;
    using tiro::link::LinkBase::SetUnitId;
    using tiro::link::LinkBase::IsBusy;
    using tiro::link::LinkBase::WireRequestCode;
    using tiro::link::LinkBase::QueuedCount;
    using tiro::link::LinkBase::QueuedFrames;
};

} // namespace tiro::link
