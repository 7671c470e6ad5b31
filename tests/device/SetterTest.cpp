/*
 * Tests that an edit to the device model lands in its stored image and goes out as the right
 * command. A table gives, per setter, a preparation, the edit, a check of the stored fields and
 * the expected code, payload and send mode; one loop runs the rows, each on a fresh model copied
 * from a fixture with linked channels. The other tests cover the paths on which nothing is sent: a
 * loading host, setters that only store, a model without a host, and numbers outside a call's
 * range. Payload words are expected low byte first.
 */
#include "RecordingHost.h"

#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Inputs 0+1, inputs 2+3 and outputs 18+19 are linked; in each pair only the
// leader's mask holds the pair, as the link dialog leaves it.
class LinkedModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetImage& img = model.GetImage();
        img.Inputs[0].Link = 0x0003;
        img.Inputs[1].Link = 0;
        // Bit n stands for input n, so 0x000C is inputs 2 and 3. Input 3 itself has an empty mask:
        // an edit there has to find its group through the mask of input 2.
        img.Inputs[2].Link = 0x000C;
        img.Inputs[3].Link = 0;
        // Output masks count from the first output, which is channel 18, so 0x0003 here links
        // channels 18 and 19.
        img.Outputs[0].Link = 0x0003;
        img.Outputs[1].Link = 0;
    }

    // Declared before the model, whose initializer takes its address. Members are destroyed in
    // reverse order, so the host outlives the model.
    RecordingHost host;
    LUnitControl model{&host};
};

// One table row. The last three fields describe the single command that act must cause; the
// payload leaves out the unit id and the command code, which the loop compares on their own.
struct SetterCase {
    std::string what;
    std::function<void(LUnitControl&)> prepare; // without a host: stores only
    std::function<void(LUnitControl&)> act;
    std::function<void(const LUnitControl&)> check;
    std::uint8_t code;
    Bytes payload;
    SendMode mode;
};

// Six characters and two zero bytes: the zeros belong to the eight name bytes in the expected
// payload.
const std::array<std::uint8_t, 8> kMainL = {'M', 'a', 'i', 'n', ' ', 'L', 0, 0};

