#include "windows/dynamics/DelayWindows.h"

TfmOutDelay::TfmOutDelay(TComponent* owner) : TModelWindow(owner) { SetupForm("Output Delay", 640, 420); }
void TfmOutDelay::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}

TfmDanteDelay::TfmDanteDelay(TComponent* owner) : TModelWindow(owner) { SetupForm("Dante Delay", 640, 420); }
void TfmDanteDelay::LoadParams(LUnitControl* model) {
    if (model) CountLoad();
}
