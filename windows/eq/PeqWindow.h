#pragma once
// The "Parametric EQ & Crossover" windows of the analog inputs (In1..In8,
// channels 0..7) and outputs (Out1..Out8, channels 18..25), and the
// "Parametric EQ" windows of the AUX (16) and EFF (17) buses: one class, one
// form, one set of routines. A member differs from the others only by its
// row of the member table (PeqMember): channel, caption, kind, reload call,
// whether it has a crossover and where its groups stand, whether the
// low-pass shows, and how its whole-EQ bypass word is read.
//
// The five bands live in the hidden band store peqPeq; every write into it
// reaches peqPeqChange, the one road by which a band change reaches the plot,
// the model and the unit. The crossover controls are the shared crossover
// row (windows/common/CrossoverRow.h), which writes the model directly.

#include "dsp/Plot.h"
#include "controls/LMyFFTDrawPhase.h"
#include "controls/MyPEQAllpass.h"
#include "platform/ui/Vendor.h"
#include "windows/common/CrossoverRow.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/PlotPointer.h"
#include "windows/common/NumberField.h"

#include <cstdint>
#include <memory>
#include <string>

class LUnitControl;
class MainServices;

// One member of the family.
struct PeqMember {
    int Channel;
    std::string Caption;
    // First channel of the member's kind (0 inputs, 18 outputs): the bit of
    // the whole-EQ bypass word and of the link group is Channel - KindBase.
    int KindBase;
    // Flags the equaliser windows of the channel's link group; none for the
    // buses, which have no link group.
    void (MainServices::*ReloadLinked)(int);
    // Whether the low-pass group is shown and drawn (outputs) or kept
    // invisible below the client area with all 21 slopes (inputs).
    bool LowPassShown;
    XoverSideLayout HighPass;
    XoverSideLayout LowPass;
    int PeqBandTop;
    // The buses have no crossover: no controls, curves, corner handles or
    // corner hit tests.
    bool Crossover = true;
    // A bus keeps a whole-EQ bypass word of its own, used as a flag: any
    // non-zero word is on, the button writes 1 or 0. The other kinds share
    // one word with a bit per channel.
    bool EqBypassFlag = false;
};

// The member row of a channel: inputs 0..7, the buses 16 and 17, outputs 18..25.
PeqMember PeqMemberOf(int channel);

class TPeqWindow : public TModelWindow {
public:
    TPeqWindow(TComponent* owner, MainServices& main, int channel);
    ~TPeqWindow() override;

    // ---- form and loading
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void LoadParams(LUnitControl* model) override;
    bool LoadHidden() override;

    // ---- whole-EQ bypass and reset
    void vrbEqBypassClick(TObject* Sender);
    void vrbEqResetClick(TObject* Sender);
    void ResetEq();
    // Whether a whole-EQ bypass word reads as on for this member.
    bool EqBypassOn(std::uint16_t word) const;

    // ---- response plot (deferred redraws, view)
    void RecalcBands(TObject* plotControl);
    void RecalcHighPass(TObject* plotControl);
    void RecalcLowPass(TObject* plotControl);
    void ScheduleBandRedraw();
    void ShowDragValues(int freqIndex, int gainCode);
    void tmMouseEqCurveTimer(TObject* Sender);
    void tmHpLpCurveTimer(TObject* Sender);
    void rbShowGainClick(TObject* Sender);
    void rbShowPhaseClick(TObject* Sender);
    void vrbEqShowAllClick(TObject* Sender);

    // ---- band selection and band changes
    void rzbEq1Click(TObject* Sender);
    void ShowBand(int band, int freqIndex, bool bypass, int type, int qCode, int gainCode);
    void cbPeqBandChange(TObject* Sender);
    void cbPeqTypeChange(TObject* Sender);
    void rzbBypassClick(TObject* Sender);
    void cbPeqBandMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void cbPeqTypeMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void peqPeqChange(TObject* Sender);

    // ---- stepping and keyboard nudging
    void udPeqFrequencyChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    void udPeqGainChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    void udPeqQChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    void edFocusKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // ---- dragging on the plot
    void fftDrawMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fftDrawMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void fftDrawMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---- the member and its state
    const PeqMember FMember;
    int FBypassBit() const { return FChannel - FMember.KindBase; }

    std::unique_ptr<dsp::Plot> FPlot;
    int FDragIndex = 0;  // -1 once created; 0 while the form is being built
    double FPendingGain = 0.0;
    int FPendingType = 0;
    int FPendingBand = 0;
    float FPendingQ = 0.0f;
    float FPendingFreq = 0.0f;
    int FPendingBypass = 0;
    int FPendingIsHighPass = 0;
    int FPendingSlope = 0;
    // While a load sets the five bands: the plot's sum and selection wait
    // for all of them (the load ends by summing and selecting).
    bool FLoadingBands = false;
    int FChannel;
    int FNeedReload = 0;
    plotpointer::LastMove FLastMove;
    // Read by tests and the diagnostics: the busy flag of the window.
    int Busy() const { return FBusy; }

    // ---- controls
    TImage* imPeqBackground;
    TLabel *lbPeqFrequency, *lbPeqGain, *lbPeqQ, *lbPeqType, *lbPeqBand, *lbPeqFrequencyHz, *lbPeqGaindB;
    TCurvyEdit* edFocus;
    TMyPEQAllpass* peqPeq;
    TRzBmpButton* rzbEq[5];
    TRzGroupBox* rzgFft;
    LMyFFTDrawPhase* fftDraw;
    TVrPowerButton* vrbEqShowAll;
    TVrDemoButton *vrbEqBypass, *vrbEqReset;
    TRadioButton *rbShowGain, *rbShowPhase;
    TEdit *edPeqFrequency, *edPeqGain, *edPeqQ;
    TRzBmpButton* rzbBypass;
    TRzComboBox *cbPeqBand, *cbPeqType;
    TUpDown *udPeqFrequency, *udPeqGain, *udPeqQ;
    TTimer *tmMouseEqCurve, *tmHpLpCurve;
    TCrossoverRow FXover;

private:
    void BuildForm();
    // The band-section rule: section and handle of band b.
    void SetBandSection(int band, double hz, double gain, double q, int type, bool bypass);
    void DrawBypassBanner(bool on);
    TRzBmpButton* BandButton(int band) const;
    int SelectedBand() const;
    enum class BandValue { Frequency, Gain, Q };
    void StepBand(BandValue value, int direction);
    // Typed band values: the store's value as its field shows it, and one
    // commit of a typed text (true when the text was taken).
    std::string BandText(BandValue value, int band) const;
    bool CommitBandText(BandValue value, const std::string& text);
    numentry::Commit CommitBand(BandValue value, const std::string& typed);
    void BindBandFields();
    // Whether the pointer at (X, Y) catches the handle of a slot; the
    // columns are compared after scaling by `columnScale`.
    bool HitsSlot(int slot, int X, int Y, double columnScale) const;
    void DragTo(int X, int Y);
    // Flags the windows of the channel's link group after a store.
    void FlagLinkGroup();
};

// The stand-in names the main window and its tables use.
using TfmPeqIn = TPeqWindow;
using TfmPeqOut = TPeqWindow;
using TfmPeqAux = TPeqWindow;
using TfmPeqEff = TPeqWindow;
