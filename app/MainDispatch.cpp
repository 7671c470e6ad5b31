// Answers from the unit: the unit-ID filter, the dispatch by answer code, the
// acknowledge table of the running operation, and the chain of requests that
// reads a newly connected unit.

#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "app/ConnectWindow.h"

#include <algorithm>
#include <cstdio>

using tiro::link::LinkKind;

void TfmMain::OnDeviceAnswer(const std::vector<std::uint8_t>& frame) {
    LCmd answer(frame, true);
    // A frame with wrong start or end bytes never reaches the handlers.
    if (!answer.IsValid()) return;
    const std::uint8_t unitId = answer.GetUnitId();
    const std::vector<std::uint8_t> payload = answer.GetPayload();

    const std::optional<LinkKind> link = OpenLinkKind();
    if (link && *link != LinkKind::Usb && unitId != FUnitId) {
        tmComScan->SetEnabled(true);
        return;
    }
    if (link == LinkKind::Usb) SetUnitId(unitId);
    // Taken as what was asked for, it would move the operation on wrongly
    // (a flags answer for a block would start the read again), and left
    // alone, hold it for good: the operation is cut, and the answer
    // confirms nothing of it (a cut preset file's count leaves it out).
    if (AnsweredOtherwise(answer.GetCode())) {
        OperationAnsweredOtherwise();
        return;
    }
    // Nor does any answer that follows move it on until the cut, which
    // comes once the answers already in have been handled: a link apply's
    // poll answered right behind its new links would start the read-back.
    if (FAnsweredOtherwise) return;
    OperationAnswered();

    switch (answer.GetCode()) {
    case CM_MCS_ACK: OnAcknowledge(unitId); break;
    case CM_MCS_CONNECT: OnConnectAnswer(unitId, payload); break;
    case CM_MCS_READ_VERSION:
        fmNetwork->SetLinkResult(true);
        OnVersionAnswer(unitId, payload);
        break;
    case CM_MCS_READ_PRESET_NO:
        if (!payload.empty()) OnPresetNoAnswer(unitId, payload[0]);
        break;
    case mcs_code::kReadEeprom:  // unit information of an upload
        OnUnitInfoAnswer(payload);
        break;
    case CM_MCS_READ_PRESET_FLAGS: OnPresetFlagsAnswer(unitId, payload); break;
    case 0x24: OnParamBlockAnswer(unitId, payload); break;
    case CM_MCS_READ_PRESET_NAME: OnPresetNameAnswer(unitId, payload); break;
    case CM_MCS_READ_LOCK: OnLockStatusAnswer(unitId, payload); break;
    case 0x2D:  // password answer: kind, result
        if (payload.size() >= 2 && payload[0] == 0) fmLockPassWord->SetResult(payload[1]);
        break;
    case CM_MCS_READ_IN_LEVEL:
        ShowInputLevels(unitId, payload.data(), payload.size());
        FollowUpCheck();
        break;
    case CM_MCS_READ_OUT_LEVEL:
        ShowOutputLevels(unitId, payload.data(), payload.size());
        FollowUpCheck();
        break;
    case CM_MCS_READ_IP: OnUnitIpAnswer(unitId, payload); break;
    case mcs_code::kDownload: OnDownloadAnswer(unitId, payload); break;
    case CM_MCS_READ_PRESET_BLOCK: OnPresetBlockAnswer(unitId, payload); break;
    default: break;
    }
}

void TfmMain::FollowUpCheck() {
    if (FFollowUp != 12 || FOperation != Operation::PresetFile) return;
    // Only a level answer to a request handed over after the file's last
    // command ends it: one asked for before the file started (its answer
    // late, or still queued) comes while the file's commands still wait.
    if (LinkYetToWriteOtherThan(levels::kBackgroundCodes)) return;
    FFollowUp = 0;
    SendClosingPoll();
}

