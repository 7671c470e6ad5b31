// The order in which the Tab key visits the controls of every window family,
// pressed as the user presses it, against the order the windows' tables
// give: a control that takes no focus (an up-down that is no tab stop, a
// read-only gain text, a group box) is passed over, and the order goes on
// after it.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Names = std::vector<std::string>;

// The controls Tab visits from `start`, `start` first, until it comes back
// to `start` or `most` controls were visited.
Names tabChain(TForm* form, const std::string& start, std::size_t most = 200) {
    ShowWindow(form);
    auto* first = form->Find<TWinControl>(start);
    EXPECT_TRUE(first) << start;
    if (!first) return {};
    TestDriver::Focus(first);
    Names names;
    TWinControl* at = first;
    while (at && names.size() < most) {
        names.push_back(at->Name());
        TestDriver::KeyDown(at, VK_TAB);
        at = FocusedControl(form);
        if (at == first) break;
    }
    form->Hide();
    return names;
}

// The equalisers' round, walked from the band frequency field and written
// from the plot's keyboard sink, where it starts: the sink lies under the
// plot, out of a click's reach.
Names fromTheSink(TForm* form) {
    Names names = tabChain(form, "edPeqFrequency");
    const auto sink = std::find(names.begin(), names.end(), "edFocus");
    std::rotate(names.begin(), sink, names.end());
    return names;
}

Names letters(const std::string& prefix, const std::string& suffix, char from, char to) {
    Names out;
    for (char c = from; c <= to; ++c) out.push_back(prefix + c + suffix);
    return out;
}

