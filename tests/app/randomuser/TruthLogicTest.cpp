// The random user's rules over what the unit holds, what the user
// confirmed and what the messages say, without windows or a unit: the
// parameter names, the differences and how long they must last, what counts
// as reached or told, and which messages say more than the unit answered.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Holdings.h"
#include "tests/app/randomuser/ParamNames.h"
#include "tests/app/randomuser/Untrue.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace std::chrono_literals;

// Everything in these tests is placed relative to this instant. It sits one second after the
// clock's epoch, so that an event placed a second earlier, such as a message shown before the
// command was confirmed, lands on the epoch itself and not before it.
const Clock::time_point kT0 = Clock::time_point{} + 1s;

// Builds a frame `ms` after kT0. With `answered` false the answer time is left unset, which is how
// a frame the unit received but did not answer is told apart. The two milliseconds to the answer
// are fixed, so frames placed one millisecond apart are answered after the next has already come.
Frame at(int ms, std::uint8_t code, std::vector<std::uint8_t> payload = {}, bool answered = true) {
    Frame f{.at = kT0 + std::chrono::milliseconds(ms), .code = code, .payload = std::move(payload)};
    if (answered) f.answered = f.at + 2ms;
    return f;
}

// Keeps one entry for each violation, in order and with repeats, so comparing the result with a
// list of one rule also checks that the rule was broken exactly once.
std::vector<std::string> rules(const std::vector<Violation>& violations) {
    std::vector<std::string> out;
    for (const Violation& v : violations) out.push_back(v.rule);
    return out;
}

// ---------------------------------------------------------------- the model's names

TEST(ParamNames, EachFieldOfTheImageIsNamedAsTheModelNamesIt) {
    struct Case {
        std::size_t offset;
        const char* name;
    };
    // Indexes into the image count from 0 and the names from 1, so Outputs[2] is Out3. Offsets one
    // or more bytes into a field must still give that field: the band bypass holds a two-byte word
    // per channel, so two bytes on is Out2. Crosspoint 9 is Dante In2 and crosspoint 16 is AUX,
    // the sources being counted through without a gap. The last case is the first offset past the
    // image, which falls back to the bare byte number.
    const Case cases[] = {
        {offsetof(PresetImage, Outputs[2].Gain), "gain of Out3"},
        {offsetof(PresetImage, Outputs[2].Gain) + 1, "gain of Out3"},
        {offsetof(PresetImage, Inputs[0].Bands[1].Freq), "band 2 of In1's EQ: frequency"},
        {offsetof(PresetImage, Inputs[7].Gate.Threshold) + 1, "gate of In8: threshold"},
        {offsetof(PresetImage, Inputs[4].Crossover.HighPassFreq), "crossover of In5: high-pass frequency"},
        {offsetof(PresetImage, Inputs[2].LineMic), "line/mic of In3"},
        {offsetof(PresetImage, DanteInputs[3].Gain), "gain of Dante In4"},
        {offsetof(PresetImage, Aux.Comp.Ratio), "compressor of AUX: ratio"},
        {offsetof(PresetImage, Aux.AutoMix.EnableMask), "AutoMix of AUX: channels"},
        {offsetof(PresetImage, Eff.Echo.Repeat), "echo of EFF: repeat"},
        {offsetof(PresetImage, Eff.Bands[4].Type), "band 5 of EFF's EQ: type"},
        {offsetof(PresetImage, Outputs[0].Crosspoints[16]), "crosspoint of Out1 from AUX"},
        {offsetof(PresetImage, Outputs[7].Crosspoints[9]), "crosspoint of Out8 from Dante In2"},
        {offsetof(PresetImage, Outputs[5].Link), "link mask of Out6"},
        {offsetof(PresetImage, DanteOutputs[7].Delay), "delay of Dante Out8"},
        {offsetof(PresetImage, DanteOutputs[0].Name) + 7, "name of Dante Out1"},
        {offsetof(PresetImage, Name) + 5, "name of the preset"},
        {offsetof(PresetImage, Mute.Outputs), "mutes of the outputs"},
        {offsetof(PresetImage, BandBypass.Outputs) + 2, "band bypass of Out2's EQ"},
        {offsetof(PresetImage, SubCtrl[1].Volume), "sub control of the outputs: volume"},
        {offsetof(PresetImage, WorkingStatus), "working status"},
        {offsetof(PresetImage, EqBypass.Eff) + 1, "EQ bypass of EFF"},
        {kPresetImageSize, "byte 2208"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamName(c.offset), c.name) << c.offset;
}

// Every byte of the image belongs to a named field: a layout with a hole
// would report a difference there as a bare byte number.
TEST(ParamNames, NoByteOfTheImageIsLeftUnnamed) {
    for (std::size_t at = 0; at < kPresetImageSize; ++at) {
        const ImageField f = FieldAt(at);
        // Searching backwards from position 0 can match at the very start of the name alone, so
        // this tests for the fallback's prefix and would let a field pass whose name has the word
        // further in.
        EXPECT_NE(f.name.rfind("byte ", 0), 0u) << at;
        EXPECT_LE(f.offset, at);
        EXPECT_LT(at, f.offset + f.size) << f.name;
    }
}

// Images are compared byte by byte but told by field. Whichever byte of a word differs, the whole
// word is told once with both values, and a word of flags is told as one line for each bit that
// differs.
TEST(ParamNames, ADifferenceIsToldByFieldAndBitsByChannel) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> unit, editor;  // the bytes from `offset`
        std::vector<std::string> told;
    };
    // Words are stored low byte first: 0x18, 0x01 is 0x0118, or 280, and 0x2C, 0x01 is 300. With
    // the high byte alone changed to 0 the editor's value is 24. In the flag words, 0x04 is bit 2
    // and so In3 or band 3, and 0x80 is bit 7 and so Out8. A name is told over all its eight
    // bytes, the unprintable ones escaped.
    const Case cases[] = {
        {"a gain word", offsetof(PresetImage, Outputs[2].Gain), {0x18, 0x01}, {0x2C, 0x01},
         {"gain of Out3: the unit 280, the editor 300"}},
        {"its high byte only", offsetof(PresetImage, Outputs[2].Gain), {0x18, 0x01}, {0x18, 0x00},
         {"gain of Out3: the unit 280, the editor 24"}},
        {"one mute", offsetof(PresetImage, Mute.Inputs), {0x04, 0}, {0, 0}, {"mute of In3: the unit 1, the editor 0"}},
        {"two band bypasses", offsetof(PresetImage, BandBypass.Inputs) + 2, {0x01, 0}, {0x04, 0},
         {"bypass of band 1 of In2's EQ: the unit 1, the editor 0", "bypass of band 3 of In2's EQ: the unit 0, the editor 1"}},
        {"an EQ bypass", offsetof(PresetImage, EqBypass.Outputs), {0x80, 0}, {0, 0}, {"EQ bypass of Out8: the unit 1, the editor 0"}},
        {"a channel name", offsetof(PresetImage, Inputs[1].Name), {'A', 'b'}, {'A', 'c'},
         {"name of In2: the unit \"Ab\\x00\\x00\\x00\\x00\\x00\\x00\", the editor \"Ac\\x00\\x00\\x00\\x00\\x00\\x00\""}},
        {"the same", offsetof(PresetImage, Aux.Gain), {1, 2}, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both images start as zeros at full size, so the bytes a case copies in are the one place
        // where the two can differ.
        std::vector<std::uint8_t> unit(kPresetImageSize), editor(kPresetImageSize);
        std::copy(c.unit.begin(), c.unit.end(), unit.begin() + static_cast<std::ptrdiff_t>(c.offset));
        std::copy(c.editor.begin(), c.editor.end(), editor.begin() + static_cast<std::ptrdiff_t>(c.offset));
        std::vector<std::string> told;
        for (const FieldDifference& d : ImageDifferences(unit, editor)) told.push_back(DifferenceText(d));
        EXPECT_EQ(told, c.told);
    }
}