namespace {
// What ends each step of an operation: the unit's acknowledge of the step's
// own request, named by that request's code, and nothing else. The unit
// acknowledges most requests alike, so a step started while an earlier
// request (a poll, a parameter) was still unanswered must not take that
// request's acknowledge for its own: a recall would read the unit before it
// had recalled, a store would end before the unit had stored. A step with no
// request of its own ends by no acknowledge at all: idle waits for nothing,
// and the unlock waits for the user, whose dialog ends it (UnlockAccepted)
// unless the link goes first. So the keep-alive's acknowledge, a level
// answer and the late acknowledge of an earlier request leave every step
// where it is.
struct StepEnd {
    int state;
    std::uint8_t request;  // the code whose acknowledge ends it; 0: none does
};
constexpr StepEnd kStepEnds[] = {
    {TfmMain::ssIdle, 0},
    {TfmMain::ssRecall, CM_MCS_RECALL_PRESET},
    {TfmMain::ssStoreName, mcs_code::kPresetName},
    {TfmMain::ssFactory, CM_MCS_FACTORY_RESET},
    {TfmMain::ssUploadSelect, CM_MCS_SELECT_PRESET},
    {TfmMain::ssDownloadBlocks, mcs_code::kWriteEeprom},
    {TfmMain::ssReread, CM_MCS_COPY_CHANNEL},
    {TfmMain::ssLinksApplied, CM_MCS_POLL},
    {TfmMain::ssUnlock, 0},
    {TfmMain::ssStoreDone, CM_MCS_STORE_PRESET},
    {TfmMain::ssDownloadReset, CM_MCS_FACTORY_RESET},
    {TfmMain::ssClosingPoll, CM_MCS_POLL},
};

const StepEnd* stepEnd(int state) {
    for (const StepEnd& row : kStepEnds)
        if (row.state == state) return &row;
    return nullptr;
}
} // namespace

bool TfmMain::AcknowledgesStep(int state) const {
    const StepEnd* row = stepEnd(state);
    if (!row || row->request == 0) return false;
    const std::optional<std::uint8_t> answered = AnsweredRequestCode();
    // A tap that names no request stands in for a unit that answers only
    // what the step asked.
    if (!answered) return true;
    if (*answered != row->request) return false;
    // A request of that code still waiting behind the one answered is the
    // step's own: the answer is that of one handed over before it (the
    // keep-alive's poll on the wire as a link apply asked with its poll).
    return !LinkYetToWrite(*answered);
}

namespace {
// The requests of the operations that the unit answers with data, and the
// code of that answer: its own, but for the parameter block. Only the
// operations send them, each awaiting its answer before it goes on.
struct DataAnswer {
    std::uint8_t request, answer;
};
constexpr DataAnswer kDataAnswers[] = {
    {CM_MCS_READ_VERSION, CM_MCS_READ_VERSION},
    {CM_MCS_READ_LOCK, CM_MCS_READ_LOCK},
    {CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_FLAGS},
    {CM_MCS_READ_PRESET_NO, CM_MCS_READ_PRESET_NO},
    {CM_MCS_READ_IP, CM_MCS_READ_IP},
    {CM_MCS_READ_PRESET_NAME, CM_MCS_READ_PRESET_NAME},
    {CM_MCS_READ_BLOCK, 0x24},
    {mcs_code::kReadEeprom, mcs_code::kReadEeprom},
    {CM_MCS_READ_PRESET_BLOCK, CM_MCS_READ_PRESET_BLOCK},
    {mcs_code::kDownload, mcs_code::kDownload},
};
} // namespace

