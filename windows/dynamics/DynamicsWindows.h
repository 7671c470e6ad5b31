#pragma once
// Gate, gain, delay and compressor windows, as far as the main window uses
// them: created hidden, filled from the model, fed with levels.

#include "platform/ui/Vendor.h"
#include "windows/common/ModelWindow.h"

#include <array>

class LUnitControl;

class TfmGateIn : public TModelWindow {
public:
    TfmGateIn(TComponent* owner, int channel);
    void LoadParams(LUnitControl* model);
    void FormActivate(TObject* Sender);
    void SetLevel(float dB);

    int FChannel;
    int FNeedReload = 0;
    TVrLevelBar* pbLevel;
};

// A window of eight channel strips with a level meter each; the meters are
// named by a prefix and the strip letter (pbLevelInA.., pbLevelOutI..).
class TStripGainWindow : public TModelWindow {
public:
    TStripGainWindow(TComponent* owner, const std::string& caption, int firstChannel, int firstLetter,
                     const std::string& meterPrefix, bool limits);
    void LoadParams(LUnitControl* model);
    // Channel within this window's kind; other channels are ignored.
    void SetLevel(int channel, float dB);
    void SetLimit(int channel, float position);

protected:
    int FFirstChannel;
    int FFirstLetter;
    std::string FMeterPrefix;
};

class TfmInGain : public TStripGainWindow {
public:
    explicit TfmInGain(TComponent* owner);
};
class TfmDanteInGain : public TStripGainWindow {
public:
    explicit TfmDanteInGain(TComponent* owner);
};
class TfmOutGain : public TStripGainWindow {
public:
    explicit TfmOutGain(TComponent* owner);
};
class TfmDanteOutGain : public TStripGainWindow {
public:
    explicit TfmDanteOutGain(TComponent* owner);
};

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