// The rows share one channel numbering: 10 is a Dante input, 16 the AUX bus, 17 the EFF bus, 18
// the first output and 26 the first Dante output. A command carries the channel that was edited,
// not the leader of its group, even where the model stores the value for both.
std::vector<SetterCase> setterCases()
{
    const auto none = [](LUnitControl&) {};
    const SendMode R = SendMode::Replaceable;
    // Expected for the link mask and the channel name; the other rows use Replaceable.
    const SendMode F = SendMode::Forced;
    return {
        {"gain of a follower writes its whole group", none, [](LUnitControl& m) { m.SetGain(3, 300); },
         [](const LUnitControl& m) {
             // Channel 3 is a follower, so the value must also reach its leader 2 but not channel
             // 4. 300 is 0x012C and travels as 2C 01.
             EXPECT_EQ(m.GetGain(2), 300);
             EXPECT_EQ(m.GetGain(3), 300);
             EXPECT_EQ(m.GetGain(4), 0);
         },
         mcs_code::kGain, {3, 0x2C, 0x01}, R},
        {"gain of a Dante input is never linked", none, [](LUnitControl& m) { m.SetGain(10, 5); },
         [](const LUnitControl& m) {
             EXPECT_EQ(m.GetGain(10), 5);
             EXPECT_EQ(m.GetGain(11), 0);
             EXPECT_EQ(m.GetGain(2), 0);
         },
         mcs_code::kGain, {10, 5, 0}, R},
        {"polarity stores the byte for the output group", none, [](LUnitControl& m) { m.SetPolarity(19, 5); },
         [](const LUnitControl& m) {
             // The image keeps the 5 as it was given, on both linked outputs, while the command
             // carries 1.
             EXPECT_EQ(m.GetImage().Outputs[0].Polarity, 5);
             EXPECT_EQ(m.GetImage().Outputs[1].Polarity, 5);
             EXPECT_FALSE(m.GetPolarity(20));
         },
         mcs_code::kPolarity, {19, 1}, R},
        {"mute of an input sets every member's bit", none, [](LUnitControl& m) { m.SetMute(2, 1); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetImage().Mute.Inputs, 0x000C); }, mcs_code::kMute, {2, 1}, R},
        {"unmute clears only the group's bits", [](LUnitControl& m) { m.GetImage().Mute.Outputs = 0x00FF; },
         [](LUnitControl& m) { m.SetMute(18, 0); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetImage().Mute.Outputs, 0x00FC); }, mcs_code::kMute, {18, 0}, R},
        {"mute of the AUX bus is its whole word", none, [](LUnitControl& m) { m.SetMute(16, 1); },
         [](const LUnitControl& m) {
             // The AUX bus has a mute word of its own that becomes 1, not a bit in a shared mask,
             // so the EFF bus at 17 stays unmuted.
             EXPECT_EQ(m.GetImage().Mute.Aux, 1);
             EXPECT_TRUE(m.GetMute(16));
             EXPECT_FALSE(m.GetMute(17));
         },
         mcs_code::kMute, {16, 1}, R},
        {"mute of a Dante output", none, [](LUnitControl& m) { m.SetMute(27, 1); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetImage().Mute.DanteOutputs, 0x0002); }, mcs_code::kMute, {27, 1}, R},
        {"band copies record and whole bypass word to the group",
         [](LUnitControl& m) { m.GetImage().BandBypass.Inputs[1] = 0x0001; },
         [](LUnitControl& m) { m.SetPeqBand(0, 2, PeqBandParams{130, 170, 40, 1}, 1); },
         [](const LUnitControl& m) {
             // Input 1 starts with 0x0001 in its bypass word and must end with 0x0004. The word of
             // channel 0, with bit 2 set for band 2, replaces it; merging the two would give
             // 0x0005.
             EXPECT_EQ(m.GetImage().BandBypass.Inputs[0], 0x0004);
             EXPECT_EQ(m.GetImage().BandBypass.Inputs[1], 0x0004);
             EXPECT_EQ(m.GetPeqBand(1, 2).Freq, 170);
             EXPECT_EQ(m.GetPeqBand(1, 2).Type, 1);
             // Input 2 belongs to the other pair and keeps its starting value.
             EXPECT_EQ(m.GetPeqBand(2, 2).Freq, 148);
         },
         mcs_code::kPeq, {0, 2, 130, 0, 170, 0, 40, 1, 1}, R},
        {"band of the EFF bus", none, [](LUnitControl& m) { m.SetPeqBand(17, 4, PeqBandParams{100, 260, 30, 2}, 0); },
         [](const LUnitControl& m) {
             // Freq 260 is 0x0104, hence the bytes 4, 1 in the payload. The last byte is the
             // bypass argument, 0 here.
             EXPECT_EQ(m.GetPeqBand(17, 4).Gain, 100);
             EXPECT_EQ(m.GetPeqBand(16, 4).Gain, 120);
         },
         mcs_code::kPeq, {17, 4, 100, 0, 4, 1, 30, 2, 0}, R},
        {"high pass takes the high-pass half only", none,
         [](LUnitControl& m) { m.SetHighPass(18, CrossoverParams{4, 60, 9, 9}); },
         [](const LUnitControl& m) {
             // The 9s in the low-pass half of the argument must reach neither the image nor the
             // payload, so both linked outputs keep 0 and 300. The payload has the frequency word
             // before the type, the reverse of the struct: 60, 0, 4.
             for (ChannelIndex ch : {18, 19}) {
                 EXPECT_EQ(m.GetCrossover(ch).HighPassType, 4);
                 EXPECT_EQ(m.GetCrossover(ch).HighPassFreq, 60);
                 EXPECT_EQ(m.GetCrossover(ch).LowPassType, 0);
                 EXPECT_EQ(m.GetCrossover(ch).LowPassFreq, 300);
             }
             EXPECT_EQ(m.GetCrossover(20).HighPassType, 0);
         },
         mcs_code::kHighPass, {18, 60, 0, 4}, R},
        {"low pass of a Dante output", none, [](LUnitControl& m) { m.SetLowPass(30, CrossoverParams{9, 9, 7, 250}); },
         [](const LUnitControl& m) {
             // The mirror case: now the 9s stand in the high-pass half and must be dropped.
             EXPECT_EQ(m.GetCrossover(30).LowPassType, 7);
             EXPECT_EQ(m.GetCrossover(30).LowPassFreq, 250);
             EXPECT_EQ(m.GetCrossover(30).HighPassType, 0);
             EXPECT_EQ(m.GetCrossover(31).LowPassType, 0);
         },
         mcs_code::kLowPass, {30, 250, 0, 7}, R},
        {"gate", none, [](LUnitControl& m) { m.SetGate(3, GateParams{4, 500, 20, 100}); },
         [](const LUnitControl& m) {
             // Release is read from leader 2 and Threshold from follower 3, so the record has to
             // be on both. Input 1 is in the other pair and keeps 2999. Each field travels as a
             // word: 500 is F4 01.
             EXPECT_EQ(m.GetGate(2).Release, 500);
             EXPECT_EQ(m.GetGate(3).Threshold, 100);
             EXPECT_EQ(m.GetGate(1).Release, 2999);
         },
         mcs_code::kGate, {3, 4, 0, 0xF4, 0x01, 20, 0, 100, 0}, R},
        {"feedback suppression", none, [](LUnitControl& m) { m.SetFbqLevel(2, 3); },
         [](const LUnitControl& m) {
             EXPECT_EQ(m.GetFbqLevel(2), 3);
             EXPECT_EQ(m.GetFbqLevel(3), 3);
         },
         CM_MCS_FBQ_LEVEL, {2, 3}, R},
        {"phantom", none, [](LUnitControl& m) { m.SetPhantom(3, 1); },
         [](const LUnitControl& m) {
             EXPECT_TRUE(m.GetPhantom(2));
             EXPECT_TRUE(m.GetPhantom(3));
             EXPECT_FALSE(m.GetPhantom(4));
         },
         CM_MCS_PHANTOM, {3, 1}, R},
        {"line level switches the group's phantom off but sends only line/mic",
         [](LUnitControl& m) {
             // A nonzero level and phantom on are set first, so that both stored values have to
             // change when the level goes to 0.
             m.SetLineMic(2, 20);
             m.SetPhantom(2, 1);
         },
         [](LUnitControl& m) { m.SetLineMic(2, 0); },
         [](const LUnitControl& m) {
             for (ChannelIndex ch : {2, 3}) {
                 // Level 0 turns phantom off on both linked inputs. The loop still accepts just
                 // one command, so a separate phantom command would fail this row.
                 EXPECT_EQ(m.GetLineMic(ch), 0);
                 EXPECT_FALSE(m.GetPhantom(ch));
             }
         },
         CM_MCS_LINE_MIC, {2, 0}, R},
        {"mic level keeps phantom", [](LUnitControl& m) { m.SetPhantom(0, 1); },
         [](LUnitControl& m) { m.SetLineMic(1, 11); },
         [](const LUnitControl& m) {
             // Phantom is set through leader 0 and the level through follower 1, so the pair is
             // written from both sides. Level 11 is not 0, so phantom stays on.
             EXPECT_EQ(m.GetLineMic(0), 11);
             EXPECT_TRUE(m.GetPhantom(0));
             EXPECT_TRUE(m.GetPhantom(1));
         },
         CM_MCS_LINE_MIC, {1, 11}, R},
        {"compressor of an output group", none, [](LUnitControl& m) { m.SetCompressor(19, CompParams{15, 1, 2, 180}); },
         [](const LUnitControl& m) {
             // Edited on follower 19 and read back on leader 18 as well; channel 20 is outside the
             // pair.
             EXPECT_EQ(m.GetCompressor(18).Ratio, 15);
             EXPECT_EQ(m.GetCompressor(19).Threshold, 180);
             EXPECT_EQ(m.GetCompressor(20).Ratio, 0);
         },
         mcs_code::kComp, {19, 15, 0, 1, 0, 2, 0, 180, 0}, R},
        {"compressor of the AUX bus", none, [](LUnitControl& m) { m.SetCompressor(16, CompParams{5, 9, 99, 200}); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetCompressor(16).Ratio, 5); }, mcs_code::kComp,
         {16, 5, 0, 9, 0, 99, 0, 200, 0}, R},
        {"delay of an output group", none, [](LUnitControl& m) { m.SetDelay(18, 480); },
         [](const LUnitControl& m) {
             // 480 is 0x01E0, sent as E0 01.
             EXPECT_EQ(m.GetDelay(18), 480);
             EXPECT_EQ(m.GetDelay(19), 480);
             EXPECT_EQ(m.GetDelay(26), 0);
         },
         mcs_code::kDelay, {18, 0xE0, 0x01}, R},
        {"delay of a Dante output", none, [](LUnitControl& m) { m.SetDelay(26, 48); },
         [](const LUnitControl& m) {
             // Channels 26 and 18 are each the first of their kind, so a mix-up between Dante and
             // plain outputs would show up on 18.
             EXPECT_EQ(m.GetDelay(26), 48);
             EXPECT_EQ(m.GetDelay(18), 0);
         },
         mcs_code::kDelay, {26, 48, 0}, R},
        {"crosspoint is never linked", none, [](LUnitControl& m) { m.SetMixGain(19, 17, 200); },
         [](const LUnitControl& m) {
             // Output 18 is linked with 19 but keeps its starting 280: a mix gain belongs to one
             // output and one source only.
             EXPECT_EQ(m.GetMixGain(19, 17), 200);
             EXPECT_EQ(m.GetMixGain(18, 17), 280);
             EXPECT_EQ(m.GetMixGain(19, 16), 280);
         },
         mcs_code::kMix, {19, 17, 200, 0}, R},
        {"AUX route clears enables of inputs that left",
         [](LUnitControl& m) {
             // Both masks enable inputs that the new route will no longer contain.
             m.GetImage().Aux.AutoMix.EnableMask = 0x00FF;
             m.GetImage().Aux.Camera.EnableMask = 0x00F6;
         },
         [](LUnitControl& m) { m.SetMatrix(16, 0x0003); },
         [](const LUnitControl& m) {
             // Each enable mask is cut down to the route: 0x00FF & 0x0003 is 0x0003 and 0x00F6 &
             // 0x0003 is 0x0002. Input 0 was not enabled for the camera and is not switched on by
             // being routed.
             EXPECT_EQ(m.GetMatrix(16), 0x0003u);
             EXPECT_EQ(m.GetAutoMixGate().EnableMask, 0x0003);
             EXPECT_EQ(m.GetCameraGate().EnableMask, 0x0002);
         },
         mcs_code::kMatrix, {16, 0x03, 0x00, 0x00}, R},
        {"output route keeps both words, never linked", none, [](LUnitControl& m) { m.SetMatrix(18, 0x00030081); },
         [](const LUnitControl& m) {
             // The bits above the low word must survive: 0x00030081 goes out as the three bytes 81
             // 00 03. Channel 19 keeps 0x0202 although it is linked with 18.
             EXPECT_EQ(m.GetMatrix(18), 0x00030081u);
             EXPECT_EQ(m.GetMatrix(19), 0x0202u);
         },
         mcs_code::kMatrix, {18, 0x81, 0x00, 0x03}, R},
        {"AutoMix gate", none, [](LUnitControl& m) { m.SetAutoMixGate(MixGateParams{1, 2, 3, 4, 1}); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetAutoMixGate().EnableMask, 4); }, mcs_code::kMixGate,
         {16, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0}, R},
        {"camera gate", none, [](LUnitControl& m) { m.SetCameraGate(MixGateParams{5, 6, 7, 8, 0}); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetCameraGate().Attack, 5); }, mcs_code::kMixGate,
         {17, 5, 0, 6, 0, 7, 0, 8, 0, 0, 0}, R},
        {"AutoMix slope", none, [](LUnitControl& m) { m.SetMixSlope(2); },
         [](const LUnitControl& m) { EXPECT_EQ(m.GetMixSlope(), 2); }, CM_MCS_MIX_SLOPE, {2}, R},
        {"effect on", none, [](LUnitControl& m) { m.SetEffectOn(1, 55); },
         [](const LUnitControl& m) {
             EXPECT_EQ(m.GetEffectOn(), 1);
             EXPECT_EQ(m.GetEffectOption(), 55);
         },
         CM_MCS_EFF_ON, {1, 55}, R},
        {"output sub-control", none, [](LUnitControl& m) { m.SetSubControl(1, SubCtrlParams{80, 1, 0x0005}); },
         [](const LUnitControl& m) {
             // Volume and the second field take one byte each, while the mask 0x0005 takes two, 5
             // and 0.
             EXPECT_EQ(m.GetSubControl(1).Volume, 80);
             EXPECT_EQ(m.GetSubControl(0).Volume, 100);
         },
         mcs_code::kDspSubCtrl, {1, 80, 1, 5, 0}, R},
        {"link mask stores the channel's own mask only, forced", none,
         [](LUnitControl& m) { m.SetLinkMask(5, 0x0060); },
         [](const LUnitControl& m) {
             // Naming channel 6 in the mask of channel 5 leaves channel 6 alone: it keeps 0x0040,
             // which is just its own bit. The payload gives the mask four bytes.
             EXPECT_EQ(m.GetLinkMask(5), 0x0060);
             EXPECT_EQ(m.GetLinkMask(6), 0x0040);
         },
         mcs_code::kLink, {5, 0x60, 0, 0, 0}, F},
        {"channel name, forced", none, [](LUnitControl& m) { m.SetChannelName(20, kMainL); },
         [](const LUnitControl& m) {
             // The text ends at the first zero byte, while the payload carries all eight bytes.
             EXPECT_EQ(m.GetChannelNameText(20), "Main L");
             EXPECT_EQ(m.GetChannelNameText(21), "Out4");
         },
         mcs_code::kChannelName, {20, 'M', 'a', 'i', 'n', ' ', 'L', 0, 0}, F},
    };
}

} // namespace