std::optional<std::uint8_t> TfmMain::AnswerAwaited(std::uint8_t request) const {
    for (const DataAnswer& row : kDataAnswers)
        if (row.request == request) return row.answer;
    // The step's own request, which the unit acknowledges. One of its code
    // still waiting behind the one answered is the step's: the answer is
    // that of another sender's (the keep-alive's poll), as for the
    // acknowledge (AcknowledgesStep).
    const StepEnd* row = stepEnd(FOperationState);
    if (row && row->request != 0 && row->request == request && !LinkYetToWrite(request)) return CM_MCS_ACK;
    // A link apply's own settings, the channels copied into a group and
    // the new link masks, went out just before it began, ahead of its poll:
    // the unit acknowledges each, and one answered otherwise cuts the apply
    // as any request of an operation's own does. Its count of the masks
    // confirmed (LinksLeft) takes no other answer.
    if (FOperation == Operation::ReadBack && FReadBackOf == ReadBackOf::Links && FOperationState == ssLinksApplied &&
        (request == mcs_code::kLink || request == CM_MCS_COPY_CHANNEL))
        return CM_MCS_ACK;
    // A preset file's commands, which the unit acknowledges; its count of
    // confirmed commands takes no other answer.
    const auto& background = levels::kBackgroundCodes;
    if (FOperation == Operation::PresetFile && std::find(background.begin(), background.end(), request) == background.end())
        return CM_MCS_ACK;
    // The level requests, the keep-alive, the edits handed over before the
    // operation began: the operation does not act on their answers.
    return std::nullopt;
}

bool TfmMain::AnsweredOtherwise(std::uint8_t code) const {
    if (!OperationRuns()) return false;
    const std::optional<std::uint8_t> request = AnsweredRequestCode();
    if (!request) return false;
    const std::optional<std::uint8_t> awaited = AnswerAwaited(*request);
    return awaited && code != *awaited;
}

std::vector<std::uint8_t> TfmMain::QueuedCodes() const {
    std::vector<std::vector<std::uint8_t>> queued;
    if (FLinkWrite) {
        if (FLinkTapQueue) queued = FLinkTapQueue();
    } else {
        WithOpenLink([&](const auto& link) { queued = link.QueuedFrames(); });
    }
    std::vector<std::uint8_t> codes;
    for (const auto& frame : queued)
        if (frame.size() > 5) codes.push_back(frame[5]);
    return codes;
}

bool TfmMain::LinkYetToWrite(std::uint8_t code) const {
    const std::vector<std::uint8_t> codes = QueuedCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool TfmMain::LinkYetToWriteOtherThan(std::span<const std::uint8_t> codes) const {
    for (std::uint8_t queued : QueuedCodes())
        if (std::find(codes.begin(), codes.end(), queued) == codes.end()) return true;
    return false;
}

std::optional<std::uint8_t> TfmMain::AnsweredRequestCode() const {
    if (FLinkWrite) return FLinkTapRequest ? FLinkTapRequest() : std::nullopt;
    if (FCommProc) return FCommProc->WireRequestCode();
    if (FUsbProc) return FUsbProc->WireRequestCode();
    if (FNetProc) return FNetProc->WireRequestCode();
    return std::nullopt;
}

void TfmMain::OnAcknowledge(std::uint8_t) {
    const int state = FOperationState;
    if (!AcknowledgesStep(state)) return;
    FOperationState = ssIdle;
    switch (state) {
    case ssRecall:
        SetLinkTimeout(FTiming.transferTimeoutMs);
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_BLOCK, 0), SendMode::Forced);
        break;
    case ssStoreName:
        SetLinkTimeout(FTiming.longTransferTimeoutMs);
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_STORE_PRESET, static_cast<std::uint8_t>(FCurrentPreset)), SendMode::Forced);
        fmProcess->ProgressBar->SetPosition(1);
        FOperationState = ssStoreDone;
        break;
    case ssFactory:
    case ssReread:
    case ssLinksApplied:
        SetLinkTimeout(FTiming.transferTimeoutMs);
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_FLAGS), SendMode::Forced);
        break;
    case ssUploadSelect:
        SetLinkTimeout(FTiming.transferTimeoutMs);
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_BLOCK, 0), SendMode::Forced);
        break;
    case ssStoreDone: {
        // The unit stored the preset under its new name: the lists show it.
        const std::string name = FUnitControl->GetPresetNameText();
        SetPresetRow(PresetList::Recall, FCurrentPreset, name);
        SetPresetRow(PresetList::Store, FCurrentPreset - 1, name);
        fmProcess->ProgressBar->SetPosition(fmProcess->ProgressBar->Max());
        SendClosingPoll();
        break;
    }
    case ssClosingPoll: CompleteOperation(); break;
    case ssDownloadReset:
        FOperationState = ssDownloadBlocks;
        SendCommand(CM_MCS_WRITE_EEPROM(FUnitId, 1, 18, std::span<const std::uint8_t>(FDownloadFile.unitInfo).subspan(1, 18)),
                    SendMode::Forced);
        break;
    case ssDownloadBlocks:
        DownloadNextSlot();
        break;
    default: break;
    }
}

