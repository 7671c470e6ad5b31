// The EFF bus window: gain, mute, input selects, the effect switch and the
// echo and reverb records, with what reaches the unit.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

// Drives the EFF bus window by keys, clicks and drags, and checks its texts, the model and the
// frames or payloads that result. Most tests catch frames with a LinkRecorder; two run against a
// simulated unit and compare its image with the model's. The bus is channel 17 in gain, mute and
// matrix calls. Two rules run through the tests: an effect change sends the whole record of four
// words, and loading the model into the window sends nothing and leaves the model's words alone.
class EffFixture : public WindowFixture {
protected:
    TForm* Shown() const override { return fmEff; }
    static TAdvTrackBar* Slider(const std::string& name) { return fmEff->Find<TAdvTrackBar>(name); }
    static std::string Value(const std::string& name) { return fmEff->Find<TEdit>(name)->Text(); }
    // Moves a slider by the arrow keys, as the user does.
    static void KeyTo(TAdvTrackBar* s, int value) {
        // The keys are sent to the focused slider, one press at a time, until the position matches
        // exactly. The value must therefore be one the slider can reach, or the loop does not end.
        TestDriver::Focus(s);
        while (s->Position() != value) TestDriver::KeyDown(s, s->Position() > value ? VK_DOWN : VK_UP);
    }
};

TEST_F(EffFixture, EchoSlidersChangeTheirWordAndSendTheWholeRecord) {
    EXPECT_EQ(Value("cvdEchoDelay"), "200 ms");
    EXPECT_EQ(Value("cvdEchoGain"), "70");
    LinkRecorder link;
    link.Attach();
    KeyTo(Slider("isEchoGain"), 50);
    // From 70 down to 50 takes 20 key presses, and each press sends its own frame.
    ASSERT_EQ(link.frames.size(), 20u);
    // The payload is four words, low byte first: 10, 200, 60 and 50. The length 0x09 is the code
    // plus these eight bytes, and the last byte is the XOR of all those before it.
    EXPECT_EQ(link.frames.back(), (Bytes{0x10, 0x02, 0x00, 0x01, 0x09, 0x62, 0x0A, 0x00, 0xC8, 0x00, 0x3C, 0x00, 0x32, 0x00,
                                         0x10, 0x03, 0xA7}));
    EXPECT_EQ(Value("cvdEchoGain"), "50");

    // Each slider changes only its own word (predelay, delay, repeat, gain).
    const struct {
        const char* slider;
        int value;
        effect::Words words;
        const char* text;
    } moves[] = {{"isEchoRepeat", 61, {10, 200, 61, 50}, "61"},
                 {"isEchoDelay", 199, {10, 199, 61, 50}, "199 ms"},
                 {"isEchoPreDelay", 11, {11, 199, 61, 50}, "11 ms"}};
    // The moves build on each other: every expected record contains the values set by the rows
    // above it, so the rows cannot be reordered.
    for (const auto& m : moves) {
        KeyTo(Slider(m.slider), m.value);
        const Bytes& f = link.frames.back();
        // The payload starts at index 6, behind start, address, length and code. Each word is put
        // together from its low and then its high byte, so 199 arrives as 0xC7, 0x00.
        EXPECT_EQ(effect::Words({uint16_t(f[6] | f[7] << 8), uint16_t(f[8] | f[9] << 8), uint16_t(f[10] | f[11] << 8),
                                 uint16_t(f[12] | f[13] << 8)}),
                  m.words)
            << m.slider;
        EXPECT_EQ(effect::WordsOf(Model().GetEcho()), m.words);
        // Skipping the two letters "is" of the slider's name gives the name of its value field:
        // "isEchoDelay" leads to "cvdEchoDelay".
        EXPECT_EQ(fmEff->Find<TEdit>(std::string("cvd") + (m.slider + 2))->Text(), m.text);
    }

    // The hidden reverb, set by code, sends its record the same way.
    link.frames.clear();
    Slider("isRvbReflect")->SetPosition(40);
    Slider("isRvbTime")->SetPosition(99);
    ASSERT_EQ(link.frames.size(), 2u);
    EXPECT_EQ(link.frames[1][5], mcs_code::kReverb);
    // Both new values, 40 and 99, are in the second record, next to the untouched 50 and 15. The
    // first change must not be lost when the second is sent.
    EXPECT_EQ(Bytes(link.frames[1].begin() + 6, link.frames[1].begin() + 14), (Bytes{50, 0, 40, 0, 99, 0, 15, 0}));
    EXPECT_EQ(Value("cvdRvbTime"), "1.00 s");
}

