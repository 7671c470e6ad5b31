// Level polling and the meters of every window.
#include "app/FMain.h"

#include "app/Globals.h"
#include "device/McsCommands.h"

void TfmMain::ResetMeters() {
    for (int ch = 0; ch < 8; ++ch) fmInGain->SetLevel(ch, -43);
    for (int ch = 8; ch < 16; ++ch) fmDanteInGain->SetLevel(ch, -43);
    for (int ch = 18; ch < 26; ++ch) fmOutGain->SetLevel(ch, -43);
    for (int ch = 26; ch < 34; ++ch) fmDanteOutGain->SetLevel(ch, -43);
    for (auto* w : fmGateIn) w->SetLevel(-43);
    for (auto* w : fmCompOut) w->SetLevel(-43);
    fmCompAux->SetLevel(-43);
    fmAux->SetLevel(-43);
    fmEff->SetLevel(-43);
}
