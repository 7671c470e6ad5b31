// Unit upload and download of the File menu. Upload copies the unit
// information and every user preset in use into a unit file; download
// returns the unit to its factory state and writes a unit file back into it,
// then restarts the unit's controller and closes the link. Both go on in the
// answer dispatcher, one request per answer.

#include "app/FMain.h"

#include "app/Globals.h"
#include "app/TextTable.h"
#include "device/McsCommands.h"

#include <algorithm>

namespace {

constexpr int kUserPresets = static_cast<int>(kPresetCount);
constexpr int kLastPresetBlock = 44;     // blocks 0..44 of a stored preset
constexpr int kLastDownloadBlock = 43;   // blocks 0..43 of a record
constexpr int kDownloadBlockSize = 50;
// Record bytes 1..2191 go to the unit; the last block carries 41 of them.
constexpr int kDownloadBytes = 2191;

static_assert(kLastDownloadBlock * kDownloadBlockSize + 41 == kDownloadBytes);
static_assert(TfmMain::SlotWritten{}.acknowledged.size() == kLastDownloadBlock + 1);

// Data of download block b of a record: record bytes 1 + 50b .. 50 + 50b,
// the last block 2151..2191.
std::span<const std::uint8_t> downloadBlockData(const files::UnitRecord& record, int block) {
    const int first = 1 + block * kDownloadBlockSize;
    const int length = std::min(kDownloadBlockSize, kDownloadBytes + 1 - first);
    return std::span<const std::uint8_t>(record).subspan(static_cast<std::size_t>(first),
                                                         static_cast<std::size_t>(length));
}

// The preset a record is written to. A record names its preset in byte 0;
// the editor always writes the slot number there. Every block of a record
// goes to one preset: a record that named one preset in its first block and
// its slot's in the others would overwrite two presets with halves. A byte 0
// that names no user preset falls back to the slot.
std::uint8_t presetIndexOf(const files::UnitRecord& record, int slot) {
    const int named = record[0];
    return static_cast<std::uint8_t>(named >= 1 && named <= kUserPresets ? named - 1 : slot - 1);
}

std::string joined(const std::vector<std::string>& labels) {
    std::string out;
    for (const std::string& label : labels) out += (out.empty() ? "" : ", ") + label;
    return out;
}

} // namespace

// ---- what a cut transfer leaves

std::string TfmMain::UploadLeaves() const {
    int inUse = 0, read = 0;
    for (int k = 0; k < kUserPresets; ++k) {
        if (!FUnitControl->IsPresetUsed(k)) continue;
        ++inUse;
        if (k + 1 < FUploadPreset) ++read;
    }
    return texts::Fill(GetLangText("SID_CUT_UPLOAD"), {std::to_string(read), std::to_string(inUse)});
}

std::string TfmMain::DownloadLeaves() const {
    // Its restart request written, it had done all it had to: only the
    // close of its link was awaited.
    if (FDownloadSlot > kUserPresets && LastCommandSent()) return {};
    // Until the unit has confirmed its reset nothing of the file was sent.
    if (FOperationState == ssDownloadReset) return GetLangText("SID_CUT_DOWNLOAD_EARLY");
    // Only the unit's answers tell what it wrote: a block handed to the link
    // may have died with it, and a block the unit wrote may have lost its
    // answer on the way back.
    std::vector<std::string> whole, inPart, notWritten;
    for (int slot = 1; slot <= kUserPresets; ++slot) {
        if (!FDownloadFile.SlotInUse(slot)) continue;
        const std::string label =
            PresetLabel(presetIndexOf(FDownloadFile.records[static_cast<std::size_t>(slot - 1)], slot) + 1);
        const SlotWritten& written = FDownloadWritten[static_cast<std::size_t>(slot - 1)];
        if (written.acknowledged.all()) whole.push_back(label);
        else if (written.handedOver) inPart.push_back(label);
        else notWritten.push_back(label);
    }
    std::string text = GetLangText("SID_CUT_DOWNLOAD");
    text += "\n" + (whole.empty() ? GetLangText("SID_CUT_NONE_WRITTEN")
                                   : texts::Fill(GetLangText("SID_CUT_WRITTEN"), {joined(whole)}));
    if (!inPart.empty()) text += "\n" + texts::Fill(GetLangText("SID_CUT_IN_PART"), {joined(inPart)});
    if (!notWritten.empty()) text += "\n" + texts::Fill(GetLangText("SID_CUT_NOT_WRITTEN"), {joined(notWritten)});
    return text;
}