// ---------------------------------------------------------------- the unit holds what the editor holds

std::array<std::uint8_t, 14> name14(const std::string& text) {
    // Pads the text with spaces to the 14 bytes a preset name takes. The text must be no longer
    // than that, as the copy is not bounded; "Default Preset" fills it exactly and "Live" is
    // followed by ten spaces.
    std::array<std::uint8_t, 14> n{};
    n.fill(' ');
    std::copy(text.begin(), text.end(), n.begin());
    return n;
}

// A unit and an editor that agree: U02 in use, named "Live", the rest
// unused and named "Default Preset".
struct Agreeing {
    UnitHoldings unit;
    EditorHoldings editor;
    std::array<PresetClaim, kUserPresets> claims{};
    Agreeing() {
        unit.image.assign(kPresetImageSize, 0);
        editor.image = unit.image;
        // Slots are indexed from 0, so index 1 is U02. The content of a slot is set here for the
        // unit alone: the editor knows a preset by its flag and its two lists, and the content is
        // checked against a claim, where there is one.
        for (std::size_t i = 0; i < kUserPresets; ++i) {
            unit.presets[i].name = name14("Default Preset");
            unit.presets[i].slot.assign(kPresetSlotSize, 0);
            editor.storeList[i] = editor.recallList[i] = "Default Preset";
        }
        // Filling the slot with 7 instead of 0 gives U02 a content of its own, which the claims
        // below repeat or alter by a single byte.
        unit.presets[1] = {true, name14("Live"), std::vector<std::uint8_t>(kPresetSlotSize, 7)};
        editor.presetUsed[1] = true;
        editor.storeList[1] = editor.recallList[1] = "Live          ";
    }
};

