// Quitting with a link open: the disconnect request goes out behind the
// edits the unit has not taken yet, and the program waits for them a while,
// busy, before it ends.

#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"

namespace {
constexpr const char* kNotReached = "The last changes may not have reached the unit.";
} // namespace

void TfmMain::DisconnectBeforeQuit() {
    FQuitting = true;
    tmInLevelDet->SetEnabled(false);
    // A read's progress window due now would open over the quit's.
    tmProcessShow->SetEnabled(false);
    // Nobody will read the levels: they are not worth waiting for.
    WithOpenLink([](auto& link) { link.DropQueued(levels::kRequestCodes); });
    if (!SendLastCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT))) return;
    while (!WaitLastCommandSent()) {
        if (!AnyLinkOpen()) {
            // The link broke: nothing more can be sent, there is nothing to wait for.
            MessageBox(kNotReached, GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING);
            return;
        }
        const int answer = MessageBox(std::string(kNotReached) + "\nQuit anyway? (No: wait for the unit.)",
                                      GetLangText("SID_INFO_TITLE"), MB_YESNO | MB_ICONWARNING);
        if (answer == IDNO) continue;
        // Quitting anyway: the unit is still told that the editor has gone,
        // ahead of what it did not take, should it read anything at all.
        if (!LastCommandSent()) SendFinalCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT));
        return;
    }
}

bool TfmMain::WaitLastCommandSent() {
    if (LastCommandSent()) return true;
    if (!AnyLinkOpen()) return false;
    FQuitDue = std::chrono::steady_clock::now() + FTiming.Real(FTiming.quitWaitMs);
    fmProcess->StatusBar->SetSimpleText("Sending the last changes to the unit, please wait...");
    fmProcess->ProgressBar->SetPosition(0);
    tmQuitWait->SetEnabled(true);
    fmProcess->ShowModal();
    tmQuitWait->SetEnabled(false);
    return LastCommandSent();
}

void TfmMain::tmQuitWaitTimer(TObject*) {
    if (!LastCommandSent() && AnyLinkOpen() && std::chrono::steady_clock::now() < FQuitDue) return;
    tmQuitWait->SetEnabled(false);
    CloseProgress();
}
