#pragma once
// One channel strip of a gain window: title, gain slider with its text,
// polarity and mute toggles, level meter over its scale and, where the window
// has one, the limit lamp. The gain windows hold eight of these; any window
// with a channel's gain, polarity and mute in this shape can hold one.
//
// The strip builds its controls inside its own group box, so that a strip's
// toggles group only with each other (one strip's Phase never raises
// another's), and it knows how to show a value. What a change does (store,
// send, mirror) belongs to the window that binds the handlers.

#include "device/ModelRecords.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Vendor.h"

#include <string>

class LUnitControl;
class MainServices;

// What differs between the strips of the gain windows.
struct GainStripRow {
    std::string side;   // "In" or "Out": isGainIn.., pbLevelOut..
    char letter = 'A';  // the strip letter that ends every control name
    int tag = 0;        // the Tag of the slider, the edit and the toggles
    std::string title;  // "In 1", "DOut3"
    // Meter zones from the bottom, in per cent of the segments.
    int percent1 = 61;
    int percent2 = 31;
    bool limitLamp = false;  // pbLimitOut above the meter
    bool typedGain = false;  // the edit takes typing and the focus
};

// The window's handlers, one per role, shared by its strips.
struct GainStripEvents {
    TNotifyEvent OnGainChange;
    TNotifyEvent OnPhaseClick;
    TNotifyEvent OnMuteClick;
};

class GainStrip {
public:
    // Slider positions are GainCode - 280: -60 dB .. +12 dB.
    static constexpr int kMinPosition = -280;
    static constexpr int kMaxPosition = 120;
    static constexpr int kCodeOffset = 280;

    // Width of a strip's controls; the box may be wider (they are centred).
    static constexpr int kContentWidth = 74;
    // Where the strip's own controls end; a window places more below it.
    static constexpr int kContentBottom = 326;

    GainStrip() = default;
    GainStrip(TRzGroupBox* box, MainServices& main, const GainStripRow& row, const GainStripEvents& events);

    // The gain text of a slider position: "+12.0", "-20.5", "-60.0".
    static std::string GainText(int position);

    // The slider's own position as its text.
    void ShowGainText();
    // A linked strip following an edit: the text of the position, then the
    // slider (the window holds its busy flag, so the slider stores nothing).
    void FollowGain(int position);
    void ShowPolarity(bool inverted);
    void ShowMute(bool muted);
    // Gain, polarity and mute of a channel as the model holds them; the
    // slider clamps a code above 400 to +12.0 dB and the model keeps it.
    void Load(const LUnitControl& model, ChannelIndex ch);
    void SetLevel(float dB);
    void SetLimit(float value);

    TRzGroupBox* box = nullptr;
    TLabel* title = nullptr;
    TVrLevelBar* limit = nullptr;
    TImage* scale = nullptr;
    TVrLevelBar* level = nullptr;
    TAdvTrackBar* slider = nullptr;
    TEdit* gainText = nullptr;
    TLabel* unit = nullptr;
    TRzBmpButton* phase = nullptr;
    TRzBmpButton* mute = nullptr;
    // The main window's services: the polarity toggle's texts.
    MainServices* fmMain = nullptr;
};
