#pragma once
// The four gain windows (analog inputs, analog outputs, Dante inputs, Dante
// outputs): one window of eight channel strips, built from one row of a
// table per window. The input window's strips also switch line and mic
// level, step the mic gain, switch phantom power and take a typed gain.

#include "device/ModelRecords.h"
#include "windows/common/GainStrip.h"
#include "windows/common/ModelWindow.h"

#include <array>

class LUnitControl;
class MainServices;

// How the four gain windows differ.
struct GainWindowRow {
    std::string caption;
    int clientWidth;
    int clientHeight;
    ChannelIndex firstChannel;  // of the leftmost strip
    int firstTag;               // the Tag of the leftmost strip's controls
    char firstLetter;           // the leftmost strip's letter
    std::string side;           // "In" or "Out" in the control names
    std::string titleFormat;    // "In %d": the strip titles count from 1
    bool followsLinks;          // other members of a link group show an edit
    int percent1, percent2;     // meter zones
    bool limitLamps;
    bool lineMic;               // Line/Mic, mic gain, +48V and the gain entry
    int typedGainStrip;         // the one strip whose gain text takes typing; -1 none
    std::string outerBox;       // a group box round the strips, or none
    std::string background;     // imBackground's picture
};

namespace gainwindow {
extern const GainWindowRow kInputs;       // fmInGain
extern const GainWindowRow kOutputs;      // fmOutGain
extern const GainWindowRow kDanteInputs;  // fmDanteInGain
extern const GainWindowRow kDanteOutputs; // fmDanteOutGain
} // namespace gainwindow

// The input strips' line/mic part below the gain strip: the Line/Mic toggle,
// the mic-gain box with its step buttons, and phantom power.
struct MicControls {
    TRzBmpButton* line = nullptr;
    TRzComboBox* micGain = nullptr;
    TUpDown* steps = nullptr;
    TRzBmpButton* phantom = nullptr;
    // The main window's services: the line/mic toggle's texts.
    MainServices* fmMain = nullptr;

    // A line/mic byte: 0 line level (box at "0 ", the mic controls disabled,
    // phantom power up whatever the model holds), n mic level with mic gain
    // n - 1 ("50" for any byte above 51) and phantom power as the model
    // holds it: a flag kept at line level is on again at mic level.
    void Show(int value, bool phantomOn);
};

class TGainWindow : public TModelWindow {
public:
    TGainWindow(TComponent* owner, MainServices& main, const GainWindowRow& row);

    // Fills every strip from the model; stores and sends nothing.
    void LoadParams(LUnitControl* model) override;
    // Meters of the window's own channels; any other channel is ignored.
    void SetLevel(int channel, float dB);
    void SetLimit(int channel, float value);

    // The strips of the other members of ch's link group show an edit; they
    // store and send nothing. Windows that follow no links do nothing.
    void MirrorLinkedGain(ChannelIndex ch, int position);
    void MirrorLinkedPhase(ChannelIndex ch, bool on);
    void MirrorLinkedMute(ChannelIndex ch, bool on);
    // Input window, after the model stored the value for ch's group: one
    // line/mic command for every other member, whose strip shows the value.
    void MirrorLinkedLineMic(ChannelIndex ch, int value);
    // Input window: one phantom command for every member, ch included.
    void MirrorLinkedPhantom(ChannelIndex ch, bool on);

    const GainWindowRow& Row() const { return FRow; }
    GainStrip& Strip(int k) { return FStrips[static_cast<size_t>(k)]; }
    // The line/mic controls of strip k (input window only; null members elsewhere).
    MicControls& Mic(int k) { return FMic[static_cast<size_t>(k)]; }

    TImage* imBackground = nullptr;

private:
    void isGainChange(TObject* Sender);
    void rzbPhaseClick(TObject* Sender);
    void rzbMuteClick(TObject* Sender);
    void rzbLineClick(TObject* Sender);
    void udLineChangingEx(TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    void rzbPhantomClick(TObject* Sender);
    void AddMicControls(int k, TRzGroupBox* box);
    void SendToMember(std::uint8_t code, ChannelIndex member, int value);
    // The gain entry of strip k's edit, on Enter and on leaving it.
    void BindGainEntry(int k);

    // The strip index of a control by its Tag; -1 for none of this window's.
    int StripOf(TObject* sender) const;
    ChannelIndex ChannelOf(int k) const { return static_cast<ChannelIndex>(FRow.firstChannel + k); }
    // Runs fn(k) for every strip of ch's link group, ch's own included.
    template <class Fn>
    void ForEachMember(ChannelIndex ch, Fn&& fn);

    const GainWindowRow& FRow;
    std::array<GainStrip, 8> FStrips{};
    std::array<MicControls, 8> FMic{};
};

using TfmInGain = TGainWindow;
using TfmOutGain = TGainWindow;
using TfmDanteInGain = TGainWindow;
using TfmDanteOutGain = TGainWindow;