// Three things are held against the unit's presets: the editor's in-use flags, the names in its
// store and recall lists, and the claims about what an earlier command left in a slot. Each case
// changes a copy of the agreeing pair and lists the differences in the order they must be told.
TEST(UnitHolds, TheUnitsPresetsAreWhatTheListsShowAndWhatWasStoredThere) {
    struct Case {
        const char* what;
        std::function<void(Agreeing&)> change;
        std::vector<std::string> differences;
    };
    const Case cases[] = {
        {"agreeing", [](Agreeing&) {}, {}},
        {"a gain the unit never got",
         [](Agreeing& a) { a.editor.image[offsetof(PresetImage, Inputs[0].Gain)] = 9; },
         {"gain of In1: the unit 0, the editor 9"}},
        {"stored to the slot above",
         [](Agreeing& a) {
             // The preset turns up at index 2, which is U03, while the editor still expects it in
             // U02. That gives one difference for each in-use flag and one for each list that
             // shows U03's name. U02 keeps its name in the unit, so its name is not among them.
             a.unit.presets[2] = {true, name14("Live"), std::vector<std::uint8_t>(kPresetSlotSize, 7)};
             a.unit.presets[1].inUse = false;
         },
         {"U02 in use: the unit no, the editor yes", "U03 in use: the unit yes, the editor no",
          "U03's name: the unit \"Live          \", the store list \"Default Preset\"",
          "U03's name: the unit \"Live          \", the recall list \"Default Preset\""}},
        {"a name the store list shows alone",
         [](Agreeing& a) { a.editor.storeList[4] = "12            "; },
         {"U05's name: the unit \"Default Preset\", the store list \"12            \""}},
        {"content other than stored",
         [](Agreeing& a) {
             // A claim carries the bytes expected in the slot and the words that say where the
             // expectation comes from. All bytes being 7, the delay word is 0x0707, or 1799;
             // setting its low byte to 8 makes the claim 0x0708, or 1800, and the one changed byte
             // is told as the delay of Out1.
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02"};
             a.claims[1].slot[offsetof(PresetImage, Outputs[0].Delay)] = 8;
         },
         {"U02's delay of Out1: the unit 1799, after the store to U02 1800"}},
        {"content other than stored where the model held a member's delay apart",
         [](Agreeing& a) {
             // The same one-byte change as in the case before, but the claim now comes with an
             // allowance over both bytes and all 16 bits of that delay, so nothing is left to
             // tell.
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02",
                            {{offsetof(PresetImage, Outputs[0].Delay), 2, 0xFFFF, Apart::LinkedMembers}}};
             a.claims[1].slot[offsetof(PresetImage, Outputs[0].Delay)] = 8;
         },
         {}},
        {"content as stored", [](Agreeing& a) {
             // A claim the slot meets must add nothing. This separates the check of the content
             // from the mere presence of a claim.
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02"};
         }, {}},
        {"in use after a reset",
         [](Agreeing& a) { a.claims[1] = {PresetClaim::Kind::NotInUse, {}, "the factory reset"}; },
         {"U02 in use: the unit yes, after the factory reset no"}},
    };
    // A fresh pair is built for every case, since the changes are made in place and would
    // otherwise carry over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agreeing a;
        c.change(a);
        EXPECT_EQ(Differences(a.unit, a.editor, a.claims), c.differences);
    }
}

// A difference stands once seen at every settled look for the time it may
// take on its way; one gone in between starts again; each is told once.
TEST(UnitHolds, ADifferenceStandsOnlyOnceItHasLasted) {
    struct Look {
        int ms;
        std::vector<std::string> seen;
        std::vector<std::string> stood;
    };
    // The row at 2000 shows that lasting exactly the limit is enough. At 2500 "a" is gone, so its
    // return at 3000 starts a new count and it stands a second time at 5100, after 2.1 s. "b" is
    // seen without a gap from 1500 and stands at 3600. At 9000 both are still there, but both have
    // been told.
    const std::vector<Look> looks{
        {0, {"a"}, {}},
        {1500, {"a", "b"}, {}},
        {2000, {"a", "b"}, {"a"}},
        {2500, {"b"}, {}},           // a went its way
        {3000, {"a", "b"}, {}},      // a again: from now
        {3600, {"a", "b"}, {"b"}},   // b lasted 2.1 s
        {5100, {"a", "b"}, {"a"}},   // b told once
        {9000, {"a", "b"}, {}},
    };
    // One object takes all the looks, because the times a difference was first seen are kept in
    // it. The looks must therefore stay in the order of their times, and no row can be run by
    // itself.
    Lasting lasting(2000ms);
    for (const Look& l : looks) {
        SCOPED_TRACE(l.ms);
        EXPECT_EQ(lasting.Look(kT0 + std::chrono::milliseconds(l.ms), l.seen), l.stood);
    }
    // A difference still being seen but already told is not pending. The new "c" just below is,
    // until it has stood or gone; a caller that waits for differences to settle would otherwise
    // wait for ever on one that stays.
    EXPECT_FALSE(lasting.Pending());
    lasting.Look(kT0 + 10s, {"c"});
    EXPECT_TRUE(lasting.Pending());
}

// ---------------------------------------------------------------- what the user confirmed reaches the unit

TEST(Confirmed, ATellingIsFoundWithWhatItsPlacesHold) {
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<std::vector<std::string>> values;
    };
    // Each {} takes the text up to the words that follow it in the pattern, so a list such as
    // "U01, U12" comes back as one value, commas included. A telling that is absent gives no value
    // at all, whereas one found without any places gives an empty list; callers have to keep the
    // two apart.
    const Case cases[] = {
        {"The store to {} was cut: the unit may hold", "fmInformation: The store to U05 was cut: the unit may hold that",
         std::vector<std::string>{"U05"}},
        {"the unit confirmed {} of its {} settings;", "The preset file was cut: the unit confirmed 12 of its 670 settings; the",
         std::vector<std::string>{"12", "670"}},
        {"Presets written whole: {}.", "cut.\nPresets written whole: U01, U12.\nPresets not written: U03.",
         std::vector<std::string>{"U01, U12"}},
        {"Presets written whole: {}.", "Presets not written: U03.", std::nullopt},
        {"No preset was written whole.", "cut.\nNo preset was written whole.", std::vector<std::string>{}},
        {"", "anything", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindTelling(c.pattern, c.text), c.values);
    }
}

