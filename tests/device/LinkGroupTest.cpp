/*
 * Pins down which channels are edited together. The table cases put eight link masks straight into
 * a model's image, then ask for the group of one channel or run a setter and see which channels
 * changed. A channel's own mask counts if it holds the channel's bit; otherwise the lowest lower
 * channel whose mask holds it leads, and with neither the channel stands alone. Group lookup,
 * setters and member list must agree on this.
 */
#include "RecordingHost.h"

#include "device/Lunitcontrol.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct GroupCase {
    std::string what;
    std::array<LinkMask, 8> masks; // of the eight channels of one kind
    int k;                         // the channel within its kind
    LinkMask group;
};

// In the second row channel 3 has mask 0 and channel 2's 0x0C (bits 2 and 3) holds it, so the
// group is 0x0C. In the seventh only channel 5's 0x28 holds bit 3; 5 is above 3, so the group is
// 0x08.
const std::vector<GroupCase> kGroupCases = {
    {"defaults: every channel alone", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 3, 0x0008},
    {"follower finds its leader", {0x01, 0x02, 0x0C, 0x00, 0x10, 0x20, 0x40, 0x80}, 3, 0x000C},
    {"own mask wins over a lower leader", {0x0F, 0x02, 0x04, 0x00, 0x10, 0x20, 0x40, 0x80}, 2, 0x0004},
    {"lowest holding channel wins", {0x0F, 0x0E, 0x00, 0x08, 0x10, 0x20, 0x40, 0x80}, 2, 0x000F},
    {"leader that lost its own bit still leads others", {0x06, 0x00, 0x00, 0x08, 0x10, 0x20, 0x40, 0x80}, 1, 0x0006},
    {"no mask holds the channel: alone", {0x06, 0x00, 0x00, 0x08, 0x10, 0x20, 0x40, 0x80}, 0, 0x0001},
    {"only a higher channel holds it: alone", {0x01, 0x02, 0x04, 0x00, 0x10, 0x28, 0x40, 0x80}, 3, 0x0008},
    {"all masks empty: alone", {0, 0, 0, 0, 0, 0, 0, 0}, 7, 0x0080},
};

// Writing to the image sends no command, so the commands counted later come from the edit alone.
void putMasks(LUnitControl& model, bool outputs, const std::array<LinkMask, 8>& masks)
{
    for (int i = 0; i < 8; ++i) {
        if (outputs)
            model.GetImage().Outputs[i].Link = masks[std::size_t(i)];
        else
            model.GetImage().Inputs[i].Link = masks[std::size_t(i)];
    }
}

} // namespace

TEST(LinkGroup, FollowsTheLeaderRuleForInputsAndOutputs)
{
    for (const GroupCase& c : kGroupCases) {
        for (bool outputs : {false, true}) {
            SCOPED_TRACE(c.what + (outputs ? " (outputs)" : " (inputs)"));
            LUnitControl model;
            putMasks(model, outputs, c.masks);
            const auto ch = static_cast<ChannelIndex>((outputs ? 18 : 0) + c.k);
            EXPECT_EQ(model.GetLinkGroup(ch), c.group);
        }
    }
}

// The setters write exactly the group, so a channel no mask holds never
// pulls in the higher channel whose mask happens to name it.
TEST(LinkGroup, SetterWritesOnlyTheGroupItFinds)
{
    for (const GroupCase& c : kGroupCases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        LUnitControl model(&host);
        putMasks(model, false, c.masks);
        model.SetGain(static_cast<ChannelIndex>(c.k), 333);
        for (int i = 0; i < 8; ++i) {
            const bool member = (c.group >> i) & 1;
            EXPECT_EQ(model.GetGain(static_cast<ChannelIndex>(i)) == 333, member) << "input " << i;
        }
        // The whole group changes in the model, but a single command goes out, and it names the
        // edited channel.
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(host.sent[0].cmd.GetPayload()[0], c.k);
    }
}

TEST(LinkGroup, NotLinkableChannelsHaveNoGroup)
{
    LUnitControl model;
    for (ChannelIndex ch : {8, 15, 16, 17, 26, 33})
        EXPECT_EQ(model.GetLinkGroup(ch), 0) << int(ch);
}

// The windows mirror an edit onto GetLinkMembers; it must name exactly the
// channels the setter wrote, also for masks from a file with bits above 7
// and for a follower its leader's mask forgot.
TEST(LinkGroup, MembersAreTheChannelsTheSetterWrites)
{
    std::vector<GroupCase> cases = kGroupCases;
    // The group of 0 in both added cases is a filler: this test takes its expected mask from the
    // mute flags. Only bits 0 to 7 can be set there, so a mask such as 0xFF06 must come back
    // without its high bits.
    cases.push_back({"leader mask with bits above 7", {0xFF06, 0x00, 0x00, 0x08, 0x10, 0x20, 0x40, 0x80}, 2, 0});
    cases.push_back({"leader forgot itself", {0x00, 0x0C, 0x00, 0x08, 0x10, 0x20, 0x40, 0x80}, 1, 0});
    for (const GroupCase& c : cases) {
        for (bool outputs : {false, true}) {
            SCOPED_TRACE(c.what + (outputs ? " (outputs)" : " (inputs)"));
            RecordingHost host;
            LUnitControl model(&host);
            putMasks(model, outputs, c.masks);
            const int first = outputs ? 18 : 0;
            const auto ch = static_cast<ChannelIndex>(first + c.k);
            model.SetMute(ch, 1);
            LinkMask written = 0;
            for (int i = 0; i < 8; ++i)
                if (model.GetMute(static_cast<ChannelIndex>(first + i)))
                    written |= static_cast<LinkMask>(1u << i);
            EXPECT_EQ(model.GetLinkMembers(ch), written);
        }
    }
}

TEST(LinkGroup, ChannelsWithoutGroupsAreTheirOwnOnlyMember)
{
    LUnitControl model;
    // The answer is 1 for channel 15 as for channel 8, so bit 0 here means the channel itself and
    // not the first of its kind.
    for (ChannelIndex ch : {8, 15, 16, 17, 26, 33})
        EXPECT_EQ(model.GetLinkMembers(ch), 1) << int(ch);
}
