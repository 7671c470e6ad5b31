// The whole-EQ buttons of the equaliser window: the bypass of the channel's
// whole equaliser (and its link group's), and the reset of its five bands
// through the shared confirmation.

#include "windows/eq/PeqWindow.h"

#include "device/McsCommands.h"
#include "windows/common/MainServices.h"
#include "windows/eq/PeqReset.h"

bool TPeqWindow::EqBypassOn(std::uint16_t word) const {
    return FMember.EqBypassFlag ? word != 0 : (word & (1u << FBypassBit())) != 0;
}

void TPeqWindow::vrbEqBypassClick(TObject*) {
    const auto ch = static_cast<ChannelIndex>(FChannel);
    LUnitControl& model = *fmMain->FUnitControl;
    std::uint16_t word = model.GetEqBypassMask(ch);
    const bool on = !EqBypassOn(word);
    if (FMember.EqBypassFlag) {
        word = on ? 1 : 0;
    } else {
        const std::uint16_t own = static_cast<std::uint16_t>(1u << FBypassBit());
        const std::uint16_t group = static_cast<std::uint16_t>(fmMain->GetLinkGroup(FChannel) & 0xFFFF);
        // The own bit is set and cleared with the group's, so the model, the
        // unit and the banner agree whatever the link masks hold.
        if (on) word |= own | group;
        else word &= static_cast<std::uint16_t>(~(own | group));
    }
    DrawBypassBanner(on);
    model.SetEqBypassMask(ch, word);
    fftDraw->UpdateCurvePage();
    FlagLinkGroup();
    FNeedReload = 0;
    fmMain->SendCommand(CM_MCS_CMD(fmMain->GetUnitId(), CM_MCS_EQ_BYPASS, static_cast<std::uint8_t>(FChannel),
                                   on ? 1 : 0),
                        SendMode::Replaceable);
}

void TPeqWindow::vrbEqResetClick(TObject*) {
    fmPeqRst->SetChannel(FChannel);
    fmPeqRst->ShowModal();
}

void TPeqWindow::ResetEq() {
    const auto ch = static_cast<ChannelIndex>(FChannel);
    LUnitControl& model = *fmMain->FUnitControl;
    for (int b = 4; b >= 0; --b) {
        peqPeq->SetNowIndex(b);
        const PeqBandParams d = model.GetDefaultPeqBand(ch, b);
        // First always queued, then replaceable from the band change.
        fmMain->SendCommand(CM_MCS_PEQ(fmMain->GetUnitId(), ch, static_cast<std::uint8_t>(b), d, 0), SendMode::Forced);
        const double hz = fmMain->IndexToFreq(d.Freq);
        const double gain = fmMain->PeqCodeToGain(d.Gain);
        peqPeq->SetEqParamValue(b, hz, d.Q, gain, d.Type, false);
        SetBandSection(b, hz, gain, peqPeq->GetQValue(b), peqPeq->GetTypeValue(b), false);
    }
    cbPeqBand->SetItemIndex(0);
    ScheduleBandRedraw();
    rzbEq[0]->TControl::Click();
}
