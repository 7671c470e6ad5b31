// The main window's face of the shared conversions: every processing window
// reaches them through fmMain.

#include "values/Conversions.h"
#include "app/FMain.h"

int TfmMain::QToCode(double q) const { return conv::QToCode(q); }

int TfmMain::PeqGainToCode(double dB) const { return conv::PeqGainToCode(dB); }

double TfmMain::PeqCodeToGain(int code) const { return conv::PeqCodeToGain(code); }

int TfmMain::FreqToIndex(double hz) const { return conv::FreqToIndex(hz); }

double TfmMain::IndexToFreq(int index) const { return conv::IndexToFreq(index); }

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

std::string TfmMain::WideToAnsi(const std::string& text) const { return conv::WideToAnsi(text); }

int TfmMain::GetLinkMask(int ch) const {
    if (!channel::IsLinkable(static_cast<unsigned>(ch))) return 0;
    return FUnitControl->GetLinkMask(static_cast<ChannelIndex>(ch));
}
