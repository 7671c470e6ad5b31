// A number typed into a field and left with Tab, as the user does it: a
// click into the field, its text deleted, the number typed, then Tab. The
// field commits on leaving as it does on Enter; what the simulated unit
// takes for it, and what the field shows afterwards, for each kind of
// number field in each place that commits one.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/controls/TypeInto.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;

// ---- the frames the unit takes, the untouched words as the model holds them

UnitFrame band(int ch, int b, std::function<void(PeqBandParams&)> change) {
    PeqBandParams p = Model().GetPeqBand(static_cast<ChannelIndex>(ch), b);
    change(p);
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(b)};
    for (auto x : WordBytes({p.Gain, p.Freq})) payload.push_back(x);
    payload.push_back(static_cast<std::uint8_t>(p.Q));
    payload.push_back(static_cast<std::uint8_t>(p.Type));
    payload.push_back(Model().IsPeqBandBypassed(static_cast<ChannelIndex>(ch), b) ? 1 : 0);
    return {mcs_code::kPeq, payload};
}

// A crossover side as its command carries it: the frequency index as a
// word, then the slope's low byte.
UnitFrame highPass(int ch, int freqIndex) {
    const CrossoverParams c = Model().GetCrossover(static_cast<ChannelIndex>(ch));
    return {mcs_code::kHighPass, ChannelFirst(ch, {static_cast<std::uint8_t>(freqIndex & 0xFF),
                                                   static_cast<std::uint8_t>(freqIndex >> 8),
                                                   static_cast<std::uint8_t>(c.HighPassType & 0xFF)})};
}
UnitFrame lowPass(int ch, int freqIndex) {
    const CrossoverParams c = Model().GetCrossover(static_cast<ChannelIndex>(ch));
    return {mcs_code::kLowPass, ChannelFirst(ch, {static_cast<std::uint8_t>(freqIndex & 0xFF),
                                                  static_cast<std::uint8_t>(freqIndex >> 8),
                                                  static_cast<std::uint8_t>(c.LowPassType & 0xFF)})};
}

UnitFrame gate(int ch, std::function<void(GateParams&)> change) {
    GateParams g = Model().GetGate(static_cast<ChannelIndex>(ch));
    change(g);
    return {mcs_code::kGate, ChannelFirst(ch, WordBytes({g.Attack, g.Release, g.Hold, g.Threshold}))};
}

UnitFrame comp(int ch, std::function<void(CompParams&)> change) {
    CompParams c = Model().GetCompressor(static_cast<ChannelIndex>(ch));
    change(c);
    return {mcs_code::kComp, ChannelFirst(ch, WordBytes({c.Ratio, c.Attack, c.Release, c.Threshold}))};
}

UnitFrame autoMix(std::function<void(MixGateParams&)> change) {
    MixGateParams g = Model().GetAutoMixGate();
    change(g);
    return {mcs_code::kMixGate, ChannelFirst(16, WordBytes({g.Attack, g.Release, g.Threshold, g.EnableMask, g.On}))};
}

UnitFrame word(std::uint8_t code, int ch, int value) { return {code, ChannelFirst(ch, WordBytes({value}))}; }

// ---- the table

struct Case {
    std::string name;
    std::function<TForm*()> window;
    std::string field;
    std::string typed;
    // Asked of the model before the edit.
    std::function<UnitFrame()> received;
    std::string shown;
};

// Thresholds are half decibels from -90 dB: -20 dB is word 140.
constexpr int kMinus20Db = 140;
// Times are held as milliseconds less one.
constexpr int k250Ms = 249;