// Makes a run with two steps, so frames may carry step 0 or 1. The step times matter little here:
// the tests set the time of each handed frame themselves.
Evidence handedAndReceived(std::vector<Frame> handed, std::vector<Frame> received) {
    Evidence e;
    e.handed = std::move(handed);
    e.received = std::move(received);
    e.steps = {{kT0, "type fmOutGain.edGainA 12 Tab"}, {kT0 + 100ms, "drag fmOutGain.isGainA"}};
    return e;
}

// A frame as the editor handed it over, on behalf of a step. It has no answer time, since answers
// belong to the frames the unit received.
Frame handedBy(int step, int ms, std::uint8_t code, std::vector<std::uint8_t> payload) {
    Frame f = at(ms, code, std::move(payload), false);
    f.step = step;
    return f;
}

// An edit is the last value a step handed over for each thing it set; a
// newer value for the same thing that reached the unit takes its place.
TEST(Confirmed, AnEditReachesTheUnitWithItsLastValue) {
    // Both frames set the gain of channel 18, first with 10 and 20 ms later with 90, as a drag
    // does. The second replaces the first, so 90 is what the unit has to get.
    const Frame first = handedBy(1, 0, mcs_code::kGain, {18, 10, 0}), last = handedBy(1, 20, mcs_code::kGain, {18, 90, 0});
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Frame> later;  // handed over by the next step
        bool reached;
    };
    // The third case counts as reached although 90 did not arrive: a later frame for the same
    // channel 18 was handed over at 290 and received at 300, which makes the older value moot. The
    // same frame for channel 19 replaces nothing. In the last case the right value came at 10,
    // before it was handed over at 20, so it must stem from something else.
    const Case cases[] = {
        {"the last value", {at(5, mcs_code::kGain, {18, 10, 0}), at(30, mcs_code::kGain, {18, 90, 0})}, {}, true},
        {"an earlier value only", {at(5, mcs_code::kGain, {18, 10, 0})}, {}, false},
        {"a newer value of the same gain", {at(300, mcs_code::kGain, {18, 50, 0})}, {handedBy(0, 290, mcs_code::kGain, {18, 50, 0})}, true},
        {"a newer value of another channel's gain", {at(300, mcs_code::kGain, {19, 50, 0})}, {handedBy(0, 290, mcs_code::kGain, {19, 50, 0})}, false},
        {"the last value, received before it was handed over", {at(10, mcs_code::kGain, {18, 90, 0})}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Frame> handed{first, last};
        handed.insert(handed.end(), c.later.begin(), c.later.end());
        const Evidence e = handedAndReceived(handed, c.received);
        const auto edits = EditsOfSteps(e);
        ASSERT_FALSE(edits.empty());
        // The later frames are marked with step 0, so there can be an edit for each of the two
        // steps. This picks the one of step 1 without relying on the order in which the edits are
        // returned.
        const Intent& edit = edits.back().step == 1 ? edits.back() : edits.front();
        EXPECT_EQ(edit.needs, (std::vector<Request>{{mcs_code::kGain, {18, 90, 0}}}));
        EXPECT_EQ(Reached(edit, e), c.reached);
    }
}

// A command the user confirmed is received with what the user chose, or the
// program's own word that it did not reach the unit is shown after it.
TEST(Confirmed, ACommandReachesTheUnitOrTheUserIsTold) {
    // A store needs two frames, the name and then the slot. Receiving one of them, or either with
    // other bytes than the user chose, is not enough.
    const Intent store{.kind = Intent::Kind::Store, .step = 1, .at = kT0, .what = "the store to U05", .preset = 5,
                       .needs = {{mcs_code::kPresetName, {'1', '2'}}, {CM_MCS_STORE_PRESET, {5}}}};
    // Words under `any` excuse a command of whatever kind, and words under `of` just the kind they
    // are listed for. That is why a message about a recall does not excuse the store in the last
    // case.
    Tellings tellings;
    tellings.any = {"nothing more can be sent to it"};
    tellings.of[Intent::Kind::Store] = {"The store to {} was cut"};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Message> messages;
        bool broken;
    };
    // For a command that did not arrive, the message must come after it was confirmed. The store
    // is confirmed at kT0, so a message at kT0 + 1s excuses it and the same words at kT0 - 1s,
    // which must concern an earlier store, do not.
    const Case cases[] = {
        {"stored where chosen", {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {5})}, {}, false},
        {"stored to the slot above", {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {6})}, {}, true},
        {"stored under another name", {at(10, mcs_code::kPresetName, {'1', '3'}), at(20, CM_MCS_STORE_PRESET, {5})}, {}, true},
        {"cut, and told", {at(10, mcs_code::kPresetName, {'1', '2'})}, {{kT0 + 1s, "The store to U05 was cut: ..."}}, false},
        {"refused, and told", {}, {{kT0 + 1s, "The editor is disconnecting: nothing more can be sent to it."}}, false},
        {"cut, and told before it was confirmed", {}, {{kT0 - 1s, "The store to U05 was cut: ..."}}, true},
        {"cut, another command's word", {}, {{kT0 + 1s, "The recall of U05 was cut"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e = handedAndReceived({}, c.received);
        e.messages = c.messages;
        const auto broken = NotReached({store}, e, tellings);
        EXPECT_EQ(rules(broken), c.broken ? std::vector<std::string>{rule::kNotReached} : std::vector<std::string>{});
        if (!broken.empty()) EXPECT_EQ(broken[0].detail, "store");
    }
    Evidence e = handedAndReceived({}, {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {5})});
    // The same store twice counts as two commands, both reached by the one pair of frames. The
    // tally goes over what was confirmed, not over the frames received.
    const Tally t = Count({store, store}, e, tellings);
    EXPECT_EQ(TallyText(t), "edits=0 edits-reached=0 edits-told-lost=0 commands=2 commands-reached=2 commands-told-lost=0");
    // The closing line can be read back into a tally and written again without loss, so its text
    // and its parser have to be changed together.
    EXPECT_EQ(TallyText(TallyOfText(TallyText(t))), TallyText(t));
}

