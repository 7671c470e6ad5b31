#pragma once
// The crossover windows of the Dante outputs DOut1..DOut8 (channels 26..33):
// a high-pass and a low-pass above the response plot of the two and their
// sum. One class; a member differs only by its channel and caption. No
// bands, no bypass, no reset, no link group.
//
// The crossover controls, their typing, steps, slope lists and the corner
// drag are the shared crossover row (windows/common/CrossoverRow.h), as in
// the equaliser windows; the window holds the plot and the mouse.

#include "dsp/Plot.h"
#include "controls/LMyFFTDrawPhase.h"
#include "platform/ui/Vendor.h"
#include "windows/common/CrossoverRow.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/PlotPointer.h"

#include <memory>

class LUnitControl;

class TDanteCrossoverWindow : public TModelWindow {
public:
    TDanteCrossoverWindow(TComponent* owner, MainServices& main, int channel);
    ~TDanteCrossoverWindow() override;

    void FormCreate(TObject* Sender);
    void LoadParams(LUnitControl* model) override;
    bool LoadHidden() override;
    // Rebuild one filter's curve from the main window's model and sum in
    // the channel's colour; no repaint.
    void RecalcHighPass();
    void RecalcLowPass();

    void fftDrawMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fftDrawMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void fftDrawMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void tmHpLpCurveTimer(TObject* Sender);

    std::unique_ptr<dsp::Plot> FPlot;
    int FDragIndex = -1;  // -1 none, 10 high-pass, 11 low-pass
    float FPendingFreq = 0.0f;
    int FPendingHighPass = 0;
    int FPendingType = 0;
    int FChannel;
    // Nothing flags these windows; kept for the main window's checks.
    int FNeedReload = 0;
    plotpointer::LastMove FLastMove;
    int Busy() const { return FBusy; }

    TImage* imPeqBackground;
    TRzGroupBox* rzgFft;
    LMyFFTDrawPhase* fftDraw;
    TTimer* tmHpLpCurve;
    TCrossoverRow FXover;
};

// The name the main window and its tables use.
using TfmPeqOutDante = TDanteCrossoverWindow;
