#pragma once
// The EFF bus window: the bus's gain, mute and input selects, the effect
// switch ("Effect Direct"), the four echo sliders and the reverb's four,
// which nobody sees but which are loaded and sent like the echo's.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Vendor.h"
#include "windows/common/ModelWindow.h"
#include "windows/routing/BusStrip.h"
#include "windows/routing/EffectTexts.h"

#include <array>
#include <memory>

class MainServices;

// Four sliders of one effect record, each with its group, caption and value
// field; one handler for all four, which changes the slider's word of the
// record and sends the whole record.
class EffectSliders {
public:
    struct Row {
        const char* part;   // "Gain": isEchoGain, cvdEchoGain
        const char* label;  // "Echo"
        int max;
        effect::ValueText text;
        int word;  // index of the record word the slider sets
    };
    struct Kind {
        const char* prefix;  // "Echo", "Rvb"
        std::array<Row, 4> rows;  // by Tag
        std::array<int, 4> lefts;
        int top, height, sliderHeight;
        bool visible;
        effect::Words (*read)(const LUnitControl& model);
        // Stores the record (without sending) and sends it.
        void (*store)(LUnitControl& model, const effect::Words& words);
        void (*send)(MainServices& main, const effect::Words& words);
    };
    EffectSliders(TWinControl* parent, MainServices& main, const Kind& kind, const int& busy);

    // Sets the sliders in Tag order; a slider that moves rewrites its text.
    void Load(const LUnitControl& model);

    std::array<TAdvTrackBar*, 4> sliders{};
    std::array<TEdit*, 4> values{};

private:
    void change(TObject* Sender);

    MainServices* fmMain;
    const Kind& FKind;
    const int& FBusy;
};

class TfmEff : public TModelWindow {
public:
    TfmEff(TComponent* owner, MainServices& main);

    void LoadParams(LUnitControl* model) override;
    void SetLevel(float dB);

    void rzbOnOffEffClick(TObject* Sender);

    TImage* imEffBackground;
    std::unique_ptr<BusStrip> FStrip;
    TVrLevelBar* pbLevelEff;
    TRzGroupBox* rzgRvbEcho;
    std::unique_ptr<EffectSliders> FEcho, FReverb;
    TLabel* Label1;
    TRzBmpButton* rzbOnOffEff;
};
