#pragma once
// The equaliser and crossover windows, as far as the main window uses them:
// created hidden at start-up, filled from the model, reloaded on activation
// when a linked channel changed. The input, output and bus equalisers are
// windows/eq/PeqWindow.h, the Dante output crossovers
// windows/eq/DanteCrossoverWindow.h; the others stand in until they are built.

#include "windows/common/ModelWindow.h"
#include "windows/eq/DanteCrossoverWindow.h"
#include "windows/eq/PeqReset.h"
#include "windows/eq/PeqWindow.h"

class LUnitControl;

// One design for the equaliser windows of a kind; the window's channel is
// the only difference between its members.
class TChannelEqWindow : public TModelWindow {
public:
    TChannelEqWindow(TComponent* owner, int channel);
    virtual void LoadParams(LUnitControl* model);
    void FormActivate(TObject* Sender);

    int FChannel;
    int FNeedReload = 0;
};