Names joined(std::initializer_list<Names> parts) {
    Names out;
    for (const Names& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class TabChain : public WindowFixture {};

TEST_F(TabChain, EqualiserAndCrossoverWindows) {
    // The inputs keep the order their controls were made in; the high-pass
    // up-down is no tab stop and is passed over between its edit and its list.
    const Names input{"edFocus",   "vrbEqShowAll",   "rbShowGain", "vrbEqBypass", "vrbEqReset",     "edPeqFrequency",
                      "edPeqGain", "edPeqQ",         "rzbBypass",  "cbPeqBand",   "udPeqFrequency", "udPeqGain",
                      "udPeqQ",    "edLowFrequency", "cbLowType",  "cbPeqType"};
    // The outputs: the band up-downs right after the band edits, then the
    // low-pass group, the high-pass group, the band and type lists.
    const Names output{"edFocus",       "vrbEqShowAll",  "rbShowGain",     "vrbEqBypass", "vrbEqReset",
                       "edPeqFrequency", "edPeqGain",     "edPeqQ",         "udPeqFrequency", "udPeqGain",
                       "udPeqQ",         "edUpFrequency", "udUpFrequency",  "cbUpType",    "edLowFrequency",
                       "cbLowType",      "cbPeqBand",     "cbPeqType",      "rzbBypass"};
    // The buses down their band column, then the buttons and the plot's.
    const Names bus{"edFocus",   "cbPeqBand", "edPeqFrequency", "udPeqFrequency", "edPeqGain",
                    "udPeqGain", "edPeqQ",    "udPeqQ",         "cbPeqType",      "rzbBypass",
                    "vrbEqBypass", "vrbEqReset", "vrbEqShowAll", "rbShowGain"};
    const Names dante{"edLowFrequency", "cbLowType", "edUpFrequency", "udUpFrequency", "cbUpType"};
    for (auto* w : fmPeqIn) EXPECT_EQ(fromTheSink(w), input) << w->Caption();
    for (auto* w : fmPeqOut) EXPECT_EQ(fromTheSink(w), output) << w->Caption();
    for (TForm* w : {static_cast<TForm*>(fmPeqAux), static_cast<TForm*>(fmPeqEff)})
        EXPECT_EQ(fromTheSink(w), bus) << w->Caption();
    for (auto* w : fmPeqOutDante) EXPECT_EQ(tabChain(w, "edLowFrequency"), dante) << w->Caption();

    // With "Phase" chosen, Tab stops at "Phase" in place of "Mag".
    TPeqWindow* in7 = fmPeqIn[6];
    ShowWindow(in7);
    TestDriver::Click(in7->rbShowPhase);
    Names phase = input;
    phase[2] = "rbShowPhase";
    EXPECT_EQ(fromTheSink(in7), phase);
    ShowWindow(in7);
    TestDriver::Click(in7->rbShowGain);
    in7->Hide();
}

TEST_F(TabChain, GateAndCompressorWindows) {
    const Names gate{"udGateAttack", "isGateThreshold", "edGateThreshold", "edGateAttack", "edGateHoldtime",
                     "edGateRelease", "udGateRelease", "udGateHoldtime", "cbFbqLevel"};
    const Names comp{"isCompTHreshold", "edCompThreshold", "edCompAttack",  "edCompRatio",
                     "edCompRelease",   "udCompAttack",    "udCompRelease", "udCompRatio"};
    for (auto* w : fmGateIn) EXPECT_EQ(tabChain(w, "udGateAttack"), gate) << w->Caption();
    for (auto* w : fmCompOut) EXPECT_EQ(tabChain(w, "isCompTHreshold"), comp) << w->Caption();
    EXPECT_EQ(tabChain(fmCompAux, "isCompTHreshold"), comp);
}

TEST_F(TabChain, GainAndDelayWindows) {
    // Strip by strip: the slider, the gain text where it takes typing (In 7
    // only), the polarity and mute buttons and, on the inputs, Line/Mic; the
    // mic-gain controls wait, disabled, for the microphone level.
    Names inputs;
    for (char s = 'A'; s <= 'H'; ++s) {
        const std::string S(1, s);
        inputs.push_back("isGainIn" + S);
        if (s == 'G') inputs.push_back("edGainInG");
        for (const char* b : {"rzbPhaseIn", "rzbMuteIn", "rzbLineIn"}) inputs.push_back(b + S);
    }
    auto strips = [](const std::string& part, char from, char to) {
        Names out;
        for (char s = from; s <= to; ++s)
            for (const char* p : {"isGain", "rzbPhase", "rzbMute"}) out.push_back(p + part + s);
        return out;
    };
    auto delays = [](char from, char to) {
        Names out;
        for (char r = from; r <= to; ++r)
            for (const char* unit : {"Ms", "M", "Ft"}) out.push_back(std::string("edDelay") + unit + "Out" + r);
        return out;
    };
    EXPECT_EQ(tabChain(fmInGain, "isGainInA"), inputs);
    EXPECT_EQ(tabChain(fmOutGain, "isGainOutA"), strips("Out", 'A', 'H'));
    EXPECT_EQ(tabChain(fmDanteInGain, "isGainInI"), strips("In", 'I', 'P'));
    EXPECT_EQ(tabChain(fmDanteOutGain, "isGainOutI"), strips("Out", 'I', 'P'));
    EXPECT_EQ(tabChain(fmOutDelay, "edDelayMsOut1"), delays('1', '8'));
    EXPECT_EQ(tabChain(fmDanteDelay, "edDelayMsOutI"), delays('I', 'P'));
}

TEST_F(TabChain, MatrixAuxAndEffWindows) {
    // A group of the matrix row by row, each row's switch, gain text and
    // up-down; the hidden EFF row is passed over and the next group follows.
    Names groupA;
    for (const std::string& S : joined({letters("", "", 'A', 'P'), {"Aux"}}))
        for (const char* p : {"vr", "ed", "ud"}) groupA.push_back(p + S + "MatrixOutA");
    const Names matrix = joined({groupA, {"vrAMatrixOutB", "edAMatrixOutB", "udAMatrixOutB"}});
    EXPECT_EQ(tabChain(fmMatrix, "vrAMatrixOutA", matrix.size()), matrix);

    // The AutoMix enables wait, disabled, for an input to join the bus.
    const Names aux = joined({{"isGainAux", "rzbMuteAux"}, letters("rzb", "MatrixAux", 'A', 'H'),
                              {"rzbMixOn", "edMixAttack", "udMixAttack", "edMixRelease", "udMixRelease",
                               "edMixThreshold", "udMixThreshold", "rzcMixSlop"}});
    EXPECT_EQ(tabChain(fmAux, "isGainAux"), aux);
    const Names eff = joined({{"isGainEff", "rzbMuteEff"}, letters("rzb", "MatrixEff", 'A', 'H'),
                              {"isEchoGain", "isEchoRepeat", "isEchoDelay", "isEchoPreDelay", "rzbOnOffEff"}});
    EXPECT_EQ(tabChain(fmEff, "isGainEff"), eff);
}

} // namespace
