// The four gain windows: what reaches the unit for an edit on a strip, which
// strips of a link group follow, loading, and the meters and limit lamps
// fed by the unit's level answers.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/GainTestSupport.h"
#include "tests/app/SimConnection.h"
#include "windows/common/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace gaintest;

// Every gain windows' channel at -10.0 dB (slider -100), unlinked, as the
// model holds it after a refresh.
constexpr GainCode kStartCode = 180;
// A slider position is the gain code less 280: code 0 is position -280 at the bottom, code 180 is
// -100, code 280 is 0 and code 400 is 120 at the top. One step down from here is code 179 at
// position -101.
constexpr int kStartPosition = -100;

// Writes the records directly instead of calling SetGain, so no command results and no link group
// spreads the value. The windows still show the old gains until a refresh.
void allChannelsAt(GainCode code) {
    auto& img = Model().GetImage();
    for (auto& in : img.Inputs) in.Gain = code;
    for (auto& d : img.DanteInputs) d.Gain = code;
    for (auto& out : img.Outputs) out.Gain = code;
    for (auto& d : img.DanteOutputs) d.Gain = code;
}

// Fixture for the offline and the online gain tests. The windows and the model are globals that
// outlive a test, so SetUp puts the model back to its defaults with one common gain. Tests then
// alter the image directly, call refresh or LoadParams to bring it to the controls, and act.
class GainWindows : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        startFresh();
    }
    static void startFresh() {
        resetModel();
        // Comes after resetModel, whose defaults would replace these codes.
        allChannelsAt(kStartCode);
    }
    static std::vector<TGainWindow*> windows() { return {fmInGain, fmOutGain, fmDanteInGain, fmDanteOutGain}; }
    // Needed after writes to the image, which by themselves move no control.
    static void refresh() { fmMain->RefreshAllFromModel(&Model()); }
};

// A slider step as the user makes it: the focus on the slider, an arrow key.
void stepDown(TTrackBar* slider) {
    TestDriver::Focus(slider);
    // One step of the slider is one gain code; in decibels that is 0.1 above position -200 and 0.5
    // below it.
    TestDriver::KeyDown(slider, VK_DOWN);
}

// ---------------------------------------------------------------- edits

struct EditCase {
    std::string what;
    // Writes link masks into the fresh image before the windows are refreshed from it.
    std::function<void(PresetImage&)> links;
    TGainWindow* window;
    int strip;                    // the edited strip, 0..7
    std::function<void(GainStrip&)> act;
    // Tells whether a channel holds the edited value. It is asked for the channels outside
    // modelChannels too, where it must say no.
    std::function<bool(ChannelIndex)> changedInModel;  // what the model holds afterwards, per channel
    std::vector<int> modelChannels;                  // the channels that hold the new value
    // The complete list in sending order: an extra frame for a linked channel fails the case.
    std::vector<Sent> frames;
    std::vector<int> followers;                      // strips that show the edit besides the edited one
    std::function<bool(GainStrip&)> showsEdit;
};

