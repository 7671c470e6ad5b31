/*
 * Checks what happens when a preset body is applied to a model: the bytes go into its image, and
 * the host gets a fixed sequence of commands with the values. A recording host keeps the commands
 * in order, so codes, counts, channel order and payloads can be compared with lists written by
 * hand. The body is image bytes 2 to 2191, so header and working status keep their old values. A
 * body that is too short is refused whole, and a surplus at the end is ignored.
 */
#include "RecordingHost.h"

#include "device/DefaultImage.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Image bytes 2..2191 of the default preset: what a preset file written from
// a new model carries after its signature.
Bytes defaultBody()
{
    const auto image = DefaultPresetImageBytes();
    // The end is exclusive: 2190 bytes, the least that ApplyPresetFile accepts.
    return Bytes(image.begin() + 2, image.begin() + 2192);
}

std::vector<std::uint8_t> codesOf(const RecordingHost& host)
{
    std::vector<std::uint8_t> codes;
    for (const auto& s : host.sent)
        codes.push_back(s.cmd.GetCode());
    return codes;
}

// The unit's order of a preset, written out from the command list of the
// preset load: one entry per command code.
std::vector<std::uint8_t> expectedCodes()
{
    using namespace mcs_code;
    std::vector<std::uint8_t> c = {CM_MCS_PRESET_LOAD, kPresetName};
    // Repeats the list as a whole, so the codes stay interleaved channel by channel rather than
    // grouped by code.
    const auto add = [&](std::initializer_list<std::uint8_t> codes, int times = 1) {
        for (int i = 0; i < times; ++i)
            c.insert(c.end(), codes);
    };
    // The blocks add up to 670: 2 opening codes, 80 for the inputs, 24 for the Dante inputs, 8 and
    // 6 for the two mixes, 424 for the outputs, then 34 + 90 + 2.
    add({kChannelName, CM_MCS_PHANTOM, CM_MCS_LINE_MIC, CM_MCS_FBQ_LEVEL, kGate, kHighPass, kLowPass, kGain,
         kPolarity, kLink},
        8);
    add({kChannelName, kGain, kPolarity}, 8);
    add({kChannelName, kMatrix, CM_MCS_AUX_OPTION, CM_MCS_MIX_SLOPE, kMixGate, kMixGate, kComp, kGain});
    add({kChannelName, kMatrix, CM_MCS_EFF_ON, kEcho, kReverb, kGain});
    for (int dante = 0; dante < 2; ++dante) {
        for (int ch = 0; ch < 8; ++ch) {
            add({kChannelName, kMatrix});
            // One for each crosspoint in the output record; 16 outputs give 288.
            add({kMix}, 18);
            add({kHighPass, kLowPass, kComp, kGain, kPolarity, kDelay});
            // Only the first eight outputs have a link command, hence 27 commands each there and
            // 26 for the Dante outputs: 216 + 208 = 424.
            if (!dante)
                add({kLink});
        }
    }
    add({kMute}, 34);
    // Five bands for each of 18 channels: 8 inputs, the two mixes and 8 outputs. The Dante
    // channels have none.
    add({kPeq}, 90);
    add({kDspSubCtrl}, 2);
    return c;
}

} // namespace

TEST(PresetApply, DefaultPresetSends670ForcedCommandsInTheUnitsOrder)
{
    RecordingHost host;
    host.unitId = 7;
    LUnitControl model(&host);
    ASSERT_TRUE(model.ApplyPresetFile(defaultBody()));

    ASSERT_EQ(host.sent.size(), 670u);
    EXPECT_EQ(codesOf(host), expectedCodes());
    for (const auto& s : host.sent) {
        EXPECT_EQ(s.mode, SendMode::Forced);
        EXPECT_EQ(s.cmd.GetUnitId(), 7);
    }

    EXPECT_EQ(host.sent[0].cmd.GetPayload(), Bytes{1});
    const Bytes name(host.sent[1].cmd.GetPayload());
    EXPECT_EQ(std::string(name.begin(), name.end()), "Default Preset");
    const Bytes in1 = host.sent[2].cmd.GetPayload();
    EXPECT_EQ(in1, (Bytes{0, 'I', 'n', '1', 0, 0, 0, 0, 0}));
    EXPECT_EQ(host.sent.back().cmd.GetPayload()[0], 1) << "the output sub-control comes last";
}

TEST(PresetApply, CountPerCommandCode)
{
    RecordingHost host;
    LUnitControl model(&host);
    model.ApplyPresetFile(defaultBody());
    std::map<std::uint8_t, int> count;
    for (const auto code : codesOf(host))
        ++count[code];
    using namespace mcs_code;
    const std::map<std::uint8_t, int> expected = {
        {CM_MCS_PRESET_LOAD, 1}, {kPresetName, 1}, {kChannelName, 34}, {CM_MCS_PHANTOM, 8},
        {CM_MCS_LINE_MIC, 8},    {CM_MCS_FBQ_LEVEL, 8}, {kGate, 8},     {kHighPass, 24},
        {kLowPass, 24},          {kGain, 34},       {kPolarity, 32},    {kLink, 16},
        {kMatrix, 18},           {CM_MCS_AUX_OPTION, 1}, {CM_MCS_MIX_SLOPE, 1}, {kMixGate, 2},
        {kComp, 17},             {CM_MCS_EFF_ON, 1}, {kEcho, 1},        {kReverb, 1},
        {kMix, 288},             {kDelay, 16},      {kMute, 34},        {kPeq, 90},
        {kDspSubCtrl, 2},
    };
    EXPECT_EQ(count, expected);
}

