// The main window's diagram, level meters and menu, driven on the real
// windows.
#include "app/Globals.h"
#include "app/MainLevels.h"
#include "app/MainRouting.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using apptest::outputPath;
using apptest::WhenModal;
using RoutingLines = apptest::EditorTest;
using LevelAnswers = apptest::EditorTest;
using TestSignal = apptest::EditorTest;
using ChannelNames = apptest::EditorTest;

// Checks what the main window makes of its data, at two levels. Plain functions in diagram and
// levels are fed tables of inputs and compared with exact results, while the window tests write to
// the one model owned by fmMain or hand it built answer payloads, then read positions, captions
// and pixels back from the windows. Changes to the model appear only after a Show call or a
// repaint, so each test changes first, shows next and checks last. The fixture tests share one
// class under several alias names, which only groups them in the test output.
LUnitControl& model() { return *fmMain->FUnitControl; }

// Sets every output's route mask in the model without sending.
void setMasks(const std::array<std::uint32_t, 16>& masks) {
    fmMain->SetLoading(1);
    // Outputs are channels 18 to 33 in the model, so mask j belongs to channel 18 + j: index 0 is
    // output 1 and index 15 the last Dante output.
    for (int j = 0; j < 16; ++j) model().SetMatrix(static_cast<ChannelIndex>(18 + j), masks[j]);
    fmMain->SetLoading(0);
}

// ---- routing lines

struct RoutingCase {
    const char* what;
    // Indexed by output, with one bit per source: bits 0 to 7 are the analog inputs, 8 to 15 the
    // Dante inputs, 16 the AUX bus and 17 EFF.
    std::array<std::uint32_t, 16> masks;
    bool dante;
    int stretch;
    std::vector<diagram::RouteSegment> expected;
};

std::array<std::uint32_t, 16> masksWith(std::initializer_list<std::pair<int, std::uint32_t>> set) {
    // The braces zero all sixteen masks, so outputs a case doesn't name have no route. The index
    // isn't checked and must stay within 0 to 15.
    std::array<std::uint32_t, 16> m{};
    for (auto [j, mask] : set) m[j] = mask;
    return m;
}

TEST_F(RoutingLines, FollowTheRouteMasks) {
    using diagram::RouteSegment;
    // A line takes the colour of its source, not of its output.
    const TColor in1 = RGBColor(128, 0, 0), in2 = RGBColor(0, 128, 0), aux = RGBColor(180, 0, 0),
                 eff = RGBColor(0, 180, 0), din1 = RGBColor(255, 0, 0);
    // Each expected segment holds source, output, colour, left end and right end. In the stretched
    // case the first input row moves down by 200 / 18 = 11, from 3 to 14, and the first output row
    // by 200 / 17 = 11, from 25 to 36.
    const std::vector<RoutingCase> cases = {
        {"nothing routed", {}, true, 0, {}},
        {"in1 to out1", masksWith({{0, 0x1}}), true, 0, {{0, 0, in1, {0, 3}, {98, 25}}}},
        {"in1 and in2 to out1 and out2, sources first",
         masksWith({{0, 0x3}, {1, 0x1}}),
         true,
         0,
         {{0, 0, in1, {0, 3}, {98, 25}}, {0, 1, in1, {0, 3}, {98, 47}}, {1, 0, in2, {0, 26}, {98, 25}}}},
        {"AUX to the last Dante output", masksWith({{15, 1u << 16}}), true, 0, {{16, 15, aux, {0, 191}, {98, 355}}}},
        {"Dante input to out1", masksWith({{0, 1u << 8}}), true, 0, {{8, 0, din1, {0, 214}, {98, 25}}}},
        // Without Dante the freed 200 pixels spread over the rows, and no
        // line touches a Dante source or output.
        {"no Dante: Dante source and output dropped",
         masksWith({{0, 1u << 8}, {9, 0x1}, {1, 1u << 17}}),
         false,
         0,
         {{17, 1, eff, {0, 401}, {98, 91}}}},
        {"stretched by 200", masksWith({{0, 0x1}}), true, 200, {{0, 0, in1, {0, 14}, {98, 36}}}},
    };
    // Vector equality also compares the order, so segments must come sorted by source and then by
    // output. The 98 is the x of every right end.
    for (const auto& c : cases) EXPECT_EQ(diagram::RoutedLines(c.masks, c.dante, c.stretch, 98), c.expected) << c.what;
}