// Runs a table of edits and checks three places after each: the frames handed to the link, the
// model across 34 channels and the eight strips of the window. In a link group the model and the
// strips change for the members, while one frame goes out, for the edited channel.
TEST_F(GainWindows, AnEditIsSentForItsChannelAndShownOnTheLinkedStrips) {
    auto gainMoved = [](GainStrip& s) { return s.slider->Position() == kStartPosition - 1 && s.gainText->Text() == "-10.1"; };
    auto inverted = [](GainStrip& s) { return s.phase->Down() && s.phase->Caption() == "Inverse"; };
    auto muted = [](GainStrip& s) { return s.mute->Down(); };
    auto code = [](ChannelIndex ch) { return Model().GetGain(ch) == kStartCode - 1; };
    auto polarity = [](ChannelIndex ch) { return Model().GetPolarity(ch); };
    auto mute = [](ChannelIndex ch) { return Model().GetMute(ch); };
    // Links the eight analog inputs and the eight analog outputs. The Dante cases use it to show
    // that a Dante edit stays on its own strip even when those masks are full.
    auto allAnalogLinked = [](PresetImage& img) {
        for (auto& in : img.Inputs) in.Link = 0xFF;
        for (auto& out : img.Outputs) out.Link = 0xFF;
    };

    // Channel numbers run 0 to 7 for In, 8 to 15 for DIn, 18 to 25 for Out and 26 to 33 for DOut,
    // so Out4 is channel 21. Bit k of a link mask stands for strip k, and the leader holds the
    // mask while the other members hold 0: 0x16 has bits 1, 2 and 4 set, which are In2, In3 and
    // In5. Of 0xFF03, bits 0 and 1 count. A gain payload is the channel and the code, low byte
    // first; mute and phase send the channel and 1.
    const std::vector<EditCase> cases = {
        {"In3's slider, In2 leading In2, In3, In5",
         [](PresetImage& img) { img.Inputs[1].Link = 0x16, img.Inputs[2].Link = 0, img.Inputs[4].Link = 0; },
         fmInGain, 2, [](GainStrip& s) { stepDown(s.slider); }, code, {1, 2, 4},
         {{kGainCode, {2, 179, 0}}}, {1, 4}, gainMoved},
        {"Out4's slider, Out3 leading Out3, Out4",
         [](PresetImage& img) { img.Outputs[2].Link = 0x0C, img.Outputs[3].Link = 0; },
         fmOutGain, 3, [](GainStrip& s) { stepDown(s.slider); }, code, {20, 21},
         {{kGainCode, {21, 179, 0}}}, {2}, gainMoved},
        {"Phase on Out1 linked with Out2", [](PresetImage& img) { img.Outputs[0].Link = 0x03, img.Outputs[1].Link = 0; },
         fmOutGain, 0, [](GainStrip& s) { TestDriver::Click(s.phase); }, polarity, {18, 19},
         {{kPolarityCode, {18, 1}}}, {1}, inverted},
        {"Mute on In1 linked with In2", [](PresetImage& img) { img.Inputs[0].Link = 0x03, img.Inputs[1].Link = 0; },
         fmInGain, 0, [](GainStrip& s) { TestDriver::Click(s.mute); }, mute, {0, 1},
         {{kMuteCode, {0, 1}}}, {1}, muted},
        {"a leader mask from a file with bits above 7",
         [](PresetImage& img) { img.Inputs[0].Link = 0xFF03, img.Inputs[1].Link = 0; },
         fmInGain, 1, [](GainStrip& s) { TestDriver::Click(s.mute); }, mute, {0, 1},
         {{kMuteCode, {1, 1}}}, {0}, muted},
        {"DIn3's slider, every analog mask linked", allAnalogLinked, fmDanteInGain, 2,
         [](GainStrip& s) { stepDown(s.slider); }, code, {10}, {{kGainCode, {10, 179, 0}}}, {}, gainMoved},
        {"Mute on DOut8, every analog mask linked", allAnalogLinked, fmDanteOutGain, 7,
         [](GainStrip& s) { TestDriver::Click(s.mute); }, mute, {33}, {{kMuteCode, {33, 1}}}, {}, muted},
        {"Phase on DIn1, every analog mask linked", allAnalogLinked, fmDanteInGain, 0,
         [](GainStrip& s) { TestDriver::Click(s.phase); }, polarity, {8}, {{kPolarityCode, {8, 1}}}, {}, inverted},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over for each case, or the links and the edited values of the case before would
        // still be in the model.
        startFresh();
        c.links(Model().GetImage());
        refresh();
        TGainWindow* w = c.window;
        ShowWindow(w);
        // Attached after the refresh and the showing, so the frames recorded come from the edit
        // alone.
        LinkRecorder link;
        link.Attach();

        c.act(w->Strip(c.strip));

        EXPECT_EQ(sentOf(link), c.frames);
        // Runs over channels 16 and 17 as well, which no strip of these windows shows, to catch a
        // write outside the group.
        for (int ch = 0; ch < 34; ++ch) {
            const bool expected = std::find(c.modelChannels.begin(), c.modelChannels.end(), ch) != c.modelChannels.end();
            EXPECT_EQ(c.changedInModel(static_cast<ChannelIndex>(ch)), expected) << "channel " << ch;
        }
        for (int k = 0; k < 8; ++k) {
            // The edited strip is not listed in followers, so it is added here.
            const bool follows = k == c.strip || std::find(c.followers.begin(), c.followers.end(), k) != c.followers.end();
            EXPECT_EQ(c.showsEdit(w->Strip(k)), follows) << "strip " << k;
        }
        w->Hide();
    }
}

