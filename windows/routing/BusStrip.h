#pragma once
// The level strip of a bus window, shared by the EFF bus (channel 17) and the
// AUX bus (16): a vertical gain slider with its read-only text, the level
// meter over its scale, the mute toggle and the eight "Input Select"
// toggles. The controls take the bus's name part ("Eff", "Aux"):
// isGainEff, edGainEff, lbGaindBEff, pbLevelEff, rzbMuteEff,
// rzbAMatrixEff .. rzbHMatrixEff.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Vendor.h"

#include <array>
#include <functional>
#include <string>

class LUnitControl;
class MainServices;

class BusStrip {
public:
    struct Config {
        int channel;
        std::string part;  // "Eff", "Aux"
        TPlace group;      // the strip's group box on the form
    };
    BusStrip(TWinControl* form, MainServices& main, const Config& config);

    // The AUX window follows an input joining or leaving the bus; runs
    // before the mask is stored.
    std::function<void(int input, bool joined)> OnSelect;

    // Parts of a window's load, which orders them as its own table says.
    void LoadSelects(const LUnitControl& model);
    // Moves the slider and writes the gain text whether or not it moved. The
    // model keeps its word: a code above 400 shows as +12.0 dB, as the slider
    // can go no higher, and stays what the unit or the file holds until the
    // user moves the slider.
    void LoadGain(const LUnitControl& model);
    void LoadMute(const LUnitControl& model);
    void SetLevel(double dB);

    TRzGroupBox* rzgGain;
    TAdvTrackBar* isGain;
    TEdit* edGain;
    TLabel *lbGain, *lbGaindB;
    TImage* imLevel;
    TVrLevelBar* pbLevel;
    TRzBmpButton* rzbMute;
    TRzGroupBox* rzgInSelect;
    std::array<TRzBmpButton*, 8> rzbMatrix{};

private:
    void isGainChange(TObject* Sender);
    void rzbMuteClick(TObject* Sender);
    void rzbMatrixClick(TObject* Sender);

    MainServices* fmMain;
    int FChannel;
    bool FLoadingGain = false;
};

// The toggle faces the bus windows share (mute, selects, on/off, enables).
TRzBmpButton::Props BusToggle(const std::string& caption, int tag, int groupIndex, TNotifyEvent onClick);
