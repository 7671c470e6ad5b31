// Showing the model again in every window after it was filled as a whole,
// and the link-group reload flags of the per-channel windows.

#include "app/FMain.h"

#include "app/Globals.h"

#include <cstdio>

namespace {

// Clears the loading flag however the pass ends, so that no later edit is
// silently kept from the unit.
class LoadingPass {
public:
    explicit LoadingPass(std::uint8_t& flag) : FFlag(flag) { FFlag = 1; }
    ~LoadingPass() { FFlag = 0; }
    LoadingPass(const LoadingPass&) = delete;
    LoadingPass& operator=(const LoadingPass&) = delete;

private:
    std::uint8_t& FFlag;
};

template <typename Window, std::size_t N>
void flagGroup(const std::array<Window*, N>& windows, int group) {
    // Only eight channels exist of each kind; higher bits of a mask read
    // from a file or the unit name no window.
    for (std::size_t k = 0; k < 8 && k < N; ++k)
        if ((group & (1 << k)) && windows[k]) windows[k]->FNeedReload = 1;
}

} // namespace

void TfmMain::RefreshAllFromModel(LUnitControl* model) {
    LoadingPass loading(FLoading);
    if (!model) return;
    char num[32];
    if (FCurrentPreset < 1) std::snprintf(num, sizeof num, "F%02d   :", FCurrentPreset);
    else std::snprintf(num, sizeof num, "U%02d   : ", FCurrentPreset);
    lbPstNum->SetCaption(num);
    lbPstName->SetCaption(model->GetPresetNameText());

    fmPeqAux->Refresh(model);
    fmPeqEff->Refresh(model);
    for (auto* w : fmPeqIn) w->Refresh(model);
    for (auto* w : fmPeqOut) w->Refresh(model);
    for (auto* w : fmPeqOutDante) w->Refresh(model);
    fmInGain->Refresh(model);
    fmOutGain->Refresh(model);
    fmDanteInGain->Refresh(model);
    fmDanteOutGain->Refresh(model);
    fmOutDelay->Refresh(model);
    fmDanteDelay->Refresh(model);
    fmMatrix->Refresh(model);
    fmCompAux->Refresh(model);
    for (auto* w : fmCompOut) w->Refresh(model);
    for (auto* w : fmGateIn) w->Refresh(model);
    fmAux->Refresh(model);
    fmEff->Refresh(model);

    ShowChannelNames();
    DrawRouting();
    for (int ch = 0; ch < 8; ++ch) fmLinkSel->LoadLinkMask(ch, model->GetLinkMask(static_cast<ChannelIndex>(ch)));
    for (int ch = 18; ch < 26; ++ch) fmLinkSel->LoadLinkMask(ch, model->GetLinkMask(static_cast<ChannelIndex>(ch)));
    ShowTestSignal();
    if (fmSubCtrl) {
        fmSubCtrl->SetGroup(0, model->GetSubControl(0));
        fmSubCtrl->SetGroup(1, model->GetSubControl(1));
    }

    Memorize->SetChecked(false);
    Forget->SetChecked(false);
    U01->SetChecked(false);
    switch (model->GetWorkingStatus()) {
    case 0: Memorize->SetChecked(true); break;
    case 1: Forget->SetChecked(true); break;
    case 2: U01->SetChecked(true); break;
    default: break;
    }
    fmTest->LoadFromModel(model->GetTestSource(), model->GetSineIndex());
}

// ---- link groups

int TfmMain::GetLinkGroup(int ch) const {
    if (!channel::IsLinkable(static_cast<unsigned>(ch))) return 0;
    return FUnitControl->GetLinkGroup(static_cast<ChannelIndex>(ch));
}

void TfmMain::SetLinkMask(int ch, int mask) {
    if (!channel::IsLinkable(static_cast<unsigned>(ch))) return;
    FUnitControl->SetLinkMask(static_cast<ChannelIndex>(ch), static_cast<LinkMask>(mask));
}

void TfmMain::ReloadLinkedPeqIn(int ch) {
    if (!channel::IsInput(static_cast<unsigned>(ch))) return;
    flagGroup(fmPeqIn, GetLinkGroup(ch));
}

void TfmMain::ReloadLinkedPeqOut(int ch) {
    if (!channel::IsOutput(static_cast<unsigned>(ch))) return;
    flagGroup(fmPeqOut, GetLinkGroup(ch));
}

void TfmMain::ReloadLinkedComp(int ch) {
    if (!channel::IsOutput(static_cast<unsigned>(ch))) return;
    flagGroup(fmCompOut, GetLinkGroup(ch));
}

void TfmMain::ReloadLinkedGate(int ch) {
    if (!channel::IsInput(static_cast<unsigned>(ch))) return;
    const int own = 1 << ch;
    // The gate windows look through all eight inputs, not only the lower
    // ones. Where that finds a wider group than the model wrote to, the
    // extra windows merely reload unchanged values.
    int group = GetLinkMask(ch);
    for (int i = 0; !(group & own) && i < 8; ++i) group = GetLinkMask(i);
    // No mask holds the input: it stands alone, as in the model. The last
    // mask looked at names a group the input is not in; its windows would
    // reload, and send again, values this change never touched.
    if (!(group & own)) group = own;
    flagGroup(fmGateIn, group);
}

void TfmMain::ReloadLinkedFbq(int ch) { ReloadLinkedGate(ch); }