// ---- upload

void TfmMain::UploadUnit() {
    if (!OnLineForOperation()) return;
    int inUse = 0;
    FUploadPreset = 0;
    for (int k = kUserPresets - 1; k >= 0; --k) {
        if (!FUnitControl->IsPresetUsed(k)) continue;
        ++inUse;
        FUploadPreset = k + 1;
    }
    if (inUse == 0) {
        ShowInformation("SID_INFO_NO_SAVE_EXIST");
        return;
    }
    if (!StartOperation(Operation::Upload)) return;
    tmInLevelDet->SetEnabled(false);
    ResetMeters();

    SendCommand(CM_MCS_READ_EEPROM(FUnitId, 0, kUnitInfoSize), SendMode::Forced);

    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ProgressBar->SetMax(inUse);
    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_UPLOAD_PRESET"));
    fmProcess->ShowModal();
}

void TfmMain::OnUnitInfoAnswer(const std::vector<std::uint8_t>& payload) {
    if (FOperation != Operation::Upload || UploadSaving() || FOperationState == ssClosingPoll) return;
    FUnitControl->SetUnitInfo(payload);
    UploadNextPreset(FUploadPreset);
}

void TfmMain::UploadNextPreset(int preset) {
    FOperationState = ssUploadSelect;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_SELECT_PRESET, static_cast<std::uint8_t>(preset)), SendMode::Forced);
}

void TfmMain::OnPresetBlockAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    // A block for no preset of the unit (the chain already went past the
    // last one) is dropped: it must neither be stored nor move the chain on.
    if (FOperation != Operation::Upload || UploadSaving() || payload.empty() || FUploadPreset < 1 ||
        FUploadPreset > kUserPresets)
        return;
    const int n = payload[0];
    FUnitControl->ReceivePresetBlock(FUploadPreset, payload);
    // A block numbered above 44 ends the preset, as block 44 does: the unit
    // sends no further block after it.
    if (n < kLastPresetBlock) {
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_PRESET_BLOCK, static_cast<std::uint8_t>(n + 1)), SendMode::Forced);
        return;
    }
    do {
        ++FUploadPreset;
    } while (FUploadPreset <= kUserPresets && !FUnitControl->IsPresetUsed(FUploadPreset - 1));
    if (FUploadPreset <= kUserPresets) {
        fmProcess->ProgressBar->SetPosition(fmProcess->ProgressBar->Position() + 1);
        UploadNextPreset(FUploadPreset);
        return;
    }
    // Every preset is read; the answer to the closing poll hands the upload
    // over to its save (CompleteOperation).
    SendClosingPoll();
}

void TfmMain::tmUploadTimer(TObject*) {
    tmUpload->SetEnabled(false);
    if (FOperation != Operation::Upload) return;
    // Shown again if the user tried something meanwhile.
    CloseProgress();
    const LUnitControl::SaveResult saved = FUnitControl->SaveUnitFile();
    FinishOperation(Operation::Upload);
    // What was read is only on disk once the file is written whole: a save
    // that failed must not pass for one that worked.
    if (saved.outcome == files::SaveOutcome::Failed)
        MessageBox("The unit file could not be saved:\n" + saved.path + "\n" + saved.error.message(),
                   GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONERROR);
    UseProgramFolder();
    if (FConnected) tmInLevelDet->SetEnabled(true);
}

std::optional<std::string> TfmMain::AskUnitFileName() {
    if (!sdSaveUnit)
        sdSaveUnit = AddComponent<TSaveDialog>("sdSaveUnit", {.Title = "Save", .Filter = "*.unt|*.unt"});
    sdSaveUnit->FileName.clear();
    FAskingUnitFileName = true;
    const bool chosen = sdSaveUnit->Execute();
    FAskingUnitFileName = false;
    if (!chosen) return std::nullopt;
    return sdSaveUnit->FileName;
}

// ---- download

