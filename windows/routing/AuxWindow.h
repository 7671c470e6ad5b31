#pragma once
// The AUX bus window ("AutoMix"): the bus's gain, mute and input selects,
// its meter and limit lamp, and two gate groups of one design: the AutoMix
// of the bus and its camera gate, which is loaded, wired and updated but
// stands outside the window, where nobody sees it.

#include "device/ModelRecords.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Vendor.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/NumberField.h"
#include "windows/routing/BusStrip.h"

#include <array>
#include <memory>
#include <string>

class TfmAux;

// One gate group: on/off toggle, attack, release and threshold (each a hidden
// holder slider, a stepper and an edit), eight input enables and their LEDs.
// What differs between the AutoMix and the camera gate is one row of a table.
class MixGateGroup {
public:
    struct Kind {
        const char* part;  // "Mix", "Camera": rzbMixOn, isMixAttack, rzbAMatrixMix, iledMixInA
        const char* caption;
        int selector;  // of the gate command: 16 AutoMix, 17 camera
        TPlace place;
        bool visible;
        MixGateParams start;  // what the form holds before the first load
        MixGateParams (LUnitControl::*read)() const;
        void (LUnitControl::*store)(const MixGateParams&);
    };
    // The three parameters, by row: attack, release, threshold.
    enum Param { kAttack = 0, kRelease = 1, kThreshold = 2 };

    MixGateGroup(TfmAux& window, TWinControl* parent, const Kind& kind, MixGateParams& copy);

    void Load(const LUnitControl& model);
    // The input joins the bus (enables enabled and released) or leaves it
    // (disabled, Down kept).
    void SetInputEnable(int input, bool joined);
    void SetLed(int input, bool lit);

    TRzGroupBox* group;
    TRzBmpButton* rzbOn;
    std::array<TAdvTrackBar*, 3> holders{};
    std::array<TUpDown*, 3> steppers{};
    std::array<TEdit*, 3> edits{};
    std::array<TRzBmpButton*, 8> enables{};
    std::array<TiLedRound*, 8> leds{};

private:
    void onClick(TObject* Sender);
    void enableClick(TObject* Sender);
    void holderChange(int param, TObject* Sender);
    void stepperChangingEx(int param, TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    // Enter and leaving a field commit a typed time or threshold.
    numentry::Commit commitEntry(int param, const std::string& typed);
    // The copy's word a parameter's holder position stands for.
    void storeWord(int param);
    void send();
    std::string stepText(int param) const;
    std::string entryText(int param) const;

    TfmAux& FWindow;
    MainServices* fmMain;
    const Kind& FKind;
    MixGateParams& FCopy;
};

class TfmAux : public TModelWindow {
public:
    TfmAux(TComponent* owner, MainServices& main);

    void LoadParams(LUnitControl* model) override;
    void SetLevel(float dB);
    void SetLimit(float position);
    void SetMixLed(int input, bool lit);
    void SetCameraLed(int input, bool lit);
    // With joined, the input's AutoMix and camera enables are enabled and
    // released; else disabled with their Down state kept.
    void SetInputEnables(int input, bool joined);
    void rzcMixSlopChange(TObject* Sender);

    bool Busy() const { return FBusy != 0; }
    void SetBusy(int busy) { FBusy = busy; }
    // Hands a gate record to the model unless the window is filling itself.
    void SendMixGate(int selector, const MixGateParams& params);

    TImage* imAuxBackground;
    std::unique_ptr<BusStrip> FStrip;
    TVrLevelBar *pbLevelAux, *pbLimitAux;
    std::unique_ptr<MixGateGroup> FMix, FCamera;
    TRzComboBox* rzcMixSlop;
    TLabel *lbMixShowSlop, *lbCameraShowPosition;
    MixGateParams FMixGate{}, FCameraGate{};
};