// A slider at -200 one step down, on the Dante input window: the text moves
// onto the half-dB steps.
TEST_F(GainWindows, OneStepBelowMinus20ShowsMinus20Point5) {
    // Code 80 is position -200 and reads -20.0, the lowest value on the 0.1 dB scale.
    Model().GetImage().DanteInputs[2].Gain = 80;
    refresh();
    ShowWindow(fmDanteInGain);
    LinkRecorder link;
    link.Attach();
    stepDown(fmDanteInGain->Strip(2).slider);
    // Strip 2 of the Dante inputs is channel 8 + 2 = 0x0A, and 0x4F is code 79.
    EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kGainCode, {0x0A, 0x4F, 0x00}}}));
    EXPECT_EQ(fmDanteInGain->Strip(2).gainText->Text(), "-20.5");
    EXPECT_EQ(Model().GetGain(10), 79);
}

TEST_F(GainWindows, GainTextOfEverySliderPosition) {
    // The text has two scales that meet at position -200. From there up a step is 0.1 dB, so 120
    // is +12.0; below it a step is 0.5 dB, so the 80 steps down to -280 cover 40 dB and end at
    // -60.0. Zero carries a plus sign.
    const struct {
        int position;
        const char* text;
    } cases[] = {{-280, "-60.0"}, {-201, "-20.5"}, {-200, "-20.0"}, {-1, "-0.1"}, {0, "+0.0"}, {120, "+12.0"}};
    for (TGainWindow* w : windows()) {
        for (const auto& c : cases) {
            const int k = 5;
            const auto ch = static_cast<ChannelIndex>(w->Row().firstChannel + k);
            // Under the loading flag the setter stores the gain without sending a command;
            // LoadParams then has to bring it to the strip.
            fmMain->SetLoading(1);
            // Turns the position back into a code: -201 + 280 = 79.
            Model().SetGain(ch, static_cast<GainCode>(c.position + 280));
            fmMain->SetLoading(0);
            w->LoadParams(&Model());
            EXPECT_EQ(w->Strip(k).slider->Position(), c.position) << w->Caption();
            EXPECT_EQ(w->Strip(k).gainText->Text(), c.text) << w->Caption() << " " << c.position;
        }
    }
}

// Loading moves every slider; it stores and sends nothing, and a code above
// the slider's range stays in the model until that slider is moved.
TEST_F(GainWindows, LoadingStoresAndSendsNothing) {
    auto& img = Model().GetImage();
    // The slider ends at code 400. 500 lies well past it and 401, set next, is the first code past
    // it; both must show as +12.0 without being cut to 400 in the model.
    img.Inputs[3].Gain = 500;
    img.Outputs[6].Gain = 401;
    img.Inputs[2].Polarity = 1;
    img.Inputs[0].Link = 0xFF;
    LinkRecorder link;
    link.Attach();
    const auto before = Model().GetImageBytes();
    // A copy of the bytes, so the comparison below has the old contents whether or not
    // GetImageBytes gives a view of the live image.
    const std::vector<uint8_t> saved(before.begin(), before.end());
    // The test does not set the loading flag here, so it is up to LoadParams that moving the
    // controls neither stores nor sends.
    for (TGainWindow* w : windows()) w->LoadParams(&Model());
    EXPECT_TRUE(link.frames.empty());
    const auto after = Model().GetImageBytes();
    // Compares the whole image, so a code cut to the slider's end and written back would fail
    // here.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), saved.begin()));
    EXPECT_EQ(fmInGain->Strip(3).gainText->Text(), "+12.0");
    EXPECT_EQ(fmInGain->Strip(3).slider->Position(), 120);
    EXPECT_EQ(fmOutGain->Strip(6).gainText->Text(), "+12.0");
    EXPECT_EQ(fmInGain->Strip(2).phase->Caption(), "Inverse");
    // In1's mask covers all eight inputs, yet In3's inverted phase must not spread to In2 on
    // loading.
    EXPECT_EQ(fmInGain->Strip(1).phase->Caption(), "Normal");
}