TEST_F(LinkedModel, EachSetterStoresItsFieldsAndSendsOneCommandForTheEditedChannel)
{
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.what);
        // Without a host the setters called in prepare go unrecorded. With one attached already,
        // the line-level row would count three commands instead of one.
        LUnitControl m(nullptr);
        m.SetImageBytes(model.GetImageBytes());
        c.prepare(m);
        RecordingHost h;
        // Differs from the recording host's default of 1, so the check below shows that the id
        // comes from the attached host.
        h.unitId = 7;
        m.SetHost(&h);

        c.act(m);

        c.check(m);
        // Has to be fatal, because the lines below read sent[0]. It also ends the loop, so the
        // rows after a failing one do not run.
        ASSERT_EQ(h.sent.size(), 1u);
        const LCmd& sent = h.sent[0].cmd;
        EXPECT_EQ(sent.GetUnitId(), 7);
        EXPECT_EQ(sent.GetCode(), c.code);
        EXPECT_EQ(sent.GetPayload(), c.payload);
        EXPECT_EQ(h.sent[0].mode, c.mode);
    }
}

// While the host reports loading, storing works in full, including the copy from follower 3 to
// leader 2, and even the two setters that send as Forced stay silent.
TEST_F(LinkedModel, LoadingFlagStoresWithoutSending)
{
    host.loading = true;
    model.SetGain(3, 123);
    model.SetChannelName(0, kMainL);
    model.SetLinkMask(0, 0x0001);
    EXPECT_EQ(model.GetGain(2), 123);
    EXPECT_EQ(model.GetChannelNameText(0), "Main L");
    EXPECT_EQ(model.GetLinkMask(0), 0x0001);
    EXPECT_TRUE(host.sent.empty());

    // Edits made during loading are not sent later: the one command recorded is that of the next
    // edit.
    host.loading = false;
    model.SetChannelNameText(0, "Vox");
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].mode, SendMode::Forced);
    // Channel 0, three characters, then zeros up to eight name bytes.
    EXPECT_EQ(host.sent[0].cmd.GetPayload(), (Bytes{0, 'V', 'o', 'x', 0, 0, 0, 0, 0}));
}