TEST_F(RoutingLines, RowsSpreadOverTheHeightTheDanteRowsFree) {
    // The row number is a place on the screen, not a source number. With Dante, rows lie 23.5
    // pixels apart: 26 + 16 * 23.5 = 402. The AUX bus takes row 8, between the analog and the
    // Dante inputs, which is why source 16 starts above source 8 in the table of the test before.
    const auto with = diagram::Spacing(0, true), without = diagram::Spacing(0, false);
    EXPECT_EQ(diagram::InputRowTop(with, 0), 26);
    EXPECT_EQ(diagram::InputRowTop(with, 16), 402);
    EXPECT_EQ(diagram::OutputRowTop(with, 15), 378);
    EXPECT_EQ(diagram::InputRowTop(without, 0), 46);
    EXPECT_EQ(diagram::InputRowTop(without, 8), 394);
    EXPECT_EQ(diagram::OutputRowTop(without, 7), 379);
}

// The lines are painted by the paint box itself, from the model.
TEST_F(RoutingLines, PaintedFromTheModelInThePaintEvent) {
    // A name of this process's own: several runs of the suite may share the
    // output folder.
    const std::string path = outputPath("routing-area-" + std::to_string(::getpid()) + ".png");
    // Each call renders the paint box again, so it sees the masks set just before. The checks are
    // EXPECT because ASSERT can't be used in a lambda that returns a value.
    auto pixelAt = [&](int x, int y) {
        EXPECT_TRUE(TestDriver::RenderControlToPng(fmMain->pbMatrix, path));
        TBitmap bmp;
        EXPECT_TRUE(bmp.LoadFromFile(path));
        return bmp.Pixel(x, y);
    };
    // In2 (row offset 26) to output 2 (25 + 22): nearly level, so the middle is on it.
    setMasks(masksWith({{1, 0x2}}));
    EXPECT_EQ(pixelAt(49, 36), RGBColor(0, 128, 0));
    setMasks({});
    // With every route cleared the same pixel shows the background, which proves that the green
    // before came from the line.
    EXPECT_EQ(pixelAt(49, 36), RGBColor(0, 86, 108));
    std::remove(path.c_str());
}

// ---- level answers

std::vector<uint8_t> payloadWith(std::initializer_list<std::pair<int, std::array<uint8_t, 3>>> values,
                                 std::array<uint8_t, 4> status = {0xFF, 0, 0xFF, 0}) {
    // Seventeen values of 3 bytes fill bytes 0 to 50 and the status takes 51 to 54. A value left
    // at 0xFF decodes as silence.
    std::vector<uint8_t> p(55, 0xFF);
    for (auto [i, b] : values) std::copy(b.begin(), b.end(), p.begin() + 3 * i);
    std::copy(status.begin(), status.end(), p.begin() + 51);
    return p;
}

TEST(LevelDecoding, ValuesToDecibels) {
    struct Case {
        const char* what;
        // The upper three bytes of a 32-bit float, the highest one in the middle: {0xCC, 0x3D,
        // 0xCC} stands for 0x3DCCCC00, just under 0.1.
        std::array<uint8_t, 3> bytes;
        float input;
        float output;
    };
    const Case cases[] = {
        {"all 0xFF is silence", {0xFF, 0xFF, 0xFF}, -140.0f, -140.0f},
        {"0.5", {0x00, 0x3F, 0x00}, -6.0206f, -6.0f},
        {"zero counts as 1e-7", {0x00, 0x00, 0x00}, -140.0f, -140.0f},
        {"negative is silence", {0x00, 0xBF, 0x00}, -140.0f, -140.0f},
        {"infinity is silence", {0x80, 0x7F, 0x00}, -140.0f, -140.0f},
        {"NaN is silence", {0xC0, 0x7F, 0x00}, -140.0f, -140.0f},
        {"huge is held at the top", {0x7F, 0x7F, 0xFF}, 40.0f, 40.0f},
        {"0.1 gives -20", {0xCC, 0x3D, 0xCC}, -20.0f, -20.0f},
    };
    for (const auto& c : cases) {
        // Index 3 puts the bytes at offset 9 among silent neighbours, so a wrong offset would read
        // -140.
        const auto p = payloadWith({{3, c.bytes}});
        // The lost lowest byte puts 0.1 at about -20.0001 dB, hence the tolerance. Outputs come in
        // whole decibels and can be compared directly.
        EXPECT_NEAR(levels::InputDb(p.data(), 3), c.input, 1e-3) << c.what;
        EXPECT_FLOAT_EQ(levels::OutputDb(p.data(), 3), c.output) << c.what;
    }
}

