/*
 * Checks what a channel copy carries over, what stays with the destination and how far a copy to a
 * link group spreads. The plain copies start from a channel that markChannel has made distinct,
 * while the group copies use a single telling gain. Results are read through the getters or
 * straight from the image, where mute and bypass are bits shared by a whole kind of channel.
 * Inputs count from 0 and analog outputs from 18.
 */
#include "RecordingHost.h"

#include "device/DefaultImage.h"
#include "device/Lunitcontrol.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Gives input and output channels distinct settings so a copy can be told
// from the defaults.
void markChannel(LUnitControl& m, ChannelIndex ch, std::uint16_t seed)
{
    // Gain, band gain and high-pass frequency get seed, seed + 1 and seed + 2, so a value copied
    // into the wrong field shows.
    m.SetGain(ch, seed);
    m.SetPolarity(ch, 1);
    m.SetPeqBand(ch, 2, PeqBandParams{static_cast<std::uint16_t>(seed + 1), 77, 9, 3}, 1);
    m.SetHighPass(ch, CrossoverParams{4, static_cast<std::uint16_t>(seed + 2), 0, 0});
    // Gate, phantom and line/mic are set on inputs only, delay and compressor on outputs only.
    if (channel::IsInput(ch)) {
        m.SetGate(ch, GateParams{1, 2, 3, seed});
        m.SetPhantom(ch, 1);
        m.SetLineMic(ch, 5);
    } else {
        m.SetDelay(ch, seed);
        m.SetCompressor(ch, CompParams{2, 3, 4, seed});
    }
}

} // namespace

TEST(CopyChannel, InputTakesProcessingButKeepsNameAndLinkAndSendsNothing)
{
    RecordingHost host;
    host.loading = true; // the marking below only stores
    LUnitControl m(&host);
    markChannel(m, 0, 300);
    m.SetMute(0, 1);
    m.SetEqBypassMask(0, 0x01);
    m.GetImage().Inputs[3].Link = 0x0008;
    // Cleared after the marking, so the list can hold only what the copy itself sends.
    host.sent.clear();
    host.loading = false;

    m.CopyChannel(0, 3);

    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(m.GetMute(3));
    // Bit 0 is the source's and bit 3 the destination's: 0x01 | 0x08 = 0x09. The copy may touch no
    // other bit of the shared mask.
    EXPECT_EQ(m.GetImage().EqBypass.Inputs, 0x09);
    EXPECT_EQ(m.GetGain(3), 300);
    EXPECT_EQ(m.GetGate(3).Threshold, 300);
    EXPECT_TRUE(m.IsPeqBandBypassed(3, 2));
    EXPECT_EQ(m.GetPeqBand(3, 2).Gain, 301);
    EXPECT_EQ(m.GetCrossover(3).HighPassFreq, 302);
    EXPECT_TRUE(m.GetPhantom(3));
    EXPECT_EQ(m.GetChannelNameText(3), "In4");
    EXPECT_EQ(m.GetLinkMask(3), 0x0008);
}

TEST(CopyChannel, OutputTakesProcessingButKeepsRoutingAndName)
{
    LUnitControl m;
    markChannel(m, 18, 500);
    // Mix gain and matrix are changed on the source, so a copy that took the routing along would
    // alter channel 21.
    m.SetMixGain(18, 4, 77);
    m.SetMatrix(18, 0x10);
    m.SetMute(18, 1);
    const RouteMask route = m.GetMatrix(21);
    const CrosspointGain mix = m.GetMixGain(21, 4);

    m.CopyChannel(18, 21);

    EXPECT_EQ(m.GetGain(21), 500);
    EXPECT_EQ(m.GetDelay(21), 500);
    EXPECT_EQ(m.GetCompressor(21).Threshold, 500);
    EXPECT_TRUE(m.GetPolarity(21));
    EXPECT_TRUE(m.GetMute(21));
    EXPECT_TRUE(m.IsPeqBandBypassed(21, 2));
    EXPECT_EQ(m.GetMatrix(21), route);
    EXPECT_EQ(m.GetMixGain(21, 4), mix);
    EXPECT_EQ(m.GetChannelNameText(21), "Out4");
}