void TfmMain::SendClosingPoll() {
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_POLL), SendMode::Replaceable);
    FOperationState = ssClosingPoll;
}

void TfmMain::CompleteOperation() {
    const Operation op = FOperation;
    FOperationState = ssIdle;
    if (op == Operation::Upload) {
        // It runs on until its presets are on disk (tmUploadTimer):
        // meanwhile the close box and the menus show its busy window again.
        SetTimerMs(tmUpload, FTiming.unitFileWriteMs);
        tmUpload->SetEnabled(true);
    } else {
        FinishOperation(op);
    }
    CloseProgress();
    if (!FConnected) return;
    // A preset file leaves the level polling as it found it.
    if (op != Operation::PresetFile) tmInLevelDet->SetEnabled(true);
    if (op == Operation::Read || op == Operation::FactoryDefault || op == Operation::ReadBack || op == Operation::Recall) {
        rzbMenuLink->SetEnabled(true);
        Connect->SetEnabled(true);
        rzbMenuLink->SetDown(true);
    }
}

void TfmMain::UnlockAccepted() {
    // Only a read the unlock holds goes on: once it has, or once it ended,
    // an accepted code has nothing left to start.
    if (FOperationState != ssUnlock) return;
    FOperationState = ssIdle;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_FLAGS), SendMode::Replaceable);
}

// ---- the connect chain

void TfmMain::OnConnectAnswer(std::uint8_t, const std::vector<std::uint8_t>&) {
    // Only an awaited connect counts: the answer of a link the scan has
    // already given up and closed may still be handed over after it, and
    // must not leave the editor connected with no link, where that link's
    // last missing-answer report would bring the connect window back over
    // the user's "Demo".
    if (!FAwaitingConnect) return;
    FAwaitingConnect = 0;
    FConnected = 1;
    // A unit that answers is read: nothing else runs on a link just opened.
    // An upload that lost its link after reading every preset still waits
    // to save them (tmUpload): they are saved now, before the new unit's
    // read takes the operation's place. Anything else still marked running
    // belonged to a link that has gone, which should have ended it as it
    // closed: it ends now as that close would have ended it. Left running,
    // it would refuse the read, whose every answer would then be dropped
    // while the unit is held on a link that reads nothing.
    if (UploadSaving()) tmUploadTimer(nullptr);
    if (OperationRuns()) EndOperation();
    if (!StartOperation(Operation::Read)) return;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_VERSION), SendMode::Forced);
    SetKeepAliveSuspended(false);
    SetLinkRetries(FTiming.connectedRetries);
    SetLinkTimeout(FTiming.connectedTimeoutMs);
}

