/*
 * Drives the application's windows the way a user would and compares what they show with the unit
 * model. Each edit is a named recipe: given a window and a random generator, it clicks, types or
 * drags through TestDriver and returns the channel it worked on, beside the command codes and the
 * function from channel to Spans that belong to it. The edits are grouped into families, one per
 * kind of window, together with a test for membership, a diagram label, access to reload flags
 * and, for some, a check of the controls against the model. FamilyOf finds the entry for a window,
 * and the edits listed there rely on that match, because they cast the form without testing the
 * result. Windows and model are reached through the application's global form pointers, so these
 * must be set up before an edit or check runs.
 */
#include "tests/app/SweepEdits.h"

#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "values/NumberEntry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sweep {

namespace {

// Looked up through fmMain on each call, so nothing here holds on to a control object. Building
// the families does not call it; only running an edit or a check does.
LUnitControl& Model() { return *fmMain->FUnitControl; }

// Gives null when the form is of another type or is itself null. The predicates test for that; the
// edits and checks dereference the result at once, so they may run only on a window that their
// family's predicate has accepted.
template <class W>
W* As(TForm* f) {
    return dynamic_cast<W*>(f);
}

// Makes a family's membership test out of As. A null window is simply not a member, since
// dynamic_cast of null gives null.
template <class W>
std::function<bool(TForm*)> Is() {
    return [](TForm* f) { return As<W>(f) != nullptr; };
}

// Selects the field's text, types over it and commits with Enter.
void TypeAndEnter(TEdit* field, const std::string& text) {
    TestDriver::Focus(field);
    TestDriver::KeyDown(field, 'A', ssCtrl);
    TestDriver::TypeText(field, text);
    // Enter commits but does not move the focus by itself here; callers whose fields commit again
    // on losing the focus have to move it themselves.
    TestDriver::KeyDown(field, VK_RETURN);
}

// The first text unless the control already shows what it gives.
const char* Unless(bool firstIsShown, const char* first, const char* second) { return firstIsShown ? second : first; }

void Choose(TComboBox* box, int index) {
    // A non-fatal expectation: a refused item is reported as a failure and the edit still runs to
    // its end and returns its channel.
    EXPECT_TRUE(TestDriver::ChooseItem(box, index)) << "the list did not take item " << index;
}

// Another item of the list than the one it shows.
int OtherItem(TComboBox* box, std::mt19937& rng) {
    // Needs a list of at least two items when one is shown, and at least one otherwise, because
    // both counts are used as divisors.
    const int count = box->ItemCount();
    const int shown = box->ItemIndex();
    // Nothing is selected, as when the model holds a value outside the list, so every item counts
    // as another one.
    if (shown < 0) return static_cast<int>(rng() % count);
    // Steps forward by 1 to count - 1 places and wraps, which can reach each item but the shown
    // one. With 5 items and item 3 shown, the draw is 0 to 3, the sum 4 to 7, and the result 4, 0,
    // 1 or 2.
    return (shown + 1 + static_cast<int>(rng() % (count - 1))) % count;
}

// A key on a slider that moves it: up, or down where it stands at its top.
void KeyOn(TAdvTrackBar* slider) {
    TestDriver::Focus(slider);
    TestDriver::KeyDown(slider, slider->Position() < slider->Max() ? VK_UP : VK_DOWN);
}

// A press on a plot handle, a drag of (dx, dy) in two moves and the release
// there. A plot takes no move to where its last move was, which an earlier
// drag of the same handle may have left; the second move is always new. A
// handle that the model's values put off the plot's area cannot be grabbed:
// nothing is pressed.
void DragHandle(LMyFFTDrawPhase* plot, int slot, int dx, int dy) {
    // The handle's position is relative to the plot area, while the mouse calls take coordinates
    // of the whole control, hence the area's corner is added.
    const TRect area = plot->PlotRect();
    const TPoint at = plot->GetBlockPos(slot);
    const int x = area.Left + at.X, y = area.Top + at.Y;
    // Right and Bottom lie just outside the area: with Left 40 and Right 440, a handle at x = 439
    // is grabbed and one at 440 is not. Only the starting point is tested; the drag itself may run
    // past the edge.
    if (x < area.Left || x >= area.Right || y < area.Top || y >= area.Bottom) return;
    TestDriver::MouseDown(plot, x, y);
    TestDriver::MouseMove(plot, x + dx, y + dy);
    TestDriver::MouseMove(plot, x + dx + 1, y + dy + 1);
    TestDriver::MouseUp(plot, x + dx + 1, y + dy + 1);
}

// ---- equaliser windows (inputs, outputs, the buses)

// The equaliser and crossover fields store and send every commit, also an
// unchanged one, and a field commits whenever the focus leaves it: after
// typing, the user clicks the view's Mag button (the view shown: it changes
// nothing), so that the next edit does not leave the field and commit it
// again.
void LeaveTheField(TPeqWindow* w) { TestDriver::Click(w->rbShowGain); }

// The plot's keyboard sink, the first stop of the window's tab order, as
// the user reaches it from Mag: back past Show All on the inputs and
// outputs, round from the last stop on the buses. (A click on a band's
// handle gives the plot the keys too, but the random models put most
// handles off the plot.)
void GiveThePlotTheKeys(TPeqWindow* w) {
    // Puts the focus on Mag first, so that the number and direction of Tab presses below start
    // from a known place. It also gets a pending commit of a field out of the way.
    LeaveTheField(w);
    // On the two bus windows Mag is the last stop, so a plain Tab wraps round to the first one;
    // elsewhere Shift+Tab walks back to it.
    const bool magLast = w == fmPeqAux || w == fmPeqEff;
    // Two presses at most, and none once the sink has the focus. The focused control is asked for
    // again in each round because every key has to go to where the previous one led. If no control
    // has the focus, no key is sent and the expectation below reports it.
    for (int k = 0; k < 2 && !w->edFocus->Focused(); ++k)
        if (TWinControl* at = apptest::FocusedControl(w)) TestDriver::KeyDown(at, VK_TAB, magLast ? 0 : ssShift);
    EXPECT_TRUE(w->edFocus->Focused()) << "Tab did not bring the keys to the plot of " << w->Caption();
}

// The parts of an Edit used throughout: its description, the command codes, the function that
// gives the Spans of a channel, and the action, which returns the channel it edited. Some edits
// add flags and a condition on the window after these.
const Edit kBandFrequency{
    "a band chosen from the list, its frequency typed", {mcs_code::kPeq}, BandsOf,
    [](TForm* f, std::mt19937& rng) {
        auto* w = As<TPeqWindow>(f);
        const int band = static_cast<int>(rng() % 5);
        // The band has to be chosen before typing, because the window has one frequency field for
        // its five bands and the text goes to the selected one.
        Choose(w->cbPeqBand, band);
        // The model keeps the frequency as an index, and 170 is the one for 1k. A band already
        // there gets 100hz instead, so the edit changes the value in either case.
        const bool at1k = Model().GetPeqBand(static_cast<ChannelIndex>(w->FChannel), band).Freq == 170;
        TypeAndEnter(w->edPeqFrequency, Unless(at1k, "1k", "100hz"));
        LeaveTheField(w);
        return w->FChannel;
    }};
const Edit kBandGainStep{"the band's gain stepped up by its arrow", {mcs_code::kPeq}, BandsOf,
                         [](TForm* f, std::mt19937&) {
                             auto* w = As<TPeqWindow>(f);
                             // Acts on whichever band the window has selected, possibly one left
                             // by an earlier edit; the generator is not needed.
                             TestDriver::ClickUpDown(w->udPeqGain, +1);
                             return w->FChannel;
                         }};
const Edit kBandQTyped{"the band's Q typed", {mcs_code::kPeq}, BandsOf,
                       [](TForm* f, std::mt19937& rng) {
                           auto* w = As<TPeqWindow>(f);
                           // Drawn without looking at the value shown: these fields send every
                           // commit, so typing the same Q again still counts as an edit.
                           TypeAndEnter(w->edPeqQ, rng() % 2 ? "2.5" : "0.7");
                           LeaveTheField(w);
                           return w->FChannel;
                       }};
// The plot's keyboard sink steps the selected band: the arrows its frequency
// and gain, plus and minus its Q.
const Edit kBandNudge{"the band nudged by a key on the plot", {mcs_code::kPeq}, BandsOf,
                      [](TForm* f, std::mt19937& rng) {
                          auto* w = As<TPeqWindow>(f);
                          const std::uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_ADD, VK_SUBTRACT};
                          // The keys are handled by the sink and not by the plot control, so the
                          // sink must have the focus before the key goes down.
                          GiveThePlotTheKeys(w);
                          TestDriver::KeyDown(w->edFocus, keys[rng() % std::size(keys)]);
                          return w->FChannel;
                      }};
