// One operation at a time: a read, a store, a recall, a preset file sent to
// the unit, an upload or a download runs alone; whatever the user starts
// while one runs is refused, and shown what runs instead. An operation cut
// by a lost link says what it left.

#include "app/FMain.h"

#include "app/ConnectWindow.h"
#include "app/Globals.h"
#include "app/LockDialogs.h"
#include "app/MainLevels.h"
#include "app/TextTable.h"
#include "device/McsCommands.h"
#include "link/LinkMessages.h"

#include <algorithm>


namespace {
// The busy window's text of each operation, for one shown before the
// operation itself gets to it (a read that has not had its flags answer).
const char* busyText(TfmMain::Operation op) {
    switch (op) {
    case TfmMain::Operation::Read:
    case TfmMain::Operation::FactoryDefault:
    case TfmMain::Operation::ReadBack: return "SID_UPLOAD_PARAMETER";
    case TfmMain::Operation::Store: return "SID_STORE_PRESET";
    case TfmMain::Operation::Recall:
    case TfmMain::Operation::PresetFile: return "SID_LOAD_PRESET";
    case TfmMain::Operation::Upload: return "SID_UPLOAD_PRESET";
    case TfmMain::Operation::Download: return "SID_DOWNLOAD_PRESET";
    case TfmMain::Operation::None: break;
    }
    return nullptr;
}

bool isLevelRequest(std::uint8_t code) {
    return std::find(levels::kRequestCodes.begin(), levels::kRequestCodes.end(), code) != levels::kRequestCodes.end();
}

// The requests the open link holds, oldest first: the one on the wire whose
// answer has not been handed over, then those queued behind it. The level
// requests go out by themselves and are left out. A test's tap tells only
// its queue.
std::vector<std::uint8_t> heldRequests(const TfmMain& main) {
    std::vector<std::uint8_t> codes;
    main.WithOpenLink([&](const auto& link) {
        if (const std::optional<std::uint8_t> wire = link.WireRequestCode(); wire && link.IsBusy())
            codes.push_back(*wire);
    });
    for (std::uint8_t code : main.QueuedCodes()) codes.push_back(code);
    std::erase_if(codes, isLevelRequest);
    return codes;
}
} // namespace

bool TfmMain::StartOperation(Operation op) {
    if (FOperation != Operation::None) {
        ShowBusy();
        return false;
    }
    FOperation = op;
    FOwnRequestsAwaited = 0;
    FOwnAnswers = 0;
    // A read starts as the unit answers the connect request of a link just
    // opened: that request, the one on the wire, is the one being answered,
    // and the link holds nothing else.
    FRequestsBefore = op == Operation::Read ? std::vector<std::uint8_t>{} : heldRequests(*this);
    FRequestsBeforeAnswered = 0;
    FAnsweredOtherwise = false;
    NoteProgress();
    // A read or a recall fills the model block by block: one cut half-way
    // puts back what the windows still show.
    if (Reading() || op == Operation::Recall) FModelBeforeRead = FUnitControl->GetImage();
    return true;
}

bool TfmMain::OnLineForOperation() {
    // A question asked while the link was up (the factory default's, the
    // store's, a file dialog) may be answered once it has gone, or while it
    // closes behind the user's disconnect: nothing would answer, and the
    // operation would stand behind its busy window.
    if (RefusedWhileLinkEnds()) return false;
    if (FConnected) return true;
    ShowInformation("SID_INFO_CON_FIRST");
    return false;
}

void TfmMain::FinishOperation(Operation op) {
    if (FOperation != op) return;
    FOperation = Operation::None;
    FModelBeforeRead.reset();
    FOwnRequestsAwaited = 0;
    FAnsweredOtherwise = false;
    tmOperationWatch->SetEnabled(false);
}

// ---- the watch over the running operation

namespace {
// How often a cut that waits for the connect window to go looks again.
constexpr int kConnectWindowLookMs = 100;
} // namespace

void TfmMain::NoteProgress() {
    FLastProgress = std::chrono::steady_clock::now();
    tmOperationWatch->SetEnabled(false);
    if (!OperationRuns()) return;
    // Looked at again when it fires: a time-out raised since (a transfer's,
    // the keep-alive's) makes the wait longer. One answered otherwise has
    // nothing left to wait for: it is cut once the answer has been handled.
    SetTimerMs(tmOperationWatch, FAnsweredOtherwise ? 0 : OperationBoundMs());
    tmOperationWatch->SetEnabled(true);
}

void TfmMain::OperationHandsOver(std::uint8_t code) {
    // The level requests go out by themselves, whatever runs.
    if (!OperationRuns() || isLevelRequest(code)) return;
    ++FOwnRequestsAwaited;
    NoteProgress();
}

