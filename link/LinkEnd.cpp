#include "link/LinkEnd.h"

#include <algorithm>
#include <utility>

namespace tiro::link {

std::uintptr_t LinkEnd::Begin(std::optional<Close> close)
{
    if (close) {
        FClose = std::move(close);
        FDue = false;
    }
    return ++FHandedOver;
}

void LinkEnd::Handed(std::uintptr_t token, bool taken, bool ownLink, bool earlierAwaited)
{
    if (taken)
        FToken = token;
    // No link of the owner's own to wait for.
    else if (!ownLink)
        FToken = 0;
    // Refused by a link that has given up on the unit: it is never written.
    // Refused behind a last command still on its way, the close waits for
    // that one.
    else if (!earlierAwaited)
        FToken = token;
}

std::uintptr_t LinkEnd::FinalToken()
{
    if (FToken == 0)
        FToken = ++FHandedOver;
    return FToken;
}

bool LinkEnd::ReportWritten(std::uintptr_t token)
{
    if (FToken == 0 || token != FToken)
        return false;
    FWritten = token;
    return true;
}

bool LinkEnd::ReportSettled(std::uintptr_t token, bool unanswered)
{
    if (FToken == 0 || token != FToken)
        return false;
    FSettled = token;
    FUnanswered = unanswered;
    return true;
}

void LinkEnd::MarkDue()
{
    if (FClose)
        FDue = true;
}

LinkEnd::Step LinkEnd::Next(bool linkCanSettle, bool connected) const
{
    if (!Due())
        return Step::None;
    if (Awaited(linkCanSettle))
        return Step::Wait;
    return Unsettled() && connected ? Step::CloseAsLost : Step::Close;
}

LinkEnd::Ending LinkEnd::End()
{
    Ending ending;
    std::optional<Close> close;
    close.swap(FClose);
    FDue = false;
    if (!close)
        return ending;
    ending.hadClose = true;
    ending.closed = std::move(close->closed);
    if (!Unsettled()) {
        ending.settled = std::move(close->settled);
        if (FToken != 0 && FUnanswered)
            ending.tell = close->unansweredKey;
        return ending;
    }
    // Written, the command may still have reached the unit.
    ending.tell = Written() && !close->unconfirmedKey.empty() ? close->unconfirmedKey : close->notReachedKey;
    return ending;
}

void LinkEnd::ChangeRefused(Going how)
{
    if (!FRefused)
        FRefused = how;
}

void LinkEnd::ModelHandedOver(std::span<const std::uint8_t> model)
{
    if (!FModelAsSent)
        FModelAsSent.emplace();
    FModelAsSent->assign(model.begin(), model.end());
}

bool LinkEnd::RefusedChangesKept(std::span<const std::uint8_t> model) const
{
    if (!FRefused)
        return false;
    if (!FModelAsSent)
        return true;
    return !std::ranges::equal(model, *FModelAsSent);
}

std::optional<LinkEnd::Going> LinkEnd::RefusedChangesToTell(std::span<const std::uint8_t> model)
{
    const bool kept = RefusedChangesKept(model);
    const std::optional<Going> how = std::exchange(FRefused, std::nullopt);
    if (!kept)
        return std::nullopt;
    FRefusedUntold = true;
    return how;
}

void LinkEnd::Forget()
{
    FToken = 0;
    FUnanswered = false;
    FClose.reset();
    FDue = false;
    // Told with the close of the link they were refused on.
    FRefused.reset();
    FModelAsSent.reset();
    // Opened from the connect window: the user has seen the link before lost.
    FLostHeldChanges = false;
}

} // namespace tiro::link
