// Quitting with a link open: the disconnect request goes out behind the
// edits the unit has not taken yet, and the program waits for them a while,
// busy, before it ends. Nothing else acts meanwhile: the quit's wait shares
// the event loop with the unit's answers, the operations' timers and their
// windows, and any of them could otherwise end it or stand over it.

#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"

#include <utility>

namespace {
// How often the wait looks at the link.
constexpr int kQuitCheckMs = 20;
} // namespace

TTimer* TfmMain::AddOperationTimer(const char* name, unsigned ms, void (TfmMain::*handler)(TObject*)) {
    TTimer* timer = AddComponent<TTimer>(name, {.Enabled = false, .Interval = ms, .OnTimer = [this, handler](TObject* sender) {
                                                    if (!FQuitting) (this->*handler)(sender);
                                                }});
    FOperationTimers.push_back(timer);
    return timer;
}

void TfmMain::BeginQuitting() {
    FQuitting = true;
    // Stopped as well as muted: a timer due now would only tick for nothing.
    for (TTimer* t : FOperationTimers) t->SetEnabled(false);
    // Nobody will read the levels: they are not worth waiting for.
    WithOpenLink([](auto& link) { link.DropQueued(levels::kRequestCodes); });
}

void TfmMain::DisconnectBeforeQuit() {
    if (FQuitting) return;
    BeginQuitting();
    SendDisconnectAndWait();
    // A loss still waiting its turn (behind the quit question, say): a
    // command of the user's that did not reach the unit, what an operation
    // cut meanwhile left. The program ends before that turn would come, so
    // it is said now.
    for (const std::string& text : std::exchange(FLossesUntold, {}))
        MessageBox(text, GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING);
}

void TfmMain::SendDisconnectAndWait() {
    const std::string notReached = GetLangText("SID_QUIT_NOT_REACHED");
    // Only what would change the unit is worth a word when it cannot go
    // out: a read cut by the quit asks for nothing the user made. An edit
    // on the wire that the unit has not answered counts: it may never have
    // reached the unit.
    const bool changesWaiting = LinkAwaitsAnswerToAChange();
    // Changes refused while the link closed never went out, whatever the
    // wait brings; nor did those the close has yet to tell of, whose word
    // the quit drops.
    const bool changesRefused = RefusedChangesKept() || FLinkEnd.RefusedChangesUntold();
    auto tellNotReached = [&] { MessageBox(notReached, GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING); };
    // The link button's disconnect may be on its way already: the quit
    // waits for that one rather than hand over another.
    if (!LastCommandAwaited() && !SendLastCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT))) {
        // Nothing to wait for: no link of the editor's own, or one that has
        // given up on the unit. What it held of the user's did not go out,
        // nor did what a link lost before held, whose loss the user has not
        // seen yet (its connect window waits behind the question).
        if (changesWaiting || changesRefused || (!AnyLinkOpen() && FLinkEnd.LostHeldChanges())) tellNotReached();
        return;
    }
    for (;;) {
        switch (WaitLastCommandSettled()) {
        case QuitWait::Settled:
            if (changesRefused) tellNotReached();
            return;
        case QuitWait::LinkLost:
            // Nothing more can be sent: there is nothing to wait for.
            if (changesWaiting || changesRefused) tellNotReached();
            return;
        case QuitWait::TimedOut: {
            // With no change on its way nothing is lost by not waiting.
            if (!changesWaiting) {
                if (!LastCommandSent()) SendFinalCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT));
                if (changesRefused) tellNotReached();
                return;
            }
            // Up until the user answers it: what comes about meanwhile (the
            // last frame written, the link lost) is the user's to learn, not
            // the program's to answer in the user's place. Return answers
            // No: waiting is what loses nothing.
            const int answer = MessageBox(notReached + "\n" + GetLangText("SID_QUIT_ANYWAY"), GetLangText("SID_INFO_TITLE"),
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            // The link went under the question: there is nothing left to
            // wait for or to send, whichever the answer, and the user is
            // told why.
            if (!LastCommandSent() && !LastCommandAwaited()) {
                MessageBox(GetLangText("SID_QUIT_LINK_LOST"), GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING);
                return;
            }
            if (answer != IDYES) continue;
            // Quitting anyway: the unit is still told that the editor has
            // gone, ahead of what it did not take, should it read anything
            // at all. The one frame that goes out after the last one.
            if (!LastCommandSent()) SendFinalCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT));
            return;
        }
        }
    }
}

TfmMain::QuitWait TfmMain::WaitLastCommandSettled() {
    using Clock = std::chrono::steady_clock;
    const auto wait = FTiming.Real(FTiming.quitWaitMs);
    const auto start = Clock::now();
    std::optional<QuitWait> ended;
    auto check = [&] {
        const auto waited = Clock::now() - start;
        if (LastCommandSettled()) ended = QuitWait::Settled;
        else if (!AnyLinkOpen()) ended = QuitWait::LinkLost;
        else if (waited >= wait) ended = QuitWait::TimedOut;
        else fmProcess->ProgressBar->SetPosition(static_cast<int>(100 * waited / wait));
        return ended.has_value();
    };
    if (check()) return *ended;
    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_QUIT_WAIT"));
    fmProcess->ProgressBar->SetMax(100);
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ShowModalUntil(check, kQuitCheckMs);
    // Only the program's end breaks a hold before its check is met: the
    // user is asked, as when the wait runs out.
    return ended.value_or(QuitWait::TimedOut);
}
