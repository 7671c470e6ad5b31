#pragma once
// The compressor window of an output or of the AUX bus: threshold on a
// slider, attack, release and ratio in hidden holders with their edits and
// steppers, the transfer curve, the level meter and the compression lamp.
// One class for the seventeen windows; a member differs only by its row of
// the family table (channel, caption).

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Vendor.h"
#include "platform/ui/XYPlot.h"
#include "windows/common/HolderStep.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/NumberField.h"

class LUnitControl;

class TfmCompOut : public TModelWindow {
public:
    // `channel`: 16 (AUX bus), 18..25 (outputs), 26..33 (Dante outputs).
    TfmCompOut(TComponent* owner, MainServices& main, int channel);

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void LoadParams(LUnitControl* model) override;
    void DrawCurve();
    void SetLevel(float dB);
    void SetLimit(float value);

    void isCompTHresholdChange(TObject* Sender);
    // The three hidden holders share one handler, and the three steppers
    // another; Tag is the compressor field (1 attack, 2 release, 3 ratio).
    void isCompHolderChange(TObject* Sender);
    void udCompChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);

    TImage* imCompBackground;
    TLabel* lbCompInput;
    TLabel* lbCompOutput;
    TAdvTrackBar* isCompRelease;
    TAdvTrackBar* isCompRatio;
    TAdvTrackBar* isCompAttack;
    TiXYPlot* ipComp;
    TRzGroupBox* rzgComp;
    TLabel* lbCompThreshold;
    TLabel* lbCompdB;
    TImage* imCompLevel;
    TVrLevelBar* pbLevel;
    TVrLevelBar* pbLimit;
    TEdit* edCompThreshold;
    TAdvTrackBar* isCompTHreshold;
    TEdit* edCompAttack;
    TEdit* edCompRatio;
    TEdit* edCompRelease;
    TUpDown* udCompAttack;
    TUpDown* udCompRelease;
    TUpDown* udCompRatio;

    int FChannel = 0;
    int FNeedReload = 0;

private:
    // A typed ratio: the first table ratio at or above it, or the stored
    // one shown again; the curve is drawn either way.
    numentry::Commit CommitRatio(const std::string& typed);
    // The holder, stepper and edit of a compressor field (1..3).
    holderstep::Row RowOf(int field) const;

    int FMember;
};

// The AUX bus's window is a member of the same family.
using TfmCompAux = TfmCompOut;
