// The channel copy: on-line the unit copies and the editor reads its
// parameters back; off-line the model copies onto the destination's link
// group, or onto the destination alone while the link dialog regroups the
// channels. Applying changed links reads everything back the same way.

#include "app/FMain.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "platform/ui/Dialogs.h"

bool TfmMain::RefusedOnceLinkEnded(bool openedConnected) {
    if (RefusedWhileLinkEnds()) return true;
    if (!openedConnected || FConnected) return false;
    // The dialog was opened on a link that has gone since: what the user
    // sets in it was meant for the unit, and would reach the model alone.
    // The reason is what the link's end told (the cut of what ran, which
    // came over the dialog), else that the link was lost.
    if (FLinkEnd.Told().empty()) ShowInformation("SID_LINK_LOST");
    else MessageBox(FLinkEnd.Told(), GetLangText("SID_INFO_TITLE"), MB_OK | MB_ICONWARNING);
    return true;
}

void TfmMain::CopyChannel(int src, int dst, bool refresh, CopyReach reach) {
    if (src == dst) return;
    // Only an input onto an input or an output onto an output is a copy.
    const bool inputs = channel::IsInput(static_cast<unsigned>(src)) && channel::IsInput(static_cast<unsigned>(dst));
    const bool outputs = channel::IsOutput(static_cast<unsigned>(src)) && channel::IsOutput(static_cast<unsigned>(dst));
    if (src < 0 || dst < 0 || (!inputs && !outputs)) return;
    if (FConnected) {
        // Level polling keeps running; with refresh the acknowledge starts the
        // full re-read that brings the copy into the model and the windows.
        if (refresh) {
            if (!StartOperation(Operation::ReadBack)) return;
            FReadBackOf = ReadBackOf::Copy;
            FOperationState = ssReread;
        }
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_COPY_CHANNEL, static_cast<std::uint8_t>(src), static_cast<std::uint8_t>(dst)),
                    SendMode::Forced);
        return;
    }
    if (reach == CopyReach::LinkGroup)
        FUnitControl->CopyChannelToLinkGroup(static_cast<ChannelIndex>(src), static_cast<ChannelIndex>(dst));
    else
        FUnitControl->CopyChannel(static_cast<ChannelIndex>(src), static_cast<ChannelIndex>(dst));
    if (refresh) RefreshAllFromModel(FUnitControl.get());
}

void TfmMain::ApplyLinks() {
    if (!FConnected) {
        RefreshAllFromModel(FUnitControl.get());
        return;
    }
    // The meters keep their levels; the acknowledge of the poll starts the
    // read of every parameter, which ends with the refresh of all windows.
    if (!StartOperation(Operation::ReadBack)) return;
    FReadBackOf = ReadBackOf::Links;
    tmInLevelDet->SetEnabled(false);
    FOperationState = ssLinksApplied;
    SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_POLL), SendMode::Forced);
    if (rzbMenuLink->Visible()) rzbMenuLink->SetFocus();
}