void TfmMain::OperationAnswered() {
    if (!OperationRuns()) return;
    const std::optional<std::uint8_t> answered = AnsweredRequestCode();
    if (answered && isLevelRequest(*answered)) return;
    // The requests handed over before the operation are answered first: a
    // keep-alive or an edit still on the wire as it began. The operation's
    // own wait behind them moves on all the same.
    if (FRequestsBeforeAnswered < FRequestsBefore.size()) {
        ++FRequestsBeforeAnswered;
        NoteProgress();
        return;
    }
    // Only as many answers as it asked for: the keep-alive's, a level
    // answer or a unit that talks unasked move nothing on.
    if (FOwnRequestsAwaited == 0) return;
    --FOwnRequestsAwaited;
    ++FOwnAnswers;
    NoteProgress();
}

void TfmMain::OperationAnsweredOtherwise() {
    if (!OperationRuns()) return;
    FAnsweredOtherwise = true;
    NoteProgress();
}

int TfmMain::OperationBoundMs() const {
    // As the link stands now: its time-out and retry limit, which the
    // operations and the keep-alive raise and lower as they go.
    int timeout = FTiming.longTransferTimeoutMs;
    int retries = FTiming.connectedRetries;
    WithOpenLink([&](const auto& link) {
        timeout = link.GetTimeout();
        retries = link.GetRetries();
    });
    const auto kind = OpenLinkKind().value_or(tiro::link::LinkKind::Net);
    // One time-out more than the link's own report takes: that report,
    // when an answer is really missing, comes first.
    return static_cast<int>(tiro::link::MissingAnswerReportMs(kind, timeout, retries) + timeout);
}

void TfmMain::tmOperationWatchTimer(TObject*) {
    tmOperationWatch->SetEnabled(false);
    if (!OperationRuns()) return;
    // A read answered otherwise while the connect window that found its
    // unit is still up: that window's scan ends the link there, or the
    // window goes first. Cut under it, the connect window offered after
    // the cut would wait behind it, and come again once the user has left
    // it.
    if (FAnsweredOtherwise && fmNetwork->Visible()) {
        SetTimerMs(tmOperationWatch, kConnectWindowLookMs);
        tmOperationWatch->SetEnabled(true);
        return;
    }
    const int bound = OperationBoundMs();
    // Waiting on a question of its own is not standing still: the bound
    // starts again once it has been answered. Any other window on screen
    // (a dialog the operation was started from, left up) does not stop it.
    if (OperationAsksUser()) FLastProgress = std::chrono::steady_clock::now();
    const long long quiet = FTiming.TableMs(std::chrono::steady_clock::now() - FLastProgress);
    if (quiet < bound && !FAnsweredOtherwise) {
        SetTimerMs(tmOperationWatch, static_cast<int>(bound - quiet));
        tmOperationWatch->SetEnabled(true);
        return;
    }
    if (FConnected) OnLinkEvent(tiro::link::kCauseNoAnswer);
    else EndOperation();
}

bool TfmMain::OperationAsksUser() const {
    // The read held by the unlock waits for its dialog while it is up or
    // due (its delay running, or its turn behind a question): the dialog's
    // Cancel, its check's time-out or its close box end it with the link.
    // A dialog that never came would not hold the watch.
    if (FOperationState == ssUnlock && AnyLinkOpen() &&
        (tmUnlock->Enabled() || FUnlockDue || fmLockPassWord->Visible()))
        return true;
    if (FAskingUnitFileName) return true;
    // The quit question in front of a read, which the quit may cut.
    return fmExit && fmExit->Visible();
}

bool TfmMain::UploadSaving() const { return FOperation == Operation::Upload && tmUpload->Enabled(); }

bool TfmMain::RefusedWhileBusy() {
    if (!OperationRuns()) return false;
    ShowBusy();
    return true;
}

bool TfmMain::QuitRefused(const char* why) {
    if (!OperationRuns() || Reading()) return false;
    ShowBusy(why);
    return true;
}

void TfmMain::ShowBusy(const char* why) {
    const char* key = busyText(FOperation);
    if (key && why) fmProcess->StatusBar->SetSimpleText(GetLangText(key) + "  " + GetLangText(why));
    else if (key && !fmProcess->Visible()) fmProcess->StatusBar->SetSimpleText(GetLangText(key));
    // The download's busy window stands beside the disabled main window:
    // it comes to the front as it is. Any other comes up modally, or to
    // the front when it is up.
    if (FOperation == Operation::Download) {
        fmProcess->Show();
        return;
    }
    fmProcess->ShowModalOrRaise();
}