void TfmMain::DownloadUnit() {
    if (!OnLineForOperation()) return;
    if (!odOpenUnit)
        odOpenUnit = AddComponent<TOpenDialog>("odOpenUnit", {.Title = "Open", .Filter = "*.unt|*.unt"});
    if (!odOpenUnit->Execute()) return;
    files::UnitFileRead read = files::ReadUnitFile(odOpenUnit->FileName);
    UseProgramFolder();
    if (!read.Ok()) {
        ShowInformation(read.messageKey);
        return;
    }
    // The link may have gone while the file was chosen.
    if (!OnLineForOperation() || !StartOperation(Operation::Download)) return;
    FDownloadFile = std::move(read);
    FDownloadSlot = 1;
    FDownloadsDone = 0;
    FDownloadWritten = {};
    tmInLevelDet->SetEnabled(false);
    ResetMeters();
    SetLinkTimeout(FTiming.longTransferTimeoutMs);
    FOperationState = ssDownloadReset;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_FACTORY_RESET), SendMode::Forced);

    SetEnabled(false);
    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_DOWNLOAD_PRESET"));
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ProgressBar->SetMax(FDownloadFile.SlotsInUse());
    fmProcess->Show();
}

void TfmMain::DownloadNextSlot() {
    if (FOperation != Operation::Download) return;
    while (FDownloadSlot <= kUserPresets && !FDownloadFile.SlotInUse(FDownloadSlot)) ++FDownloadSlot;
    if (FDownloadSlot > kUserPresets) {
        // The download holds, its busy window up and the main window
        // disabled, until its link has closed after the restart request was
        // written: nothing the user starts slips in between, and the editor
        // does not look idle while the link still closes. A link lost
        // before the request was written says what the cut download left.
        // Whether the unit took the request is told as for the link
        // button's disconnect.
        SendLastCommand(CM_MCS_MCU_RESET(FUnitId), LastCommandClose{.notReachedKey = "SID_RESTART_NOT_REACHED",
                                                                    .unconfirmedKey = "SID_RESTART_UNCONFIRMED",
                                                                    .unansweredKey = "SID_RESTART_UNANSWERED",
                                                                    .closed = [this] {
                                                                        if (LastCommandSent()) EndDownload();
                                                                        fmNetwork->LinkFailed();
                                                                    }});
        SetTimerMs(tmDisconnect, FTiming.disconnectMs);
        tmDisconnect->SetEnabled(true);
        return;
    }
    const files::UnitRecord& record = FDownloadFile.records[static_cast<std::size_t>(FDownloadSlot - 1)];
    FDownloadWritten[static_cast<std::size_t>(FDownloadSlot - 1)].handedOver = true;
    SendCommand(CM_MCS_DOWNLOAD(FUnitId, presetIndexOf(record, FDownloadSlot), 0, downloadBlockData(record, 0)),
                SendMode::Forced);
}

void TfmMain::EndDownload() {
    FinishOperation(Operation::Download);
    fmProcess->Hide();
    SetEnabled(true);
    fmProcess->StatusBar->SetSimpleText("");
    SetFocus();
}

void TfmMain::OnDownloadAnswer(std::uint8_t, const std::vector<std::uint8_t>& payload) {
    if (FOperation != Operation::Download || payload.empty()) return;
    // Only the answer to a block of the record being written moves the chain
    // on. One that comes while the unit is still being reset, or while the
    // slot names no record in use, is dropped: the chain keeps waiting for
    // its own answer, whose absence the link reports as for any request.
    if (FOperationState != ssIdle || !FDownloadFile.SlotInUse(FDownloadSlot)) return;
    // The unit names the block it wrote. One that names no block of a record
    // ends the record, as the last block does, but acknowledges none.
    if (payload[0] <= kLastDownloadBlock)
        FDownloadWritten[static_cast<std::size_t>(FDownloadSlot - 1)].acknowledged.set(payload[0]);
    const int b = std::min<int>(payload[0], kLastDownloadBlock);
    const files::UnitRecord& record = FDownloadFile.records[static_cast<std::size_t>(FDownloadSlot - 1)];
    if (b < kLastDownloadBlock) {
        const int next = b + 1;
        SendCommand(CM_MCS_DOWNLOAD(FUnitId, presetIndexOf(record, FDownloadSlot), static_cast<std::uint8_t>(next),
                                    downloadBlockData(record, next)),
                    SendMode::Forced);
        return;
    }
    // The bar counts the presets written, so that it is full only when the
    // last one is.
    fmProcess->ProgressBar->SetPosition(++FDownloadsDone);
    ++FDownloadSlot;
    DownloadNextSlot();
}