// ---------------------------------------------------------------- meters

TEST_F(GainWindows, MeterCallsForChannelsWithoutAStripChangeNothing) {
    // Channels outside the window's own eight, among them the direct neighbours. fmInGain owns 0
    // to 7, fmOutGain 18 to 25, fmDanteInGain 8 to 15 and fmDanteOutGain 26 to 33.
    const struct {
        TGainWindow* window;
        std::vector<int> channels;
    } cases[] = {{fmInGain, {8, 9, 10, 11, 12, 13, 14, 15, 16, 255}},
                 {fmOutGain, {33, 17, 26}},
                 {fmDanteInGain, {20, 7, 16}},
                 {fmDanteOutGain, {40, 25, 34}}};
    for (const auto& c : cases) {
        for (int k = 0; k < 8; ++k) {
            // A known state first: -24 puts a meter at 50, and the stray calls below use other
            // values, so one that reached a strip would move its bar or lamp.
            c.window->SetLevel(c.window->Row().firstChannel + k, -24);
            c.window->SetLimit(c.window->Row().firstChannel + k, 100);
        }
        for (int ch : c.channels) {
            c.window->SetLevel(ch, -6);
            c.window->SetLimit(ch, 0);
        }
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(c.window->Strip(k).level->Position(), 50) << c.window->Caption() << " strip " << k;
            // The input windows have no limit lamp, so the pointer is null there and must be
            // tested before use.
            if (c.window->Strip(k).limit) {
                EXPECT_EQ(c.window->Strip(k).limit->Position(), 100);
            }
        }
        fmMain->ResetMeters();
    }
    // The other direction: after the reset the lamps are dark, and a limit value for DOut5
    // (channel 30) must not light one of the Out strips.
    fmOutGain->SetLimit(30, 100);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(fmOutGain->Strip(k).limit->Position(), 0);
    EXPECT_EQ(fmInGain->Strip(0).limit, nullptr);
    EXPECT_EQ(fmDanteInGain->Strip(0).limit, nullptr);
}