TEST(PresetApply, ChannelBytesFollowTheChannelOrder)
{
    RecordingHost host;
    LUnitControl model(&host);
    model.ApplyPresetFile(defaultBody());
    std::vector<int> named, muted;
    for (const auto& s : host.sent) {
        if (s.cmd.GetCode() == mcs_code::kChannelName)
            named.push_back(s.cmd.GetPayload()[0]);
        if (s.cmd.GetCode() == mcs_code::kMute)
            muted.push_back(s.cmd.GetPayload()[0]);
    }
    std::vector<int> all;
    for (int ch = 0; ch < 34; ++ch)
        all.push_back(ch);
    EXPECT_EQ(named, all);
    // Unlike the names, mutes do not go in channel order: 0 to 15, then 18 to 33, and the mixes 16
    // and 17 last.
    std::vector<int> muteOrder;
    for (int ch = 0; ch < 16; ++ch)
        muteOrder.push_back(ch);
    for (int ch = 18; ch < 34; ++ch)
        muteOrder.push_back(ch);
    muteOrder.push_back(16);
    muteOrder.push_back(17);
    EXPECT_EQ(muted, muteOrder);
}

TEST(PresetApply, StoresTheBytesAndSendsTheirValues)
{
    Bytes body = defaultBody();
    // File offset = image offset - 2.
    body[2144 - 2] = 1;            // AUX mute word
    body[2136 - 2] = 0x05;         // inputs 0 and 2 muted
    body[2148 - 2 + 2 * 3] = 0x12; // input 3: bands 1 and 4 bypassed
    body[16 - 2 + 60] = 9;         // input 0 polarity word 9: sent as 1
    RecordingHost host;
    LUnitControl model(&host);
    // Both values differ from the defaults and are set before applying, so a copy reaching past
    // the body on either side would overwrite them.
    model.GetImage().Header[0] = 0xAB;
    model.GetImage().WorkingStatus = 2;
    ASSERT_TRUE(model.ApplyPresetFile(body));

    const auto image = model.GetImageBytes();
    EXPECT_TRUE(std::equal(body.begin(), body.end(), image.begin() + 2));
    EXPECT_EQ(image[0], 0xAB) << "the header is not in a preset file";
    EXPECT_EQ(model.GetWorkingStatus(), 2) << "nor is the working status";

    // Returns the nth match, counting from 0. nth-- stands last in the condition so that it counts
    // down only for commands whose code and channel match; with no match the result is empty.
    const auto find = [&](std::uint8_t code, std::uint8_t ch, int nth = 0) -> Bytes {
        for (const auto& s : host.sent)
            if (s.cmd.GetCode() == code && s.cmd.GetPayload()[0] == ch && nth-- == 0)
                return s.cmd.GetPayload();
        return {};
    };
    EXPECT_EQ(find(mcs_code::kMute, 16), (Bytes{16, 1}));
    EXPECT_EQ(find(mcs_code::kMute, 17), (Bytes{17, 0}));
    EXPECT_EQ(find(mcs_code::kMute, 0), (Bytes{0, 1}));
    EXPECT_EQ(find(mcs_code::kMute, 1), (Bytes{1, 0}));
    EXPECT_EQ(find(mcs_code::kMute, 2), (Bytes{2, 1}));
    // The image keeps the 9, as the comparison above shows; only the sent value is reduced to 1.
    EXPECT_EQ(find(mcs_code::kPolarity, 0), (Bytes{0, 1}));
    // Bands go out in ascending order, so nth is the band. The last byte is its bypass bit from
    // 0x12: bits 1 and 4 are set, bit 2 is clear.
    EXPECT_EQ(find(mcs_code::kPeq, 3, 1).back(), 1);
    EXPECT_EQ(find(mcs_code::kPeq, 3, 2).back(), 0);
    EXPECT_EQ(find(mcs_code::kPeq, 3, 4).back(), 1);
}

TEST(PresetApply, SendsEvenWhileTheHostIsLoadingButNothingWithoutAHost)
{
    // The File > Open handler holds the loading flag around the whole open;
    // the preset's commands must still reach the unit.
    RecordingHost host;
    host.loading = true;
    LUnitControl model(&host);
    model.ApplyPresetFile(defaultBody());
    EXPECT_EQ(host.sent.size(), 670u);

    LUnitControl offline;
    Bytes body = defaultBody();
    body[0] = 'X';
    EXPECT_TRUE(offline.ApplyPresetFile(body));
    EXPECT_EQ(offline.GetPresetName()[0], 'X') << "off-line the model still takes the preset";
}

TEST(PresetApply, ShortInputChangesNothingAndSendsNothing)
{
    RecordingHost host;
    LUnitControl model(&host);
    // One byte short of 2190. A partial copy would put 0x55 into the name.
    Bytes body(2189, 0x55);
    EXPECT_FALSE(model.ApplyPresetFile(body));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(model.GetPresetNameText(), "Default Preset");
}

TEST(PresetApply, BytesAfterThe2190AreNotRead)
{
    RecordingHost host;
    LUnitControl model(&host);
    Bytes body = defaultBody();
    // If these two were copied they would land on image offset 2192, the test source word. A body
    // read from a preset file ends with such a pair.
    body.push_back(0x0D);
    body.push_back(0x0A);
    model.ApplyPresetFile(body);
    EXPECT_EQ(model.GetImage().TestSource, DefaultPresetImage().TestSource);
    EXPECT_EQ(host.sent.size(), 670u);
}