TEST_F(EffFixture, SwitchSelectsAndMuteSendTheirCommands) {
    // The upper byte is filled beforehand so that the test can see it survive: the select button
    // may change only its own bit in the lower byte, giving 0xFF04.
    RefreshWith([](LUnitControl& m) { m.SetMatrix(17, 0xFF00); });
    LinkRecorder link;
    link.Attach();
    TestDriver::Click(fmEff->rzbOnOffEff);
    EXPECT_EQ(fmEff->rzbOnOffEff->Caption(), "On");
    TestDriver::Click(fmEff->rzbOnOffEff);
    EXPECT_EQ(fmEff->rzbOnOffEff->Caption(), "Off");
    TestDriver::Click(fmEff->FStrip->rzbMatrix[2]);
    TestDriver::Click(fmEff->FStrip->rzbMute);
    // Stops here if a click sent nothing or sent twice, because the checks below address the
    // frames by position.
    ASSERT_EQ(link.frames.size(), 4u);
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x63, 0x01, 0x37, 0x10, 0x03, 0x56}));
    EXPECT_EQ(Bytes(link.frames[1].begin() + 5, link.frames[1].begin() + 8), (Bytes{0x63, 0x00, 0x37}));
    // Channel 0x11 is 17, followed by the matrix word 0xFF04 with its low byte first.
    EXPECT_EQ(link.frames[2], (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x3A, 0x11, 0x04, 0xFF, 0x00, 0x10, 0x03, 0xD5}));
    EXPECT_EQ(link.frames[3], (Bytes{0x10, 0x02, 0x00, 0x01, 0x03, 0x35, 0x11, 0x01, 0x10, 0x03, 0x26}));
    EXPECT_EQ(Model().GetMatrix(17), 0xFF04u);
}

// The bus gain is shown from the model's word and never written back by the
// load: a code above the slider's top shows as +12.0 and the model keeps it
// (a load used to store the clamped 400 over it).
TEST_F(EffFixture, LoadMovesEverySliderKeepsTheModelsWordsAndSendsNothing) {
    // Attached before the refresh, unlike in tests of a user's action, so that a frame sent by the
    // load itself would be caught.
    LinkRecorder link;
    link.Attach();
    RefreshWith([](LUnitControl& m) {
        m.SetEcho({25, 300, 80, 90});
        m.SetReverb({60, 70, 3, 20});
        m.SetGain(17, 80);
        m.SetMute(17, 1);
        m.SetEffectOn(1, 55);
    });
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(Value("cvdEchoGain"), "90");
    EXPECT_EQ(Value("cvdEchoRepeat"), "80");
    EXPECT_EQ(Value("cvdEchoDelay"), "300 ms");
    EXPECT_EQ(Value("cvdEchoPreDelay"), "25 ms");
    EXPECT_EQ(Value("cvdRvbTime"), "1 ms");
    EXPECT_EQ(fmEff->rzbOnOffEff->Caption(), "On");
    EXPECT_TRUE(fmEff->FStrip->rzbMute->Down());

    // The codes 79 and 80 lie on either side of a change of scale. From 80 upwards a code is 0.1
    // dB, with 280 at 0.0; below it a code is 0.5 dB, so 79 shows -20.5 and 0 shows -60.0. Codes
    // above 400 show the top while the stored number stays as it was.
    const struct {
        int code;
        const char* text;
        int stored;
    } gains[] = {{280, "+0.0", 280}, {0, "-60.0", 0}, {79, "-20.5", 79}, {80, "-20.0", 80}, {400, "+12.0", 400},
                 {500, "+12.0", 500}, {65535, "+12.0", 65535}};
    for (const auto& g : gains) {
        RefreshWith([&](LUnitControl& m) { m.SetGain(17, static_cast<GainCode>(g.code)); });
        EXPECT_EQ(fmEff->FStrip->edGain->Text(), g.text) << g.code;
        EXPECT_EQ(Model().GetGain(17), g.stored) << g.code;
    }
    EXPECT_TRUE(link.frames.empty());
}

