// The frequency a band's annotation on the plot writes, as the plot's paint
// draws it: the selected band's yellow lines and the other bands' white ones.

#include "dsp/PlotColors.h"
#include "tests/eq/PeqTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace eqtest;

class PeqAnnotation : public PeqWindowTest {
protected:
    // The frequency lines (those ending in "Hz") a paint of the plot draws
    // in `colour`, in the order drawn.
    std::vector<std::string> frequencyLines(TColor colour) const {
        std::vector<std::string> lines;
        for (const auto& t : TestDriver::TextsDrawn(w->fftDraw))
            if (t.colour == colour && t.text.size() > 2 && t.text.ends_with("Hz")) lines.push_back(t.text);
        return lines;
    }
};

struct Frequency {
    const char* typed;
    const char* line;  // as the annotation writes it
};
// Both ends of the range, and either side of 1 kHz and of 10 kHz.
const Frequency kFrequencies[] = {{"19.7", "19.7Hz"},   {"977", "977.2Hz"},     {"1k", "1.00KHz"},
                                  {"9.85k", "9.85KHz"}, {"10.08k", "10.08KHz"}, {"13.61k", "13.61KHz"},
                                  {"20k", "20.16KHz"}};

TEST_F(PeqAnnotation, TheSelectedBandShowsItsOwnFrequencyForEveryType) {
    open(0);
    for (int type = 0; type < 7; ++type) {
        ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, type));
        for (const Frequency& f : kFrequencies) {
            SCOPED_TRACE(std::string(f.typed) + " typed, type " + std::to_string(type));
            typeAndEnter(w->edPeqFrequency, f.typed);
            ASSERT_TRUE(curvesShown(w));
            EXPECT_EQ(frequencyLines(dsp::kYellow), std::vector<std::string>{f.line});
        }
    }
}

TEST_F(PeqAnnotation, TheOtherBandsShowTheirOwnFrequencies) {
    storeBand(0, 1, {150, 283, 25, 0});
    storeBand(0, 2, {90, 300, 25, 1});
    storeBand(0, 3, {140, 270, 25, 4});
    storeBand(0, 4, {110, 0, 25, 2});
    open(0);
    TestDriver::Click(w->vrbEqShowAll);
    ASSERT_TRUE(w->fftDraw->GetParameterDisplay());
    EXPECT_EQ(frequencyLines(clWhite), (std::vector<std::string>{"13.61KHz", "20.16KHz", "10.08KHz", "19.7Hz"}));
    // The switch outlives the test: the window is left as the others find it.
    TestDriver::Click(w->vrbEqShowAll);
    EXPECT_FALSE(w->fftDraw->GetParameterDisplay());
}

} // namespace
