// The random user's rule that the unit holds what the editor holds, without
// windows or a unit: the parameter names a difference is told by, the
// differences and how long they must last, and what the model may hold apart
// from the unit (Apart.h).

#include "tests/app/randomuser/Apart.h"
#include "tests/app/randomuser/Holdings.h"
#include "tests/app/randomuser/ParamNames.h"
#include "tests/app/randomuser/TruthFixtures.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace randomuser::fixtures;

// ---------------------------------------------------------------- the model's names

TEST(ParamNames, EachFieldOfTheImageIsNamedAsTheModelNamesIt) {
    struct Case {
        std::size_t offset;
        const char* name;
    };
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
        EXPECT_NE(f.name.rfind("byte ", 0), 0u) << at;
        EXPECT_LE(f.offset, at);
        EXPECT_LT(at, f.offset + f.size) << f.name;
    }
}

TEST(ParamNames, ADifferenceIsToldByFieldAndBitsByChannel) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> unit, editor;  // the bytes from `offset`
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"a gain word", offsetof(PresetImage, Outputs[2].Gain), {0x18, 0x01}, {0x2C, 0x01},
         {"gain of Out3: the unit 280, the editor 300"}},
        {"its high byte only", offsetof(PresetImage, Outputs[2].Gain), {0x18, 0x01}, {0x18, 0x00},
         {"gain of Out3: the unit 280, the editor 24"}},
        {"one mute", offsetof(PresetImage, Mute.Inputs), {0x04, 0}, {0, 0}, {"mute of In3: the unit 1, the editor 0"}},
        {"two band bypasses", offsetof(PresetImage, BandBypass.Inputs) + 2, {0x01, 0}, {0x04, 0},
         {"bypass of band 1 of In2's EQ: the unit 1, the editor 0", "bypass of band 3 of In2's EQ: the unit 0, the editor 1"}},
        {"an EQ bypass", offsetof(PresetImage, EqBypass.Outputs), {0x80, 0}, {0, 0}, {"EQ bypass of Out8: the unit 1, the editor 0"}},
        {"a mute word's spare bit", offsetof(PresetImage, Mute.Inputs), {0, 0x02}, {0, 0},
         {"mutes of the inputs, spare bit 9: the unit 1, the editor 0"}},
        {"a band bypass word's spare bit", offsetof(PresetImage, BandBypass.Outputs) + 2, {0x20, 0}, {0, 0},
         {"band bypass of Out2's EQ, spare bit 5: the unit 1, the editor 0"}},
        {"a channel name", offsetof(PresetImage, Inputs[1].Name), {'A', 'b'}, {'A', 'c'},
         {"name of In2: the unit \"Ab\\x00\\x00\\x00\\x00\\x00\\x00\", the editor \"Ac\\x00\\x00\\x00\\x00\\x00\\x00\""}},
        {"the same", offsetof(PresetImage, Aux.Gain), {1, 2}, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        for (std::size_t i = 0; i < kUserPresets; ++i) {
            unit.presets[i].name = name14("Default Preset");
            unit.presets[i].slot.assign(kPresetSlotSize, 0);
            editor.storeList[i] = editor.recallList[i] = "Default Preset";
        }
        unit.presets[1] = {true, name14("Live"), std::vector<std::uint8_t>(kPresetSlotSize, 7)};
        editor.presetUsed[1] = true;
        editor.storeList[1] = editor.recallList[1] = "Live          ";
    }
};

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
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02"};
             a.claims[1].slot[offsetof(PresetImage, Outputs[0].Delay)] = 8;
         },
         {"U02's delay of Out1: the unit 1799, after the store to U02 1800"}},
        {"content other than stored where the model held a slope's high byte apart",
         [](Agreeing& a) {
             const std::size_t slope = offsetof(PresetImage, Outputs[0].Crossover.HighPassType);
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02",
                            {{slope + 1, 1, 0xFFFF, Apart::UncarriedBytes}}};
             a.claims[1].slot[slope + 1] = 8;
         },
         {}},
        {"content other than stored beside the byte held apart",
         [](Agreeing& a) {
             const std::size_t slope = offsetof(PresetImage, Outputs[0].Crossover.HighPassType);
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02",
                            {{slope + 1, 1, 0xFFFF, Apart::UncarriedBytes}}};
             a.claims[1].slot[slope] = 8;
         },
         {"U02's crossover of Out1: high-pass slope: the unit 1799, after the store to U02 1800"}},
        {"content as stored", [](Agreeing& a) {
             a.claims[1] = {PresetClaim::Kind::Content, std::vector<std::uint8_t>(kPresetSlotSize, 7), "the store to U02"};
         }, {}},
        {"in use after a reset",
         [](Agreeing& a) { a.claims[1] = {PresetClaim::Kind::NotInUse, {}, "the factory reset"}; },
         {"U02 in use: the unit yes, after the factory reset no"}},
    };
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
    Lasting lasting(2000ms);
    for (const Look& l : looks) {
        SCOPED_TRACE(l.ms);
        EXPECT_EQ(lasting.Look(kT0 + std::chrono::milliseconds(l.ms), l.seen), l.stood);
    }
    EXPECT_FALSE(lasting.Pending());
    lasting.Look(kT0 + 10s, {"c"});
    EXPECT_TRUE(lasting.Pending());
}