// At slope 3 the text is -20 * log10(g), so 10 gives -20.0 and 255 gives -48.1; slope 0 gives half
// of that for 10. Zero has no logarithm and reads as 0.0.
TEST(LevelDecoding, AutoMixGainAndCameraTexts) {
    struct Case {
        uint8_t g;
        uint16_t slope;
        const char* text;
    };
    // A slope word outside 0..3 (a corrupt file or unit) reads as slope 3.
    const Case cases[] = {{0, 0, "Gain : 0.0dB"},     {1, 3, "Gain : 0.0dB"},     {10, 0, "Gain : -10.0dB"},
                          {10, 3, "Gain : -20.0dB"},  {10, 4, "Gain : -20.0dB"},  {10, 65535, "Gain : -20.0dB"},
                          {255, 65535, "Gain : -48.1dB"}};
    for (const auto& c : cases) EXPECT_EQ(levels::AutoMixGainText(c.g, c.slope), c.text) << int(c.g) << " " << c.slope;
    EXPECT_EQ(levels::CameraPositionText(0), "Position : None");
    EXPECT_EQ(levels::CameraPositionText(3), "Position : In 3");
    // The byte is read as signed, so 0xFF becomes -1.
    EXPECT_EQ(levels::CameraPositionText(0xFF), "Position : In -1");
}

