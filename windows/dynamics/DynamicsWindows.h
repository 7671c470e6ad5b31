#pragma once
// Gate, gain, delay and compressor windows, as far as the main window uses
// them: created hidden, filled from the model, fed with levels.

#include "platform/ui/Vendor.h"
#include "windows/common/ModelWindow.h"
#include "windows/dynamics/DelayWindows.h"
#include "windows/dynamics/GainWindows.h"
#include "windows/dynamics/GateWindow.h"

#include <array>

class LUnitControl;

// Compressors of the outputs (18..33) and of the AUX bus (16).
class TfmCompOut : public TModelWindow {
public:
    TfmCompOut(TComponent* owner, int channel);
    void LoadParams(LUnitControl* model);
    void FormActivate(TObject* Sender);
    void SetLevel(float dB);
    void SetLimit(float position);

    int FChannel;
    int FNeedReload = 0;
    TVrLevelBar* pbLevel;
    TVrLevelBar* pbLimit;
};

class TfmCompAux : public TfmCompOut {
public:
    explicit TfmCompAux(TComponent* owner);
};