// A unit holding bus gain codes above the top: both bus windows show +12.0
// and leave the words alone; the user's first step down stores and sends a
// code the slider can hold.
TEST_F(EffFixture, ABusGainAboveTheTopIsKeptUntilTheUserMovesIt) {
    auto& unit = sim.Start();
    tiro::sim::Image bytes = unit.CurrentImage();
    PresetImage image;
    // The unit's bytes are laid over the structure, two fields are changed and the bytes are
    // copied back, so everything else in the image stays as the unit had it.
    std::memcpy(&image, bytes.data(), kPresetImageSize);
    image.Aux.Gain = 500;
    image.Eff.Gain = 65535;
    std::memcpy(bytes.data(), &image, kPresetImageSize);
    unit.SetCurrentImage(bytes);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ShowWindow(fmAux);

    const struct {
        BusStrip* strip;
        ChannelIndex channel;
        GainCode held;
    } buses[] = {{fmEff->FStrip.get(), 17, 65535}, {fmAux->FStrip.get(), 16, 500}};
    for (const auto& b : buses) {
        SCOPED_TRACE(b.channel);
        EXPECT_EQ(b.strip->edGain->Text(), "+12.0");
        // The slider counts in tenths of a dB, so +12.0 is 120, whatever larger code the model
        // holds.
        EXPECT_EQ(b.strip->isGain->Position(), 120);
        EXPECT_EQ(Model().GetGain(b.channel), b.held);
    }
    EXPECT_TRUE(sim.Payloads(mcs_code::kGain).empty());
    EXPECT_TRUE(WaitImagesAgree(unit));

    for (const auto& b : buses) {
        SCOPED_TRACE(b.channel);
        // Counted before the key press, so that the wait below asks for exactly one further gain
        // command for this bus.
        const size_t sent = sim.Payloads(mcs_code::kGain).size();
        TestDriver::Focus(b.strip->isGain);
        TestDriver::KeyDown(b.strip->isGain, VK_DOWN);
        EXPECT_EQ(b.strip->edGain->Text(), "+11.9");
        // The step starts from the slider's top, not from the held code: 400 - 1 = 399, even where
        // the model held 65535. On the wire 399 is 0x018F, low byte first.
        EXPECT_EQ(Model().GetGain(b.channel), 399);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Payloads(mcs_code::kGain).size() == sent + 1; }, 10000));
        EXPECT_EQ(sim.Payloads(mcs_code::kGain).back(), (Bytes{static_cast<uint8_t>(b.channel), 0x8F, 0x01}));
    }
    EXPECT_TRUE(WaitImagesAgree(unit));
    fmAux->Hide();
}

// Output-level answer bytes for a level in dB: the upper 24 bits of the
// amplitude as a float, a hair below the whole dB value.
std::array<uint8_t, 3> levelBytes(double dB) {
    // At -6 dB the float is 0x3F004A06. Its lowest byte is dropped and the others are returned in
    // the order 0x00, 0x3F, 0x4A.
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(std::pow(10.0, (dB - 0.001) / 20.0)));
    return {uint8_t(bits >> 16), uint8_t(bits >> 24), uint8_t(bits >> 8)};
}

TEST_F(EffFixture, MeterFollowsTheOutputLevelsAndKeepsItsLevel) {
    // The meter spreads -42 to -6 dB over 0 to 100 and stops at the lower end: -24 dB is 18 / 36,
    // or 50, and -30 dB is 12 / 36, cut to 33.
    const struct {
        double dB;
        int position;
    } levels[] = {{-43, 0}, {-42, 0}, {-24, 50}, {-6, 100}, {-30, 33}};
    for (const auto& l : levels) {
        std::vector<uint8_t> p(55, 0xFF);
        const auto b = levelBytes(l.dB);
        // Each level takes three bytes and this meter reads the entry with index 16, at offset 48.
        // The remaining bytes are 0xFF, so reading from another place would not give the expected
        // positions.
        std::copy(b.begin(), b.end(), p.begin() + 3 * 16);
        fmMain->ShowOutputLevels(1, p.data(), p.size());
        EXPECT_EQ(fmEff->pbLevelEff->Position(), l.position) << l.dB;
    }
    fmMain->ResetMeters();
    // The reset must leave the last level, -30 dB, standing.
    EXPECT_EQ(fmEff->pbLevelEff->Position(), 33);
}

TEST_F(EffFixture, AFastEchoDragEndsWithItsLastValueAtTheUnit) {
    auto& unit = sim.Connect();
    TAdvTrackBar* delay = Slider("isEchoDelay");
    const int x = delay->Width() / 2;
    TestDriver::MouseDown(delay, x, delay->Height() / 2);
    for (int y = delay->Height() / 2; y < delay->Height() - 2; y += 3) TestDriver::MouseMove(delay, x, y);
    for (int y = delay->Height() - 2; y > 10; y -= 7) TestDriver::MouseMove(delay, x, y);
    TestDriver::MouseUp(delay, x, 10);
    // Read after the release, because the end value depends on the slider's size; what counts is
    // that the model and the unit end up with this same number.
    const uint16_t last = static_cast<uint16_t>(delay->Position());
    EXPECT_EQ(Model().GetEcho().Delay, last);
    ASSERT_TRUE(WaitImagesAgree(unit));
    const auto echoes = sim.Payloads(mcs_code::kEcho);
    ASSERT_FALSE(echoes.empty());
    // Bytes 2 and 3 of the payload are the second word of the record, the delay.
    EXPECT_EQ(echoes.back()[2] | echoes.back()[3] << 8, last);
    TestDriver::RenderToPng(fmEff, outputPath("eff-window.png"));
}

} // namespace
