// Storing and recalling the unit's presets, and the preset files of the File
// menu. Store and recall go on in the answer dispatcher: each acknowledge of
// the unit sends the next request (see OnAcknowledge).

#include "app/FMain.h"

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"

#include <cstdio>

namespace {
constexpr int kUserPresets = static_cast<int>(kPresetCount);
} // namespace

std::string TfmMain::PresetLabel(int preset) {
    char label[8];
    std::snprintf(label, sizeof label, preset == 0 ? "F%02d" : "U%02d", preset);
    return label;
}

// ---- store and recall

bool TfmMain::StorePreset(int k, const std::array<std::uint8_t, kPresetNameSize>& name) {
    if (k < 0 || k >= kUserPresets) return false;
    // Off-line the store dialog only names the preset in the lists.
    if (!FConnected) return true;
    if (!OnLineForOperation() || !StartOperation(Operation::Store)) return false;
    tmInLevelDet->SetEnabled(false);
    ResetMeters();

    FCurrentPreset = k + 1;
    FUnitControl->SetPresetUsed(k);
    FUnitControl->SetPresetName(name);
    lbPstNum->SetCaption(PresetLabel(k + 1));
    lbPstName->SetCaption(FUnitControl->GetPresetNameText());

    FOperationState = ssStoreName;
    SetLinkTimeout(FTiming.longTransferTimeoutMs);
    SendCommand(CM_MCS_PRESETNAME(FUnitId, FUnitControl->GetPresetName()), SendMode::Forced);

    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_STORE_PRESET"));
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ProgressBar->SetMax(2);
    fmProcess->ShowModal();
    return true;
}

void TfmMain::RecallPreset(int n) {
    if (!FConnected || n < 0 || n > kUserPresets) return;
    if (!OnLineForOperation() || !StartOperation(Operation::Recall)) return;
    tmInLevelDet->SetEnabled(false);
    ResetMeters();

    FOperationState = ssRecall;
    SetLinkTimeout(FTiming.longTransferTimeoutMs);
    FCurrentPreset = n;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_RECALL_PRESET, static_cast<std::uint8_t>(n)), SendMode::Forced);

    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_LOAD_PRESET"));
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ProgressBar->SetMax(45);
    fmProcess->ShowModal();
}

// ---- preset files

void TfmMain::OpenPresetFile() {
    if (!odOpenPreset)
        odOpenPreset = AddComponent<TOpenDialog>("odOpenPreset", {.Title = "Open", .Filter = "*.prs|*.prs"});
    if (!odOpenPreset->Execute()) return;

    const files::PresetFileRead read = files::ReadPresetFile(odOpenPreset->FileName);
    if (!read.Ok()) {
        ShowInformation(read.messageKey);
        return;
    }
    // Chosen as the link closes, or after it was lost: the file goes
    // neither to the unit nor, as off-line, into the model alone.
    if (RefusedWhileLinkEnds()) return;
    const bool online = IsConnected();
    if (!online) {
        // Off-line the preset only goes into the model: a link that is still
        // being opened must not get the preset's commands before the unit
        // has even been identified.
        FUnitControl->SetHost(nullptr);
        FUnitControl->ApplyPresetFile(read.body);
        FUnitControl->SetHost(this);
        RefreshAllFromModel(FUnitControl.get());
        return;
    }
    // From the user's choice of the file on, until the unit has answered
    // its last command, the file runs alone.
    if (!StartOperation(Operation::PresetFile)) return;
    const std::uint64_t before = FCommandsHandedOver;
    FUnitControl->ApplyPresetFile(read.body);
    FPresetFileCommands = static_cast<int>(FCommandsHandedOver - before);
    RefreshAllFromModel(FUnitControl.get());

    // The first level answer to a request handed over after the file's
    // last command ends the open (FollowUpCheck).
    FFollowUp = 12;
    // Without level polling no level answer would come and the progress
    // window could never close: ask for one.
    if (!tmInLevelDet->Enabled()) SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_READ_IN_LEVEL), SendMode::Replaceable);
    fmProcess->StatusBar->SetSimpleText(GetLangText("SID_LOAD_PRESET"));
    fmProcess->ProgressBar->SetPosition(0);
    fmProcess->ShowModalOrRaise();
}

void TfmMain::SavePresetFile() {
    if (!sdSavePreset)
        sdSavePreset = AddComponent<TSaveDialog>("sdSavePreset", {.Title = "Save", .Filter = "*.prs|*.prs"});
    const std::vector<std::uint8_t> built = FUnitControl->BuildPresetFile();
    sdSavePreset->FileName.clear();
    if (sdSavePreset->Execute()) {
        const files::SaveResult saved = files::SavePresetFile(built, sdSavePreset->FileName);
        // The file was written whole or not at all; a save that did not
        // happen must not pass for one that did.
        if (saved.outcome == files::SaveOutcome::Failed)
            MessageBox("The preset file could not be saved:\n" + saved.path + "\n" + saved.error.message(),
                       GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONERROR);
    }
    UseProgramFolder();
}
