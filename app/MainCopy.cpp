// The channel copy: on-line the unit copies and the editor reads its
// parameters back; off-line the model copies onto the destination's link
// group.

#include "app/FMain.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"

void TfmMain::CopyChannel(int src, int dst, bool refresh) {
    if (src == dst) return;
    // Only an input onto an input or an output onto an output is a copy.
    const bool inputs = channel::IsInput(static_cast<unsigned>(src)) && channel::IsInput(static_cast<unsigned>(dst));
    const bool outputs = channel::IsOutput(static_cast<unsigned>(src)) && channel::IsOutput(static_cast<unsigned>(dst));
    if (src < 0 || dst < 0 || (!inputs && !outputs)) return;
    if (FConnected) {
        // Level polling keeps running; with refresh the acknowledge starts the
        // full re-read that brings the copy into the model and the windows.
        if (refresh) FOperationState = ssReread;
        SendCommand(CM_MCS_CMD(FUnitId, CM_MCS_COPY_CHANNEL, static_cast<std::uint8_t>(src), static_cast<std::uint8_t>(dst)),
                    SendMode::Forced);
        return;
    }
    FUnitControl->CopyChannelToLinkGroup(static_cast<ChannelIndex>(src), static_cast<ChannelIndex>(dst));
    if (refresh) RefreshAllFromModel(FUnitControl.get());
}
