// The main window's field setters over the shared conversions.

#include "app/FMain.h"
#include "values/Conversions.h"

std::string TfmMain::FormatGain(int position, int mode, std::string& text) const {
    text = conv::FormatGain(position, mode);
    return text;
}

void TfmMain::SetCompParam(int ch, int which, int value) {
    // A slider set while its window is filled from the model would write
    // the value it was just given back to the unit.
    if (FLoading || !channel::HasCompressor(static_cast<unsigned>(ch))) return;
    const auto channel = static_cast<ChannelIndex>(ch);
    CompParams params = FUnitControl->GetCompressor(channel);
    if (!conv::SetCompField(params, which, value)) return;
    FUnitControl->SetCompressor(channel, params);
}

void TfmMain::SetGateParam(int ch, int which, int value) {
    if (FLoading || !channel::IsInput(static_cast<unsigned>(ch))) return;
    const auto channel = static_cast<ChannelIndex>(ch);
    GateParams params = FUnitControl->GetGate(channel);
    if (!conv::SetGateField(params, which, value)) return;
    FUnitControl->SetGate(channel, params);
}

int TfmMain::GetLinkMask(int ch) const {
    if (!channel::IsLinkable(static_cast<unsigned>(ch))) return 0;
    return FUnitControl->GetLinkMask(static_cast<ChannelIndex>(ch));
}