// A band's values may put its handle off the plot: then the press catches nothing.
const Edit kBandDrag{"band 2's handle dragged on the plot", {mcs_code::kPeq}, BandsOf,
                     [](TForm* f, std::mt19937&) {
                         auto* w = As<TPeqWindow>(f);
                         // Slots count from 0, so slot 1 is band 2. The handle is released 13 to
                         // the right and 16 down, one more each way than given, because of the
                         // second move. When the handle lies off the plot, DragHandle returns
                         // without pressing and the model stays as it was.
                         DragHandle(w->fftDraw, 1, 12, 15);
                         return w->FChannel;
                     },
                     false};
const Edit kWholeEqBypass{"EQ Bypass pressed", {CM_MCS_EQ_BYPASS}, EqBypassOf, [](TForm* f, std::mt19937&) {
                              auto* w = As<TPeqWindow>(f);
                              TestDriver::Click(w->vrbEqBypass);
                              return w->FChannel;
                          }};
// The shared confirmation opens modally; its OK resets the five bands.
const Edit kEqReset{"EQ Reset pressed and confirmed", {mcs_code::kPeq}, BandsOf, [](TForm* f, std::mt19937&) {
                        auto* w = As<TPeqWindow>(f);
                        // Has to be armed before the click: the dialog is modal, so the click on
                        // EQ Reset does not return until something has closed it. The action given
                        // here presses OK while the dialog is open.
                        apptest::WhenModal confirm(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
                        TestDriver::Click(w->vrbEqReset);
                        // Read only after the click has returned, when the dialog has either been
                        // answered or was never opened.
                        EXPECT_TRUE(confirm.Done()) << "the confirmation did not open";
                        return w->FChannel;
                    }};
const Edit kHighPassTyped{"the high-pass frequency typed", {mcs_code::kHighPass}, CrossoverOf,
                          [](TForm* f, std::mt19937& rng) {
                              auto* w = As<TPeqWindow>(f);
                              // High-pass and low-pass controls come from one accessor by side, so
                              // the same window code serves both filters. Leaving the field
                              // afterwards keeps its second commit inside this edit.
                              TypeAndEnter(w->FXover.Controls(XoverSide::HighPass).Edit, rng() % 2 ? "120" : "2k");
                              LeaveTheField(w);
                              return w->FChannel;
                          }};
const Edit kLowPassSlope{"another low-pass slope chosen", {mcs_code::kLowPass}, CrossoverOf,
                         [](TForm* f, std::mt19937& rng) {
                             auto* w = As<TPeqWindow>(f);
                             TRzComboBox* slopes = w->FXover.Controls(XoverSide::LowPass).Combo;
                             // The item is picked to differ from the shown one, so the slope
                             // really changes.
                             Choose(slopes, OtherItem(slopes, rng));
                             return w->FChannel;
                         }};

// ---- Dante output crossovers

const Edit kDanteHighPassTyped{"the high-pass frequency typed", {mcs_code::kHighPass}, CrossoverOf,
                               [](TForm* f, std::mt19937& rng) {
                                   auto* w = As<TDanteCrossoverWindow>(f);
                                   auto& hp = w->FXover.Controls(XoverSide::HighPass);
                                   TypeAndEnter(hp.Edit, rng() % 2 ? "80" : "1.5k");
                                   // Plays the part that the Mag button has in the equaliser
                                   // windows: moving on to the slope list makes the frequency
                                   // field do its commit on leaving now, within this edit, and not
                                   // in the middle of the next one.
                                   TestDriver::Focus(hp.Combo);
                                   return w->FChannel;
                               }};
const Edit kDanteLowPassStep{"the low-pass frequency stepped by its arrow", {mcs_code::kLowPass}, CrossoverOf,
                             [](TForm* f, std::mt19937&) {
                                 auto* w = As<TDanteCrossoverWindow>(f);
                                 // The direction follows the index held in the model: 149 is
                                 // stepped up, 150 and above down. A corner high in its range is
                                 // thus not pushed further towards the top.
                                 const int index = Model().GetCrossover(static_cast<ChannelIndex>(w->FChannel)).LowPassFreq;
                                 TestDriver::ClickUpDown(w->FXover.Controls(XoverSide::LowPass).UpDown, index < 150 ? +1 : -1);
                                 return w->FChannel;
                             }};
const Edit kDanteHighPassSlope{"another high-pass slope chosen", {mcs_code::kHighPass}, CrossoverOf,
                               [](TForm* f, std::mt19937& rng) {
                                   auto* w = As<TDanteCrossoverWindow>(f);
                                   TRzComboBox* slopes = w->FXover.Controls(XoverSide::HighPass).Combo;
                                   // Needs no change of focus afterwards, as nothing was typed
                                   // into a field.
                                   Choose(slopes, OtherItem(slopes, rng));
                                   return w->FChannel;
                               }};
const Edit kDanteCornerDrag{"the low-pass corner dragged on the plot", {mcs_code::kLowPass}, CrossoverOf,
                            [](TForm* f, std::mt19937&) {
                                auto* w = As<TDanteCrossoverWindow>(f);
                                // A sideways drag only, apart from the extra step that DragHandle
                                // adds: the release is 24 to the left and 1 down. As with the band
                                // handles, a corner off the plot is not pressed at all.
                                DragHandle(w->fftDraw, dsp::Plot::kLowPassSlot, -25, 0);
                                return w->FChannel;
                            },
                            false};

// ---- gates

const Edit kGateThresholdTyped{"the threshold typed", {mcs_code::kGate}, GateOf, [](TForm* f, std::mt19937&) {
                                   auto* w = As<TfmGateIn>(f);
                                   // The holder counts in half decibels, so -30 stands at position
                                   // -60. If it is there already, -45 is typed, and the field
                                   // always gets a new value.
                                   TypeAndEnter(w->edGateThreshold, Unless(w->isGateThreshold->Position() == -60, "-30", "-45"));
                                   return w->FChannel;
                               }};
const Edit kGateAttackTyped{"the attack typed", {mcs_code::kGate}, GateOf, [](TForm* f, std::mt19937&) {
                                auto* w = As<TfmGateIn>(f);
                                // The holder starts at 0 for a time of 1, so 25 stands at position
                                // 24. The comparison must use the position and not the typed
                                // number.
                                TypeAndEnter(w->edGateAttack, Unless(w->isGateAttack->Position() == 24, "25", "40"));
                                return w->FChannel;
                            }};
const Edit kGateHoldTyped{"the hold typed with its unit", {mcs_code::kGate}, GateOf, [](TForm* f, std::mt19937&) {
                              auto* w = As<TfmGateIn>(f);
                              // The same shift by one as for the attack: 150 ms is position 149.
                              // Both texts carry the unit, so the field's reading of a suffix is
                              // exercised too.
                              TypeAndEnter(w->edGateHoldtime, Unless(w->isGateHoldtime->Position() == 149, "150ms", "80ms"));
                              return w->FChannel;
                          }};
// A step sends the record even at the holder's end.
const Edit kGateReleaseStep{"the release stepped down by its arrow", {mcs_code::kGate}, GateOf,
                            [](TForm* f, std::mt19937&) {
                                auto* w = As<TfmGateIn>(f);
                                TestDriver::ClickUpDown(w->udGateRelease, -1);
                                return w->FChannel;
                            }};
const Edit kFbqLevel{"another FBQ level chosen", {CM_MCS_FBQ_LEVEL}, FbqOf, [](TForm* f, std::mt19937& rng) {
                         auto* w = As<TfmGateIn>(f);
                         // The FBQ list may show no item, which GateShows expects for a level of 5
                         // or more; OtherItem then picks from the whole list.
                         Choose(w->cbFbqLevel, OtherItem(w->cbFbqLevel, rng));
                         return w->FChannel;
                     }};

// ---- compressors

const Edit kCompThresholdTyped{"the threshold typed", {mcs_code::kComp}, CompOf, [](TForm* f, std::mt19937&) {
                                   auto* w = As<TfmCompOut>(f);
                                   // Half-decibel positions as in the gate: -20 is position -40.
                                   TypeAndEnter(w->edCompThreshold, Unless(w->isCompTHreshold->Position() == -40, "-20", "-12"));
                                   return w->FChannel;
                               }};
const Edit kCompRatioTyped{"the ratio typed", {mcs_code::kComp}, CompOf, [](TForm* f, std::mt19937&) {
                               auto* w = As<TfmCompOut>(f);
                               // Position 9 is what a typed 4 gives. The alternative is written
                               // with its 1: in front, so the two texts also cover the two ways of
                               // writing a ratio.
                               TypeAndEnter(w->edCompRatio, Unless(w->isCompRatio->Position() == 9, "4", "1:2"));
                               return w->FChannel;
                           }};
const Edit kCompAttackTyped{"the attack typed", {mcs_code::kComp}, CompOf, [](TForm* f, std::mt19937&) {
                                auto* w = As<TfmCompOut>(f);
                                // Position 29 is a time of 30, one less than the number typed.
                                TypeAndEnter(w->edCompAttack, Unless(w->isCompAttack->Position() == 29, "30", "60"));
                                return w->FChannel;
                            }};
const Edit kCompRatioStep{"the ratio stepped up by its arrow", {mcs_code::kComp}, CompOf, [](TForm* f, std::mt19937&) {
                              auto* w = As<TfmCompOut>(f);
                              TestDriver::ClickUpDown(w->udCompRatio, +1);
                              return w->FChannel;
                          }};
const Edit kCompReleaseStep{"the release stepped up by its arrow", {mcs_code::kComp}, CompOf,
                            [](TForm* f, std::mt19937&) {
                                auto* w = As<TfmCompOut>(f);
                                TestDriver::ClickUpDown(w->udCompRelease, +1);
                                return w->FChannel;
                            }};

// ---- gain windows: a strip of the eight, by the generator

int StripChannel(TGainWindow* w, int k) { return w->Row().firstChannel + k; }

const Edit kStripMute{"a strip's Mute pressed", {mcs_code::kMute}, MuteOf, [](TForm* f, std::mt19937& rng) {
                          auto* w = As<TGainWindow>(f);
                          // The strip is drawn first and then used both for the click and for the
                          // returned channel; the two must name the same strip, or the caller
                          // would look at the wrong channel.
                          const int k = static_cast<int>(rng() % 8);
                          TestDriver::Click(w->Strip(k).mute);
                          return StripChannel(w, k);
                      }};
const Edit kStripPhase{"a strip's Phase pressed", {mcs_code::kPolarity}, PolarityOf, [](TForm* f, std::mt19937& rng) {
                           auto* w = As<TGainWindow>(f);
                           const int k = static_cast<int>(rng() % 8);
                           TestDriver::Click(w->Strip(k).phase);
                           return StripChannel(w, k);
                       }};
const Edit kStripGainKey{"a strip's gain slider moved by a key", {mcs_code::kGain}, GainOf,
                         [](TForm* f, std::mt19937& rng) {
                             auto* w = As<TGainWindow>(f);
                             const int k = static_cast<int>(rng() % 8);
                             // KeyOn turns round at the top of the slider, so a strip at full gain
                             // is moved as well.
                             KeyOn(w->Strip(k).slider);
                             return StripChannel(w, k);
                         }};
// Condition for the Line/Mic and +48V edits. Not every gain window has these buttons, and
// GainShows leaves them out by the same flag.
bool HasLineMic(TForm* f) { return As<TGainWindow>(f)->Row().lineMic; }
// The other members of the link group are switched and sent too.
const Edit kLineMic{"a strip's Line/Mic pressed", {CM_MCS_LINE_MIC}, LineMicOf,
                    [](TForm* f, std::mt19937& rng) {
                        auto* w = As<TGainWindow>(f);
                        // Any strip will do, whatever its present level: the button toggles, so
                        // the click is an edit in both directions.
                        const int k = static_cast<int>(rng() % 8);
                        TestDriver::Click(w->Mic(k).line);
                        return StripChannel(w, k);
                    },
                    true, HasLineMic, true};
// +48V takes clicks at microphone level only: a strip is switched to it first
// where none is.
const Edit kPhantom{"a strip's +48V pressed", {CM_MCS_LINE_MIC, CM_MCS_PHANTOM}, LineMicOf,
                    [](TForm* f, std::mt19937& rng) {
                        auto* w = As<TGainWindow>(f);
                        // Collects the strips whose +48V button is enabled, which stands for being
                        // at microphone level. The random choice is made among these alone, as a
                        // click on a disabled button would do nothing.
                        std::vector<int> atMic;
                        for (int k = 0; k < 8; ++k)
                            if (w->Mic(k).phantom->Enabled()) atMic.push_back(k);
                        if (atMic.empty()) {
                            const int k = static_cast<int>(rng() % 8);
                            // With no button enabled all eight strips are at line level, so one
                            // click on Line/Mic brings this strip to microphone level. That extra
                            // switch is why the edit lists the Line/Mic code beside the phantom
                            // one.
                            TestDriver::Click(w->Mic(k).line);
                            atMic.push_back(k);
                        }
                        // After the fallback the list has one entry, so it is never empty here and
                        // the division is defined.
                        const int k = atMic[rng() % atMic.size()];
                        TestDriver::Click(w->Mic(k).phantom);
                        return StripChannel(w, k);
                    },
                    true, HasLineMic, true};
const Edit kTypedGain{"the gain typed on the strip that takes typing", {mcs_code::kGain}, GainOf,
                      [](TForm* f, std::mt19937&) {
                          auto* w = As<TGainWindow>(f);
                          // Negative in a window where no strip takes typing; the condition at the
                          // end of this edit keeps it from running there, so the index is valid.
                          const int k = w->Row().typedGainStrip;
                          // Asks the number entry code which position -6 gives instead of writing
                          // that position down, so the comparison follows the conversion in use.
                          const bool atMinus6 = numentry::InputGainPosition("-6") == w->Strip(k).slider->Position();
                          TypeAndEnter(w->Strip(k).gainText, Unless(atMinus6, "-6", "3dB"));
                          return StripChannel(w, k);
                      },
                      true, [](TForm* f) { return As<TGainWindow>(f)->Row().typedGainStrip >= 0; }};

// ---- delay windows: a row of the eight, by the generator

Edit DelayTyped(const char* what, numentry::DelayUnit unit, TEdit* DelayRowControls::*field, const char* first,
                const char* second) {
    // Captures by value, because the parameters are gone by the time the edit runs. The two texts
    // are captured as pointers only and must live as long as the edit; string literals do.
    return {what, {mcs_code::kDelay}, DelayOf, [=](TForm* f, std::mt19937& rng) {
                auto* w = As<TDelayWindow>(f);
                const int k = static_cast<int>(rng() % 8);
                DelayRowControls& row = w->RowControls(k);
                // The ms, metres and feet fields of a row share one holder that counts samples.
                // The first text is therefore read in its unit, turned into samples and compared
                // with the holder. It must be a text DelayValue can read, since the result is
                // dereferenced.
                const bool firstShown =
                    numentry::DelaySamples(*numentry::DelayValue(first, unit), unit) == row.holder->Position();
                // The member pointer picks the unit's field in the drawn row, which lets one
                // function build all three delay edits.
                TypeAndEnter(row.*field, Unless(firstShown, first, second));
                return w->Row().firstChannel + k;
            }};
}

// ---- the matrix: a group and a source, by the generator; the group's page first

struct Crosspoint {
    // Both count from 0. The group stands for an output, channel 18 + group, and the source is the
    // bit number in that output's matrix word.
    int group, source;
};
// Draws a crosspoint and brings its page to the front, which has to happen before its controls are
// used. The braces fix the order of the draws, group first and then source, so a given seed leads
// to the same crosspoint every time.
Crosspoint OpenCrosspoint(TfmMatrix* w, std::mt19937& rng) {
    // The EFF source is never shown.
    const Crosspoint c{static_cast<int>(rng() % TfmMatrix::kGroups), static_cast<int>(rng() % (TfmMatrix::kSources - 1))};
    // Four groups share a page: group 6 gives 6 / 4 = 1, the second button.
    TestDriver::Click(w->FPageButtons[c.group / 4]);
    return c;
}
const Edit kRoute{"a source of an output routed or cut", {mcs_code::kMatrix}, RouteOf, [](TForm* f, std::mt19937& rng) {
                      auto* w = As<TfmMatrix>(f);
                      const Crosspoint c = OpenCrosspoint(w, rng);
                      // The button toggles the source, so the same click routes it or cuts it
                      // depending on the present state.
                      TestDriver::Click(w->FRows[c.group][c.source].vr);
                      // Turns the group into the output's channel number, group 3 into 21.
                      // MatrixShows uses the same base, and the two have to stay in step.
                      return 18 + c.group;
                  }};
const Edit kCrosspointTyped{"a crosspoint level typed", {mcs_code::kMix}, CrosspointsOf,
                            [](TForm* f, std::mt19937& rng) {
                                auto* w = As<TfmMatrix>(f);
                                const Crosspoint c = OpenCrosspoint(w, rng);
                                const TfmMatrix::Row& row = w->FRows[c.group][c.source];
                                // The row's up-down control holds the level, so its position is
                                // compared with the one that -6 gives.
                                const bool atMinus6 = numentry::CrosspointPosition("-6") == row.ud->Position();
                                TypeAndEnter(row.ed, Unless(atMinus6, "-6", "-25.5dB"));
                                return 18 + c.group;
                            }};
const Edit kCrosspointStep{"a crosspoint level stepped by its arrow", {mcs_code::kMix}, CrosspointsOf,
                           [](TForm* f, std::mt19937& rng) {
                               auto* w = As<TfmMatrix>(f);
                               const Crosspoint c = OpenCrosspoint(w, rng);
                               TUpDown* ud = w->FRows[c.group][c.source].ud;
                               // Steps down only from the top, where a step up could not move the
                               // level.
                               TestDriver::ClickUpDown(ud, ud->Position() < ud->Max() ? +1 : -1);
                               return 18 + c.group;
                           }};

// ---- the AUX and EFF buses

BusStrip& StripOf(TForm* f) {
    // Lets the edits common to both buses work on either window. A form that is not the AUX window
    // is taken to be the EFF window, so no other kind may be passed.
    if (auto* aux = As<TfmAux>(f)) return *aux->FStrip;
    return *As<TfmEff>(f)->FStrip;
}
// The same either-or as StripOf: whatever is not AUX counts as EFF.
int BusChannel(TForm* f) { return As<TfmAux>(f) ? kAux : kEff; }

const Edit kBusSelect{"an input selected or dropped", {mcs_code::kMatrix}, RouteOf, [](TForm* f, std::mt19937& rng) {
                          // Toggles one of the eight inputs on this bus; BusStripShows reads the
                          // result back as that input's bit in the bus's matrix word.
                          TestDriver::Click(StripOf(f).rzbMatrix[rng() % 8]);
                          return BusChannel(f);
                      }};
const Edit kBusMute{"Mute pressed", {mcs_code::kMute}, MuteOf, [](TForm* f, std::mt19937&) {
                        TestDriver::Click(StripOf(f).rzbMute);
                        return BusChannel(f);
                    }};
const Edit kBusGainKey{"the gain slider moved by a key", {mcs_code::kGain}, GainOf, [](TForm* f, std::mt19937&) {
                           KeyOn(StripOf(f).isGain);
                           return BusChannel(f);
                       }};
const Edit kAutoMixOn{"AutoMix switched", {mcs_code::kMixGate}, AutoMixOf, [](TForm* f, std::mt19937&) {
                          // AutoMix exists on the AUX window alone, so these edits cast to it
                          // directly and return kAux without asking BusChannel.
                          TestDriver::Click(As<TfmAux>(f)->FMix->rzbOn);
                          return kAux;
                      }};
const Edit kAutoMixAttackTyped{"the AutoMix attack typed", {mcs_code::kMixGate}, AutoMixOf, [](TForm* f, std::mt19937&) {
                                   MixGateGroup& mix = *As<TfmAux>(f)->FMix;
                                   // As with the gate times, the holder is one below the number
                                   // typed: 250 ms is position 249.
                                   const bool at250 = mix.holders[MixGateGroup::kAttack]->Position() == 249;
                                   TypeAndEnter(mix.edits[MixGateGroup::kAttack], Unless(at250, "250ms", "100"));
                                   return kAux;
                               }};
const Edit kAutoMixThresholdTyped{"the AutoMix threshold typed", {mcs_code::kMixGate}, AutoMixOf,
                                  [](TForm* f, std::mt19937&) {
                                      MixGateGroup& mix = *As<TfmAux>(f)->FMix;
                                      // Half-decibel positions again, -20 at -40.
                                      const bool atMinus20 = mix.holders[MixGateGroup::kThreshold]->Position() == -40;
                                      TypeAndEnter(mix.edits[MixGateGroup::kThreshold], Unless(atMinus20, "-20", "-10.5"));
                                      return kAux;
                                  }};
const Edit kAutoMixReleaseStep{"the AutoMix release stepped up by its arrow", {mcs_code::kMixGate}, AutoMixOf,
                               [](TForm* f, std::mt19937&) {
                                   TestDriver::ClickUpDown(As<TfmAux>(f)->FMix->steppers[MixGateGroup::kRelease], +1);
                                   return kAux;
                               }};
// An enable takes effect only for an input that feeds the bus: one is
// selected first where none does.
const Edit kAutoMixEnable{"an input's AutoMix enable pressed", {mcs_code::kMatrix, mcs_code::kMixGate},
                          [](int ch) {
                              // Joins the routing and the AutoMix spans, because this edit may
                              // have to select an input before it can press an enable, and then
                              // both parts of the model change.
                              Spans s = RouteOf(ch);
                              const Spans mix = AutoMixOf(ch);
                              s.insert(s.end(), mix.begin(), mix.end());
                              return s;
                          },
                          [](TForm* f, std::mt19937& rng) {
                              auto* w = As<TfmAux>(f);
                              // An enable button is enabled only for an input feeding the bus, so
                              // this list holds the inputs on which a press has an effect.
                              std::vector<int> fed;
                              for (int k = 0; k < 8; ++k)
                                  if (w->FMix->enables[k]->Enabled()) fed.push_back(k);
                              if (fed.empty()) {
                                  const int k = static_cast<int>(rng() % 8);
                                  // None of the eight feeds the bus, so this click can only select
                                  // the input, never drop it. Its enable must then be usable by
                                  // the time of the click below.
                                  TestDriver::Click(w->FStrip->rzbMatrix[k]);
                                  fed.push_back(k);
                              }
                              TestDriver::Click(w->FMix->enables[fed[rng() % fed.size()]]);
                              return kAux;
                          }};
const Edit kMixSlope{"another AutoMix slope chosen", {CM_MCS_MIX_SLOPE}, MixSlopeOf, [](TForm* f, std::mt19937& rng) {
                         TRzComboBox* slopes = As<TfmAux>(f)->rzcMixSlop;
                         // A slope of 4 or more shows as no item, as AuxShows expects; any item is
                         // then a change.
                         Choose(slopes, OtherItem(slopes, rng));
                         return kAux;
                     }};
const Edit kEffectDirect{"Effect Direct switched", {CM_MCS_EFF_ON}, EffectOnOf, [](TForm* f, std::mt19937&) {
                             TestDriver::Click(As<TfmEff>(f)->rzbOnOffEff);
                             return kEff;
                         }};
const Edit kEchoKey{"an echo slider moved by a key", {mcs_code::kEcho}, EchoOf, [](TForm* f, std::mt19937& rng) {
                        // The index is the slider's Tag; EffShows lists the words in the same
                        // order: gain, repeat, delay, predelay.
                        KeyOn(As<TfmEff>(f)->FEcho->sliders[rng() % 4]);
                        return kEff;
                    }};

// ---- what a window shows against the model

// Collects the first control that does not show its value.
class Shown {
public:
    void Expect(const std::string& control, long shown, long held) {
        // Once a text is set, later calls change nothing, so the report names the first mismatch
        // in the order of the checks. An empty text therefore doubles as the sign that everything
        // matched so far.
        if (FText.empty() && shown != held)
            FText = control + " shows " + std::to_string(shown) + " where the model holds " + std::to_string(held);
    }
    // A slider or holder shows the word held to its range.
    void Slider(const std::string& control, TTrackBar* s, long word, long offset = 0) {
        // The offset turns the model's word into a position before the clamp. A gate threshold
        // word of 120 with offset -180 gives -60, which is -30 dB. A word beyond the slider's
        // range is expected to show as the nearer end, not as a mismatch.
        Expect(control, s->Position(), std::clamp<long>(word + offset, s->Min(), s->Max()));
    }
    // Empty when every control agreed with the model.
    std::string Text() const { return FText; }

private:
    std::string FText;
};

// Checks all eight strips and not just the edited one, so a change that spills over to a neighbour
// is found too.
std::string GainShows(TForm* f) {
    auto* w = As<TGainWindow>(f);
    Shown s;
    for (int k = 0; k < 8; ++k) {
        const auto ch = static_cast<ChannelIndex>(StripChannel(w, k));
        GainStrip& strip = w->Strip(k);
        s.Slider(strip.slider->Name(), strip.slider, Model().GetGain(ch), -GainStrip::kCodeOffset);
        s.Expect(strip.mute->Name(), strip.mute->Down(), Model().GetMute(ch));
        s.Expect(strip.phase->Name(), strip.phase->Down(), Model().GetPolarity(ch));
        // Windows without Line/Mic have no such controls to read, so the rest of the round is
        // skipped before Mic(k) is touched.
        if (!w->Row().lineMic) continue;
        const bool mic = Model().GetLineMic(ch) != 0;
        s.Expect(w->Mic(k).line->Name(), w->Mic(k).line->Down(), mic);
        // At line level the +48V button stays up whatever the model holds.
        s.Expect(w->Mic(k).phantom->Name(), w->Mic(k).phantom->Down(), mic && Model().GetPhantom(ch));
    }
    return s.Text();
}

std::string DelayShows(TForm* f) {
    auto* w = As<TDelayWindow>(f);
    Shown s;
    // The holder alone is compared, not the ms, metres and feet texts derived from it. Rows are
    // numbered from 1 in the report.
    for (int k = 0; k < 8; ++k)
        s.Slider("the delay of row " + std::to_string(k + 1), w->RowControls(k).holder,
                 Model().GetDelay(static_cast<ChannelIndex>(w->Row().firstChannel + k)));
    return s.Text();
}

std::string MatrixShows(TForm* f) {
    auto* w = As<TfmMatrix>(f);
    Shown s;
    // Goes through the groups of all pages, whether or not their page is the one in front.
    for (int g = 0; g < TfmMatrix::kGroups; ++g) {
        const auto output = static_cast<ChannelIndex>(18 + g);
        // Includes the last source, the EFF one, which the edits leave alone.
        for (int src = 0; src < TfmMatrix::kSources; ++src) {
            const TfmMatrix::Row& row = w->FRows[g][src];
            s.Expect(row.vr->Name(), row.vr->Active(), (Model().GetMatrix(output) >> src) & 1u);
            // The word runs from 0 to 280 and the control from -280 to 0: a word of 268 is
            // expected at -12, and one of 300 is first cut to 280 and shows as 0.
            s.Expect(row.ud->Name(), row.ud->Position(),
                     std::clamp<long>(Model().GetMixGain(output, src), 0, 280) - 280);
        }
    }
    return s.Text();
}

// Writes into the caller's Shown, so that strip and window-specific controls share one report and
// the first mismatch of either is kept.
void BusStripShows(Shown& s, BusStrip& strip, ChannelIndex ch) {
    for (int k = 0; k < 8; ++k) s.Expect(strip.rzbMatrix[k]->Name(), strip.rzbMatrix[k]->Down(), (Model().GetMatrix(ch) >> k) & 1u);
    s.Expect(strip.rzbMute->Name(), strip.rzbMute->Down(), Model().GetMute(ch));
    // Here too a word of 280 stands at position 0.
    s.Slider(strip.isGain->Name(), strip.isGain, Model().GetGain(ch), -280);
}

std::string AuxShows(TForm* f) {
    auto* w = As<TfmAux>(f);
    Shown s;
    BusStripShows(s, *w->FStrip, kAux);
    const MixGateParams mix = Model().GetAutoMixGate();
    MixGateGroup& g = *w->FMix;
    s.Expect(g.rzbOn->Name(), g.rzbOn->Down(), mix.On != 0);
    s.Slider(g.holders[MixGateGroup::kAttack]->Name(), g.holders[MixGateGroup::kAttack], mix.Attack);
    s.Slider(g.holders[MixGateGroup::kRelease]->Name(), g.holders[MixGateGroup::kRelease], mix.Release);
    // A word of 140 less 180 is position -40, the -20 dB of the typed threshold edit.
    s.Slider(g.holders[MixGateGroup::kThreshold]->Name(), g.holders[MixGateGroup::kThreshold], mix.Threshold, -180);
    const int slope = Model().GetMixSlope();
    // The list has items for slopes 0 to 3; for a larger value in the model no item may be
    // selected.
    s.Expect(w->rzcMixSlop->Name(), w->rzcMixSlop->ItemIndex(), slope < 4 ? slope : -1);
    return s.Text();
}

std::string EffShows(TForm* f) {
    auto* w = As<TfmEff>(f);
    Shown s;
    BusStripShows(s, *w->FStrip, kEff);
    s.Expect(w->rzbOnOffEff->Name(), w->rzbOnOffEff->Down(), Model().GetEffectOn() != 0);
    const EchoParams e = Model().GetEcho();
    const std::uint16_t words[4] = {e.Gain, e.Repeat, e.Delay, e.Predelay};  // by slider Tag
    for (int t = 0; t < 4; ++t) s.Slider(w->FEcho->sliders[t]->Name(), w->FEcho->sliders[t], words[t]);
    return s.Text();
}

// Reads the record once and compares the holders with that copy. The threshold alone has an
// offset, the three times being held as they are.
std::string GateShows(TForm* f) {
    auto* w = As<TfmGateIn>(f);
    const auto ch = static_cast<ChannelIndex>(w->FChannel);
    const GateParams g = Model().GetGate(ch);
    Shown s;
    s.Slider("isGateThreshold", w->isGateThreshold, g.Threshold, -180);
    s.Slider("isGateAttack", w->isGateAttack, g.Attack);
    s.Slider("isGateRelease", w->isGateRelease, g.Release);
    s.Slider("isGateHoldtime", w->isGateHoldtime, g.Hold);
    const int level = Model().GetFbqLevel(ch);
    // Levels 0 to 4 have an item of their own; from 5 on the list is expected to show none.
    s.Expect("cbFbqLevel", w->cbFbqLevel->ItemIndex(), level < 5 ? level : -1);
    return s.Text();
}

// Follows GateShows: an offset for the threshold, none for the ratio and the two times.
std::string CompShows(TForm* f) {
    auto* w = As<TfmCompOut>(f);
    const CompParams c = Model().GetCompressor(static_cast<ChannelIndex>(w->FChannel));
    Shown s;
    s.Slider("isCompTHreshold", w->isCompTHreshold, c.Threshold, -180);
    s.Slider("isCompRatio", w->isCompRatio, c.Ratio);
    s.Slider("isCompAttack", w->isCompAttack, c.Attack);
    s.Slider("isCompRelease", w->isCompRelease, c.Release);
    return s.Text();
}

// ---- the families

std::string LabelOf(const char* prefix, int k) { return prefix + Letter(k); }

// Finds the reload flag by channel where no window is at hand. Inputs index their windows
// directly, outputs count from kFirstOutput. Any other channel gives null, so callers have to test
// the result.
int* PeqFlag(int ch) {
    if (IsInput(ch)) return &fmPeqIn[ch]->FNeedReload;
    if (IsOutput(ch)) return &fmPeqOut[ch - kFirstOutput]->FNeedReload;
    return nullptr;
}

// Order of an entry: name, membership test, diagram label, flag of a window, restore data, flag by
// channel, edits, check against the model. A null or a left-out last part means the family has
// none; an empty label means there is nothing on the diagram to use.
std::vector<Family> BuildFamilies() {
    const auto peqFlag = [](TForm* f) { return &As<TPeqWindow>(f)->FNeedReload; };
    // The three equaliser families share one window class and are told apart by channel. The
    // returned test looks at the type first, so the channel is never read from another kind of
    // window. The three channel conditions must not overlap, as FamilyOf takes the first match.
    const auto peqOf = [](auto pick) {
        return [pick](TForm* f) {
            auto* w = As<TPeqWindow>(f);
            return w && pick(w->FChannel);
        };
    };
    std::vector<Family> out;
    // The input list has no low-pass edit and the output list no typed Q; the bus list has neither
    // filter. An edit may appear in several families, each of which keeps its own copy.
    out.push_back({"input equaliser", peqOf([](int ch) { return IsInput(ch); }),
                   [](TForm* f) { return LabelOf("lbMatrixPeqIn", As<TPeqWindow>(f)->FChannel); }, peqFlag, nullptr,
                   PeqFlag,
                   {kBandFrequency, kBandGainStep, kBandQTyped, kBandNudge, kBandDrag, kHighPassTyped, kEqReset, kWholeEqBypass}});
    // The label letter counts from the first output, so the channel's offset has to be taken off
    // first.
    out.push_back({"output equaliser", peqOf([](int ch) { return IsOutput(ch); }),
                   [](TForm* f) { return LabelOf("lbMatrixPeqOut", As<TPeqWindow>(f)->FChannel - kFirstOutput); },
                   peqFlag, nullptr, PeqFlag,
                   {kBandFrequency, kBandGainStep, kBandNudge, kBandDrag, kHighPassTyped, kLowPassSlope, kEqReset, kWholeEqBypass}});
    // The bus equalisers have no label on the diagram: the AUX bus's PEQ
    // block is hidden there, and so is the whole EFF row.
    out.push_back({"bus equaliser", peqOf([](int ch) { return ch == kAux || ch == kEff; }),
                   [](TForm*) { return std::string(); },
                   peqFlag, nullptr, nullptr,
                   {kBandFrequency, kBandGainStep, kBandQTyped, kBandNudge, kBandDrag, kEqReset, kWholeEqBypass}});
    out.push_back({"Dante crossover", Is<TDanteCrossoverWindow>(),
                   [](TForm* f) { return LabelOf("lbMatrixXoverOut", As<TDanteCrossoverWindow>(f)->FChannel - kFirstOutput); },
                   nullptr, nullptr, nullptr,
                   {kDanteHighPassTyped, kDanteLowPassStep, kDanteHighPassSlope, kDanteCornerDrag}});
    out.push_back({"gate", Is<TfmGateIn>(), [](TForm* f) { return LabelOf("lbMatrixGateIn", As<TfmGateIn>(f)->FChannel); },
                   [](TForm* f) { return &As<TfmGateIn>(f)->FNeedReload; },
                   [](TForm* f) -> std::optional<ReStore> {
                       // Ties each slider to its field in the gate record by byte offset, with the
                       // shift from word to position. These shifts must agree with those in
                       // GateShows: -180 for the threshold, 0 for the others.
                       auto* w = As<TfmGateIn>(f);
                       return ReStore{w->FChannel, GateOf, mcs_code::kGate,
                                      {{w->isGateThreshold, offsetof(GateParams, Threshold), -180},
                                       {w->isGateHoldtime, offsetof(GateParams, Hold), 0},
                                       {w->isGateAttack, offsetof(GateParams, Attack), 0},
                                       {w->isGateRelease, offsetof(GateParams, Release), 0}}};
                   },
                   [](int ch) { return IsInput(ch) ? &fmGateIn[ch]->FNeedReload : nullptr; },
                   {kGateThresholdTyped, kGateAttackTyped, kGateHoldTyped, kGateReleaseStep, kFbqLevel}, GateShows});
    out.push_back({"compressor", Is<TfmCompOut>(),
                   [](TForm* f) {
                       const int ch = As<TfmCompOut>(f)->FChannel;
                       // The same window class also serves the AUX channel, which has no
                       // compressor label and must not reach the subtraction meant for outputs.
                       return ch == kAux ? std::string() : LabelOf("lbMatrixCompOut", ch - kFirstOutput);
                   },
                   [](TForm* f) { return &As<TfmCompOut>(f)->FNeedReload; },
                   [](TForm* f) -> std::optional<ReStore> {
                       // Built like the gate's data; the threshold's -180 has to match the one in
                       // CompShows.
                       auto* w = As<TfmCompOut>(f);
                       return ReStore{w->FChannel, CompOf, mcs_code::kComp,
                                      {{w->isCompTHreshold, offsetof(CompParams, Threshold), -180},
                                       {w->isCompRatio, offsetof(CompParams, Ratio), 0},
                                       {w->isCompAttack, offsetof(CompParams, Attack), 0},
                                       {w->isCompRelease, offsetof(CompParams, Release), 0}}};
                   },
                   [](int ch) { return IsOutput(ch) ? &fmCompOut[ch - kFirstOutput]->FNeedReload : nullptr; },
                   {kCompThresholdTyped, kCompRatioTyped, kCompAttackTyped, kCompRatioStep, kCompReleaseStep}, CompShows});
    out.push_back({"gain", Is<TGainWindow>(),
                   [](TForm* f) {
                       // The window covers eight channels, and the first of them decides which
                       // label leads to it: one fixed label each for inputs and Dante inputs, a
                       // letter for the outputs.
                       const int first = As<TGainWindow>(f)->Row().firstChannel;
                       if (IsInput(first)) return std::string("lbMatrixGainInA");
                       if (IsDanteInput(first)) return std::string("lbMatrixDanteInI");
                       return LabelOf("lbMatrixGainOut", first - kFirstOutput);
                   },
                   nullptr, nullptr, nullptr, {kStripMute, kStripPhase, kStripGainKey, kLineMic, kPhantom, kTypedGain},
                   GainShows});
    // All rows belong to outputs, so the label is found from the first row's channel alone. Each
    // of the three edits types in one unit, and each has a second text for when the first is
    // already held.
    out.push_back({"delay", Is<TDelayWindow>(),
                   [](TForm* f) { return LabelOf("lbMatrixDelayOut", As<TDelayWindow>(f)->Row().firstChannel - kFirstOutput); },
                   nullptr, nullptr, nullptr,
                   {DelayTyped("a row's delay typed in ms", numentry::DelayUnit::Milliseconds, &DelayRowControls::ms,
                               "12.5", "20ms"),
                    DelayTyped("a row's delay typed in metres", numentry::DelayUnit::Metres, &DelayRowControls::metres,
                               "3", "5.5m"),
                    DelayTyped("a row's delay typed in feet", numentry::DelayUnit::Feet, &DelayRowControls::feet, "10",
                               "16ft")},
                   DelayShows});
    out.push_back({"matrix", Is<TfmMatrix>(), [](TForm*) { return std::string("lbMatrix"); }, nullptr, nullptr, nullptr,
                   {kRoute, kCrosspointTyped, kCrosspointStep}, MatrixShows});
    out.push_back({"AUX", Is<TfmAux>(), [](TForm*) { return std::string("lbMatrixGainAux"); }, nullptr, nullptr, nullptr,
                   {kBusSelect, kBusMute, kBusGainKey, kAutoMixOn, kAutoMixAttackTyped, kAutoMixThresholdTyped,
                    kAutoMixReleaseStep, kAutoMixEnable, kMixSlope},
                   AuxShows});
    // The empty label goes with the hidden EFF row of the diagram.
    out.push_back({"EFF", Is<TfmEff>(), [](TForm*) { return std::string(); }, nullptr, nullptr, nullptr,
                   {kBusSelect, kBusMute, kBusGainKey, kEffectDirect, kEchoKey}, EffShows});
    return out;
}

} // namespace

const std::vector<Family>& Families() {
    // Built on the first call and kept for the rest of the run, so pointers and references into it
    // stay valid. That first call must come after this file's constants are initialised, because
    // the edits are copied from them; a static initialiser elsewhere is too early.
    static const std::vector<Family> families = BuildFamilies();
    return families;
}

const Family* FamilyOf(TForm* window) {
    // The first match wins, so the order of the entries would matter if two tests accepted the
    // same window. A window of no family, or a null one, gives null, which the caller has to
    // handle.
    for (const Family& f : Families())
        if (f.is(window)) return &f;
    return nullptr;
}

} // namespace sweep