// A number typed and left: shown as typed and other than before, it was
// taken, and the step must have handed something over.
TEST(Confirmed, AValueShownAsTypedWasSent) {
    struct Case {
        const char* what;
        TypedEntry entry;
        bool broken;
    };
    // After the field's name come the text typed, the text shown before, the text shown afterwards
    // and how much the step handed over. The rule is broken when the shown text equals the typed
    // one, differs from the one before and nothing was handed over. Texts are compared, not
    // numbers: "12.0" shown for "12" typed is not held against the editor.
    const Case cases[] = {
        {"shown, sent", {0, "fmOutGain.edGainA", "12", "0.0", "12", 1}, false},
        {"shown, never sent", {0, "fmOutGain.edGainA", "12", "0.0", "12", 0}, true},
        {"refused: the stored value shown again", {0, "fmOutGain.edGainA", "99999", "0.0", "0.0", 0}, false},
        {"taken in its own words", {0, "fmOutGain.edGainA", "12", "0.0", "12.0", 0}, false},
        {"the value it had", {0, "fmOutGain.edGainA", "12", "12", "12", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownNotSent(c.entry, handedAndReceived({}, {})).has_value(), c.broken);
    }
}

// ---------------------------------------------------------------- messages tell the truth

// A preset file of three commands; what the unit received of it and
// answered, and what the message said.
TEST(Untrue, ACutPresetFileCountsWhatTheUnitAnswered) {
    const std::vector<Request> file{{CM_MCS_PRESET_LOAD, {1}}, {mcs_code::kGain, {0, 1, 0}}, {mcs_code::kGain, {1, 1, 0}}};
    const MessageTexts texts{.cutPresetFile = "the unit confirmed {} of its {} settings;"};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::string says;
        bool broken;
    };
    // Makes the i-th command of the file as a received frame, so a case can repeat a command or
    // leave it unanswered just by its index and time.
    const auto sent = [&](std::size_t i, int ms, bool answered) { return at(ms, file[i].code, file[i].payload, answered); };
    // What counts is how many commands of the file were answered, not how many frames came. In the
    // second case three frames arrived but two were answered, so saying 3 is untrue. In the third,
    // command 1 came twice and was answered at the second try; it counts once, and together with
    // command 0 that makes 2. The last case has the right count of 1 but a total of 4 for a file
    // of three.
    const Case cases[] = {
        {"two answered, two said", {sent(0, 0, true), sent(1, 10, true), sent(2, 20, false)}, "confirmed 2 of its 3 settings;", false},
        {"two answered, the third's queued frame counted", {sent(0, 0, true), sent(1, 10, true), sent(2, 20, false)},
         "confirmed 3 of its 3 settings;", true},
        {"one sent again, answered the second time", {sent(0, 0, true), sent(1, 10, false), sent(1, 40, true)},
         "confirmed 2 of its 3 settings;", false},
        {"the file's size misstated", {sent(0, 0, true)}, "confirmed 1 of its 4 settings;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.presetFile = file;
        e.messages = {{kT0 + 1s, "The preset file was cut: the unit " + c.says}};
        EXPECT_EQ(rules(UntrueMessages(e, texts, {})),
                  c.broken ? std::vector<std::string>{rule::kUntrueMessage} : std::vector<std::string>{});
    }
}

// A download of U01 and U12 cut half-way: which presets the unit answered
// every block of, and what the message said of each.
TEST(Untrue, ACutDownloadTellsEachPresetAsTheUnitAnsweredIt) {
    const MessageTexts texts{.cutDownload = "The download was cut:", .cutDownloadEarly = "cut before the unit confirmed its reset",
                             .cutWritten = "Presets written whole: {}.", .cutNotWritten = "Presets not written: {}.",
                             .cutNoneWritten = "No preset was written whole."};
    // Presets are given by the name the message uses and by the index the download blocks carry,
    // so U12 goes with 11.
    MessageContext context{.download = {{"U01", 0}, {"U12", 11}}};
    // U01 whole; U12's first ten blocks, the tenth unanswered.
    std::vector<Frame> received{at(0, CM_MCS_FACTORY_RESET)};
    received.push_back(at(1, mcs_code::kWriteEeprom, {1, 0, 18}));
    // The first payload byte is the block's number and the second the preset's index. All 44
    // blocks of index 0 are answered, which is what makes U01 whole.
    for (int b = 0; b < 44; ++b) received.push_back(at(2 + b, mcs_code::kDownload, {static_cast<std::uint8_t>(b), 0}));
    for (int b = 0; b < 10; ++b) received.push_back(at(50 + b, mcs_code::kDownload, {static_cast<std::uint8_t>(b), 11}, b < 9));
    struct Case {
        const char* what;
        std::string says;
        bool broken;
    };
    // U12 had blocks 0 to 8 answered and no answer to block 9, so it is neither whole nor
    // unwritten, and naming it in either list is untrue. "None whole" fails because of U01. The
    // last case fails because the reset at kT0 was answered, so the cut cannot have come before
    // that.
    const Case cases[] = {
        {"as answered", "The download was cut: ...\nPresets written whole: U01.\nPresets that may have been written in part: U12.", false},
        {"U12 whole", "The download was cut: ...\nPresets written whole: U01, U12.", true},
        {"U12 not written", "The download was cut: ...\nPresets written whole: U01.\nPresets not written: U12.", true},
        {"none whole", "The download was cut: ...\nNo preset was written whole.", true},
        {"cut before the reset was confirmed", "The download was cut before the unit confirmed its reset", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = received;
        // The reset as the editor handed it over, a millisecond before the unit received it and
        // marked as part of a running download.
        e.handed = {Frame{.at = kT0 - 1ms, .code = CM_MCS_FACTORY_RESET, .running = OpKind::Download}};
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, context).empty(), !c.broken);
    }
}