// In2 leads In3 and In5 (In2's mask holds bits 1, 2, 4; the members' own
// masks are empty); In7 leads a group whose mask names bit 8 as well, which
// is no input; Out1 leads Out3.
std::vector<std::uint8_t> linkedModel() {
    PresetImage p{};
    p.Inputs[1].Link = 0b10110;
    for (unsigned k : {0u, 3u, 5u, 7u}) p.Inputs[k].Link = static_cast<LinkMask>(1u << k);
    p.Inputs[6].Link = 0x0140;
    p.Outputs[0].Link = 0b101;
    p.Outputs[1].Link = 0b10;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    return {bytes, bytes + sizeof p};
}

// The offsets (and bits) allowed to differ after a setter, as field names.
std::vector<std::string> allowed(const std::vector<Allowance>& apart) {
    std::vector<std::string> names;
    for (const Allowance& a : apart) {
        const ImageField f = FieldAt(a.offset);
        std::string name = a.size < f.size ? f.name + " (high byte)" : f.name;
        // A word's spare bits are named once, as "..., spare bits".
        if (f.bits != ImageField::Bits::None && a.bits != 0xFFFF)
            for (unsigned bit = 0; bit < 16; ++bit)
                if (a.bits >> bit & 1u) {
                    const std::string n = BitName(f, bit);
                    names.push_back(n.find(", spare bit ") == std::string::npos ? n : f.name + ", spare bits");
                }
        if (f.bits == ImageField::Bits::None || a.bits == 0xFFFF) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// What the model holds that a command does not tell the unit: bytes the
// command does not carry, of the edited channel and of each member of its
// group (the unit sets a linked edit in every member, as the model does),
// the band-bypass bits the model copies over a group, what the model keeps
// by its own rules; never a field the command sets.
TEST(UnitHolds, WhatTheModelHoldsApartIsWhatNoCommandCarries) {
    struct Case {
        const char* what;
        Request setter;
        std::vector<std::string> apart;
    };
    const Case cases[] = {
        {"a member's gain", {mcs_code::kGain, {2, 1, 0}}, {}},
        {"a lone input's gain", {mcs_code::kGain, {0, 1, 0}}, {}},
        {"the gain of a group whose mask names a ninth input", {mcs_code::kGain, {6, 1, 0}}, {}},
        {"a Dante output's gain", {mcs_code::kGain, {26, 1, 0}}, {}},
        {"the leader's mute", {mcs_code::kMute, {1, 1}}, {"mutes of the inputs, spare bits"}},
        {"a Dante input's mute", {mcs_code::kMute, {9, 1}}, {"mutes of the Dante inputs, spare bits"}},
        {"a Dante output's mute", {mcs_code::kMute, {33, 0}}, {"mutes of the Dante outputs, spare bits"}},
        {"an output's delay", {mcs_code::kDelay, {18, 1, 0}}, {}},
        {"a member's band",
         {mcs_code::kPeq, {4, 0, 1, 0, 1, 0, 1, 0, 1}},
         {"band bypass of In2's EQ, spare bits", "band bypass of In3's EQ, spare bits", "band bypass of In5's EQ, spare bits",
          "bypass of band 2 of In2's EQ", "bypass of band 2 of In3's EQ", "bypass of band 3 of In2's EQ",
          "bypass of band 3 of In3's EQ", "bypass of band 4 of In2's EQ", "bypass of band 4 of In3's EQ",
          "bypass of band 5 of In2's EQ", "bypass of band 5 of In3's EQ"}},
        {"a band of EFF", {mcs_code::kPeq, {17, 4, 1, 0, 1, 0, 1, 0, 1}}, {"band bypass of EFF's EQ, spare bits"}},
        {"a member's whole-EQ bypass", {CM_MCS_EQ_BYPASS, {2, 1}}, {}},
        {"the whole-EQ bypass of a group whose mask names a ninth input", {CM_MCS_EQ_BYPASS, {6, 1}},
         {"EQ bypasses of the inputs, spare bits"}},
        {"a lone output's high-pass", {mcs_code::kHighPass, {19, 10, 0, 2}},
         {"crossover of Out2: high-pass slope (high byte)", "crossover of Out2: low-pass slope (high byte)"}},
        {"a member's low-pass", {mcs_code::kLowPass, {20, 10, 0, 2}},
         {"crossover of Out1: high-pass slope (high byte)", "crossover of Out1: low-pass slope (high byte)",
          "crossover of Out3: high-pass slope (high byte)", "crossover of Out3: low-pass slope (high byte)"}},
        {"line level on a lone input", {CM_MCS_LINE_MIC, {0, 0}}, {"phantom power of In1"}},
        {"line level on a member, which the editor tells each member of", {CM_MCS_LINE_MIC, {2, 0}},
         {"phantom power of In3"}},
        {"mic level on a lone input", {CM_MCS_LINE_MIC, {0, 3}}, {}},
        {"phantom power on a member", {CM_MCS_PHANTOM, {4, 1}}, {}},
        {"the AUX bus's inputs", {mcs_code::kMatrix, {16, 0x0F, 0, 0}}, {"AutoMix of AUX: channels", "camera gate of AUX: channels"}},
        {"an output's route", {mcs_code::kMatrix, {20, 1, 0, 0}}, {"route (buses) of Out3 (high byte)"}},
        {"a crosspoint", {mcs_code::kMix, {18, 3, 10, 0}}, {}},
    };
    const auto model = linkedModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected = c.apart;
        std::sort(expected.begin(), expected.end());
        auto got = allowed(ModelOnly(c.setter, model));
        // A band names each of its four fields; the case names the first.
        std::erase_if(got, [](const std::string& n) { return n.find("'s EQ: ") != std::string::npos && n.find(": gain") == std::string::npos; });
        EXPECT_EQ(got, expected);
    }
}

// A difference an allowance covers is not told; a field the command set,
// in the edited channel or in a member, still is.
TEST(UnitHolds, OnlyWhatTheModelHoldsApartMayDiffer) {
    Agreeing a;
    a.editor.image = linkedModel();
    a.unit.image = a.editor.image;
    auto bypassWord = [](std::vector<std::uint8_t>& image, unsigned ch) -> std::uint8_t& {
        return image[offsetof(PresetImage, BandBypass.Inputs) + 2 * ch];
    };
    const auto apart = ModelOnly({mcs_code::kPeq, {1, 0, 120, 0, 49, 0, 25, 0, 1}}, a.editor.image);
    // The editor bypassed band 1 of In2 and copied In2's word over In3 and
    // In5; the unit set band 1's bit in each and kept In3's band 4, and In5's
    // band 1 bit was lost on the way.
    for (unsigned ch : {1u, 2u, 4u}) bypassWord(a.editor.image, ch) = 0b00101;
    bypassWord(a.unit.image, 1) = 0b00101;
    bypassWord(a.unit.image, 2) = 0b01001;
    bypassWord(a.unit.image, 4) = 0b00100;
    EXPECT_EQ(Differences(a.unit, a.editor, a.claims, apart),
              std::vector<std::string>{"bypass of band 1 of In5's EQ: the unit 0, the editor 1"});
    // A member's gain the unit did not take.
    a.editor.image[offsetof(PresetImage, Inputs[2].Gain)] = 5;
    EXPECT_EQ(Differences(a.unit, a.editor, a.claims, apart).size(), 2u);
}

// An edit made while the link closed stays in the editor: it cannot reach

} // namespace