TEST_F(GainWindows, LimitLampTakesTheTruncatedValue) {
    // 99.9 becomes 99 because the fraction is dropped, and values outside 0 to 100 stop at the
    // nearer end. NaN is a case of its own, since converting it to an integer is undefined in C++;
    // the lamp takes 0 for it.
    const struct {
        float value;
        int position;
    } cases[] = {{100, 100}, {99.9f, 99}, {250, 100}, {-3, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        // Channel 20 is Out3, strip 20 - 18 = 2; channel 26 below is DOut1, strip 0.
        fmOutGain->SetLimit(20, c.value);
        EXPECT_EQ(fmOutGain->Strip(2).limit->Position(), c.position) << c.value;
        fmDanteOutGain->SetLimit(26, c.value);
        EXPECT_EQ(fmDanteOutGain->Strip(0).limit->Position(), c.position) << c.value;
    }
    // Leaves the shared windows dark for the next test.
    fmMain->ResetMeters();
}

// ---------------------------------------------------------------- against the simulated unit

using GainWindowsOnline = GainWindows;

// A code above the slider's range read from the unit shows +12.0 and stays
// in the model; the read sends no gain back.
TEST_F(GainWindowsOnline, AGainCodeAboveTheRangeFromTheUnitStaysInTheModel) {
    // A model apart from the application's own. It is filled in here and becomes the image of the
    // simulated unit, so the value reaches the application through the read.
    LUnitControl staged;
    staged.GetImage().Inputs[0].Gain = 500;
    auto& unit = sim.Start();
    // Set before the link button is pressed, so that the read fetches this image.
    unit.SetCurrentImage(imageOf(staged));
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    EXPECT_EQ(fmInGain->Strip(0).gainText->Text(), "+12.0");
    EXPECT_EQ(fmInGain->Strip(0).slider->Position(), 120);
    EXPECT_EQ(Model().GetGain(0), 500);
    // Lets pending frames go out first; without this an empty list could just mean a gain not yet
    // sent.
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_TRUE(sim.Payloads(kGainCode).empty());
}

// Meters and lamps follow the unit's level answers; a compression bit lights
// a lamp only where the output's compressor has a ratio; closing the link
// clears every bar.
TEST_F(GainWindowsOnline, MetersAndLimitLampsFollowTheUnit) {
    LUnitControl staged;
    auto& img = staged.GetImage();
    img.Outputs[1].Comp.Ratio = 4;  // Out2 compresses, Out1 stays at 1.0:1
    img.DanteOutputs[2].Comp.Ratio = 4;
    img.Outputs[0].Link = 0x03;  // Out1 leads Out2
    img.Outputs[1].Link = 0;
    // Out1 and Out2 form one link group, so they hold equal gain and polarity. The k < 2 branches
    // in the loop below keep the linked pairs equal too.
    img.Outputs[0].Gain = img.Outputs[1].Gain = 250;
    img.Outputs[0].Polarity = img.Outputs[1].Polarity = 1;
    // From the third strip on the gains differ from strip to strip, which sets them apart in the
    // rendered pictures: In3 has code 200, which is -8.0 dB, and In8 code 300, which is +2.0 dB.
    for (int k = 0; k < 8; ++k) {
        img.Inputs[k].Gain = k < 2 ? 220 : static_cast<GainCode>(160 + 20 * k);
        img.DanteInputs[k].Gain = static_cast<GainCode>(300 - 15 * k);
        img.Outputs[k].Gain = k < 2 ? 250 : static_cast<GainCode>(200 + 10 * k);
        img.DanteOutputs[k].Gain = static_cast<GainCode>(280 - 20 * k);
    }
    img.Inputs[3].LineMic = 20;  // In4 at Mic with +48V
    img.Inputs[3].Phantom = 1;
    img.Inputs[0].Link = 0x03;  // In1 leads In2, both at Mic
    img.Inputs[1].Link = 0;
    img.Inputs[0].LineMic = img.Inputs[1].LineMic = 31;
    auto& unit = sim.Start();
    unit.SetCurrentImage(imageOf(staged));
    unit.ConfigureLevels([](tiro::sim::LevelGenerator& g) {
        // Indexes 0 to 7 feed the analog strips and 8 to 15 the Dante ones. k % 8 gives both the
        // same row of levels: inputs rise from 0.02 to 0.44, outputs fall from 0.5 to 0.08.
        for (size_t k = 0; k < 16; ++k) {
            g.SetInputLevel(k, 0.02f + 0.06f * static_cast<float>(k % 8));
            g.SetOutputLevel(k, 0.5f - 0.06f * static_cast<float>(k % 8));
        }
        // Bits 1 and 2 of the last byte. DOut3 was given a ratio of 4 and DOut2 was not, so one
        // lamp of the two may light.
        g.SetInputStatus({0xFF, 0, 0xFF, 0x06});   // DOut2 and DOut3 compress
        g.SetOutputStatus({0x03, 0, 0, 0});        // Out1 and Out2 compress
    });
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    // Level answers go on arriving after the read is complete, so the test waits for the two lamps
    // that must light. The zero checks that follow mean something only once the status has come
    // in.
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmOutGain->Strip(1).limit->Position() == 100 &&
                                                fmDanteOutGain->Strip(2).limit->Position() == 100; },
                                    10000));
    EXPECT_EQ(fmOutGain->Strip(0).limit->Position(), 0);   // ratio 1.0:1
    EXPECT_EQ(fmDanteOutGain->Strip(1).limit->Position(), 0);
    EXPECT_EQ(fmDanteOutGain->Strip(2).limit->Position(), 100);
    for (int k = 2; k < 8; ++k) EXPECT_EQ(fmOutGain->Strip(k).limit->Position(), 0);
    // -33.98 dB on In1 (amplitude 0.02), -6.02 dB on Out1 (whole dB: -6).
    EXPECT_EQ(fmInGain->Strip(0).level->Position(), meter::Position(20 * std::log10(0.02f)));
    EXPECT_EQ(fmOutGain->Strip(0).level->Position(), 100);
    // Generator indexes 3 and 11 have the same amplitude, 0.2, so the two windows must agree.
    EXPECT_EQ(fmDanteInGain->Strip(3).level->Position(), fmInGain->Strip(3).level->Position());
    // Amplitude 0.5 against 0.08, about -6 dB against -22 dB.
    EXPECT_GT(fmDanteOutGain->Strip(0).level->Position(), fmDanteOutGain->Strip(7).level->Position());

    for (TGainWindow* w : windows()) ShowWindow(w);
    // Shown windows with meters that have taken the unit's latest levels.
    ASSERT_TRUE(sim.WaitEverythingSent());
    TestDriver::RenderToPng(fmInGain, outputPath("gain-inputs.png"));
    TestDriver::RenderToPng(fmOutGain, outputPath("gain-outputs-linked-limit.png"));
    TestDriver::RenderToPng(fmDanteInGain, outputPath("gain-dante-inputs.png"));
    TestDriver::RenderToPng(fmDanteOutGain, outputPath("gain-dante-outputs.png"));

    TestDriver::Click(fmMain->rzbMenuLink);
    // The link may take a while to close after the click, so the bars are checked once it is shut.
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    for (TGainWindow* w : windows())
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(w->Strip(k).level->Position(), 0) << w->Caption() << " " << k;
            if (w->Strip(k).limit) {
                EXPECT_EQ(w->Strip(k).limit->Position(), 0) << w->Caption() << " " << k;
            }
        }
}

} // namespace

