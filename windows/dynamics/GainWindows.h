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
    bool lineMic;               // Line/Mic, mic gain, +48V and the typed gain
    std::string outerBox;       // a group box round the strips, or none
    std::string background;     // imBackground's picture
};

namespace gainwindow {
extern const GainWindowRow kInputs;       // fmInGain
extern const GainWindowRow kOutputs;      // fmOutGain
extern const GainWindowRow kDanteInputs;  // fmDanteInGain
extern const GainWindowRow kDanteOutputs; // fmDanteOutGain
} // namespace gainwindow

class TGainWindow : public TModelWindow {
public:
    TGainWindow(TComponent* owner, const GainWindowRow& row);

    // Fills every strip from the model; stores and sends nothing.
    void LoadParams(LUnitControl* model);
    // Meters of the window's own channels; any other channel is ignored.
    void SetLevel(int channel, float dB);
    void SetLimit(int channel, float value);

    // The strips of the other members of ch's link group show an edit; they
    // store and send nothing. Windows that follow no links do nothing.
    void MirrorLinkedGain(ChannelIndex ch, int position);
    void MirrorLinkedPhase(ChannelIndex ch, bool on);
    void MirrorLinkedMute(ChannelIndex ch, bool on);

    const GainWindowRow& Row() const { return FRow; }
    GainStrip& Strip(int k) { return FStrips[static_cast<size_t>(k)]; }

    TImage* imBackground = nullptr;

private:
    void isGainChange(TObject* Sender);
    void rzbPhaseClick(TObject* Sender);
    void rzbMuteClick(TObject* Sender);

    // The strip index of a control by its Tag; -1 for none of this window's.
    int StripOf(TObject* sender) const;
    ChannelIndex ChannelOf(int k) const { return static_cast<ChannelIndex>(FRow.firstChannel + k); }
    // Runs fn(k) for every strip of ch's link group, ch's own included.
    template <class Fn>
    void ForEachMember(ChannelIndex ch, Fn&& fn);

    const GainWindowRow& FRow;
    std::array<GainStrip, 8> FStrips{};
};

using TfmInGain = TGainWindow;
using TfmOutGain = TGainWindow;
using TfmDanteInGain = TGainWindow;
using TfmDanteOutGain = TGainWindow;