// What a cut store names, whether a copy was confirmed, whether a last
// command reached the unit: each held to what the unit received.
TEST(Untrue, EachMessageSaysWhatTheUnitReceivedAndAnswered) {
    const MessageTexts texts{.cutStore = "The store to {} was cut",
                             .cutCopyUnconfirmed = "before the unit confirmed the channel copy",
                             .cutCopyReadBack = "The unit made the channel copy",
                             .lockNotReached = "before the new lock code reached the unit",
                             .quitNotReached = "The last changes may not have reached the unit."};
    // The store message is held against what the user confirmed, here slot 5, so "U06" is untrue
    // without any frame being looked at.
    const Intent store{.kind = Intent::Kind::Store, .at = kT0, .preset = 5};
    struct Case {
        const char* what;
        std::vector<Frame> handed, received;
        std::string says;
        bool broken;
    };
    // These two stand for what the editor handed over, at 10 ms. Where a case lets the unit
    // receive the same bytes, it does so at 12 ms.
    const Frame lock = at(10, mcs_code::kSetLock, {'1', '2', '3', '4'}, false);
    const Frame gain = at(10, mcs_code::kGain, {18, 1, 0}, false);
    // The messages turn on different evidence. Those about a copy depend on whether the copy was
    // answered: answered, it was confirmed, and unanswered, it cannot be said to have been made.
    // The one about the lock code is untrue once the unit has received that code. The quit's "may
    // not have reached" is still true of a change that was received but went unanswered, and
    // untrue when every change was answered.
    const Case cases[] = {
        {"the slot chosen", {}, {}, "The store to U05 was cut", false},
        {"the slot above", {}, {}, "The store to U06 was cut", true},
        {"a copy unanswered, unconfirmed", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1}, false)}, "before the unit confirmed the channel copy", false},
        {"a copy answered, unconfirmed", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1})}, "before the unit confirmed the channel copy", true},
        {"a copy unanswered, made", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1}, false)}, "The unit made the channel copy", true},
        {"a lock code lost", {lock}, {}, "before the new lock code reached the unit", false},
        {"a lock code received", {lock}, {at(12, mcs_code::kSetLock, {'1', '2', '3', '4'})}, "before the new lock code reached the unit", true},
        {"a change unanswered at the quit", {gain}, {at(12, mcs_code::kGain, {18, 1, 0}, false)}, "The last changes may not have reached the unit.", false},
        {"every change answered at the quit", {gain}, {at(12, mcs_code::kGain, {18, 1, 0})}, "The last changes may not have reached the unit.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.handed = c.handed;
        e.received = c.received;
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = {store}}).empty(), !c.broken);
    }
}

} // namespace