std::string TfmMain::CutLeaves() const {
    // Only the answer to its closing poll was still awaited: it had done
    // all it had to, and nothing of it was cut.
    if (FOperationState == ssClosingPoll) return {};
    std::string text;
    switch (FOperation) {
    case Operation::FactoryDefault:
        text = GetLangText(FOperationState == ssFactory ? "SID_CUT_FACTORY_EARLY" : "SID_CUT_FACTORY");
        break;
    case Operation::ReadBack:
        // Until its acknowledge the unit may or may not have made the copy
        // the read-back was to read; after it, only the read was cut.
        if (FReadBackOf == ReadBackOf::Copy)
            text = GetLangText(FOperationState == ssReread ? "SID_CUT_COPY_UNCONFIRMED" : "SID_CUT_COPY_READ_BACK");
        else
            text = LinksLeft();
        break;
    case Operation::Store: text = texts::Fill(GetLangText("SID_CUT_STORE"), {PresetLabel(FCurrentPreset)}); break;
    case Operation::Recall: text = texts::Fill(GetLangText("SID_CUT_RECALL"), {PresetLabel(FCurrentPreset)}); break;
    case Operation::PresetFile: {
        // Counted from the unit's answers: the command on the wire may or
        // may not have been taken, and what the link still held was not.
        const int confirmed = std::clamp(FOwnAnswers, 0, FPresetFileCommands);
        text = texts::Fill(GetLangText("SID_CUT_PRESET_FILE"), {std::to_string(confirmed), std::to_string(FPresetFileCommands)});
        break;
    }
    case Operation::Upload:
        // One whose presets are all read still saves them.
        if (!UploadSaving()) text = UploadLeaves();
        break;
    case Operation::Download: text = DownloadLeaves(); break;
    case Operation::Read:
    case Operation::None: break;  // a read changes nothing on the unit; the connect window tells the link is lost
    }
    return text;
}

std::string TfmMain::LinksLeft() const {
    // The new links went to the unit before the apply began, each link
    // mask (0x3B) a request the unit answers once it has taken it; they are
    // answered ahead of the apply's poll. Once the poll was answered, or
    // every mask, only the read-back was cut. With none known to have been
    // held, nothing is known to have been taken.
    const auto masks = std::ranges::count(FRequestsBefore, mcs_code::kLink);
    const auto answered = std::count(FRequestsBefore.begin(),
                                     FRequestsBefore.begin() + static_cast<std::ptrdiff_t>(FRequestsBeforeAnswered),
                                     mcs_code::kLink);
    if (FOperationState != ssLinksApplied || (masks > 0 && answered == masks))
        return GetLangText("SID_CUT_LINKS_READ_BACK");
    if (answered == 0) return GetLangText("SID_CUT_LINKS_UNCONFIRMED");
    // Filled in, it is no whole text CutMessage could put in other words.
    return texts::Fill(GetLangText(FAnsweredOtherwise ? "SID_CUT_OTHER_LINKS_IN_PART" : "SID_CUT_LINKS_IN_PART"),
                       {std::to_string(answered), std::to_string(masks)});
}

TForm* TfmMain::OperationDialog() const {
    if (FOperation != Operation::ReadBack) return nullptr;
    TForm* dialog = FReadBackOf == ReadBackOf::Copy ? static_cast<TForm*>(fmCopy) : fmLinkSel;
    return dialog && dialog->Visible() ? dialog : nullptr;
}

namespace {
// The words of a cut that say the link was lost, and the same without a
// cause, for a unit that answered otherwise than asked: the editor closed
// the link then, and says so first. Whole texts: none has a blank to fill.
struct WithoutCause {
    const char *lost, *cut;
};
constexpr WithoutCause kWithoutCause[] = {
    {"SID_CUT_FACTORY_EARLY", "SID_CUT_OTHER_FACTORY_EARLY"},
    {"SID_CUT_FACTORY", "SID_CUT_OTHER_FACTORY"},
    {"SID_CUT_COPY_UNCONFIRMED", "SID_CUT_OTHER_COPY_UNCONFIRMED"},
    {"SID_CUT_COPY_READ_BACK", "SID_CUT_OTHER_COPY_READ_BACK"},
    {"SID_CUT_LINKS_UNCONFIRMED", "SID_CUT_OTHER_LINKS_UNCONFIRMED"},
    {"SID_CUT_LINKS_READ_BACK", "SID_CUT_OTHER_LINKS_READ_BACK"},
};
} // namespace

std::string TfmMain::CutMessage() const {
    std::string leaves = CutLeaves();
    if (!FAnsweredOtherwise) return leaves;
    for (const WithoutCause& words : kWithoutCause)
        if (leaves == GetLangText(words.lost)) leaves = GetLangText(words.cut);
    const std::string why = GetLangText("SID_CUT_OTHER_ANSWER");
    return leaves.empty() ? why : why + "\n" + leaves;
}

std::string TfmMain::WhatTheCutLeaves() {
    std::string text = CutMessage();
    FLinkEnd.Told(text);
    if (text.empty()) return text;
    // The user waits for its outcome there, and may press again.
    if (OperationDialog()) {
        TellLossAtOnce(text);
        return {};
    }
    // Behind the question it waits for (the quit dialog, say), it is one
    // the quit says, should the program quit first.
    if (QuestionUp()) {
        TellLossInTurn(text);
        return {};
    }
    return text;
}
