#include "link/LinkBase.h"

#include "link/LinkMessages.h"

namespace tiro::link {

LinkBase::LinkBase(LinkKind kind, bool queued, std::shared_ptr<io::MessageSink> owner,
                   WritePortFn writePort, const LinkTiming& timing, int unitId)
    : FCore(std::make_shared<LinkCore>(kind, queued, std::move(owner), std::move(writePort), timing))
{
    FCore->SetUnitId(unitId);
}

LinkBase::~LinkBase()
{
    Close();
}

bool LinkBase::StartThread()
{
    if (FOpened || FClosed || !FCore->EventsValid())
        return false;
    FOpened = true;
    FCore->MarkRunning();
    auto core = FCore;
    if (!FThread.Start([core](std::stop_token stop) { core->ThreadProc(stop); })) {
        FCore->MarkStopped();
        return false;
    }
    return true;
}

void LinkBase::Close()
{
    // A thread let go by an earlier close may still read the port; only the
    // first close decides about it.
    if (FClosed)
        return;
    FClosed = true;
    FThread.RequestStop();
    FCore->BeginClose();
    if (!FThread.Started()) {
        FCore->ClosePort();
        return;
    }
    const bool delivering = FCore->Delivering() || FThread.IsCurrentThread();
    const auto wait = delivering ? std::chrono::nanoseconds(0)
                                 : FCore->Timing().Real(FCore->Timing().closeWaitMs);
    const bool ended = FThread.Join(wait);
    if (ended)
        FCore->ClosePort();
    else if (!delivering)
        FCore->PostFromClose(WM_LINK_EVENT, kCauseStopTimeout, 0);
}

void LinkBase::Write(const uint8_t* bytes, int length)
{
    if (bytes && length > 0)
        FCore->Write(std::span<const uint8_t>(bytes, size_t(length)));
}

void LinkBase::Write(const std::vector<uint8_t>& frame)
{
    if (!frame.empty())
        FCore->Write(frame);
}

void LinkBase::Received(const uint8_t* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    // The owner's handler may run inside this call and close and destroy
    // the link: the state stays alive until the call returns.
    const std::shared_ptr<LinkCore> core = FCore;
    core->Received(std::span<const uint8_t>(bytes, size_t(length)));
}

} // namespace tiro::link