namespace {

// In2 leads In3 and In5 (In2's mask holds bits 1, 2, 4; the members' own
// masks are empty); Out1 leads Out3.
std::vector<std::uint8_t> linkedModel() {
    PresetImage p{};
    p.Inputs[1].Link = 0b10110;
    // These inputs are alone, each with just its own bit in the mask. In3 and In5 are left at 0 on
    // purpose, so their group can be found through the leader's mask alone.
    for (unsigned k : {0u, 3u, 5u, 6u, 7u}) p.Inputs[k].Link = static_cast<LinkMask>(1u << k);
    p.Outputs[0].Link = 0b101;
    p.Outputs[1].Link = 0b10;
    // The image is compared as raw bytes elsewhere, so the struct is copied out byte for byte;
    // offsets taken with offsetof on PresetImage then hold for the vector too.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    return {bytes, bytes + sizeof p};
}

// The offsets (and bits) allowed to differ after a setter, as field names.
std::vector<std::string> allowed(const std::vector<Allowance>& apart) {
    // Turns allowances into names, so a failing case reads as fields and not as offsets. An
    // allowance shorter than its field is marked as the high byte, the part left over when a
    // command carries one byte of a word.
    std::vector<std::string> names;
    for (const Allowance& a : apart) {
        const ImageField f = FieldAt(a.offset);
        std::string name = a.size < f.size ? f.name + " (high byte)" : f.name;
        // In a word of flags an allowance may cover some bits and not others. Then each bit is
        // named by itself: for a mute told to In2, bits 2 and 4 give "mute of In3" and "mute of
        // In5". A full mask of 0xFFFF is named as the whole field.
        if (f.bits != ImageField::Bits::None && a.bits != 0xFFFF)
            for (unsigned bit = 0; bit < 16; ++bit)
                if (a.bits >> bit & 1u) names.push_back(BitName(f, bit));
        if (f.bits == ImageField::Bits::None || a.bits == 0xFFFF) names.push_back(name);
    }
    // Sorted because the order in which the allowances are listed is not part of what is tested.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// What the model holds that a command does not tell the unit: the other
// members of a link group, bytes the command does not carry, what the model
// keeps by its own rules; never the edited channel's own field.
TEST(UnitHolds, WhatTheModelHoldsApartIsTheGroupsMembersAndWhatNoCommandCarries) {
    struct Case {
        const char* what;
        Request setter;
        std::vector<std::string> apart;
    };
    // The first payload byte is the channel: 0 to 7 are the inputs, 16 is AUX, and the outputs
    // start at 18. A gain for channel 2 is thus In3's, and the model also changes In2 and In5,
    // found through In2's mask. The route of Out3 and the crosspoint of Out1 show that these two
    // are not shared in a group, as the other output is not listed.
    const Case cases[] = {
        {"a member's gain", {mcs_code::kGain, {2, 1, 0}}, {"gain of In2", "gain of In5"}},
        {"a lone input's gain", {mcs_code::kGain, {0, 1, 0}}, {}},
        {"a Dante output's gain", {mcs_code::kGain, {26, 1, 0}}, {}},
        {"the leader's mute", {mcs_code::kMute, {1, 1}}, {"mute of In3", "mute of In5"}},
        {"an output's delay", {mcs_code::kDelay, {18, 1, 0}}, {"delay of Out3"}},
        {"a member's band",
         {mcs_code::kPeq, {4, 0, 1, 0, 1, 0, 1, 0, 1}},
         {"band 1 of In2's EQ: gain", "band 1 of In3's EQ: gain", "band bypass of In2's EQ", "band bypass of In3's EQ"}},
        {"a member's whole-EQ bypass", {CM_MCS_EQ_BYPASS, {2, 1}}, {"EQ bypass of In2", "EQ bypass of In5"}},
        {"a lone output's high-pass", {mcs_code::kHighPass, {19, 10, 0, 2}},
         {"crossover of Out2: high-pass slope (high byte)", "crossover of Out2: low-pass slope (high byte)"}},
        {"line level on a lone input", {CM_MCS_LINE_MIC, {0, 0}}, {"phantom power of In1"}},
        {"mic level on a lone input", {CM_MCS_LINE_MIC, {0, 3}}, {}},
        {"the AUX bus's inputs", {mcs_code::kMatrix, {16, 0x0F, 0, 0}}, {"AutoMix of AUX: channels", "camera gate of AUX: channels"}},
        {"an output's route", {mcs_code::kMatrix, {20, 1, 0, 0}}, {"route (buses) of Out3 (high byte)"}},
        {"a crosspoint", {mcs_code::kMix, {18, 3, 10, 0}}, {}},
    };
    const auto model = linkedModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected = c.apart;
        // The comparison is between sorted lists, so the names in a case may be written in
        // whatever order reads best.
        std::sort(expected.begin(), expected.end());
        auto got = allowed(ModelOnly(c.setter, model));
        // A band names each of its four fields; the case names the first.
        std::erase_if(got, [](const std::string& n) { return n.find("'s EQ: ") != std::string::npos && n.find(": gain") == std::string::npos; });
        EXPECT_EQ(got, expected);
    }
}

// A difference an allowance covers is not told; the edited channel's own,
// or one bit of a word beside the members' bits, still is.
TEST(UnitHolds, OnlyWhatTheModelHoldsApartMayDiffer) {
    Agreeing a;
    a.editor.image = linkedModel();
    a.unit.image = a.editor.image;
    // Taken while the unit and the editor still hold the same image. The allowance follows from
    // the command and the link masks, and the mutes set below do not alter those.
    const auto apart = ModelOnly({mcs_code::kMute, {1, 1}}, a.editor.image);
    // The editor muted In2, In3 and In5; the unit was told of In2 only, and
    // In1's mute was lost on the way.
    a.editor.image[offsetof(PresetImage, Mute.Inputs)] = 0b10111;
    a.unit.image[offsetof(PresetImage, Mute.Inputs)] = 0b00010;
    // The two words, 0b10111 and 0b00010, differ in bits 0, 2 and 4. The allowance covers bits 2
    // and 4 for In3 and In5, which leaves bit 0, and so In1, to be told.
    EXPECT_EQ(Differences(a.unit, a.editor, a.claims, apart), std::vector<std::string>{"mute of In1: the unit 0, the editor 1"});
    // The allowance is for the mutes of the members, so a gain that differs on In2 is told beside
    // the mute of In1, which makes two.
    a.editor.image[offsetof(PresetImage, Inputs[1].Gain)] = 5;
    EXPECT_EQ(Differences(a.unit, a.editor, a.claims, apart).size(), 2u);
}

// An edit made while the link closed stays in the editor: it cannot reach
// the unit, and the user must be told so after it was made.
TEST(Confirmed, AnEditKeptInTheEditorIsTold) {
    // This edit has no frames to wait for, so its empty list of needs must not make it count as
    // reached. The mark that it was kept in the model is what decides, and a message is the one
    // thing that can excuse it.
    const Intent kept{.kind = Intent::Kind::Edit, .step = 0, .at = kT0, .what = "the edit made while the link closed",
                      .keptInTheModel = true};
    Tellings tellings;
    tellings.any = {"the changes made meanwhile are kept in the editor only"};
    struct Case {
        const char* what;
        std::vector<Message> messages;
        bool broken;
    };
    const Case cases[] = {
        {"told once the link closed", {{kT0 + 1s, "fmInformation: ... the changes made meanwhile are kept in the editor only; ..."}}, false},
        {"not told", {}, true},
        {"told of an earlier close", {{kT0 - 1s, "the changes made meanwhile are kept in the editor only"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e = handedAndReceived({}, {});
        e.messages = c.messages;
        EXPECT_EQ(NotReached({kept}, e, tellings).empty(), !c.broken);
    }
    // Without a message the kept edit still counts as an edit, but neither as reached nor as told
    // lost, which is how the closing line shows that something is missing.
    Evidence e = handedAndReceived({}, {});
    EXPECT_EQ(TallyText(Count({kept}, e, tellings)),
              "edits=1 edits-reached=0 edits-told-lost=0 commands=0 commands-reached=0 commands-told-lost=0");
}

// "Kept in the editor only", and the quit's "may not have reached": true
// when an edit was kept in the editor, or the editor held what the unit did
// not as the message came; said of nothing, untrue.
TEST(Untrue, ChangesToldLostWereLost) {
    const MessageTexts texts{.quitNotReached = "The last changes may not have reached the unit.",
                             .closingNotSent = "the changes made meanwhile are kept in the editor only"};
    // Kept at 100 ms, well before the message at 1 s, as a message can speak just of changes
    // already made.
    const Intent kept{.kind = Intent::Kind::Edit, .at = kT0 + 100ms, .keptInTheModel = true};
    struct Case {
        const char* what;
        std::string says;
        std::vector<Intent> intents;
        std::vector<std::pair<Clock::time_point, bool>> heldMore;
        bool broken;
    };
    // Either kind of evidence makes the message true by itself: an edit known to be kept, with no
    // look at the editor, or a look at the time of the message that found the editor ahead, with
    // no edit known. With no edit and a look that found both alike, nothing was lost and the
    // message is untrue.
    const Case cases[] = {
        {"kept, told", "the changes made meanwhile are kept in the editor only", {kept}, {}, false},
        {"nothing kept, the editor as the unit", "the changes made meanwhile are kept in the editor only", {}, {{kT0 + 1s, false}}, true},
        {"nothing kept noticed, the editor ahead", "the changes made meanwhile are kept in the editor only", {}, {{kT0 + 1s, true}}, false},
        {"the quit, an edit kept", "The last changes may not have reached the unit.", {kept}, {}, false},
        {"the quit, nothing lost", "The last changes may not have reached the unit.", {}, {{kT0 + 1s, false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = c.intents, .editorHeldMore = c.heldMore}).empty(), !c.broken);
    }
}

// "The link was lost": since the link opened, a request went unanswered or
// the connection closed; a link the unit answered throughout was not lost.
TEST(Untrue, ALinkToldLostWasLost) {
    const MessageTexts texts{.linkLost = "The link to the unit was lost: nothing more can be sent to it."};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Clock::time_point> closures;
        bool broken;
    };
    // A single sign of loss is enough, an unanswered request or a closed connection, but it must
    // fall on the link the message speaks of. In the last case the unanswered gain at 0 came
    // before the connect at 50, so it belongs to the link before and does not bear the message
    // out.
    const Case cases[] = {
        {"a request unanswered", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0}, false)}, {}, false},
        {"the connection closed", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0})}, {kT0 + 30ms}, false},
        {"everything answered", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0})}, {}, true},
        {"unanswered on the link before", {at(0, mcs_code::kGain, {0, 1, 0}, false), at(50, CM_MCS_CONNECT)}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        // The link's opening is handed over one millisecond before the unit receives it. That is
        // 49 ms in the case whose last frame is the connect, and one millisecond before kT0 in the
        // others, where the connect comes first. Reading the last frame needs every case to have
        // received at least one.
        e.handed = {Frame{.at = c.received.back().code == CM_MCS_CONNECT ? kT0 + 49ms : kT0 - 1ms, .code = CM_MCS_CONNECT}};
        e.closures = c.closures;
        e.messages = {{kT0 + 1s, "fmInformation: The link to the unit was lost: nothing more can be sent to it. Connect again first."}};
        EXPECT_EQ(UntrueMessages(e, texts, {}).empty(), !c.broken);
    }
}