TEST(CopyChannel, MixedKindsAndOtherChannelsChangeNothing)
{
    LUnitControl m;
    markChannel(m, 0, 300);
    const auto before = m.GetImageBytes();
    const std::vector<std::uint8_t> copy(before.begin(), before.end());
    // Two pairs mix an input with an output. The others name channels that cannot be copied, up to
    // a number far out of range.
    for (const auto& [src, dst] : std::vector<std::pair<int, int>>{{0, 18}, {18, 0}, {0, 8}, {16, 17}, {26, 27}, {0, 200}})
        m.CopyChannel(static_cast<ChannelIndex>(src), static_cast<ChannelIndex>(dst));
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), m.GetImageBytes().begin()));
}

TEST(CopyChannelToLinkGroup, CopiesOntoEveryMemberOfTheDestinationsGroup)
{
    struct Case {
        const char* what;
        LinkMask masks[4]; // inputs 0..3
        ChannelIndex dst;
        std::uint8_t reached; // inputs that end with the source's gain
    };
    // Bit n of a mask names input n, so 0x0C means inputs 2 and 3. In the second case the
    // destination's own mask is empty and its group is found through input 1, whose 0x0E names
    // inputs 1, 2 and 3.
    const Case cases[] = {
        {"group led by the destination", {0, 0, 0x0C, 0}, 2, 0x0C},
        {"destination follows input 1", {0, 0x0E, 0, 0}, 2, 0x0E},
        {"destination in no group", {0, 0, 0, 0}, 2, 0x04},
        {"bits above 7 name no channel", {0, 0, 0xFF0C, 0}, 2, 0x0C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LUnitControl m;
        for (int i = 0; i < 4; ++i)
            m.GetImage().Inputs[i].Link = c.masks[i];
        // The source lies outside each group, and its gain of 999 marks every input the copy
        // reached.
        m.GetImage().Inputs[7].Gain = 999;
        m.CopyChannelToLinkGroup(7, c.dst);
        for (int ch = 0; ch < 7; ++ch)
            EXPECT_EQ(m.GetGain(static_cast<ChannelIndex>(ch)) == 999, bool(c.reached & (1 << ch))) << "input " << ch;
    }
}

TEST(CopyChannelToLinkGroup, AnOutputMaskWithEveryBitSetStaysInsideTheOutputs)
{
    // Sixteen mask bits would name channels 18..33, and a copy to the
    // seventeenth output record lies outside the image.
    LUnitControl m;
    for (auto& out : m.GetImage().Outputs)
        out.Link = 0xFFFF;
    // A marker just behind the analog outputs: it changes if the copy runs on past channel 25.
    m.GetImage().DanteOutputs[0].Gain = 1;
    const MuteMask mute = m.GetImage().Mute;
    m.GetImage().Outputs[0].Gain = 444;
    m.GetImage().Mute.Outputs = 0x01;
    m.CopyChannelToLinkGroup(18, 20);
    for (int ch = 18; ch < 26; ++ch)
        EXPECT_EQ(m.GetGain(static_cast<ChannelIndex>(ch)), 444);
    // The source's mute bit has spread to all eight analog outputs, while the Dante mask next to
    // it keeps its value.
    EXPECT_EQ(m.GetImage().Mute.Outputs, 0xFF);
    EXPECT_EQ(m.GetImage().Mute.DanteOutputs, mute.DanteOutputs);
    EXPECT_EQ(m.GetGain(26), 1) << "Dante output 26 is no member of an analog group";
}

TEST(CopyChannelToLinkGroup, CopyToItselfDoesNothing)
{
    LUnitControl m;
    // The mask would spread the gain of 5 to inputs 0 and 2. Input 0 keeping its default proves
    // that the group is not touched either.
    m.GetImage().Inputs[1].Link = 0x07;
    m.GetImage().Inputs[1].Gain = 5;
    m.CopyChannelToLinkGroup(1, 1);
    EXPECT_EQ(m.GetGain(0), DefaultPresetImage().Inputs[0].Gain);
}
