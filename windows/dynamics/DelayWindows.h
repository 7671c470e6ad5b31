#pragma once
// The output delay windows (analog and Dante outputs).

#include "windows/common/ModelWindow.h"

class LUnitControl;

class TfmOutDelay : public TModelWindow {
public:
    explicit TfmOutDelay(TComponent* owner);
    void LoadParams(LUnitControl* model);
};

class TfmDanteDelay : public TModelWindow {
public:
    explicit TfmDanteDelay(TComponent* owner);
    void LoadParams(LUnitControl* model);
};
