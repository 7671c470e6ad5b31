#pragma once
// The end of a link on purpose: the last command the user gave on it (the
// link button's disconnect, Lock Setting's new code, a download's restart,
// a refused unit's disconnect, the quit's disconnect), what the link
// reported of it, the close that follows it, and what is left to tell the
// user once the link has gone.
//
// Each last command handed over gets a token of its own; the link reports
// it written, then settled (the unit answered everything written before it,
// or those answers were overdue), with that token, so that the reports of a
// link closed before, or of a last command before this one, count for
// nothing. The close waits for its least moment (due) and for the command
// to be settled while the link can still settle it; a link that can no
// longer do so closes as lost while connected.
//
// Besides, what the link's end leaves to tell of the user's own changes:
// those refused while the link was disconnecting or lost (told once it has
// closed, where the model still holds them apart from what was sent), and
// those a lost link held unanswered (told by the quit until the user has
// seen the link lost); and what the end told of the operation it cut.
//
// No windows and no clock: the owner asks it, and shows what it says.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tiro::link {

class LinkEnd {
public:
    // What the close that follows a last command does.
    struct Close {
        // Told when the link goes before the command was written (a key of
        // the owner's text table); empty: nothing, what was cut says it.
        std::string notReachedKey;
        // Told when the link goes after the command was written, while the
        // unit still owed answers to what went before it: it may not have
        // taken the command. Empty: notReachedKey.
        std::string unconfirmedKey;
        // Told when the unit had answered everything before the command but
        // nothing once it was written, and the answers it still owed were
        // overdue: it may not have read the command. Empty: nothing.
        std::string unansweredKey;
        // Runs once the command has been written and settled, right before
        // the close.
        std::function<void()> settled;
        // Runs once the link has closed, the command settled or not.
        std::function<void()> closed;
    };

    // A last command is about to be handed over, with the close that
    // follows it when given (not due yet). Returns its token.
    std::uintptr_t Begin(std::optional<Close> close);
    // What became of it: the link took it, or refused it. `ownLink`: a link
    // of the owner's own is open (a test's stand-in is none). `earlierAwaited`:
    // a last command before it was still awaited as it was handed over.
    void Handed(std::uintptr_t token, bool taken, bool ownLink, bool earlierAwaited);
    // The token of a final frame written ahead of everything: the last
    // command's when there is one, else a new one that stands for it.
    std::uintptr_t FinalToken();

    // The link's reports. False when the report is not the last command's.
    bool ReportWritten(std::uintptr_t token);
    bool ReportSettled(std::uintptr_t token, bool unanswered);

    // A last command is held: handed over since the link opened, or refused
    // by a link that had given up on the unit.
    bool Held() const { return FToken != 0; }
    bool Written() const { return FToken != 0 && FWritten == FToken; }
    bool Settled() const { return FToken != 0 && FSettled == FToken; }
    // Not written, or written and not settled: a link closed now may leave
    // it unread.
    bool Unsettled() const { return FToken != 0 && !Settled(); }
    // Waits to be written or settled on a link that can still do it.
    bool Awaited(bool linkCanSettle) const { return Unsettled() && linkCanSettle; }

    // A close follows the last command: the link is disconnecting.
    bool Disconnecting() const { return FClose.has_value(); }
    // Its least wait has passed.
    void MarkDue();
    bool Due() const { return FClose.has_value() && FDue; }

    // What the close does now.
    enum class Step {
        None,        // no close due
        Wait,        // the command waits to be written or settled
        Close,       // the link closes as the user meant it to
        CloseAsLost, // the link gave up with the command unsettled
    };
    Step Next(bool linkCanSettle, bool connected) const;

    // The link has closed: the close ends, and says what is left to do.
    struct Ending {
        bool hadClose = false;
        // A key of the text table to tell, or empty.
        std::string tell;
        std::function<void()> settled, closed;
    };
    Ending End();

    // ---- the user's changes at the link's end
    enum class Going { Disconnecting, Lost };
    // A change of the user's was refused, the link ending so (the first
    // refusal names the ending).
    void ChangeRefused(Going how);
    // The model as it stood at a hand-over: what the unit has been sent.
    void ModelHandedOver(std::span<const std::uint8_t> model);
    // Refused changes the model holds apart from what was sent (a refused
    // step past a range's end, or a change undone, left it as sent).
    bool RefusedChangesKept(std::span<const std::uint8_t> model) const;
    // The link has closed: how it was ending when changes were refused that
    // the model still holds, to be told; none otherwise. Such a telling is
    // untold until RefusedChangesRead.
    std::optional<Going> RefusedChangesToTell(std::span<const std::uint8_t> model);
    void RefusedChangesRead() { FRefusedUntold = false; }
    bool RefusedChangesUntold() const { return FRefusedUntold; }
    // A link was lost holding a change of the user's unanswered, until the
    // user has seen that link lost (or a unit answered again).
    void LostHoldingChanges() { FLostHeldChanges = true; }
    void LostSeen() { FLostHeldChanges = false; }
    bool LostHeldChanges() const { return FLostHeldChanges; }
    // What the end of the link that closed last told of the operation it
    // cut, or nothing.
    void Told(std::string text) { FTold = std::move(text); }
    const std::string& Told() const { return FTold; }

    // A new link: nothing of the one before is its own.
    void Forget();

private:
    std::uintptr_t FHandedOver = 0;
    std::uintptr_t FToken = 0;
    std::uintptr_t FWritten = 0;
    std::uintptr_t FSettled = 0;
    bool FUnanswered = false;
    std::optional<Close> FClose;
    bool FDue = false;
    std::optional<Going> FRefused;
    std::optional<std::vector<std::uint8_t>> FModelAsSent;
    bool FRefusedUntold = false;
    bool FLostHeldChanges = false;
    std::string FTold;
};

} // namespace tiro::link
