#pragma once
// The gate and FBQ window of an analog input: threshold on a slider, attack,
// release and hold in hidden holders with their edits and arrows, the
// feedback-suppression level, the transfer curve and the input's meter. One
// class for the eight inputs; a member differs only by its row of the family
// table (channel, caption, the head's fill).

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Vendor.h"
#include "platform/ui/XYPlot.h"
#include "windows/common/HolderStep.h"
#include "windows/common/ModelWindow.h"

class LUnitControl;

class TfmGateIn : public TModelWindow {
public:
    TfmGateIn(TComponent* owner, MainServices& main, int channel);

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void LoadParams(LUnitControl* model) override;
    void SetLevel(float dB);

    void isGateThresholdChange(TObject* Sender);
    // The three time holders share one handler; Tag is the gate field
    // (1 attack, 2 release, 3 hold).
    void isGateTimeChange(TObject* Sender);
    void udGateTimeChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    void cbFbqLevelChange(TObject* Sender);
    void cbFbqLevelMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

    TImage* imGateBackground;
    TiXYPlot* ipGate;
    TLabel* lbGateInput;
    TLabel* lbGateOutput;
    TRzGroupBox* rzgGate;
    TLabel* lbGateThreshold;
    TLabel* lbGatedB;
    TImage* imGateLevel;
    TVrLevelBar* pbLevel;
    TAdvTrackBar* isGateThreshold;
    TEdit* edGateThreshold;
    TLabel* lbPeqBand;
    TRzComboBox* cbFbqLevel;
    // Hidden holders of the times, their edits and arrows.
    TAdvTrackBar* isGateAttack;
    TAdvTrackBar* isGateRelease;
    TAdvTrackBar* isGateHoldtime;
    TEdit* edGateAttack;
    TEdit* edGateRelease;
    TEdit* edGateHoldtime;
    TUpDown* udGateAttack;
    TUpDown* udGateRelease;
    TUpDown* udGateHoldtime;

    int FChannel = 0;
    int FNeedReload = 0;

private:
    // The holder, arrow and edit of a gate time field (1..3).
    holderstep::Row TimeRowOf(int field) const;
    void DrawCurve(int position);

    int FMember;
};