const std::vector<Case> kCases = {
    // The band fields of an equaliser window, for the band the list shows.
    {"band_frequency", [] { return fmPeqOut[1]; }, "edPeqFrequency", "5k",
     [] { return band(19, 0, [](PeqBandParams& p) { p.Freq = 240; }); }, "5.04K"},
    {"band_gain", [] { return fmPeqIn[0]; }, "edPeqGain", "6",
     [] { return band(0, 0, [](PeqBandParams& p) { p.Gain = 180; }); }, "+6.0"},
    {"band_q", [] { return fmPeqEff; }, "edPeqQ", "4", [] { return band(17, 0, [](PeqBandParams& p) { p.Q = 40; }); },
     "4.00"},
    // The crossover row, in an equaliser window and in a Dante output's own window.
    {"high_pass_of_an_input", [] { return fmPeqIn[0]; }, "edLowFrequency", "100", [] { return highPass(0, 70); },
     "99.2"},
    {"low_pass_of_an_output", [] { return fmPeqOut[0]; }, "edUpFrequency", "5k", [] { return lowPass(18, 240); },
     "5.04K"},
    {"high_pass_of_a_dante_output", [] { return fmPeqOutDante[0]; }, "edLowFrequency", "100",
     [] { return highPass(26, 70); }, "99.2"},
    // -10 dB is 180 of the crosspoint's 0..280.
    {"matrix_crosspoint", [] { return fmMatrix; }, "edAMatrixOutA", "-10",
     [] { return UnitFrame{mcs_code::kMix, {18, 0, 180, 0}}; }, "-10.0dB"},
    // In 7's strip, the one whose gain takes typing: -6 dB is code 220.
    {"gain_strip", [] { return fmInGain; }, "edGainInG", "-6", [] { return word(mcs_code::kGain, 6, 220); }, "-6.0"},
    {"gate_time", [] { return fmGateIn[0]; }, "edGateAttack", "250",
     [] { return gate(0, [](GateParams& g) { g.Attack = k250Ms; }); }, "250"},
    {"gate_threshold", [] { return fmGateIn[0]; }, "edGateThreshold", "-20",
     [] { return gate(0, [](GateParams& g) { g.Threshold = kMinus20Db; }); }, "-20.0"},
    {"compressor_time", [] { return fmCompOut[0]; }, "edCompAttack", "250",
     [] { return comp(18, [](CompParams& c) { c.Attack = k250Ms; }); }, "250"},
    {"compressor_threshold", [] { return fmCompOut[0]; }, "edCompThreshold", "-20",
     [] { return comp(18, [](CompParams& c) { c.Threshold = kMinus20Db; }); }, "-20.0"},
    // 4.0 is the tenth ratio.
    {"compressor_ratio", [] { return fmCompOut[0]; }, "edCompRatio", "4",
     [] { return comp(18, [](CompParams& c) { c.Ratio = 9; }); }, "4.0"},
    {"automix_time", [] { return fmAux; }, "edMixAttack", "250",
     [] { return autoMix([](MixGateParams& g) { g.Attack = k250Ms; }); }, "250"},
    {"automix_threshold", [] { return fmAux; }, "edMixThreshold", "-20",
     [] { return autoMix([](MixGateParams& g) { g.Threshold = kMinus20Db; }); }, "-20.0"},
    // Delays in samples at 48 kHz, sound at 343.5 m/s: 1 m is 139.7 samples,
    // 10 ft 425.9.
    {"delay_in_milliseconds", [] { return fmOutDelay; }, "edDelayMsOut1", "1",
     [] { return word(mcs_code::kDelay, 18, 48); }, "1.000"},
    {"delay_in_metres", [] { return fmOutDelay; }, "edDelayMOut1", "1", [] { return word(mcs_code::kDelay, 18, 140); },
     "1.002"},
    {"delay_in_feet", [] { return fmOutDelay; }, "edDelayFtOut1", "10", [] { return word(mcs_code::kDelay, 18, 426); },
     "10.002"},
    {"dante_delay", [] { return fmDanteDelay; }, "edDelayMsOutI", "2", [] { return word(mcs_code::kDelay, 26, 96); },
     "2.000"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TabCommit : public OnlineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        sim.Connect();
        RefreshDefaults();
    }
};

TEST_P(TabCommit, TheTypedValueReachesTheUnitAndTheFieldShowsIt) {
    const Case& c = GetParam();
    TForm* w = c.window();
    ShowWindow(w);
    auto* field = w->Find<TEdit>(c.field);
    ASSERT_TRUE(field);
    const UnitFrame expected = c.received();

    ASSERT_EQ(TestDriver::Click(field), TestDriver::Reach::Target);
    ASSERT_TRUE(field->Focused());
    // What the click committed elsewhere (the field that had the focus) has
    // reached the unit before the count starts.
    ASSERT_TRUE(sim.WaitEverythingSent());
    const std::size_t mark = sim.unit->Requests().size();

    Retype(field, c.typed);
    TestDriver::Tab(field);
    EXPECT_FALSE(field->Focused());

    // The frame, then anything that could follow it.
    const bool arrived = TestDriver::WaitFor(
        [&] {
            for (const UnitFrame& f : sim.FramesSince(mark))
                if (f.code == expected.code) return true;
            return false;
        },
        10000);
    EXPECT_TRUE(arrived) << "nothing of code 0x" << std::hex << int(expected.code) << " reached the unit";
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_EQ(sim.FramesSince(mark), std::vector<UnitFrame>{expected});
    EXPECT_EQ(field->Text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(EveryNumberField, TabCommit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
