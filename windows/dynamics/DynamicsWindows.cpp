#include "windows/dynamics/DynamicsWindows.h"

#include "app/FMain.h"
#include "windows/common/LevelMeter.h"

#include <string>

// ---- TfmGateIn

TfmGateIn::TfmGateIn(TComponent* owner, int channel) : TModelWindow(owner), FChannel(channel) {
    SetupForm("Gate & FBQ : In" + std::to_string(channel + 1), 520, 360);
    OnActivate = Method(this, &TfmGateIn::FormActivate);
    pbLevel = Add<TVrLevelBar>("pbLevel", {470, 40, 14, 240});
}

void TfmGateIn::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

void TfmGateIn::FormActivate(TObject*) {
    if (FNeedReload == 1) {
        FNeedReload = 0;
        LoadParams(fmMain->FUnitControl.get());
    }
}

void TfmGateIn::SetLevel(float dB) { pbLevel->SetPosition(meter::Position(dB)); }

// ---- gain windows

TStripGainWindow::TStripGainWindow(TComponent* owner, const std::string& caption, int firstChannel, int firstLetter,
                                   const std::string& meterPrefix, bool limits)
    : TModelWindow(owner), FFirstChannel(firstChannel), FFirstLetter(firstLetter), FMeterPrefix(meterPrefix) {
    SetupForm(caption, 640, 420);
    for (int i = 0; i < 8; ++i) {
        const std::string letter = Letter(firstLetter + i);
        Add<TVrLevelBar>(meterPrefix + letter, {40 + i * 72, 60, 12, 220});
        if (limits) Add<TVrLevelBar>("pbLimitOut" + letter, {56 + i * 72, 60, 12, 12}, {.Palette1 = clRed, .Palette2 = clRed});
    }
}

void TStripGainWindow::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

void TStripGainWindow::SetLevel(int channel, float dB) {
    int i = channel - FFirstChannel;
    if (i < 0 || i >= 8) return;
    if (auto* bar = Find<TVrLevelBar>(FMeterPrefix + Letter(FFirstLetter + i))) bar->SetPosition(meter::Position(dB));
}

void TStripGainWindow::SetLimit(int channel, float position) {
    int i = channel - FFirstChannel;
    if (i < 0 || i >= 8) return;
    if (auto* bar = Find<TVrLevelBar>("pbLimitOut" + Letter(FFirstLetter + i))) bar->SetPosition(meter::LampPosition(position));
}

TfmInGain::TfmInGain(TComponent* owner) : TStripGainWindow(owner, "Inputs Gain", 0, 0, "pbLevelIn", false) {}
TfmDanteInGain::TfmDanteInGain(TComponent* owner) : TStripGainWindow(owner, "Dante Gain In", 8, 8, "pbLevelIn", false) {}
TfmOutGain::TfmOutGain(TComponent* owner) : TStripGainWindow(owner, "Outputs", 18, 0, "pbLevelOut", true) {}
TfmDanteOutGain::TfmDanteOutGain(TComponent* owner) : TStripGainWindow(owner, "Dante Gain Out", 26, 8, "pbLevelOut", true) {}

// ---- delay windows

TfmOutDelay::TfmOutDelay(TComponent* owner) : TModelWindow(owner) { SetupForm("Output Delay", 640, 420); }
void TfmOutDelay::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

TfmDanteDelay::TfmDanteDelay(TComponent* owner) : TModelWindow(owner) { SetupForm("Dante Delay", 640, 420); }
void TfmDanteDelay::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

// ---- compressors

namespace {
std::string compCaption(int channel) {
    if (channel == 16) return "Compressor : Aux";
    if (channel >= 26) return "Compressor : DOut" + std::to_string(channel - 25);
    return "Compressor : Out" + std::to_string(channel - 17);
}
} // namespace

TfmCompOut::TfmCompOut(TComponent* owner, int channel) : TModelWindow(owner), FChannel(channel) {
    SetupForm(compCaption(channel), 560, 380);
    OnActivate = Method(this, &TfmCompOut::FormActivate);
    pbLevel = Add<TVrLevelBar>("pbLevel", {500, 40, 14, 240});
    pbLimit = Add<TVrLevelBar>("pbLimit", {520, 40, 14, 14}, {.Palette1 = clRed, .Palette2 = clRed});
}

void TfmCompOut::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

void TfmCompOut::FormActivate(TObject*) {
    if (FNeedReload == 1) {
        FNeedReload = 0;
        LoadParams(fmMain->FUnitControl.get());
    }
}

void TfmCompOut::SetLevel(float dB) { pbLevel->SetPosition(meter::Position(dB)); }
void TfmCompOut::SetLimit(float position) { pbLimit->SetPosition(meter::LampPosition(position)); }

TfmCompAux::TfmCompAux(TComponent* owner) : TfmCompOut(owner, 16) {}