void TfmMain::OnVersionAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    const std::string identity(payload.begin(), payload.end());
    const char* error = nullptr;
    if (identity.compare(0, 6, "TIRO47") != 0 || identity.size() < 6) error = "SID_INFO_ERROR_UNIT";
    else if (identity.size() < 11 || identity.compare(0, 11, "TIRO47 V010") != 0) error = "SID_INFO_ERROR_VERSION";
    if (error) {
        // The read ends here, with its message; nothing goes out after the
        // disconnect, and the link is disconnecting from the moment it is
        // handed over: what is asked meanwhile is refused and told.
        FinishOperation(Operation::Read);
        SendLastCommand(CM_MCS_CMD(FUnitId, CM_MCS_DISCONNECT),
                        LastCommandClose{.closed = [] { fmNetwork->LinkFailed(); }});
        SetKeepAliveSuspended(true);
        fmNetwork->Hide();
        FConnected = 0;
        // The link closes a moment after the message has been read.
        ShowInformationInTurn(error, [this] {
            SetTimerMs(tmDisconnect, FTiming.disconnectMs);
            tmDisconnect->SetEnabled(true);
        });
        return;
    }
    rzbMenuLink->SetCaption(GetLangText("SID_ONLINE"));
    Connected->SetCaption(GetLangText("SID_DISCONNECT"));
    const std::optional<LinkKind> link = OpenLinkKind();
    if (link == LinkKind::Comm) {
        lbLinkPort->SetCaption("Connected Port => " + FPortName);
    } else if (link == LinkKind::Usb) {
        lbLinkPort->SetCaption("Connected Port => USB");
    } else {
        char ip[40];
        std::snprintf(ip, sizeof ip, "IP : %u.%u.%u.%u", (FUnitIp >> 24) & 0xFF, (FUnitIp >> 16) & 0xFF,
                      (FUnitIp >> 8) & 0xFF, FUnitIp & 0xFF);
        lbLinkPort->SetCaption(ip);
    }
    rzbMenuLink->SetDown(true);
    SetLinkTimeout(link == LinkKind::Usb ? FTiming.usbTypeCheckedTimeoutMs : FTiming.otherTypeCheckedTimeoutMs);
    FLinkUp = 1;
    FDanteCheckPending = 1;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_LOCK), SendMode::Forced);
}

void TfmMain::OnLockStatusAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    // The panel-lock flag is byte 5; a shorter answer tells nothing.
    if (payload.size() < 6) return;
    if (FOperation != Operation::Read) return;
    if (payload[5] != 0) {
        FOperationState = ssUnlock;
        SetTimerMs(tmUnlock, FTiming.unlockDialogMs);
        tmUnlock->SetEnabled(true);
        return;
    }
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_FLAGS), SendMode::Replaceable);
}

void TfmMain::OnPresetFlagsAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    // The start of every full read; anything else is not asked for now. A
    // read held by the unlock goes on only once the code is accepted.
    if (!ReadGoesOn()) return;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_NO), SendMode::Forced);
    FUnitControl->SetPresetUsedFlags(payload);
    FUnitControl->ShowDefaultPresetNames();
    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_UPLOAD_PARAMETER"));
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ProgressBar->SetMax(45);
    SetTimerMs(tmProcessShow, FTiming.progressWindowMs);
    tmProcessShow->SetEnabled(true);
}

void TfmMain::OnPresetNoAnswer(std::uint8_t, int preset) {
    if (!ReadGoesOn()) return;
    // Presets are F00 and U01..U12: a number past them names none, and the
    // preset shown and stored to stays what it was. The read goes on.
    if (preset >= 0 && preset <= static_cast<int>(kPresetCount)) FCurrentPreset = preset;
    if (OpenLinkKind() == LinkKind::Usb) SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_IP), SendMode::Forced);
    else SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_NAME, 0), SendMode::Forced);
}

void TfmMain::OnUnitIpAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    if (!ReadGoesOn() || payload.size() < 4) return;
    FUnitIp = static_cast<std::uint32_t>(payload[0]) << 24 | static_cast<std::uint32_t>(payload[1]) << 16 |
              static_cast<std::uint32_t>(payload[2]) << 8 | payload[3];
    char ip[20];
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", payload[0], payload[1], payload[2], payload[3]);
    FUnitAddress = ip;
    fmNetworkSetup->ApplyUnitIp();
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_NAME, 0), SendMode::Forced);
}

void TfmMain::OnPresetNameAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    if (!ReadGoesOn() || payload.empty()) return;
    const int k = payload[0];
    if (k > 11) return;
    FUnitControl->ShowPresetName(k + 1, payload);
    if (FCurrentPreset == k + 1 && payload.size() >= 15) {
        std::array<std::uint8_t, kPresetNameSize> name{};
        std::copy(payload.begin() + 1, payload.begin() + 15, name.begin());
        FUnitControl->SetPresetName(name);
    }
    if (k + 1 < 12) SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_NAME, static_cast<std::uint8_t>(k + 1)), SendMode::Forced);
    else SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_BLOCK, 0), SendMode::Forced);
}