namespace {

// The rows of the window tables as the user sees them: caption, size, strip
// titles and the one strip that takes a typed gain.
TEST(GainAndDelayWindowRows, CaptionsSizesAndTitles) {
    const struct {
        TForm* window;
        const char* caption;
        int width, height;
    } windows[] = {{fmInGain, "Inputs Gain", 820, 450},       {fmOutGain, "Outputs", 624, 446},
                   {fmDanteInGain, "Dante Gain In", 624, 446}, {fmDanteOutGain, "Dante Gain Out", 624, 446},
                   {fmOutDelay, "Output Delay", 624, 445},     {fmDanteDelay, "Dante Out Delay", 624, 445}};
    for (const auto& w : windows) {
        EXPECT_EQ(w.window->Caption(), w.caption);
        EXPECT_EQ(w.window->ClientWidth(), w.width) << w.caption;
        EXPECT_EQ(w.window->ClientHeight(), w.height) << w.caption;
    }
    const struct {
        TForm* window;
        const char* label;
        const char* caption;
    } titles[] = {{fmInGain, "lbGainInA", "In 1"}, {fmInGain, "lbGainInH", "In 8"}, {fmOutGain, "lbGainOutC", "Out 3"},
                  {fmDanteInGain, "lbGainInI", "DIn1"}, {fmDanteOutGain, "lbGainOutP", "DOut8"},
                  {fmOutDelay, "lbDelayShowOut8", "Out8"}, {fmDanteDelay, "lbDelayOutK", "Dout3"},
                  {fmDanteDelay, "lbDelayShowOutI", "DOut1"}};
    for (const auto& t : titles) {
        auto* label = t.window->Find<TLabel>(t.label);
        ASSERT_NE(label, nullptr) << t.label;
        EXPECT_EQ(label->Caption(), t.caption);
    }
    for (int k = 0; k < 8; ++k) {
        // Strip 6, In7, has the one input edit that is a tab stop; on the Out window none is.
        EXPECT_EQ(fmInGain->Find<TEdit>("edGainIn" + Letter(k))->TabStop(), k == 6);
        EXPECT_FALSE(fmOutGain->Find<TEdit>("edGainOut" + Letter(k))->TabStop());
        // Tags do not share one numbering: the analog controls checked here carry the strip index
        // 0 to 7, the Dante ones the channel, 26 to 33. Code that reads a Tag must know which of
        // the two it has.
        EXPECT_EQ(fmOutGain->Find<TRzBmpButton>("rzbPhaseOut" + Letter(k))->Tag(), k);
        EXPECT_EQ(fmDanteOutGain->Find<TRzBmpButton>("rzbMuteOut" + Letter(8 + k))->Tag(), 26 + k);
        EXPECT_EQ(fmDanteDelay->Find<TEdit>("edDelayMsOut" + Letter(8 + k))->Tag(), 26 + k);
        EXPECT_EQ(fmOutDelay->Find<TEdit>("edDelayFtOut" + std::to_string(k + 1))->Tag(), k);
    }
}

} // namespace