TEST_F(LinkedModel, StoringOnlySettersSendNothing)
{
    // Set on follower 19 and read back on 18, so the mask is copied to the group although no
    // command goes out.
    model.SetEqBypassMask(19, 0x0003);
    model.SetEqBypassMask(17, 1);
    model.SetEcho(EchoParams{1, 2, 3, 4});
    model.SetReverb(ReverbParams{5, 6, 7, 8});
    model.SetTestSource(3);
    model.SetSineIndex(30);
    model.SetWorkingStatus(2);
    // The Z behind a run of zeros shows whether the whole array is kept or just the text before
    // the first zero.
    const PresetName name = {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z'};
    model.SetPresetName(name);
    EXPECT_TRUE(host.sent.empty());

    EXPECT_EQ(model.GetEqBypassMask(18), 0x0003);
    EXPECT_EQ(model.GetEqBypassMask(0), 0);
    EXPECT_EQ(model.GetEqBypassMask(17), 1);
    // Channel 17 is the EFF bus, so the AUX word must stay 0.
    EXPECT_EQ(model.GetImage().EqBypass.Aux, 0);
    EXPECT_EQ(model.GetEcho().Repeat, 3);
    EXPECT_EQ(model.GetReverb().Time, 7);
    EXPECT_EQ(model.GetTestSource(), 3);
    EXPECT_EQ(model.GetSineIndex(), 30);
    EXPECT_EQ(model.GetWorkingStatus(), 2);
    // Stored as given: no blank-filling.
    EXPECT_EQ(model.GetPresetName()[13], 'Z');
    EXPECT_EQ(model.GetPresetName()[2], 0);
}

TEST(ModelWithoutHost, SettersStoreAndSendNothing)
{
    LUnitControl model;
    model.SetGain(0, 200);
    // 33 is the last channel number; 34 is refused in the test below.
    model.SetChannelNameText(33, "Sub");
    EXPECT_EQ(model.GetGain(0), 200);
    EXPECT_EQ(model.GetChannelNameText(33), "Sub");
}

TEST(ModelOutOfRange, ChannelsOutsideACallsSetChangeNothing)
{
    RecordingHost host;
    LUnitControl model(&host);
    // A copy, so that the comparison uses the bytes as they were before the calls.
    const auto before = std::vector<std::uint8_t>(model.GetImageBytes().begin(), model.GetImageBytes().end());

    // Each number is refused by its own setter even where another one takes it: channel 17 has
    // bands but no delay, and 16 has a compressor but no polarity.
    model.SetGain(34, 1);
    model.SetGate(8, GateParams{1, 1, 1, 1});
    model.SetDelay(17, 5);
    model.SetPeqBand(8, 0, PeqBandParams{1, 1, 1, 1}, 1);
    model.SetPeqBand(0, 5, PeqBandParams{1, 1, 1, 1}, 1);
    model.SetMixGain(18, 18, 1);
    model.SetMatrix(15, 1);
    model.SetLinkMask(16, 1);
    model.SetPolarity(16, 1);
    model.SetCompressor(17, CompParams{1, 1, 1, 1});
    model.SetHighPass(16, CrossoverParams{1, 1, 1, 1});
    model.SetChannelNameText(40, "x");

    const auto after = std::vector<std::uint8_t>(model.GetImageBytes().begin(), model.GetImageBytes().end());
    EXPECT_EQ(before, after);
    EXPECT_TRUE(host.sent.empty());
    // Reads past the last channel give an empty name and a gain of 0, not bytes of a neighbouring
    // field.
    EXPECT_TRUE(model.GetChannelName(34).empty());
    EXPECT_EQ(model.GetGain(34), 0);
}