void TfmMain::OnParamBlockAnswer(std::uint8_t unitId, const std::vector<std::uint8_t>& payload) {
    // Blocks are read by the read and the recall, and asked for by nothing
    // else; none once the last is in.
    if ((!ReadGoesOn() && FOperation != Operation::Recall) || FOperationState == ssClosingPoll || payload.empty()) return;
    UseProgramFolder();
    const int n = payload[0];
    FUnitControl->ReceiveUploadBlock(payload);
    if (n < 44) {
        // The next block is asked of the unit that sent this one. Over USB an
        // answer is taken whatever ID its frame carries, but only 1..250 name
        // a unit (the current one by now): with any other the read goes on
        // at the current unit, not at an address no unit has.
        const std::uint8_t to = unitId >= 1 && unitId <= 250 ? unitId : FUnitId;
        SendCommand(CM_MCS_CMD(to, CM_MCS_READ_BLOCK, static_cast<std::uint8_t>(n + 1)), SendMode::Forced);
        fmProcess->ProgressBar->SetPosition(n);
        return;
    }
    fmProcess->ProgressBar->SetPosition(45);
    // The model holds the unit's settings whole: a cut from here on leaves
    // them, and the windows show them.
    FModelBeforeRead.reset();
    RefreshAllFromModel(FUnitControl.get());
    SendClosingPoll();
}

// ---- timers of the chain

// Both windows come in their turn: never over a question the user is
// answering (the quit dialog), and only while their reason lasts. The
// unlock dialog up already (the lock reported again, a resend's answer)
// serves as it is.
void TfmMain::tmUnlockTimer(TObject*) {
    tmUnlock->SetEnabled(false);
    // Due from now until it opens, or is no longer wanted.
    FUnlockDue = true;
    OpenInTurn(
        [this] {
            FUnlockDue = false;
            fmLockPassWord->ShowModalOrRaise();
        },
        [this] {
            FUnlockDue = FOperationState == ssUnlock && AnyLinkOpen();
            return FUnlockDue;
        });
}

void TfmMain::tmProcessShowTimer(TObject*) {
    tmProcessShow->SetEnabled(false);
    // A read that already ended (a fast unit) leaves no window to show.
    OpenInTurn([] { fmProcess->ShowModalOrRaise(); }, [this] { return Reading(); });
}

void TfmMain::CloseProgress() {
    // Its reason has ended: a show still due (a read faster than the delay)
    // would only wait behind the next question for nothing.
    tmProcessShow->SetEnabled(false);
    if (!fmProcess) return;
    // Hidden at once even when modal: its modal show may only return after
    // a window opened on top of it (the connect window after a lost link).
    if (fmProcess->Modal()) fmProcess->SetModalResult(mrOk);
    fmProcess->Hide();
}

void TfmMain::EndOperation() {
    // A closed link answers nothing more: a chain still waiting for an
    // answer would hold its progress window for good, and its state would
    // act on the acknowledges of the next unit connected.
    tmProcessShow->SetEnabled(false);
    FUnlockDue = false;
    // A download disabled the main window, and a closed link must never
    // leave it dead.
    if (!Enabled()) SetEnabled(true);
    // One that awaited only the answer to its closing poll has done all it
    // had to: it ends as that answer would have ended it (an upload then
    // still saves what it read).
    if (FOperationState == ssClosingPoll) CompleteOperation();
    // A read or a recall cut half-way leaves the model as the windows show it.
    if (FModelBeforeRead) FUnitControl->GetImage() = *FModelBeforeRead;
    // An upload whose presets are all read goes on to its file (tmUpload);
    // whatever else ran ends with the link.
    if (!UploadSaving()) FinishOperation(FOperation);
    FOperationState = ssIdle;
    FFollowUp = 0;
    CloseProgress();
    // The code it asked for can no longer go anywhere.
    if (fmLockPassWord->Visible()) fmLockPassWord->Close();
}