// A missing bar is reported by name and comes back as null, which the callers dereference, so pass
// only names the form has.
TVrLevelBar* bar(TForm* form, const std::string& name) {
    auto* b = form->Find<TVrLevelBar>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

TEST_F(LevelAnswers, ShortAnswersAreIgnored) {
    fmMain->ResetMeters();
    auto p = payloadWith({{0, {0x00, 0x3F, 0x00}}});
    // One byte short of the full 55. The first value is complete even in the 10 bytes below, yet
    // neither answer may move a bar.
    fmMain->ShowInputLevels(1, p.data(), 54);
    fmMain->ShowOutputLevels(1, p.data(), 10);
    EXPECT_EQ(bar(fmInGain, "pbLevelInA")->Position(), 0);
    EXPECT_EQ(bar(fmOutGain, "pbLevelOutA")->Position(), 0);
    // The same payload at full length moves the bar, so the zeros above came from the length
    // alone.
    fmMain->ShowInputLevels(1, p.data(), p.size());
    EXPECT_EQ(bar(fmInGain, "pbLevelInA")->Position(), 99);
}

TEST_F(LevelAnswers, LampsLightOnlyWhereTheCompressorCompresses) {
    CompParams comp = model().GetCompressor(18);
    fmMain->SetLoading(1);
    // Ratio 0 means 1.0:1, which compresses nothing, so output 1 must stay dark although its
    // status bit is set.
    comp.Ratio = 0;
    model().SetCompressor(18, comp);
    comp.Ratio = 4;
    model().SetCompressor(19, comp);
    model().SetCompressor(16, comp);
    model().SetCompressor(27, comp);
    fmMain->SetLoading(0);

    // The four status bytes are the output bits, the AUX bit 0x10, the AutoMix gain and the camera
    // position.
    auto out = payloadWith({}, {0x03, 0x10, 10, 3});  // outputs 1 and 2 and the AUX compress
    fmMain->ShowOutputLevels(1, out.data(), out.size());
    EXPECT_EQ(bar(fmOutGain, "pbLimitOutA")->Position(), 0);  // ratio 1.0:1
    EXPECT_EQ(fmCompOut[0]->pbLimit->Position(), 0);
    EXPECT_EQ(bar(fmOutGain, "pbLimitOutB")->Position(), 100);
    EXPECT_EQ(fmCompOut[1]->pbLimit->Position(), 100);
    EXPECT_EQ(fmCompAux->pbLimit->Position(), 100);
    EXPECT_EQ(fmAux->pbLimitAux->Position(), 100);
    EXPECT_EQ(fmAux->lbMixShowSlop->Caption(), levels::AutoMixGainText(10, model().GetMixSlope()));
    EXPECT_EQ(fmAux->lbCameraShowPosition->Caption(), "Position : In 3");

    // Dante output compression comes with the input answer, bit k for output 26 + k.
    auto in = payloadWith({}, {0xFE, 0, 0xFF, 0x02});
    fmMain->ShowInputLevels(1, in.data(), in.size());
    EXPECT_EQ(fmCompOut[9]->pbLimit->Position(), 100);
    EXPECT_EQ(bar(fmDanteOutGain, "pbLimitOutJ")->Position(), 100);
    EXPECT_EQ(bar(fmDanteOutGain, "pbLimitOutI")->Position(), 0);

    fmMain->ResetMeters();
    for (auto* w : fmCompOut) EXPECT_EQ(w->pbLimit->Position(), 0);
    EXPECT_EQ(bar(fmOutGain, "pbLimitOutB")->Position(), 0);
    EXPECT_EQ(bar(fmDanteOutGain, "pbLimitOutJ")->Position(), 0);
    EXPECT_EQ(fmAux->pbLimitAux->Position(), 100);  // the AUX lamp keeps its state
}

TEST_F(LevelAnswers, AutoMixLampsNeedTheInputInTheAuxBus) {
    fmMain->SetLoading(1);
    model().SetMatrix(16, 0x01);  // only input 1 feeds the AUX bus
    fmMain->SetLoading(0);
    auto in = payloadWith({}, {0xFC, 0, 0xFF, 0});  // inputs 1 and 2 active (bits clear)
    fmMain->ShowInputLevels(1, in.data(), in.size());
    // Only input 1 is both active and routed to the bus. Input 2 is active but not routed, and
    // input 3 is neither.
    EXPECT_TRUE(fmAux->FMix->leds[0]->Active());
    EXPECT_FALSE(fmAux->FMix->leds[1]->Active());
    EXPECT_FALSE(fmAux->FMix->leds[2]->Active());
}

TEST_F(TestSignal, IndicatorFollowsTheModel) {
    struct Case {
        int source, sine;
        const char* caption;
        bool shown;
    };
    // The sine index counts only for source 3, and 31 lies past the named frequencies, leaving the
    // bare word. The analog case must stay last, because the unknown source below is expected to
    // keep its caption.
    const Case cases[] = {{1, 0, "Pink Noise", true},  {2, 0, "While Noise", true}, {3, 17, "Sine 1KHz", true},
                          {3, 30, "Sine 20KHz", true}, {3, 31, "Sine", true},         {0, 0, "Analog Input", false}};
    for (const auto& c : cases) {
        model().SetTestSource(static_cast<uint16_t>(c.source));
        model().SetSineIndex(static_cast<uint16_t>(c.sine));
        fmMain->ShowTestSignal();
        EXPECT_EQ(fmMain->lbInSource->Caption(), c.caption);
        EXPECT_EQ(fmMain->lbInSource->Visible(), c.shown) << c.caption;
        EXPECT_EQ(fmMain->ledInSource->Visible(), c.shown) << c.caption;
    }
    // An unknown source changes nothing.
    model().SetTestSource(9);
    fmMain->ShowTestSignal();
    EXPECT_EQ(fmMain->lbInSource->Caption(), "Analog Input");
}

TEST_F(ChannelNames, EightCharactersShownAndOnlyNamedRowsTaken) {
    const std::string before = model().GetChannelNameText(0);
    std::vector<std::uint8_t> frames;
    // Optional, so that the hook can be taken off before the end of the test. It is declared after
    // the vector it fills and so is destroyed first.
    std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkWrite)>> hook;
    hook.emplace(fmMain->FLinkWrite, [&](const std::vector<uint8_t>& f, SendMode) { frames.push_back(f[5]); });
    // Nine bytes without a terminator: the X must be cut off, not shown or read past.
    const uint8_t name[9] = {'V', 'o', 'c', 'a', 'l', 'L', 'e', 'f', 'X'};
    fmMain->SetChannelName(0, name);
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInA")->Caption(), "VocalLef");
    EXPECT_EQ(model().GetChannelNameText(0), "VocalLef");
    ASSERT_EQ(frames.size(), 1u);
    fmMain->SetChannelName(16, name);  // the AUX bus has no name label
    fmMain->SetChannelName(17, name);
    // Still the one frame from channel 0, so channels 16 and 17 sent nothing.
    EXPECT_EQ(frames.size(), 1u);
    hook.reset();

    fmMain->SetLoading(1);
    model().SetChannelNameText(33, "Sub");
    // Puts the first input's old name back, since the model outlives this block; the labels follow
    // at ShowChannelNames.
    model().SetChannelNameText(0, before);
    fmMain->SetLoading(0);
    fmMain->ShowChannelNames();
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameOutP")->Caption(), "Sub");
    EXPECT_EQ(fmMain->Find<TLabel>("lbMatrixChNameInA")->Caption(), before);
}

} // namespace
