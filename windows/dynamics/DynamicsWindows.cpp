/*
 * Builds compressor windows that carry a level bar and a limit bar but no controls for editing.
 * LoadParams only counts the load, and only when there is a model; FormActivate calls it when
 * FNeedReload is 1, clearing the flag first.
 */
#include "windows/dynamics/DynamicsWindows.h"

#include "app/FMain.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/StripLook.h"

#include <string>

// ---- compressors

namespace {
// Channel 18 gives Out1 and 26 gives DOut1. The test for 26 has to come before the last line,
// which would call it Out9.
std::string compCaption(int channel) {
    if (channel == 16) return "Compressor : Aux";
    if (channel >= 26) return "Compressor : DOut" + std::to_string(channel - 25);
    return "Compressor : Out" + std::to_string(channel - 17);
}
} // namespace

TfmCompOut::TfmCompOut(TComponent* owner, int channel) : TModelWindow(owner), FChannel(channel) {
    SetupForm(compCaption(channel), 560, 380);
    OnActivate = Method(this, &TfmCompOut::FormActivate);
    pbLevel = Add<TVrLevelBar>("pbLevel", {500, 55, 8, 181}, striplook::LevelMeter(61, 31));
    pbLimit = Add<TVrLevelBar>("pbLimit", {500, 40, 8, 15}, striplook::LimitLamp());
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
