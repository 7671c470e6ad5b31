#pragma once
// The crossover row of the equaliser and crossover windows: a high-pass and
// a low-pass group, each a frequency edit with its up-down and a slope list,
// bound to the window's response engine and channel. Every window with a
// crossover holds one; what differs between the windows (where the groups
// stand, which side shows, what is flagged after a store, the colour of the
// sum) is given to it, not spread over the windows.
//
// The two sides are twins with the side as data: the controls, the half of
// the channel's crossover record, the model setter, the engine slot of the
// curve and of its annotation.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "windows/common/NumberField.h"

#include <array>
#include <functional>
#include <string>

namespace dsp {
class Plot;
}
class LMyFFTDrawPhase;
class LUnitControl;
class MainServices;
struct CrossoverParams;

// Which corner; the value is what the curve builder and the pending redraw
// take (1 high-pass, 0 low-pass).
enum class XoverSide : int { LowPass = 0, HighPass = 1 };

// Where one side's group stands on its form, and how its slope list is filled.
struct XoverSideLayout {
    TPlace Caption, FreqLabel, Edit, UpDown, HzLabel, TypeLabel, Combo;
    bool Visible = true;
    // Slopes offered: 11 (" Bypass" to "LK -24dB") or all 21.
    int SlopeCount = 11;
    // Whether the up-down takes the focus by Tab.
    bool UpDownTabStop = true;
};

// Where the output equaliser windows stand their two groups; the Dante
// output crossover windows stand theirs at the same places.
extern const XoverSideLayout kOutputHighPassLayout;
extern const XoverSideLayout kOutputLowPassLayout;

class TCrossoverRow {
public:
    struct Binding {
        // The main window's services: the model the row stores into.
        MainServices* Main = nullptr;
        dsp::Plot* Plot = nullptr;
        LMyFFTDrawPhase* Draw = nullptr;
        int Channel = 0;
        // The window's busy flag: steps and slope changes ignore their own
        // events while it is set; a step holds it while it moves its controls.
        int* Busy = nullptr;
        // Colour index of the sum a load draws (0 in the equaliser windows,
        // the channel in the Dante output windows); a redraw after an edit
        // always draws it in colour 0.
        int SumColour = 0;
        // Flags the windows that show the channel after the row stored a
        // change (the link group's reload, or nothing).
        std::function<void(int channel)> Reload;
        // Asks for the deferred corner redraw of a side at a slope and
        // frequency (the window's pending fields and its one-shot timer).
        std::function<void(XoverSide side, int slope, float hz)> ScheduleRedraw;
    };

    // The controls of one side, by the windows' own names: "Low"/"Lower" for
    // the high-pass, "Up"/"Upper" for the low-pass.
    struct SideControls {
        TLabel* Caption = nullptr;
        TLabel* FreqLabel = nullptr;
        TEdit* Edit = nullptr;
        TUpDown* UpDown = nullptr;
        TLabel* HzLabel = nullptr;
        TLabel* TypeLabel = nullptr;
        TRzComboBox* Combo = nullptr;
    };

    // Creates one side's controls on `parent` as rows of its form. Edits,
    // up-down and list are created in this order, which is their tab order.
    void AddSide(TWinControl* parent, XoverSide side, const XoverSideLayout& layout, const TFont& labelFont);
    void Bind(Binding binding) {
        fmMain = binding.Main;
        FBind = std::move(binding);
    }

    SideControls& Controls(XoverSide side) { return FSides[index(side)]; }

    // Fills both sides from the model (under the window's busy flag): builds
    // each shown side's curve, writes its frequency text and slope item.
    // A side the window does not draw (the inputs' low-pass) gets its texts only.
    void Load(const LUnitControl& model, bool drawLowPass);

    // Rebuilds one side's curve from the model and sums in the row's
    // colour; no annotation, no repaint.
    void Recalc(XoverSide side);
    // The corner redraw: curve, annotation and fill of that side, the sum,
    // the curve page.
    void Redraw(XoverSide side, int slope, double hz);

    // ---- handlers, bound to the side's controls
    // A typed corner frequency committed (Enter or leaving the field): what
    // the field shows afterwards; the side is redrawn at once either way.
    numentry::Commit CommitFrequency(XoverSide side, const std::string& typed);
    // One grid step of the side's corner (the up-down's direction only).
    void Step(XoverSide side, int direction);
    // The side's slope list chose a slope.
    void SlopeChange(XoverSide side);
    void SlopeWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

    // One move of a corner handle dragged on the plot to a grid frequency.
    void CornerDrag(XoverSide side, double hz);

private:
    static int index(XoverSide side) { return side == XoverSide::HighPass ? 0 : 1; }
    CrossoverParams Record() const;
    // Stores the record's half of the side for the channel (and its group,
    // as the model does) and flags the windows that show it.
    void Store(XoverSide side, const CrossoverParams& record);

    Binding FBind;
    MainServices* fmMain = nullptr;
    std::array<SideControls, 2> FSides{};
};
